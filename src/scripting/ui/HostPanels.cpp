// The Host's info panel members: a new script object over the main window's
// panel of that name, made when asked.

#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "base/ScriptArguments.h"
#include "scripting/ui/InfoPanel.h"
#include "scripting/ui/ScriptUiMembers.h"
#include "scripting/ui/UiThread.h"

using namespace platform;

namespace {

Variant PanelObject(const QString& name, bool create)
{
    Variant result;
    OnUi([&] {
        if (!HasMainFrame())
            return;
        CMainFrameRequests& frame = MainFrameRequests();
        if (CInfoPanelBar* panel = create ? frame.NewInfoPanel(name) : frame.FindInfoPanel(name))
            result = Variant(DispatchPtr(new CXInfoPanel(panel)));
    });
    return result;
}

} // namespace

Variant CScriptUiMembers::NewInfoPanel(const QString& name)
{
    return PanelObject(name, true);
}

Variant CScriptUiMembers::GetInfoPanel(const QString& name, const Variant& create)
{
    return PanelObject(name, VariantToBool(create, true));
}
