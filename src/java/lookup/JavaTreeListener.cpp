/*
 * Records methods and constructors in the token tree. Each begin with a name opens a scope there
 * and hangs the parameters, and a method's result type, below it. Nothing here closes that scope,
 * so a derived listener has to pop it at the matching end.
 */
#include "java/lookup/JavaTreeListener.h"

using namespace Qt::StringLiterals;

CJavaTreeListener::CJavaTreeListener(
    const QString& fileName, const QString& text, const QString& rootText, ParameterNames names)
    : m_tree(text, rootText)
    , m_fileName(fileName)
    , m_parameterNames(names)
{
    // The parser gets the same bytes the tree counts in; otherwise token columns would not fit the
    // tree's lines.
    SetSourceText(m_tree.Source().Bytes());
}

bool CJavaTreeListener::GetResultText(QString& out)
{
    out = m_fileName;
    return true;
}

void CJavaTreeListener::AppendParameters(const CParseToken* firstType)
{
    const int member = m_tree.Scope();
    ForEachParameter(firstType, [&](const CParseToken& type, const CParseToken& name) {
        const int typeToken = m_tree.Append(member, u"parameterType"_s, TypeText(type), type);
        m_tree.Append(m_parameterNames == ParameterNames::UnderTypes ? typeToken : member, u"parameterName"_s,
            TokenText(&name), name);
    });
}

bool CJavaTreeListener::OnMethodBegin(
    int flags, CParseToken* resultType, CParseToken* declarator, CParseToken*, int, int)
{
    if (!declarator)
        return true;
    m_tree.Push(u"method"_s, TokenText(declarator), *declarator, flags);
    if (resultType)
        m_tree.Append(m_tree.Scope(), u"returnType"_s, TypeText(*resultType), *resultType, flags);
    // A method's parameters hang on its declarator, while a constructor gets them as an argument
    // of their own.
    AppendParameters(declarator->next);
    return true;
}

bool CJavaTreeListener::OnConstructorBegin(
    int flags, CParseToken* name, CParseToken* parameters, CParseToken*, int, int)
{
    if (!name)
        return true;
    m_tree.Push(u"constructor"_s, TokenText(name), *name, flags);
    AppendParameters(parameters);
    return true;
}
