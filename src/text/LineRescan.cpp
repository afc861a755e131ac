#include "text/LineRescan.h"

#include "text/LineIndex.h"
#include "text/LineTagState.h"
#include "text/LineTags.h"
#include "text/ReopenedConstructs.h"
#include "text/ScanContext.h"
#include "text/ScanSite.h"
#include "text/SyntaxTag.h"
#include "text/TextLine.h"

#include <algorithm>

namespace {

bool StartsOn(const CSyntaxTag* tag, const CTextLine& line) noexcept
{
    return tag->m_line == &line;
}

// Whether a foreground run of the line starts at the column.
bool IsRunStart(const CTextLine& line, int column)
{
    int start = 0;
    for (const CColorRun run : line.ColorRuns()) {
        if (start == column)
            return true;
        if (start > column)
            return false;
        start += run.m_length;
    }
    return false;
}

// The enclosing tags of `tag` until one starts before the position (or none is left).
CSyntaxTag* ParentBefore(CSyntaxTag* tag, CTextPos position)
{
    while (tag && !(tag->Position() < position)) {
        CSyntaxTag* parent = tag->GetParent(false);
        if (!parent)
            break;
        tag = parent;
    }
    return tag;
}

// The line of the first close of the type after the tag, as the line
// states count a region's end; the last line when there is none.
int NextCloseLine(const CSyntaxTag* after, int type, int lastLine)
{
    for (const CSyntaxTag* tag = after->m_next; tag; tag = tag->m_next) {
        if (int(tag->m_type) == type && !tag->m_isOpen)
            return tag->GetLineNumber();
    }
    return lastLine;
}

// Whether a tag of the line closes regions of the type.
bool HasCloseOf(CTextLine& line, int type)
{
    if (!line.HasTags())
        return false;
    return std::any_of(line.Tags().begin(), line.Tags().end(),
        [type](const CSyntaxTag* tag) { return !tag->m_isOpen && int(tag->m_type) == type; });
}

// The region the line starts in, opened on an earlier line and running over
// lines; its end may move with this line's text when a close of its kind is
// taken away here or added. Null for none.
CSyntaxTag* RegionAcross(CSyntaxTag* inEffect, int lineNumber)
{
    CSyntaxTag* region = ParentBefore(inEffect, CTextPos(lineNumber, 0));
    return region && region->m_isOpen && region->m_isMultiLine && region->Position() < CTextPos(lineNumber, 0)
        ? region
        : nullptr;
}

// The same for regions of that kind that open on the line: a changed line
// may hold another count of open and close texts after their openers.
int ReachOfRegionsOpenedOn(CTextLine& line, int lastLine)
{
    int reach = -1;
    if (!line.HasTags())
        return reach;
    for (CSyntaxTag* tag : line.Tags()) {
        if (IsTextDependentRegion(tag))
            reach = std::max(reach, TextDependentEndLine(tag, lastLine));
    }
    return reach;
}

// The run start at or before the first tag of the line before the column
// whose end its scan chose by reading the text after it; the column when
// there is none.
int StartOfTagReadingAhead(CTextLine& line, int column)
{
    if (!line.HasTags())
        return column;
    for (const CSyntaxTag* tag : line.Tags()) {
        if (tag->m_column >= column)
            break;
        if (tag->m_isOpen && tag->EndReadsTextAfter())
            return line.FindRunContaining(tag->m_column).start;
    }
    return column;
}

// Whether a region of the line closes at the column.
bool ClosesAt(CTextLine& line, int column)
{
    if (!line.HasTags())
        return false;
    for (const CSyntaxTag* tag : line.Tags()) {
        if (tag->m_column == column && !tag->m_isOpen)
            return true;
        if (tag->m_column > column)
            break;
    }
    return false;
}

// Scans again from the tag the closes of a construct followed, which makes
// them again: on this line from there, or on the earlier line it lies on,
// whose change reaches this line.
int CloseAgainFrom(CSyntaxTag* after, CTextLine& line, int column, CScanSite& site, LineReach reach)
{
    CTextLine* afterLine = after->m_line ? const_cast<CTextLine*>(after->Line()) : site.Lines().GetLine(0);
    const int afterColumn = after->m_line ? after->m_column : 0;
    if (afterLine == &line)
        return RescanLine(line, std::min(afterColumn, column), site, reach);
    const int reached
        = std::max(RescanLine(*afterLine, afterColumn, site, LineReach::Wanted), line.LineNumber());
    site.MarkLinesForRecolor(*afterLine, reached);
    return reached;
}

} // namespace

int RescanLine(CTextLine& line, int column, CScanSite& site, LineReach reach)
{
    const int lineNumber = line.LineNumber();
    // The scan resumes at the start of the run that holds the column (a
    // column on a run boundary belongs to the run that ends there), in the
    // state in effect there: a tag that starts, or a close tag that ends a
    // region, between that start and the column must not decide it.
    int start = column > 0 ? line.FindRunAt(column).start : 0;
    // A tag before it that read the text after it to find its end may end
    // elsewhere now: the scan makes it again.
    start = StartOfTagReadingAhead(line, start);
    // A region that closed right at that start may have closed because of
    // the text there (its end text begins there): the scan resumes in the
    // run before, where that region is still in effect.
    while (start > 0 && ClosesAt(line, start))
        start = line.FindRunAt(start - 1).start;
    CSyntaxTag* tag = start > 0 ? line.GetScanState(start, site) : line.GetStateAtStart(site);
    if (!tag)
        return -1;
    if (tag->NeedsLineStart() && start > 0) {
        start = 0;
        tag = line.GetStateAtStart(site);
    }
    const int lastLine = site.Lines().LastLine();
    CSyntaxTag* atColumn = column > start ? line.GetScanState(column, site) : tag;
    // Finding a region's end walks the chain to it: while every later line is
    // to be scanned anyway (a first scan from the top, or an edit that reached
    // the end), that would make a region left open over many lines cost the
    // square of their number.
    const bool laterLinesScanned = !site.LinesAfterArePending(lineNumber);
    int regionReach = laterLinesScanned
        ? std::max(ReachOfEditInside(atColumn, lastLine), ReachOfRegionsOpenedOn(line, lastLine))
        : -1;
    CSyntaxTag* across = laterLinesScanned ? RegionAcross(tag, lineNumber) : nullptr;
    const bool closedHereBefore = across && HasCloseOf(line, across->m_type);
    if (!tag->IsOutsideOpening(&line, column) || site.ForcesFullRescan()) {
        if (tag->RescanFromPrevious() && tag->m_prev) {
            tag = tag->m_prev;
            start = StartsOn(tag, line) && tag->m_column < start ? tag->m_column : 0;
        } else {
            tag = ParentBefore(tag, CTextPos(lineNumber, start));
        }
    }
    CReopenedConstructs reopened;
    reopened.Collect(line);
    if (StartsOn(tag, line) && !IsRunStart(line, tag->m_column)) {
        // The state the line starts in, not the tag's enclosing region: a
        // region the line starts in may close before the tag.
        start = 0;
        tag = line.GetStateAtStart(site);
        line.RemoveTagsFrom(0);
    }

    CScanContext context(line, &site, start);
    // A background never made already is what a reset at the line start
    // leaves: making it would cost a run for every line without one.
    if (start > 0 || line.HasBackgroundRunList())
        context.ResetBackground(start);
    const bool compare = laterLinesScanned || reach == LineReach::Wanted;
    CLineTagState state;
    if (compare)
        state.CollectBefore(line, 0, lastLine);
    // A tag that starts where the scan does scans again from its start and
    // keeps its place; one that started earlier on the line continues, and
    // the tags it made before the scan's start stay.
    if (StartsOn(tag, line) && tag->m_column >= start)
        line.RemoveTagsAfter(tag);
    else
        line.RemoveTagsFrom(start);

    for (CSyntaxTag* current = tag; current;) {
        CSyntaxTag* parent = current->GetParent(false);
        const bool atOwnStart
            = StartsOn(current, line) && current->m_column == context.m_pos && !context.AtEnd();
        current->Scan(context, atOwnStart);
        current = parent;
    }
    // The line takes its runs now: a rescan this one leads to may colour it again.
    context.Store();

    if (compare)
        state.CollectAfter(line, 0, lastLine);
    if (laterLinesScanned) {
        regionReach = std::max(regionReach, ReachOfRegionsOpenedOn(line, lastLine));
        // A region that closed here and now runs on reaches its new end; one
        // that now closes here left the lines up to its old end.
        if (across && (closedHereBefore || HasCloseOf(line, across->m_type)))
            regionReach = std::max(regionReach, NextCloseLine(across, across->m_type, lastLine));
        if (across && !closedHereBefore && HasCloseOf(line, across->m_type) && line.HasTags())
            regionReach = std::max(regionReach, NextCloseLine(line.Tags().back(), across->m_type, lastLine));
    }
    const int last = std::max(compare ? state.GetLastAffectedLine(-1) : -1, regionReach);
    if (last > lineNumber)
        site.MarkLinesForRecolor(line, last);
    if (CSyntaxTag* after = reopened.EarliestToClose(&line))
        return std::max(last, CloseAgainFrom(after, line, column, site, reach));
    return last;
}
