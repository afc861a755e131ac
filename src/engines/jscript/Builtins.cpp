/*
 * Fills a new realm's global object with the built-ins and gives their groups shared helpers.
 * DefineConstructor ties a constructor, its prototype and its global name together. ThisOf and
 * ThisPrimitive check the `this` of a native method before its data is used.
 */
#include "engines/jscript/Builtins.h"

#include "engines/jscript/Functions.h"
#include "engines/jscript/Realm.h"

using namespace Qt::StringLiterals;

namespace engines::jscript {

void InstallBuiltins(Realm& realm)
{
    InstallObjectBuiltins(realm);
    InstallFunctionBuiltins(realm);
    InstallArrayBuiltins(realm);
    InstallStringBuiltins(realm);
    InstallNumberBuiltins(realm);
    InstallMathBuiltins(realm);
    InstallGlobalBuiltins(realm);
    InstallErrorBuiltins(realm);
    InstallDateBuiltins(realm);
    InstallRegExpBuiltins(realm);
    InstallJScriptBuiltins(realm);
}

Ref<JsObject> DefineConstructor(
    Realm& realm, const QString& name, int length, NativeBody call, NativeBody construct, JsObject* prototype)
{
    Ref<NativeFunction> constructor = realm.NewNative(name, length, call, construct);
    // Scripts can't replace a built-in constructor's `prototype`, while the `constructor` link
    // back stays writable and is merely hidden from enumeration.
    constructor->Define(u"prototype"_s, Value::Object(prototype), ReadOnly | DontEnum | DontDelete);
    prototype->Define(u"constructor"_s, Value::Object(constructor), DontEnum);
    realm.Global()->Define(name, Value::Object(constructor), DontEnum);
    return Ref<JsObject>(constructor.get());
}

JsObject* ThisOf(Realm& realm, const Value& thisValue, ObjectClass objectClass, JsError error)
{
    // Throw has to leave the function here, as the return below assumes an object.
    if (!thisValue.IsObject() || thisValue.AsObject()->Class() != objectClass)
        realm.Throw(error);
    return thisValue.AsObject();
}

Value ThisPrimitive(Realm& realm, const Value& thisValue, Kind kind, ObjectClass objectClass, JsError error)
{
    // A bare primitive passes as it is; anything else must be a wrapper of the class.
    if (thisValue.kind() == kind)
        return thisValue;
    return ThisOf(realm, thisValue, objectClass, error)->Primitive();
}

} // namespace engines::jscript
