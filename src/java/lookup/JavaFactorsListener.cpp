#include "java/lookup/JavaFactorsListener.h"

#include "scripting/objects/values/Token.h"

using namespace Qt::StringLiterals;
using namespace platform;

CJavaFactorsListener::CJavaFactorsListener(const QString& fileName, const QString& text,
    const QStringList& sourceFolders, const QStringList& classPath)
    : m_tree(text, fileName)
    , m_fileName(fileName)
    , m_scope(sourceFolders, classPath)
{
    SetSourceText(m_tree.Source().Bytes());
}

bool CJavaFactorsListener::GetResultText(QString& out)
{
    out = m_fileName;
    return true;
}

QString CJavaFactorsListener::Resolved(const CParseToken* type) const
{
    return m_scope.ResolveTypeName(TokenText(type)).name;
}

void CJavaFactorsListener::AppendSuperTypes(
    CXToken& type, const CParseToken& at, int flags, CParseTokenList* interfaces)
{
    CParseTokenList taken;
    if (interfaces)
        taken.swap(*interfaces);
    for (const auto& each : taken)
        m_tree.Append(type, u"implements"_s, Resolved(each.get()), at, flags);
}

bool CJavaFactorsListener::OnClassBegin(
    CParseToken* name, CParseToken* extends, int flags, CParseTokenList* implements, int, int)
{
    if (!name)
        return true;
    m_tree.Push(u"class"_s, m_scope.ResolveTypeName(TokenText(name)).name, *name, flags);
    m_tree.Append(
        m_tree.Scope(), u"extends"_s, extends ? Resolved(extends) : u"java.lang.Object"_s, *name, flags);
    AppendSuperTypes(m_tree.Scope(), *name, flags, implements);
    return true;
}

bool CJavaFactorsListener::OnInterfaceBegin(CParseToken* name, int flags, CParseTokenList* extends, int, int)
{
    if (!name)
        return true;
    m_tree.Push(u"interface"_s, m_scope.ResolveTypeName(TokenText(name)).name, *name, flags);
    AppendSuperTypes(m_tree.Scope(), *name, flags, extends);
    return true;
}

void CJavaFactorsListener::AppendParameters(CXToken& member, const CParseToken* firstType)
{
    ForEachParameter(firstType, [&](const CParseToken& type, const CParseToken& name) {
        DispatchRef<CXToken> typeToken = m_tree.Append(member, u"parameterType"_s, Resolved(&type), type);
        m_tree.Append(*typeToken, u"parameterName"_s, TokenText(&name), name);
    });
}

bool CJavaFactorsListener::OnMethodBegin(
    int flags, CParseToken* resultType, CParseToken* declarator, CParseToken*, int, int)
{
    if (!declarator)
        return true;
    m_tree.Push(u"method"_s, TokenText(declarator), *declarator, flags);
    if (resultType)
        m_tree.Append(m_tree.Scope(), u"returnType"_s, Resolved(resultType), *resultType, flags);
    AppendParameters(m_tree.Scope(), declarator->next);
    return true;
}

bool CJavaFactorsListener::OnConstructorBegin(
    int flags, CParseToken* name, CParseToken* parameters, CParseToken*, int, int)
{
    if (!name)
        return true;
    m_tree.Push(u"constructor"_s, TokenText(name), *name, flags);
    AppendParameters(m_tree.Scope(), parameters);
    return true;
}

void CJavaFactorsListener::AppendTypedName(const QString& typeKind, const QString& nameKind,
    const CParseToken* declarator, const CParseToken* type, int flags)
{
    if (!declarator || !type)
        return;
    DispatchRef<CXToken> typeToken = m_tree.Append(m_tree.Scope(), typeKind, Resolved(type), *type, flags);
    m_tree.Append(*typeToken, nameKind, TokenText(declarator), *declarator);
}

bool CJavaFactorsListener::OnField(CParseToken* declarator, CParseToken* type, int flags)
{
    AppendTypedName(u"fieldType"_s, u"fieldName"_s, declarator, type, flags);
    return true;
}

bool CJavaFactorsListener::OnLocalVariable(CParseToken* declarator, CParseToken* type, int flags)
{
    AppendTypedName(u"localType"_s, u"localName"_s, declarator, type, flags);
    return true;
}

void CJavaFactorsListener::OnNameReference(CParseToken* name)
{
    if (name)
        m_tree.Append(m_tree.Scope(), u"access"_s, TokenText(name), *name);
}

void CJavaFactorsListener::OnMethodCall(CParseToken* method, CParseToken*)
{
    if (method)
        m_tree.Append(m_tree.Scope(), u"call"_s, TokenText(method), *method);
}
