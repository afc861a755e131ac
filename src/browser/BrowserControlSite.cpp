#include "browser/BrowserControlSite.h"

#include "browser/BridgeScript.h"
#include "browser/BrowserProfiles.h"
#include "browser/BrowserTexts.h"
#include "browser/BrowserTrust.h"
#include "browser/ExternalBridge.h"
#include "browser/PageFunction.h"
#include "browser/PageMemory.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

using namespace Qt::StringLiterals;

namespace {

const QString BridgeScriptName = u"tavelin-external"_s;

QString NewKey()
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QUrl WithoutFragment(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment);
}

bool IsLocalScheme(const QUrl& url)
{
    return url.scheme() == u"file"_s;
}

// What the page's hook answered a call of a page function.
CBrowserControlSite::PageFunctionResult ReadHookAnswer(
    const CExternalBridge& bridge, const QVariant& answered)
{
    using Outcome = CBrowserControlSite::PageFunctionResult::Outcome;
    const QJsonDocument answer = QJsonDocument::fromJson(answered.toString().toUtf8());
    const QJsonObject reply = answer.object();
    if (!answer.isObject() || reply.contains(u"n"_s))
        return {};
    if (reply.contains(u"x"_s))
        return { Outcome::Failed, {}, reply.value(u"x"_s).toObject().value(u"d"_s).toString() };
    CBrowserControlSite::PageFunctionResult result { Outcome::Returned, {}, {} };
    QString reason;
    if (!bridge.FromPage(reply.value(u"v"_s), result.value, reason))
        result.value = platform::Variant();
    return result;
}

} // namespace

CBrowserControlSite::CBrowserControlSite(BrowserVariant variant, QObject* parent)
    : QWebEnginePage(BrowserProfile(variant), parent)
    , m_variant(variant)
{
}

CBrowserControlSite::~CBrowserControlSite() = default;

void CBrowserControlSite::SetExternalMaker(ExternalMaker maker)
{
    m_makeExternal = std::move(maker);
}

// The gate: the program's own loads go anywhere a page may be shown; a page
// may not lead to the program's "code:" addresses or to schemes it does not
// show, and a remote page may not lead to a local file.
bool CBrowserControlSite::MayNavigate(const QUrl& url, NavigationType type) const
{
    const QString scheme = url.scheme();
    const bool shown = scheme == u"http"_s || scheme == u"https"_s || scheme == u"file"_s
        || CPageMemory::IsPageAddress(url) || url == QUrl(u"about:blank"_s);
    if (!shown)
        return false;
    // A page shown from memory is reached by the program, or by a link of
    // another such page of the same view.
    if (CPageMemory::IsPageAddress(url))
        return type == NavigationTypeTyped || type == NavigationTypeReload
            || (CPageMemory::IsPageAddress(this->url()) && this->url().host() == url.host());
    if (type == NavigationTypeTyped || !IsLocalScheme(url))
        return true;
    return IsLocalScheme(this->url()) || this->url().isEmpty() || this->url() == QUrl(u"about:blank"_s);
}

bool CBrowserControlSite::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (!MayNavigate(url, type) || (!isMainFrame && !MayShowInFrame(url))) {
        emit NavigationRefused(url);
        return false;
    }
    if (isMainFrame && type == NavigationTypeLinkClicked && IsLocalScheme(url)
        && IsLocalScheme(this->url())) {
        // Local file access is the page's setting, and the engine counts
        // following a link to a local page as such an access: the program
        // opens the linked page itself, which then gets its own setting.
        QTimer::singleShot(0, this, [this, url] { load(url); });
        return false;
    }
    if (isMainFrame)
        PrepareDocument(url);
    return true;
}

// A trusted page's frames share its origin when they are local pages: an
// untrusted local page is not shown in one, since it could reach the trusted
// page's objects through its parent.
bool CBrowserControlSite::MayShowInFrame(const QUrl& url) const
{
    return m_key.isEmpty() || !IsLocalScheme(url) || IsTrustedPageAddress(WithoutFragment(url), m_variant);
}

// A new main-frame document: a trusted address gets a new key in the bridge
// script (main frame only), anything else gets no script and no key. A
// navigation inside the same document (a fragment) keeps what it has.
void CBrowserControlSite::PrepareDocument(const QUrl& address)
{
    const QUrl document = WithoutFragment(address);
    if (!m_key.isEmpty() && document == m_trustedAddress)
        return;
    m_bridge.reset();
    m_waitsOutstanding = 0;
    m_key.clear();
    m_trustedAddress.clear();
    for (const QWebEngineScript& script : scripts().find(BridgeScriptName))
        scripts().remove(script);
    const bool trusted = IsTrustedPageAddress(document, m_variant);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, trusted);
    if (!trusted)
        return;
    m_key = NewKey();
    m_trustedAddress = document;
    QWebEngineScript script;
    script.setName(BridgeScriptName);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(BridgeScriptSource(m_key));
    scripts().insert(script);
}

QWebEnginePage* CBrowserControlSite::createWindow(WebWindowType)
{
    return nullptr;
}

bool CBrowserControlSite::javaScriptPrompt(
    const QUrl& securityOrigin, const QString& message, const QString& defaultValue, QString* result)
{
    const QString marker = BridgeCallMarker();
    if (!message.startsWith(marker))
        return QWebEnginePage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
    const std::optional<QString> answer = AnswerExternalCall(securityOrigin, message.mid(marker.size()));
    if (!answer)
        return false;
    *result = *answer;
    return true;
}

void CBrowserControlSite::javaScriptConsoleMessage(
    JavaScriptConsoleMessageLevel, const QString& message, int, const QString&)
{
    emit ConsoleMessageWritten(message);
}

// The caller is the trusted document when the page still shows the address
// its key was given for and the engine reports the call from that address's
// origin (file pages all report "file:").
bool CBrowserControlSite::IsCallerTrusted(const QUrl& securityOrigin) const
{
    if (m_key.isEmpty() || WithoutFragment(url()) != m_trustedAddress)
        return false;
    return securityOrigin.scheme() == m_trustedAddress.scheme()
        && securityOrigin.host() == m_trustedAddress.host()
        && securityOrigin.port(-1) == m_trustedAddress.port(-1);
}

std::optional<QString> CBrowserControlSite::AnswerExternalCall(
    const QUrl& securityOrigin, const QString& call)
{
    const qsizetype end = call.indexOf(u'\u0001');
    if (end <= 0 || call.left(end) != m_key || !IsCallerTrusted(securityOrigin))
        return std::nullopt;
    const std::shared_ptr<CExternalBridge> bridge = Bridge();
    if (!bridge)
        return std::nullopt;
    ++m_callDepth;
    QPointer<CBrowserControlSite> self(this);
    const QString answer = bridge->Answer(call.mid(end + 1));
    if (self)
        --m_callDepth;
    return answer;
}

CBrowserControlSite::PageCallResult CBrowserControlSite::RunScriptAndWait(
    const QString& code, std::chrono::milliseconds timeout, quint32 world)
{
    if (m_callDepth > 0 || m_waitsOutstanding > 0)
        return { {}, PageCallFailure::PageBusy };
    ++m_pageCalls;
    struct Wait {
        QEventLoop* loop = nullptr;
        bool done = false;
        QVariant value;
    };
    auto wait = std::make_shared<Wait>();
    QPointer<CBrowserControlSite> self(this);
    runJavaScript(code, world, [wait, self](const QVariant& value) {
        if (wait->loop) {
            wait->done = true;
            wait->value = value;
            wait->loop->quit();
        } else if (self && self->m_waitsOutstanding > 0) {
            --self->m_waitsOutstanding;
        }
    });
    QEventLoop loop;
    wait->loop = &loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    timer.start(timeout);
    ++m_waitDepth;
    // A wait begun in a queued call (a page started as it finishes loading)
    // would not see the events posted before that call until it returns: a
    // nested loop delivers them only once something new is posted. The
    // engine's own work may be among them, and the engine posts nothing new
    // while that work waits, so the page's answer would not come before the
    // time-out. They are delivered first (the answer may come among them).
    QCoreApplication::sendPostedEvents();
    if (!wait->done && self)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    wait->loop = nullptr;
    if (!self)
        return { {}, PageCallFailure::PageGone };
    --m_waitDepth;
    if (!wait->done) {
        ++m_waitsOutstanding;
        return { {}, PageCallFailure::TimedOut };
    }
    return { wait->value, std::nullopt };
}

std::shared_ptr<CExternalBridge> CBrowserControlSite::Bridge()
{
    if (m_key.isEmpty() || WithoutFragment(url()) != m_trustedAddress)
        return nullptr;
    if (!m_external)
        m_external = m_makeExternal ? m_makeExternal() : platform::DispatchPtr();
    if (!m_external)
        return nullptr;
    if (!m_bridge) {
        QPointer<CBrowserControlSite> self(this);
        m_bridge
            = std::make_shared<CExternalBridge>(m_external, [self](const CExternalBridge& bridge, int id) {
                  return platform::DispatchPtr(new CPageFunction(self, bridge.Serial(), id));
              });
    }
    return m_bridge;
}

CBrowserControlSite::PageFunctionResult CBrowserControlSite::CallPageFunction(
    const QString& name, std::vector<platform::Variant> arguments)
{
    return CallIntoPage(QJsonObject { { u"n"_s, name } }, std::move(arguments));
}

CBrowserControlSite::PageFunctionResult CBrowserControlSite::CallPageFunction(
    std::uint64_t document, int id, std::vector<platform::Variant> arguments)
{
    if (!m_bridge || m_bridge->Serial() != document)
        return {};
    return CallIntoPage(QJsonObject { { u"p"_s, id } }, std::move(arguments));
}

bool CBrowserControlSite::HasPageFunction(const QString& name)
{
    const PageFunctionResult answer
        = CallIntoPage(QJsonObject { { u"o"_s, u"has"_s }, { u"n"_s, name } }, {});
    return answer.outcome == PageFunctionResult::Outcome::Returned
        && answer.value.Resolved().BaseType() == platform::VT_BOOL && answer.value.Resolved().BoolValue();
}

void CBrowserControlSite::ForgetPageFunction(std::uint64_t document, int id)
{
    if (!m_bridge || m_bridge->Serial() != document)
        return;
    const QJsonObject request { { u"o"_s, u"forget"_s }, { u"p"_s, id } };
    runJavaScript(
        BridgeHookCall(m_key, QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact))),
        QWebEngineScript::MainWorld);
}

CBrowserControlSite::PageFunctionResult CBrowserControlSite::CallIntoPage(
    QJsonObject request, std::vector<platform::Variant> arguments)
{
    using Outcome = PageFunctionResult::Outcome;
    const std::shared_ptr<CExternalBridge> bridge = Bridge();
    if (!bridge)
        return {};
    const PageCallResult called
        = RunScriptAndWait(HookCall(*bridge, std::move(request), std::move(arguments)), PageFunctionTimeout);
    if (!called.Succeeded()) {
        const bool busy = called.failure == PageCallFailure::PageBusy;
        return { Outcome::Failed, {},
            (busy ? browsertext::PageBusy : browsertext::PageNotAnswering).toString() };
    }
    return ReadHookAnswer(*bridge, called.value);
}

bool CBrowserControlSite::CallPageFunctionLater(
    const QString& name, std::vector<platform::Variant> arguments, PageFunctionAnswer answered)
{
    const std::shared_ptr<CExternalBridge> bridge = Bridge();
    if (!bridge)
        return false;
    ++m_pageCalls;
    // The bridge goes along: the answer's values are read with the document's own.
    runJavaScript(HookCall(*bridge, QJsonObject { { u"n"_s, name } }, std::move(arguments)),
        QWebEngineScript::MainWorld, [bridge, answered = std::move(answered)](const QVariant& value) {
            answered(ReadHookAnswer(*bridge, value));
        });
    return true;
}

QString CBrowserControlSite::HookCall(
    CExternalBridge& bridge, QJsonObject request, std::vector<platform::Variant> arguments) const
{
    QJsonArray values;
    for (const platform::Variant& argument : arguments)
        values.append(bridge.ToPage(argument));
    request.insert(u"a"_s, values);
    return BridgeHookCall(m_key, QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
}
