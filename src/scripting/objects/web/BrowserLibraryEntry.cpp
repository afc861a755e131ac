// The entry of the browser library: what the rest of the program asks of the
// browser engine, answered by the views, windows and script objects built on it.

#include "base/BrowserModule.h"
#include "browser/ExternalDispatch.h"
#include "browser/HtmlDialog.h"
#include "browser/LumenView.h"
#include "browser/LumenViewFrameWindow.h"
#include "browser/LumenViewOpen.h"
#include "browser/PageObject.h"
#include "browser/WebEditFrameWnd.h"
#include "browser/WebPanel.h"
#include "browser/XHtmlEditor.h"
#include "scripthost/ScriptHostLinks.h"
#include "scripting/objects/web/IEWrapper.h"
#include "scripting/objects/web/WebBrowserApp.h"
#include "scripting/objects/web/WebEdit.h"
#include "scripting/objects/web/XHtmlEditorDispatch.h"

using namespace platform;

namespace {

// Binds a new web edit object to the page of a window just made; empty when there is none.
Variant WebEditObjectOf(CLumenViewFrameWindow* frame)
{
    // A missing window and a window without a viewer both give the script an empty value instead
    // of an object bound to nothing.
    if (!frame || !frame->Viewer())
        return {};
    // The local reference owns the new object while it is attached; the returned Variant then
    // holds its own.
    DispatchRef<CXWebEdit> edit(new CXWebEdit);
    edit->AttachWindow(frame->Viewer());
    return Variant(DispatchPtr(edit.get()));
}

// Has no data of its own: each override passes its call on to a view, window or script object
// class, and wraps the result as a script value where one is asked for.
class CBrowserModule final : public IBrowserModule {
public:
    CDocumentView* OpenInLumenView(const QString& base, const QString& full) override
    {
        // The leading :: is essential here and in the overrides like it. Without it the name would
        // find this member itself, and the call would recurse without end.
        return ::OpenInLumenView(base, full);
    }
    CDocumentView* OpenWebBrowserPage(const QString& address, const Variant* parameters) override
    {
        return ::OpenWebBrowserPage(address, parameters);
    }
    void ShowHelpOverview() override { ::ShowHelpOverview(); }
    void ShowGettingStarted() override { ::ShowGettingStarted(); }
    void OpenScriptDialog(const QString& path) override { CWebEditFrameWnd::CreateForFile(path); }
    // No parent is passed here, so the caller receives a bare pointer and has to place the panel
    // in a window or delete it.
    QWidget* CreateWebPanel(const QString& page) override { return new CWebPanel(page); }

    Variant ShowHtmlPopup(
        const QRect& placed, const QString& notifyScript, const QString& caption, const QString& url) override
    {
        return WebEditObjectOf(CLumenViewFrameWindow::CreatePopup(placed, notifyScript, caption, url));
    }
    Variant ShowHtmlScriptDialog(const QString& url) override
    {
        return WebEditObjectOf(CLumenViewFrameWindow::CreateScriptDialog(url));
    }
    void ShowHtmlToolWindow(
        const QRect& placed, const QString& url, const QString& caption, const QString& closeScript) override
    {
        CLumenViewFrameWindow::CreateToolWindow(placed, url, caption, closeScript);
    }
    Variant ShowHtmlDialog(const QString& address, const Variant& argument, const QString& features) override
    {
        return ::ShowHtmlDialog(address, argument, features);
    }
    Variant BrowserObjectOf(CDocumentView* view) override
    {
        // The cast gives null for a null view as well as for a view of another kind, so both end
        // in an empty value.
        auto* viewer = dynamic_cast<CLumenView*>(view);
        const DispatchRef<IEWrapper> wrapper
            = viewer ? IEWrapper::Wrap(CXWebBrowserApp::ForViewer(viewer)) : DispatchRef<IEWrapper>();
        return wrapper ? Variant(DispatchPtr(wrapper.get())) : Variant();
    }
    Variant CreateBrowserApplication() override
    {
        // Unlike BrowserObjectOf, which wraps a view that exists already, this makes a new window
        // and hands both its viewer and its frame to the application object.
        CLumenViewFrameWindow* frame = CLumenViewFrameWindow::CreateBrowserWindow();
        const DispatchRef<IEWrapper> wrapper
            = IEWrapper::Wrap(CXWebBrowserApp::ForWindow(frame->Viewer(), frame));
        return wrapper ? Variant(DispatchPtr(wrapper.get())) : Variant();
    }
    Variant PageDocumentOf(CDocumentView* view) override
    {
        auto* editor = dynamic_cast<CXHtmlEditor*>(view);
        // DocumentOf's result is a temporary that lives to the end of the full expression, long
        // enough for the DispatchPtr to be made from its raw pointer.
        return editor ? Variant(DispatchPtr(CPageObject::DocumentOf(&editor->Browser()).get())) : Variant();
    }
    Variant VisualEditorObjectOf(CDocumentView* view) override
    {
        auto* editor = dynamic_cast<CXHtmlEditor*>(view);
        if (!editor)
            return {};
        DispatchRef<CXHtmlEditorDispatch> object(new CXHtmlEditorDispatch);
        object->Attach(editor);
        return Variant(DispatchPtr(object));
    }
};

} // namespace

// C linkage keeps the exported name free of C++ decoration, so it can be found by this plain name.
extern "C" IBrowserModule* TavelinBrowserModule()
{
    // Made on the first call and kept until the program ends. Later calls return the same object,
    // so the caller must not delete it.
    static CBrowserModule module;
    // Pages hold script objects shared with the script engines, released with them.
    CScriptHostLinks links = ScriptHostLinks();
    // Changes one entry in a copy of the current links and stores the whole set back, which keeps
    // the entries set elsewhere. A repeated call stores the same function again.
    links.releaseBrowserObjects = &ReleaseSharedExternalObjects;
    SetScriptHostLinks(std::move(links));
    return &module;
}
