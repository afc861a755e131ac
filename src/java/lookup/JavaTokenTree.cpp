#include "java/lookup/JavaTokenTree.h"

#include "scripting/objects/values/Token.h"

using namespace Qt::StringLiterals;
using namespace platform;

CJavaTokenTree::CJavaTokenTree(const QString& text, const QString& rootText)
    : m_source(text)
    , m_root(new CXToken)
{
    m_root->SetToken(rootText, 0, 0, u"file"_s, QString());
    m_root->SetAttributesInt(0);
    m_scopes.push_back(m_root);
}

DispatchRef<CXToken> CJavaTokenTree::Append(CXToken& parent, const QString& type, const QString& text,
    const CParseToken& at, std::optional<int> flags)
{
    DispatchRef<CXToken> token = MakeJavaToken(m_source, type, text, at, flags);
    parent.AddChild(DispatchPtr(token));
    return token;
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
