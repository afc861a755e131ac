/*
 * Turns a script's use of a page object into small JSON requests that run as JavaScript in the
 * shown page, and turns the JSON answers back into script values. A script first looks a name up
 * through GetIdOfName, which asks the page for its spelling, and then passes the id to Invoke,
 * which sends a get, call or put. Both go through Ask, which moves to the UI thread and waits.
 * Objects in an answer stay in a table in the page and are held here by number and page mark;
 * releasing one sends a request that frees its entry.
 */
#include "browser/PageObject.h"

#include "browser/BrowserControlSite.h"
#include "browser/BrowserView.h"
#include "platform/MessageHub.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineScript>
#include <cmath>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// How long one request may keep the caller waiting; after that, Ask answers with "The page did not
// answer".
constexpr std::chrono::milliseconds PageObjectTimeout { 20000 };

// Runs in the program's own world of the page. The objects the program holds
// are numbered in a table of that world, stamped with a mark of the page
// document that made them; request "k" is the kind: "name" (find a member's
// spelling), "get", "call", "put" or "free". A method read as a member
// (a script engine calls what it got) is held bound to its object, since the
// page's own methods refuse to run on any other.
constexpr QStringView PageObjectScript = uR"((function (q) {
var t = window.__tavelinHeldObjects;
if (!t) t = window.__tavelinHeldObjects = { page: String(Math.random()).slice(2) + Date.now(), next: 1, items: {} };
function find(h, p) { return h === 0 ? document : h === -1 ? window : (p === t.page && t.items.hasOwnProperty(h) ? t.items[h] : undefined); }
if (q.k === "free") { if (q.p === t.page) delete t.items[q.h]; return "{}"; }
var o = find(q.h, q.p);
if (o === undefined) return JSON.stringify({ gone: 1 });
try {
  if (q.k === "name") {
    if (q.n in o) return JSON.stringify({ n: q.n });
    var lower = q.n.toLowerCase();
    for (var k in o) if (k.toLowerCase() === lower) return JSON.stringify({ n: k });
    return "{}";
  }
  var a = q.a.map(function (v) { return v !== null && typeof v === "object" ? find(v.h, v.p) : v; });
  if (q.k === "put") { o[q.n] = a[0]; return "{}"; }
  var v = q.n === "" ? o : o[q.n];
  if (q.k === "call" && typeof v === "function") v = v.apply(o, a);
  else if (a.length) v = typeof v.item === "function" ? v.item(a[0]) : v[a[0]];
  if (v === undefined) return "{}";
  if (v === null || typeof v === "string" || typeof v === "number" || typeof v === "boolean") return JSON.stringify({ v: v });
  var h = t.next++;
  t.items[h] = q.k === "get" && q.n !== "" && typeof v === "function" ? v.bind(o) : v;
  return JSON.stringify({ h: h, p: t.page });
} catch (e) { return JSON.stringify({ x: String(e && e.message || e) }); }
})(%1))";

// Runs in the page's own world, for the names its scripts gave the window
// (their functions and variables, which the program's world does not see):
// it keeps nothing there, so only text, numbers, booleans and null go in
// and come out.
constexpr QStringView PageGlobalScript = uR"((function (q) {
try {
  if (q.k === "name") {
    if (q.n in window) return JSON.stringify({ n: q.n });
    var lower = q.n.toLowerCase();
    for (var k in window) if (k.toLowerCase() === lower) return JSON.stringify({ n: k });
    return "{}";
  }
  if (q.k === "put") { window[q.n] = q.a[0]; return "{}"; }
  var v = window[q.n];
  if (q.k === "call" && typeof v === "function") v = v.apply(window, q.a);
  else if (typeof v === "function") return JSON.stringify({ f: q.n });
  if (v === undefined) return "{}";
  if (v === null || typeof v === "string" || typeof v === "number" || typeof v === "boolean") return JSON.stringify({ v: v });
  return JSON.stringify({ x: "The page's script gave an object, which the program cannot hold" });
} catch (e) { return JSON.stringify({ x: String(e && e.message || e) }); }
})(%1))";

// These two numbers are also written out in find() of PageObjectScript and have to stay equal to
// those there. The table counts up from 1, so no held object can get either of them.
constexpr int DocumentHandle = 0;
constexpr int WindowHandle = -1;

// Turns one script argument into JSON. A page object becomes its number and mark, which find() in
// the page turns back into the object; a value with no JSON form here ends in a script error.
QJsonValue ArgumentOf(const Variant& given, const CBrowserView* browser)
{
    const Variant& value = given.Resolved();
    switch (value.Type()) {
    case VT_EMPTY:
    case VT_NULL:
        return QJsonValue::Null;
    case VT_BOOL:
        return value.BoolValue();
    case VT_BSTR:
        return value.StringValue();
    // An object that is not a CPageObject leaves the switch and meets the error below, since the
    // page has no way to reach it.
    case VT_DISPATCH:
        if (auto* object = dynamic_cast<CPageObject*>(value.DispatchValue()))
            return object->Reference(browser);
        break;
    default:
        // The remaining types go over as a double if they convert to one: an integer 5 arrives in
        // the page as the number 5.
        if (const Converted<double> number = value.ToDouble())
            return number.value;
        break;
    }
    ThrowScriptError(u"A page object takes only text, numbers, booleans and objects of the same page"_s);
}

} // namespace

DispatchRef<CPageObject> CPageObject::DocumentOf(CBrowserView* browser)
{
    // The mark can stay empty: find() tests for the numbers 0 and -1 before it compares marks.
    return DispatchRef<CPageObject>(new CPageObject(browser, QString(), DocumentHandle));
}

DispatchRef<CPageObject> CPageObject::WindowOf(CBrowserView* browser)
{
    return DispatchRef<CPageObject>(new CPageObject(browser, QString(), WindowHandle));
}

CPageObject::CPageObject(CBrowserView* browser, QString page, int handle, QString pageFunction)
    : m_browser(browser)
    , m_owner(browser)
    , m_page(std::move(page))
    , m_handle(handle)
    , m_pageFunction(std::move(pageFunction))
{
}

CPageObject::~CPageObject()
{
    // The document and the window have no entry in the page's table, so there is nothing to free.
    if (m_handle == DocumentHandle || m_handle == WindowHandle)
        return;
    // The page forgets the object; nobody waits for its answer.
    const QString code = PageObjectScript.toString().arg(QString::fromUtf8(QJsonDocument(
        QJsonObject { { u"k"_s, u"free"_s }, { u"h"_s, m_handle },
            { u"p"_s, m_page } }).toJson(QJsonDocument::Compact)));
    // The lambda may run after this object is gone, so it takes copies of the browser pointer and
    // the code and uses no member. If the browser has moved on meanwhile, the mark in the request
    // no longer matches and the page deletes nothing, even when its own table has an object of the
    // same number.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [browser = m_browser, code] {
        if (browser && browser->Site())
            browser->Site()->runJavaScript(code, QWebEngineScript::ApplicationWorld);
    });
}

QJsonObject CPageObject::Reference(const CBrowserView* browser) const
{
    // Only the addresses are compared and the browser is never used through them, so this works
    // off the UI thread too.
    if (browser != m_owner)
        ThrowScriptError(u"The object belongs to another page"_s);
    return QJsonObject { { u"h"_s, m_handle }, { u"p"_s, m_page } };
}

// Sends one request and waits for the answer. Each failure comes back as an object with "x" and
// its reason, so callers need not tell a closed browser, a page that moved on and a timeout apart.
QJsonObject CPageObject::Ask(QJsonObject request, PageWorld world)
{
    request.insert(u"h"_s, m_handle);
    request.insert(u"p"_s, m_page);
    // Script and world are chosen as a pair: the table of held objects exists only in the
    // application world, and the names the page's scripts gave the window only in the main world.
    const QStringView script = world == PageWorld::PageScripts ? PageGlobalScript : PageObjectScript;
    // Compact JSON is also a valid JavaScript expression, so the request can stand directly as the
    // function's argument in place of %1.
    const QString code
        = script.toString().arg(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    const quint32 worldId
        = world == PageWorld::PageScripts ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld;
    // Starts as "gone", so that a browser or site that no longer exists gives the same answer as a
    // page that does not know the handle.
    QJsonObject answer { { u"gone"_s, 1 } };
    // The lambda works on locals by reference and the answer is read right after it, so this call
    // has to wait until the lambda has run.
    MessageHub::Instance().RunOnUiThread([&] {
        if (!m_browser || !m_browser->Site())
            return;
        const CBrowserControlSite::PageCallResult called
            = m_browser->Site()->RunScriptAndWait(code, PageObjectTimeout, worldId);
        if (called.Succeeded())
            answer = QJsonDocument::fromJson(called.value.toString().toUtf8()).object();
        else
            answer = QJsonObject { { u"x"_s, u"The page did not answer"_s } };
    });
    if (answer.contains(u"gone"_s))
        answer = QJsonObject { { u"x"_s, u"The page of this object is no longer shown"_s } };
    return answer;
}

Variant CPageObject::ValueOf(const QJsonObject& answer)
{
    // The number is an entry the page has just added to its table. The new object takes that over,
    // and its destructor frees the entry.
    if (answer.contains(u"h"_s))
        return Variant(DispatchPtr(
            new CPageObject(m_browser, answer.value(u"p"_s).toString(), answer.value(u"h"_s).toInt())));
    // A function of the page's scripts is not held in the page. The object keeps only its name,
    // beside the window's handle, and Invoke looks the function up again by that name at each
    // call.
    if (answer.contains(u"f"_s))
        return Variant(DispatchPtr(
            new CPageObject(m_browser, QString(), WindowHandle, answer.value(u"f"_s).toString())));
    // For undefined, the page answers "{}". The missing "v" then reads as an undefined JSON value
    // and ends in the default case as an empty Variant.
    const QJsonValue value = answer.value(u"v"_s);
    switch (value.type()) {
    case QJsonValue::Null:
        return Variant::Null();
    case QJsonValue::Bool:
        return Variant(value.toBool());
    case QJsonValue::String:
        return Variant(value.toString());
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // JSON has a single number type, so whole numbers are made integers again: 3.0 becomes the
        // integer 3, while 2.5 stays a double. The limit keeps the cast within 32 bits, so
        // 2147483648 stays a double as well.
        const bool whole = number == std::floor(number) && std::abs(number) <= 2147483647.0;
        return whole ? Variant(std::int32_t(number)) : Variant(number);
    }
    default:
        return Variant();
    }
}

// Gives the id for the page's own spelling of the name: if a script asks for "innerhtml", the page
// answers "innerHTML", and that is what gets the id and is later sent by Invoke.
std::optional<DispId> CPageObject::GetIdOfName(QStringView name)
{
    const QJsonObject request { { u"k"_s, u"name"_s }, { u"n"_s, name.toString() } };
    QJsonObject answer = Ask(request);
    // What the page's own scripts gave the window is theirs alone.
    const bool pageScripts = !answer.contains(u"n"_s) && m_handle == WindowHandle;
    // Only the window is asked a second time, and only when the program's world does not know the
    // name, so built-in members are found there first.
    if (pageScripts)
        answer = Ask(request, PageWorld::PageScripts);
    if (!answer.contains(u"n"_s))
        return std::nullopt;
    const QString found = answer.value(u"n"_s).toString();
    if (pageScripts) {
        // Names can be looked up and invoked from different threads, so the set is touched only
        // under the lock, which is not held while the page is asked.
        const std::lock_guard lock(m_pageScriptMutex);
        m_pageScriptNames.insert(found);
    }
    return m_names.IdOf(found);
}

bool CPageObject::IsPageScriptName(const QString& name) const
{
    const std::lock_guard lock(m_pageScriptMutex);
    return m_pageScriptNames.contains(name);
}

QString CPageObject::GetNameOfId(DispId id)
{
    return m_names.NameOf(id);
}

HResult CPageObject::Invoke(
    DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception)
{
    // A function of the page's scripts is called through its default member.
    const bool pageFunction = !m_pageFunction.isEmpty() && id == DISPID_VALUE;
    const QString name = pageFunction ? m_pageFunction : GetNameOfId(id);
    // The default member may have no name: the page script then takes the object itself or, given
    // an argument, an item of it.
    if (name.isEmpty() && id != DISPID_VALUE)
        return DISP_E_MEMBERNOTFOUND;
    try {
        const PageWorld world
            = pageFunction || IsPageScriptName(name) ? PageWorld::PageScripts : PageWorld::Program;
        QJsonArray arguments;
        for (std::size_t i = 0; i < params.Count(); ++i) {
            const QJsonValue argument = ArgumentOf(params.Argument(i), m_owner);
            // ArgumentOf gives a JSON object only for a page object, whose number means nothing in
            // the world of the page's scripts.
            if (argument.isObject() && world == PageWorld::PageScripts)
                ThrowScriptError(u"The page's own scripts take only text, numbers, booleans and null"_s);
            arguments.append(argument);
        }
        const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
        // A put goes before a call, and a call before a get. A request flagged as both method and
        // get is sent as "call"; the script then runs the member if it is a function and otherwise
        // reads it, so links(0) gives the first item of the collection.
        const QString kind = put ? u"put"_s : (flags & DISPATCH_METHOD) ? u"call"_s : u"get"_s;
        const QJsonObject answer
            = Ask(QJsonObject { { u"k"_s, kind }, { u"n"_s, name }, { u"a"_s, arguments } }, world);
        // Thrown inside the try block, so an error from the page reaches the script by the same
        // path as a refused argument.
        if (answer.contains(u"x"_s))
            ThrowScriptError(answer.value(u"x"_s).toString());
        if (result) // a new page object watches the browser from the UI thread
            MessageHub::Instance().RunOnUiThread([&] { *result = ValueOf(answer); });
        return S_OK;
    } catch (const DispatchException& failure) {
        if (exception)
            *exception = failure.ToExcepInfo();
        return DISP_E_EXCEPTION;
    }
}
