#pragma once

#include "base/DocumentRequestRecords.h"
#include "platform/MessageHub.h"

#include <QString>
#include <vector>

class CDocument;
class CDocumentView;
class COutputEdit;
class CXCommand;
class QRect;
class QWidget;
class CLineMarker;
class CXMSJDebugProcess;
struct CAppEventRecord;
struct CChooseDirectoryRequest;
struct CChooseFileRequest;
struct COpenMapFileRequest;
struct COutputTextRecord;
struct CPromptRequest;
struct CScriptCallbackRecord;
struct CScriptFunctionCall;
struct CToolBarRequest;
struct CWorkspaceTabDefinition;
class QToolBar;
class CInfoPanelBar;
namespace platform {
class Archive;
class Dispatch;
}

// The main window's requests as typed functions: one per WM_IDE_ message the
// main window answers (the message beside each), taking the records of
// base/'s records headers. Code on the user-interface thread calls them
// through MainFrameRequests(); senders on other threads, and scripts, send
// the numbered message, which DispatchMainFrameRequest turns into the same
// call. The main window implements them (mainframe/); a test implements the
// few it watches. Each body here answers what a message answers when no main
// window is there: nothing is done, and the answer is 0, false, null or empty.
// Pointers to documents, views and output texts come from senders and are
// checked by the main window before use. User-interface thread only.
class CMainFrameRequests {
public:
    virtual ~CMainFrameRequests() = default;

    // ---- the output panel ----
    // WM_IDE_OUTPUT_TEXT: `forward` (the message's wParam, set by the
    // file-line reports) brings the text's tab forward while the panel shows.
    virtual void WriteOutput(bool /*forward*/, const COutputTextRecord&) { }
    // WM_IDE_OUTPUT_TEXT_POSTED: one posted piece; the main window joins the
    // pieces still queued behind it.
    virtual void WriteOutputPiece(const COutputTextRecord&) { }
    // WM_IDE_CLEAR_OUTPUT
    virtual void ClearOutput(bool /*activate*/, const COutputTextRecord*) { }
    // WM_IDE_GET_OUTPUT_COUNT: the text's line count (-1 when it is no output
    // text), or with none the default output's write count.
    virtual int OutputCount(COutputEdit*) { return 0; }
    // WM_IDE_FIND_OUTPUT_TAB: the tab of the name, made when missing; null:
    // the default output's tab.
    virtual COutputEdit* FindOutputTab(const QString*) { return nullptr; }
    // WM_IDE_ACTIVATE_OUTPUT_WINDOW
    virtual void ActivateOutputWindow(bool /*focus*/, COutputEdit*) { }
    // WM_IDE_ACTIVATE_OUTPUT: an output text, or a view to bring forward.
    virtual bool ActivateOutput(const void* /*window*/) { return false; }
    // WM_IDE_OUTPUT_GO_TO_ERROR
    virtual bool GoToOutputError(bool /*next*/, COutputEdit*) { return false; }
    // WM_IDE_SET_OUTPUT_CLICK_HANDLER
    virtual void SetOutputClickHandler(const QString&) { }
    // WM_IDE_SHOW_OUTPUT_PANEL: whether the panel shows afterwards.
    virtual bool ShowOutputPanel(bool) { return false; }

    // ---- status bar, title and panels ----
    // WM_IDE_SET_STATUS_TEXT, WM_IDE_POST_STATUS_TEXT
    virtual void SetStatusText(const QString&) { }
    // WM_IDE_SET_STATUS_PANE_2
    virtual void SetStatusPane2(const QString&) { }
    // WM_IDE_SHOW_CARET_POSITION: both 0 clears the pane.
    virtual void ShowCaretPosition(int /*column*/, int /*line*/) { }
    // WM_IDE_SET_TITLE_TEXT
    virtual void SetTitleText(int /*index*/, const QString&) { }
    // WM_IDE_MACRO_RECORD
    virtual void ShowMacroRecording(bool) { }
    // WM_IDE_SHOW_WORKSPACE_PANEL
    virtual bool ShowWorkspacePanel(bool) { return false; }
    // WM_IDE_UPDATE_MAIN_TOOLBAR
    virtual void UpdateMainToolBar() { }
    // A view's commands changed state on their own (a page answered later):
    // the toolbars and the menus that show update at once, without waiting
    // for the user's next key or click (answers no message).
    virtual void UpdateCommandStates() { }

    // ---- the workspace panel's tabs ----
    // A tab is named by text in wParam, else by its position in lParam;
    // paths are a tab's name and item labels joined by '/'.
    // WM_IDE_SELECT_WORKSPACE_TAB: true when shown by name or position (a
    // name that names no tree tab is taken as a path, and answers false).
    virtual bool SelectWorkspaceTab(const QString* /*name*/, int /*index*/) { return false; }
    // WM_IDE_ADD_WORKSPACE_TAB: whether the tab was made; the front tab stays.
    virtual bool AddWorkspaceTab(const CWorkspaceTabDefinition&) { return false; }
    // WM_IDE_REFRESH_WORKSPACE_TAB
    virtual bool RefreshWorkspaceTab(const QString* /*name*/, int /*index*/) { return false; }
    // WM_IDE_GET_WORKSPACE_TAB: with a path, 1 when a tab serves it, else 0;
    // without, the front tab's position; -1 without a panel.
    virtual int GetWorkspaceTab(const QString* /*path*/) { return -1; }
    // WM_IDE_WORKSPACE_TAB_SELECT_ITEM, _OPEN_ITEM, _CLOSE_ITEM (wParam the
    // tab path, lParam the item path): 1 when the item was found.
    virtual int SelectWorkspaceTabItem(const QString* /*tab*/, const QString* /*item*/) { return 0; }
    virtual int OpenWorkspaceTabItem(const QString* /*tab*/, const QString* /*item*/) { return 0; }
    virtual int CloseWorkspaceTabItem(const QString* /*tab*/, const QString* /*item*/) { return 0; }
    // WM_IDE_CLOSE_WORKSPACE_TAB: 0 when closed by name, else 1.
    virtual int CloseWorkspaceTab(const QString* /*name*/, int /*index*/) { return 0; }
    // WM_IDE_WORKSPACE_TAB_VISIBLE: lParam -1 reads the flag; 1 shows, any
    // other value hides (answer -1); -1 for a name that names no tab.
    virtual int WorkspaceTabVisible(const QString* /*name*/, int /*show*/) { return -1; }
    // WM_IDE_WORKSPACE_TAB_ADD_WATCHED_PATH, _REMOVE_WATCHED_PATH
    virtual void AddWorkspaceWatchedPath(const QString* /*tab*/, const QString* /*folder*/) { }
    virtual void RemoveWorkspaceWatchedPath(const QString* /*tab*/, const QString* /*folder*/) { }

    // ---- toolbars that scripts make ----
    // WM_IDE_CREATE_TOOLBAR: a new bar, hidden until shown; null when none could be made.
    virtual QToolBar* CreateToolBar(const CToolBarRequest&) { return nullptr; }
    // WM_IDE_DESTROY_TOOLBAR
    virtual void DestroyToolBar(QToolBar*) { }
    // WM_IDE_SHOW_CONTROL_BAR, WM_IDE_HIDE_CONTROL_BAR: whether the bar
    // shows afterwards; false for a bar that showed (or was hidden) already.
    virtual bool ShowControlBar(QWidget*) { return false; }
    virtual bool HideControlBar(QWidget*) { return false; }
    // The main window's main toolbar, which a new toolbar object drives
    // (answers no message).
    virtual QToolBar* MainToolBar() { return nullptr; }

    // ---- info panels that scripts make ----
    // WM_IDE_NEW_INFO_PANEL: the panel of that name (any case); a new one is
    // docked where the saved layout had it. Null when none could be made.
    virtual CInfoPanelBar* NewInfoPanel(const QString&) { return nullptr; }
    // WM_IDE_GET_INFO_PANEL: an existing panel only.
    virtual CInfoPanelBar* FindInfoPanel(const QString&) { return nullptr; }
    // WM_IDE_SHOW_INFO_PANEL_BAR: a panel that shows already is left alone.
    virtual void ShowInfoPanelBar(CInfoPanelBar*) { }

    // ---- waiting, start-up and shutdown ----
    // WM_IDE_PUMP_MESSAGES
    virtual void PumpMessages(bool /*noIdle*/) { }
    // WM_IDE_WAIT_PUMPING: milliseconds are clamped to 0 .. INT_MAX.
    virtual void WaitPumping(bool /*dropInput*/, platform::LParam /*milliseconds*/) { }
    // WM_IDE_SIGNAL_WAIT_EVENT
    virtual void SignalWaitEvent() { }
    // WM_IDE_RELEASE_INSTANCE_MUTEX
    virtual void ReleaseInstanceLock() { }
    // WM_IDE_DELETE_FILE_LATER
    virtual void DeleteFileLater(const QString&) { }
    // WM_IDE_RUN_EVENT_SCRIPT_POSTED
    virtual void RunFrameEventScript(const CPostedEventScript&) { }
    // WM_IDE_FINAL_SHUTDOWN
    virtual void FinalShutdown() { }
    // WM_IDE_INVOKE_CALLBACK: a script function posted to run here later.
    virtual void InvokeScriptCallback(const CScriptCallbackRecord&) { }

    // ---- dialogs that scripts ask for ----
    // WM_IDE_CHOOSE_DIRECTORY
    virtual bool ChooseDirectory(CChooseDirectoryRequest&) { return false; }
    // WM_IDE_ALERT
    virtual void Alert(const QString&) { }
    // WM_IDE_CONFIRM
    virtual bool Confirm(const QString&) { return false; }
    // WM_IDE_PROMPT
    virtual bool Prompt(CPromptRequest&) { return false; }
    // WM_IDE_CHOOSE_FILE: a new object with one reference, or null.
    virtual platform::Dispatch* ChooseFile(const CChooseFileRequest&) { return nullptr; }
    // WM_IDE_OPEN_MAP_FILE: true when the request's map was made.
    virtual bool OpenMapFile(COpenMapFileRequest&) { return false; }
    // WM_IDE_WAIT_CURSOR
    virtual void ShowWaitCursor(bool) { }

    // ---- script commands and menus ----
    // Contexts: ".main" for the main window, else a document kind.
    // WM_IDE_GET_COMMAND_ACCELERATOR
    virtual bool GetCommandAccelerator(const QString& /*name*/, QString*) { return false; }
    // WM_IDE_LOOKUP_COMMAND
    virtual CXCommand* LookupCommand(const QString& /*context*/, const QString& /*path*/) { return nullptr; }
    // WM_IDE_LOOKUP_COMMAND_BY_ID
    virtual CXCommand* LookupCommandById(const QString& /*context*/, int) { return nullptr; }
    // WM_IDE_REGISTER_COMMAND
    virtual bool RegisterCommand(const QString& /*context*/, CXCommand*) { return false; }
    // WM_IDE_INVALIDATE_ACCELERATORS
    virtual bool InvalidateAccelerators(const QString& /*context*/) { return false; }
    // WM_COMMAND: as from the command's menu item; false when nothing ran it.
    virtual bool RunCommand(int /*id*/) { return false; }
    // WM_IDE_GET_MENU: the main menu of ".main" (the bar as it shows now) or of a document kind.
    virtual int GetMenu(const QString& /*context*/) { return 0; }
    // WM_IDE_GET_TEMPLATE_CONTEXT_MENU: a document kind's context menu; 0 for ".main".
    virtual int GetTemplateContextMenu(const QString& /*type*/) { return 0; }

    // ---- documents and views ----
    // WM_IDE_OPEN_FILE
    virtual CDocument* OpenFile(const COpenOptions*, const QString& /*name*/) { return nullptr; }
    // WM_IDE_OPEN_DOCUMENT
    virtual CDocument* OpenDocument(bool /*show*/, const QString&) { return nullptr; }
    // WM_IDE_OPEN_DOCUMENT_ALT
    virtual CDocument* OpenDocumentInWebView(bool /*show*/, const QString&) { return nullptr; }
    // WM_IDE_OPEN_FILE_AS
    virtual CDocument* OpenFileAs(const COpenAsRequest&) { return nullptr; }
    // WM_IDE_OPEN_FILE_IN: the Open dialog for a kind ("." and an extension) in a folder.
    virtual bool OpenFileIn(const QString& /*type*/, const QString& /*folder*/) { return false; }
    // WM_IDE_SHOW_FILE_POSITION
    virtual void ShowFilePosition(bool /*toEnd*/, const CFilePositionRecord&) { }
    // WM_IDE_ACTIVATE_VIEW
    virtual void ActivateView(CDocumentView*) { }
    // WM_IDE_OPEN_URL: shows the address `full` (whose page, without the
    // fragment, is `page`) in the help view; the view, or null.
    virtual CDocumentView* OpenUrl(const QString* /*page*/, const QString* /*full*/) { return nullptr; }
    // WM_IDE_SHOW_HELP_PAGE: shows the address in a viewer window of its own
    // (shown and activated when asked); its document, or null.
    virtual CDocument* ShowHelpPage(bool /*show*/, const QString& /*url*/) { return nullptr; }
    // WM_IDE_CLOSE_VIEW (no view: the active one); false when the close was refused.
    virtual bool CloseView(CCloseViewOptions, CDocumentView*) { return false; }
    // WM_IDE_GET_ACTIVE_VIEW
    virtual CDocumentView* ActiveSourceView() { return nullptr; }
    // WM_IDE_GET_ACTIVE_VIEW_OF_TYPE
    virtual CDocumentView* ActiveViewOfType(const QString& /*pattern*/) { return nullptr; }
    // WM_IDE_GET_ACTIVE_DOCUMENT
    virtual CDocument* ActiveDocument() { return nullptr; }
    // WM_IDE_GET_FOCUS_WINDOW
    virtual QWidget* FocusWindow() { return nullptr; }
    // WM_IDE_GET_EDITOR_BY_INDEX: the n-th visible source editor, in stacking order or opening order.
    virtual CDocumentView* EditorByIndex(bool /*stackingOrder*/, int) { return nullptr; }
    // WM_IDE_GET_VISIBLE_DOCUMENT: the n-th visible editor document, its path written when asked.
    virtual CDocument* VisibleDocument(QString* /*path*/, int) { return nullptr; }
    // WM_IDE_GET_VISIBLE_DOCUMENT_PATH: as above, answering the document's
    // first view; past the visible ones but inside the open ones, -1.
    virtual platform::MessageResult VisibleDocumentView(QString* /*path*/, int) { return 0; }
    // WM_IDE_LIST_VISIBLE_DOCUMENTS
    virtual void ListVisibleDocuments(std::vector<CVisibleDocument>*) { }
    // WM_IDE_SAVE_VIEW_DOCUMENT
    virtual bool SaveViewDocument(CDocumentView*) { return false; }
    // WM_IDE_BACKUP_DOCUMENT
    virtual bool BackupViewDocument(const QString& /*folder*/, CDocumentView*) { return false; }
    // WM_IDE_RENAME_DOCUMENT
    virtual bool RenameViewDocument(const QString& /*path*/, CDocumentView*) { return false; }
    // WM_IDE_SAVE_ALL
    virtual bool SaveAll(bool /*autoSave*/, bool /*all*/) { return false; }
    // WM_IDE_BACKUP_ALL
    virtual bool BackupAll(const QString& /*folder*/) { return false; }
    // WM_IDE_SET_READ_ONLY_VIEWS: the document set its own flag; its views and the status bar follow.
    virtual void ShowReadOnly(bool, CDocument*) { }
    // WM_IDE_RELEASE_FILE_LOCKS
    virtual void ReleaseFileLocks() { }
    // WM_IDE_ACQUIRE_FILE_LOCKS
    virtual void AcquireFileLocks() { }
    // WM_IDE_SET_WINDOW_RECT: a document window (none: the main window).
    virtual void SetWindowRect(QWidget* /*window*/, const QRect*) { }

    // ---- script calls ----
    // WM_IDE_POST_APP_EVENT: the scripts registered for the event get OnNotify.
    virtual void NotifyAppEvent(const CAppEventRecord&) { }
    // WM_IDE_RUN_SCRIPT_FUNCTION: sent, whether the call succeeded; posted, whether it started.
    virtual bool RunScriptFunction(CScriptFunctionCall&) { return false; }
    // WM_IDE_SEND_KEY: a key press and release of a virtual key to the focus window.
    virtual void SendKey(int /*virtualKey*/) { }

    // ---- line markers, bookmarks, blocks and document properties ----
    // A file that is not open keeps its bookmarks, blocks and breakpoints in its side file.
    // WM_IDE_ADD_LINE_MARKER
    virtual bool AddLineMarker(const QString& /*path*/, const CLineMarker&) { return false; }
    // WM_IDE_REMOVE_LINE_MARKER
    virtual void RemoveLineMarker(const QString& /*path*/, const QString& /*name*/) { }
    // WM_IDE_QUERY_LINE_MARKER: the marker's line and state filled in from its name.
    virtual bool QueryLineMarker(const QString& /*path*/, CLineMarker&) { return false; }
    // WM_IDE_GO_TO_LINE_MARKER: the file opened and the marker's line selected.
    virtual bool GoToLineMarker(const QString& /*path*/, const QString& /*name*/) { return false; }
    // WM_IDE_MSJ_OPEN_DEBUGGER_WINDOW: the "MSJ Debugger" window of a VM debug session, shown.
    virtual QWidget* OpenMSJDebuggerWindow(CXMSJDebugProcess*) { return nullptr; }
    // WM_IDE_SHOW_BREAKPOINT_DIALOG: the "Breakpoint" dialog run for the
    // breakpoint object; false without one (or for another object).
    virtual bool ShowBreakpointDialog(platform::Dispatch*) { return false; }
    // WM_IDE_SHOW_PROGRAM_COUNTER: the file opened and the marker's line scrolled into view.
    virtual bool ShowProgramCounter(const QString& /*path*/, const QString& /*name*/) { return false; }
    // WM_IDE_GET_BOOKMARK_LIST, WM_IDE_GET_BLOCK_LIST: a new list with one reference.
    virtual platform::Dispatch* BookmarkList(CDocument*) { return nullptr; }
    virtual platform::Dispatch* BlockList(CDocument*) { return nullptr; }
    // WM_IDE_OPEN_PROJECT, WM_IDE_NEW_PROJECT: opens or creates the project at the path.
    virtual void OpenProject(const QString*) { }
    // WM_IDE_SAVE_PROJECT: saves the open project when it is modified.
    virtual void SaveProject() { }
    // WM_IDE_CLOSE_PROJECT: runs the Close Project command.
    virtual void CloseProject() { }
    // WM_IDE_SERIALIZE_EDITOR_STATE: writes an empty window-state record, or
    // reads one and drops it, for a caller that has none.
    virtual void SerializeEditorState(platform::Archive&) { }
    // WM_IDE_LOAD_PROJECT_POSTED: the project reopened at start-up.
    virtual void LoadPostedProject(const QString&) { }
    // WM_IDE_SET_PROPERTY, WM_IDE_GET_PROPERTY, WM_IDE_REMOVE_PROPERTY: the
    // named value of a document (or of an editor's document).
    virtual bool SetDocumentProperty(void* /*owner*/, CPropertyRequest&) { return false; }
    virtual bool GetDocumentProperty(void* /*owner*/, CPropertyRequest&) { return false; }
    virtual bool RemoveDocumentProperty(void* /*owner*/, CPropertyRequest&) { return false; }

    // ---- window tabs and the frame's own windows ----
    // WM_IDE_GET_WINDOW_AT_MDI_TAB: a new window object with one reference, or null.
    virtual platform::Dispatch* WindowAtMdiTab(int /*index*/) { return nullptr; }
    // WM_IDE_MOVE_WINDOW_TO_MDI_TAB: the window of a window object.
    virtual void MoveWindowToMdiTab(platform::Dispatch* /*window*/, int /*index*/) { }
    // The main window's own parts, for scripts that measure, move or show them
    // (no message: user-interface thread only).
    enum class FramePart { Main, OutputPanel, WorkspacePanel, MenuBar };
    virtual QWidget* FramePartWidget(FramePart) { return nullptr; }
};

// The main window's requests, or the answers of none while no main window
// (or test stand-in) is registered. User-interface thread only.
CMainFrameRequests& MainFrameRequests();

// How each numbered message reaches its typed function.
platform::MessageResult DispatchMainFrameRequest(CMainFrameRequests& requests, platform::MessageId id,
    platform::WParam wParam, platform::LParam lParam, platform::RecordPtr& record);
