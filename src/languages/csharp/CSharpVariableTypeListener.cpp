/*
 * Keeps a stack of type texts, one entry per scope, while the parser reports declarations, and
 * turns the entry that counts into a .NET type name. An interface, method or constructor pushes an
 * empty entry that its end pops again, and a declaration of the wanted name writes its type into
 * the innermost entry. Scopes still open where the text ends stay on the stack, so GetResult,
 * called after the parse, finds the innermost one that holds a type. An instance serves a single
 * parse, since nothing resets its state.
 */
#include "languages/csharp/CSharpVariableTypeListener.h"

#include "base/OutputWriter.h"
#include "base/SoundPlayer.h"
#include "languages/csharp/CSharpLookahead.h"
#include "languages/csharp/CSharpTokens.h"
#include "languages/csharp/DotNetTypeInfo.h"
#include "platform/grammar/ParseToken.h"
#include "scripthost/EventScripts.h"

using namespace Qt::StringLiterals;

const QHash<QString, QString>& CCSharpVariableTypeListener::PredefinedTypes()
{
    // short, ushort, long and ulong name the types the runtime knows, so
    // that completion works for them too.
    static const QHash<QString, QString> types {
        { u"object"_s, u"System.Object"_s },
        { u"string"_s, u"System.String"_s },
        { u"sbyte"_s, u"System.SByte"_s },
        { u"byte"_s, u"System.Byte"_s },
        { u"short"_s, u"System.Int16"_s },
        { u"ushort"_s, u"System.UInt16"_s },
        { u"int"_s, u"System.Int32"_s },
        { u"uint"_s, u"System.UInt32"_s },
        { u"ulong"_s, u"System.UInt64"_s },
        { u"long"_s, u"System.Int64"_s },
        { u"char"_s, u"System.Char"_s },
        { u"float"_s, u"System.Single"_s },
        { u"double"_s, u"System.Double"_s },
        { u"bool"_s, u"System.Boolean"_s },
        { u"decimal"_s, u"System.Decimal"_s },
    };
    return types;
}

CCSharpVariableTypeListener::CCSharpVariableTypeListener(
    QString path, QString variableName, int lineLimit, int, QByteArray text, CDotNetTypeInfo* typeInfo)
    : CCSharpParseListener(std::move(text))
    , m_path(std::move(path))
    , m_variableName(std::move(variableName))
    , m_lineLimit(lineLimit)
    , m_typeInfo(typeInfo)
{
    // As using aliases, the C# names need no case of their own in ResolveTypeName: "int" leads to
    // System.Int32 like any other alias. Both iterators must belong to one table, so
    // PredefinedTypes has to return a reference.
    for (auto it = PredefinedTypes().begin(); it != PredefinedTypes().end(); ++it)
        CCSharpParseListener::AddUsingAlias(it.key(), it.value());
}

void CCSharpVariableTypeListener::OnSyntaxError(int line, bool fatal)
{
    if (!fatal || m_found || m_path.isEmpty() || line >= m_lineLimit || line <= m_lastErrorLine)
        return;
    m_lastErrorLine = line;
    const QString message = u"Syntax Error found in source code"_s;
    ReportFileLineMessage(message, line, m_path);
    // The beep is the fallback for when ProcessApplicationNotice returns false.
    if (!ProcessApplicationNotice(u"CSharpSyntaxError"_s, FormatFileLineMessage(message, line, m_path)))
        CSoundPlayer::Instance().Beep();
}

int CCSharpVariableTypeListener::TokenAtEnd()
{
    // The parser gets one identifier past the end of the text, then 0, which is t_end_of_text.
    // Without the flag the end would never come.
    if (m_endTokenGiven)
        return 0;
    m_endTokenGiven = true;
    return t_identifier;
}

void CCSharpVariableTypeListener::PopScope()
{
    if (!m_scopes.isEmpty())
        m_scopes.removeLast();
}

bool CCSharpVariableTypeListener::BeginInterface(const CParseToken&, unsigned, std::span<const CParseToken>)
{
    m_scopes.append(QString());
    return true;
}

bool CCSharpVariableTypeListener::NameMatches(const QString& name) const
{
    // Equal names, or equal up to a '[' both have at the same place.
    const qsizetype bracket = name.indexOf(u'[');
    // For "args[0]" and "args[1]" the bracket is at 4 in both, so just "args" is compared. The
    // size test keeps the index in range when the wanted name is shorter.
    if (bracket >= 0 && m_variableName.size() > bracket && m_variableName[bracket] == u'[')
        return QStringView(name).left(bracket) == QStringView(m_variableName).left(bracket);
    return name == m_variableName;
}

bool CCSharpVariableTypeListener::DeclaratorMatches(const CParseToken& declarator) const
{
    const QString text = RecordText(declarator);
    // The character after the name decides: "buf" matches "buf[4]" but not "buffer".
    return text.startsWith(m_variableName)
        && (text.size() == m_variableName.size() || text[m_variableName.size()] == u'[');
}

void CCSharpVariableTypeListener::MatchParameters(const CParseToken* parameters)
{
    // Records alternate between type and name, hence the double step; a type with no name after it
    // ends the loop. Callers push a scope first, because back() needs an entry.
    for (const CParseToken* type = parameters; type && type->next; type = type->next->next) {
        if (NameMatches(RecordText(*type->next)))
            m_scopes.back() = RecordText(*type);
    }
}

bool CCSharpVariableTypeListener::BeginMethod(
    unsigned, const CParseToken& returnType, const CParseToken& name, const CParseToken* parameters)
{
    m_scopes.append(QString());
    if (NameMatches(RecordText(name)))
        m_scopes.back() = RecordText(returnType);
    // Comes after the name test, so a parameter that bears the method's own name replaces the
    // return type.
    MatchParameters(parameters);
    return true;
}

bool CCSharpVariableTypeListener::BeginConstructor(
    unsigned, const CParseToken&, const CParseToken* parameters)
{
    m_scopes.append(QString());
    MatchParameters(parameters);
    return true;
}

void CCSharpVariableTypeListener::Declared(const CParseToken& declarator, const CParseToken& type)
{
    if (!DeclaratorMatches(declarator))
        return;
    if (m_scopes.isEmpty())
        m_scopes.append(QString());
    // A later match in the same scope overwrites an earlier one.
    m_scopes.back() = RecordText(type);
    // "var" takes the type of the object its initializer creates.
    if (m_scopes.back() == u"var"_s && declarator.rawText) {
        // The look-ahead starts in the source text right behind the declarator. If it yields
        // nothing, "var" stays as the type text.
        const std::string_view created
            = csharplookahead::CreatedTypeAt(declarator.rawText + declarator.rawLength);
        if (!created.empty())
            m_scopes.back() = QString::fromUtf8(created.data(), qsizetype(created.size()));
    }
    m_found = true;
    m_isClass = false;
}

bool CCSharpVariableTypeListener::AddField(const CParseToken& declarator, const CParseToken& type, unsigned)
{
    Declared(declarator, type);
    return true;
}

bool CCSharpVariableTypeListener::AddLocal(const CParseToken& declarator, const CParseToken& type, unsigned)
{
    Declared(declarator, type);
    return true;
}

CSharpVariableType CCSharpVariableTypeListener::GetResult()
{
    CSharpVariableType result;
    result.notFound = !m_found;
    result.isClass = m_isClass;
    while (!m_scopes.isEmpty() && m_scopes.back().isEmpty())
        m_scopes.removeLast();
    // A declared type settles the search even if it does not resolve: typeName is then empty, and
    // the name is not tried as a type.
    if (!m_scopes.isEmpty()) {
        result.typeName = ResolveTypeName(m_scopes.back());
        return result;
    }
    // No scope holds a type, so the name may itself be one, as in "Console.".
    result.typeName = ResolveTypeName(m_variableName);
    if (!result.typeName.isEmpty())
        result.isClass = true;
    return result;
}

QString CCSharpVariableTypeListener::ResolveTypeName(const QString& name)
{
    if (!m_typeInfo || name.isEmpty())
        return QString();
    if (m_typeInfo->HasType(name))
        return name;
    // An alias whose target is not loaded falls through to the namespaces.
    if (const auto alias = UsingAliases().find(name);
        alias != UsingAliases().end() && m_typeInfo->HasType(*alias))
        return *alias;
    // The first namespace that fits wins: under System.Text, "StringBuilder" is tried as
    // System.Text.StringBuilder.
    for (const QString& space : UsingNamespaces()) {
        const QString full = space + u'.' + name;
        if (m_typeInfo->HasType(full))
            return full;
    }
    return QString();
}
