#include "documents/LayoutFrame.h"

const platform::RuntimeClass CLayoutFrame::classCLayoutFrame { "CLayoutFrame",
    platform::RuntimeClass::NotSerializable, &CSlateFrame::classCSlateFrame,
    platform::CreateRuntimeObject<CLayoutFrame> };
static const platform::RegisterRuntimeClass registerLayoutFrame(CLayoutFrame::classCLayoutFrame);

CLayoutFrame::CLayoutFrame()
    : CSlateFrame(false)
{
}
