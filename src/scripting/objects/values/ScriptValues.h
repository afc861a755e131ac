#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace platform {
class Archive;
}

// What the value collections (lists, arrays, maps) share: how a value is kept,
// how a script compare function is called during a sort, and how program
// objects inside a list take part in its built-in order and its find and
// filter. Any thread.

// The value as a collection keeps it: references to a script's variables are
// looked through (an object reference becomes the object), so nothing kept
// points into a script's storage.
platform::Variant StoredCopy(const platform::Variant& value);

// A script compare function's answer for (a, b): the function's default member
// called with copies of a and b. Raises script error 1000 with the texts
// scripts have always seen when the call fails, returns nothing or returns
// something that is not a number.
int CallCompareFunction(platform::Dispatch& function, const platform::Variant& a, const platform::Variant& b);

// A program object kept in lists: its place in the built-in order against
// another object of its own class, and the text find and filter match.
// Implemented by the value classes that the built-in order knows (association,
// token, file, smart key, window).
class IListOrdered {
public:
    virtual ~IListOrdered() = default;
    // Below, at or above 0 as this object sorts before, with or after `other`,
    // which is of the same class.
    virtual int ListCompare(const platform::AutomationObject& other) const = 0;
    // The text find and filter match; empty when the object has none.
    virtual QString ListMatchText() const = 0;
};

// The list's built-in order: two strings without regard to case, two objects
// of one class that knows its order, and every other pair equal.
int CompareListValues(const platform::Variant& a, const platform::Variant& b);
// The string form find and filter match: a string's text, an ordered object's
// match text, and empty for everything else.
QString ListMatchText(const platform::Variant& value);

// A 32-bit count of stored items, refused as damage when that many items of
// at least `minimumItemSize` bytes cannot fit in the bytes left.
quint32 ReadStoredCount(platform::Archive& archive, qsizetype minimumItemSize);
