/*
 * Keeps a parsed token's fields behind one lock and offers them to scripts, to the program's
 * parsers, to list sorting and to archives. Scripts arrive through the member table, whose getters
 * and setters each take the lock for a single field, while SetToken and Serialize take it once for
 * several. Values that can hold objects are swapped rather than assigned, so whatever they release
 * is released outside the lock. Children are collected in a list object that has its own identity
 * and may be shared with scripts.
 */
#include "scripting/objects/values/Token.h"

#include "base/ScriptArguments.h"
#include "platform/Archive.h"
#include "scripting/objects/values/List.h"

using namespace Qt::StringLiterals;
using namespace platform;

// Serialize branches on this schema number when loading, so a change to the stored fields needs a
// higher number and a matching branch there.
const RuntimeClass CXToken::classCXToken { "CXToken", 3 | RuntimeClass::VersionableSchema,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXToken> };
static const RegisterRuntimeClass registerToken(CXToken::classCXToken);

CXToken::CXToken(QString text, std::int32_t lineIndex, std::int32_t charIndex)
    : m_lineIndex(lineIndex)
    , m_charIndex(charIndex)
    , m_string(std::move(text))
{
}

const MemberTable& CXToken::DispatchMembers() const
{
    // Built on the first call and shared by all tokens. Two pairs of names reach the same field:
    // `string` and `value`, and `lineSource` and `info`.
    static const MemberTable table {
        Property<&CXToken::GetLineIndex, &CXToken::SetLineIndex>(u"lineIndex"),
        Property<&CXToken::GetCharIndex, &CXToken::SetCharIndex>(u"charIndex"),
        Property<&CXToken::GetString, &CXToken::SetString>(u"string"),
        Property<&CXToken::GetTokenType, &CXToken::SetTokenType>(u"tokenType"),
        Property<&CXToken::GetTokenClass, &CXToken::SetTokenClass>(u"tokenClass"),
        ReadOnlyProperty<&CXToken::GetType>(u"type"),
        Property<&CXToken::GetAttributes, &CXToken::SetAttributes>(u"attributes"),
        Property<&CXToken::GetChildList, &CXToken::SetChildList>(u"childList"),
        Property<&CXToken::GetLineSource, &CXToken::SetLineSource>(u"lineSource"),
        Property<&CXToken::GetString, &CXToken::SetString>(u"value"),
        Property<&CXToken::GetLineSource, &CXToken::SetLineSource>(u"info"),
    };
    return table;
}

std::int32_t CXToken::GetLineIndex() const
{
    std::lock_guard lock(m_mutex);
    return m_lineIndex;
}

void CXToken::SetLineIndex(std::int32_t line)
{
    std::lock_guard lock(m_mutex);
    m_lineIndex = line;
}

std::int32_t CXToken::GetCharIndex() const
{
    std::lock_guard lock(m_mutex);
    return m_charIndex;
}

void CXToken::SetCharIndex(std::int32_t character)
{
    std::lock_guard lock(m_mutex);
    m_charIndex = character;
}

QString CXToken::GetString() const
{
    std::lock_guard lock(m_mutex);
    return m_string;
}

void CXToken::SetString(QString text)
{
    std::lock_guard lock(m_mutex);
    m_string = std::move(text);
}

QString CXToken::GetTokenType() const
{
    std::lock_guard lock(m_mutex);
    return m_tokenType;
}

void CXToken::SetTokenType(QString type)
{
    std::lock_guard lock(m_mutex);
    m_tokenType = std::move(type);
}

std::int32_t CXToken::GetTokenClass() const
{
    std::lock_guard lock(m_mutex);
    return m_tokenClass;
}

void CXToken::SetTokenClass(std::int32_t tokenClass)
{
    std::lock_guard lock(m_mutex);
    m_tokenClass = tokenClass;
}

Variant CXToken::GetAttributes() const
{
    std::lock_guard lock(m_mutex);
    return m_attributes;
}

void CXToken::SetAttributes(Variant value)
{
    // Declared before the lock guard on purpose: locals are destroyed in reverse order, so the
    // mutex is free again when the old value, swapped into this variable, goes away. Releasing an
    // object can run its destructor, which should not happen under this lock.
    Variant stored = StoredCopy(value);
    std::lock_guard lock(m_mutex);
    std::swap(m_attributes, stored); // the old value is released after the lock
}

Variant CXToken::GetChildList() const
{
    std::lock_guard lock(m_mutex);
    return m_childList;
}

void CXToken::SetChildList(Variant value)
{
    // The child list is whatever List the value holds; any other value leaves
    // the token without one, and the next AddChild starts a new list.
    Variant stored = StoredCopy(value);
    std::lock_guard lock(m_mutex);
    std::swap(m_childList, stored);
}

QString CXToken::GetLineSource() const
{
    std::lock_guard lock(m_mutex);
    return m_lineSource;
}

void CXToken::SetLineSource(QString text)
{
    std::lock_guard lock(m_mutex);
    m_lineSource = std::move(text);
}

// Sets five fields under one lock, so a token being stored at the same time is written with either
// the old set or the new one. The class number, attributes and child list keep their values.
void CXToken::SetToken(
    QString text, std::int32_t lineIndex, std::int32_t charIndex, QString tokenType, QString lineSource)
{
    std::lock_guard lock(m_mutex);
    m_string = std::move(text);
    m_lineIndex = lineIndex;
    m_charIndex = charIndex;
    m_tokenType = std::move(tokenType);
    m_lineSource = std::move(lineSource);
}

void CXToken::SetAttributesInt(std::int32_t value)
{
    SetAttributes(Variant(value));
}

void CXToken::AddChild(DispatchPtr child)
{
    // The reference is taken under the lock, so the list stays alive even if another thread
    // replaces the child list before the append below.
    DispatchRef<CXList> list;
    {
        std::lock_guard lock(m_mutex);
        if (auto* held = VariantToObjectOf<CXList>(m_childList, CXList::classCXList))
            list = DispatchRef<CXList>(held);
    }
    // Reached when the child list is empty or holds something other than a CXList; the new list
    // then takes the place of that value.
    if (!list) {
        list = DispatchRef<CXList>(new CXList());
        Variant value { DispatchPtr(list) };
        std::lock_guard lock(m_mutex);
        std::swap(m_childList, value);
    }
    // Appends with the token's lock released, so this mutex is not held while the list does its
    // own work.
    list->AddTail(Variant(std::move(child)));
}

int CXToken::ListCompare(const AutomationObject& other) const
{
    // The cast needs `other` to be a CXToken; CompareListValues checks that both classes are the
    // same before it calls. The getters lock one token at a time, so two tokens compared in
    // opposite directions on two threads cannot deadlock, and a token can be compared with itself.
    const auto& token = static_cast<const CXToken&>(other);
    const std::int32_t mine = GetTokenClass();
    const std::int32_t theirs = token.GetTokenClass();
    // Class 2 with text "zeta" sorts before class 5 with text "alpha"; text decides only within a
    // class, where "DIV" and "div" are equal. Comparing instead of subtracting avoids overflow
    // with extreme class numbers.
    if (mine != theirs)
        return mine < theirs ? -1 : 1;
    return QString::compare(GetString(), token.GetString(), Qt::CaseInsensitive);
}

void CXToken::Serialize(Archive& archive)
{
    if (archive.IsStoring()) {
        // The lock is held for the whole write, nested values included. The order of the writes is
        // the file format and must match the reads below.
        std::lock_guard lock(m_mutex);
        archive.WriteString(m_string);
        archive.WriteLong(m_lineIndex);
        archive.WriteLong(m_charIndex);
        archive.WriteString(m_lineSource);
        archive.WriteString(m_tokenType);
        archive.WriteLong(m_tokenClass);
        StoreVariant(archive, m_attributes);
        StoreVariant(archive, m_childList);
        return;
    }
    // The schema stored with the class decides how many fields follow.
    const quint32 schema = archive.ObjectSchema();
    // Everything is read into locals first, so the token changes in one step under the lock and
    // the lock is not held while nested objects load.
    QString text = archive.ReadString();
    const std::int32_t line = archive.ReadLong();
    const std::int32_t character = archive.ReadLong();
    QString lineSource;
    QString tokenType;
    std::int32_t tokenClass = 0;
    Variant attributes;
    Variant childList;
    // Schema 1 ends after text, line and character. Schema 2 adds line source, type, attributes
    // and children, and schema 3 puts the class number between type and attributes. Fields that an
    // older schema lacks are reset to empty or 0.
    if (schema >= 2) {
        lineSource = archive.ReadString();
        tokenType = archive.ReadString();
        if (schema >= 3)
            tokenClass = archive.ReadLong();
        LoadedObjectMap objects;
        LoadVariant(archive, attributes, objects);
        LoadVariant(archive, childList, objects);
    }
    std::lock_guard lock(m_mutex);
    m_string = std::move(text);
    m_lineIndex = line;
    m_charIndex = character;
    m_lineSource = std::move(lineSource);
    m_tokenType = std::move(tokenType);
    m_tokenClass = tokenClass;
    std::swap(m_attributes, attributes);
    std::swap(m_childList, childList);
}

Variant NewTokenValue(const QString& text, int line, int character)
{
    return Variant(DispatchPtr(new CXToken(text, line, character)));
}
