// The Host members that show pages in windows of their own: HTML pop-ups and
// windows, each handed to the script as a web edit object bound to its page;
// pages in the program's viewers, handed over as browser wrappers; and the
// page document of the visual HTML editor.

#include "base/BrowserModule.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "documents/Document.h"
#include "documents/DocumentArea.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/values/PointRect.h"

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

QRect ScreenRect(const CXRect& rectangle)
{
    return QRect(rectangle.GetLeft(), rectangle.GetTop(), rectangle.Width(), rectangle.Height());
}

// Makes the window on the user-interface thread; the answer is the web edit object bound to its page.
Variant OpenPageWindow(const std::function<Variant(IBrowserModule&)>& open)
{
    Variant edit;
    RunOnUiThread([&] { edit = open(BrowserModule()); });
    return edit;
}

} // namespace

Variant CXHost::ShowHtmlPopup(QString url, QString caption, Variant rectangle, Variant scriptPath)
{
    const auto* given = static_cast<const CXRect*>(
        RequireObjectParameter(u"3"_s, rectangle, CXRect::classCXRect, u"showHtmlPopup"_s));
    const QRect placed = ScreenRect(*given);
    const QString notify = VariantToString(scriptPath);
    return OpenPageWindow(
        [&](IBrowserModule& browser) { return browser.ShowHtmlPopup(placed, notify, caption, url); });
}

Variant CXHost::ShowHtmlWindow(QString url, QString caption, Variant rectangle)
{
    const auto* given = VariantToObjectOf<CXRect>(rectangle, CXRect::classCXRect);
    if (!caption.isEmpty() && given) {
        const QRect placed = ScreenRect(*given);
        return OpenPageWindow(
            [&](IBrowserModule& browser) { return browser.ShowHtmlPopup(placed, QString(), caption, url); });
    }
    return OpenPageWindow([&](IBrowserModule& browser) { return browser.ShowHtmlScriptDialog(url); });
}

void CXHost::ShowHtmlToolWindow(QString url, QString caption, Variant rectangle, Variant closeScript)
{
    const auto* given = static_cast<const CXRect*>(
        RequireObjectParameter(u"3"_s, rectangle, CXRect::classCXRect, u"showHtmlToolWindow"_s));
    const QRect placed = ScreenRect(*given);
    const QString script = VariantToString(closeScript);
    RunOnUiThread([&] { BrowserModule().ShowHtmlToolWindow(placed, url, caption, script); });
}

void CXHost::RunDialogScript(QString path)
{
    RunOnUiThread([&] { BrowserModule().OpenScriptDialog(path); });
}

Variant CXHost::OpenBrowser(QString url, Variant show)
{
    const bool shown = VariantToBool(show, false);
    Variant wrapper;
    // One step on the UI thread, so that the document cannot go before its view is wrapped.
    RunOnUiThread([&] {
        const auto* document = reinterpret_cast<CDocument*>(
            SendMainFrameMessage(WM_IDE_SHOW_HELP_PAGE, WParam(shown), LParam(&url)));
        if (document)
            wrapper = BrowserModule().BrowserObjectOf(document->FirstView());
    });
    return wrapper;
}

Variant CXHost::GetActiveDOM()
{
    if (IsInterrupted())
        return {};
    Variant document;
    RunOnUiThread([&] {
        // Only the browser library makes visual editors, so none is active while it is not loaded.
        if (IBrowserModule* browser = LoadedBrowserModule())
            document = browser->PageDocumentOf(ActiveDocumentView());
    });
    return document;
}

Variant CXHost::ShowHTMLDialog(Variant url, Variant argument, Variant options)
{
    const QString address = RequireStringParameter(u"1"_s, url, u"Host.showHTMLDialog()"_s);
    const QString features = VariantToString(options);
    const Variant given = argument.Resolved();
    Variant result;
    RunOnUiThread([&] { result = BrowserModule().ShowHtmlDialog(address, given, features); });
    return result;
}
