#include "base/BrowserModule.h"

#include "platform/MessageBox.h"
#include "platform/RuntimeClassOnDemand.h"
#include "platform/automation/Variant.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QThread>
#include <atomic>
#include <dlfcn.h>
#include <mutex>

using namespace Qt::StringLiterals;

// Qt's own setter of the context that every OpenGL context shares with:
// exported by Qt GUI for its engine modules, declared in no public header.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

constexpr QStringView LibraryFileName = u"libtavelin-browser.so";
constexpr const char* EntryName = "TavelinBrowserModule";
constexpr QStringView UnavailableText
    = u"The browser engine could not be loaded: %1\n\n"
      u"Web pages, help pages and the visual HTML editor are not available.";

// Every view, document and frame class the browser library registers; templates
// and scripts create them by these names.
const QStringList BrowserClassNames { u"CLumenDoc"_s, u"CLumenView"_s, u"CWebDoc"_s, u"CWebEdit"_s,
    u"CXHtmlDoc"_s, u"CXHtmlEditor"_s, u"CWebPanelDoc"_s, u"CWebPanel"_s, u"CMiniHtmlEdit"_s,
    u"CMiniJavascriptEdit"_s, u"CMiniGenericEdit"_s, u"CPopupFrameWnd"_s, u"CPopupTextDocument"_s };

// Answers for a library that could not be loaded: no view, no window, no object.
class CUnavailableBrowser final : public IBrowserModule {
public:
    CDocumentView* OpenInLumenView(const QString&, const QString&) override { return nullptr; }
    CDocumentView* OpenWebBrowserPage(const QString&, const platform::Variant*) override { return nullptr; }
    void ShowHelpOverview() override { }
    void ShowGettingStarted() override { }
    void OpenScriptDialog(const QString&) override { }
    QWidget* CreateWebPanel(const QString&) override { return nullptr; }
    platform::Variant ShowHtmlPopup(const QRect&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    platform::Variant ShowHtmlScriptDialog(const QString&) override { return {}; }
    void ShowHtmlToolWindow(const QRect&, const QString&, const QString&, const QString&) override { }
    platform::Variant ShowHtmlDialog(const QString&, const platform::Variant&, const QString&) override
    {
        return {};
    }
    platform::Variant BrowserObjectOf(CDocumentView*) override { return {}; }
    platform::Variant CreateBrowserApplication() override { return {}; }
    platform::Variant PageDocumentOf(CDocumentView*) override { return {}; }
    platform::Variant VisualEditorObjectOf(CDocumentView*) override { return {}; }
};

// The folder of the library this code is in; the browser library is installed beside it.
QString OwnLibraryFolder()
{
    Dl_info info {};
    if (!::dladdr(reinterpret_cast<void*>(&BrowserModule), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// The context the engine renders its pages with, made as the application
// would have made it at its start had it been asked to share contexts then:
// asking that at the start would load the system's OpenGL for every start.
// The engine looks for it as it loads, so it is made first. UI thread of a
// graphical application: a process without one (a reader's fuzz binary) has
// no OpenGL to share, and the toolkit cannot make a context there.
void MakeGlobalShareContext()
{
    if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        || QThread::currentThread() != qApp->thread())
        return;
    auto* context = new QOpenGLContext(qApp);
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

QString LibraryPath()
{
    return OwnLibraryFolder() + u"/"_s + LibraryFileName.toString();
}

// The process's one attempt at the library; guarded by a once flag, since the
// class registry may ask from any thread.
struct CBrowserLibrary {
    std::once_flag tried;
    std::atomic<IBrowserModule*> loaded = nullptr;
    std::atomic<bool> failed = false;
};

CBrowserLibrary& Library()
{
    static CBrowserLibrary library;
    return library;
}

void LoadOnce()
{
    CBrowserLibrary& library = Library();
    std::call_once(library.tried, [&library] {
        MakeGlobalShareContext();
        const CBrowserModuleLoad load = LoadBrowserModuleFile(LibraryPath());
        library.loaded = load.module;
        library.failed = !load.module;
        if (!load.module)
            platform::DoMessageBox(UnavailableText.arg(load.error), platform::MB_ICONEXCLAMATION);
    });
}

const bool registeredOnDemand = [] {
    platform::RegisterRuntimeClassesOnDemand(BrowserClassNames, &LoadOnce);
    return true;
}();

} // namespace

CBrowserModuleLoad LoadBrowserModuleFile(const QString& path)
{
    // The engine's symbols stay local to the library: nothing else binds to them.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return { nullptr, QString::fromLocal8Bit(::dlerror()) };
    using Entry = IBrowserModule* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, EntryName));
    if (!entry) {
        const QString error = QString::fromLocal8Bit(::dlerror());
        ::dlclose(handle);
        return { nullptr, error };
    }
    return { entry(), QString() };
}

IBrowserModule& BrowserModule()
{
    LoadOnce();
    if (IBrowserModule* module = Library().loaded)
        return *module;
    static CUnavailableBrowser unavailable;
    return unavailable;
}

IBrowserModule* LoadedBrowserModule()
{
    if (IBrowserModule* module = Library().loaded)
        return module;
    // A program that links the library (the browser tests) has it without
    // having opened it; then it is taken up, which loads nothing new.
    void* linked = ::dlopen(QFile::encodeName(LibraryPath()).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!linked)
        return nullptr;
    ::dlclose(linked);
    return &BrowserModule();
}

bool BrowserModuleAvailable()
{
    const CBrowserLibrary& library = Library();
    return library.loaded || (!library.failed && QFileInfo::exists(LibraryPath()));
}
