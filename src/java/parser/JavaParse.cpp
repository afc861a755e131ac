/*
 * Stands between the generated parser and the listener: it hands tokens to the one and turns the
 * grammar's steps into calls on the other. NextToken scans into the parser's value slot, refines
 * the code and notes the brace depth, which error recovery later uses to skip whole groups.
 * Interface types and extra declarators are collected first and emptied by the declaration that
 * takes them. The calls that open a type, method or constructor push a scope and End pops it, so
 * they must stay paired; the scope stack decides whether a local is reported.
 */
#include "java/parser/JavaParse.h"

#include "java/parser/JavaTokens.h"
#include "platform/grammar/ParserLimits.h"

#include <cstring>
#include <memory>

namespace {

// Parameters leave one slot of the pool free, so that a method's declarator
// can always take its parameter list: a list longer than the pool keeps the
// parameters that fitted instead of losing them all.
constexpr int ParameterListReserve = 1;

// A declaration without modifiers may pass null, which counts as no flags.
int FlagsOf(const CParseToken* modifiers)
{
    return modifiers ? int(modifiers->modifiers) : 0;
}

// Calls `declare(type, name)` for each parameter of a chain (type, name,
// type, name ... from its head), a variable-arity type as its array type,
// until one answers false.
template <class Declare> bool ForEachParameter(const CParseToken& chain, Declare declare)
{
    // The loop steps by pairs, so a last type whose name found no room in the pool is passed over.
    for (const CParseToken* type = &chain; type && type->next; type = type->next->next) {
        // Type and name are copied and unlinked, so `declare` sees single tokens and the chain
        // stays whole for its later release.
        CParseToken variableType = *type;
        variableType.next = nullptr;
        if (variableType.Text().ends_with("...")) {
            // `String...` loses its last three characters and becomes `String[]`.
            variableType.textLength -= 3;
            variableType.AppendText("[]");
        }
        CParseToken name = *type->next;
        name.next = nullptr;
        if (!declare(variableType, name))
            return false;
    }
    return true;
}

bool IsWord(const CParseToken& token, std::string_view word) noexcept
{
    return std::string_view(token.rawText, std::size_t(token.rawLength)) == word;
}

} // namespace

// The tokenizer state keeps a bare pointer into the listener's source text, so that text must not
// be replaced while this object lives.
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
    // Must come before the scan: the tokenizer writes the token's position into this slot, and
    // Error later changes the same one.
    m_lex.token = &value;
    const int code = GrammarCode(JavaNextToken(&m_lex), value);
    value.depth = m_braces.Count(code);
    // The listener's stop ends the input there.
    return code < 0 ? 0 : code;
}

// The newer forms need a few codes that one token alone does not show; the
// tokenizer's own codes stay those of the language's fifth edition.
int CJavaParse::GrammarCode(int code, CJavaParseValue& value)
{
    // Only a '>' directly behind the '-' makes an arrow. The extra byte is consumed here and added
    // to the raw length, so the token covers both characters.
    if (code == '-' && *m_lex.position == '>') {
        ++m_lex.position;
        ++value.rawLength;
        return JavaToken::Arrow;
    }
    if (code == '(' && IsLambdaParameterList(m_lex.position))
        return JavaToken::LambdaOpen;
    // `yield` right after a dot, as in `Thread.yield`, stays an identifier. The comparison with
    // the start of the text comes first, because a `yield` at the very first byte has no byte
    // before it to read.
    if (code == JavaToken::Identifier && IsWord(value, "yield")
        && !(value.rawText > m_lex.textStart && value.rawText[-1] == '.') && IsYieldStatement(m_lex.position))
        return JavaToken::Yield;
    return code;
}

void CJavaParse::Error(const char* message)
{
    // A full stack is no syntax error: it is noted by its own flag and not counted.
    if (platform::grammar::IsStackFullMessage(message)) {
        m_stackFull = true;
        return;
    }
    if (!m_listener.KeepsErrorPosition()) {
        m_lex.token->line = m_lex.line;
        // Columns count bytes from 0: a token that starts four bytes into its line gets column 4.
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
    // The dot goes onto a copy, so the parser's left value stays as it was. For `a.b` the listener
    // gets `a.` at the position of `b`.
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
    // Kept here because AnonymousClassBegin gets no arguments and takes the base type from this
    // member.
    m_anonymousBase = identifier;
}

// Builds one type and name pair: the head holds the type, with the flags in its own slot, and the
// name is chained behind it. `final int... n` gives `int...` with flags 0x2, then `n`;
// ForEachParameter turns the dots into brackets later.
void CJavaParse::Parameter(CParseToken& value, const CParseToken& type, const CParseToken* modifiers,
    bool variableArity, const CParseToken& name)
{
    type.CopyTo(value);
    value.modifiers = std::uint32_t(FlagsOf(modifiers));
    // AppendToChain follows the links to find the end, so an old link left in this slot would put
    // the name behind a foreign chain.
    value.next = nullptr;
    if (variableArity)
        value.AppendText("...");
    m_listener.AppendToChain(value, name, ParameterListReserve);
}

void CJavaParse::AppendParameter(CParseToken& list, const CParseToken& parameter)
{
    // Only the type's slot is copied; its link brings along the name that Parameter already put
    // into the pool.
    m_listener.AppendToChain(list, parameter, ParameterListReserve);
}

bool CJavaParse::ClassBegin(CParseToken& name, CParseToken* super, const CParseToken* modifiers)
{
    name.Assign(name);
    const bool goOn = m_listener.OnClassBegin(&name, super, FlagsOf(modifiers), &m_interfaces, 1, 1);
    m_interfaces.clear();
    // The scope is pushed even when the listener answers false; the list is emptied either way, so
    // the next header starts without these types.
    m_scopes.push_back(Scope::TypeBody);
    return goOn;
}

bool CJavaParse::InterfaceBegin(CParseToken& name, const CParseToken* modifiers)
{
    name.Assign(name);
    const bool goOn = m_listener.OnInterfaceBegin(&name, FlagsOf(modifiers), &m_interfaces, 1, 1);
    m_interfaces.clear();
    m_scopes.push_back(Scope::TypeBody);
    return goOn;
}

bool CJavaParse::AnonymousClassBegin()
{
    // With the prefix `r`, the base `Runnable` and a counter of 0 the name is `r [Runnable-0]`.
    // The counter runs on through the whole parse, which keeps two classes of the same base apart.
    QByteArray name = m_anonymousPrefix;
    name += " [";
    name += QByteArray(m_anonymousBase.text, m_anonymousBase.textLength);
    name += '-';
    name += QByteArray::number(m_anonymousCounter++);
    name += ']';
    const bool goOn = m_listener.OnAnonymousClassBegin(
        name.constData(), &m_anonymousBase, m_listener.m_firstScopeOption, m_listener.m_secondScopeOption, 1);
    m_anonymousPrefix.clear();
    m_scopes.push_back(Scope::TypeBody);
    return goOn;
}

bool CJavaParse::MethodBegin(
    const CParseToken* modifiers, CParseToken& resultType, CParseToken& declarator, CParseToken* throws)
{
    const bool goOn = m_listener.OnMethodBegin(FlagsOf(modifiers), &resultType, &declarator, throws,
        m_listener.m_firstScopeOption, m_listener.m_secondScopeOption);
    // The listener reads the parameters through the declarator's chain, so the slots go back only
    // after the call, and only when the parse goes on.
    if (goOn)
        m_listener.ReleaseChain(declarator);
    m_scopes.push_back(Scope::CodeBody);
    return goOn;
}

bool CJavaParse::ConstructorBegin(
    const CParseToken* modifiers, CParseToken& name, CParseToken* parameters, CParseToken* throws)
{
    const bool goOn = m_listener.OnConstructorBegin(FlagsOf(modifiers), &name, parameters, throws,
        m_listener.m_firstScopeOption, m_listener.m_secondScopeOption);
    if (goOn && parameters)
        m_listener.ReleaseChain(*parameters);
    m_scopes.push_back(Scope::CodeBody);
    return goOn;
}

bool CJavaParse::Field(CParseToken& declarators, CParseToken& type, const CParseToken* modifiers)
{
    // A lambda of the initializer that recovery cut short is over too.
    DropOpenLambdas();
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
    // The name's token also carries the record's modifiers, so it is passed a second time as their
    // source.
    if (!ClassBegin(name, nullptr, &name))
        return false;
    const bool goOn = ForEachParameter(components, [this](CParseToken& type, CParseToken& name) {
        // Flags 0x10 | 0x2, so 0x12 for each component.
        return m_listener.OnField(&name, &type, JavaModifier::Private | JavaModifier::Final);
    });
    if (!goOn)
        return false;
    // Copies only the head; the slots behind it are shared with the caller's token.
    m_recordComponents.push_back(components);
    return true;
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
    // ConstructorBegin releases the chain and clears the head's link, so a second compact
    // constructor in the same record gets null, as does one in a record without components.
    CParseToken* components = m_recordComponents.empty() || !m_recordComponents.back().next
        ? nullptr
        : &m_recordComponents.back();
    return ConstructorBegin(modifiers, name, components, nullptr);
}

bool CJavaParse::LocalVariable(CParseToken& declarators, CParseToken& type, const CParseToken* modifiers)
{
    const bool goOn = DeclareLocal(declarators, type, FlagsOf(modifiers));
    m_extraDeclarators.clear();
    return goOn;
}

bool CJavaParse::DeclareLocal(CParseToken& name, CParseToken& type, int flags)
{
    // A local that is not reported answers true, so leaving it out does not stop the parse.
    return !ReportsLocals() || m_listener.OnLocalVariable(&name, &type, flags);
}

void CJavaParse::CatchParameter(CParseToken& name, CParseToken& type)
{
    DeclareLocal(name, type, 0);
}

void CJavaParse::End(void (CJavaParserBase::*end)(CParseToken*), CParseToken& token)
{
    // Lambdas that recovery left open lie on top of the scope to close. With TypeBody, CodeBody,
    // Lambda on the stack, popping at once would remove the lambda and leave the method's body
    // open.
    DropOpenLambdas();
    if (!m_scopes.empty())
        m_scopes.pop_back();
    (m_listener.*end)(&token);
}

void CJavaParse::LambdaBegin()
{
    m_scopes.push_back(Scope::Lambda);
}

void CJavaParse::LambdaEnd()
{
    // End or Field may have dropped this lambda already; popping without the check would then
    // close the body around it.
    if (!m_scopes.empty() && m_scopes.back() == Scope::Lambda)
        m_scopes.pop_back();
}

bool CJavaParse::InferredParameter(const CParseToken& name)
{
    CParseToken declarator = name;
    declarator.Assign(name);
    declarator.next = nullptr;
    CParseToken type;
    type.AppendText("var");
    // The source has no type token here, so the made-up one takes the name's place: in `x -> x +
    // 1` both stand at the first `x`.
    type.line = name.line;
    type.column = name.column;
    return DeclareLocal(declarator, type, 0);
}

bool CJavaParse::LambdaParameters(CParseToken& parameters)
{
    // Each parameter's type slot holds the flags of its modifiers.
    const bool goOn = ForEachParameter(parameters, [this](CParseToken& type, CParseToken& name) {
        return DeclareLocal(name, type, int(type.modifiers));
    });
    if (goOn)
        m_listener.ReleaseChain(parameters);
    return goOn;
}

// Walks outward over lambdas to the first other scope, which decides. TypeBody, Lambda gives
// false; TypeBody, CodeBody, Lambda gives true; so does the method body of an anonymous class
// inside a field's lambda, because its CodeBody is met first.
bool CJavaParse::ReportsLocals() const noexcept
{
    bool inLambda = false;
    for (auto scope = m_scopes.rbegin(); scope != m_scopes.rend(); ++scope) {
        if (*scope != Scope::Lambda)
            return !(inLambda && *scope == Scope::TypeBody);
        inLambda = true;
    }
    return true;
}

void CJavaParse::DropOpenLambdas() noexcept
{
    while (!m_scopes.empty() && m_scopes.back() == Scope::Lambda)
        m_scopes.pop_back();
}
