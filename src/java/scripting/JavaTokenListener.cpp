/*
 * Records the declarations of one Java source text as a tree of tokens, with every name as the
 * source writes it and nothing resolved. Classes, methods and constructors open a scope on the
 * m_scopes stack, and what is reported next is added to the innermost one. EndScope closes a scope
 * and can leave an end marker behind it. The root also carries the outcome of the parse: its
 * attributes start at 0 and become -1 at the first syntax error.
 */
#include "java/scripting/JavaTokenListener.h"

#include "java/parser/JavaLexer.h"
#include "java/scripting/JavaParseReports.h"
#include "scripting/objects/values/Token.h"

using namespace Qt::StringLiterals;
using namespace platform;

CJavaTokenListener::CJavaTokenListener(
    const QString& fileName, const QString& text, Errors errors, Fields fields)
    : m_source(text)
    , m_fileName(fileName)
    , m_errors(errors)
    , m_fields(fields)
    , m_root(new CXToken)
{
    SetSourceText(m_source.Bytes());
    m_root->SetToken(QString(), 0, 0, u"file"_s, QString());
    m_root->SetAttributesInt(0);
    m_scopes.push_back(m_root);
}

bool CJavaTokenListener::GetResultText(QString& out)
{
    out = m_fileName;
    return true;
}

void CJavaTokenListener::OnSyntaxError(CJavaLexState* state, bool)
{
    // The mark is set whether or not errors are reported, and nothing here sets it back, so one
    // error marks the whole tree.
    m_root->SetAttributesInt(-1);
    if (m_errors == Errors::Reported && state)
        ReportJavaSyntaxError(m_fileName, state->line, m_lastErrorLine, u"Syntax Error"_s);
}

DispatchRef<CXToken> CJavaTokenListener::Append(CXToken& parent, const QString& type, const QString& text,
    const CParseToken& at, std::optional<int> flags)
{
    DispatchRef<CXToken> token = MakeJavaToken(m_source, type, text, at, flags);
    parent.AddChild(DispatchPtr(token));
    return token;
}

void CJavaTokenListener::PushScope(const QString& type, const QString& text, const CParseToken& at, int flags)
{
    m_scopes.push_back(Append(Scope(), type, text, at, flags));
}

void CJavaTokenListener::EndScope(const char16_t* type, const CParseToken* end)
{
    // The pop comes first, so the end marker becomes a sibling that follows the closed scope's
    // token, not its last child. When only the root is open, nothing is popped and the marker goes
    // into the root.
    if (m_scopes.size() > 1)
        m_scopes.pop_back();
    if (end)
        Append(Scope(), QString::fromUtf16(type), QString(), *end, std::nullopt);
}

bool CJavaTokenListener::OnClassBegin(CParseToken* name, CParseToken*, int flags, CParseTokenList*, int, int)
{
    if (name)
        PushScope(u"class"_s, TokenText(name), *name, flags);
    return true;
}

bool CJavaTokenListener::OnInterfaceBegin(CParseToken* name, int flags, CParseTokenList*, int, int)
{
    // An interface is stored with type class, which also lets OnField accept the fields inside it.
    return OnClassBegin(name, nullptr, flags, nullptr, 0, 0);
}

bool CJavaTokenListener::OnAnonymousClassBegin(const char* name, CParseToken* type, int firstOption, int, int)
{
    if (type)
        PushScope(u"class"_s, QString::fromUtf8(name), *type, firstOption);
    return true;
}

void CJavaTokenListener::AppendParameters(CXToken& member, const CParseToken* firstType)
{
    ForEachParameter(firstType, [&](const CParseToken& type, const CParseToken& name) {
        // Types and names lie flat in the member: `(int a, String b)` gives four children, in the
        // order int, a, String, b.
        Append(member, u"parameterType"_s, TokenText(&type), type, std::nullopt);
        Append(member, u"parameterName"_s, TokenText(&name), name, std::nullopt);
    });
}

bool CJavaTokenListener::OnMethodBegin(
    int flags, CParseToken* resultType, CParseToken* declarator, CParseToken*, int, int)
{
    if (!declarator)
        return true;
    PushScope(u"method"_s, TokenText(declarator), *declarator, flags);
    if (resultType)
        Append(Scope(), u"returnType"_s, TokenText(resultType), *resultType, flags);
    AppendParameters(Scope(), declarator->next);
    return true;
}

bool CJavaTokenListener::OnConstructorBegin(
    int flags, CParseToken* name, CParseToken* parameters, CParseToken*, int, int)
{
    if (!name)
        return true;
    PushScope(u"constructor"_s, TokenText(name), *name, flags);
    AppendParameters(Scope(), parameters);
    return true;
}

bool CJavaTokenListener::OnField(CParseToken* declarator, CParseToken*, int flags)
{
    // A field counts only when the innermost scope is a class; directly under the root or in a
    // method it is dropped.
    if (m_fields == Fields::Included && declarator && Scope().GetTokenType() == u"class")
        Append(Scope(), u"field"_s, TokenText(declarator), *declarator, flags);
    return true;
}

bool CJavaTokenListener::OnLocalVariable(CParseToken* declarator, CParseToken*, int flags)
{
    // Locals share the type field with real fields, but are added whatever m_fields says and
    // whatever scope is open.
    if (declarator)
        Append(Scope(), u"field"_s, TokenText(declarator), *declarator, flags);
    return true;
}
