#pragma once

#include <QString>

class CDocumentView;
class QRect;
class QWidget;
namespace platform {
class Variant;
}

// What the rest of the program asks of the browser engine. The engine and
// every view built on it live in a library of their own, opened at the first
// page, help view, preview, visual editor or HTML window, so that a start that
// shows none of them never loads the engine. The view and document classes of
// that library are created by name: their names are known here and the
// library is loaded when one is first asked for. UI thread only, like the
// views it makes.
class IBrowserModule {
public:
    virtual ~IBrowserModule() = default;

    // Shows an address in the help view (reused unless Ctrl is held);
    // `base` is `full` without its fragment. Null when no view could be had.
    virtual CDocumentView* OpenInLumenView(const QString& base, const QString& full) = 0;
    // Opens a page in a viewer window of its own; `parameters`, when given,
    // are what the page reads as `window.external.parameters`.
    virtual CDocumentView* OpenWebBrowserPage(const QString& address, const platform::Variant* parameters)
        = 0;
    // Help > Help Topic and Help > Getting Started.
    virtual void ShowHelpOverview() = 0;
    virtual void ShowGettingStarted() = 0;
    // Runs an HTML script dialog file in a window of its own.
    virtual void OpenScriptDialog(const QString& path) = 0;
    // A workspace panel page; the caller owns the widget. Null when none could be made.
    virtual QWidget* CreateWebPanel(const QString& page) = 0;

    // The script members that hand pages to scripts. Each answers the script
    // object, or an empty value when no window could be had.
    virtual platform::Variant ShowHtmlPopup(
        const QRect& placed, const QString& notifyScript, const QString& caption, const QString& url)
        = 0;
    virtual platform::Variant ShowHtmlScriptDialog(const QString& url) = 0;
    virtual void ShowHtmlToolWindow(
        const QRect& placed, const QString& url, const QString& caption, const QString& closeScript)
        = 0;
    virtual platform::Variant ShowHtmlDialog(
        const QString& address, const platform::Variant& argument, const QString& features)
        = 0;
    // The browser object of a viewer window's view; empty for any other view.
    virtual platform::Variant BrowserObjectOf(CDocumentView* view) = 0;
    // The browser object of a browser window of its own, made hidden for the
    // script that asked for it; empty when none could be made.
    virtual platform::Variant CreateBrowserApplication() = 0;
    // The page document and the script object of a visual HTML editor; empty for any other view.
    virtual platform::Variant PageDocumentOf(CDocumentView* view) = 0;
    virtual platform::Variant VisualEditorObjectOf(CDocumentView* view) = 0;
};

// The browser library, loaded at the first call. When it cannot be loaded,
// the user is told why once, and a stand-in answers every call with nothing.
IBrowserModule& BrowserModule();
// The library when it is already loaded, else null: for questions that only a
// view of that library can raise, so that asking never loads it.
IBrowserModule* LoadedBrowserModule();
// Whether the library can serve: it is loaded, or not tried yet and its file
// is installed. Asking loads nothing.
bool BrowserModuleAvailable();

// The outcome of opening a browser library file.
struct CBrowserModuleLoad {
    IBrowserModule* module = nullptr;
    QString error; // why it could not be loaded; empty when it was
};
// Opens the library at `path` and asks it for its module. The program opens
// the one beside its own library, once.
CBrowserModuleLoad LoadBrowserModuleFile(const QString& path);
// The entry every browser library exports.
extern "C" IBrowserModule* TavelinBrowserModule();
