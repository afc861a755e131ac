/*
 * Records replacements inside lines as a compact byte stream and plays it back for undo and redo.
 * CPendingLineReplacements collects the matches of one line; its Apply sorts them and passes them
 * to CReplaceBatchUndo::ReplaceInLine, which changes the model and has AppendRebuild code the
 * result. Undo and Redo decode the stream with ReadRebuild and change each line through
 * ReplayLine. The stream carries no field tags, so AppendRebuild and ReadRebuild must agree on the
 * order of the numbers and on the state they are read against.
 */
#include "editor/ReplaceBatchUndo.h"

#include "documents/TextModel.h"
#include "documents/UndoHistory.h"

#include <algorithm>

// ---- CReplaceBatchUndo ----

namespace {

// Seven bits to a byte, lowest first, with the top bit set on every byte but the last: 300 becomes
// 0xAC 0x02, and values below 128 take one byte.
void WriteNumber(std::deque<quint8>& code, quint64 value)
{
    while (value >= 0x80) {
        code.push_back(quint8(value | 0x80));
        value >>= 7;
    }
    code.push_back(quint8(value));
}

// `at` must stand on the first byte of a number from WriteNumber; it is left on the byte after
// that number.
quint64 ReadNumber(const std::deque<quint8>& code, std::size_t& at)
{
    quint64 value = 0;
    for (int shift = 0;; shift += 7) {
        const quint8 byte = code[at++];
        value |= quint64(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
}

// Line differences go both ways (a Replace All that wrapped around, one in
// a selection goes up): the sign moves to the lowest bit.
quint64 Folded(qint64 value)
{
    // 0, -1, 1, -2 become 0, 1, 2, 3, so small steps either way stay short. Adding 1 before the
    // sign changes keeps the lowest qint64 from overflowing.
    return value < 0 ? (quint64(-(value + 1)) << 1) | 1 : quint64(value) << 1;
}

qint64 Unfolded(quint64 value)
{
    return (value & 1) ? -qint64(value >> 1) - 1 : qint64(value >> 1);
}

} // namespace

quint32 CReplaceBatchUndo::KeepAppended(qsizetype at, std::optional<quint32>& lastOnSide)
{
    const QStringView appended = QStringView(m_units).mid(at);
    if (lastOnSide) {
        const CKeptText last = m_texts[*lastOnSide];
        // Only the last text kept on the same side is compared: a, a, a is stored once, but a, b,
        // a three times.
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
    // The string points into m_units without owning the data, so it is good only while that buffer
    // stays unchanged.
    return QString::fromRawData(m_units.constData() + text.at, text.length);
}

void CReplaceBatchUndo::AppendRebuild(const CRebuild& rebuild)
{
    // At rebuilds 0, 256, 512 and so on the state goes back to its defaults, the same ones a
    // reader starts with at a mark.
    if (m_rebuilds % MarkEvery == 0) {
        m_marks.push_back(m_code.size());
        m_written = {};
    }
    if (m_rebuilds > 0 && rebuild.line <= m_lastRebuilt)
        m_ascending = false;
    m_lastRebuilt = rebuild.line;
    ++m_rebuilds;
    // Most lines hold one replacement: the lowest bit says so, and the
    // count follows only for the others.
    const bool single = rebuild.entries.size() == 1;
    WriteNumber(m_code, (Folded(qint64(rebuild.line) - m_written.line) << 1) | (single ? 1 : 0));
    if (!single)
        WriteNumber(m_code, rebuild.entries.size());
    m_written.line = rebuild.line;
    int end = 0; // of the previous new text in the line
    for (const CEntry& entry : rebuild.entries) {
        const bool sameTexts = entry.removed == m_written.removed && entry.inserted == m_written.inserted;
        // The entries ascend without overlapping, so the distance is not negative. After a mark
        // the written numbers are NoText, which equals no kept text here, so the first entry
        // spells out both of its numbers.
        WriteNumber(m_code, (quint64(entry.start - end) << 1) | (sameTexts ? 1 : 0));
        if (!sameTexts) {
            WriteNumber(m_code, entry.removed);
            WriteNumber(m_code, entry.inserted);
            m_written.removed = entry.removed;
            m_written.inserted = entry.inserted;
        }
        end = entry.start + int(m_texts[entry.inserted].length);
    }
}

// Mirrors AppendRebuild number for number. `state` is moved on to this rebuild, ready to be passed
// in for the next one.
std::size_t CReplaceBatchUndo::ReadRebuild(std::size_t at, CCodeState& state, CRebuild& rebuild) const
{
    const quint64 head = ReadNumber(m_code, at);
    state.line = int(state.line + Unfolded(head >> 1));
    rebuild.line = state.line;
    const std::size_t count = (head & 1) ? 1 : std::size_t(ReadNumber(m_code, at));
    rebuild.entries.clear();
    int end = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const quint64 entryHead = ReadNumber(m_code, at);
        if (!(entryHead & 1)) {
            state.removed = quint32(ReadNumber(m_code, at));
            state.inserted = quint32(ReadNumber(m_code, at));
        }
        const int start = end + int(entryHead >> 1);
        rebuild.entries.push_back({ start, state.removed, state.inserted });
        end = start + int(m_texts[state.inserted].length);
    }
    return at;
}

bool CReplaceBatchUndo::ReplaceInLine(
    CTextModel& model, int lineNumber, std::vector<CLineReplacement>& ranges, CLoadTextPacker* packer)
{
    const CTextLine* line = model.GetLine(lineNumber);
    if (!line || ranges.empty())
        return false;
    // What the ranges hold now, read before the line changes; the entries
    // get their places and new texts once it has.
    CRebuild& rebuild = m_scratch;
    rebuild.line = lineNumber;
    rebuild.entries.clear();
    for (const CLineReplacement& range : ranges) {
        const qsizetype at = m_units.size();
        m_units.resize(at + (range.end - range.start));
        line->CopyUnits(range.start, range.end - range.start, m_units.data() + at);
        rebuild.entries.push_back({ 0, KeepAppended(at, m_lastRemoved), 0 });
    }
    if (!model.ReplaceInLine(lineNumber, ranges, Repaint::No, packer)) {
        // Texts kept for nothing stay in the buffer; they cost only memory.
        return false;
    }
    // Turns offsets in the old line into offsets in the new one. Replacing 2..3 and 5..6 by three
    // units each records the starts 2 and 7, as the first replacement added two units.
    int shift = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const CLineReplacement& range = ranges[i];
        const qsizetype at = m_units.size();
        // Read after the model's call, which may have altered the texts to what the line took;
        // later offsets are built from these lengths.
        m_units += range.text;
        rebuild.entries[i].start = range.start + shift;
        rebuild.entries[i].inserted = KeepAppended(at, m_lastInserted);
        shift += int(range.text.size()) - (range.end - range.start);
    }
    AppendRebuild(rebuild);
    // The span starts out empty as 0..-1, so the first change sets the line outright instead of
    // taking the minimum with 0.
    m_firstLine = m_lastLine < m_firstLine ? lineNumber : std::min(m_firstLine, lineNumber);
    m_lastLine = std::max(m_lastLine, lineNumber);
    return true;
}

void CReplaceBatchUndo::ReplayLine(
    CTextModel& model, const CRebuild& rebuild, Direction direction, CLoadTextPacker* packer) const
{
    std::vector<CLineReplacement> ranges;
    ranges.reserve(rebuild.entries.size());
    int shift = 0;
    // For one unit replaced by three at 2..3 and 5..6, the recorded starts are 2 and 7. Going back
    // replaces 2..5 and 7..10 in the changed line; going again subtracts the shift and replaces
    // 2..3 and 5..6.
    for (const CEntry& entry : rebuild.entries) {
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
    model.ReplaceInLine(rebuild.line, ranges, Repaint::No, packer, InsertedTabs::Keep);
}

void CReplaceBatchUndo::ReplayForward(CTextModel& model, Direction direction) const
{
    CLoadTextPacker packer;
    CRebuild rebuild;
    for (std::size_t mark = 0; mark < m_marks.size(); ++mark) {
        const std::size_t end = mark + 1 < m_marks.size() ? m_marks[mark + 1] : m_code.size();
        // A fresh state for each block matches the reset AppendRebuild made at the mark.
        CCodeState state;
        for (std::size_t at = m_marks[mark]; at < end;) {
            at = ReadRebuild(at, state, rebuild);
            ReplayLine(model, rebuild, direction, &packer);
        }
    }
}

void CReplaceBatchUndo::Undo(CTextModel& model)
{
    if (m_ascending) {
        ReplayForward(model, Direction::Back);
    } else {
        // Rebuild by rebuild from the last made back: a line can come twice
        // (a Replace All that wrapped around), each time as that pass left
        // it. The code reads forward only, so the rebuilds between two marks
        // are found first and put back from the last.
        struct CStart {
            std::size_t at;
            CCodeState state;
        };
        std::vector<CStart> starts;
        CRebuild rebuild;
        // Block by block, so that the starts of no more than MarkEvery rebuilds are held at a
        // time.
        for (std::size_t mark = m_marks.size(); mark-- > 0;) {
            const std::size_t end = mark + 1 < m_marks.size() ? m_marks[mark + 1] : m_code.size();
            starts.clear();
            CCodeState state;
            for (std::size_t at = m_marks[mark]; at < end;) {
                // The state is copied before ReadRebuild moves it on, because the second reading
                // needs it as it was at this start.
                starts.push_back({ at, state });
                at = ReadRebuild(at, state, rebuild);
            }
            for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
                ReadRebuild(start->at, start->state, rebuild);
                // No packer here, since the lines do not come in document order.
                ReplayLine(model, rebuild, Direction::Back, nullptr);
            }
        }
    }
    // The lines were replaced with Repaint::No, so the clients hear of the whole span once, at the
    // end.
    if (m_firstLine <= m_lastLine)
        model.ReportChangedLines(m_firstLine, m_lastLine);
}

void CReplaceBatchUndo::Redo(CTextModel& model)
{
    // Order made suits redo even when a line comes twice: the later rebuild's offsets refer to the
    // line as the earlier one left it.
    ReplayForward(model, Direction::Again);
    if (m_firstLine <= m_lastLine)
        model.ReportChangedLines(m_firstLine, m_lastLine);
}

// ---- CPendingLineReplacements ----

CPendingLineReplacements::CPendingLineReplacements(CTextModel& model, CUndoGroup& group, bool dropRedo)
    : m_model(model)
    , m_group(group)
    , m_dropRedo(dropRedo)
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
        if (m_dropRedo)
            m_model.History().DropRedo();
        auto batch = std::make_unique<CReplaceBatchUndo>();
        m_batch = batch.get();
        // The group owns the batch from here on; m_batch only points to it until CloseBatch.
        m_group.Append(std::move(batch));
    }
    const int line = m_line;
    const int lengthBefore = m_model.GetLine(line)->Length();
    const bool replaced = m_batch->ReplaceInLine(m_model, line, m_held, &m_packer);
    const int count = int(m_held.size());
    // Emptied even when the document refused the change, so the same matches cannot be applied
    // again.
    m_held.clear();
    m_line = -1;
    if (!replaced)
        return std::nullopt;
    m_count += count;
    m_firstChanged = m_lastChanged < m_firstChanged ? line : std::min(m_firstChanged, line);
    m_lastChanged = std::max(m_lastChanged, line);
    // Measured on the line itself: two matches of one unit replaced by three units each give 4.
    return m_model.GetLine(line)->Length() - lengthBefore;
}

// Apply changes the lines without repainting, so this is to be called once the replacements are
// done.
void CPendingLineReplacements::ReportChangedLines() const
{
    if (m_firstChanged <= m_lastChanged)
        m_model.ReportChangedLines(m_firstChanged, m_lastChanged);
}
