/*
 * Turns the parser's callbacks into tree tokens. The start of a named class or interface pushes a
 * token that becomes the current scope, and fields, locals, references and calls are appended
 * under whatever scope is open at that moment. Type names are resolved through m_scope, which
 * fills as the package and import callbacks arrive, so a type is resolved against the imports
 * reported before it.
 */
#include "java/lookup/JavaFactorsListener.h"

using namespace Qt::StringLiterals;

CJavaFactorsListener::CJavaFactorsListener(const QString& fileName, const QString& text,
    const QStringList& sourceFolders, const QStringList& classPath)
    : CJavaTreeListener(fileName, text, fileName, ParameterNames::UnderTypes)
    , m_scope(sourceFolders, classPath)
{
}

QString CJavaFactorsListener::TypeText(const CParseToken& type) const
{
    return m_scope.ResolveTypeName(TokenText(&type)).name;
}

// Empties the caller's list: the swap moves the tokens into a local list that lets go of them on
// return. A null list adds nothing.
void CJavaFactorsListener::AppendSuperTypes(
    int type, const CParseToken& at, int flags, CParseTokenList* interfaces)
{
    CParseTokenList taken;
    if (interfaces)
        taken.swap(*interfaces);
    for (const auto& each : taken)
        m_tree.Append(type, u"implements"_s, TypeText(*each), at, flags);
}

bool CJavaFactorsListener::OnClassBegin(
    CParseToken* name, CParseToken* extends, int flags, CParseTokenList* implements, int, int)
{
    if (!name)
        return true;
    m_tree.Push(u"class"_s, TypeText(*name), *name, flags);
    // Placed at the class's name, because a class without an extends clause still gets a token
    // here, for java.lang.Object.
    m_tree.Append(
        m_tree.Scope(), u"extends"_s, extends ? TypeText(*extends) : u"java.lang.Object"_s, *name, flags);
    AppendSuperTypes(m_tree.Scope(), *name, flags, implements);
    return true;
}

bool CJavaFactorsListener::OnInterfaceBegin(CParseToken* name, int flags, CParseTokenList* extends, int, int)
{
    if (!name)
        return true;
    m_tree.Push(u"interface"_s, TypeText(*name), *name, flags);
    AppendSuperTypes(m_tree.Scope(), *name, flags, extends);
    return true;
}

void CJavaFactorsListener::AppendTypedName(const QString& typeKind, const QString& nameKind,
    const CParseToken* declarator, const CParseToken* type, int flags)
{
    if (!declarator || !type)
        return;
    // The name hangs under its type: a field "int n" gives a "fieldType" token "int" with a child
    // "fieldName" token "n".
    const int typeToken = m_tree.Append(m_tree.Scope(), typeKind, TypeText(*type), *type, flags);
    m_tree.Append(typeToken, nameKind, TokenText(declarator), *declarator);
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
    // The name goes in as written, without being resolved as type names are.
    if (name)
        m_tree.Append(m_tree.Scope(), u"access"_s, TokenText(name), *name);
}

void CJavaFactorsListener::OnMethodCall(CParseToken* method, CParseToken*)
{
    if (method)
        m_tree.Append(m_tree.Scope(), u"call"_s, TokenText(method), *method);
}
