#pragma once

#include "engines/jscript/JScriptErrors.h"
#include "engines/jscript/Object.h"

#include <QString>

namespace engines::jscript {

// The built-in objects, one group per file; InstallBuiltins makes them all
// on a new realm's global object.
void InstallBuiltins(Realm& realm);
void InstallObjectBuiltins(Realm& realm);
void InstallFunctionBuiltins(Realm& realm);
void InstallArrayBuiltins(Realm& realm);
void InstallStringBuiltins(Realm& realm);
void InstallNumberBuiltins(Realm& realm);
void InstallMathBuiltins(Realm& realm);
void InstallGlobalBuiltins(Realm& realm);
void InstallErrorBuiltins(Realm& realm);
void InstallDateBuiltins(Realm& realm);
void InstallRegExpBuiltins(Realm& realm);
void InstallJScriptBuiltins(Realm& realm);

// Helpers the groups share.
using NativeBody = Value (*)(Realm&, const Value&, Args);
// A constructor on the global object with its prototype linked both ways.
Ref<JsObject> DefineConstructor(Realm& realm, const QString& name, int length, NativeBody call,
    NativeBody construct, JsObject* prototype);
// `this` as an object of a class, else the error.
JsObject* ThisOf(Realm& realm, const Value& thisValue, ObjectClass objectClass, JsError error);
// The primitive a Boolean, Number or String wrapper (or the value itself) holds.
Value ThisPrimitive(Realm& realm, const Value& thisValue, Kind kind, ObjectClass objectClass, JsError error);
// Work in proportion to a length past MaxWorkLength (an array method's
// elements, apply's arguments) raises "Out of memory" rather than running for
// hours over a sparse array of billions of elements or taking the memory.
inline constexpr std::uint32_t MaxWorkLength = 1u << 27;
void RequireWork(Realm& realm, std::uint64_t length);

} // namespace engines::jscript
