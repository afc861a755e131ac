/*
 * Changes the text of one line by insertion, deletion, several replacements at once or a whole new
 * text. Insertions meet in InsertUnits, which stores the text before it moves the runs, markers
 * and tags, while DeleteRange and ReplaceRanges move those first and change the text last. A new
 * text for the whole line instead puts the difference in length on the first text run. The editor
 * object is asked either to recolor the line or to scan it later.
 */
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <QVarLengthArray>

// Edits of one line that keep everything indexed by offset in step: text runs,
// background runs, markers and syntax tags. After a change the line is
// rescanned at once (Recolor::Now) or added to the document's pending scan range.

namespace {

void AfterChange(CTextLine& line, int offset, CLineEditSite& editor, Recolor recolor)
{
    if (recolor == Recolor::Now)
        editor.RecolorLine(line, offset);
    else
        editor.LineNeedsScan(line.LineNumber());
}

} // namespace

// The text must already have its new length, because a first run that would fall below zero gives
// way to a single run over Length(). With a first run of 3 and a delta of -5 the result is -2, so
// the later runs are dropped and the first covers the whole new text.
void CTextLine::AdjustFirstRun(int delta)
{
    if (!KeepsTextRunLengths())
        return; // a run over the whole line covers it still
    CColorRunList runs = ColorRuns().ToList();
    runs[0].m_length += delta;
    if (runs[0].m_length < 0) {
        runs.resize(1);
        runs[0].m_length = Length();
    }
    StoreColorRuns(runs);
}

// Returns the number of units stored, which can exceed the size of text when ExpandTabs turns a
// tab into several spaces.
int CTextLine::InsertText(QStringView text, int offset, int tabWidth, CLineEditSite& editor, Recolor recolor)
{
    if (text.isEmpty())
        return 0;
    Q_ASSERT(offset >= 0 && offset <= Length());
    // Q_ASSERT does nothing in release builds, so there the clamp alone keeps a bad offset inside
    // the line.
    offset = qBound(0, offset, Length());
    if (editor.TabSettings().tabsAsSpaces)
        return InsertUnits(ExpandTabs(text, tabWidth, offset), offset, editor, recolor);
    return InsertUnits(text, offset, editor, recolor);
}

int CTextLine::InsertChar(QChar character, int offset, int tabWidth, CLineEditSite& editor, Recolor recolor)
{
    // Only a tab that must become spaces goes through InsertText; a tab that stays and any other
    // character are stored as one unit.
    if (character == u'\t' && editor.TabSettings().tabsAsSpaces)
        return InsertText(QStringView(&character, 1), offset, tabWidth, editor, recolor);
    Q_ASSERT(offset >= 0 && offset <= Length());
    return InsertUnits(QStringView(&character, 1), qBound(0, offset, Length()), editor, recolor);
}

void CTextLine::MoveExtrasForInsertion(int offset, int count, CLineEditSite& editor)
{
    if (KeepsTextRunLengths()) {
        CColorRunList runs = ColorRuns().ToList();
        runs[FindRunAt(offset).index].m_length += count;
        StoreColorRuns(runs);
    }
    ShiftMarkers(offset, count);
    ShiftTags(editor, offset, count);
    ShiftBackgroundRuns(offset, count);
}

void CTextLine::MoveExtrasForRemoval(int start, int count, CLineEditSite& editor)
{
    if (KeepsTextRunLengths()) {
        CColorRunList runs = ColorRuns().ToList();
        const std::size_t first = std::size_t(FindRunAt(start).index);
        // The runs touched by the removal become one before its length is reduced. With runs of 4,
        // 3 and 5, removing 6 units from offset 2 joins all three into 12 and leaves 6, the length
        // of the remaining text.
        MergeFollowingInto(runs, first, std::size_t(FindRunAt(start + count).index));
        runs[first].m_length -= count;
        TakeOverNextIfEmpty(runs, first);
        StoreColorRuns(runs);
    }
    ShiftBackgroundRuns(start, -count);
    ShiftMarkers(start, -count);
    ShiftTags(editor, start, -count);
}

int CTextLine::InsertUnits(QStringView text, int offset, CLineEditSite& editor, Recolor recolor)
{
    const int inserted = int(text.size());
    ReplaceUnits(offset, 0, text);
    editor.LineLengthDidChange(Length());
    if (recolor == Recolor::Later)
        editor.LineNeedsScan(LineNumber());
    MoveExtrasForInsertion(offset, inserted, editor);
    if (recolor == Recolor::Now)
        editor.RecolorLine(*this, offset);
    return inserted;
}

void CTextLine::DeleteChar(CLineEditSite& editor, int offset)
{
    // An offset equal to Length() has no character behind it, so it is ignored here, whereas
    // insertion accepts it as the end of the line.
    if (offset < 0 || offset >= Length())
        return;
    if (KeepsTextRunLengths()) {
        CColorRunList runs = ColorRuns().ToList();
        const std::size_t index = std::size_t(FindRunContaining(offset).index);
        --runs[index].m_length;
        TakeOverNextIfEmpty(runs, index);
        StoreColorRuns(runs);
    }
    ReplaceUnits(offset, 1, {});
    ShiftMarkers(offset, -1);
    // The tags after the character keep their places in the text until the rescan.
    ShiftTags(editor, offset, -1);
    editor.RecolorLine(*this, offset);
}

void CTextLine::DeleteRange(int start, int end, CLineEditSite& editor, Recolor recolor)
{
    // Bounds beyond the line are cut to it: -2 to 15 on a line of 10 units removes all 10. An
    // empty or reversed range then ends in the early return.
    start = qMax(start, 0);
    end = qMin(end, Length());
    if (start >= end)
        return;
    const int count = end - start;
    if (recolor == Recolor::Later)
        editor.LineNeedsScan(LineNumber());
    MoveExtrasForRemoval(start, count, editor);
    ReplaceUnits(start, count, {});
    if (recolor == Recolor::Now)
        editor.RecolorLine(*this, start);
}

// The ranges must be in ascending order without overlap, though they may touch, and their offsets
// all refer to the text before the call. The text is rebuilt in one step after the runs and
// markers have been moved.
void CTextLine::ReplaceRanges(
    std::span<const CLineReplacement> ranges, CLineEditSite& editor, Recolor recolor, CLoadTextPacker* packer)
{
    if (ranges.empty())
        return;
    const int first = ranges.front().start;
    const int last = ranges.back().end;
    Q_ASSERT(first >= 0 && last <= Length());
    // Becomes the new length of the stretch from first to last. Replacing 2 to 4 by three units
    // and deleting 6 to 7 gives 5 + (3 - 2) + (0 - 1) = 5.
    qsizetype middleLength = last - first;
    for (const CLineReplacement& range : ranges)
        middleLength += range.text.size() - (range.end - range.start);
    // Writes the new text from the first range's start to the last one's end.
    auto writeMiddle = [&](QChar* out) {
        // Marks how far the old text has been used up. The units between two ranges are copied
        // from the line itself, so this must run before the new text is stored.
        int kept = first;
        for (const CLineReplacement& range : ranges) {
            Q_ASSERT(kept <= range.start && range.start <= range.end);
            CopyUnits(kept, range.start - kept, out);
            out += range.start - kept;
            out = std::copy(range.text.cbegin(), range.text.cend(), out);
            kept = range.end;
        }
    };
    // From the last range back, so that each range's offsets still hold.
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        MoveExtrasForRemoval(range->start, range->end - range->start, editor);
        MoveExtrasForInsertion(range->start, int(range->text.size()), editor);
    }
    const qsizetype newLength = Length() - (last - first) + middleLength;
    if (!(m_flags & PiecesFlag) && newLength < GapLength) {
        // A short line is made whole on the stack and stored at once.
        QVarLengthArray<QChar, 512> updated(newLength);
        CopyUnits(0, first, updated.data());
        writeMiddle(updated.data() + first);
        CopyUnits(last, Length() - last, updated.data() + first + middleLength);
        StoreText(QStringView(updated.data(), newLength), packer);
    } else {
        // A longer line, or one held in pieces, has only the changed stretch replaced; the text
        // before first and after last is not copied here.
        QString middle(middleLength, Qt::Uninitialized);
        writeMiddle(middle.data());
        ReplaceUnits(first, last - first, middle);
    }
    editor.LineLengthDidChange(Length());
    AfterChange(*this, first, editor, recolor);
}

void CTextLine::SetText(QStringView text, int tabWidth, CLineEditSite& editor, Recolor recolor)
{
    const CTabSettings settings = editor.TabSettings();
    // Read before StoreText, as the old length is gone afterwards. The new one is taken from
    // Length() too, since turning spaces into tabs can make the stored text shorter than the
    // argument.
    const int oldLength = Length();
    if (!text.isEmpty() && settings.openConversion && tabWidth > 1) {
        const auto scope
            = settings.convertEntireLine ? ConvertScope::WholeLine : ConvertScope::LeadingWhiteSpace;
        StoreText(SpacesToTabs(text, tabWidth, scope));
    } else {
        StoreText(text);
    }
    TextChanged(oldLength, editor);
    // An empty line has nothing to color at once, so Recolor::Now only queues it for a scan.
    if (Length() > 0)
        AfterChange(*this, 0, editor, recolor);
    else if (recolor == Recolor::Now)
        editor.LineNeedsScan(LineNumber());
}

void CTextLine::SetText(QLatin1StringView text, int tabWidth, CLineEditSite& editor, Recolor recolor)
{
    const CTabSettings settings = editor.TabSettings();
    // Text is widened to QString only when spaces have to be converted; otherwise the Latin-1 text
    // is handed to StoreText directly.
    if (!text.isEmpty() && settings.openConversion && tabWidth > 1)
        return SetText(QString(text), tabWidth, editor, recolor);
    const int oldLength = Length();
    StoreText(text);
    TextChanged(oldLength, editor);
    if (Length() > 0)
        AfterChange(*this, 0, editor, recolor);
    else if (recolor == Recolor::Now)
        editor.LineNeedsScan(LineNumber());
}

void CTextLine::TextChanged(int oldLength, CLineEditSite& editor)
{
    const int length = Length();
    if (length > 0)
        editor.LineLengthDidChange(length);
    AdjustFirstRun(length - oldLength);
}
