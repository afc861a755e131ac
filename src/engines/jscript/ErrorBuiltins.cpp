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

// Classic JScript names no error in its text, whatever `this` is.
Value ErrorToString(Realm&, const Value&, Args)
{
    return Value::String(u"[object Error]"_s);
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
        { JsErrorKind::RegExpError, &MakeError<JsErrorKind::RegExpError> },
    };
    for (const ErrorKind& k : kinds) {
        JsObject* prototype = realm.Builtins().errorPrototypes[static_cast<int>(k.kind)].get();
        const QString name = JsErrorKindName(k.kind);
        DefineConstructor(realm, name, 1, k.body, k.body, prototype);
        prototype->Define(u"name"_s, Value::String(name), DontEnum);
        // Listed, so that the message of each error made from it is listed
        // too (a name hidden on a prototype stays hidden on what inherits it).
        prototype->Define(u"message"_s, Value::String(QString()), 0);
        if (k.kind == JsErrorKind::Error) {
            prototype->Define(u"description"_s, Value::String(QString()), DontEnum);
            prototype->Define(u"number"_s, Value::Number(0), DontEnum);
            realm.DefineNative(prototype, u"toString"_s, 0, &ErrorToString);
        }
    }
}

} // namespace engines::jscript
