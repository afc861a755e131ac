/*
 * Gives scripts a marked region of a file, found again through named line markers instead of
 * stored positions. Range, validity, selection, reading and writing start from Place(), which asks
 * for the markers' current positions; the last three then go through WithFileView, which opens the
 * file and works on its view on the user-interface thread. The path, marker names and properties
 * share one mutex, and the code copies what it needs and releases the lock before it sends
 * requests. Once the marker names are cleared, the block has no place.
 */
#include "scripting/objects/markers/Block.h"

#include "base/DocumentRequestRecords.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "editor/SourceEdit.h"
#include "platform/Archive.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/editor/EditorViewLink.h"
#include "scripting/objects/editor/ScriptEditUndo.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/markers/LineMarkerRequests.h"
#include "scripting/objects/values/Range.h"
#include "scripting/objects/values/ScriptValues.h"
#include "text/LineMarker.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

// Not storable by the object writer: blocks have no archive schema.
const RuntimeClass CXBlock::classCXBlock { "CXBlock", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXBlock> };
static const RegisterRuntimeClass registerBlock(CXBlock::classCXBlock);

namespace {

// Runs the work with the view of the block's file, opening the file when it
// is not open; false when there is no such view.
bool WithFileView(const QString& path, const std::function<void(CSourceEdit&)>& work)
{
    // An empty path or a folder cannot be opened as a document, so the request is not sent.
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    COpenOptions options;
    options.makeVisible = true;
    options.activate = true;
    const MessageResult document = SendMainFrameMessage(WM_IDE_OPEN_FILE, WParam(&options), LParam(&path));
    if (!document)
        return false;
    const MessageResult view = SendMainFrameMessage(WM_IDE_GET_DOCUMENT_VIEW, 0, LParam(document));
    // Stays false when the user-interface thread cannot run the work or the view is no longer
    // found there. RunOnUiThread waits, so capturing these locals by reference is sound.
    bool ran = false;
    RunOnUiThread([&] {
        if (CSourceEdit* editor = LiveSourceEdit(reinterpret_cast<const CDocumentView*>(view))) {
            work(*editor);
            ran = true;
        }
    });
    return ran;
}

} // namespace

// Records the names only; it places no markers, so the caller does that.
CXBlock::CXBlock(QString path, QString startName, QString endName, bool ownsMarkers)
    : m_ownsMarkers(ownsMarkers)
    , m_path(std::move(path))
    , m_startName(std::move(startName))
    , m_endName(std::move(endName))
{
}

CXBlock::~CXBlock()
{
    // A block that does not own its markers leaves them in the file. After Remove() both names are
    // empty, so nothing is removed twice.
    if (!m_ownsMarkers || m_path.isEmpty())
        return;
    if (!m_startName.isEmpty())
        RemoveLineMarker(m_path, m_startName);
    if (!m_endName.isEmpty())
        RemoveLineMarker(m_path, m_endName);
}

const MemberTable& CXBlock::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXBlock::GetType>(u"type"), // 1
        ReadOnlyProperty<&CXBlock::GetPath>(u"path"), // 2
        ReadOnlyProperty<&CXBlock::GetRange>(u"range"), // 3
        Method<&CXBlock::Remove>(u"remove"), // 4
        Method<&CXBlock::Valid>(u"valid"), // 5
        Method<&CXBlock::Select>(u"select"), // 6
        Method<&CXBlock::GetProperty>(u"getProperty"), // 7
        Method<&CXBlock::SetProperty>(u"setProperty"), // 8
        Method<&CXBlock::RemoveProperty>(u"removeProperty"), // 9
        Method<&CXBlock::ReadValue>(u"readValue"), // 10
        Method<&CXBlock::WriteValue>(u"writeValue"), // 11
    };
    return table;
}

QString CXBlock::GetPath() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

std::optional<CXBlock::CBlockPlace> CXBlock::Place() const
{
    CBlockPlace place;
    QString startName, endName;
    {
        // The fields are copied together so that they match, and the lock is released before the
        // marker queries.
        std::lock_guard lock(m_mutex);
        place.path = m_path;
        startName = m_startName;
        endName = m_endName;
    }
    if (startName.isEmpty())
        return std::nullopt;
    CLineMarker start;
    start.m_name = startName;
    if (!QueryLineMarker(place.path, start))
        return std::nullopt;
    place.start = { start.m_line, start.m_char };
    if (!endName.isEmpty()) {
        CLineMarker end;
        end.m_name = endName;
        if (!QueryLineMarker(place.path, end))
            return std::nullopt;
        place.end = { end.m_line, end.m_char };
    }
    return place;
}

Variant CXBlock::GetRange() const
{
    const std::optional<CBlockPlace> place = Place();
    return place ? MakeRangeValue(place->start, place->end) : Variant();
}

void CXBlock::Remove()
{
    QString path, startName, endName;
    {
        std::lock_guard lock(m_mutex);
        path = m_path;
        // Taking and clearing the names in one locked step means that a second call, or the
        // destructor, finds nothing left to remove. The block is invalid from here on, while its
        // path and properties stay.
        startName = std::exchange(m_startName, QString());
        endName = std::exchange(m_endName, QString());
    }
    // Removing a marker repaints its line in every view of the document.
    if (!startName.isEmpty())
        RemoveLineMarker(path, startName);
    if (!endName.isEmpty())
        RemoveLineMarker(path, endName);
}

bool CXBlock::Valid() const
{
    return Place().has_value();
}

// True means that the view was reached and the selection call made; false means a missing marker
// or no view.
bool CXBlock::Select()
{
    const std::optional<CBlockPlace> place = Place();
    if (!place)
        return false;
    return WithFileView(place->path,
        [&](CSourceEdit& view) { EditorViewLink::SetSelection(view, place->start, place->end); });
}

Variant CXBlock::GetProperty(QString name, Variant defaultValue) const
{
    {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_properties.find(name); found != m_properties.end())
            return found->second;
    }
    // An omitted script argument arrives as VT_ERROR and gives an empty value. The default is
    // returned but not added to the properties.
    return defaultValue.Resolved().Type() == VT_ERROR ? Variant() : StoredCopy(defaultValue);
}

bool CXBlock::SetProperty(QString name, Variant value)
{
    // Must be declared before the lock: locals are destroyed in reverse order, so the swapped-out
    // old value is released when the mutex is already free.
    Variant stored = StoredCopy(value);
    std::lock_guard lock(m_mutex);
    std::swap(m_properties[name], stored); // the old value goes after the lock
    return true;
}

Variant CXBlock::RemoveProperty(QString name)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_properties.find(name);
    if (found == m_properties.end())
        return {};
    // Moved out first, because the erase destroys the entry. An unknown name gives an empty value.
    Variant value = std::move(found->second);
    m_properties.erase(found);
    return value;
}

QString CXBlock::ReadValue()
{
    const std::optional<CBlockPlace> place = Place();
    if (!place)
        return QString();
    // Stays empty when the view cannot be reached or the read fails, so the caller cannot tell
    // these cases from an empty block.
    QString text;
    WithFileView(place->path, [&](CSourceEdit& view) {
        CTextPos start = place->start, end = place->end;
        QString copied;
        if (EditorViewLink::GetText(view, start, end, copied))
            text = copied;
    });
    return text;
}

bool CXBlock::WriteValue(QString text)
{
    const std::optional<CBlockPlace> place = Place();
    if (!place)
        return false;
    // Becomes true only when the replacement yields a result; an unreachable view leaves it false.
    bool written = false;
    WithFileView(place->path, [&](CSourceEdit& view) {
        view.CommitSelectionUndo();
        written = ApplyScriptReplace(view, place->start, place->end, text).has_value();
    });
    return written;
}

void CXBlock::Serialize(Archive& archive)
{
    std::unique_lock lock(m_mutex);
    // The archived names refer to the same markers, so after storing or loading this object's
    // destructor must leave them in place.
    m_ownsMarkers = false;
    if (archive.IsStoring()) {
        archive.WriteLong(1);
        archive.WriteString(m_path);
        archive.WriteString(m_startName);
        archive.WriteString(m_endName);
        // The values are written from a copy with the lock released. The mutex is not recursive,
        // so a value that led back to this block while it was held could deadlock.
        const std::map<QString, Variant> properties = m_properties;
        lock.unlock();
        for (const auto& [name, value] : properties) {
            archive.WriteString(name);
            StoreVariant(archive, value);
        }
        // An empty name ends the list: properties a and b are written as a, its value, b, its
        // value, then the empty name at which the loading loop stops.
        archive.WriteString(QString());
        return;
    }
    // A format number above 1 is not understood: nothing more is read, and the path, names and
    // properties keep their values.
    if (archive.ReadLong() > 1)
        return;
    m_path = archive.ReadString();
    m_startName = archive.ReadString();
    m_endName = archive.ReadString();
    lock.unlock();
    LoadedObjectMap objects;
    std::map<QString, Variant> properties;
    for (QString name = archive.ReadString(); !name.isEmpty(); name = archive.ReadString())
        LoadVariant(archive, properties[name], objects);
    // The values were loaded without the lock; the finished map now replaces the old properties as
    // a whole, with no merging.
    lock.lock();
    m_properties = std::move(properties);
}
