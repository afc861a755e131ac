/*
 * Collects the members of one class while a C# parse runs, each with its display text, kind,
 * modifier bits and place. The Begin and End calls of classes, interfaces and structs keep
 * m_openTypes as a stack, and m_inClass tells whether its innermost entry has the name asked for.
 * The field, method and constructor calls read that state, normalize the modifiers, test them
 * against the filter and append to m_result. They answer true even for a member that is left out,
 * since false would stop the parse.
 */
#include "languages/csharp/CSharpMembersListener.h"

#include "platform/grammar/ParseToken.h"

using namespace Qt::StringLiterals;

CCSharpMembersListener::CCSharpMembersListener(QString className, QByteArray text, CSharpMemberFilter filter)
    : CCSharpParseListener(std::move(text))
    , m_className(std::move(className))
    , m_filter(filter)
{
}

void CCSharpMembersListener::OpenType(const CParseToken& name, bool isInterface)
{
    m_openTypes.push_back({ RecordText(name), isInterface });
    // Only the simple name is compared, so two classes of that name in different namespaces both
    // count.
    m_inClass = m_openTypes.back().name == m_className;
}

void CCSharpMembersListener::CloseType()
{
    if (!m_openTypes.empty())
        m_openTypes.pop_back();
    // The enclosing type is current again: once a class B nested in A has closed, further members
    // of A are listed if A is the class asked for.
    m_inClass = !m_openTypes.empty() && m_openTypes.back().name == m_className;
}

bool CCSharpMembersListener::BeginClass(const CParseToken& name, unsigned, std::span<const CParseToken>)
{
    OpenType(name, false);
    return true;
}

bool CCSharpMembersListener::BeginInterface(const CParseToken& name, unsigned, std::span<const CParseToken>)
{
    OpenType(name, true);
    return true;
}

bool CCSharpMembersListener::BeginStruct(const CParseToken& name, unsigned, std::span<const CParseToken>)
{
    OpenType(name, false);
    return true;
}

void CCSharpMembersListener::EndClass(const CParseToken&)
{
    CloseType();
}

void CCSharpMembersListener::EndInterface(const CParseToken&)
{
    CloseType();
}

void CCSharpMembersListener::EndStruct(const CParseToken&)
{
    CloseType();
}

unsigned CCSharpMembersListener::NormalizeModifiers(unsigned modifiers) const noexcept
{
    using namespace CSharpModifier;
    // A member of an interface has no access of its own; one of a class
    // declared inside an interface has.
    if (!m_openTypes.empty() && m_openTypes.back().isInterface)
        return 0;
    // Static alone (0x0020) becomes 0x0030, while Public | Static (0x0022) stays as it is.
    if (!(modifiers & (Public | Protected | Private)))
        modifiers |= Private;
    return modifiers;
}

bool CCSharpMembersListener::Passes(unsigned bits) const noexcept
{
    // An excluded bit outweighs an included one: Public | Static fails when Static is excluded,
    // even if Public is included.
    return !(bits & m_filter.exclude) && (bits & m_filter.include);
}

void CCSharpMembersListener::Append(QString kind, QString text, const CParseToken& at, unsigned bits)
{
    // Records count lines from 1 and columns from 0, so only the line is shifted.
    m_result.push_back({ std::move(kind), std::move(text), bits, at.line - 1, at.column });
}

bool CCSharpMembersListener::AddField(
    const CParseToken& declarator, const CParseToken& type, unsigned modifiers)
{
    const unsigned bits = NormalizeModifiers(modifiers);
    if (m_inClass && m_filter.wantFields && Passes(bits))
        Append(u"field"_s, RecordText(declarator) + u" : "_s + RecordText(type), declarator, bits);
    return true;
}

bool CCSharpMembersListener::BeginMethod(
    unsigned modifiers, const CParseToken& returnType, const CParseToken& name, const CParseToken* parameters)
{
    const unsigned bits = NormalizeModifiers(modifiers);
    if (m_inClass && m_filter.wantMethods && Passes(bits)) {
        const QString list
            = ParameterListText(parameters, m_filter.showParameterTypes, m_filter.showParameterNames);
        Append(u"method"_s, RecordText(name) + u'(' + list + u") : "_s + RecordText(returnType), name, bits);
    }
    return true;
}

bool CCSharpMembersListener::BeginConstructor(
    unsigned modifiers, const CParseToken& name, const CParseToken* parameters)
{
    const unsigned bits = NormalizeModifiers(modifiers);
    if (m_inClass && m_filter.wantConstructors && Passes(bits)) {
        const QString list
            = ParameterListText(parameters, m_filter.showParameterTypes, m_filter.showParameterNames);
        Append(u"constructor"_s, RecordText(name) + u'(' + list + u')', name, bits);
        // A null chain means no parameters. Once set, the flag stays set through later
        // constructors.
        m_parameterlessConstructor = m_parameterlessConstructor || !parameters;
    }
    return true;
}
