/*
 * Builds the token tree of one parse: begin calls open a scope, end calls close it and leave an
 * end token behind. Methods, constructors and their parameters come from the base class, which
 * works on the same tree. A syntax error keeps the tokens made so far and marks the root.
 */
#include "java/lookup/JavaTokenListener.h"

#include "java/lookup/JavaParseReports.h"
#include "java/parser/JavaLexer.h"

using namespace Qt::StringLiterals;

CJavaTokenListener::CJavaTokenListener(
    const QString& fileName, const QString& text, Errors errors, Fields fields)
    : CJavaTreeListener(fileName, text, QString(), ParameterNames::BesideTypes)
    , m_errors(errors)
    , m_fields(fields)
{
}

void CJavaTokenListener::OnSyntaxError(CJavaLexState* state, bool)
{
    // The mark is set in silent mode too, so a caller can tell a broken source without any output.
    m_tree.SetRootAttributes(-1);
    if (m_errors == Errors::Reported && state)
        ReportJavaSyntaxError(m_fileName, state->line, m_lastErrorLine, u"Syntax Error"_s);
}

void CJavaTokenListener::EndScope(const char16_t* type, const CParseToken* end)
{
    // The scope closes first, so the end token becomes a sibling of what it ends, not its last
    // child.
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

bool CJavaTokenListener::OnField(CParseToken* declarator, CParseToken*, int flags)
{
    // Interfaces count here too, as OnInterfaceBegin opens them as class scopes.
    if (m_fields == Fields::Included && declarator && m_tree.At(m_tree.Scope()).type == u"class")
        m_tree.Append(m_tree.Scope(), u"field"_s, TokenText(declarator), *declarator, flags);
    return true;
}

bool CJavaTokenListener::OnLocalVariable(CParseToken* declarator, CParseToken*, int flags)
{
    if (declarator)
        m_tree.Append(m_tree.Scope(), u"field"_s, TokenText(declarator), *declarator, flags);
    return true;
}
