/*
 * Turns each script call on a workspace tab into a message to the main window, with the address of
 * the tab's name as the first parameter. Without a main window nothing is sent, and visibility
 * reads as false. The three item members share SendItem, which converts the script's argument to
 * text first.
 */
#include "scripting/objects/documents/WorkspaceTab.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXWorkspaceTab::classCXWorkspaceTab { "CXWorkspaceTab", 1,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXWorkspaceTab> };
static const RegisterRuntimeClass registerWorkspaceTab(CXWorkspaceTab::classCXWorkspaceTab);

const MemberTable& CXWorkspaceTab::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXWorkspaceTab::GetName>(u"name"),
        ReadOnlyProperty<&CXWorkspaceTab::GetType>(u"type"),
        Property<&CXWorkspaceTab::GetVisible, &CXWorkspaceTab::SetVisible>(u"visible"),
        Method<&CXWorkspaceTab::Activate>(u"activate"),
        Method<&CXWorkspaceTab::SelectItem>(u"selectItem"),
        Method<&CXWorkspaceTab::OpenItem>(u"openItem"),
        Method<&CXWorkspaceTab::CloseItem>(u"closeItem"),
        Method<&CXWorkspaceTab::Close>(u"close"),
        Method<&CXWorkspaceTab::AddWatchedPath>(u"addWatchedPath"),
        Method<&CXWorkspaceTab::RemoveWatchedPath>(u"removeWatchedPath"),
    };
    return table;
}

bool CXWorkspaceTab::GetVisible() const
{
    // One message both asks and sets: -1 asks, while SetVisible sends 1 or 0. An answer other than
    // 1 counts as not visible.
    return HasMainFrame() && SendMainFrameMessage(WM_IDE_WORKSPACE_TAB_VISIBLE, WParam(&m_name), -1) == 1;
}

void CXWorkspaceTab::SetVisible(bool visible)
{
    if (HasMainFrame())
        SendMainFrameMessage(WM_IDE_WORKSPACE_TAB_VISIBLE, WParam(&m_name), visible ? 1 : 0);
}

void CXWorkspaceTab::Activate()
{
    if (HasMainFrame())
        SendMainFrameMessage(WM_IDE_SELECT_WORKSPACE_TAB, WParam(&m_name), -1);
}

// An item is a path of labels joined by '/'; an empty one sends nothing.
void CXWorkspaceTab::SendItem(int message, const Variant& item) const
{
    const QString text = VariantToString(item);
    // The text goes whole, so "a/b" is not split here. It is a local whose address is sent, valid
    // only until this function returns; a receiver that needs it longer must copy it.
    if (!text.isEmpty() && HasMainFrame())
        SendMainFrameMessage(IdeMessageId(message), WParam(&m_name), LParam(&text));
}

Variant CXWorkspaceTab::SelectItem(Variant item)
{
    SendItem(WM_IDE_WORKSPACE_TAB_SELECT_ITEM, item);
    // The result is empty whether or not a message went out, so a script cannot tell from it if
    // the item was found. OpenItem and CloseItem do the same.
    return {};
}

Variant CXWorkspaceTab::OpenItem(Variant item)
{
    SendItem(WM_IDE_WORKSPACE_TAB_OPEN_ITEM, item);
    return {};
}

Variant CXWorkspaceTab::CloseItem(Variant item)
{
    SendItem(WM_IDE_WORKSPACE_TAB_CLOSE_ITEM, item);
    return {};
}

void CXWorkspaceTab::Close()
{
    if (HasMainFrame())
        SendMainFrameMessage(WM_IDE_CLOSE_WORKSPACE_TAB, WParam(&m_name), -1);
}

void CXWorkspaceTab::AddWatchedPath(QString path)
{
    // The path is passed by address and lives only for this call. Unlike item text, an empty path
    // is sent too.
    if (HasMainFrame())
        SendMainFrameMessage(WM_IDE_WORKSPACE_TAB_ADD_WATCHED_PATH, WParam(&m_name), LParam(&path));
}

void CXWorkspaceTab::RemoveWatchedPath(QString path)
{
    if (HasMainFrame())
        SendMainFrameMessage(WM_IDE_WORKSPACE_TAB_REMOVE_WATCHED_PATH, WParam(&m_name), LParam(&path));
}
