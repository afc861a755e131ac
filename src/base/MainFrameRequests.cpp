/*
 * Turns a numbered message with two integers and an optional record into a call of one typed
 * member function, and that function's result back into a message answer. A table built once pairs
 * message ids with functions and with the place their arguments come from. The dispatcher looks
 * the id up and calls the function on the object it is given, so one table serves the main window,
 * a test's object or the base class with its empty bodies. A pointer to a virtual member calls the
 * override, which is why the rows can name the base class alone.
 */
#include "base/MainFrameRequests.h"

#include "base/DocumentRequestRecords.h"
#include "base/IdeMessages.h"
#include "base/OutputWriter.h"
#include "base/PanelRequestRecords.h"
#include "base/ScriptCallRecords.h"
#include "base/ScriptCallback.h"
#include "base/ToolBarRecords.h"
#include "platform/RequestTable.h"

using platform::Arg;

namespace {

using Table = platform::RequestTable<CMainFrameRequests>;
using R = CMainFrameRequests;

// Texts and records travel by address (`const QString*`, `const COpenAsRequest*`
// ...) when sent, and as the hub's records when posted.
const Table& Requests()
{
    // Each row lists argument sources in the order of the function's parameters: W is wParam, L is
    // lParam and Posted is the record that came with the message. For WM_IDE_OUTPUT_TEXT, wParam 1
    // and lParam holding the address of a COutputTextRecord become WriteOutput(true, that record).
    // A changed parameter list in the class must be matched here and in what the senders pack,
    // because an address in lParam carries no type to check. A new message needs both a function
    // in the class and a row; functions without one, such as UpdateCommandStates and MainToolBar,
    // are reached only by direct calls.
    static const Table table {
        // the output panel
        Table::On<&R::WriteOutput, Arg::W, Arg::L>(WM_IDE_OUTPUT_TEXT),
        Table::On<&R::WriteOutputPiece, Arg::Posted>(WM_IDE_OUTPUT_TEXT_POSTED),
        Table::On<&R::ClearOutput, Arg::W, Arg::L>(WM_IDE_CLEAR_OUTPUT),
        Table::On<&R::OutputCount, Arg::L>(WM_IDE_GET_OUTPUT_COUNT),
        Table::On<&R::FindOutputTab, Arg::L>(WM_IDE_FIND_OUTPUT_TAB),
        Table::On<&R::ActivateOutputWindow, Arg::W, Arg::L>(WM_IDE_ACTIVATE_OUTPUT_WINDOW),
        Table::On<&R::ActivateOutput, Arg::L>(WM_IDE_ACTIVATE_OUTPUT),
        Table::On<&R::GoToOutputError, Arg::W, Arg::L>(WM_IDE_OUTPUT_GO_TO_ERROR),
        Table::On<&R::SetOutputClickHandler, Arg::L>(WM_IDE_SET_OUTPUT_CLICK_HANDLER),
        Table::On<&R::ShowOutputPanel, Arg::L>(WM_IDE_SHOW_OUTPUT_PANEL),
        // status bar, title and panels
        Table::On<&R::SetStatusText, Arg::L>(WM_IDE_SET_STATUS_TEXT),
        Table::On<&R::SetStatusText, Arg::Posted>(WM_IDE_POST_STATUS_TEXT),
        Table::On<&R::SetStatusPane2, Arg::L>(WM_IDE_SET_STATUS_PANE_2),
        Table::On<&R::ShowCaretPosition, Arg::W, Arg::L>(WM_IDE_SHOW_CARET_POSITION),
        Table::On<&R::SetTitleText, Arg::W, Arg::L>(WM_IDE_SET_TITLE_TEXT),
        Table::On<&R::ShowMacroRecording, Arg::L>(WM_IDE_MACRO_RECORD),
        Table::On<&R::ShowWorkspacePanel, Arg::L>(WM_IDE_SHOW_WORKSPACE_PANEL),
        Table::On<&R::UpdateMainToolBar>(WM_IDE_UPDATE_MAIN_TOOLBAR),
        // the workspace panel's tabs
        Table::On<&R::SelectWorkspaceTab, Arg::W, Arg::L>(WM_IDE_SELECT_WORKSPACE_TAB),
        Table::On<&R::AddWorkspaceTab, Arg::L>(WM_IDE_ADD_WORKSPACE_TAB),
        Table::On<&R::RefreshWorkspaceTab, Arg::W, Arg::L>(WM_IDE_REFRESH_WORKSPACE_TAB),
        Table::On<&R::GetWorkspaceTab, Arg::L>(WM_IDE_GET_WORKSPACE_TAB),
        Table::On<&R::SelectWorkspaceTabItem, Arg::W, Arg::L>(WM_IDE_WORKSPACE_TAB_SELECT_ITEM),
        Table::On<&R::OpenWorkspaceTabItem, Arg::W, Arg::L>(WM_IDE_WORKSPACE_TAB_OPEN_ITEM),
        Table::On<&R::CloseWorkspaceTabItem, Arg::W, Arg::L>(WM_IDE_WORKSPACE_TAB_CLOSE_ITEM),
        Table::On<&R::CloseWorkspaceTab, Arg::W, Arg::L>(WM_IDE_CLOSE_WORKSPACE_TAB),
        Table::On<&R::WorkspaceTabVisible, Arg::W, Arg::L>(WM_IDE_WORKSPACE_TAB_VISIBLE),
        Table::On<&R::AddWorkspaceWatchedPath, Arg::W, Arg::L>(WM_IDE_WORKSPACE_TAB_ADD_WATCHED_PATH),
        Table::On<&R::RemoveWorkspaceWatchedPath, Arg::W, Arg::L>(WM_IDE_WORKSPACE_TAB_REMOVE_WATCHED_PATH),
        // toolbars that scripts make
        Table::On<&R::CreateToolBar, Arg::L>(WM_IDE_CREATE_TOOLBAR),
        Table::On<&R::DestroyToolBar, Arg::L>(WM_IDE_DESTROY_TOOLBAR),
        Table::On<&R::ShowControlBar, Arg::L>(WM_IDE_SHOW_CONTROL_BAR),
        Table::On<&R::HideControlBar, Arg::L>(WM_IDE_HIDE_CONTROL_BAR),
        // info panels that scripts make
        Table::On<&R::NewInfoPanel, Arg::W>(WM_IDE_NEW_INFO_PANEL),
        Table::On<&R::FindInfoPanel, Arg::W>(WM_IDE_GET_INFO_PANEL),
        Table::On<&R::ShowInfoPanelBar, Arg::L>(WM_IDE_SHOW_INFO_PANEL_BAR),
        // waiting, start-up and shutdown
        Table::On<&R::PumpMessages, Arg::L>(WM_IDE_PUMP_MESSAGES),
        Table::On<&R::WaitPumping, Arg::W, Arg::L>(WM_IDE_WAIT_PUMPING),
        Table::On<&R::SignalWaitEvent>(WM_IDE_SIGNAL_WAIT_EVENT),
        Table::On<&R::ReleaseInstanceLock>(WM_IDE_RELEASE_INSTANCE_MUTEX),
        Table::On<&R::DeleteFileLater, Arg::Posted>(WM_IDE_DELETE_FILE_LATER),
        Table::On<&R::RunFrameEventScript, Arg::Posted>(WM_IDE_RUN_EVENT_SCRIPT_POSTED),
        Table::On<&R::FinalShutdown>(WM_IDE_FINAL_SHUTDOWN),
        Table::On<&R::InvokeScriptCallback, Arg::Posted>(WM_IDE_INVOKE_CALLBACK),
        // dialogs that scripts ask for
        Table::On<&R::ChooseDirectory, Arg::L>(WM_IDE_CHOOSE_DIRECTORY),
        Table::On<&R::Alert, Arg::L>(WM_IDE_ALERT),
        Table::On<&R::Confirm, Arg::L>(WM_IDE_CONFIRM),
        Table::On<&R::Prompt, Arg::L>(WM_IDE_PROMPT),
        Table::On<&R::ChooseFile, Arg::L>(WM_IDE_CHOOSE_FILE),
        Table::On<&R::OpenMapFile, Arg::L>(WM_IDE_OPEN_MAP_FILE),
        Table::On<&R::ShowWaitCursor, Arg::L>(WM_IDE_WAIT_CURSOR),
        // script commands and menus (the context is a text in wParam)
        Table::On<&R::GetCommandAccelerator, Arg::W, Arg::L>(WM_IDE_GET_COMMAND_ACCELERATOR),
        Table::On<&R::LookupCommand, Arg::W, Arg::L>(WM_IDE_LOOKUP_COMMAND),
        Table::On<&R::LookupCommandById, Arg::W, Arg::L>(WM_IDE_LOOKUP_COMMAND_BY_ID),
        Table::On<&R::RegisterCommand, Arg::W, Arg::L>(WM_IDE_REGISTER_COMMAND),
        Table::On<&R::InvalidateAccelerators, Arg::W>(WM_IDE_INVALIDATE_ACCELERATORS),
        Table::On<&R::RunCommand, Arg::W>(WM_COMMAND),
        Table::On<&R::GetMenu, Arg::L>(WM_IDE_GET_MENU),
        Table::On<&R::GetTemplateContextMenu, Arg::L>(WM_IDE_GET_TEMPLATE_CONTEXT_MENU),
        // documents and views
        Table::On<&R::OpenFile, Arg::W, Arg::L>(WM_IDE_OPEN_FILE),
        Table::On<&R::OpenDocument, Arg::W, Arg::L>(WM_IDE_OPEN_DOCUMENT),
        Table::On<&R::OpenDocumentInWebView, Arg::W, Arg::L>(WM_IDE_OPEN_DOCUMENT_ALT),
        Table::On<&R::OpenFileAs, Arg::L>(WM_IDE_OPEN_FILE_AS),
        Table::On<&R::OpenFileIn, Arg::W, Arg::L>(WM_IDE_OPEN_FILE_IN),
        Table::On<&R::ShowFilePosition, Arg::W, Arg::PostedOrL>(WM_IDE_SHOW_FILE_POSITION),
        Table::On<&R::ActivateView, Arg::L>(WM_IDE_ACTIVATE_VIEW),
        Table::On<&R::OpenUrl, Arg::W, Arg::L>(WM_IDE_OPEN_URL),
        Table::On<&R::ShowHelpPage, Arg::W, Arg::L>(WM_IDE_SHOW_HELP_PAGE),
        Table::On<&R::CloseView, Arg::W, Arg::L>(WM_IDE_CLOSE_VIEW),
        Table::On<&R::ActiveSourceView>(WM_IDE_GET_ACTIVE_VIEW),
        Table::On<&R::ActiveViewOfType, Arg::L>(WM_IDE_GET_ACTIVE_VIEW_OF_TYPE),
        Table::On<&R::ActiveDocument>(WM_IDE_GET_ACTIVE_DOCUMENT),
        Table::On<&R::FocusWindow>(WM_IDE_GET_FOCUS_WINDOW),
        Table::On<&R::EditorByIndex, Arg::W, Arg::L>(WM_IDE_GET_EDITOR_BY_INDEX),
        Table::On<&R::VisibleDocument, Arg::W, Arg::L>(WM_IDE_GET_VISIBLE_DOCUMENT),
        Table::On<&R::VisibleDocumentView, Arg::W, Arg::L>(WM_IDE_GET_VISIBLE_DOCUMENT_PATH),
        Table::On<&R::ListVisibleDocuments, Arg::L>(WM_IDE_LIST_VISIBLE_DOCUMENTS),
        Table::On<&R::SaveViewDocument, Arg::L>(WM_IDE_SAVE_VIEW_DOCUMENT),
        Table::On<&R::BackupViewDocument, Arg::W, Arg::L>(WM_IDE_BACKUP_DOCUMENT),
        Table::On<&R::RenameViewDocument, Arg::W, Arg::L>(WM_IDE_RENAME_DOCUMENT),
        Table::On<&R::SaveAll, Arg::W, Arg::L>(WM_IDE_SAVE_ALL),
        Table::On<&R::BackupAll, Arg::L>(WM_IDE_BACKUP_ALL),
        Table::On<&R::ShowReadOnly, Arg::W, Arg::L>(WM_IDE_SET_READ_ONLY_VIEWS),
        Table::On<&R::ReleaseFileLocks>(WM_IDE_RELEASE_FILE_LOCKS),
        Table::On<&R::AcquireFileLocks>(WM_IDE_ACQUIRE_FILE_LOCKS),
        Table::On<&R::SetWindowRect, Arg::W, Arg::L>(WM_IDE_SET_WINDOW_RECT),
        // script calls
        Table::On<&R::NotifyAppEvent, Arg::Posted>(WM_IDE_POST_APP_EVENT),
        Table::On<&R::RunScriptFunction, Arg::PostedOrL>(WM_IDE_RUN_SCRIPT_FUNCTION),
        Table::On<&R::SendKey, Arg::L>(WM_IDE_SEND_KEY),
        // line markers, bookmarks, blocks and properties
        Table::On<&R::AddLineMarker, Arg::W, Arg::L>(WM_IDE_ADD_LINE_MARKER),
        Table::On<&R::RemoveLineMarker, Arg::W, Arg::L>(WM_IDE_REMOVE_LINE_MARKER),
        Table::On<&R::QueryLineMarker, Arg::W, Arg::L>(WM_IDE_QUERY_LINE_MARKER),
        Table::On<&R::GoToLineMarker, Arg::W, Arg::L>(WM_IDE_GO_TO_LINE_MARKER),
        Table::On<&R::ShowProgramCounter, Arg::W, Arg::L>(WM_IDE_SHOW_PROGRAM_COUNTER),
        Table::On<&R::OpenMSJDebuggerWindow, Arg::L>(WM_IDE_MSJ_OPEN_DEBUGGER_WINDOW),
        Table::On<&R::ShowBreakpointDialog, Arg::L>(WM_IDE_SHOW_BREAKPOINT_DIALOG),
        Table::On<&R::BookmarkList, Arg::L>(WM_IDE_GET_BOOKMARK_LIST),
        Table::On<&R::BlockList, Arg::L>(WM_IDE_GET_BLOCK_LIST),
        Table::On<&R::OpenProject, Arg::L>(WM_IDE_OPEN_PROJECT),
        Table::On<&R::LoadPostedProject, Arg::Posted>(WM_IDE_LOAD_PROJECT_POSTED),
        Table::On<&R::OpenProject, Arg::L>(WM_IDE_NEW_PROJECT),
        Table::On<&R::SaveProject>(WM_IDE_SAVE_PROJECT),
        Table::On<&R::CloseProject>(WM_IDE_CLOSE_PROJECT),
        Table::On<&R::SerializeEditorState, Arg::L>(WM_IDE_SERIALIZE_EDITOR_STATE),
        Table::On<&R::SetDocumentProperty, Arg::W, Arg::L>(WM_IDE_SET_PROPERTY),
        Table::On<&R::GetDocumentProperty, Arg::W, Arg::L>(WM_IDE_GET_PROPERTY),
        Table::On<&R::RemoveDocumentProperty, Arg::W, Arg::L>(WM_IDE_REMOVE_PROPERTY),
        // window tabs
        Table::On<&R::WindowAtMdiTab, Arg::L>(WM_IDE_GET_WINDOW_AT_MDI_TAB),
        Table::On<&R::MoveWindowToMdiTab, Arg::W, Arg::L>(WM_IDE_MOVE_WINDOW_TO_MDI_TAB),
    };
    // The table is const and lives until the process ends, so dispatches share it through this
    // reference and nothing is rebuilt per message. One function may serve several rows:
    // SetStatusText has an L row for sent text and a Posted row for queued text, since a sender's
    // local string could be gone by the time a queued message ran. ShowFilePosition and
    // RunScriptFunction accept both ways under one id with PostedOrL. OpenProject answers two ids
    // and receives only the path, whichever of the two was sent.
    return table;
}

} // namespace

// Runs the request on the calling thread, with no switch of its own, so the caller must already be
// on the user-interface thread. The record comes by reference because the registration may have
// offered it to a lower layer first; what is not taken from it here stays with the caller. An
// answer of 0 can mean a false or null result as well as an id without a row, while
// WM_IDE_GET_WORKSPACE_TAB on the base class does reach its function and gives -1. Exceptions are
// not caught here, so they travel up to the registration's handler, which shows their text.
platform::MessageResult DispatchMainFrameRequest(CMainFrameRequests& requests, platform::MessageId id,
    platform::WParam wParam, platform::LParam lParam, platform::RecordPtr& record)
{
    // Ids without a row are the editor views' and the panels' own requests,
    // which never reach the main window, or are answered by nothing: they
    // answer 0, and a posted record is freed.
    return Requests().Dispatch(requests, id, wParam, lParam, record).value_or(0);
}
