/*
 * Adds, finds and removes named markers while keeping three structures in step: the line's own
 * list, which holds the marker, the name maps, which lead to the line, and m_blocks, which points
 * at the block starts. Adding attaches the marker to its line and then enters it in the maps and,
 * for a block start, in m_blocks. Removing goes the other way, so that the bare pointers in
 * m_blocks are dropped before the line lets the marker go. Lookups take the line number from the
 * line itself, so a marker stays findable when lines above it come or go.
 */
#include "documents/TextModel.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"

#include <algorithm>
#include <limits>

// Bookmarks, breakpoints and the ends of marked blocks: markers live in the
// lists of the lines that carry them and move with those lines; the document
// finds them by name through two maps, and keeps the block starts sorted by
// position so that painting finds the block that covers a position.

namespace {

// The active flag counts uses; a count read from a file may already stand at the top.
void CountUse(CLineMarker& marker) noexcept
{
    // At the maximum the count stays put, since one more would overflow a signed value.
    if (marker.m_active < std::numeric_limits<qint32>::max())
        ++marker.m_active;
}

// The line's present number wins over the stored m_line, which goes stale when lines are inserted
// or removed above it.
CTextPos PositionOf(const CLineMarker& marker, const CTextLine* line)
{
    return { line ? line->LineNumber() : marker.m_line, marker.m_char };
}

} // namespace

// Searches just the map that belongs to the marker's kind, where GetMarkerLine tries both. The
// binary searches over m_blocks order by this number, so a block start must stay in m_markers as
// long as it is in m_blocks; a -1 among them would break the order.
int CTextModel::GetMarkerLineIndex(const CLineMarker& marker) const
{
    const auto& map = IsPersistentKind(marker.m_kind) ? m_markers : m_otherMarkers;
    const auto it = map.find(marker.m_name);
    return it == map.end() ? -1 : it->second->LineNumber();
}

// Expects a marker already attached to the line. A map entry of the same name is overwritten, so
// the callers remove the older marker first.
void CTextModel::EnterMarker(CLineMarker* marker, CTextLine* line)
{
    marker->m_line = line->LineNumber();
    if (!IsPersistentKind(marker->m_kind)) {
        m_otherMarkers[marker->m_name] = line;
        return;
    }
    m_markers[marker->m_name] = line;
    if (marker->m_kind != CLineMarker::BlockStartKind)
        return;
    const CTextPos position = PositionOf(*marker, line);
    // The line numbers are looked up afresh for each comparison. A start equal to an existing one
    // goes in after it.
    const auto at = std::upper_bound(
        m_blocks.begin(), m_blocks.end(), position, [this](const CTextPos& wanted, const CLineMarker* block) {
            return wanted < CTextPos(GetMarkerLineIndex(*block), block->m_char);
        });
    m_blocks.insert(at, marker);
    CountUse(*marker);
}

// The marker's m_line picks the line. A name already on that same line is refused and its use
// count left alone, unlike in AddLineMarkerRef.
bool CTextModel::AddLineMarker(std::unique_ptr<CLineMarker>& marker)
{
    if (!marker || marker->m_line < 0 || marker->m_line > m_lineIndex.LastLine())
        return false;
    CTextLine* line = GetLine(marker->m_line);
    if (!line || line->FindMarker(marker->m_name))
        return false;
    // A name stands for one marker of the document: adding it on another
    // line moves it there.
    if (GetMarkerLine(marker->m_name) >= 0)
        RemoveLineMarker(marker->m_name, true);
    // Taken before attaching, because AttachMarker gets the owning pointer by reference and may
    // empty it.
    CLineMarker* attached = marker.get();
    if (!line->AttachMarker(marker))
        return false;
    m_markersChanged = true;
    EnterMarker(attached, line);
    m_host.LinesNeedRepaint(line->LineNumber(), line->LineNumber());
    return true;
}

// Naming a marker the line already carries adds one use and ignores the kind given; a marker on
// another line is replaced by a new one here.
void CTextModel::AddLineMarkerRef(const QString& name, int lineNumber, int kind)
{
    CTextLine* line = GetLine(lineNumber);
    if (!line)
        return;
    m_markersChanged = true;
    if (CLineMarker* existing = line->FindMarker(name)) {
        CountUse(*existing);
        return;
    }
    if (GetMarkerLine(name) >= 0)
        RemoveLineMarker(name, true);
    auto marker = std::make_unique<CLineMarker>(name, lineNumber, kind);
    CLineMarker* attached = marker.get();
    if (line->AttachMarker(marker)) {
        EnterMarker(attached, line);
        m_host.LinesNeedRepaint(lineNumber, lineNumber);
    }
}

void CTextModel::RemoveLineMarker(const QString& name, bool repaint)
{
    CTextLine* line = nullptr;
    if (const auto it = m_markers.find(name); it != m_markers.end()) {
        line = it->second;
        m_markersChanged = true;
    } else if (const auto other = m_otherMarkers.find(name); other != m_otherMarkers.end()) {
        line = other->second;
    }
    CLineMarker* marker = line ? line->FindMarker(name) : nullptr;
    if (!marker)
        return;
    // The maps and m_blocks are cleared while the marker still exists; after DetachMarker neither
    // it nor a name read from it may be used.
    m_markers.erase(name);
    m_otherMarkers.erase(name);
    std::erase(m_blocks, marker);
    const int lineNumber = line->LineNumber();
    line->DetachMarker(marker);
    if (repaint)
        m_host.LinesNeedRepaint(lineNumber, lineNumber);
}

bool CTextModel::GetLineMarker(CLineMarker& record, const QString& name) const
{
    const CTextLine* line = nullptr;
    if (const auto it = m_markers.find(name); it != m_markers.end())
        line = it->second;
    else if (const auto other = m_otherMarkers.find(name); other != m_otherMarkers.end())
        line = other->second;
    const CLineMarker* marker = line ? line->FindMarker(name) : nullptr;
    if (!marker)
        return false;
    record = *marker;
    // The stored number may be old, so the copy gets the line's present one.
    record.m_line = line->LineNumber();
    return true;
}

int CTextModel::GetMarkerLine(const QString& name) const
{
    if (const auto it = m_markers.find(name); it != m_markers.end())
        return it->second->LineNumber();
    if (const auto other = m_otherMarkers.find(name); other != m_otherMarkers.end())
        return other->second->LineNumber();
    return -1;
}

// A block accounts for two entries of m_markers, its start and its end: 7 entries with 2 blocks
// give 3. A lone start without its end would give 1 - 2 = -1, hence the floor of 0.
int CTextModel::GetLineMarkerCount() const
{
    return std::max(0, int(m_markers.size()) - 2 * int(m_blocks.size()));
}

// Looks only at the last block starting at or before the position. The start itself is outside and
// the end inside: for a block from (3, 4) to (5, 2), (3, 4) finds nothing, while (3, 5) and (5, 2)
// find it.
CLineMarker* CTextModel::FindBlockMarkerAt(int line, int character) const
{
    const CTextPos position(line, character);
    const auto after = std::upper_bound(
        m_blocks.begin(), m_blocks.end(), position, [this](const CTextPos& wanted, const CLineMarker* block) {
            return wanted < CTextPos(GetMarkerLineIndex(*block), block->m_char);
        });
    if (after == m_blocks.begin())
        return nullptr;
    CLineMarker* start = *std::prev(after);
    // Refreshed here so that the caller receives the start with its present line.
    start->m_line = GetMarkerLineIndex(*start);
    const auto endLine = m_markers.find(start->m_secondText);
    if (endLine == m_markers.end())
        return nullptr;
    const CLineMarker* end = endLine->second->FindMarker(start->m_secondText);
    if (!end)
        return nullptr;
    const CTextPos startPosition(start->m_line, start->m_char);
    const CTextPos endPosition(endLine->second->LineNumber(), end->m_char);
    return startPosition < position && position <= endPosition ? start : nullptr;
}

// Decides whether a block may be made and clears the blocks in its way; it attaches no marker
// itself.
bool CTextModel::AddBlockMarker(CTextPos start, CTextPos end)
{
    if (!(start < end))
        return false;
    if (m_blocks.empty())
        return true;
    // Each block as its start and end position; a block without its end
    // marker has no end.
    auto endOf = [this](const CLineMarker* block) -> std::optional<CTextPos> {
        const auto it = m_markers.find(block->m_secondText);
        const CLineMarker* marker
            = it == m_markers.end() ? nullptr : it->second->FindMarker(block->m_secondText);
        if (!marker)
            return std::nullopt;
        return CTextPos(it->second->LineNumber(), marker->m_char);
    };
    auto startOf
        = [this](const CLineMarker* block) { return CTextPos(GetMarkerLineIndex(*block), block->m_char); };
    // Both ends count, so touching is overlapping: with a block from (2, 0) to (4, 0), a new one
    // from (4, 0) to (6, 0) is refused.
    auto within = [](CTextPos p, CTextPos from, CTextPos to) { return from <= p && p <= to; };
    if (const auto lastEnd = endOf(m_blocks.back()); lastEnd && *lastEnd < start)
        return true;
    const auto firstAfter = std::upper_bound(m_blocks.begin(), m_blocks.end(), start,
        [&](const CTextPos& wanted, const CLineMarker* block) { return wanted < startOf(block); });
    // Here end() stands for no block starting at or before the new start.
    const auto before = firstAfter == m_blocks.begin() ? m_blocks.end() : std::prev(firstAfter);
    if (before != m_blocks.end()) {
        if (const auto beforeEnd = endOf(*before)) {
            const CTextPos beforeStart = startOf(*before);
            if (within(start, beforeStart, *beforeEnd) || within(end, beforeStart, *beforeEnd))
                return false;
            if (firstAfter != m_blocks.end()) {
                if (const auto nextEnd = endOf(*firstAfter);
                    nextEnd && within(end, startOf(*firstAfter), *nextEnd))
                    return false;
            }
        }
    }
    // Blocks that lie inside the new one go. Names first: the end marker of
    // one block may be the start of another (a damaged side file can say so),
    // and removing it deletes that one too.
    QStringList doomed;
    // Collecting first also keeps this loop valid, since RemoveLineMarker erases from m_blocks.
    for (CLineMarker* block : m_blocks) {
        const CTextPos blockStart = startOf(block);
        const auto blockEnd = endOf(block);
        if (within(blockStart, start, end) || (blockEnd && within(*blockEnd, start, end)))
            doomed << block->m_name << block->m_secondText;
    }
    for (const QString& name : doomed)
        RemoveLineMarker(name, true);
    return true;
}

void CTextModel::RemoveAllBlockMarkers()
{
    if (m_blocks.empty())
        return;
    int firstLine = -1;
    int lastLine = -1;
    // Names first, as in AddBlockMarker: an end marker may be another block's start.
    QStringList names;
    // Emptying m_blocks up front leaves no pointer in it to the markers detached below.
    for (CLineMarker* block : std::exchange(m_blocks, {}))
        names << block->m_name << block->m_secondText;
    for (const QString& name : std::as_const(names)) {
        const auto it = m_markers.find(name);
        if (it == m_markers.end())
            continue;
        CTextLine* line = it->second;
        // The blocks are sorted by start, so the first name found gives the top line; the bottom
        // needs the maximum, as ends lie further down. One repaint then covers the span.
        if (firstLine < 0)
            firstLine = line->LineNumber();
        lastLine = std::max(lastLine, line->LineNumber());
        m_markers.erase(it);
        if (CLineMarker* marker = line->FindMarker(name))
            line->DetachMarker(marker);
    }
    m_markersChanged = true;
    if (firstLine >= 0)
        m_host.LinesNeedRepaint(firstLine, lastLine);
}

// Must run while the line still has its markers, which it leaves attached.
void CTextModel::ForgetMarkersOfLine(CTextLine* line)
{
    if (!line->HasMarkerList())
        return;
    for (CLineMarker* marker : line->Markers()) {
        for (auto* map : { &m_markers, &m_otherMarkers }) {
            // The name may by now lead to another line, whose entry has to stay.
            if (const auto it = map->find(marker->m_name); it != map->end() && it->second == line)
                map->erase(it);
        }
        std::erase(m_blocks, marker);
    }
}
