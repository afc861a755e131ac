// The Host members that show pages in windows of their own: HTML pop-ups and
// windows, each handed to the script as a web edit object bound to its page;
// pages in the program's viewers, handed over as browser wrappers; and the
// page document of the visual HTML editor.

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "browser/HtmlDialog.h"
#include "browser/LumenView.h"
#include "browser/LumenViewFrameWindow.h"
#include "browser/PageObject.h"
#include "browser/WebEditFrameWnd.h"
#include "browser/XHtmlEditor.h"
#include "documents/Document.h"
#include "documents/DocumentArea.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/values/PointRect.h"
#include "scripting/objects/web/IEWrapper.h"
#include "scripting/objects/web/WebEdit.h"

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

QRect ScreenRect(const CXRect& rectangle)
{
    return QRect(rectangle.GetLeft(), rectangle.GetTop(), rectangle.Width(), rectangle.Height());
}

// Makes the window on the user-interface thread and binds a new web edit object to its page.
Variant OpenPageWindow(const std::function<CLumenViewFrameWindow*()>& open)
{
    DispatchRef<CXWebEdit> edit;
    RunOnUiThread([&] {
        CLumenViewFrameWindow* frame = open();
        if (!frame || !frame->Viewer())
            return;
        edit = DispatchRef<CXWebEdit>(new CXWebEdit);
        edit->AttachWindow(frame->Viewer());
    });
    return edit ? Variant(DispatchPtr(edit.get())) : Variant();
}

} // namespace

Variant CXHost::ShowHtmlPopup(QString url, QString caption, Variant rectangle, Variant scriptPath)
{
    const auto* given = static_cast<const CXRect*>(
        RequireObjectParameter(u"3"_s, rectangle, CXRect::classCXRect, u"showHtmlPopup"_s));
    const QRect placed = ScreenRect(*given);
    const QString notify = VariantToString(scriptPath);
    return OpenPageWindow([&] { return CLumenViewFrameWindow::CreatePopup(placed, notify, caption, url); });
}

Variant CXHost::ShowHtmlWindow(QString url, QString caption, Variant rectangle)
{
    const auto* given = VariantToObjectOf<CXRect>(rectangle, CXRect::classCXRect);
    if (!caption.isEmpty() && given) {
        const QRect placed = ScreenRect(*given);
        return OpenPageWindow(
            [&] { return CLumenViewFrameWindow::CreatePopup(placed, QString(), caption, url); });
    }
    return OpenPageWindow([&] { return CLumenViewFrameWindow::CreateScriptDialog(url); });
}

void CXHost::ShowHtmlToolWindow(QString url, QString caption, Variant rectangle, Variant closeScript)
{
    const auto* given = static_cast<const CXRect*>(
        RequireObjectParameter(u"3"_s, rectangle, CXRect::classCXRect, u"showHtmlToolWindow"_s));
    const QRect placed = ScreenRect(*given);
    const QString script = VariantToString(closeScript);
    RunOnUiThread([&] { CLumenViewFrameWindow::CreateToolWindow(placed, url, caption, script); });
}

void CXHost::RunDialogScript(QString path)
{
    RunOnUiThread([&] { CWebEditFrameWnd::CreateForFile(path); });
}

Variant CXHost::OpenBrowser(QString url, Variant show)
{
    const bool shown = VariantToBool(show, false);
    DispatchRef<IEWrapper> wrapper;
    // One step on the UI thread, so that the document cannot go before its view is wrapped.
    RunOnUiThread([&] {
        const auto* document = reinterpret_cast<CDocument*>(
            SendMainFrameMessage(WM_IDE_SHOW_HELP_PAGE, WParam(shown), LParam(&url)));
        if (!document)
            return;
        if (auto* viewer = dynamic_cast<CLumenView*>(document->FirstView()))
            wrapper = IEWrapper::Wrap(CXWebBrowserApp::ForViewer(viewer));
    });
    return wrapper ? Variant(DispatchPtr(wrapper.get())) : Variant();
}

Variant CXHost::GetActiveDOM()
{
    if (IsInterrupted())
        return {};
    Variant document;
    RunOnUiThread([&] {
        if (auto* editor = dynamic_cast<CXHtmlEditor*>(ActiveDocumentView()))
            document = Variant(DispatchPtr(CPageObject::DocumentOf(&editor->Browser()).get()));
    });
    return document;
}

Variant CXHost::ShowHTMLDialog(Variant url, Variant argument, Variant options)
{
    const QString address = RequireStringParameter(u"1"_s, url, u"Host.showHTMLDialog()"_s);
    const QString features = VariantToString(options);
    const Variant given = argument.Resolved();
    Variant result;
    RunOnUiThread([&] { result = ShowHtmlDialog(address, given, features); });
    return result;
}
