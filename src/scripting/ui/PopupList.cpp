/*
 * Registers the CXPopupList runtime class and offers its one script method, show, through a member
 * table built on the first request.
 */
#include "scripting/ui/PopupList.h"

using namespace platform;

const RuntimeClass CXPopupList::classCXPopupList { "CXPopupList", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXPopupList> };
static const RegisterRuntimeClass registerPopupList(CXPopupList::classCXPopupList);

const MemberTable& CXPopupList::DispatchMembers() const
{
    static const MemberTable table {
        Method<&CXPopupList::Show>(u"show"),
    };
    return table;
}
