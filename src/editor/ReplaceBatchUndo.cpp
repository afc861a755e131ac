#include "editor/ReplaceBatchUndo.h"

#include "documents/SourceDoc.h"

#include <algorithm>

// ---- CReplaceBatchUndo ----

quint32 CReplaceBatchUndo::KeepAppended(qsizetype at, std::optional<quint32>& lastOnSide)
{
    const QStringView appended = QStringView(m_units).mid(at);
    if (lastOnSide) {
        const CKeptText last = m_texts[*lastOnSide];
        if (QStringView(m_units).mid(last.at, last.length) == appended) {
            m_units.truncate(at);
            return *lastOnSide;
        }
    }
    m_texts.push_back({ at, appended.size() });
    lastOnSide = quint32(m_texts.size() - 1);
    return *lastOnSide;
}

QString CReplaceBatchUndo::TextOf(quint32 number) const
{
    const CKeptText text = m_texts[number];
    return QString::fromRawData(m_units.constData() + text.at, text.length);
}

bool CReplaceBatchUndo::ReplaceInLine(
    CSourceDoc& document, int lineNumber, std::vector<CLineReplacement>& ranges)
{
    const CTextLine* line = document.GetLine(lineNumber);
    if (!line || ranges.empty())
        return false;
    // What the ranges hold now, read before the line changes.
    std::vector<quint32> removed;
    removed.reserve(ranges.size());
    for (const CLineReplacement& range : ranges) {
        const qsizetype at = m_units.size();
        m_units.resize(at + (range.end - range.start));
        line->CopyUnits(range.start, range.end - range.start, m_units.data() + at);
        removed.push_back(KeepAppended(at, m_lastRemoved));
    }
    if (!document.ReplaceInLine(lineNumber, ranges, Repaint::No)) {
        // Texts kept for nothing stay in the buffer; they cost only memory.
        return false;
    }
    if (!m_entries.empty() && m_entries.back().line == lineNumber)
        m_sameLineRebuilds.push_back(m_entries.size());
    int shift = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const CLineReplacement& range = ranges[i];
        const qsizetype at = m_units.size();
        m_units += range.text;
        m_entries.push_back(
            { lineNumber, range.start + shift, removed[i], KeepAppended(at, m_lastInserted) });
        shift += int(range.text.size()) - (range.end - range.start);
    }
    m_firstLine = m_lastLine < m_firstLine ? lineNumber : std::min(m_firstLine, lineNumber);
    m_lastLine = std::max(m_lastLine, lineNumber);
    return true;
}

bool CReplaceBatchUndo::StartsRebuild(std::size_t index) const
{
    return index == 0 || m_entries[index - 1].line != m_entries[index].line
        || std::binary_search(m_sameLineRebuilds.begin(), m_sameLineRebuilds.end(), index);
}

void CReplaceBatchUndo::ReplayLine(
    CSourceDoc& document, std::size_t first, std::size_t last, Direction direction) const
{
    std::vector<CLineReplacement> ranges;
    ranges.reserve(last - first);
    int shift = 0;
    for (std::size_t i = first; i < last; ++i) {
        const CEntry& entry = m_entries[i];
        const qsizetype removedLength = m_texts[entry.removed].length;
        const qsizetype insertedLength = m_texts[entry.inserted].length;
        if (direction == Direction::Back) {
            ranges.push_back({ entry.start, entry.start + int(insertedLength), TextOf(entry.removed) });
        } else {
            // The line holds the removed texts again: each range starts
            // earlier by what the ranges before it added.
            const int start = entry.start - shift;
            ranges.push_back({ start, start + int(removedLength), TextOf(entry.inserted) });
            shift += int(insertedLength - removedLength);
        }
    }
    document.ReplaceRemovedInLine(m_entries[first].line, ranges, Repaint::No);
}

void CReplaceBatchUndo::Undo(CSourceDoc& document)
{
    // Rebuild by rebuild from the last made back: a line can come twice (a
    // Replace All that wrapped around), each time as that pass left it.
    std::size_t last = m_entries.size();
    while (last > 0) {
        std::size_t first = last - 1;
        while (!StartsRebuild(first))
            --first;
        ReplayLine(document, first, last, Direction::Back);
        last = first;
    }
    if (m_firstLine <= m_lastLine)
        document.ReportChangedLines(m_firstLine, m_lastLine);
}

void CReplaceBatchUndo::Redo(CSourceDoc& document)
{
    std::size_t first = 0;
    while (first < m_entries.size()) {
        std::size_t last = first + 1;
        while (last < m_entries.size() && !StartsRebuild(last))
            ++last;
        ReplayLine(document, first, last, Direction::Again);
        first = last;
    }
    if (m_firstLine <= m_lastLine)
        document.ReportChangedLines(m_firstLine, m_lastLine);
}

// ---- CPendingLineReplacements ----

CPendingLineReplacements::CPendingLineReplacements(CSourceDoc& document, CUndoGroup& group)
    : m_document(document)
    , m_group(group)
{
}

void CPendingLineReplacements::Add(CTextRange match, QString text)
{
    Q_ASSERT(match.start.m_line == match.end.m_line && (m_line < 0 || m_line == match.start.m_line));
    m_line = match.start.m_line;
    m_held.push_back({ match.start.m_char, match.end.m_char, std::move(text) });
}

std::optional<int> CPendingLineReplacements::Apply()
{
    if (m_held.empty())
        return 0;
    // A backward search finds them from the end of the line.
    std::ranges::sort(m_held, {}, &CLineReplacement::start);
    if (!m_batch) {
        auto batch = std::make_unique<CReplaceBatchUndo>();
        m_batch = batch.get();
        m_group.Append(std::move(batch));
    }
    const int line = m_line;
    const int lengthBefore = m_document.GetLine(line)->Length();
    const bool replaced = m_batch->ReplaceInLine(m_document, line, m_held);
    const int count = int(m_held.size());
    m_held.clear();
    m_line = -1;
    if (!replaced)
        return std::nullopt;
    m_count += count;
    m_firstChanged = m_lastChanged < m_firstChanged ? line : std::min(m_firstChanged, line);
    m_lastChanged = std::max(m_lastChanged, line);
    return m_document.GetLine(line)->Length() - lengthBefore;
}

void CPendingLineReplacements::ReportChangedLines() const
{
    if (m_firstChanged <= m_lastChanged)
        m_document.ReportChangedLines(m_firstChanged, m_lastChanged);
}
