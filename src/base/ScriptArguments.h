#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"

#include <QByteArrayView>
#include <QString>
#include <unordered_map>
#include <vector>

namespace platform {
class Archive;
}

// The one set of conversions every script member uses for its arguments:
// lenient ones with a default for optional arguments, strict ones that raise
// script error 1000 naming the parameter and the member, the ANSI-to-string
// steps, and the stored form of a VARIANT inside archives (project files,
// value stores, map files). Stateless apart from the registry of classes that
// stored values may hold; safe on any thread.
//
// A VARIANT of kind VT_EMPTY or VT_ERROR (also behind a reference) is a
// missing optional argument. Texts stay UTF-16 throughout: where the program
// used to squeeze a converted text into the ANSI code page, nothing is lost here.

// Lenient: the default when the argument is missing or does not convert.
int VariantToInt(const platform::Variant& value, int defaultValue);
bool VariantToBool(const platform::Variant& value, bool defaultValue);
QString VariantToString(const platform::Variant& value, const QString& defaultValue = QString());
QString VariantToText(const QString& defaultValue, const platform::Variant& value);
// The text only when the value already is a string (VT_BSTR), else the default.
QString VariantBstrToString(const platform::Variant& value, const QString& defaultValue = QString());

// Strict: raise script error 1000 with "Invalid parameter <n> in call to
// <method>" for a missing argument and "Cannot comvert parameter <n> in call
// to <method> to an integer" / "... to a string" for one that does not convert
// (texts kept exactly as scripts have always seen them).
int RequireIntParameter(const QString& method, const QString& parameter, const platform::Variant& value);
QString RequireStringParameter(
    const QString& parameter, const platform::Variant& value, const QString& method);
// The script object behind the argument when it is of the class or derived
// from it; otherwise raises "Invalid parameter <n> in call to <method>.
// Expected <class name without its first two letters> object."
platform::AutomationObject* RequireObjectParameter(const QString& parameter, const platform::Variant& value,
    const platform::RuntimeClass& runtimeClass, const QString& method);

// The program's script object behind VT_DISPATCH, VT_BYREF | VT_DISPATCH or
// VT_BYREF | VT_VARIANT (leading to VT_DISPATCH) when it is of the class or
// derived from it; null otherwise. Raises nothing. The object stays owned by
// the value's reference.
platform::AutomationObject* VariantToObject(
    const platform::Variant& value, const platform::RuntimeClass& runtimeClass);

template <class T>
T* VariantToObjectOf(const platform::Variant& value, const platform::RuntimeClass& runtimeClass)
{
    return static_cast<T*>(VariantToObject(value, runtimeClass));
}

// The object behind an object argument (also by reference) when it offers the
// interface T; null for every other kind of value, which is never asked.
template <class T> T* VariantToInterface(const platform::Variant& value)
{
    const platform::Variant& resolved = value.Resolved();
    if (resolved.Type() != platform::VT_DISPATCH
        && resolved.Type() != (platform::VT_BYREF | platform::VT_DISPATCH))
        return nullptr;
    return dynamic_cast<T*>(resolved.DispatchValue());
}

// ANSI text (UTF-8, or Windows-1252 when the bytes are not valid UTF-8) as a
// script string.
QString AnsiToBstr(QByteArrayView text);
void SetVariantFromAnsi(platform::Variant& value, QByteArrayView text);

// Objects already read from one archive, so that an object stored twice comes
// back as one object. One map per archive read; it holds a reference to each.
using LoadedObjectMap = std::unordered_map<const platform::Object*, platform::DispatchPtr>;

// Writes one stored VARIANT: the 16-bit kind and its value bytes. References
// are looked through; an object is written when it is one of the program's
// serialisable script objects, otherwise it is stored as no object; arrays
// are stored as their kind alone (they read back empty).
void StoreVariant(platform::Archive& archive, const platform::Variant& value);

// Reads one stored VARIANT into `value` (cleared first). An object is created
// only for a class registered with RegisterStoredValueClass; every length is
// checked against the bytes left. Damage raises platform::ArchiveException
// (the archive's reader turns it into a failed load), never a crash.
void LoadVariant(platform::Archive& archive, platform::Variant& value, LoadedObjectMap& objectMap);

// The script classes whose objects stored values may hold (lists, maps,
// associations, files ...). Classes register once at start-up or static
// initialisation; a stored object of any other class is refused as damage.
void RegisterStoredValueClass(const platform::RuntimeClass& runtimeClass);
std::vector<const platform::RuntimeClass*> StoredValueClasses();
// Narrows an archive about to be read to the stored value classes plus the
// caller's own classes, so that no other class is even constructed.
void AllowStoredValueClasses(
    platform::Archive& archive, std::vector<const platform::RuntimeClass*> extraClasses = {});
