// The main window's requests for the workspace panel's tabs, and the links
// through which the open project remembers and reopens the editors: scripts
// and other threads name a tab by text or position and its items by paths of
// labels; all of it runs here, on the user-interface thread.
#include "documents/DocManager.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/MultiDocTemplate.h"
#include "editor/SourceEdit.h"
#include "editor/ViewState.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameProtocol.h"
#include "platform/Archive.h"
#include "platform/RuntimeClass.h"
#include "workspace/panel/OpenWindowsView.h"
#include "workspace/panel/WorkspaceBar.h"
#include "workspace/project/ProjectHolder.h"
#include "workspace/project/WorkspaceLinks.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A name takes precedence over the index. The result is negative for an unknown name, and a given
// index passes through unchecked, so callers must test it.
int TabIndex(const CWorkspaceBar& bar, const QString* name, int index)
{
    return name ? bar.FindTabIndexByName(*name) : index;
}

// The shared guard of the item requests: null when the bar, either text or the tab is missing, or
// when the item's path is empty. The tab is looked up by path here, not by name as in TabIndex.
IWorkspaceTab* ItemTree(const CWorkspaceBar* bar, const QString* tab, const QString* item)
{
    return bar && tab && item && !item->isEmpty() ? bar->FindTabTreeByPath(*tab) : nullptr;
}

} // namespace

bool CMainFrameProtocol::SelectWorkspaceTab(const QString* name, int index)
{
    CWorkspaceBar* bar = m_frame.WorkspaceBar();
    if (!bar)
        return false;
    // A name that matches no tab is tried as a path instead. The answer is false on this branch
    // whatever the path led to.
    if (name && bar->FindTabIndexByName(*name) < 0) {
        bar->ActivateTabByPath(*name);
        return false;
    }
    const int position = TabIndex(*bar, name, index);
    // A negative index without a name switches no tab; the current one still gets the focus and
    // the request counts as done.
    if (position >= 0)
        bar->ShowTab(position);
    bar->FocusCurrentTab();
    return true;
}

bool CMainFrameProtocol::AddWorkspaceTab(const CWorkspaceTabDefinition& definition)
{
    CWorkspaceBar* bar = m_frame.WorkspaceBar();
    return bar && bar->AddTab(definition);
}

bool CMainFrameProtocol::RefreshWorkspaceTab(const QString* name, int index)
{
    CWorkspaceBar* bar = m_frame.WorkspaceBar();
    // Without a bar the position is -1, and the test below leaves before anything uses it.
    const int position = bar ? TabIndex(*bar, name, index) : -1;
    if (!bar || !bar->Tab(position))
        return false;
    bar->RefreshTab(position);
    return true;
}

// Answers two questions: without a path, the current tab's position; with one, 1 or 0 for whether
// a tab is found there. -1 means there is no workspace bar.
int CMainFrameProtocol::GetWorkspaceTab(const QString* path)
{
    CWorkspaceBar* bar = m_frame.WorkspaceBar();
    if (!bar)
        return -1;
    if (!path)
        return bar->CurrentTab();
    return bar->FindTabTreeByPath(*path) ? 1 : 0;
}

// Passes on the tab's own result, with 0 also standing for a tab or item that could not be looked
// up.
int CMainFrameProtocol::SelectWorkspaceTabItem(const QString* tab, const QString* item)
{
    IWorkspaceTab* tree = ItemTree(m_frame.WorkspaceBar(), tab, item);
    return tree ? tree->SelectItemByPath(*item) : 0;
}

// The result is 0 whether or not anything was opened, so a caller learns nothing from it;
// CloseWorkspaceTabItem answers the same way.
int CMainFrameProtocol::OpenWorkspaceTabItem(const QString* tab, const QString* item)
{
    if (IWorkspaceTab* tree = ItemTree(m_frame.WorkspaceBar(), tab, item))
        tree->OpenItemByPath(*item);
    return 0;
}

int CMainFrameProtocol::CloseWorkspaceTabItem(const QString* tab, const QString* item)
{
    if (IWorkspaceTab* tree = ItemTree(m_frame.WorkspaceBar(), tab, item))
        tree->CloseItemByPath(*item);
    return 0;
}

// Tries the name first and falls back to the index, also when a name was given but matched
// nothing. A caller that means the name alone must therefore pass a negative index. The result is
// 0 after closing by name or without a bar, and 1 on the index path, even if the index was
// negative.
int CMainFrameProtocol::CloseWorkspaceTab(const QString* name, int index)
{
    CWorkspaceBar* bar = m_frame.WorkspaceBar();
    if (!bar)
        return 0;
    if (const int found = name ? bar->FindTabIndexByName(*name) : -1; found >= 0) {
        bar->CloseTab(found);
        return 0;
    }
    if (index >= 0)
        bar->CloseTab(index);
    return 1;
}

// With show at -1 this is a question, answered 1 or 0. Any other value sets the state: 1 shows the
// tab and everything else hides it. Setting returns -1, the same as an unknown tab, so the result
// does not tell whether it worked.
int CMainFrameProtocol::WorkspaceTabVisible(const QString* name, int show)
{
    CWorkspaceBar* bar = m_frame.WorkspaceBar();
    const int index = bar && name ? bar->FindTabIndexByName(*name) : -1;
    if (index < 0)
        return -1;
    if (show == -1)
        return bar->IsTabVisible(index) ? 1 : 0;
    bar->SetTabVisible(index, show == 1);
    return -1;
}

// An unknown name gives a negative position, for which Tab has to return null; the request then
// does nothing.
void CMainFrameProtocol::AddWorkspaceWatchedPath(const QString* tab, const QString* folder)
{
    CWorkspaceBar* bar = m_frame.WorkspaceBar();
    if (bar && tab && folder)
        if (IWorkspaceTab* found = bar->Tab(bar->FindTabIndexByName(*tab)))
            found->AddFolderRoot(*folder);
}

void CMainFrameProtocol::RemoveWorkspaceWatchedPath(const QString* tab, const QString* folder)
{
    CWorkspaceBar* bar = m_frame.WorkspaceBar();
    if (bar && tab && folder)
        if (IWorkspaceTab* found = bar->Tab(bar->FindTabIndexByName(*tab)))
            found->RemoveFolderRoot(*folder);
}

void CMainFrameProtocol::LoadPostedProject(const QString& path)
{
    // A posted request can arrive once the window is already closing, and no project may be opened
    // then.
    if (!m_frame.IsShuttingDown())
        CProjectHolder::Instance().OpenDocumentFile(path);
}

// ---- the editors a project remembers ----

namespace {

// A page editor of the browser library, known by its class record: that
// library is opened only when first needed, so its classes are not linked here.
bool IsPageEditor(CDocumentView* view)
{
    const auto* object = dynamic_cast<const platform::Object*>(view);
    // Walks from the view's own class up through its bases, so a class derived from the page
    // editor counts too. A null view gives a null object, skips the loop and yields false.
    for (const platform::RuntimeClass* kind = object ? &object->GetRuntimeClass() : nullptr; kind;
         kind = kind->base) {
        if (qstrcmp(kind->className, "CWebEdit") == 0)
            return true;
    }
    return false;
}

// The visible source editors and pages' editors of files, template by
// template in opening order.
std::vector<CDocumentView*> RememberedEditors()
{
    std::vector<CDocumentView*> editors;
    CLanternDocManager* manager = CLanternDocManager::Instance();
    if (!manager)
        return editors;
    for (CMultiDocTemplate* docTemplate : manager->Templates()) {
        for (CDocument* document : docTemplate->DocumentList()) {
            CDocumentView* view = document->FirstView();
            const bool remembered = dynamic_cast<CSourceEdit*>(view) || IsPageEditor(view);
            // A document without a view fails the first test, which keeps the null pointer from
            // being used. One without a path has nothing to be reopened from.
            if (remembered && view->ViewWidget()->isVisible() && !document->GetPathName().isEmpty())
                editors.push_back(view);
        }
    }
    return editors;
}

CProjectEditorState RememberedState(CDocumentView& view)
{
    CProjectEditorState state { view.GetDocument()->GetPathName(), {}, {} };
    // The archive writes straight into state.windowState, so state has to stay in place while it
    // is in use. What is written differs by editor: a source editor stores its view state, a page
    // editor its frame placement. RestoreRememberedEditor must read with the matching function.
    platform::Archive archive(platform::ArchiveMode::Store, &state.windowState);
    if (auto* editor = dynamic_cast<CSourceEdit*>(&view)) {
        SaveViewState(*editor, archive);
    } else {
        SaveFramePlacement(*view.ViewWidget(), archive);
        // A page's file reopens in the kind whose page edits it, which its extension does not give.
        if (auto* kind = dynamic_cast<CEditorMultiDocTemplate*>(view.GetDocument()->GetDocTemplate()))
            state.kind = kind->kindName;
    }
    archive.Close();
    return state;
}

// The kind of that name whose editor is a page, the latest defined; null when none is.
CEditorMultiDocTemplate* PageEditorKind(const CLanternDocManager& manager, const QString& kindName)
{
    const auto& kinds = manager.WebEditTemplates();
    const auto found = std::find_if(kinds.rbegin(), kinds.rend(), [&](const CEditorMultiDocTemplate* kind) {
        return kind->kindName.compare(kindName, Qt::CaseInsensitive) == 0;
    });
    return found == kinds.rend() ? nullptr : *found;
}

CDocument* OpenRemembered(CLanternDocManager& manager, const CProjectEditorState& state)
{
    // A remembered kind opens the file directly, bypassing the manager's choice by path. When no
    // such kind is defined any more, the file still opens through the manager.
    if (!state.kind.isEmpty())
        if (CEditorMultiDocTemplate* kind = PageEditorKind(manager, state.kind))
            return kind->OpenDocumentFileEx(CLanternDocManager::NormalizePath(state.path), CShowOptions());
    return manager.OpenDocumentFileEx(state.path, CShowOptions());
}

} // namespace

std::vector<CProjectEditorState> RememberedEditorStates(const QMdiArea* area, bool& maximized)
{
    const QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
    // With no area or no active window the answer is maximised, so the caller's flag is set in
    // every case.
    maximized = !active || active->isMaximized();
    std::vector<CProjectEditorState> states;
    for (CDocumentView* view : RememberedEditors())
        states.push_back(RememberedState(*view));
    return states;
}

// Opens the document first, because the type of the view that results decides how the stored bytes
// are read. False means there is no manager, document or view, or that the view is of another
// type; in that last case the document stays open, without its stored state.
bool RestoreRememberedEditor(const CProjectEditorState& state, bool maximized)
{
    CLanternDocManager* manager = CLanternDocManager::Instance();
    CDocument* document = manager ? OpenRemembered(*manager, state) : nullptr;
    CDocumentView* view = document ? document->FirstView() : nullptr;
    const FrameShow show = maximized ? FrameShow::Maximized : FrameShow::AsStored;
    // The archive's constructor wants a pointer to a buffer it may change, which the const state
    // cannot give.
    QByteArray bytes = state.windowState;
    platform::Archive archive(platform::ArchiveMode::Load, &bytes);
    if (auto* editor = dynamic_cast<CSourceEdit*>(view))
        LoadViewState(*editor, archive, show);
    else if (IsPageEditor(view))
        LoadFramePlacement(*view->ViewWidget(), archive, show);
    else
        return false;
    return true;
}

// Call it once per frame, since each call adds another connection to the document area.
void LinkProjectEditors(CMainFrame& frame)
{
    // Starts from the links already set and replaces three of them, so that the others survive the
    // call below.
    CWorkspaceLinks links = WorkspaceLinks();
    // The links can outlive the window. The pointer turns null when the frame is destroyed, and
    // the states are then gathered without an area.
    const QPointer<CMainFrame> window(&frame);
    links.openEditors = [window](bool& maximized) {
        return RememberedEditorStates(window ? window->DocumentArea() : nullptr, maximized);
    };
    links.restoreEditor = &RestoreRememberedEditor;
    links.saveModifiedEditors = [] {
        CLanternDocManager* manager = CLanternDocManager::Instance();
        // Without a manager there are no documents to save, which counts as success.
        return !manager || manager->SaveModifiedDocuments(false);
    };
    SetWorkspaceLinks(std::move(links));
    // A window that comes forward (or goes) is news for the Open Windows tab.
    QObject::connect(frame.DocumentArea(), &QMdiArea::subWindowActivated, &frame,
        [](QMdiSubWindow*) { NotifyOpenWindowsChanged(); });
}
