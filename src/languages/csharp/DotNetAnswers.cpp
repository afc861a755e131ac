/*
 * Turns the helper's tab-separated answer into completion entries, or into the type text of one
 * member. Both paths split a line with ParseMember, which leaves the kind at 0 when fields are
 * missing, so that such a line matches no member kind and is passed over. For the list,
 * reflection's attributes word is first mapped to modifier bits, which are then tested against the
 * filter's include and exclude masks. Entries are appended in the order of the lines.
 */
#include "languages/csharp/DotNetAnswers.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Member kinds of reflection.
constexpr int ConstructorMember = 1;
constexpr int EventMember = 2;
constexpr int FieldMember = 4;
constexpr int MethodMember = 8;
constexpr int PropertyMember = 16;

// A method's attribute for accessors and operators (get_Out, op_Equality):
// C# reaches them only through their property, event or operator.
constexpr int SpecialNameAttribute = 0x0800;

// The filter and the listed members use these bits, which differ from reflection's: static is 0x20
// here but 0x10 in the attributes word, where AccessBits translates it.
constexpr unsigned PrivateBit = 0x10;
constexpr unsigned InternalBit = 0x08;
constexpr unsigned StaticBit = 0x20;
constexpr unsigned ProtectedBit = 0x04;

// The modifier bits of a reflected member's attributes word.
unsigned AccessBits(int attributes)
{
    // The masks overlap, so one attribute can set several bits: 0x16 gives InternalBit, StaticBit
    // and ProtectedBit, together 0x2C.
    unsigned bits = 0;
    if (attributes & 0x01)
        bits |= PrivateBit;
    if (attributes & 0x05)
        bits |= InternalBit;
    if (attributes & 0x10)
        bits |= StaticBit;
    if (attributes & 0x06)
        bits |= ProtectedBit;
    return bits;
}

bool Passes(unsigned bits, unsigned include, unsigned exclude)
{
    // One included bit is enough, but one excluded bit rejects. Bits of 0 never pass, nor does
    // anything when the include mask is 0.
    return (bits & include) != 0 && (bits & exclude) == 0;
}

QString AfterLastDot(const QString& text)
{
    // Without a dot lastIndexOf gives -1, so the text is taken from 0, whole.
    return text.mid(text.lastIndexOf(u'.') + 1);
}

// A member's "type name" text split at its first blank: name + " : " + type.
QString NameColonType(const QString& text)
{
    // "Int32 Length" becomes "Length : Int32"; a text without a blank is taken as a name with an
    // empty type.
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        return text + u" : "_s;
    return text.mid(blank + 1) + u" : "_s + text.left(blank);
}

// One member line of the helper: kind, attributes, text, parameters.
struct ReflectedMember {
    int kind = 0;
    int attributes = 0;
    QString text;
    QString parameters; // "Int32 startIndex, String value"
};

ReflectedMember ParseMember(const QByteArray& line)
{
    const QList<QByteArray> fields = line.split('\t');
    ReflectedMember member;
    if (fields.size() < 5)
        return member;
    member.kind = fields[1].toInt();
    member.attributes = fields[2].toInt();
    member.text = QString::fromUtf8(fields[3]);
    QStringList parameters;
    // Type and name pairs start at field 5, after the count in field 4, which is not consulted:
    // the fields present decide. "System.Int32" and "startIndex" give "Int32 startIndex", and a
    // type without its name is dropped.
    for (qsizetype i = 5; i + 1 < fields.size(); i += 2)
        parameters.append(
            AfterLastDot(QString::fromUtf8(fields[i])) + u' ' + QString::fromUtf8(fields[i + 1]));
    member.parameters = parameters.join(u", "_s);
    return member;
}

} // namespace

void AppendAnsweredMembers(const QList<QByteArray>& lines, const QString& typeName,
    const CSharpMemberFilter& filter, std::vector<DotNetMember>& result)
{
    const QString shortName = AfterLastDot(typeName);
    // Events and properties are judged by this flag instead of their bits, because the helper
    // sends 0 as their attributes and Passes would reject them all.
    const bool wantEvents = (filter.include & ProtectedBit) && !(filter.exclude & ProtectedBit);
    for (const QByteArray& line : lines) {
        // The base type is listed as "super" whatever the access masks say; 5 is the length of the
        // prefix with its tab.
        if (line.startsWith("base\t")) {
            if (filter.wantMethods || filter.wantFields)
                result.push_back(
                    { u"super"_s, u" superclass "_s + QString::fromUtf8(line.mid(5)), ProtectedBit });
            continue;
        }
        const ReflectedMember member = ParseMember(line);
        const unsigned bits = AccessBits(member.attributes);
        const bool passes = Passes(bits, filter.include, filter.exclude);
        switch (member.kind) {
        case EventMember:
            if (filter.wantMethods && wantEvents)
                result.push_back({ u"method"_s, NameColonType(member.text), ProtectedBit });
            break;
        case FieldMember:
            if (filter.wantFields && passes)
                result.push_back({ u"field"_s, NameColonType(member.text), bits });
            break;
        case PropertyMember:
            if ((filter.wantFields || filter.wantMethods) && wantEvents)
                result.push_back({ u"field"_s, NameColonType(member.text), ProtectedBit });
            break;
        case ConstructorMember:
            // The entry is built from the short type name, as in "StringBuilder(Int32 capacity)",
            // since reflection calls a constructor ".ctor".
            if (filter.wantConstructors && passes)
                result.push_back({ u"constructor"_s, shortName + u'(' + member.parameters + u')', bits });
            break;
        case MethodMember:
            if (filter.wantMethods && passes && !(member.attributes & SpecialNameAttribute)) {
                // In "System.String Trim()" the blank is at 13 and the parenthesis at 18, so the
                // name is the 4 characters from 14 and the return type is shortened to "String".
                // The parameters come from the separate fields, which carry names.
                const qsizetype blank = member.text.indexOf(u' ');
                const qsizetype open = member.text.indexOf(u'(', blank + 1);
                const QString name = member.text.mid(blank + 1, open < 0 ? -1 : open - blank - 1);
                // With no blank the index is -1, and left(-1) would return the whole text; the max
                // makes the return type empty instead.
                const QString returnType = AfterLastDot(member.text.left(std::max<qsizetype>(blank, 0)));
                result.push_back(
                    { u"method"_s, name + u'(' + member.parameters + u") : "_s + returnType, bits });
            }
            break;
        default:
            break;
        }
    }
}

QString AnsweredMemberType(const QList<QByteArray>& lines, const QString& memberName)
{
    // The first member with the name decides, so overloads give the type of the one listed first.
    // A "base" line has too few fields and is skipped through its kind of 0.
    for (const QByteArray& line : lines) {
        const ReflectedMember member = ParseMember(line);
        if (member.kind != FieldMember && member.kind != PropertyMember && member.kind != MethodMember)
            continue;
        // "Int32 Length", "System.String Trim()": the type, then the name.
        const qsizetype blank = member.text.indexOf(u' ');
        const qsizetype open = member.text.indexOf(u'(', blank + 1);
        if (blank < 0 || member.text.mid(blank + 1, open < 0 ? -1 : open - blank - 1) != memberName)
            continue;
        // The namespace stays on, unlike in the completion entries.
        return member.text.left(blank);
    }
    return {};
}
