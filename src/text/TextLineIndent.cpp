/*
 * Replaces the leading white space of a line and carries the change in length over to its runs,
 * markers and tags. The variants for spaces and tabs only build the new indent and pass it to
 * SetIndent. ShiftBackgroundRuns also serves the insertions and removals made elsewhere in the
 * class.
 */
#include "text/TabConversion.h"
#include "text/TextLine.h"

// Replacing a line's indent, and moving background runs with edits.

bool CTextLine::SetIndent(QStringView indent, CLineEditSite& editor, QString* oldWhiteSpace)
{
    const int oldIndent = LeadingWhiteSpaceLength(*this);
    // Copied before the text changes, because both the caller's oldWhiteSpace and the comparison
    // at the end need the former indent.
    const QString old = Mid(0, oldIndent);
    const int delta = int(indent.size()) - oldIndent;
    ReplaceUnits(0, oldIndent, indent);
    AdjustFirstRun(delta);
    editor.LineLengthDidChange(Length());
    editor.LineNeedsRepaint(*this);
    ShiftMarkers(0, delta);
    ShiftTags(editor, 0, delta);
    ShiftBackgroundRuns(0, delta);
    if (oldWhiteSpace)
        *oldWhiteSpace = old;
    // The result tells whether the indent differs. Going from two spaces to four keeps the first
    // two units equal, so the white space that follows them is what reveals the change.
    if (Length() < old.size() || Mid(0, int(old.size())) != old)
        return true;
    return old.size() < Length() && IsIndentWhiteSpace(QChar(CharAt(int(old.size()))));
}

void CTextLine::SetIndentText(QStringView indent, CLineEditSite& editor)
{
    SetIndent(indent, editor, nullptr);
}

bool CTextLine::SetIndentSpaces(int levels, CLineEditSite& editor, QString* oldWhiteSpace)
{
    const int width = editor.TabSettings().indentWidth;
    return SetIndent(QString(qMax(levels, 0) * qMax(width, 0), u' '), editor, oldWhiteSpace);
}

bool CTextLine::SetIndentTabs(int levels, CLineEditSite& editor, QString* oldWhiteSpace)
{
    return SetIndent(QString(qMax(levels, 0), u'\t'), editor, oldWhiteSpace);
}

void CTextLine::ShiftBackgroundRuns(int offset, int delta)
{
    if (!HasBackgroundRunList())
        return; // the implicit run has length 0 and never moves
    CColorRunList runs = BackgroundRuns().ToList();
    const int reference = delta >= 0 ? offset : offset + delta;
    if (runs[0].m_length == -1) {
        if (runs[0].m_indentLimit < reference) {
            runs[0].m_indentLimit = 0;
            StoreBackgroundRuns(runs);
        }
        return;
    }
    if (runs[0].m_length <= 0)
        return;
    std::size_t index = 0;
    int start = 0;
    while (index < runs.size() && start < reference)
        start += runs[index++].m_length;
    int carry = delta;
    while (index < runs.size()) {
        CColorRun& run = runs[index];
        run.m_length += carry;
        if (run.m_length > 0)
            break;
        // A run shorter than the removal passes the rest on. Lengths 2 and 5 with a delta of -3
        // give -1, the second run moves up, and the next pass leaves it at 4. The last run stays
        // at length 0, so the list never becomes empty.
        carry = run.m_length;
        run.m_length = 0;
        if (index + 1 == runs.size())
            break;
        // The run takes over the following one whole: class, length and indent.
        run = runs[index + 1];
        runs.erase(runs.begin() + std::ptrdiff_t(index) + 1);
        if (carry == 0)
            break;
    }
    StoreBackgroundRuns(runs);
}
