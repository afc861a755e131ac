#pragma once

#include "debuggers/jdwp/JdwpIds.h"

#include <QString>
#include <QtGlobal>

class CJdwpReader;
class CJdwpWriter;

// JDWP value tags: the primitive kinds, void, and the reference kinds.
namespace JdwpTag {
inline constexpr char Byte = 'B';
inline constexpr char Char = 'C';
inline constexpr char Double = 'D';
inline constexpr char Float = 'F';
inline constexpr char Int = 'I';
inline constexpr char Long = 'J';
inline constexpr char Short = 'S';
inline constexpr char Boolean = 'Z';
inline constexpr char Void = 'V';
inline constexpr char Object = 'L';
inline constexpr char Array = '[';
inline constexpr char String = 's';
inline constexpr char Thread = 't';
inline constexpr char ThreadGroup = 'g';
inline constexpr char ClassLoader = 'l';
inline constexpr char ClassObject = 'c';
} // namespace JdwpTag

// The bytes a value of the tag takes on the wire without its tag; -1 for a
// tag JDWP does not define.
int JdwpValueSize(char tag) noexcept;
bool IsJdwpReferenceTag(char tag) noexcept;

// One value as a Java VM sent it: its tag, and either an object identifier
// (reference tags) or the primitive's bits in host order, sign-extended
// where the kind is signed. Any thread; plain data.
struct CJPDAValue {
    char tag = 0; // 0: nothing read yet
    CJPDAObjectID objectID;
    quint64 bits = 0;

    bool IsArray() const noexcept { return tag == JdwpTag::Array; }
    bool IsString() const noexcept { return tag == JdwpTag::String; }
    // A reference other than an array.
    bool IsObject() const noexcept { return IsJdwpReferenceTag(tag) && !IsArray(); }
    bool IsNullReference() const noexcept { return IsJdwpReferenceTag(tag) && objectID.IsNull(); }

    // The value of the given tag without a tag byte; false (and the value
    // left empty) when the packet ends first or the tag is unknown.
    bool ReadUntagged(CJdwpReader& reader, char valueTag);
    // A tag byte and its value.
    bool ReadTagged(CJdwpReader& reader);
    void WriteTagged(CJdwpWriter& writer) const;

    qint64 SignedBits() const noexcept;
    double AsDouble() const noexcept;
    float AsFloat() const noexcept;
};

// The text a variable's value shows: 0x41 - A for a char, 1.000000 for a
// float, "{...}" for an object, "[...]" for an array, empty for no value.
QString ValueText(const CJPDAValue& value);
// The text of one primitive element of an array, which also shows the bit
// pattern of the integral kinds ("0x       a - 10" for an int).
QString ArrayElementText(const CJPDAValue& value);
