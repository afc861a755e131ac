#include "java/parser/JavaParse.h"

#include "platform/grammar/ParserLimits.h"

#include <memory>

namespace {

// Parameters leave one slot of the pool free, so that a method's declarator
// can always take its parameter list: a list longer than the pool keeps the
// parameters that fitted instead of losing them all.
constexpr int ParameterListReserve = 1;

int FlagsOf(const CParseToken* modifiers)
{
    return modifiers ? int(modifiers->modifiers) : 0;
}

} // namespace

CJavaParse::CJavaParse(CJavaParserBase& listener)
    : m_listener(listener)
    , m_lex(listener.SourceText().constData(), &listener, &m_firstToken)
{
}

int CJavaParse::NextToken(CJavaParseValue* value)
{
    if (m_braces.Skipping())
        return m_braces.SkipGroup([this, value] { return Scan(*value); });
    return Scan(*value);
}

int CJavaParse::Scan(CJavaParseValue& value)
{
    m_lex.token = &value;
    const int code = JavaNextToken(&m_lex);
    value.depth = m_braces.Count(code);
    // The listener's stop ends the input there.
    return code < 0 ? 0 : code;
}

void CJavaParse::Error(const char* message)
{
    if (platform::grammar::IsStackFullMessage(message)) {
        m_stackFull = true;
        return;
    }
    if (!m_listener.KeepsErrorPosition()) {
        m_lex.token->line = m_lex.line;
        m_lex.token->column = int(m_lex.tokenStart - m_lex.lineStart);
    }
    ++m_errorCount;
}

bool CJavaParse::ErrorAbsorbed(bool newError, int lookahead, const CJavaParseValue& value)
{
    if (newError)
        m_listener.OnSyntaxError(&m_lex, false);
    return m_braces.ErrorAbsorbed(lookahead, value.depth);
}

void CJavaParse::OpenBraceDropped(const CJavaParseValue& brace, const char* why)
{
    m_braces.OpenBraceDropped(brace.depth, why);
}

void CJavaParse::ReportType(CParseToken& type)
{
    m_listener.OnType(&type);
}

void CJavaParse::AddInterface(const CParseToken& type)
{
    m_interfaces.push_back(std::make_unique<CParseToken>(type));
}

void CJavaParse::AddExtraDeclarator(const CParseToken& declarator)
{
    m_extraDeclarators.push_back(std::make_unique<CParseToken>(declarator));
}

void CJavaParse::JoinName(CParseToken& name, CParseToken& identifier)
{
    identifier.Assign(identifier);
    name.AppendJoined(".", identifier);
}

void CJavaParse::SelectMember(CParseToken& value, const CParseToken& member)
{
    value.AppendText(".");
    value.line = member.line;
    value.column = member.column;
}

void CJavaParse::FieldReference(const CParseToken& left, const CParseToken& member)
{
    if (!m_listener.WantsReferences())
        return;
    CParseToken selection = left;
    SelectMember(selection, member);
    m_listener.OnNameReference(&selection);
}

void CJavaParse::MethodCall(CParseToken& method, CParseToken* firstArgument)
{
    if (m_listener.WantsReferences())
        m_listener.OnMethodCall(&method, firstArgument);
}

void CJavaParse::InnerBase(CParseToken& value, CParseToken& identifier)
{
    identifier.Assign(identifier);
    value = identifier;
    m_anonymousBase = identifier;
}

void CJavaParse::Parameter(CParseToken& value, const CParseToken& type, const CParseToken* modifiers,
    bool variableArity, const CParseToken& name)
{
    type.CopyTo(value);
    value.modifiers = std::uint32_t(FlagsOf(modifiers));
    value.next = nullptr;
    if (variableArity)
        value.AppendText("...");
    m_listener.AppendToChain(value, name, ParameterListReserve);
}

void CJavaParse::AppendParameter(CParseToken& list, const CParseToken& parameter)
{
    m_listener.AppendToChain(list, parameter, ParameterListReserve);
}

bool CJavaParse::ClassBegin(CParseToken& name, CParseToken* super, const CParseToken* modifiers)
{
    name.Assign(name);
    const bool goOn = m_listener.OnClassBegin(&name, super, FlagsOf(modifiers), &m_interfaces, 1, 1);
    m_interfaces.clear();
    return goOn;
}

bool CJavaParse::InterfaceBegin(CParseToken& name, const CParseToken* modifiers)
{
    name.Assign(name);
    const bool goOn = m_listener.OnInterfaceBegin(&name, FlagsOf(modifiers), &m_interfaces, 1, 1);
    m_interfaces.clear();
    return goOn;
}

bool CJavaParse::AnonymousClassBegin()
{
    QByteArray name = m_anonymousPrefix;
    name += " [";
    name += QByteArray(m_anonymousBase.text, m_anonymousBase.textLength);
    name += '-';
    name += QByteArray::number(m_anonymousCounter++);
    name += ']';
    const bool goOn = m_listener.OnAnonymousClassBegin(
        name.constData(), &m_anonymousBase, m_listener.m_firstScopeOption, m_listener.m_secondScopeOption, 1);
    m_anonymousPrefix.clear();
    return goOn;
}

bool CJavaParse::MethodBegin(
    const CParseToken* modifiers, CParseToken& resultType, CParseToken& declarator, CParseToken* throws)
{
    const bool goOn = m_listener.OnMethodBegin(FlagsOf(modifiers), &resultType, &declarator, throws,
        m_listener.m_firstScopeOption, m_listener.m_secondScopeOption);
    if (goOn)
        m_listener.ReleaseChain(declarator);
    return goOn;
}

bool CJavaParse::ConstructorBegin(
    const CParseToken* modifiers, CParseToken& name, CParseToken* parameters, CParseToken* throws)
{
    const bool goOn = m_listener.OnConstructorBegin(FlagsOf(modifiers), &name, parameters, throws,
        m_listener.m_firstScopeOption, m_listener.m_secondScopeOption);
    if (goOn && parameters)
        m_listener.ReleaseChain(*parameters);
    return goOn;
}

bool CJavaParse::Field(CParseToken& declarators, CParseToken& type, const CParseToken* modifiers)
{
    const bool goOn = m_listener.OnField(&declarators, &type, FlagsOf(modifiers));
    m_extraDeclarators.clear();
    return goOn;
}

bool CJavaParse::PatternVariable(CParseToken& name, CParseToken& type, const CParseToken* modifiers)
{
    name.Assign(name);
    name.next = nullptr;
    return LocalVariable(name, type, modifiers);
}

bool CJavaParse::RecordBegin(CParseToken& name, CParseToken& components)
{
    if (!ClassBegin(name, nullptr, &name))
        return false;
    // The list runs type, name, type, name ... from its head.
    for (const CParseToken* type = &components; type && type->next; type = type->next->next) {
        if (!RecordComponent(*type, *type->next))
            return false;
    }
    m_recordComponents.push_back(components);
    return true;
}

bool CJavaParse::RecordComponent(const CParseToken& type, const CParseToken& name)
{
    CParseToken fieldType = type;
    fieldType.next = nullptr;
    // A variable-arity component is an array field.
    if (fieldType.Text().ends_with("...")) {
        fieldType.textLength -= 3;
        fieldType.AppendText("[]");
    }
    CParseToken declarator = name;
    declarator.next = nullptr;
    return m_listener.OnField(&declarator, &fieldType, JavaModifier::Private | JavaModifier::Final);
}

void CJavaParse::RecordEnd()
{
    if (m_recordComponents.empty())
        return;
    m_listener.ReleaseChain(m_recordComponents.back());
    m_recordComponents.pop_back();
}

bool CJavaParse::CompactConstructorBegin(const CParseToken* modifiers, CParseToken& name)
{
    CParseToken* components = m_recordComponents.empty() || !m_recordComponents.back().next
        ? nullptr
        : &m_recordComponents.back();
    return ConstructorBegin(modifiers, name, components, nullptr);
}

bool CJavaParse::LocalVariable(CParseToken& declarators, CParseToken& type, const CParseToken* modifiers)
{
    const bool goOn = m_listener.OnLocalVariable(&declarators, &type, FlagsOf(modifiers));
    m_extraDeclarators.clear();
    return goOn;
}
