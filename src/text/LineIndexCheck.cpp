/*
 * Verifies that a line index agrees with itself and returns a message for the first disagreement,
 * or nothing when all tests pass. Check compares the totals, then follows document order from the
 * line at row 0, handing each line to CheckPlace and then to CheckLine, which goes on to its
 * record, links and colour runs. The line and row counters, the block position and the record of
 * shown lines carry over from line to line, so the order of the visits matters. What the counters
 * hold at the end exposes missing lines, rows and leftover blocks.
 */
#include "text/LineIndex.h"
#include "text/LineMarker.h"

#include <algorithm>
#include <tuple>

// The whole-tree consistency walk the tests run after every change.

using namespace Qt::StringLiterals;

namespace {

QString Where(int number)
{
    return u"line %1: "_s.arg(number);
}

std::optional<QString> CheckRuns(const CTextLine& line, int number)
{
    if (!line.HasMaterialisedRuns())
        return std::nullopt;
    int total = 0;
    for (const CColorRun run : line.ColorRuns()) {
        // Tested before adding, because a negative length could cancel out in the total: runs of 7
        // and -2 would pass for a line of 5.
        if (run.m_length < 0)
            return Where(number) + u"a text run of length %1"_s.arg(run.m_length);
        total += run.m_length;
    }
    if (total != line.Length())
        return Where(number) + u"text runs add up to %1, the line has %2"_s.arg(total).arg(line.Length());
    if (!line.HasColorRunList() && !line.HasBackgroundRunList())
        return Where(number) + u"runs are kept that say nothing a line without them would not"_s;
    return std::nullopt;
}

std::optional<QString> CheckLinks(const CTextLine& line, int number)
{
    if (line.PrevSibling() && line.PrevSibling()->NextSibling() != &line)
        return Where(number) + u"its previous sibling does not lead back to it"_s;
    if (line.NextSibling() && line.NextSibling()->PrevSibling() != &line)
        return Where(number) + u"its next sibling does not lead back to it"_s;
    for (const CTextLine* child = line.FirstChild(); child; child = child->NextSibling()) {
        // CheckLine later looks up a child's parent among the lines already visited, which relies
        // on this link being right.
        if (child->Parent() != &line)
            return Where(number) + u"a child does not point back to its parent"_s;
        if (child->NextSibling() && child->NextSibling()->PrevSibling() != child)
            return Where(number) + u"sibling links of its children disagree"_s;
    }
    // The loop starts at the first child, so a sibling in front of it would go unnoticed there.
    if (line.FirstChild() && line.FirstChild()->PrevSibling())
        return Where(number) + u"its first child has a previous sibling"_s;
    return std::nullopt;
}

} // namespace

// How the record keeps what it keeps: side entries only under their flags and
// only when they say something, loaded text and records inside this index's
// stretches.
std::optional<QString> CLineIndex::CheckRecord(const CTextLine& line, int number) const
{
    const quint16 flags = line.m_flags;
    const LineRef ref = line.Ref();
    if (flags & CTextLine::LinksFlag) {
        const CLineLinks& links = line.Links();
        if ((flags & (CTextLine::PrevAdjacentFlag | CTextLine::NextAdjacentFlag)) != 0)
            return Where(number) + u"stored links and neighbour flags at once"_s;
        // Record 7 with no parent or child, previous sibling 6 and next sibling 8 needs no stored
        // links: the neighbour flags say the same. A sibling of 0 means none and needs no entry
        // either.
        if (links.parent == 0 && links.firstChild == 0
            && (links.prevSibling == 0 || links.prevSibling == ref - 1)
            && (links.nextSibling == 0 || links.nextSibling == ref + 1))
            return Where(number) + u"stores links that its neighbours already give"_s;
    }
    if ((flags & CTextLine::StepFlag) && line.Rare().foldStep == 0)
        return Where(number) + u"stores a fold step of 0"_s;
    const bool long_ = flags & CTextLine::LongFlag;
    // The flag is set exactly from LongLength upwards, and the short field then holds LongLength
    // itself as a marker. A line of just that length therefore counts as long too.
    if (long_ != (line.Length() >= CTextLine::LongLength)
        || (long_ && line.m_shortLength != CTextLine::LongLength))
        return Where(number) + u"length %1 kept in the wrong place"_s.arg(line.Length());
    if ((line.m_text == 0) != (line.Length() == 0))
        return Where(number) + u"text reference and length disagree"_s;
    if (flags & CTextLine::PiecesFlag) {
        if (flags & CTextLine::LoadedTextFlag)
            return Where(number) + u"a table of pieces in loaded text"_s;
        if (auto fault = CPieceText(line.m_text, line.IsLatin1()).Check(line.Length()))
            return Where(number) + *fault;
    }
    // Ranges are half open, and one stretch must hold the whole range: a range that runs from one
    // stretch into the next fails even if the two touch.
    const auto inside = [](const std::vector<CStretch>& stretches, quint64 from, quint64 to) {
        return std::any_of(stretches.begin(), stretches.end(),
            [&](const CStretch& s) { return from >= s.first && to <= s.first + s.count; });
    };
    if ((flags & CTextLine::LoadedRecordFlag) && !inside(m_recordStretches, ref, ref + 1))
        return Where(number) + u"a loaded record outside this document's stretches"_s;
    // With a table of pieces, m_text refers to the table, so the stretch test takes the base text
    // under the pieces instead. A base of 0 leaves nothing to test.
    auto [text, bytes] = std::pair<TextRef, std::size_t>(line.m_text, line.TextBytes());
    if (flags & CTextLine::PiecesFlag)
        std::tie(text, bytes) = CPieceText(line.m_text, line.IsLatin1()).Base();
    if ((flags & CTextLine::LoadedTextFlag) || ((flags & CTextLine::PiecesFlag) && text)) {
        // Rounds up to whole heap units, so that a partly used last unit must lie in the stretch
        // too; with units of 8 bytes, 17 bytes would take 3.
        const quint64 units = (bytes + CTextHeap::Unit - 1) / CTextHeap::Unit;
        if (!inside(m_textStretches, text, text + units))
            return Where(number) + u"loaded text outside this document's stretches"_s;
    }
    return std::nullopt;
}

std::optional<QString> CLineIndex::CheckLine(
    const CTextLine* line, int number, int& row, CShownLines& shownLines) const
{
    if (line->LineNumber() != number)
        return Where(number) + u"numbered %1"_s.arg(line->LineNumber());
    if (auto fault = CheckRecord(*line, number))
        return fault;
    if (auto fault = CheckLinks(*line, number))
        return fault;
    if (auto fault = CheckRuns(*line, number))
        return fault;
    const auto markers = line->Markers();
    for (std::size_t i = 1; i < markers.size(); ++i) {
        // Markers with equal m_char may stand in either order; only a falling pair is a fault.
        if (markers[i - 1]->m_char > markers[i]->m_char)
            return Where(number) + u"markers out of order"_s;
    }
    // Worked out from the ancestors' flags, not from the rows being checked;
    // the parent was visited first, so its answer is known.
    const CTextLine* parent = line->Parent();
    const bool shown = !parent || (shownLines.at(parent) && parent->IsExpanded());
    shownLines[line] = shown;
    if (shown != (line->Row() != -1))
        return Where(number) + u"row %1 but shown is %2"_s.arg(line->Row()).arg(shown);
    if (shown) {
        if (line->Row() != row || LineAtRow(row) != line)
            return Where(number) + u"has row %1, expected %2"_s.arg(line->Row()).arg(row);
        ++row;
    }
    return std::nullopt;
}

// Lines take the positions of their blocks one after another, in the order
// of the index's blocks, and each block's first number is its first line's.
std::optional<QString> CLineIndex::CheckPlace(const CTextLine* line, int number, CPlaceWalk& walk) const
{
    CLineBlocks& table = CLineBlocks::Instance();
    if (walk.block < m_blocks.size() && walk.position == table[m_blocks[walk.block]].count) {
        ++walk.block;
        walk.position = 0;
    }
    if (walk.block >= m_blocks.size())
        return Where(number) + u"beyond the last numbering block"_s;
    const quint32 block = m_blocks[walk.block];
    const CLineBlocks::CBlock& entry = table[block];
    if (entry.count < 1 || entry.count > CLineBlocks::Capacity)
        return Where(number) + u"its block holds %1 lines"_s.arg(entry.count);
    const quint32 place = line->Place();
    if (place != CLineBlocks::Place(block, walk.position))
        return Where(number)
            + u"placed at %1:%2, expected %3:%4"_s.arg(CLineBlocks::BlockOf(place))
                  .arg(CLineBlocks::PositionOf(place))
                  .arg(block)
                  .arg(walk.position);
    if (walk.position == 0 && entry.first != number)
        return Where(number) + u"its block starts at %1"_s.arg(entry.first);
    ++walk.position;
    return std::nullopt;
}

std::optional<QString> CLineIndex::Check() const
{
    // An empty index has -1 for both last row and last line, and no slots.
    if (m_lastRow > m_lastLine || m_rows.Length() != m_lastRow + 1)
        return u"last row %1, last line %2, %3 slots"_s.arg(m_lastRow).arg(m_lastLine).arg(m_rows.Length());
    const CTextLine* first = LineAtRow(0);
    if (m_lastRow < 0 && m_lastLine >= 0)
        return u"lines without rows"_s;
    // The walk starts here, so lines before this one would never be visited.
    if (first && (first->Parent() || first->PrevSibling()))
        return u"row 0 is not the first line"_s;
    int number = 0;
    int row = 0;
    CShownLines shownLines;
    CPlaceWalk walk;
    for (const CTextLine* line = first; line; line = line->NextInDocument()) {
        // Comes before the tests of the line, so that a surplus line is reported as such and not
        // as a misplaced one.
        if (number > m_lastLine)
            return u"more lines than the last line number %1"_s.arg(m_lastLine);
        if (auto fault = CheckPlace(line, number, walk))
            return fault;
        if (auto fault = CheckLine(line, number, row, shownLines))
            return fault;
        ++number;
    }
    // The walk must stop in the last block with all its positions taken. Without blocks the first
    // comparison already differs, so back() is not reached on an empty vector.
    if (m_lastLine >= 0
        && (walk.block + 1 != m_blocks.size()
            || walk.position != CLineBlocks::Instance()[m_blocks.back()].count))
        return u"numbering blocks beyond the last line"_s;
    if (m_lastLine < 0 && !m_blocks.empty())
        return u"numbering blocks without lines"_s;
    // Too many lines end the loop early, so a difference here means that the links ran out before
    // the last line number.
    if (number != m_lastLine + 1)
        return u"%1 lines, last line number %2"_s.arg(number).arg(m_lastLine);
    if (row != m_lastRow + 1)
        return u"%1 shown lines, last row %2"_s.arg(row).arg(m_lastRow);
    return std::nullopt;
}
