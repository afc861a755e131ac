#pragma once

#include "browser/BrowserVariant.h"
#include "platform/automation/DispatchRef.h"
#include "platform/automation/Variant.h"

#include <QJsonObject>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CExternalBridge;

// The page of one hosted browser, answering the engine's questions for the
// program: which navigations may happen (the navigation gate), whether a page
// may open windows (never), and which document gets `window.external`. Only
// the main frame of a trusted page (BrowserTrust.h) gets it: that document
// alone is given a fresh key when it is created, and every call must carry
// the key, come from the page's own origin and arrive while the page still
// shows a trusted address. Only a trusted page may read local files. Calls are synchronous: the page waits in
// its prompt hook while the program answers on the UI thread.
//
// The program calls into the page with RunScriptAndWait, which waits in a
// nested event loop. It never waits on a page that is itself waiting for the
// program (that would hold both until the time-out) and never stacks a wait
// on a page whose earlier call has not come back. UI thread only.
class CBrowserControlSite : public QWebEnginePage {
    Q_OBJECT

public:
    // Makes the external object for a page that asks for one the first
    // time; the viewer's sites make their own, the other variants share one.
    using ExternalMaker = std::function<platform::DispatchPtr()>;

    CBrowserControlSite(BrowserVariant variant, QObject* parent = nullptr);
    ~CBrowserControlSite() override;

    BrowserVariant Variant() const noexcept { return m_variant; }
    void SetExternalMaker(ExternalMaker maker);
    // True while the page is blocked in a call to the program.
    bool IsInsideExternalCall() const noexcept { return m_callDepth > 0; }
    // True while the page waits on the program or the program on the page:
    // what closes the page's view then waits until the call is over.
    bool IsBusy() const noexcept { return m_callDepth > 0 || m_waitDepth > 0; }

    enum class PageCallFailure { PageBusy, TimedOut, PageGone };
    struct PageCallResult {
        QVariant value;
        std::optional<PageCallFailure> failure;
        bool Succeeded() const noexcept { return !failure; }
    };
    // Runs script in the page's main world (or the world given) and waits
    // for its value, pumping events. Beware: the site may be gone when this
    // returns PageGone.
    PageCallResult RunScriptAndWait(
        const QString& code, std::chrono::milliseconds timeout, quint32 world = QWebEngineScript::MainWorld);
    // How many such calls, and calls of page functions that are not waited
    // for, have run in the page: what the page told before the count last
    // moved may be out of date, since any of them may have changed it.
    int PageCallCount() const noexcept { return m_pageCalls; }

    // ---- the page's functions (trusted pages only) ----
    struct PageFunctionResult {
        enum class Outcome { Returned, Absent, Failed };
        Outcome outcome = Outcome::Absent;
        platform::Variant value; // what the function returned
        QString error; // why the call failed
    };
    // Calls the page's global function of that name with the arguments, in
    // their declared order, and waits for its result. A page without the
    // function, an untrusted page and a page that moved on all answer Absent;
    // a page that throws, is busy or does not answer in time answers Failed.
    // Beware: the site may be gone when this returns.
    PageFunctionResult CallPageFunction(const QString& name, std::vector<platform::Variant> arguments);
    // The same for a function the page handed over, while its document is shown.
    PageFunctionResult CallPageFunction(
        std::uint64_t document, int id, std::vector<platform::Variant> arguments);
    // Calls the page's global function as CallPageFunction does, but does not
    // wait: `answered` gets what the call gave once the page has run it (on
    // the UI thread, after this returns), or never, when the page goes first.
    // False, and no call, for an untrusted page or one that moved on. Holds
    // nothing up however long the page takes; a call made while the page
    // waits for the program runs once that wait is over.
    using PageFunctionAnswer = std::function<void(const PageFunctionResult&)>;
    bool CallPageFunctionLater(
        const QString& name, std::vector<platform::Variant> arguments, PageFunctionAnswer answered);
    // Whether the trusted page has a global function of that name.
    bool HasPageFunction(const QString& name);
    // The program no longer holds that page function.
    void ForgetPageFunction(std::uint64_t document, int id);
    // How long the program waits for a page function.
    static constexpr std::chrono::milliseconds PageFunctionTimeout { 20000 };

signals:
    // A navigation the gate refused, for views that tell the user.
    void NavigationRefused(const QUrl& address);
    // A line the page wrote to its console: how a page the program watches
    // tells of a change without waiting for an answer. Any script of the
    // page may write one, so it is a hint, never a request.
    void ConsoleMessageWritten(const QString& message);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
        QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
        const QString& source) override;

private:
    bool MayNavigate(const QUrl& url, NavigationType type) const;
    bool MayShowInFrame(const QUrl& url) const;
    void PrepareDocument(const QUrl& address);
    std::optional<QString> AnswerExternalCall(const QUrl& securityOrigin, const QString& call);
    // The current trusted document's bridge, made when it is first needed; null for other pages.
    std::shared_ptr<CExternalBridge> Bridge();
    PageFunctionResult CallIntoPage(QJsonObject request, std::vector<platform::Variant> arguments);
    // The script that hands the page's hook a request with the arguments as the page's values.
    QString HookCall(
        CExternalBridge& bridge, QJsonObject request, std::vector<platform::Variant> arguments) const;
    bool IsCallerTrusted(const QUrl& securityOrigin) const;

    BrowserVariant m_variant;
    ExternalMaker m_makeExternal;
    platform::DispatchPtr m_external; // made on the first trusted call, kept across documents
    // The current document's; none until it calls. Shared, so that a call in
    // progress keeps its bridge when the page moves on or goes meanwhile.
    std::shared_ptr<CExternalBridge> m_bridge;
    QString m_key; // the trusted document's key; empty when the document has none
    QUrl m_trustedAddress; // the address (without fragment) the key was given for
    int m_callDepth = 0;
    int m_waitDepth = 0; // the program's waits on this page in progress
    int m_waitsOutstanding = 0; // page calls that timed out and have not come back
    int m_pageCalls = 0; // calls the program has started in the page, waited for or not
};
