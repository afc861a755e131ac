// The File commands that act on the active document (Close, Save, Save As),
// handled by the main window for whichever document window is active.

#include "documents/DocManager.h"
#include "documents/DocumentArea.h"
#include "documents/EditorsDoc.h"
#include "documents/FileDropTarget.h"
#include "documents/TemplateKinds.h"
#include "mainframe/CommandIds.h"
#include "mainframe/MainFrame.h"
#include "mainframe/WindowListDialog.h"
#include "platform/CmdUI.h"
#include "scripthost/EventScripts.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

CEditorsDoc* ActiveEditorDocument()
{
    return dynamic_cast<CEditorsDoc*>(CLanternDocManager::ActiveDocument());
}

// Kinds whose windows the window list leaves out: projects, browser pages and output files.
bool IsListedTemplate(const CMultiDocTemplate* docTemplate)
{
    return !dynamic_cast<const CWorkspaceTemplate*>(docTemplate)
        && !dynamic_cast<const CWebBrowserMultiDocTemplate*>(docTemplate)
        && !dynamic_cast<const COutputMultiDocTemplate*>(docTemplate);
}

CDocumentFrame* FrameOfView(CDocument* document, CDocumentView* view)
{
    for (CDocumentFrame* frame : document->Frames()) {
        if (frame->ActiveView() == view)
            return frame;
    }
    return document->FirstFrame();
}

// The document window that holds a view.
QMdiSubWindow* WindowOfView(CDocumentView* view)
{
    QWidget* widget = view->ViewWidget();
    while (widget && !qobject_cast<QMdiSubWindow*>(widget))
        widget = widget->parentWidget();
    return qobject_cast<QMdiSubWindow*>(widget);
}

// A document with unsaved changes and a path of its own is saved without
// asking; one never saved is left to the window's own question on closing.
bool SaveIfModified(CDocument* document)
{
    auto* editorDocument = dynamic_cast<CEditorsDoc*>(document);
    if (!editorDocument || editorDocument->GetPathName().isEmpty() || !editorDocument->IsModified())
        return true;
    return editorDocument->Save(SaveKind::User);
}

// A document window hides at once when it closes and goes later; one that
// stays (its document refused) is still shown.
bool CloseWindow(QWidget* window)
{
    const QPointer<QWidget> closing(window);
    if (closing)
        closing->close();
    return !closing || closing->isHidden();
}

} // namespace

void ActivateDocumentView(CDocumentView* view)
{
    CDocument* document = view ? view->GetDocument() : nullptr;
    if (!document)
        return;
    if (CDocumentFrame* frame = FrameOfView(document, view))
        frame->BringForward(true);
    if (QWidget* widget = view->ViewWidget())
        widget->setFocus();
}

std::vector<CWindowListEntry> DocumentWindowList()
{
    std::vector<CWindowListEntry> entries;
    CLanternDocManager* manager = CLanternDocManager::Instance();
    if (!manager)
        return entries;
    const CDocumentFrame* activeFrame = ActiveDocumentFrame();
    const CDocumentView* activeView = ActiveDocumentView();
    for (CMultiDocTemplate* docTemplate : manager->Templates()) {
        if (!IsListedTemplate(docTemplate))
            continue;
        for (CDocument* document : docTemplate->DocumentList()) {
            CWindowListEntry entry;
            entry.title = document->GetTitle();
            entry.path = document->GetPathName();
            entry.modified = document->IsModified();
            for (CDocumentView* view : document->Views()) {
                QWidget* widget = view->ViewWidget();
                if (!widget)
                    break;
                if (!widget->isVisible())
                    continue;
                const CDocumentFrame* host = FindHostFrameOrBar(widget);
                entry.viewNumber = host ? host->WindowNumber() : 0;
                entry.active = view == activeView;
                entry.key = view;
                entry.activate = [view] { ActivateDocumentView(view); };
                entry.save = [document] { return SaveIfModified(document); };
                entry.close = [view] { return CloseWindow(WindowOfView(view)); };
                entries.push_back(entry);
            }
            // A window whose view kind does not exist yet still lists its frame.
            if (document->Views().empty()) {
                for (CDocumentFrame* frame : document->Frames()) {
                    if (!frame->IsFrameVisible())
                        continue;
                    entry.viewNumber = frame->WindowNumber();
                    entry.active = frame == activeFrame;
                    entry.key = frame;
                    entry.activate = [frame] { frame->BringForward(true); };
                    entry.save = [document] { return SaveIfModified(document); };
                    entry.close = [frame] { return CloseWindow(dynamic_cast<QWidget*>(frame)); };
                    entries.push_back(entry);
                }
            }
        }
    }
    return entries;
}

void CMainFrame::RegisterDocumentCommands()
{
    SetWindowListSource(&DocumentWindowList);
    m_frameCommands.On(cmd::Windows, [this] {
        CWindowListDialog dialog(this, &CurrentWindowList);
        dialog.exec();
    });
    m_frameCommands.On(
        cmd::FileClose,
        [this] {
            // The active view did not take the command: its document closes.
            QMdiSubWindow* child = m_documentArea->activeSubWindow();
            auto* frame = dynamic_cast<CDocumentFrame*>(child);
            if (CDocument* document = frame ? frame->FrameDocument() : nullptr)
                document->OnFileClose();
            else if (child)
                child->close();
        },
        [this](platform::CmdUI& ui) { ui.Enable(m_documentArea->activeSubWindow() != nullptr); });
    // An editor view hands these to its document itself; the active window's
    // document answers them for the other views (a browser page of the file).
    for (const int id : { cmd::FileSave, cmd::FileSaveAs }) {
        m_frameCommands.On(
            id,
            [id] {
                if (CEditorsDoc* document = ActiveEditorDocument())
                    document->OnCommand(id);
            },
            [id](platform::CmdUI& ui) {
                CEditorsDoc* document = ActiveEditorDocument();
                const std::optional<CCommandState> state
                    = document ? document->UpdateCommand(id) : std::nullopt;
                ui.Enable(state && state->enabled);
            });
    }
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Scripts hear of a new size; a minimised window has none.
    if (event->size().width() > 0 && event->size().height() > 0 && m_startupComplete)
        PostAppEventDispatch({}, u"window.sized"_s);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // Files dropped on the window (not on an editor, which takes its own)
    // are offered to the current view first; the others open. The current
    // window, not the active one: while the files come from another
    // program, no window of the area is active.
    const auto* frame = dynamic_cast<CDocumentFrame*>(DocumentArea()->currentSubWindow());
    DeliverDroppedFiles(frame ? frame->ActiveView() : nullptr, DroppedLocalFiles(event->mimeData()),
        mapToGlobal(event->position().toPoint()));
    event->acceptProposedAction();
}
