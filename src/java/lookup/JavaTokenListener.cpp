#include "java/lookup/JavaTokenListener.h"

#include "java/lookup/JavaParseReports.h"
#include "java/parser/JavaLexer.h"
#include "scripting/objects/values/Token.h"

using namespace Qt::StringLiterals;
using namespace platform;

CJavaTokenListener::CJavaTokenListener(
    const QString& fileName, const QString& text, Errors errors, Fields fields)
    : m_tree(text, QString())
    , m_fileName(fileName)
    , m_errors(errors)
    , m_fields(fields)
{
    SetSourceText(m_tree.Source().Bytes());
}

bool CJavaTokenListener::GetResultText(QString& out)
{
    out = m_fileName;
    return true;
}

void CJavaTokenListener::OnSyntaxError(CJavaLexState* state, bool)
{
    m_tree.Root()->SetAttributesInt(-1);
    if (m_errors == Errors::Reported && state)
        ReportJavaSyntaxError(m_fileName, state->line, m_lastErrorLine, u"Syntax Error"_s);
}

void CJavaTokenListener::EndScope(const char16_t* type, const CParseToken* end)
{
    m_tree.Pop();
    if (end)
        m_tree.Append(m_tree.Scope(), QString::fromUtf16(type), QString(), *end);
}

bool CJavaTokenListener::OnClassBegin(CParseToken* name, CParseToken*, int flags, CParseTokenList*, int, int)
{
    if (name)
        m_tree.Push(u"class"_s, TokenText(name), *name, flags);
    return true;
}

bool CJavaTokenListener::OnInterfaceBegin(CParseToken* name, int flags, CParseTokenList*, int, int)
{
    return OnClassBegin(name, nullptr, flags, nullptr, 0, 0);
}

bool CJavaTokenListener::OnAnonymousClassBegin(const char* name, CParseToken* type, int firstOption, int, int)
{
    if (type)
        m_tree.Push(u"class"_s, QString::fromUtf8(name), *type, firstOption);
    return true;
}

void CJavaTokenListener::AppendParameters(CXToken& member, const CParseToken* firstType)
{
    ForEachParameter(firstType, [&](const CParseToken& type, const CParseToken& name) {
        m_tree.Append(member, u"parameterType"_s, TokenText(&type), type);
        m_tree.Append(member, u"parameterName"_s, TokenText(&name), name);
    });
}

bool CJavaTokenListener::OnMethodBegin(
    int flags, CParseToken* resultType, CParseToken* declarator, CParseToken*, int, int)
{
    if (!declarator)
        return true;
    m_tree.Push(u"method"_s, TokenText(declarator), *declarator, flags);
    if (resultType)
        m_tree.Append(m_tree.Scope(), u"returnType"_s, TokenText(resultType), *resultType, flags);
    AppendParameters(m_tree.Scope(), declarator->next);
    return true;
}

bool CJavaTokenListener::OnConstructorBegin(
    int flags, CParseToken* name, CParseToken* parameters, CParseToken*, int, int)
{
    if (!name)
        return true;
    m_tree.Push(u"constructor"_s, TokenText(name), *name, flags);
    AppendParameters(m_tree.Scope(), parameters);
    return true;
}

bool CJavaTokenListener::OnField(CParseToken* declarator, CParseToken*, int flags)
{
    if (m_fields == Fields::Included && declarator && m_tree.Scope().GetTokenType() == u"class")
        m_tree.Append(m_tree.Scope(), u"field"_s, TokenText(declarator), *declarator, flags);
    return true;
}

bool CJavaTokenListener::OnLocalVariable(CParseToken* declarator, CParseToken*, int flags)
{
    if (declarator)
        m_tree.Append(m_tree.Scope(), u"field"_s, TokenText(declarator), *declarator, flags);
    return true;
}
