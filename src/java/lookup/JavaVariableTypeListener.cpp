/*
 * Finds the type of a name at a caret by parsing the source up to there. Scopes that begin add an
 * entry to m_foundTypes, declarations write their type into the last entry, and EndMember drops
 * it, so what is left at the caret belongs to the scopes open there. GetFoundType, called after
 * the parse, takes the innermost entry that is not empty, then tries the name as a type. Inherited
 * members come from a second parse of the same source by CJavaMemberTypeListener, then from class
 * files.
 */
#include "java/lookup/JavaVariableTypeListener.h"

#include "base/OutputWriter.h"
#include "base/SoundPlayer.h"
#include "java/lookup/JavaParseReports.h"
#include "java/lookup/JavaSourceText.h"
#include "java/parser/JavaLexer.h"
#include "java/parser/JavaTokens.h"
#include "platform/grammar/ParseToken.h"
#include "scripthost/EventScripts.h"

using namespace Qt::StringLiterals;

namespace {

const QString ObjectClass = u"java.lang.Object"_s;

} // namespace

CJavaVariableTypeListener::CJavaVariableTypeListener(const QString& fileName, const QString& wantedName,
    int caretLine, int caretColumn, const QByteArray& text, const QStringList& sourceFolders,
    const QStringList& classPath, CJavaLookupGuard& guard)
    : m_scope(sourceFolders, classPath)
    , m_guard(guard)
    , m_fileName(fileName)
    , m_wantedName(wantedName)
    , m_caretLine(caretLine)
    , m_caretColumn(caretColumn)
{
    SetSourceText(text);
}

bool CJavaVariableTypeListener::NameEquals(const QString& a, const QString& b)
{
    for (qsizetype i = 0;; ++i) {
        const bool aEnds = i == a.size();
        const bool bEnds = i == b.size();
        if (aEnds || bEnds)
            return aEnds && bEnds;
        // Once both have a [ at the same place, the rest does not matter: row[0] equals row[], but
        // row does not equal row[].
        if (a[i] == u'[' && b[i] == u'[')
            return true;
        if (a[i] != b[i])
            return false;
    }
}

bool CJavaVariableTypeListener::StartsWithName(const QString& text, const QString& name, QStringView ends)
{
    if (name.isEmpty() || !text.startsWith(name))
        return false;
    // With [ as an end, rows fits rows[] but not rowsLeft.
    return text.size() == name.size() || ends.contains(text[name.size()]);
}

bool CJavaVariableTypeListener::IsAfterCaret(int line, int column) const noexcept
{
    return line > m_caretLine || (line == m_caretLine && column > m_caretColumn);
}

bool CJavaVariableTypeListener::OnTokenPosition(int line, int column)
{
    return !m_stopped && !IsAfterCaret(line, column);
}

int CJavaVariableTypeListener::GetEndOfInputToken()
{
    // The end of the text first yields one identifier, so that an expression breaking off after a
    // dot can still be read as complete; the flag makes the next call give the real end.
    if (m_identifierSupplied)
        return 0;
    m_identifierSupplied = true;
    return JavaToken::Identifier;
}

void CJavaVariableTypeListener::SetInnermost(const QString& type)
{
    m_foundTypes.last() = type;
}

void CJavaVariableTypeListener::OnSyntaxError(CJavaLexState* state, bool fatal)
{
    // Errors on the caret's own line or below stay silent, and so do errors after the type was
    // found.
    if (!fatal || m_found || m_fileName.isEmpty() || !state || state->line >= m_caretLine)
        return;
    const QString message = u"Syntax Error found in source code"_s;
    if (!ReportJavaSyntaxError(m_fileName, state->line, m_lastErrorLine, message))
        return;
    if (!ProcessApplicationNotice(
            u"JavaSyntaxError"_s, FormatFileLineMessage(message, state->line, m_fileName)))
        CSoundPlayer::Instance().Beep();
}

QString CJavaVariableTypeListener::MemberTypeInClassFile(const QString& className)
{
    const QString location = m_scope.LocateClassFile(className);
    if (location.isEmpty())
        return {};
    const std::optional<CJavaFoundType> found
        = FindMemberTypeInLocation(location, className, m_wantedName, m_scope, m_guard);
    return found ? found->type : QString();
}

QString CJavaVariableTypeListener::InheritedMemberType(const QString& superClass)
{
    if (superClass.isEmpty() || m_wantedName.isEmpty())
        return {};
    const QString key = u"source#"_s + m_fileName + u'#' + superClass + u'#' + m_wantedName;
    // When Enter refuses the key, the source parse is skipped and the class file still gets its
    // turn. Leave has to follow a successful Enter even when nothing was found.
    if (m_guard.Enter(key)) {
        CJavaMemberTypeListener members(
            m_scope.SourceFolders(), SourceText(), m_wantedName, m_scope.ClassPath(), superClass, m_guard);
        members.Parse();
        const std::optional<CJavaFoundType> found = members.GetFoundType();
        m_guard.Leave(key);
        if (found && !found->type.isEmpty())
            return found->type;
    }
    QString type = MemberTypeInClassFile(superClass);
    // The flag keeps OnType from taking the name for a type although a member of that name exists.
    if (!type.isEmpty())
        m_declarationSeen = true;
    return type;
}

bool CJavaVariableTypeListener::OnClassBegin(
    CParseToken* name, CParseToken* extends, int, CParseTokenList*, int, int)
{
    const QString qualified = m_scope.QualifiedName(TokenText(name));
    m_declaredClasses << qualified;
    m_classStack << qualified;
    QString superClass = ObjectClass;
    if (extends) {
        const QString written = TokenText(extends);
        // A dotted name is taken as already qualified; a plain one is resolved with the imports
        // and the classes declared so far.
        superClass
            = written.contains(u'.') ? written : m_scope.ResolveTypeName(written, &m_declaredClasses).name;
    }
    m_superClasses << superClass;
    // For an ordinary name the entry starts with the inherited type as a default. A field of this
    // class overwrites it later: with int x in the super class and String x here, int gives way to
    // String.
    if (m_wantedName == u"this")
        PushEntry(qualified);
    else if (m_wantedName == u"super")
        PushEntry(superClass);
    else
        PushEntry(InheritedMemberType(superClass));
    return true;
}

bool CJavaVariableTypeListener::OnInterfaceBegin(CParseToken*, int, CParseTokenList*, int, int)
{
    PushEntry();
    return true;
}

bool CJavaVariableTypeListener::OnAnonymousClassBegin(const char*, CParseToken* type, int, int, int)
{
    PushEntry(m_wantedName == u"this" ? m_scope.QualifiedName(TokenText(type)) : QString());
    return true;
}

bool CJavaVariableTypeListener::OnMethodBegin(
    int, CParseToken* resultType, CParseToken* declarator, CParseToken*, int, int)
{
    // The entry comes first, so that the matches below land in the method's own entry. It is
    // pushed without a declarator too, as EndMember drops one.
    PushEntry();
    if (!declarator)
        return true;
    if (NameEquals(TokenText(declarator), m_wantedName)) {
        SetInnermost(TokenText(resultType));
        m_declarationSeen = true;
    }
    // Parameters are matched after the method's name, so a parameter of the same name wins.
    MatchParameters(declarator->next);
    return true;
}

bool CJavaVariableTypeListener::OnConstructorBegin(
    int, CParseToken*, CParseToken* parameters, CParseToken*, int, int)
{
    PushEntry();
    MatchParameters(parameters);
    return true;
}

void CJavaVariableTypeListener::MatchParameters(const CParseToken* firstType)
{
    ForEachParameter(firstType, [&](const CParseToken& type, const CParseToken& name) {
        if (NameEquals(TokenText(&name), m_wantedName)) {
            SetInnermost(TokenText(&type));
            m_declarationSeen = true;
        }
    });
}

bool CJavaVariableTypeListener::OnField(CParseToken* declarator, CParseToken* type, int)
{
    const QString typeText = TokenText(type);
    // Brackets behind the declarator are matched but not recorded: int rows[] gives int for rows.
    if (StartsWithName(TokenText(declarator), m_wantedName, u"[")) {
        SetInnermost(typeText);
        m_found = m_declarationSeen = true;
        m_isType = false;
    } else if (StartsWithName(typeText, m_wantedName, u"[")) {
        SetInnermost(typeText);
        m_found = m_declarationSeen = m_isType = true;
    }
    return true;
}

bool CJavaVariableTypeListener::OnLocalVariable(CParseToken* declarator, CParseToken* type, int flags)
{
    return OnField(declarator, type, flags);
}

void CJavaVariableTypeListener::OnType(CParseToken* type)
{
    if (!type)
        return;
    // Without a name, each type replaces the one before it, so the last one reported stays.
    if (m_wantedName.isEmpty()) {
        SetInnermost(TokenText(type));
        return;
    }
    if (type->line < m_caretLine || (type->line == m_caretLine && type->column < m_caretColumn))
        return;
    if (!m_declarationSeen && TokenText(type) == m_wantedName) {
        SetInnermost(m_wantedName);
        m_isType = true;
    }
    m_found = true;
}

void CJavaVariableTypeListener::OnMethodCall(CParseToken* method, CParseToken*)
{
    if (!StartsWithName(TokenText(method), m_wantedName, u"("))
        return;
    const QString type = InheritedMemberType(m_superClasses.isEmpty() ? QString() : m_superClasses.last());
    if (!type.isEmpty())
        m_declarationSeen = true;
    PushEntry(type);
}

void CJavaVariableTypeListener::EndClass(const CParseToken* end)
{
    if (!m_classStack.isEmpty())
        m_classStack.removeLast();
    if (!m_superClasses.isEmpty())
        m_superClasses.removeLast();
    EndMember(end);
}

void CJavaVariableTypeListener::EndMember(const CParseToken* end)
{
    // A scope whose end lies after the caret is open at the caret: the parse
    // has seen all it needs.
    if (!end || IsAfterCaret(end->line, end->column)) {
        Stop();
        return;
    }
    // The bottom entry stays, as SetInnermost writes to the last entry without a check.
    if (m_foundTypes.size() > 1)
        m_foundTypes.removeLast();
}

std::optional<CJavaFoundType> CJavaVariableTypeListener::TypeOfInnermostEntry()
{
    // Empty entries belong to scopes without a match: if the innermost is empty and the next holds
    // String, the result is String. The walk takes entries off as it goes, so a second call would
    // start further out.
    while (!m_foundTypes.isEmpty()) {
        const QString entry = m_foundTypes.takeLast();
        if (!entry.isEmpty())
            return CJavaFoundType { m_scope.ResolveTypeName(entry, &m_declaredClasses).name, m_isType };
    }
    return std::nullopt;
}

std::optional<CJavaFoundType> CJavaVariableTypeListener::GetFoundType()
{
    if (std::optional<CJavaFoundType> found = TypeOfInnermostEntry())
        return found;
    // No declaration gave a type, so the name itself may be one, as in a static access such as
    // Foo.bar.
    if (const CJavaImportScope::Resolution type = m_scope.ResolveTypeName(m_wantedName, &m_declaredClasses);
        type.found && !m_wantedName.isEmpty()) {
        m_found = m_isType = true;
        return CJavaFoundType { type.name, true };
    }
    return std::nullopt;
}

// The empty file name keeps the base's OnSyntaxError silent, and -1 stands for no caret.
CJavaMemberTypeListener::CJavaMemberTypeListener(const QStringList& sourceFolders, const QByteArray& text,
    const QString& memberName, const QStringList& classPath, const QString& className,
    CJavaLookupGuard& guard)
    : CJavaVariableTypeListener(QString(), memberName, -1, -1, text, sourceFolders, classPath, guard)
    , m_className(className)
{
}

bool CJavaMemberTypeListener::OnClassBegin(
    CParseToken* name, CParseToken* extends, int, CParseTokenList*, int, int)
{
    m_declaredClasses << m_scope.QualifiedName(TokenText(name));
    // TokenText gives an empty string for a missing super class, which OnClassEnd replaces with
    // java.lang.Object.
    m_extends = TokenText(extends);
    PushEntry();
    return true;
}

bool CJavaMemberTypeListener::OnInterfaceBegin(CParseToken* name, int, CParseTokenList*, int, int)
{
    return OnClassBegin(name, nullptr, 0, nullptr, 0, 0);
}

bool CJavaMemberTypeListener::OnAnonymousClassBegin(const char*, CParseToken*, int, int, int)
{
    // A depth, not a flag, since anonymous classes nest; while it is above 0, methods and fields
    // are passed over.
    ++m_anonymousDepth;
    return true;
}

bool CJavaMemberTypeListener::OnMethodBegin(
    int, CParseToken* resultType, CParseToken* declarator, CParseToken*, int, int)
{
    if (m_anonymousDepth == 0 && NameEquals(TokenText(declarator), m_wantedName)) {
        // No entry is pushed for a method and its parameters are ignored: the result type goes
        // into the class's entry, which OnClassEnd checks. Among overloads the last one wins.
        SetInnermost(TokenText(resultType));
        m_declarationSeen = true;
    }
    return true;
}

bool CJavaMemberTypeListener::OnField(CParseToken* declarator, CParseToken* type, int flags)
{
    return m_anonymousDepth > 0 || CJavaVariableTypeListener::OnField(declarator, type, flags);
}

void CJavaMemberTypeListener::OnClassEnd(CParseToken*)
{
    // The class's own declaration of the member wins over its super class's.
    if (m_found || !m_foundTypes.last().isEmpty()
        || m_className.compare(ObjectClass, Qt::CaseInsensitive) == 0
        || m_className.compare(u"Object"_s, Qt::CaseInsensitive) == 0) {
        // Object has no super class, so the climb ends there even without a find.
        Stop();
        return;
    }
    QString superClass = m_extends;
    if (superClass.isEmpty()) {
        superClass = ObjectClass;
        m_declarationSeen = true;
    }
    // The climb goes on in the class file; an empty result adds no entry and does not stop the
    // parse.
    if (const QString type = MemberTypeInClassFile(superClass); !type.isEmpty())
        PushEntry(type);
}
