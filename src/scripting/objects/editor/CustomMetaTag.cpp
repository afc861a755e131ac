/*
 * Implements a script object that holds two dispatch objects, a name, an end position, a flag and
 * a table of named values. m_mutex covers the plain fields, and each accessor locks it and returns
 * a copy. Named values go straight to m_properties, a pointer set in the constructors and not
 * changed afterwards. Maps given to scripts share that table until the destructor empties it.
 */
#include "scripting/objects/editor/CustomMetaTag.h"

#include "base/ValueTable.h"
#include "scripting/objects/stores/Map.h"
#include "scripting/objects/values/ScriptValues.h"

using namespace platform;

const RuntimeClass CXCustomMetaTag::classCXCustomMetaTag { "CXCustomMetaTag", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXCustomMetaTag> };
static const RegisterRuntimeClass registerCustomMetaTag(CXCustomMetaTag::classCXCustomMetaTag);

// An object made this way has no name, start or end, and its end position stays at -1 until EndTag
// is called.
CXCustomMetaTag::CXCustomMetaTag()
    : m_properties(std::make_shared<CValueTable>())
{
}

CXCustomMetaTag::CXCustomMetaTag(DispatchPtr start, DispatchPtr end, QString name)
    : m_name(std::move(name))
    , m_start(std::move(start))
    , m_end(std::move(end))
    , m_properties(std::make_shared<CValueTable>())
{
}

CXCustomMetaTag::~CXCustomMetaTag()
{
    // A map handed out earlier may still share the table; the values go
    // with the tag all the same.
    m_properties->RemoveAll();
}

const MemberTable& CXCustomMetaTag::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXCustomMetaTag::GetIsSymmetric, &CXCustomMetaTag::SetIsSymmetric>(u"isSymmetric"),
        Method<&CXCustomMetaTag::SetProperty>(u"setProperty"),
        Method<&CXCustomMetaTag::GetProperty>(u"getProperty"),
        Method<&CXCustomMetaTag::EndTag>(u"endTag"),
    };
    return table;
}

bool CXCustomMetaTag::GetIsSymmetric() const
{
    std::lock_guard lock(m_mutex);
    return m_symmetric;
}

void CXCustomMetaTag::SetIsSymmetric(bool symmetric)
{
    std::lock_guard lock(m_mutex);
    m_symmetric = symmetric;
}

void CXCustomMetaTag::SetProperty(QString name, Variant value)
{
    m_properties->Add(name, StoredCopy(value));
}

Variant CXCustomMetaTag::GetProperty(QString name) const
{
    // An empty name asks for the whole table, given as a live map and not a snapshot: values set
    // later show up in it.
    if (name.isEmpty())
        return Variant(DispatchPtr(new CXMap(m_properties)));
    // An unknown name gives an empty Variant, not an error.
    return m_properties->Lookup(name).value_or(Variant());
}

void CXCustomMetaTag::EndTag(std::int32_t line, std::int32_t character)
{
    // Both numbers change under one lock, while EndLine and EndChar each take it separately.
    std::lock_guard lock(m_mutex);
    m_endLine = line;
    m_endChar = character;
}

QString CXCustomMetaTag::Name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

DispatchPtr CXCustomMetaTag::Start() const
{
    std::lock_guard lock(m_mutex);
    return m_start;
}

DispatchPtr CXCustomMetaTag::End() const
{
    std::lock_guard lock(m_mutex);
    return m_end;
}

std::int32_t CXCustomMetaTag::EndLine() const
{
    std::lock_guard lock(m_mutex);
    return m_endLine;
}

std::int32_t CXCustomMetaTag::EndChar() const
{
    std::lock_guard lock(m_mutex);
    return m_endChar;
}
