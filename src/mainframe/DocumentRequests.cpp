// The main window's document and view requests: scripts, worker threads and
// other windows open, find, activate, save and close documents and views
// through these messages, so that all of it happens on the user-interface
// thread. Texts travel as `const QString*`; documents and views as pointers,
// which are checked against the open documents before they are used.

#include "base/DocumentRequestRecords.h"
#include "base/FileUtilities.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "base/Utilities.h"
#include "documents/DocManager.h"
#include "documents/DocumentArea.h"
#include "documents/DocumentSettings.h"
#include "documents/EditorsDoc.h"
#include "documents/ScriptDoc.h"
#include "documents/SourceDoc.h"
#include "documents/TemplateKinds.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameProtocol.h"
#include "mainframe/MessageParams.h"
#include "mainframe/WindowMenu.h"
#include "mainframe/WindowPlacement.h"
#include "platform/MessageHub.h"
#include "text/TextPos.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

CLanternDocManager* Manager()
{
    return CLanternDocManager::Instance();
}

// Every open document, template by template, in opening order.
std::vector<CDocument*> AllDocuments()
{
    std::vector<CDocument*> documents;
    if (CLanternDocManager* manager = Manager()) {
        for (CMultiDocTemplate* docTemplate : manager->Templates()) {
            for (CDocument* document : docTemplate->DocumentList())
                documents.push_back(document);
        }
    }
    return documents;
}

// A document pointer from a message, when it names an open document.
CDocument* LiveDocument(platform::LParam value)
{
    auto* wanted = PointerParam<CDocument>(value);
    for (CDocument* document : AllDocuments()) {
        if (document == wanted)
            return document;
    }
    return nullptr;
}

// A view pointer from a message, when it is a view of an open document.
CDocumentView* LiveView(platform::LParam value)
{
    auto* wanted = PointerParam<CDocumentView>(value);
    for (CDocument* document : AllDocuments()) {
        for (CDocumentView* view : document->Views()) {
            if (view == wanted)
                return view;
        }
    }
    return nullptr;
}

bool IsVisibleView(CDocumentView* view)
{
    return view && view->ViewWidget() && view->ViewWidget()->isVisible();
}

bool IsProjectFile(const QString& path)
{
    // Only the extension counts: a.pxv.txt or a folder x.pxv-old/ are no projects.
    return QFileInfo(path).suffix().compare(u"pxv"_s, Qt::CaseInsensitive) == 0;
}

void Position(CSourceDoc& document, const CFilePositionRecord& record, bool toEnd)
{
    if (toEnd)
        document.ShowLine(-1, 0, true);
    else if (record.line == -1)
        document.ShowColumns(
            { record.startLine, record.startColumn }, { record.endLine, record.endColumn }, 0, true);
    else
        document.ShowLine(record.line, 0, true);
}

bool IsFileReadOnly(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isWritable();
}

// The editor kind of a type ("html" or ".html"), or with no type the n-th
// editor kind in the manager's order (other templates not counted).
CEditorMultiDocTemplate* FindEditorTemplate(
    CLanternDocManager& manager, platform::WParam index, platform::LParam type)
{
    if (type) {
        QString text = TextParam(type);
        if (text.isEmpty())
            return nullptr;
        if (!text.startsWith(u'.'))
            text.prepend(u'.');
        return dynamic_cast<CEditorMultiDocTemplate*>(manager.FindDocTemplate(text));
    }
    platform::WParam n = 0;
    for (CMultiDocTemplate* docTemplate : manager.Templates()) {
        if (auto* editorTemplate = dynamic_cast<CEditorMultiDocTemplate*>(docTemplate);
            editorTemplate && n++ == index)
            return editorTemplate;
    }
    return nullptr;
}

} // namespace

platform::MessageResult CMainFrameProtocol::OpenFile(const COpenOptions& options, const QString& name)
{
    CLanternDocManager* manager = Manager();
    if (!manager)
        return 0;
    if (name.isEmpty())
        return ObjectResult(manager->OpenDocumentFileEx(QString(), options.makeVisible, options.activate));
    if (name.startsWith(u'.')) {
        if (name.contains(u".pxv"_s))
            return 0;
        return ObjectResult(manager->OpenDocumentOfType(name, options.makeVisible, options.activate));
    }
    // Projects are opened by the workspace.
    if (IsProjectFile(name))
        return 0;
    if (!QFileInfo::exists(name)) {
        const QString folder = QFileInfo(name).absolutePath();
        if (!QFileInfo(folder).isDir())
            QDir().mkpath(folder);
        QFile file(name);
        if (!file.open(QIODevice::NewOnly | QIODevice::ReadWrite)) {
            // Said, not hidden behind an untitled document the caller did not ask for.
            WriteOutputText(u"Error: cannot create file \"%1\": %2"_s.arg(name, file.errorString()));
            return 0;
        }
        file.close();
        CEditorsDoc::PlaceholderPaths().insert(QFileInfo(name).absoluteFilePath(), 0);
    }
    return ObjectResult(manager->OpenDocumentFileEx(name, options.makeVisible, options.activate));
}

platform::MessageResult CMainFrameProtocol::OpenFileAs(const COpenAsRequest& request)
{
    CLanternDocManager* manager = Manager();
    if (!manager)
        return 0;
    const QString type = request.type.startsWith(u'.') ? request.type : u'.' + request.type;
    CMultiDocTemplate* found = manager->FindDocTemplate(type);
    if (!found)
        found = manager->FindDocTemplate(u".txt"_s);
    auto* docTemplate = dynamic_cast<CEditorMultiDocTemplate*>(found);
    if (!docTemplate || dynamic_cast<CWebEditMultiDocTemplate*>(docTemplate)
        || dynamic_cast<CWebBrowserMultiDocTemplate*>(docTemplate))
        return 0;
    CDocument* open = nullptr;
    if (docTemplate->MatchDocType(request.path, open) == Confidence::YesAlreadyOpen && open)
        return ObjectResult(open);
    CDocument* document = docTemplate->OpenTitledDocument(
        request.path, request.makeVisible, request.activate, type, request.readOnly);
    if (document && request.makeVisible && request.activate) {
        if (CDocumentFrame* frame = document->FirstFrame())
            frame->BringForward(true);
    }
    return ObjectResult(document);
}

void CMainFrameProtocol::ShowFilePosition(const CFilePositionRecord& record, bool toEnd)
{
    if (!QFileInfo(record.path).isFile())
        return;
    CLanternDocManager* manager = Manager();
    if (!manager)
        return;
    CDocument* document = manager->FindDocumentForPath(record.path);
    auto* source = dynamic_cast<CSourceDoc*>(document);
    if (source && IsVisibleView(source->FirstView())) {
        Position(*source, record, toEnd);
        return;
    }
    if (auto* opened = dynamic_cast<CSourceDoc*>(manager->OpenDocumentFileEx(record.path, true, true)))
        Position(*opened, record, false);
}

platform::MessageResult CMainFrameProtocol::CloseView(platform::WParam wParam, CDocumentView* view)
{
    if (!view || !view->ViewWidget()) {
        PostMainFrameMessage(WM_IDE_SIGNAL_WAIT_EVENT);
        return 1;
    }
    CDocument* document = view->GetDocument();
    if (!document) {
        PostMainFrameMessage(WM_IDE_SIGNAL_WAIT_EVENT);
        return 1;
    }
    auto* editors = dynamic_cast<CEditorsDoc*>(document);
    if (editors && !editors->CanCloseDocument())
        return 0;
    // A document shown in several windows loses only this one.
    if (document->Frames().size() > 1) {
        for (CDocumentFrame* frame : document->Frames()) {
            if (frame->ActiveView() == view) {
                frame->DestroyFrame();
                return 1;
            }
        }
    }
    const bool ask = (wParam & 0xFFFF) != 0;
    const bool saveWithoutAsking = ((wParam >> 16) & 0xFFFF) != 0;
    if (ask && saveWithoutAsking && document->IsModified()) {
        if (!document->SaveModified())
            return 0;
    } else if (ask && document->IsModified()) {
        // A save that fails keeps the document open: closing it would lose the edits.
        auto* source = dynamic_cast<CSourceDoc*>(document);
        const bool saved
            = source ? source->SaveFile(false, true) : document->DoSave(document->GetPathName(), true);
        if (!saved)
            return 0;
    }
    auto* source = dynamic_cast<CSourceDoc*>(document);
    if (source && !source->CanCloseDocument())
        return 1;
    document->OnCloseDocument();
    PostMainFrameMessage(WM_IDE_SIGNAL_WAIT_EVENT);
    return 1;
}

platform::MessageResult CMainFrameProtocol::VisibleDocument(
    platform::WParam buffer, int index, bool withoutAlias)
{
    int n = 0;
    for (CDocument* document : AllDocuments()) {
        if (!dynamic_cast<CEditorsDoc*>(document) || !IsVisibleView(document->FirstView()))
            continue;
        if (n++ != index)
            continue;
        if (buffer)
            *reinterpret_cast<QString*>(buffer) = document->GetPathName();
        return withoutAlias ? ObjectResult(document->FirstView()) : ObjectResult(document);
    }
    // The count of documents tells a caller walking the list where to stop.
    return withoutAlias && index < int(AllDocuments().size()) ? -1 : 0;
}

platform::MessageResult CMainFrameProtocol::DispatchDocuments(platform::MessageId id, platform::WParam wParam,
    platform::LParam lParam, platform::RecordPtr& record, bool& handled)
{
    handled = true;
    CLanternDocManager* manager = Manager();
    switch (id) {
    case WM_IDE_OPEN_FILE: {
        const COpenOptions options = wParam ? *reinterpret_cast<const COpenOptions*>(wParam) : COpenOptions();
        return OpenFile(options, TextParam(lParam));
    }
    case WM_IDE_OPEN_DOCUMENT:
    case WM_IDE_OPEN_DOCUMENT_ALT: {
        const bool flag = wParam != 0;
        const auto route = id == WM_IDE_OPEN_DOCUMENT ? CLanternDocManager::OpenRoute::OpenDocumentMessage
                                                      : CLanternDocManager::OpenRoute::WebView;
        const QString name = TextParam(lParam);
        if (!manager || IsProjectFile(name))
            return 0;
        return ObjectResult(manager->OpenDocumentFileEx(name, flag, flag, route));
    }
    case WM_IDE_OPEN_FILE_AS:
        return lParam ? OpenFileAs(*PointerParam<const COpenAsRequest>(lParam)) : 0;
    case WM_IDE_OPEN_FILE_IN: {
        if (!manager)
            return 0;
        QString type = TextParam(platform::LParam(wParam));
        CMultiDocTemplate* docTemplate
            = type.isEmpty() || type == u".*"_s ? nullptr : manager->FindDocTemplate(type);
        QString name;
        return manager->DoPromptFileNameEx(name, CLanternDocManager::PromptTitle::Open, true, true,
                   docTemplate, TextParam(lParam), type)
            ? 1
            : 0;
    }
    case WM_IDE_FIND_DOCUMENT:
        return manager ? ObjectResult(manager->FindDocumentForPath(TextParam(lParam))) : 0;
    case WM_IDE_SHOW_FILE_POSITION:
        if (const CFilePositionRecord* posted = platform::RecordValue<CFilePositionRecord>(record))
            ShowFilePosition(*posted, wParam != 0);
        else if (lParam)
            ShowFilePosition(*PointerParam<const CFilePositionRecord>(lParam), wParam != 0);
        return 0;
    case WM_IDE_ACTIVATE_VIEW:
        if (CDocumentView* view = LiveView(lParam); IsVisibleView(view))
            ActivateDocumentView(view);
        return 0;
    case WM_IDE_CLOSE_VIEW:
        return CloseView(wParam, lParam ? LiveView(lParam) : ActiveDocumentView());
    case WM_IDE_GET_ACTIVE_VIEW: {
        CDocumentView* view = ActiveDocumentView();
        return view && view->IsSourceEditor() ? ObjectResult(view) : 0;
    }
    case WM_IDE_GET_ACTIVE_VIEW_OF_TYPE: {
        CDocumentView* view = ActiveDocumentView();
        const QString pattern = TextParam(lParam);
        if (!view || pattern.isEmpty() || !view->GetDocument())
            return ObjectResult(view);
        return MatchesWildcard(QFileInfo(view->GetDocument()->GetPathName()).suffix(), pattern)
            ? ObjectResult(view)
            : 0;
    }
    case WM_IDE_GET_ACTIVE_DOCUMENT: {
        CDocumentView* view = ActiveDocumentView();
        return view ? ObjectResult(view->GetDocument()) : ObjectResult(CLanternDocManager::ActiveDocument());
    }
    case WM_IDE_GET_FOCUS_WINDOW:
        return ObjectResult(QApplication::focusWidget());
    case WM_IDE_GET_EDITOR_BY_INDEX: {
        int n = 0;
        if (wParam) {
            // The document windows from the active one on, in their stacking order.
            QList<QMdiSubWindow*> windows = m_frame.DocumentArea()->subWindowList(QMdiArea::StackingOrder);
            std::reverse(windows.begin(), windows.end());
            for (QMdiSubWindow* window : windows) {
                auto* frame = dynamic_cast<CDocumentFrame*>(window);
                CDocumentView* view = frame ? frame->ActiveView() : nullptr;
                if (view && view->IsSourceEditor() && IsVisibleView(view) && n++ == int(lParam))
                    return ObjectResult(view);
            }
            return 0;
        }
        for (CDocument* document : AllDocuments()) {
            if (dynamic_cast<CEditorsDoc*>(document) && IsVisibleView(document->FirstView())
                && n++ == int(lParam))
                return ObjectResult(document->FirstView());
        }
        return 0;
    }
    case WM_IDE_GET_VISIBLE_DOCUMENT:
        return VisibleDocument(wParam, int(lParam), false);
    case WM_IDE_GET_VISIBLE_DOCUMENT_PATH:
        return VisibleDocument(wParam, int(lParam), true);
    case WM_IDE_LIST_VISIBLE_DOCUMENTS:
        if (auto* list = PointerParam<std::vector<CVisibleDocument>>(lParam)) {
            for (CDocument* document : AllDocuments()) {
                CDocumentView* view = document->FirstView();
                if (view && view->ViewWidget() && view->ViewWidget()->isVisible())
                    list->push_back({ document->GetPathName(), QString(), document->GetDocTemplate() });
            }
        }
        return 0;
    case WM_IDE_GET_FIRST_VIEW:
        if (CDocument* document = LiveDocument(lParam))
            return ObjectResult(document->FirstView());
        return 0;
    case WM_IDE_GET_DOCUMENT_VIEW:
        if (CDocument* document = LiveDocument(lParam);
            document && document->FirstView() && document->FirstView()->IsSourceEditor())
            return ObjectResult(document->FirstView());
        return 0;
    case WM_IDE_GET_DOCUMENT_WEB_VIEW:
        // The web edit views come with the browser views.
        return 0;
    case WM_IDE_VIEW_LOADED:
        // The editor views' after-load work is theirs; they take it here once they exist.
        return 0;
    case WM_IDE_SAVE_VIEW_DOCUMENT:
    case WM_IDE_BACKUP_DOCUMENT:
    case WM_IDE_RENAME_DOCUMENT: {
        CDocumentView* view = LiveView(lParam);
        auto* document = view ? dynamic_cast<CEditorsDoc*>(view->GetDocument()) : nullptr;
        if (!document)
            return id == WM_IDE_BACKUP_DOCUMENT ? 1 : 0;
        if (id == WM_IDE_RENAME_DOCUMENT)
            return document->DoSave(TextParam(platform::LParam(wParam)), true) ? 1 : 0;
        if (IsFileReadOnly(document->GetPathName()))
            return id == WM_IDE_BACKUP_DOCUMENT ? 1 : 0;
        if (id == WM_IDE_BACKUP_DOCUMENT) {
            document->BackupTo(TextParam(platform::LParam(wParam)));
            return 1;
        }
        return document->SaveFile(false, true) ? 1 : 0;
    }
    case WM_IDE_SAVE_ALL:
        if (manager)
            manager->SaveAllDocuments(wParam != 0, lParam != 0);
        return 1;
    case WM_IDE_BACKUP_ALL:
        if (manager)
            manager->BackupAllSourceDocuments(TextParam(lParam));
        return 1;
    case WM_IDE_SAVE_SCRIPT_DOCUMENTS:
        for (CDocument* document : AllDocuments()) {
            if (auto* script = dynamic_cast<CScriptDoc*>(document); script && script->IsModified())
                script->SaveFile(false, true);
        }
        return 1;
    case WM_IDE_SET_READ_ONLY_VIEWS:
        // The document has set its own flag; its views and the status bar follow.
        if (auto* document = dynamic_cast<CEditorsDoc*>(LiveDocument(lParam))) {
            if (CDocumentView* active = ActiveDocumentView(); active && active->GetDocument() == document) {
                m_frame.SetStatusPaneText(7, u"READ"_s);
                m_frame.SetStatusPaneEnabled(7, wParam != 0);
            }
        }
        return 0;
    case WM_IDE_RELEASE_FILE_LOCKS:
    case WM_IDE_ACQUIRE_FILE_LOCKS:
        if (!DocumentSettings().lockOpenFiles)
            return 0;
        for (CEditorsDoc* document : CEditorsDoc::LiveDocuments()) {
            if (id == WM_IDE_RELEASE_FILE_LOCKS) {
                document->UnlockFile();
                continue;
            }
            const auto* docTemplate
                = dynamic_cast<const CEditorMultiDocTemplate*>(document->GetDocTemplate());
            if (!docTemplate || docTemplate->lockOpenFiles)
                document->LockFile();
        }
        return 0;
    case WM_IDE_DEFINE_DOCUMENT_TYPE:
        // A kind a script defines: the manager makes its template. With
        // wParam 1 the kind is switched off: only its name is remembered
        // for its extension.
        if (manager && lParam) {
            const auto& definition = *PointerParam<const CDocTypeDefinition>(lParam);
            if (wParam == 1)
                manager->NameKindOfExtension(definition.filterExtension, definition.kindName);
            else
                manager->DefineDocumentType(definition);
        }
        return 0;
    case WM_IDE_ADD_CUSTOM_FILE_TYPE:
        // A kind only File New offers, made by its create script.
        if (manager)
            manager->AddEditorDocTemplate(TextParam(platform::LParam(wParam)), TextParam(lParam));
        return 0;
    case WM_IDE_FIND_DOC_TEMPLATE:
        return manager ? ObjectResult(FindEditorTemplate(*manager, wParam, lParam)) : 0;
    case WM_IDE_SET_WINDOW_RECT:
        SetWindowRect(PointerParam<QWidget>(wParam), lParam ? *PointerParam<const QRect>(lParam) : QRect());
        return 0;
    default:
        handled = false;
        return 0;
    }
}

void CMainFrameProtocol::SetWindowRect(QWidget* child, const QRect& rect)
{
    if (!rect.isValid())
        return;
    if (!child) {
        // The main window: a rectangle that fills the screen's work area
        // maximises it; any other is kept on the screen.
        const QScreen* screen = m_frame.screen();
        CWindowPlacement placement;
        placement.left = rect.left();
        placement.top = rect.top();
        placement.right = rect.left() + rect.width();
        placement.bottom = rect.top() + rect.height();
        const bool maximize = screen && rect == screen->availableGeometry();
        placement.Apply(
            m_frame, maximize ? CWindowPlacement::SW_SHOWMAXIMIZED : CWindowPlacement::SW_SHOWNORMAL);
        return;
    }
    for (QMdiSubWindow* window : m_frame.DocumentArea()->subWindowList()) {
        if (window != child)
            continue;
        if (window->isMaximized())
            return;
        if (rect.left() < 0 || rect.right() < 0)
            window->resize(rect.size());
        else
            window->setGeometry(rect);
        return;
    }
}
