/*
 * Gives scripts a bookmark on one line or a span of lines, held as a path and the keys of line
 * markers. Line numbers are not stored: they are asked from the markers on each call, and a marker
 * that is not found gives an empty value. Set() drops the old markers and places new ones under
 * fresh keys, while Remove() just drops them. The fields are read and changed under one mutex,
 * which is released before marker requests are made.
 */
#include "scripting/objects/markers/Bookmark.h"

#include "base/ScriptArguments.h"
#include "platform/Archive.h"
#include "scripting/objects/markers/LineMarkerRequests.h"
#include "scripting/objects/values/Range.h"
#include "text/LineMarker.h"

using namespace Qt::StringLiterals;
using namespace platform;

// Schema 3 matches Serialize(), which expects the description and hash key only in archives above
// schema 2. A change to the stored fields needs a new number and a matching check there.
const RuntimeClass CXBookmark::classCXBookmark { "CXBookmark", 3 | RuntimeClass::VersionableSchema,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXBookmark> };
static const RegisterRuntimeClass registerBookmark(CXBookmark::classCXBookmark);

namespace {

// Both the start and the end marker carry this kind.
constexpr int BookmarkKind = -1;

} // namespace

// The hash key is made here, apart from the marker keys, and Set() does not change it, whereas the
// start key is new after each Set().
CXBookmark::CXBookmark(QString path, QString startKey, QString endKey, bool ownsMarkers)
    : m_ownsMarkers(ownsMarkers)
    , m_path(std::move(path))
    , m_startKey(std::move(startKey))
    , m_endKey(std::move(endKey))
    , m_hashKey(MakeMarkerKey(MarkerKeyCounter::Hexadecimal))
{
}

CXBookmark::~CXBookmark()
{
    // Markers are removed only by a bookmark that owns them; keys already cleared by Remove() are
    // skipped.
    if (!m_ownsMarkers || m_path.isEmpty())
        return;
    if (!m_startKey.isEmpty())
        RemoveLineMarker(m_path, m_startKey);
    if (!m_endKey.isEmpty())
        RemoveLineMarker(m_path, m_endKey);
}

const MemberTable& CXBookmark::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXBookmark::GetDescription, &CXBookmark::SetDescription>(u"description"), // 1
        Property<&CXBookmark::GetSortValue, &CXBookmark::SetSortValue>(u"sortValue"), // 2
        ReadOnlyProperty<&CXBookmark::GetPath>(u"path"), // 3
        ReadOnlyProperty<&CXBookmark::GetType>(u"type"), // 4
        ReadOnlyProperty<&CXBookmark::GetEndLineIndex>(u"endLineIndex"), // 5
        ReadOnlyProperty<&CXBookmark::GetStartLineIndex>(u"startLineIndex"), // 6
        ReadOnlyProperty<&CXBookmark::GetHashKey>(u"hashKey"), // 7
        ReadOnlyProperty<&CXBookmark::GetKey>(u"key"), // 8
        Method<&CXBookmark::Set>(u"set"), // 9
        Method<&CXBookmark::Go>(u"go"), // 10
        Method<&CXBookmark::Valid>(u"valid"), // 11
        Method<&CXBookmark::Remove>(u"remove"), // 12
    };
    return table;
}

QString CXBookmark::GetDescription() const
{
    std::lock_guard lock(m_mutex);
    return m_description;
}

void CXBookmark::SetDescription(QString text)
{
    std::lock_guard lock(m_mutex);
    m_description = std::move(text);
}

QString CXBookmark::GetSortValue() const
{
    std::lock_guard lock(m_mutex);
    return m_sortValue;
}

void CXBookmark::SetSortValue(QString text)
{
    std::lock_guard lock(m_mutex);
    m_sortValue = std::move(text);
}

QString CXBookmark::GetPath() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

QString CXBookmark::GetHashKey() const
{
    std::lock_guard lock(m_mutex);
    return m_hashKey;
}

QString CXBookmark::GetKey() const
{
    std::lock_guard lock(m_mutex);
    return m_startKey;
}

// None for an empty key or a marker that is not found. GetPath() takes the lock itself, so callers
// release it before they come here.
std::optional<int> CXBookmark::MarkerLine(const QString& key) const
{
    if (key.isEmpty())
        return std::nullopt;
    CLineMarker marker;
    marker.m_name = key;
    if (!QueryLineMarker(GetPath(), marker))
        return std::nullopt;
    return marker.m_line;
}

Variant CXBookmark::GetStartLineIndex() const
{
    const std::optional<int> line = MarkerLine(GetKey());
    return line ? Variant(*line) : Variant();
}

Variant CXBookmark::GetEndLineIndex() const
{
    QString endKey;
    {
        std::lock_guard lock(m_mutex);
        endKey = m_endKey;
    }
    // A bookmark on a single line has no end key, so its end line is its start line.
    if (endKey.isEmpty())
        return GetStartLineIndex();
    const std::optional<int> line = MarkerLine(endKey);
    return line ? Variant(*line) : Variant();
}

bool CXBookmark::Set(Variant rangeOrStartLine, Variant endLineValue)
{
    QString path, oldStart, oldEnd;
    {
        std::lock_guard lock(m_mutex);
        path = m_path;
        // The old keys are cleared in the same locked step that reads them, so another call cannot
        // pick them up and remove the same markers again.
        oldStart = std::exchange(m_startKey, QString());
        oldEnd = std::exchange(m_endKey, QString());
    }
    if (!path.isEmpty()) {
        if (!oldStart.isEmpty())
            RemoveLineMarker(path, oldStart);
        if (!oldEnd.isEmpty())
            RemoveLineMarker(path, oldEnd);
    }
    int startLine = 0, endLine = 0;
    // A range object supplies both lines and the second argument is then ignored. Otherwise the
    // first argument is the start line, which also serves as the fallback for the end line: set(5)
    // gives 5 and 5, set(5, 8) gives 5 and 8.
    if (const auto* range = VariantToObjectOf<CXRange>(rangeOrStartLine, CXRange::classCXRange)) {
        startLine = range->GetStartLineIndex();
        endLine = range->GetEndLineIndex();
    } else {
        startLine = RequireIntParameter(u"Bookmark.set()"_s, u"1"_s, rangeOrStartLine);
        endLine = VariantToInt(endLineValue, startLine);
    }
    const CKeys keys = PlaceMarkers(path, startLine, endLine);
    // The keys are stored after the markers were requested, so a reader that sees a new key does
    // not query it too early.
    std::lock_guard lock(m_mutex);
    m_startKey = keys.start;
    m_endKey = keys.end;
    return true;
}

CXBookmark::CKeys CXBookmark::PlaceMarkers(const QString& path, int startLine, int endLine)
{
    CKeys keys;
    keys.start = MakeMarkerKey(MarkerKeyCounter::Hexadecimal);
    if (startLine < endLine)
        keys.end = MakeMarkerKey(MarkerKeyCounter::Hexadecimal);
    AddLineMarker(path, CLineMarker(keys.start, startLine, BookmarkKind));
    if (!keys.end.isEmpty())
        AddLineMarker(path, CLineMarker(keys.end, endLine, BookmarkKind));
    return keys;
}

bool CXBookmark::Go() const
{
    const QString key = GetKey();
    // After Remove() the key is empty, so this answers false without sending a request.
    return !key.isEmpty() && GoToLineMarker(GetPath(), key);
}

bool CXBookmark::Valid() const
{
    QString startKey, endKey;
    {
        std::lock_guard lock(m_mutex);
        startKey = m_startKey;
        endKey = m_endKey;
    }
    if (startKey.isEmpty() || !MarkerLine(startKey))
        return false;
    // A missing end key is fine, but an end key whose marker is gone makes the bookmark invalid
    // even if the start is still found.
    return endKey.isEmpty() || MarkerLine(endKey).has_value();
}

bool CXBookmark::Remove()
{
    QString path, startKey, endKey;
    {
        std::lock_guard lock(m_mutex);
        path = m_path;
        startKey = std::exchange(m_startKey, QString());
        endKey = std::exchange(m_endKey, QString());
    }
    if (!path.isEmpty()) {
        if (!startKey.isEmpty())
            RemoveLineMarker(path, startKey);
        if (!endKey.isEmpty())
            RemoveLineMarker(path, endKey);
    }
    // True even when there was nothing to remove, so repeated calls are harmless.
    return true;
}

void CXBookmark::Serialize(Archive& archive)
{
    std::lock_guard lock(m_mutex);
    // The archive names the same markers, so this object must no longer remove them when it is
    // destroyed, whether it was stored or loaded.
    m_ownsMarkers = false;
    if (archive.IsStoring()) {
        // The reading order below must match this one. The sort value and the line numbers are not
        // written.
        archive.WriteString(m_path);
        archive.WriteString(m_startKey);
        archive.WriteString(m_endKey);
        archive.WriteString(m_description);
        archive.WriteString(m_hashKey);
        return;
    }
    m_path = archive.ReadString();
    m_startKey = archive.ReadString();
    m_endKey = archive.ReadString();
    // Archives up to schema 2 end after the end key; reading on would consume data that follows
    // the bookmark. The description and hash key then keep the values they had before loading.
    if (archive.ObjectSchema() > 2) {
        m_description = archive.ReadString();
        m_hashKey = archive.ReadString();
    }
}
