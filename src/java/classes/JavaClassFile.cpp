/*
 * Parses a compiled class into a constant pool, members and raw attributes, then answers questions
 * by following indexes through that pool. Read must succeed first: it sets m_loaded as its last
 * step, and Constant refuses every index until then, so the name lookups built on it find nothing
 * in a half-read class. Attribute data is kept as bytes and decoded only when GetSourceFileName or
 * FindClassForLine asks. The free functions at the end turn descriptors and access flags into the
 * text and modifier bits that ListMembers puts in its tokens.
 */
#include "java/classes/JavaClassFile.h"

#include "java/classes/BigEndianReader.h"
#include "java/classes/ModifiedUtf8.h"
#include "java/parser/JavaModifiers.h"

#include <QFile>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// These numbers are the class-file format's own and are compared with bytes from the file, so they
// cannot be renumbered.
enum ConstantTag : std::uint8_t {
    TagUtf8 = 1,
    TagUnicode = 2,
    TagInteger = 3,
    TagFloat = 4,
    TagLong = 5,
    TagDouble = 6,
    TagClass = 7,
    TagString = 8,
    TagFieldref = 9,
    TagMethodref = 10,
    TagInterfaceMethodref = 11,
    TagNameAndType = 12,
    TagMethodHandle = 15,
    TagMethodType = 16,
    TagDynamic = 17,
    TagInvokeDynamic = 18,
    TagModule = 19,
    TagPackage = 20,
};

// Reads one constant's payload; false for a tag the format does not know.
bool ReadConstant(CBigEndianReader& in, CClassConstant& constant)
{
    switch (constant.m_tag) {
    case TagUtf8:
        constant.m_bytes = in.Bytes(in.U16());
        return true;
    case TagUnicode:
        constant.m_bytes = in.Bytes(qsizetype(in.U16()) * 2);
        return true;
    case TagInteger:
    case TagFloat:
        constant.m_value = in.U32();
        return true;
    case TagLong:
    case TagDouble:
        // The high half comes first in the file. Two statements fix the order of the reads, which
        // a single expression with two U32 calls would leave open. Halves of 1 and 2 give
        // 0x0000000100000002.
        constant.m_value = std::uint64_t(in.U32()) << 32;
        constant.m_value |= in.U32();
        return true;
    case TagClass:
    case TagString:
    case TagMethodType:
    case TagModule:
    case TagPackage:
        constant.m_first = in.U16();
        return true;
    case TagFieldref:
    case TagMethodref:
    case TagInterfaceMethodref:
    case TagNameAndType:
    case TagDynamic:
    case TagInvokeDynamic:
        constant.m_first = in.U16();
        constant.m_second = in.U16();
        return true;
    case TagMethodHandle:
        in.U8(); // the reference kind
        constant.m_first = in.U16();
        return true;
    // A constant's length follows only from its tag, so after an unknown tag there is no way to
    // find the next constant and the whole read has to stop.
    default:
        return false;
    }
}

std::vector<CClassAttribute> ReadAttributes(CBigEndianReader& in)
{
    const int count = in.U16();
    std::vector<CClassAttribute> attributes;
    // The count comes from the file, so the loop also ends when the bytes run out. The record
    // being read at that moment is still added, which is why callers must check Failed before they
    // use the result.
    for (int i = 0; i < count && !in.Failed(); ++i) {
        CClassAttribute attribute;
        attribute.m_nameIndex = in.U16();
        attribute.m_data = in.Bytes(in.U32());
        attributes.push_back(std::move(attribute));
    }
    return attributes;
}

std::vector<CClassMember> ReadMembers(CBigEndianReader& in)
{
    const int count = in.U16();
    std::vector<CClassMember> members;
    for (int i = 0; i < count && !in.Failed(); ++i) {
        CClassMember member;
        member.m_accessFlags = in.U16();
        member.m_nameIndex = in.U16();
        member.m_descriptorIndex = in.U16();
        // The attributes must be consumed here even if nobody asks for them, because the next
        // member starts right after them.
        member.m_attributes = ReadAttributes(in);
        members.push_back(std::move(member));
    }
    return members;
}

QString BaseTypeName(char c)
{
    switch (c) {
    case 'B':
        return u"byte"_s;
    case 'C':
        return u"char"_s;
    case 'D':
        return u"double"_s;
    case 'F':
        return u"float"_s;
    case 'I':
        return u"int"_s;
    case 'J':
        return u"long"_s;
    case 'S':
        return u"short"_s;
    case 'Z':
        return u"boolean"_s;
    // 'V' ends up here too. The empty name is what makes JavaTypeName return nothing for a void
    // method, and JavaSignatureText handles 'V' itself.
    default:
        return {};
    }
}

// The class name of an 'L' descriptor at `at` (pointing after the 'L'),
// with '.' separators; `at` moves past the ';' (or to the end when missing).
QString ClassTypeName(QByteArrayView descriptor, qsizetype& at)
{
    qsizetype end = descriptor.indexOf(';', at);
    if (end < 0)
        end = descriptor.size();
    QString name = FromModifiedUtf8(descriptor.sliced(at, end - at));
    name.replace(u'/', u'.');
    // Without a ';' this is one past the size, so callers must test the position with '<' rather
    // than for equality.
    at = end + 1;
    return name;
}

} // namespace

bool CJavaClassFile::Read(QByteArrayView bytes)
{
    // Use a fresh object for each class: m_interfaces is appended to and never cleared.
    Q_ASSERT(!m_loaded);
    CBigEndianReader in(bytes);
    m_magic = in.U32();
    // One read takes in both version numbers: minor 0 and major 52 give 0x00000034.
    m_version = in.U32();
    const int constantCount = in.U16();
    if (in.Failed() || m_magic != Magic || constantCount <= 0)
        return false;

    // The stored count is one more than the highest index, so a count of 16 means constants 1 to
    // 15. Keeping slot 0 lets an index from the file be used directly as a position.
    m_constants.assign(std::size_t(constantCount), CClassConstant {});
    for (int index = 1; index < constantCount; ++index) {
        CClassConstant& constant = m_constants[std::size_t(index)];
        // ReadConstant returns true even when its payload was cut short. That shows up in the
        // Failed check after the next tag or in the one at the end, which relies on Failed staying
        // set.
        constant.m_tag = in.U8();
        if (in.Failed() || !ReadConstant(in, constant))
            return false;
        // Long and Double take two slots; the second stays a placeholder.
        if (constant.m_tag == TagLong || constant.m_tag == TagDouble)
            ++index;
    }
    m_accessFlags = in.U16();
    m_thisClass = in.U16();
    m_superClass = in.U16();
    const int interfaceCount = in.U16();
    for (int i = 0; i < interfaceCount && !in.Failed(); ++i)
        m_interfaces.push_back(in.U16());
    m_fields = ReadMembers(in);
    m_methods = ReadMembers(in);
    m_attributes = ReadAttributes(in);
    // Bytes left over after the last attribute are not treated as an error.
    m_loaded = !in.Failed();
    return m_loaded;
}

bool CJavaClassFile::ReadFile(const QString& path)
{
    QFile file(path);
    // A class file is small; a file far beyond any class is not read whole.
    constexpr qint64 MaxClassBytes = qint64(1) << 28;
    // The limit comes to 256 MiB and is tested before readAll allocates anything.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxClassBytes)
        return false;
    return Read(file.readAll());
}

const CClassConstant* CJavaClassFile::Constant(int index) const noexcept
{
    // Slot 0 exists but is refused, because the format uses index 0 for "none". A class whose
    // m_superClass is 0 gets its empty superclass name this way.
    if (!m_loaded || index <= 0 || std::size_t(index) >= m_constants.size())
        return nullptr;
    return &m_constants[std::size_t(index)];
}

QString CJavaClassFile::Utf8(int index) const
{
    const CClassConstant* constant = Constant(index);
    return constant && constant->m_tag == TagUtf8 ? FromModifiedUtf8(constant->m_bytes) : QString();
}

bool CJavaClassFile::NameIs(std::uint16_t nameIndex, QByteArrayView name) const
{
    const CClassConstant* constant = Constant(nameIndex);
    // The raw bytes are compared without decoding, so the name passed in must already be modified
    // UTF-8. Plain ASCII literals such as "Code" are.
    return constant && constant->m_tag == TagUtf8 && constant->m_bytes == name;
}

std::optional<QString> CJavaClassFile::ClassNameAt(int index) const
{
    const CClassConstant* constant = Constant(index);
    if (!constant || constant->m_tag != TagClass)
        return std::nullopt;
    // A class name takes two steps: the Class constant holds the index of a Utf8 constant, which
    // holds the text. Both tags are checked because an index from the file may point at a constant
    // of another kind.
    const CClassConstant* name = Constant(constant->m_first);
    if (!name || name->m_tag != TagUtf8)
        return std::nullopt;
    return FromModifiedUtf8(name->m_bytes);
}

QString CJavaClassFile::GetClassName() const
{
    return ClassNameAt(m_thisClass).value_or(QString()).replace(u'/', u'.');
}

QString CJavaClassFile::GetClassPathName() const
{
    return ClassNameAt(m_thisClass).value_or(QString());
}

QString CJavaClassFile::GetPackageName() const
{
    const QString name = GetClassName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.left(dot);
}

QString CJavaClassFile::GetSuperClassName() const
{
    return ClassNameAt(m_superClass).value_or(QString()).replace(u'/', u'.');
}

QStringList CJavaClassFile::GetInterfaceNames() const
{
    QStringList names;
    if (!m_loaded)
        return names;
    for (std::uint16_t index : m_interfaces) {
        // An index that does not lead to a class name is left out, so the result can be shorter
        // than m_interfaces.
        if (std::optional<QString> name = ClassNameAt(index))
            names << name->replace(u'/', u'.');
    }
    return names;
}

std::optional<QString> CJavaClassFile::GetSourceFileName() const
{
    if (!m_loaded)
        return std::nullopt;
    for (const CClassAttribute& attribute : m_attributes) {
        if (!NameIs(attribute.m_nameIndex, "SourceFile"))
            continue;
        // The data is just the index of a Utf8 constant. The first attribute of this name decides:
        // if it is malformed, the answer is nothing and later attributes are not tried.
        CBigEndianReader in(attribute.m_data);
        const int index = in.U16();
        const CClassConstant* name = Constant(index);
        if (in.Failed() || !name || name->m_tag != TagUtf8)
            return std::nullopt;
        return FromModifiedUtf8(name->m_bytes);
    }
    return std::nullopt;
}

std::optional<QString> CJavaClassFile::GetMemberType(const QString& name) const
{
    if (!m_loaded)
        return std::nullopt;
    // Encoding the wanted name once lets NameIs compare bytes for each member instead of decoding
    // every name.
    const QByteArray wanted = ToModifiedUtf8(name);
    for (const std::vector<CClassMember>* members : { &m_fields, &m_methods }) {
        for (const CClassMember& member : *members) {
            if (NameIs(member.m_nameIndex, wanted)) {
                const CClassConstant* descriptor = Constant(member.m_descriptorIndex);
                // A member that is found but has an unusable descriptor gives an empty string, the
                // same as a void method; nullopt means that no member has the name.
                return descriptor && descriptor->m_tag == TagUtf8 ? JavaTypeName(descriptor->m_bytes)
                                                                  : QString();
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> CJavaClassFile::FindClassForLine(int line) const
{
    if (!m_loaded)
        return std::nullopt;
    for (const CClassMember& method : m_methods) {
        const auto code = std::find_if(method.m_attributes.begin(), method.m_attributes.end(),
            [this](const CClassAttribute& attribute) { return NameIs(attribute.m_nameIndex, "Code"); });
        // Abstract and native methods have no code and are passed over.
        if (code == method.m_attributes.end())
            continue;
        // The attributes nested in the code follow the byte code and the
        // exception table.
        CBigEndianReader in(code->m_data);
        // Four bytes of stack and local-variable limits come before the code length. After the
        // byte code stands a count of exception-table entries of eight bytes each, so 3 entries
        // mean 24 bytes to skip.
        in.Skip(4);
        const std::uint32_t codeLength = in.U32();
        in.Skip(qsizetype(codeLength));
        in.Skip(qsizetype(in.U16()) * 8);
        const std::vector<CClassAttribute> nested = ReadAttributes(in);
        // Damaged code rules out only this method; a later one can still match.
        if (in.Failed())
            continue;
        const auto table
            = std::find_if(nested.begin(), nested.end(), [this](const CClassAttribute& attribute) {
                  return NameIs(attribute.m_nameIndex, "LineNumberTable");
              });
        if (table == nested.end())
            continue;
        CBigEndianReader entries(table->m_data);
        const int count = entries.U16();
        for (int i = 0; i < count && !entries.Failed(); ++i) {
            entries.U16(); // the start pc
            // Failed is tested after the read, so a value from an entry that was cut short cannot
            // count as a match. Only lines named in the table match, so a blank or comment line
            // normally finds nothing.
            if (entries.U16() == line && !entries.Failed())
                return GetClassName();
        }
    }
    return std::nullopt;
}

std::vector<CJavaMemberToken> CJavaClassFile::ListMembers(
    const QString& className, const CJavaMemberFilter& filter) const
{
    std::vector<CJavaMemberToken> tokens;
    if (!m_loaded)
        return tokens;
    // "java.util.ArrayList" gives "ArrayList". Without a '.', lastIndexOf returns -1 and the whole
    // name is kept.
    const QString simpleName = className.mid(className.lastIndexOf(u'.') + 1);
    if (filter.fields || filter.methods) {
        // The superclass and interface entries do not go through the listed test below, so the
        // include and exclude bits have no effect on them.
        const QString super = GetSuperClassName();
        if (!super.isEmpty())
            tokens.push_back({ u" superclass "_s + super, u"super"_s, JavaModifier::Public });
        for (const QString& name : GetInterfaceNames())
            tokens.push_back({ u" interface "_s + name, u"super"_s, JavaModifier::Public });
    }
    const auto listed = [&filter](int bits) {
        // A member with no bits, which is package-private and not static, passes whatever the
        // filter says. Otherwise one shared include bit is enough, but exclude wins: a public
        // static method is dropped when include has Public and exclude has Static.
        return (bits == 0 || (bits & filter.include) != 0) && (bits & filter.exclude) == 0;
    };
    const auto descriptorOf = [this](const CClassMember& member) {
        const CClassConstant* constant = Constant(member.m_descriptorIndex);
        return constant && constant->m_tag == TagUtf8 ? constant->m_bytes : QByteArray();
    };
    if (filter.fields) {
        for (const CClassMember& field : m_fields) {
            const int bits = JavaModifierBits(field.m_accessFlags);
            if (listed(bits))
                tokens.push_back({ Utf8(field.m_nameIndex) + u" : "_s + JavaTypeName(descriptorOf(field)),
                    u"field"_s, bits });
        }
    }
    bool anyConstructor = false;
    if (filter.methods || filter.constructors) {
        for (const CClassMember& method : m_methods) {
            const int bits = JavaModifierBits(method.m_accessFlags);
            const QString name = Utf8(method.m_nameIndex);
            const bool constructor = name == u"<init>";
            // "<clinit>" is the class's static initializer, which Java code cannot call.
            // Constructors and other methods share m_methods, so each is checked against its own
            // filter switch.
            if (name == u"<clinit>" || !listed(bits)
                || (constructor ? !filter.constructors : !filter.methods))
                continue;
            anyConstructor = anyConstructor || constructor;
            tokens.push_back(
                { (constructor ? simpleName : name) + JavaSignatureText(descriptorOf(method), constructor),
                    constructor ? u"constructor"_s : u"method"_s, bits });
        }
    }
    if (filter.constructors && !anyConstructor && className.contains(u'.'))
        tokens.push_back({ simpleName + u"()"_s, u"constructor"_s, JavaModifier::Public });
    return tokens;
}

QString JavaTypeName(QByteArrayView descriptor)
{
    qsizetype at = 0;
    if (descriptor.startsWith('(')) {
        const qsizetype close = descriptor.indexOf(')');
        // Skipping past ')' leaves only the result type. If the ')' is missing, nothing is left to
        // read and the name stays empty.
        at = close < 0 ? descriptor.size() : close + 1;
    }
    QString name;
    QString suffix;
    // The descriptor puts '[' before the element type and Java puts "[]" after it, so the brackets
    // are collected separately: "[[I" gathers "[][]", then reads "int" and returns "int[][]".
    while (at < descriptor.size()) {
        const char c = descriptor[at++];
        if (c == '[')
            suffix += u"[]"_s;
        else if (c == 'L')
            name += ClassTypeName(descriptor, at);
        else
            name += BaseTypeName(c);
    }
    return name + suffix;
}

QString JavaSignatureText(QByteArrayView descriptor, bool constructor)
{
    QString text;
    QString suffix;
    bool inParameters = false;
    qsizetype at = 0;
    // Runs after each complete type, adding its pending brackets and then a comma if another
    // parameter follows. For (I[B)V, "int" is followed by '[' and gets ", "; "byte" gets "[]" and
    // no comma because ')' is next, which gives "(int, byte[]) : void".
    const auto typeWritten = [&] {
        text += suffix;
        suffix.clear();
        if (inParameters && at < descriptor.size() && descriptor[at] != ')')
            text += u", "_s;
    };
    while (at < descriptor.size()) {
        const char c = descriptor[at++];
        switch (c) {
        case '(':
            text += u'(';
            inParameters = true;
            break;
        case ')':
            inParameters = false;
            // A constructor's text ends at the ')', so the 'V' that follows in its descriptor is
            // dropped below as well.
            text += constructor ? u")"_s : u") : "_s;
            break;
        case '[':
            suffix += u"[]"_s;
            break;
        case 'L':
            text += ClassTypeName(descriptor, at);
            typeWritten();
            break;
        case 'V':
            if (!constructor)
                text += u"void"_s;
            break;
        default:
            // An unknown character has no base name and is skipped without adding text or a comma.
            if (const QString base = BaseTypeName(c); !base.isEmpty()) {
                text += base;
                typeWritten();
            }
            break;
        }
    }
    return text;
}

int JavaModifierBits(std::uint16_t accessFlags) noexcept
{
    // Flags other than these four are dropped: 0x0019, public static final, gives Public and
    // Static. A package-private final member therefore gives 0, which ListMembers treats as having
    // no modifiers.
    int bits = 0;
    if (accessFlags & 0x0001)
        bits |= JavaModifier::Public;
    if (accessFlags & 0x0002)
        bits |= JavaModifier::Private;
    if (accessFlags & 0x0004)
        bits |= JavaModifier::Protected;
    if (accessFlags & 0x0008)
        bits |= JavaModifier::Static;
    return bits;
}
