#include "text/DocumentColoring.h"

#include "text/LineIndex.h"
#include "text/LineRescan.h"
#include "text/LineTagState.h"
#include "text/PagesAhead.h"
#include "text/ReopenedConstructs.h"
#include "text/TextLine.h"

#include <algorithm>

CDocumentColoring::CDocumentColoring(CLineIndex& lines)
    : m_lines(lines)
{
}

CDocumentColoring::~CDocumentColoring() = default;

void CDocumentColoring::DestroyAllTags()
{
    if (m_lines.LastLine() < 0)
        return;
    for (CTextLine* line = m_lines.GetLine(0); line; line = line->NextInDocument())
        line->RemoveTagsFrom(0);
}

CSyntaxTag* CDocumentColoring::FirstTag()
{
    return m_lines.FirstTag();
}

void CDocumentColoring::LineLengthDidChange(int length)
{
    m_lines.UpdateMaxLineLength(length);
}

void CDocumentColoring::SetRootTag(std::unique_ptr<CSyntaxTag> root)
{
    DestroyAllTags();
    m_lines.SetFirstTag(std::move(root));
    m_lastInsert.Reset(m_lines.FirstTag());
    m_scannedTo = -1;
    ClearRange();
}

bool CDocumentColoring::IsPending(int lineNumber) const noexcept
{
    return lineNumber > m_scannedTo || (lineNumber >= m_scanStart && lineNumber <= m_scanEnd);
}

bool CDocumentColoring::LinesAfterArePending(int lineNumber) const
{
    if (m_scannedTo <= lineNumber)
        return true;
    return !RangeIsEmpty() && m_scanStart <= lineNumber + 1 && m_scanEnd >= m_scannedTo;
}

void CDocumentColoring::WidenScanRange(int lineNumber)
{
    if (lineNumber > m_scannedTo)
        return;
    if (m_scansLinesAlone) {
        // The range holds lines never shown; the edited line starts the pending end.
        m_scannedTo = lineNumber - 1;
        m_scanEnd = std::min(m_scanEnd, m_scannedTo);
        if (RangeIsEmpty())
            ClearRange();
        return;
    }
    if (RangeIsEmpty()) {
        m_scanStart = m_scanEnd = lineNumber;
        return;
    }
    m_scanStart = std::min(m_scanStart, lineNumber);
    m_scanEnd = std::max(m_scanEnd, lineNumber);
}

void CDocumentColoring::MarkLineScanned(int lineNumber)
{
    if (lineNumber > m_scannedTo) {
        m_scannedTo = lineNumber;
        return;
    }
    if (!RangeIsEmpty() && lineNumber >= m_scanStart) {
        m_scanStart = lineNumber + 1;
        if (m_scanStart > m_scanEnd)
            ClearRange();
    }
}

int CDocumentColoring::Rescan(CTextLine& line, int column, LineReach reach)
{
    MarkLineScanned(line.LineNumber());
    ++m_rescans;
    return m_lines.FirstTag() ? RescanLine(line, column, *this, reach) : -1;
}

void CDocumentColoring::ScanPendingUpTo(int lastLine)
{
    lastLine = std::min(lastLine, m_lines.LastLine());
    const int first = std::max(std::min(m_scanStart, m_scannedTo + 1), 0);
    if (first > lastLine)
        return;
    // Without a root tag a scan finds nothing and only marks its line: the
    // lines are marked all at once, so that a plain text (a million lines of
    // output shown at their end) is not walked line by line.
    if (!m_lines.FirstTag()) {
        MarkScannedUpTo(lastLine);
        return;
    }
    CTextLine* line = m_lines.GetLine(first);
    while (line && line->LineNumber() <= lastLine) {
        const int number = line->LineNumber();
        if (IsPending(number)) {
            Rescan(*line, 0, LineReach::Unwanted);
            // A rescan may hand lines above it back to the range (an else
            // gone from it closes its if again): the walk goes back to them.
            if (!RangeIsEmpty() && m_scanStart < number) {
                line = m_lines.GetLine(m_scanStart);
                continue;
            }
        }
        line = line->NextInDocument();
    }
}

void CDocumentColoring::MarkScannedUpTo(int lastLine) noexcept
{
    m_scannedTo = std::max(m_scannedTo, lastLine);
    if (!RangeIsEmpty() && m_scanStart <= lastLine) {
        m_scanStart = lastLine + 1;
        if (m_scanStart > m_scanEnd)
            ClearRange();
    }
}

int CDocumentColoring::RescanAlone(CTextLine& line)
{
    const int number = line.LineNumber();
    if (number > m_scannedTo) {
        // The lines passed over were never shown: they wait in the range,
        // which is one piece and may take some scanned lines with them.
        if (number > m_scannedTo + 1) {
            m_scanStart = std::min(m_scanStart, m_scannedTo + 1);
            m_scanEnd = std::max(m_scanEnd, number - 1);
        }
        m_scannedTo = number;
    } else if (number == m_scanStart) {
        MarkLineScanned(number);
    } else if (number == m_scanEnd) {
        --m_scanEnd;
    }
    // A line inside the range stays there and is scanned again when shown again.
    ++m_rescans;
    return m_lines.FirstTag() ? RescanLine(line, 0, *this, LineReach::Wanted) : -1;
}

int CDocumentColoring::RecolorLineReach(CTextLine& line, int column)
{
    if (m_scansLinesAlone)
        return RescanAlone(line);
    ScanPendingUpTo(line.LineNumber() - 1);
    // A line that is itself pending was coloured from an old state: all of it is scanned.
    return Rescan(line, IsPending(line.LineNumber()) ? 0 : column, LineReach::Wanted);
}

void CDocumentColoring::ScanAll()
{
    ScanPendingUpTo(m_lines.LastLine());
    // A whole document scanned: what the pools backed ahead of the scan and
    // it did not use goes back.
    CPagesAhead::GiveBackUnused();
}

void CDocumentColoring::RescanEverything()
{
    m_scannedTo = -1;
    ClearRange();
    ScanAll();
}

void CDocumentColoring::ForgetAllLines()
{
    DestroyAllTags();
    m_lastInsert.Reset(m_lines.FirstTag());
    m_scannedTo = -1;
    ClearRange();
}

void CDocumentColoring::MarkLinesForRecolor(CTextLine& line, int lastLine)
{
    const CTextLine* next = line.NextInDocument();
    if (!next || next->LineNumber() > lastLine)
        return;
    // Lines never scanned are pending anyway; the range covers scanned ones.
    const int first = next->LineNumber();
    const int end = std::min(m_scannedTo, lastLine);
    if (first > end)
        return;
    // The joining lines keep their tags until they are rescanned: their
    // rescan compares them with the new ones, which is how a change goes on
    // to the lines after them.
    if (RangeIsEmpty()) {
        m_scanStart = first;
        m_scanEnd = end;
        return;
    }
    m_scanStart = std::min(m_scanStart, first);
    m_scanEnd = std::max(m_scanEnd, end);
}

void CDocumentColoring::LineInserted(int lineNumber)
{
    if (lineNumber > m_scannedTo)
        return;
    ++m_scannedTo;
    if (!RangeIsEmpty()) {
        if (m_scanStart >= lineNumber)
            ++m_scanStart;
        if (m_scanEnd >= lineNumber)
            ++m_scanEnd;
    }
    WidenScanRange(lineNumber);
}

void CDocumentColoring::LinesWillBeRemoved(int first, int last)
{
    if (first > last)
        return;
    const int removed = last - first + 1;
    // What the removed tags reached decides which later lines need new colours.
    CLineTagState state;
    int reach = -1;
    // Text removed inside a region that runs over lines may move its end (a
    // nested comment loses an open or close text): the change reaches it, and
    // the end of every region around it whose end depends on the text inside,
    // as an edit inside it does (a removed "}" hands its block's end to the
    // next one).
    if (CTextLine* firstLine = m_lines.GetLine(first)) {
        CSyntaxTag* in = firstLine->GetStateAtStart(*this);
        if (in && in->m_isOpen && in->m_isMultiLine) {
            const CSyntaxTag* end = in->FindPartner();
            reach = end ? end->GetLineNumber() : m_lines.LastLine();
        }
        if (in)
            reach = std::max(reach, ReachOfEditInside(in, m_lines.LastLine()));
    }
    CReopenedConstructs reopened;
    for (int number = first; number <= last; ++number) {
        CTextLine* line = m_lines.GetLine(number);
        if (!line)
            break;
        state.CollectBefore(*line, 0, m_lines.LastLine());
        reach = std::max(reach, state.GetLastAffectedLine(-1));
        reopened.Collect(*line);
        line->RemoveTagsFrom(0);
    }
    // A construct re-opened by a tag of the removed lines closes again where
    // it did: its line is scanned again (its closes lie before the lines).
    const CSyntaxTag* closeAgain = reopened.EarliestToClose(nullptr);
    const int closeAgainLine = closeAgain ? std::max(closeAgain->GetLineNumber(), 0) : -1;
    // A range bound inside the removed lines moves to the line after them,
    // which was coloured from their state; the first line never scanned
    // moves there too.
    const auto shifted = [first, last, removed](int number, int inside) {
        if (number < first)
            return number;
        return number <= last ? inside : number - removed;
    };
    if (!RangeIsEmpty()) {
        m_scanStart = shifted(m_scanStart, first);
        m_scanEnd = shifted(m_scanEnd, first);
        if (RangeIsEmpty())
            ClearRange();
    }
    m_scannedTo = shifted(m_scannedTo, first - 1);
    if (closeAgainLine >= 0 && closeAgainLine < first) {
        WidenScanRange(closeAgainLine);
        reach = std::max(reach, last + 1);
    }
    if (reach > last) {
        const int end = std::min(reach - removed, m_scannedTo);
        if (first <= end) {
            if (RangeIsEmpty()) {
                m_scanStart = first;
                m_scanEnd = end;
            } else {
                m_scanStart = std::min(m_scanStart, first);
                m_scanEnd = std::max(m_scanEnd, end);
            }
        }
    }
}
