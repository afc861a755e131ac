/*
 * Turns each JSON request text into one operation on an automation object and one JSON answer
 * text. Answer finds the target by its number and hands over to Get, Put or Call; FromPage
 * converts what comes in, and Outcome turns the result code into an error or, through ToPage, into
 * a value. ToPage also registers the objects it meets, so an answer can create the number that a
 * later request names. The two maps must change together: an object stays alive and keeps its
 * number until a drop request removes both entries.
 */
#include "browser/ExternalBridge.h"

#include "browser/BrowserTexts.h"
#include "browser/PageFunction.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/SafeArray.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

using namespace Qt::StringLiterals;
using platform::Dispatch;
using platform::DispatchPtr;
using platform::DispId;
using platform::HResult;
using platform::Variant;

namespace {

// The number travels as a double, which holds every 32-bit code exactly.
QJsonObject Error(std::int64_t number, const QString& text)
{
    return QJsonObject { { u"x"_s, QJsonObject { { u"n"_s, double(number) }, { u"d"_s, text } } } };
}

// A value that is not a JSON object would come out as "{}", so callers pass whole answer objects,
// not bare values.
QString Text(const QJsonValue& answer)
{
    return QString::fromUtf8(QJsonDocument(answer.toObject()).toJson(QJsonDocument::Compact));
}

// Only the program's own automation objects can be asked beforehand. A property with parameters
// counts as a method too, since it cannot be read without arguments. For any other object this
// says false, and Get finds out by trying the read.
bool IsMethodMember(Dispatch& object, DispId id)
{
    if (platform::AutomationObject* automation = platform::AutomationObject::FromDispatch(&object)) {
        if (const platform::MemberEntry* entry = automation->DispatchMembers().Find(id))
            return entry->kind == platform::MemberKind::Method || !entry->parameters.empty();
    }
    return false;
}

// JSON has a single number type, so whole numbers that fit 32 bits become integers and the rest
// stay doubles: 3.0 gives the integer 3, while 2.5 and 2147483648 stay doubles. The range is
// tested before the cast because casting a double outside it is undefined.
Variant FromNumber(double number)
{
    if (std::isfinite(number) && number == std::trunc(number) && number >= -2147483648.0
        && number <= 2147483647.0)
        return Variant(static_cast<std::int32_t>(number));
    return Variant(number);
}

} // namespace

QString ExternalBridgeError(const QString& text)
{
    return Text(Error(platform::E_FAIL, text));
}

CExternalBridge::CExternalBridge(DispatchPtr external, PageFunctionMaker makePageFunction)
    : m_makePageFunction(std::move(makePageFunction))
{
    // Counting starts at 1, so no bridge has serial 0. The counter has no lock and relies on
    // bridges being made on one thread.
    static std::uint64_t lastSerial = 0;
    m_serial = ++lastSerial;
    // Number 0 is taken even when the external object is null; requests to it then get the
    // ObjectGone error. The inverse map gets no null key, and its entry makes ToPage answer {"h":
    // 0} when a member returns the external object itself.
    m_objects.insert(0, external);
    if (external)
        m_handles.insert(external.get(), 0);
}

// The pointer is borrowed from the map and is null for a number that is unknown or already
// dropped.
Dispatch* CExternalBridge::Object(int handle) const
{
    return m_objects.value(handle).get();
}

QString CExternalBridge::Answer(const QString& request)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return ExternalBridgeError(browsertext::BadRequest.toString());
    const QJsonObject call = document.object();
    const QString operation = call.value(u"o"_s).toString();
    const int handle = call.value(u"h"_s).toInt(-1);
    const QString name = call.value(u"n"_s).toString();
    // Handled before the object lookup, so dropping an unknown number still succeeds. Number 0
    // cannot be dropped. The taken reference lives until the inverse entry is gone, so that no new
    // object can appear at the same address while the old number is still listed for it.
    if (operation == u"drop"_s) {
        if (handle > 0) {
            if (const DispatchPtr object = m_objects.take(handle))
                m_handles.remove(object.get());
        }
        return u"{}"_s;
    }
    Dispatch* object = Object(handle);
    if (!object)
        return ExternalBridgeError(browsertext::ObjectGone.toString());
    // The page may go on with the object it holds even if a member lets go
    // of its last other reference during the call.
    const DispatchPtr keep(object);
    if (operation == u"get"_s)
        return Text(Get(*object, handle, name));
    if (operation == u"put"_s)
        return Text(Put(*object, name, call.value(u"v"_s)));
    if (operation == u"call"_s)
        return Text(Call(*object, name, call.value(u"a"_s)));
    return ExternalBridgeError(browsertext::BadRequest.toString());
}

QJsonValue CExternalBridge::Get(Dispatch& object, int handle, const QString& name)
{
    const std::optional<DispId> id = object.GetIdOfName(name);
    if (!id) {
        // The external object's names are fixed: any other is an error, as
        // for a script object's unknown member that is called.
        if (handle == 0)
            return Error(platform::DISP_E_UNKNOWNNAME, browsertext::UnknownName.toString().arg(name));
        return QJsonObject { { u"n"_s, 1 } };
    }
    // Asked before the read, because invoking a method just to see its value could run it.
    if (IsMethodMember(object, *id))
        return QJsonObject { { u"m"_s, 1 } };
    platform::DispParams params;
    Variant result;
    platform::ExcepInfo exception;
    const HResult code = object.Invoke(*id, platform::DISPATCH_PROPERTYGET, params, &result, &exception);
    // These three codes mean that the name exists but cannot be read plainly, so the page is told
    // to treat it as a method and can come back with a call.
    if (code == platform::DISP_E_MEMBERNOTFOUND || code == platform::DISP_E_BADPARAMCOUNT
        || code == platform::DISP_E_PARAMNOTOPTIONAL)
        return QJsonObject { { u"m"_s, 1 } };
    return Outcome(code, result, exception, name);
}

// The value is converted before the member is touched, so an unsupported value changes nothing.
// When the member leaves the result empty, the answer is {"v": {"e": 1}}.
QJsonValue CExternalBridge::Put(Dispatch& object, const QString& name, const QJsonValue& value)
{
    const std::optional<DispId> id = object.GetIdOfName(name);
    if (!id)
        return Error(platform::DISP_E_UNKNOWNNAME, browsertext::UnknownName.toString().arg(name));
    Variant converted;
    QString reason;
    if (!FromPage(value, converted, reason))
        return Error(platform::DISP_E_TYPEMISMATCH, reason);
    platform::DispParams params = platform::DispParams::ForPut(std::move(converted));
    Variant result;
    platform::ExcepInfo exception;
    const HResult code = object.Invoke(*id, platform::DISPATCH_PROPERTYPUT, params, &result, &exception);
    return Outcome(code, result, exception, name);
}

QJsonValue CExternalBridge::Call(Dispatch& object, const QString& name, const QJsonValue& arguments)
{
    const std::optional<DispId> id = object.GetIdOfName(name);
    if (!id)
        return Error(platform::DISP_E_UNKNOWNNAME, browsertext::UnknownName.toString().arg(name));
    std::vector<Variant> inOrder;
    // Arguments that are missing or not an array count as an empty list. The first one that cannot
    // be converted ends the request before anything is invoked.
    for (const QJsonValue& argument : arguments.toArray()) {
        Variant converted;
        QString reason;
        if (!FromPage(argument, converted, reason))
            return Error(platform::DISP_E_TYPEMISMATCH, reason);
        inOrder.push_back(std::move(converted));
    }
    platform::DispParams params = platform::DispParams::FromArguments(std::move(inOrder));
    Variant result;
    platform::ExcepInfo exception;
    // Both flags are passed so that a property with parameters, which Get reports as a method, can
    // be reached by a call as well.
    const HResult code = object.Invoke(
        *id, platform::DISPATCH_METHOD | platform::DISPATCH_PROPERTYGET, params, &result, &exception);
    return Outcome(code, result, exception, name);
}

QJsonValue CExternalBridge::Outcome(
    HResult code, Variant& result, const platform::ExcepInfo& exception, const QString& name)
{
    // Tested before the general failure check, which would also match this code and lose the
    // member's own description. The exception's code wins over its scode unless it is zero.
    if (code == platform::DISP_E_EXCEPTION) {
        const std::int64_t number = exception.code != 0 ? exception.code : exception.scode;
        return Error(number, exception.description);
    }
    // The unsigned cast keeps a minus sign out of the text: DISP_E_MEMBERNOTFOUND is shown as
    // 80020003.
    if (platform::Failed(code))
        return Error(code,
            browsertext::CallFailed.toString().arg(
                name, QString::number(quint32(code), 16).rightJustified(8, u'0')));
    return QJsonObject { { u"v"_s, ToPage(result) } };
}

QJsonValue CExternalBridge::ToPage(const Variant& value)
{
    const Variant& v = value.Resolved();
    if (v.IsArray()) {
        QJsonArray items;
        for (const Variant& item : v.ArrayValue().Elements())
            items.append(ToPage(item));
        return items;
    }
    switch (v.BaseType()) {
    case platform::VT_NULL:
        return QJsonValue::Null;
    case platform::VT_BOOL:
        return v.BoolValue();
    case platform::VT_I1:
    case platform::VT_UI1:
    case platform::VT_I2:
    case platform::VT_I4:
        return v.IntValue();
    case platform::VT_R4:
    case platform::VT_R8:
        return v.DoubleValue();
    // Currency is an integer count of ten-thousandths: 123456 becomes 12.3456.
    case platform::VT_CY:
        return double(v.CurrencyValue()) / 10000.0;
    case platform::VT_DATE:
        return QJsonObject { { u"d"_s,
            double(platform::DateTimeFromOleDate(v.DoubleValue()).toMSecsSinceEpoch()) } };
    case platform::VT_BSTR:
        return v.StringValue().isNull() ? QString(u""_s) : v.StringValue();
    case platform::VT_DISPATCH: {
        Dispatch* object = v.DispatchValue();
        if (!object)
            return QJsonValue::Null;
        // A function that came from this bridge's page goes back under its own id. The serial must
        // match, because an id from another bridge belongs to another document; such a function is
        // handed over as an ordinary object.
        if (const auto* function = dynamic_cast<const CPageFunction*>(object);
            function && function->Serial() == m_serial)
            return QJsonObject { { u"p"_s, function->Id() } };
        // An object already known keeps its number. The stored reference keeps its address valid
        // as a key, and numbers are not used again: an object dropped as 3 and returned later gets
        // a fresh one.
        int handle = m_handles.value(object, -1);
        if (handle < 0) {
            handle = m_nextHandle++;
            m_objects.insert(handle, DispatchPtr(object));
            m_handles.insert(object, handle);
        }
        return QJsonObject { { u"h"_s, handle } };
    }
    // The empty value and every type without a case above arrive here.
    default:
        return QJsonObject { { u"e"_s, 1 } };
    }
}

// On failure the reason is set and the output is left untouched; on success the reason is left
// alone.
bool CExternalBridge::FromPage(const QJsonValue& value, Variant& out, QString& reason) const
{
    switch (value.type()) {
    case QJsonValue::Null:
        out = Variant::Null();
        return true;
    case QJsonValue::Bool:
        out = Variant(value.toBool());
        return true;
    case QJsonValue::Double:
        out = FromNumber(value.toDouble());
        return true;
    case QJsonValue::String:
        out = Variant(value.toString());
        return true;
    case QJsonValue::Array: {
        std::vector<Variant> items;
        // One element that cannot be converted fails the whole array, at any depth, with that
        // element's reason.
        for (const QJsonValue& item : value.toArray()) {
            Variant converted;
            if (!FromPage(item, converted, reason))
                return false;
            items.push_back(std::move(converted));
        }
        out = Variant(platform::SafeArray::FromVector(std::move(items)));
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        // The keys are tried in the order e, d, h, p, and the first one present decides.
        if (object.contains(u"e"_s)) {
            out = Variant();
            return true;
        }
        if (object.contains(u"d"_s)) {
            out = Variant::FromDateTime(
                QDateTime::fromMSecsSinceEpoch(qint64(object.value(u"d"_s).toDouble())));
            return true;
        }
        if (object.contains(u"h"_s)) {
            Dispatch* target = Object(object.value(u"h"_s).toInt(-1));
            if (!target) {
                reason = browsertext::ObjectGone.toString();
                return false;
            }
            out = Variant(DispatchPtr(target));
            return true;
        }
        if (object.contains(u"p"_s) && m_makePageFunction) {
            out = Variant(m_makePageFunction(*this, object.value(u"p"_s).toInt()));
            return true;
        }
        break;
    }
    default:
        break;
    }
    // Also reached by a put request without a "v" field, and by a page function when the bridge
    // has no maker.
    reason = browsertext::UnsupportedValue.toString();
    return false;
}
