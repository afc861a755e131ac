/*
 * Decides which viewer window an address goes to, and opens or reuses that window. Help pages
 * share the windows of page template 0, and other pages get a new window from template 1. A file
 * already open in an editor is shown as a preview of its document instead, unless the caller
 * passes parameters. In each case a window must yield a CLumenView before it is navigated, and
 * failing that the openers return null.
 */
#include "browser/LumenViewOpen.h"

#include "base/FolderLayout.h"
#include "base/MainFrameRequests.h"
#include "browser/LumenView.h"
#include "documents/DocManager.h"
#include "documents/SourceDoc.h"
#include "documents/TemplateKinds.h"
#include "documents/ViewWindows.h"
#include "editor/MacroRecording.h"
#include "platform/automation/Variant.h"
#include "scripthost/EventScripts.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

CLumenView* FirstViewer(CDocument* document)
{
    return document ? dynamic_cast<CLumenView*>(document->FirstView()) : nullptr;
}

// The source document that holds the page's file, when an editor has it open.
CSourceDoc* OpenSourceOf(const QString& address)
{
    const QUrl url(address);
    const QString path = url.isLocalFile() ? url.toLocalFile() : address;
    CLanternDocManager* manager = CLanternDocManager::Instance();
    if (!manager || !QFileInfo(path).isFile())
        return nullptr;
    return dynamic_cast<CSourceDoc*>(manager->FindOpenDocument(path));
}

// A window on the open document that shows its text as it stands, unsaved
// edits and all, and follows it (the one already open comes forward).
CLumenView* OpenPreviewWindow(CSourceDoc& document)
{
    const QString viewClass = u"CLumenView"_s;
    if (auto* open = dynamic_cast<CLumenView*>(FindViewOfClass(document, viewClass))) {
        MainFrameRequests().ActivateView(open);
        return open;
    }
    return dynamic_cast<CLumenView*>(
        OpenWindowWithView(document, viewClass, [&document](CDocumentView& view) {
            if (auto* preview = dynamic_cast<CLumenView*>(&view))
                preview->SetPreviewSource(u"Browser"_s, QString(), &document, QString());
        }));
}

} // namespace

CLumenView* OpenInLumenView(const QString& base, const QString& full)
{
    CWebBrowserMultiDocTemplate* help = PageViewerTemplate(0);
    if (!help)
        return nullptr;
    const std::vector<CDocument*> open = help->DocumentList();
    // Ctrl is read at the moment of the call, so holding it forces a second help window even when
    // one is open.
    const bool newWindow
        = open.empty() || QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    CDocument* document = newWindow ? help->OpenDocumentFileEx(u""_s, {}) : open.back();
    CLumenView* view = FirstViewer(document);
    if (!view)
        return nullptr;
    view->NavigateTo(base, full);
    MainFrameRequests().ActivateView(view);
    return view;
}

CLumenView* OpenWebBrowserPage(const QString& address, const platform::Variant* parameters)
{
    // A copy is changed because replace works in place and the address itself is still needed.
    // Backslashes are doubled for the macro's string literal: C:\a.html is recorded as C:\\a.html.
    QString quoted = address;
    AppendMacroLine(u"\tFileOpenWebBrowser(\"%1\");\n"_s.arg(quoted.replace(u"\\"_s, u"\\\\"_s)));
    // With parameters the page is always loaded as a page, since this path to a preview has no
    // place to hand them over.
    if (CSourceDoc* open = parameters ? nullptr : OpenSourceOf(address))
        return OpenPreviewWindow(*open);
    CWebBrowserMultiDocTemplate* pages = PageViewerTemplate(1);
    CLumenView* view = pages ? FirstViewer(pages->OpenDocumentFileEx(address, {})) : nullptr;
    if (!view)
        return nullptr;
    // The parameters are set before navigation so that the page's scripts find them from the start
    // of loading.
    if (parameters)
        view->SetParameters(*parameters);
    view->NavigateTo(address, address);
    return view;
}

void ShowHelpOverview()
{
    // An open help window only comes forward and keeps the page it shows; the update script is not
    // run in that case.
    if (CWebBrowserMultiDocTemplate* help = PageViewerTemplate(0); help && help->HasDocuments()) {
        if (CLumenView* view = FirstViewer(help->DocumentList().front())) {
            MainFrameRequests().ActivateView(view);
            return;
        }
    }
    const QString index = GetDocumentsFolder() + u"/Index.html"_s;
    const platform::Variant argument(index);
    // The script gets the path of the index as its argument, and unless it answers true nothing is
    // opened.
    if (RunScriptOnEventBool(u"\\EventHandlers\\Help\\onUpdateHelpOverview.script"_s, &argument))
        OpenInLumenView(index, index);
}

void ShowGettingStarted()
{
    const QString page = GetProgramFolder() + u"/Ide/Getting Started/Getting Started.html"_s;
    if (QFileInfo::exists(page))
        OpenInLumenView(page, page);
}
