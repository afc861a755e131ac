/*
 * Backs two script objects whose state lives entirely in memory. A layout holds just a path:
 * ReleaseLayout stores it, Close clears it, and the other path-based members work from a copy
 * taken through GetPath, handing disk and path work to a temporary CXFile. A layout rectangle
 * holds four numbers, a script path and a set of named values; its side accessors all pass through
 * one locked getter and one locked setter. Both classes register themselves during static
 * initialization and publish their script names through a member table.
 */
#include "scripting/objects/documents/Layout.h"

#include "base/FileNames.h"
#include "platform/PathHelpers.h"
#include "scripting/objects/documents/File.h"

using namespace platform;

const RuntimeClass CXLayout::classCXLayout { "CXLayout", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXLayout> };
// Must stay below the class constant: statics within one source file are initialized in order, and
// this one takes the constant by reference.
static const RegisterRuntimeClass registerLayout(CXLayout::classCXLayout);

const RuntimeClass CXLayoutRect::classCXLayoutRect { "CXLayoutRect", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXLayoutRect> };
static const RegisterRuntimeClass registerLayoutRect(CXLayoutRect::classCXLayoutRect);

const MemberTable& CXLayout::DispatchMembers() const
{
    using L = CXLayout;
    // Built once, on the first call, and shared by all layouts. The trailing numbers count the
    // entries in order, so an insertion shifts those after it. Empty0 serves two script names.
    static const MemberTable table {
        ReadOnlyProperty<&L::GetPath>(u"path"), // 1
        ReadOnlyProperty<&L::GetLastModified>(u"lastModified"), // 2
        ReadOnlyProperty<&L::GetName>(u"name"), // 3
        ReadOnlyProperty<&L::GetType>(u"type"), // 4
        ReadOnlyProperty<&L::GetVisible>(u"visible"), // 5
        ReadOnlyProperty<&L::GetIsReadOnly>(u"isReadOnly"), // 6
        Property<&L::GetOSFileType, &L::SetOSFileType>(u"OSFileType"), // 7
        Method<&L::AddComponent>(u"addComponent"), // 8
        Method<&L::Empty0>(u"getSelectedComponents"), // 9
        Method<&L::RemoveComponent>(u"removeComponent"), // 10
        Method<&L::Empty1>(u"getComponent"), // 11
        Method<&L::Empty0>(u"getComponentList"), // 12
        Method<&L::ReleaseLayout>(u"ReleaseLayout"), // 13
        Method<&L::Open>(u"open"), // 14
        Method<&L::BackupTo>(u"backupTo"), // 15
        Method<&L::GetRelativePath>(u"getRelativePath"), // 16
        Method<&L::Close>(u"close"), // 17
        Method<&L::SetActive>(u"setActive"), // 18
        Method<&L::GetFile>(u"getFile"), // 19
        Method<&L::Update>(u"update"), // 20
        Method<&L::Save>(u"save"), // 21
        Method<&L::Reload>(u"reload"), // 22
        Method<&L::IsModified>(u"isModified"), // 23
        Method<&L::Print>(u"print"), // 24
    };
    return table;
}

QString CXLayout::GetPath() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

Variant CXLayout::GetLastModified() const
{
    // GetPath takes and releases the lock itself. Holding m_mutex around this call would deadlock,
    // as std::mutex is not recursive; working on the copy also keeps the file query outside the
    // lock.
    const QString path = GetPath();
    return path.isEmpty() ? Variant() : CXFile(path).GetLastModified();
}

QString CXLayout::GetName() const
{
    const QString path = GetPath();
    const qsizetype separator = PathHelpers::FindLastSeparator(path);
    // The part after the last separator: for "/a/b.txt" the separator is at 2, so mid(3) gives
    // "b.txt". A path without a separator gives an empty name, not the whole path.
    return separator < 0 ? QString() : path.mid(separator + 1);
}

// Despite its name, this is where a layout gets its path; nothing else in the class sets a
// non-empty one.
std::int32_t CXLayout::ReleaseLayout(QString path)
{
    std::lock_guard lock(m_mutex);
    m_path = std::move(path);
    return 0; // S_OK
}

Variant CXLayout::GetRelativePath(QString base) const
{
    // An empty path gets no special case here, unlike in GetLastModified and GetFile; CXFile
    // decides the answer.
    return Variant(CXFile(GetPath()).GetRelativePath(base));
}

bool CXLayout::Close(Variant, Variant)
{
    std::lock_guard lock(m_mutex);
    // From here on the name, time and file members answer empty until ReleaseLayout stores a path
    // again. Both arguments are ignored.
    m_path.clear();
    return false;
}

Variant CXLayout::GetFile() const
{
    const QString path = GetPath();
    // Each call makes a new file object from the current path, so later changes to the layout's
    // path do not reach objects already handed out.
    return path.isEmpty() ? Variant() : Variant(DispatchPtr(new CXFile(path)));
}

const MemberTable& CXLayoutRect::DispatchMembers() const
{
    using R = CXLayoutRect;
    static const MemberTable table {
        Property<&R::GetTop, &R::SetTop>(u"top"), // 1
        Property<&R::GetLeft, &R::SetLeft>(u"left"), // 2
        Property<&R::GetRight, &R::SetRight>(u"right"), // 3
        Property<&R::GetBottom, &R::SetBottom>(u"bottom"), // 4
        Property<&R::GetScriptPath, &R::SetScriptPath>(u"scriptPath"), // 5
        ReadOnlyProperty<&R::GetType>(u"type"), // 6
        Method<&R::GetProperty>(u"getProperty"), // 7
        Method<&R::RemoveProperty>(u"removeProperty"), // 8
        Method<&R::SetProperty>(u"setProperty"), // 9
    };
    return table;
}

// The pointer to member picks the field: GetTop passes &CXLayoutRect::m_top, so this->*side reads
// m_top. The lock covers one side at a time, so a script reading all four may see a mix if another
// thread writes between the calls.
std::int32_t CXLayoutRect::Side(std::int32_t CXLayoutRect::*side) const
{
    std::lock_guard lock(m_mutex);
    return this->*side;
}

void CXLayoutRect::SetSide(std::int32_t CXLayoutRect::*side, std::int32_t value)
{
    std::lock_guard lock(m_mutex);
    // Stored as given: no order is imposed, so right may be less than left.
    this->*side = value;
}

std::int32_t CXLayoutRect::GetTop() const
{
    return Side(&CXLayoutRect::m_top);
}
void CXLayoutRect::SetTop(std::int32_t value)
{
    SetSide(&CXLayoutRect::m_top, value);
}
std::int32_t CXLayoutRect::GetLeft() const
{
    return Side(&CXLayoutRect::m_left);
}
void CXLayoutRect::SetLeft(std::int32_t value)
{
    SetSide(&CXLayoutRect::m_left, value);
}
std::int32_t CXLayoutRect::GetRight() const
{
    return Side(&CXLayoutRect::m_right);
}
void CXLayoutRect::SetRight(std::int32_t value)
{
    SetSide(&CXLayoutRect::m_right, value);
}
std::int32_t CXLayoutRect::GetBottom() const
{
    return Side(&CXLayoutRect::m_bottom);
}
void CXLayoutRect::SetBottom(std::int32_t value)
{
    SetSide(&CXLayoutRect::m_bottom, value);
}

QString CXLayoutRect::GetScriptPath() const
{
    std::lock_guard lock(m_mutex);
    return m_scriptPath;
}

void CXLayoutRect::SetScriptPath(QString path)
{
    std::lock_guard lock(m_mutex);
    m_scriptPath = std::move(path);
}

Variant CXLayoutRect::GetProperty(QString name, Variant defaultValue) const
{
    // Named values are separate from the fields: a property called "top" neither reads nor changes
    // m_top.
    return m_properties.Get(name, defaultValue);
}

Variant CXLayoutRect::RemoveProperty(QString name)
{
    return m_properties.Remove(name);
}

bool CXLayoutRect::SetProperty(QString name, Variant value)
{
    m_properties.Set(name, value);
    // True whether the name was new or already had a value.
    return true;
}
