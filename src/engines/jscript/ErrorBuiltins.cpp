#include "engines/jscript/Builtins.h"
#include "engines/jscript/Conversions.h"
#include "engines/jscript/Realm.h"

using namespace Qt::StringLiterals;

namespace engines::jscript {

namespace {

// JScript's constructors take (number, description): a number alone is the
// number, text alone the description; an error made without a number has 0.
template <JsErrorKind ErrorKind> Value MakeError(Realm& realm, const Value&, Args args)
{
    const bool numbered = !args.empty() && args[0].IsNumber();
    const Value& text = numbered ? Arg(args, 1) : Arg(args, 0);
    const double number = numbered ? args[0].AsNumber() : 0;
    const QString description = text.IsUndefined() ? QString() : ToQString(realm, text);
    Value error = realm.NewError(ErrorKind, 0, description);
    error.AsObject()->Define(u"number"_s, Value::Number(number), DontEnum);
    return error;
}

Value ErrorToString(Realm& realm, const Value& thisValue, Args)
{
    if (!thisValue.IsObject())
        realm.Throw(JsError::ObjectExpected);
    JsObject* error = thisValue.AsObject();
    const Value name = error->Get(realm, PropertyKey(u"name"_s));
    const Value message = error->Get(realm, PropertyKey(u"message"_s));
    const QString nameText = name.IsUndefined() ? u"Error"_s : ToQString(realm, name);
    const QString messageText = message.IsUndefined() ? QString() : ToQString(realm, message);
    if (messageText.isEmpty())
        return Value::String(nameText);
    if (nameText.isEmpty())
        return Value::String(messageText);
    return Value::String(nameText + u": "_s + messageText);
}

struct ErrorKind {
    JsErrorKind kind;
    NativeBody body;
};

} // namespace

void InstallErrorBuiltins(Realm& realm)
{
    const ErrorKind kinds[] = {
        { JsErrorKind::Error, &MakeError<JsErrorKind::Error> },
        { JsErrorKind::TypeError, &MakeError<JsErrorKind::TypeError> },
        { JsErrorKind::RangeError, &MakeError<JsErrorKind::RangeError> },
        { JsErrorKind::SyntaxError, &MakeError<JsErrorKind::SyntaxError> },
        { JsErrorKind::ReferenceError, &MakeError<JsErrorKind::ReferenceError> },
        { JsErrorKind::URIError, &MakeError<JsErrorKind::URIError> },
        { JsErrorKind::EvalError, &MakeError<JsErrorKind::EvalError> },
    };
    for (const ErrorKind& k : kinds) {
        JsObject* prototype = realm.Builtins().errorPrototypes[static_cast<int>(k.kind)].get();
        const QString name = JsErrorKindName(k.kind);
        DefineConstructor(realm, name, 2, k.body, k.body, prototype);
        prototype->Define(u"name"_s, Value::String(name), DontEnum);
        prototype->Define(u"message"_s, Value::String(QString()), DontEnum);
        if (k.kind == JsErrorKind::Error) {
            prototype->Define(u"description"_s, Value::String(QString()), DontEnum);
            prototype->Define(u"number"_s, Value::Number(0), DontEnum);
            realm.DefineNative(prototype, u"toString"_s, 0, &ErrorToString);
        }
    }
}

} // namespace engines::jscript
