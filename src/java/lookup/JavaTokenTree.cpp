/*
 * Grows a token list in which each token names its parent by index, with a scope stack choosing
 * the parent of what Push adds.
 */
#include "java/lookup/JavaTokenTree.h"

using namespace Qt::StringLiterals;

CJavaTokenTree::CJavaTokenTree(const QString& text, const QString& rootText)
    : m_source(text)
{
    m_tokens.push_back({ u"file"_s, rootText, 0, 0, 0, -1 });
}

int CJavaTokenTree::Append(
    int parent, const QString& type, const QString& text, const CParseToken& at, std::optional<int> flags)
{
    // The parser counts lines from 1 and columns in bytes: after one two-byte letter, byte column
    // 2 is character 1.
    m_tokens.push_back(
        { type, text, at.line - 1, m_source.CharacterIndex(at.line, at.column), flags, parent });
    return int(m_tokens.size()) - 1;
}

void CJavaTokenTree::Push(const QString& type, const QString& text, const CParseToken& at, int flags)
{
    m_scopes.push_back(Append(Scope(), type, text, at, flags));
}

void CJavaTokenTree::Pop()
{
    if (m_scopes.size() > 1)
        m_scopes.pop_back();
}
