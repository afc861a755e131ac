/*
 * Turns the parser's reports on one Java source text into a tree of tokens under a root of type
 * file. A declaration appends its token to the innermost open scope and then becomes that scope,
 * so the supertypes, parameters, accesses and calls that follow land beneath it until PopScope
 * steps back out. Names of types go through m_scope for resolution, while names of members,
 * variables and calls stay as written. A report that lacks its name is skipped, and the parse
 * still goes on.
 */
#include "java/scripting/JavaFactorsListener.h"

#include "scripting/objects/values/Token.h"

using namespace Qt::StringLiterals;
using namespace platform;

CJavaFactorsListener::CJavaFactorsListener(const QString& fileName, const QString& text,
    const QStringList& sourceFolders, const QStringList& classPath)
    : m_source(text)
    , m_fileName(fileName)
    , m_scope(sourceFolders, classPath)
    , m_root(new CXToken)
{
    SetSourceText(m_source.Bytes());
    m_root->SetToken(fileName, 0, 0, u"file"_s, QString());
    m_root->SetAttributesInt(0);
    // The root is the bottom of the stack, so declarations at the top of the source have a parent
    // to go under.
    m_scopes.push_back(m_root);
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

// The token is handed back after it joins the parent, so that a caller can open it as a scope or
// hang children on it.
DispatchRef<CXToken> CJavaFactorsListener::Append(CXToken& parent, const QString& type, const QString& text,
    const CParseToken& at, std::optional<int> flags)
{
    DispatchRef<CXToken> token = MakeJavaToken(m_source, type, text, at, flags);
    parent.AddChild(DispatchPtr(token));
    return token;
}

void CJavaFactorsListener::PushScope(DispatchRef<CXToken> token)
{
    m_scopes.push_back(std::move(token));
}

void CJavaFactorsListener::PopScope()
{
    // With two entries the inner one goes; with one, the root, nothing happens, so a surplus end
    // cannot empty the stack.
    if (m_scopes.size() > 1)
        m_scopes.pop_back();
}

void CJavaFactorsListener::AppendSuperTypes(
    CXToken& type, const CParseToken& at, int flags, CParseTokenList* interfaces)
{
    // The swap takes the tokens out of the caller's list, which is left empty, and keeps them here
    // until the loop is done.
    CParseTokenList taken;
    if (interfaces)
        taken.swap(*interfaces);
    for (const auto& each : taken)
        Append(type, u"implements"_s, Resolved(each.get()), at, flags);
}

bool CJavaFactorsListener::OnClassBegin(
    CParseToken* name, CParseToken* extends, int flags, CParseTokenList* implements, int, int)
{
    if (!name)
        return true;
    // Append runs before the push, so the class lands in the enclosing scope, while the two calls
    // below already see the class as Scope(). For `class A implements B` its children are extends
    // java.lang.Object and implements with the resolved B, both placed at the name A.
    PushScope(Append(Scope(), u"class"_s, m_scope.ResolveTypeName(TokenText(name)).name, *name, flags));
    Append(Scope(), u"extends"_s, extends ? Resolved(extends) : u"java.lang.Object"_s, *name, flags);
    AppendSuperTypes(Scope(), *name, flags, implements);
    return true;
}

bool CJavaFactorsListener::OnInterfaceBegin(CParseToken* name, int flags, CParseTokenList* extends, int, int)
{
    if (!name)
        return true;
    PushScope(Append(Scope(), u"interface"_s, m_scope.ResolveTypeName(TokenText(name)).name, *name, flags));
    // The interfaces that an interface extends are recorded as implements too.
    AppendSuperTypes(Scope(), *name, flags, extends);
    return true;
}

void CJavaFactorsListener::AppendParameters(CXToken& member, const CParseToken* firstType)
{
    ForEachParameter(firstType, [&](const CParseToken& type, const CParseToken& name) {
        DispatchRef<CXToken> typeToken = Append(member, u"parameterType"_s, Resolved(&type), type);
        Append(*typeToken, u"parameterName"_s, TokenText(&name), name);
    });
}

bool CJavaFactorsListener::OnMethodBegin(
    int flags, CParseToken* resultType, CParseToken* declarator, CParseToken*, int, int)
{
    if (!declarator)
        return true;
    PushScope(Append(Scope(), u"method"_s, TokenText(declarator), *declarator, flags));
    if (resultType)
        Append(Scope(), u"returnType"_s, Resolved(resultType), *resultType, flags);
    // The parameter list hangs from the declarator as its next token.
    AppendParameters(Scope(), declarator->next);
    return true;
}

bool CJavaFactorsListener::OnConstructorBegin(
    int flags, CParseToken* name, CParseToken* parameters, CParseToken*, int, int)
{
    if (!name)
        return true;
    PushScope(Append(Scope(), u"constructor"_s, TokenText(name), *name, flags));
    AppendParameters(Scope(), parameters);
    return true;
}

void CJavaFactorsListener::AppendTypedName(const QString& typeKind, const QString& nameKind,
    const CParseToken* declarator, const CParseToken* type, int flags)
{
    if (!declarator || !type)
        return;
    DispatchRef<CXToken> typeToken = Append(Scope(), typeKind, Resolved(type), *type, flags);
    // The name goes under its type, not beside it, and carries no flags.
    Append(*typeToken, nameKind, TokenText(declarator), *declarator);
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
        Append(Scope(), u"access"_s, TokenText(name), *name);
}

void CJavaFactorsListener::OnMethodCall(CParseToken* method, CParseToken*)
{
    if (method)
        Append(Scope(), u"call"_s, TokenText(method), *method);
}
