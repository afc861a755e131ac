#pragma once

#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"

#include <vector>

class CMainFrame;
class QMdiArea;
struct CProjectEditorState;

// The main frame's end of the internal request protocol: it registers the
// frame as the main window (so that the WM_IDE_ messages of other threads and
// scripts and the typed calls of the user-interface thread reach it) and
// carries each request out on the frame and its panels. A failure inside a
// request shows in the status bar. Lives and runs on the UI thread.
class CMainFrameProtocol final : public CMainFrameRequests {
public:
    explicit CMainFrameProtocol(CMainFrame& frame);
    ~CMainFrameProtocol() override;
    CMainFrameProtocol(const CMainFrameProtocol&) = delete;
    CMainFrameProtocol& operator=(const CMainFrameProtocol&) = delete;

    platform::TargetHandle Handle() const { return m_registration.Handle(); }

    // ---- the output panel ----
    void WriteOutput(bool forward, const COutputTextRecord& record) override;
    void WriteOutputPiece(const COutputTextRecord& piece) override;
    void ClearOutput(bool activate, const COutputTextRecord* record) override;
    int OutputCount(COutputEdit* edit) override;
    COutputEdit* FindOutputTab(const QString* name) override;
    void ActivateOutputWindow(bool focus, COutputEdit* edit) override;
    bool ActivateOutput(const void* window) override;
    bool GoToOutputError(bool next, COutputEdit* edit) override;
    void SetOutputClickHandler(const QString& script) override;
    bool ShowOutputPanel(bool show) override;

    // ---- status bar, title and panels ----
    void SetStatusText(const QString& text) override;
    void SetStatusPane2(const QString& text) override;
    void ShowCaretPosition(int column, int line) override;
    void SetTitleText(int index, const QString& text) override;
    void ShowMacroRecording(bool on) override;
    bool ShowWorkspacePanel(bool show) override;

    // ---- the workspace panel's tabs (WorkspaceRequests.cpp) ----
    bool SelectWorkspaceTab(const QString* name, int index) override;
    bool AddWorkspaceTab(const CWorkspaceTabDefinition& definition) override;
    bool RefreshWorkspaceTab(const QString* name, int index) override;
    int GetWorkspaceTab(const QString* path) override;
    int SelectWorkspaceTabItem(const QString* tab, const QString* item) override;
    int OpenWorkspaceTabItem(const QString* tab, const QString* item) override;
    int CloseWorkspaceTabItem(const QString* tab, const QString* item) override;
    int CloseWorkspaceTab(const QString* name, int index) override;
    int WorkspaceTabVisible(const QString* name, int show) override;
    void AddWorkspaceWatchedPath(const QString* tab, const QString* folder) override;
    void RemoveWorkspaceWatchedPath(const QString* tab, const QString* folder) override;
    void LoadPostedProject(const QString& path) override;
    void UpdateMainToolBar() override;
    void UpdateCommandStates() override;

    // ---- toolbars that scripts make ----
    QToolBar* CreateToolBar(const CToolBarRequest& request) override;
    void DestroyToolBar(QToolBar* bar) override;
    bool ShowControlBar(QWidget* bar) override;
    CInfoPanelBar* NewInfoPanel(const QString& name) override;
    CInfoPanelBar* FindInfoPanel(const QString& name) override;
    void ShowInfoPanelBar(CInfoPanelBar* panel) override;
    bool HideControlBar(QWidget* bar) override;
    QToolBar* MainToolBar() override;

    // ---- waiting, start-up and shutdown ----
    void PumpMessages(bool noIdle) override;
    void WaitPumping(bool dropInput, platform::LParam milliseconds) override;
    void SignalWaitEvent() override;
    void ReleaseInstanceLock() override;
    void DeleteFileLater(const QString& path) override;
    void RunFrameEventScript(const CPostedEventScript& script) override;
    void FinalShutdown() override;
    void InvokeScriptCallback(const CScriptCallbackRecord& record) override;

    // ---- dialogs that scripts ask for ----
    bool ChooseDirectory(CChooseDirectoryRequest& request) override;
    void Alert(const QString& text) override;
    bool Confirm(const QString& text) override;
    bool Prompt(CPromptRequest& request) override;
    platform::Dispatch* ChooseFile(const CChooseFileRequest& request) override;
    bool OpenMapFile(COpenMapFileRequest& request) override;
    void ShowWaitCursor(bool on) override;

    // ---- script commands and menus ----
    bool GetCommandAccelerator(const QString& name, QString* text) override;
    CXCommand* LookupCommand(const QString& context, const QString& path) override;
    CXCommand* LookupCommandById(const QString& context, int id) override;
    bool RegisterCommand(const QString& context, CXCommand* command) override;
    bool InvalidateAccelerators(const QString& context) override;
    bool RunCommand(int id) override;
    int GetMenu(const QString& context) override;
    int GetTemplateContextMenu(const QString& type) override;

    // ---- documents and views (DocumentRequests.cpp) ----
    CDocument* OpenFile(const COpenOptions* options, const QString& name) override;
    CDocument* OpenDocument(bool show, const QString& name) override;
    CDocument* OpenDocumentInWebView(bool show, const QString& name) override;
    CDocument* OpenFileAs(const COpenAsRequest& request) override;
    bool OpenFileIn(const QString& type, const QString& folder) override;
    void ShowFilePosition(bool toEnd, const CFilePositionRecord& record) override;
    void ActivateView(CDocumentView* view) override;
    CDocumentView* OpenUrl(const QString* page, const QString* full) override;
    CDocument* ShowHelpPage(bool show, const QString& url) override;
    bool CloseView(CCloseViewOptions options, CDocumentView* view) override;
    CDocumentView* ActiveSourceView() override;
    CDocumentView* ActiveViewOfType(const QString& pattern) override;
    CDocument* ActiveDocument() override;
    QWidget* FocusWindow() override;
    CDocumentView* EditorByIndex(bool stackingOrder, int index) override;
    CDocument* VisibleDocument(QString* path, int index) override;
    platform::MessageResult VisibleDocumentView(QString* path, int index) override;
    void ListVisibleDocuments(std::vector<CVisibleDocument>* list) override;
    bool SaveViewDocument(CDocumentView* view) override;
    bool BackupViewDocument(const QString& folder, CDocumentView* view) override;
    bool RenameViewDocument(const QString& path, CDocumentView* view) override;
    bool SaveAll(bool autoSave, bool all) override;
    bool BackupAll(const QString& folder) override;
    void ShowReadOnly(bool readOnly, CDocument* document) override;
    void ReleaseFileLocks() override;
    void AcquireFileLocks() override;
    void SetWindowRect(QWidget* window, const QRect* rect) override;

    // ---- script calls, window tabs and the frame's parts (ScriptRequests.cpp) ----
    void NotifyAppEvent(const CAppEventRecord& record) override;
    bool RunScriptFunction(CScriptFunctionCall& call) override;
    void SendKey(int virtualKey) override;
    bool AddLineMarker(const QString& path, const CLineMarker& marker) override;
    void RemoveLineMarker(const QString& path, const QString& name) override;
    bool QueryLineMarker(const QString& path, CLineMarker& marker) override;
    bool GoToLineMarker(const QString& path, const QString& name) override;
    bool ShowProgramCounter(const QString& path, const QString& name) override;
    QWidget* OpenMSJDebuggerWindow(CXMSJDebugProcess* session) override;
    bool ShowBreakpointDialog(platform::Dispatch* object) override;
    platform::Dispatch* BookmarkList(CDocument* document) override;
    platform::Dispatch* BlockList(CDocument* document) override;
    void OpenProject(const QString* path) override;
    void SaveProject() override;
    void CloseProject() override;
    void SerializeEditorState(platform::Archive& archive) override;
    bool SetDocumentProperty(void* owner, CPropertyRequest& request) override;
    bool GetDocumentProperty(void* owner, CPropertyRequest& request) override;
    bool RemoveDocumentProperty(void* owner, CPropertyRequest& request) override;
    platform::Dispatch* WindowAtMdiTab(int index) override;
    void MoveWindowToMdiTab(platform::Dispatch* window, int index) override;
    QWidget* FramePartWidget(FramePart part) override;

private:
    void EchoHiddenOutput(const QString& text);
    // The editor documents whose first view shows, n-th first.
    CDocument* NthVisibleEditorDocument(int index) const;

    CMainFrame& m_frame;
    CMainFrameRegistration m_registration;
};

// Lets the open project list the editors it remembers (each source editor's
// and page editor's path and window state, a page editor's kind) and reopen
// them; set once the main window exists.
void LinkProjectEditors(CMainFrame& frame);
// The two halves of that link over a document area: the editors to remember
// (and whether the area's active window is maximized), and reopening one.
std::vector<CProjectEditorState> RememberedEditorStates(const QMdiArea* area, bool& maximized);
bool RestoreRememberedEditor(const CProjectEditorState& state, bool maximized);
