/*
 * Collects the list entries for one wanted class while a source is parsed. Starts of classes,
 * interfaces and anonymous classes push a qualified name on a stack, EndClass pops it, and
 * m_inWantedClass tells whether the top of the stack is the wanted class. Constructors, methods
 * and fields met while it is false are dropped; the others have their modifiers adjusted, are
 * tested against the options and are added with a label and a position.
 */
#include "java/lookup/JavaMembersListener.h"

#include "java/parser/JavaModifiers.h"

using namespace Qt::StringLiterals;

CJavaMembersListener::CJavaMembersListener(const QString& wantedClass, const QString& text,
    const CJavaMemberOptions& options, const QStringList& sourceFolders, const QStringList& classPath)
    : m_source(text)
    , m_scope(sourceFolders, classPath)
    , m_wantedClass(wantedClass)
    , m_options(options)
{
    // The parse runs on m_source's bytes, so the columns its tokens report can be turned back into
    // character positions by the same object in Add.
    SetSourceText(m_source.Bytes());
}

// Gives a member without an access modifier one that the masks can select. In an interface Public
// is added; in a class "int x;" with flags 0 becomes Protected and is listed when protected
// members are asked for.
int CJavaMembersListener::AdjustMemberFlags(int flags) const noexcept
{
    using namespace JavaModifier;
    if (m_inInterface)
        return flags | Public;
    if (!(flags & (Public | Protected | Private)))
        return flags | Protected;
    return flags;
}

bool CJavaMembersListener::Passes(int flags) const noexcept
{
    // One excluded bit is enough to drop a member, and at least one required bit must be set. With
    // Public required and Static excluded, "public static" fails and "public final" passes; with
    // no required bits nothing passes.
    return !(flags & m_options.excluded) && (flags & m_options.required);
}

void CJavaMembersListener::Add(const QString& type, const QString& text, const CParseToken& at, int flags)
{
    // Token lines count from 1 and the stored line from 0, while CharacterIndex is given the
    // token's own line.
    m_members.push_back({ text, type, flags, at.line - 1, m_source.CharacterIndex(at.line, at.column) });
}

void CJavaMembersListener::BeginClass(
    const CParseToken& name, const CParseToken* extends, bool isInterface, CParseTokenList* interfaces)
{
    const QString qualified = m_scope.QualifiedName(TokenText(&name));
    m_classStack << qualified;
    m_inWantedClass = qualified == m_wantedClass;
    // Taken before the early return below, so the caller's list is emptied for unwanted classes
    // too.
    CParseTokenList taken;
    if (interfaces)
        taken.swap(*interfaces);
    // Super types are listed along with fields or methods, not when constructors alone are asked
    // for. They are added with flags 0 and skip Passes, which would refuse them.
    if (!m_inWantedClass || m_wantedClass == u"java.lang.Object" || !(m_options.fields || m_options.methods))
        return;
    if (extends)
        Add(u"super"_s, u" superclass "_s + m_scope.ResolveTypeName(TokenText(extends)).name, name, 0);
    else if (!isInterface)
        Add(u"super"_s, u" superclass java.lang.Object"_s, name, 0);
    for (const auto& type : taken)
        Add(u"super"_s, u" interface "_s + m_scope.ResolveTypeName(TokenText(type.get())).name, name, 0);
}

void CJavaMembersListener::EndClass()
{
    m_inWantedClass = false;
    if (!m_classStack.isEmpty())
        m_classStack.removeLast();
    // Goes back to the enclosing class: once a nested class inside the wanted one ends, the
    // members that follow are listed again.
    m_inWantedClass = !m_classStack.isEmpty() && m_classStack.last() == m_wantedClass;
}

void CJavaMembersListener::OnInterfaceEnd(CParseToken*)
{
    m_inInterface = false;
    EndClass();
}

bool CJavaMembersListener::OnClassBegin(
    CParseToken* name, CParseToken* extends, int, CParseTokenList* implements, int, int)
{
    if (name)
        BeginClass(*name, extends, false, implements);
    return true;
}

bool CJavaMembersListener::OnInterfaceBegin(CParseToken* name, int, CParseTokenList* extends, int, int)
{
    m_inInterface = true;
    if (name)
        BeginClass(*name, nullptr, true, extends);
    return true;
}

bool CJavaMembersListener::OnAnonymousClassBegin(const char*, CParseToken* type, int, int, int)
{
    // Pushing the type keeps the body's methods out of the enclosing class's list: inside "new
    // Runnable() { ... }" the top of the stack is Runnable, so run() is not listed for the class
    // around it.
    if (type)
        BeginClass(*type, nullptr, false, nullptr);
    return true;
}

// For "int a, String b" the label is "(int a,String b)" with both options and "(int,String)" with
// types alone.
QString CJavaMembersListener::ParameterLabel(const CParseToken* firstType) const
{
    QStringList parameters;
    ForEachParameter(firstType, [&](const CParseToken& type, const CParseToken& name) {
        QStringList parts;
        if (m_options.parameterTypes)
            parts << TokenText(&type);
        if (m_options.parameterNames)
            parts << TokenText(&name);
        parameters << parts.join(u' ');
    });
    // With neither option each parameter is an empty text, and joining two of them would give
    // "(,)".
    if (!m_options.parameterTypes && !m_options.parameterNames)
        return u"()"_s;
    return u'(' + parameters.join(u',') + u')';
}

bool CJavaMembersListener::OnConstructorBegin(
    int flags, CParseToken* name, CParseToken* parameters, CParseToken* throws, int, int)
{
    flags = AdjustMemberFlags(flags);
    if (!name || !m_inWantedClass)
        return true;
    // Any constructor of its own, listed or not, means the class has no default one.
    m_metConstructor = true;
    if (!m_options.constructors || !Passes(flags))
        return true;
    QString label = TokenText(name) + ParameterLabel(parameters);
    if (m_options.throwsClauses && throws)
        label += u" throws "_s + TokenText(throws);
    Add(u"constructor"_s, label, *name, flags);
    // Reached just for a constructor that passed the filter and was listed, whereas
    // m_metConstructor is set for a filtered one as well.
    if (!parameters || !parameters->next)
        m_parameterlessConstructor = true;
    return true;
}

bool CJavaMembersListener::OnMethodBegin(
    int flags, CParseToken* resultType, CParseToken* declarator, CParseToken* throws, int, int)
{
    flags = AdjustMemberFlags(flags);
    if (!declarator || !m_inWantedClass || !m_options.methods || !Passes(flags))
        return true;
    // The parameters follow the declarator in its token chain, hence declarator->next. The
    // finished text reads "read(int n) throws IOException : int", or "read(int n) : int" without
    // the throws clause.
    QString label = TokenText(declarator) + ParameterLabel(declarator->next) + u' ';
    if (m_options.throwsClauses && throws)
        label += u"throws "_s + TokenText(throws) + u' ';
    Add(u"method"_s, label + u": "_s + TokenText(resultType), *declarator, flags);
    return true;
}

bool CJavaMembersListener::OnField(CParseToken* declarator, CParseToken* type, int flags)
{
    // Must come before Passes, since a field without an access modifier has no access bit for the
    // required mask to match.
    flags = AdjustMemberFlags(flags);
    // A member still being typed ("String" at a class's end) reaches here
    // through error recovery without a name: there is nothing to list yet.
    if (declarator && declarator->textLength > 0 && m_inWantedClass && m_options.fields && Passes(flags))
        Add(u"field"_s, TokenText(declarator) + u" : "_s + TokenText(type), *declarator, flags);
    return true;
}
