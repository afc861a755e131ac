/*
 * Puts the window tabs' style commands and the active view's commands behind the three calls the
 * command router makes: run, update, and ask for a handler. Each call looks at the ids of the tab
 * style commands first, since these act on the main window's strip and need no active view. Other
 * ids go to the active view, which is looked up anew on every call, so no pointer to it is kept.
 * Updating has one step more: an id in the script command range is offered to the view's template
 * before the view itself.
 */
#include "mainframe/ViewCommands.h"

#include "documents/Document.h"
#include "documents/DocumentArea.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/EditorsView.h"
#include "documents/TemplateCommand.h"
#include "documents/ViewCommandTarget.h"
#include "mainframe/CommandIds.h"
#include "mainframe/MDITabClient.h"
#include "mainframe/MainFrame.h"
#include "platform/CmdUI.h"
#include "scripting/objects/application/Command.h"

#include <QAction>

namespace {

CViewCommandTarget* ActiveViewTarget()
{
    return dynamic_cast<CViewCommandTarget*>(ActiveDocumentView());
}

// Both ends of the range belong to it. The id alone does not settle the matter: one the template
// does not know still reaches the view.
bool IsKindCommand(int id)
{
    return id >= CEditorMultiDocTemplate::FirstCommandId
        && id <= CEditorMultiDocTemplate::LastRoutedCommandId;
}

bool IsTabStyleCommand(int id)
{
    return id == cmd::WindowTabsEnable || id == cmd::WindowTabsBottom || id == cmd::WindowTabsSingleRow
        || id == cmd::WindowTabsSplit;
}

} // namespace

CActiveViewCommands::CActiveViewCommands(CMainFrame& frame)
    : m_frame(frame)
{
}

bool CActiveViewCommands::OnCommand(int id)
{
    if (IsTabStyleCommand(id))
        return RunTabStyleCommand(id);
    CViewCommandTarget* view = ActiveViewTarget();
    return view && view->OnCommand(id);
}

bool CActiveViewCommands::OnUpdateCommand(platform::CmdUI& ui)
{
    if (IsTabStyleCommand(ui.Id()))
        return UpdateTabStyleCommand(ui);
    if (IsKindCommand(ui.Id()) && UpdateKindCommand(ui))
        return true;
    // No view, or a view that returns no state, gives false, and the item is left untouched.
    CViewCommandTarget* view = ActiveViewTarget();
    if (!view)
        return false;
    const std::optional<CCommandState> state = view->UpdateCommand(ui.Id());
    if (!state)
        return false;
    ui.Enable(state->enabled);
    ui.SetCheck(state->checked ? 1 : 0);
    if (state->text && ui.IsMenuItem() && ui.Action()) {
        // The accelerator part of the item's text stays: everything from its last tab on.
        const QString current = ui.Action()->text();
        // With "&Close\tCtrl+F4" and the new text "&Hide" the item becomes "&Hide\tCtrl+F4";
        // without a tab the index is -1 and nothing is appended.
        const qsizetype tab = current.lastIndexOf(u'\t');
        ui.SetText(*state->text + (tab >= 0 ? current.mid(tab) : QString()));
    }
    return true;
}

// A script command of the active view's kind (an item its menu hooks added)
// is updated by the kind: the command's DoUpdate may decide, else the item
// is enabled, as the main window's own script commands are.
bool CActiveViewCommands::UpdateKindCommand(platform::CmdUI& ui)
{
    auto* view = dynamic_cast<CEditorsView*>(ActiveDocumentView());
    CEditorMultiDocTemplate* kind = view ? view->EditorTemplate() : nullptr;
    const CTemplateCommand* command = kind ? kind->FindCommandById(ui.Id()) : nullptr;
    if (!command)
        return false;
    const platform::Variant data = command->Data();
    // The wrapper is given the addresses of ui and data, which last no longer than this call, so
    // Detach is called on it as soon as the hook returns. Data is declared first and so is
    // destroyed after the wrapper reference.
    const platform::DispatchRef<CXCmdUI> wrapper(new CXCmdUI(&ui, kind->FilterExtension(), &data));
    const platform::Variant argument { platform::DispatchPtr(wrapper) };
    const bool known = kind->OnTemplateMenuCommand(-1, ui.Id(), &argument);
    wrapper->Detach();
    if (known && !ui.IsDecided())
        ui.Enable(true);
    return known;
}

bool CActiveViewCommands::HasCommandHandler(int id) const
{
    if (IsTabStyleCommand(id))
        return true;
    CViewCommandTarget* view = ActiveViewTarget();
    return view && view->UpdateCommand(id).has_value();
}

bool CActiveViewCommands::RunTabStyleCommand(int id)
{
    CMDITabClient& client = m_frame.TabClient();
    // A reference, so the toggles below write the new style straight into the preferences.
    // Attaching is not assigned here; its state is read back from the client.
    int& style = m_frame.Preferences().mdiTabStyle;
    switch (id) {
    case cmd::WindowTabsEnable:
        client.ToggleAttached(style);
        break;
    case cmd::WindowTabsBottom:
        style = client.ToggleBottom(style);
        break;
    case cmd::WindowTabsSingleRow:
        style = client.ToggleSingleRow(style);
        break;
    // Split: IsTabStyleCommand lets only four ids through, and the other three have their own
    // cases.
    default:
        style = client.ToggleSplit(style);
        break;
    }
    return true;
}

bool CActiveViewCommands::UpdateTabStyleCommand(platform::CmdUI& ui)
{
    const CMDITabClient& client = m_frame.TabClient();
    const int style = m_frame.Preferences().mdiTabStyle;
    switch (ui.Id()) {
    case cmd::WindowTabsEnable:
        ui.Enable(true);
        ui.SetCheck(client.IsAttached() ? 1 : 0);
        break;
    case cmd::WindowTabsBottom:
        ui.Enable(client.IsAttached());
        ui.SetCheck(style & CMDITabClient::BottomStyle ? 1 : 0);
        break;
    case cmd::WindowTabsSingleRow:
        ui.Enable(client.IsAttached());
        // The check is the inverse of the bit: a single row is shown as chosen while
        // MultiLineStyle is clear.
        ui.SetCheck(style & CMDITabClient::MultiLineStyle ? 0 : 1);
        break;
    default:
        ui.Enable(client.IsAttached() && CMDITabClient::HasRows(style));
        ui.SetCheck(style & CMDITabClient::ScrollOppositeStyle ? 1 : 0);
        break;
    }
    return true;
}
