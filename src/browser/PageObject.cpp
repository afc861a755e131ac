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
function find(h, p) { return h === 0 ? document : (p === t.page && t.items.hasOwnProperty(h) ? t.items[h] : undefined); }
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
    case VT_DISPATCH:
        if (auto* object = dynamic_cast<CPageObject*>(value.DispatchValue()))
            return object->Reference(browser);
        break;
    default:
        if (const Converted<double> number = value.ToDouble())
            return number.value;
        break;
    }
    ThrowScriptError(u"A page object takes only text, numbers, booleans and objects of the same page"_s);
}

} // namespace

DispatchRef<CPageObject> CPageObject::DocumentOf(CBrowserView* browser)
{
    return DispatchRef<CPageObject>(new CPageObject(browser, QString(), 0));
}

CPageObject::CPageObject(CBrowserView* browser, QString page, int handle)
    : m_browser(browser)
    , m_owner(browser)
    , m_page(std::move(page))
    , m_handle(handle)
{
}

CPageObject::~CPageObject()
{
    if (m_handle == 0)
        return;
    // The page forgets the object; nobody waits for its answer.
    const QString code = PageObjectScript.toString().arg(QString::fromUtf8(QJsonDocument(
        QJsonObject { { u"k"_s, u"free"_s }, { u"h"_s, m_handle },
            { u"p"_s, m_page } }).toJson(QJsonDocument::Compact)));
    QMetaObject::invokeMethod(QCoreApplication::instance(), [browser = m_browser, code] {
        if (browser && browser->Site())
            browser->Site()->runJavaScript(code, QWebEngineScript::ApplicationWorld);
    });
}

QJsonObject CPageObject::Reference(const CBrowserView* browser) const
{
    if (browser != m_owner)
        ThrowScriptError(u"The object belongs to another page"_s);
    return QJsonObject { { u"h"_s, m_handle }, { u"p"_s, m_page } };
}

QJsonObject CPageObject::Ask(QJsonObject request)
{
    request.insert(u"h"_s, m_handle);
    request.insert(u"p"_s, m_page);
    const QString code = PageObjectScript.toString().arg(
        QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    QJsonObject answer { { u"gone"_s, 1 } };
    MessageHub::Instance().RunOnUiThread([&] {
        if (!m_browser || !m_browser->Site())
            return;
        const CBrowserControlSite::PageCallResult called = m_browser->Site()->RunScriptAndWait(
            code, PageObjectTimeout, QWebEngineScript::ApplicationWorld);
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
    if (answer.contains(u"h"_s))
        return Variant(DispatchPtr(
            new CPageObject(m_browser, answer.value(u"p"_s).toString(), answer.value(u"h"_s).toInt())));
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
        const bool whole = number == std::floor(number) && std::abs(number) <= 2147483647.0;
        return whole ? Variant(std::int32_t(number)) : Variant(number);
    }
    default:
        return Variant();
    }
}

std::optional<DispId> CPageObject::GetIdOfName(QStringView name)
{
    const QJsonObject answer = Ask(QJsonObject { { u"k"_s, u"name"_s }, { u"n"_s, name.toString() } });
    if (!answer.contains(u"n"_s))
        return std::nullopt;
    return m_names.IdOf(answer.value(u"n"_s).toString());
}

QString CPageObject::GetNameOfId(DispId id)
{
    return m_names.NameOf(id);
}

HResult CPageObject::Invoke(
    DispId id, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo* exception)
{
    const QString name = GetNameOfId(id);
    if (name.isEmpty() && id != DISPID_VALUE)
        return DISP_E_MEMBERNOTFOUND;
    try {
        QJsonArray arguments;
        for (std::size_t i = 0; i < params.Count(); ++i)
            arguments.append(ArgumentOf(params.Argument(i), m_owner));
        const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
        const QString kind = put ? u"put"_s : (flags & DISPATCH_METHOD) ? u"call"_s : u"get"_s;
        const QJsonObject answer
            = Ask(QJsonObject { { u"k"_s, kind }, { u"n"_s, name }, { u"a"_s, arguments } });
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
