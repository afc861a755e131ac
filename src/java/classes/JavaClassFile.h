#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// One constant of a class's pool. Only what the questions below need is
// kept: the tag, the one or two indexes of a reference constant, the bytes of
// a Utf8 constant and the value of a number constant.
struct CClassConstant {
    std::uint8_t m_tag = 0; // 0 in slot 0 and in the slot after a Long or a Double
    std::uint16_t m_first = 0; // name, string or class index
    std::uint16_t m_second = 0; // name-and-type or descriptor index
    std::uint64_t m_value = 0; // Integer, Float, Long and Double as their bytes stand
    QByteArray m_bytes; // Utf8 (and pre-release Unicode) bytes
};

// One attribute: its name index and its data bytes.
struct CClassAttribute {
    std::uint16_t m_nameIndex = 0;
    QByteArray m_data;
};

// A field or a method; both have the same layout.
struct CClassMember {
    std::uint16_t m_accessFlags = 0;
    std::uint16_t m_nameIndex = 0;
    std::uint16_t m_descriptorIndex = 0;
    std::vector<CClassAttribute> m_attributes;
};

// A member of a class as the completion and class lookups list it: its text
// ("count : int", "indexOf(int, int) : int"), its kind ("field", "method",
// "constructor" or "super"), its modifier bits (JavaModifier) and, for a
// member read from a source, its place there (line from 0, character in
// UTF-16 units; -1 for a compiled class's member).
struct CJavaMemberToken {
    QString m_text;
    QString m_type;
    int m_attributes = 0;
    int m_line = -1;
    int m_character = -1;

    bool operator==(const CJavaMemberToken&) const = default;
};

// Which members ListMembers lists.
struct CJavaMemberFilter {
    int include = 0; // modifier bits; a member with bits sharing none of these is left out
    int exclude = 0; // a member with any of these bits is left out
    bool fields = true;
    bool methods = true;
    bool constructors = true;
};

// A compiled Java class read into memory for the questions the Java services
// ask of it: its names, its source file, a member's type, which class holds
// code for a line, and its members for completion. The bytes come from
// anywhere (a class path, an archive): every count and length is checked
// against what is left, every constant index against the pool, and a class
// that is cut short, has an unknown constant or a bad magic stays unloaded.
// Every question answers nothing for an unloaded class. Read once, then
// read-only: any thread may ask.
class CJavaClassFile {
public:
    static constexpr std::uint32_t Magic = 0xCAFEBABE;

    // Reads the whole class; the loaded flag.
    bool Read(QByteArrayView bytes);
    bool ReadFile(const QString& path);
    bool IsLoaded() const noexcept { return m_loaded; }

    // The class's own name with '.' separators (java.lang.String).
    QString GetClassName() const;
    // The same name with '/' separators, a relative path without extension.
    QString GetClassPathName() const;
    // The name before its last '.', empty for a class without a package.
    QString GetPackageName() const;
    QString GetSuperClassName() const;
    QStringList GetInterfaceNames() const;
    std::optional<QString> GetSourceFileName() const;
    // The type of the first field, else the first method, of that name
    // (empty for a method returning void).
    std::optional<QString> GetMemberType(const QString& name) const;
    // The class's name when one of its methods has code on that line.
    std::optional<QString> FindClassForLine(int line) const;
    std::vector<CJavaMemberToken> ListMembers(
        const QString& className, const CJavaMemberFilter& filter) const;

    std::uint32_t Version() const noexcept { return m_version; }
    const std::vector<CClassMember>& Fields() const noexcept { return m_fields; }
    const std::vector<CClassMember>& Methods() const noexcept { return m_methods; }
    // The text of a Utf8 constant; empty for any other index.
    QString Utf8(int index) const;

private:
    const CClassConstant* Constant(int index) const noexcept;
    // The name a Class constant names, with '/' separators.
    std::optional<QString> ClassNameAt(int index) const;
    bool NameIs(std::uint16_t nameIndex, QByteArrayView name) const;

    std::uint32_t m_magic = 0;
    std::uint32_t m_version = 0; // minor version in the high half, major in the low
    std::vector<CClassConstant> m_constants; // slot i holds constant i; slot 0 is a placeholder
    std::uint16_t m_accessFlags = 0;
    std::uint16_t m_thisClass = 0;
    std::uint16_t m_superClass = 0; // 0: no superclass
    std::vector<std::uint16_t> m_interfaces;
    std::vector<CClassMember> m_fields;
    std::vector<CClassMember> m_methods;
    std::vector<CClassAttribute> m_attributes;
    bool m_loaded = false;
};

// The Java type name of a field descriptor, or of the result of a method
// descriptor ([[Ljava/lang/String; gives java.lang.String[][], (I)V nothing).
QString JavaTypeName(QByteArrayView descriptor);
// A method descriptor's parameters (and result, unless for a constructor) as
// Java text: (int, java.lang.String, byte[]) : void.
QString JavaSignatureText(QByteArrayView descriptor, bool constructor);
// The class-file access bits as modifier bits: public, private, protected, static.
int JavaModifierBits(std::uint16_t accessFlags) noexcept;
