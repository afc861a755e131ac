/*
 * Answers requests made to an editor view, either by passing them on to the view or by working on
 * a request structure. Searches, word steps, position steps and trims take their start from that
 * structure and write the result back into it. Line numbers in requests are document lines;
 * scrolling and screen positions translate them to rows, which differ once lines are folded. A
 * line that does not exist makes some requests give up, while others take the last line instead. A
 * successful Find also leaves a line for the macro recording.
 */
#include "base/ScriptLiterals.h"
#include "editor/DocumentEdits.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorKeys.h"
#include "editor/EditorRequests.h"
#include "editor/LineText.h"
#include "editor/MacroRecording.h"
#include "editor/ParameterTip.h"
#include "editor/TextSearch.h"
#include "editor/ViewState.h"
#include "editor/WordRules.h"
#include "platform/Archive.h"
#include "platform/VirtualKeys.h"
#include "text/LineIndex.h"
#include "text/SearchMatcher.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;

// The requests on the view: its selection and scroll position, its searches
// and word steps, its view state and the commands that a sender runs as if
// from the menu.

namespace {

// Builds the script call that repeats the search when the macro is played. It starts from the
// selection as it is then, at its end going down and at its start going up, not from the positions
// of this search. The position text fills two arguments, the line and the character.
QString FindMacroLine(const CFindRequest& request, const QString& replaceValue)
{
    const QString position = request.searchDown
        ? u"GetSelectionEndLineIndex(), GetSelectionEndCharIndex()"_s
        : u"GetSelectionStartLineIndex(), GetSelectionStartCharIndex()"_s;
    auto flag = [](bool on) { return on ? u"true"_s : u"false"_s; };
    // All values go in with one arg call, so a "%2" inside the search key stays as it is instead
    // of being taken for a placeholder.
    return u"\tFind(%1, %2, %3, %4, %5, %6, %7);\n"_s.arg(ScriptStringLiteral(request.key), position,
        flag(request.searchDown), flag(request.caseSensitive), flag(request.wholeWord),
        flag(request.regex != nullptr), ScriptStringLiteral(replaceValue));
}

// A plain-text search of the request's key from `from`, line by line.
std::optional<CSearchRange> FindPlainText(const CSourceEdit& view, CTextPos from, const CFindRequest& request)
{
    const QString& key = request.key;
    if (key.isEmpty())
        return std::nullopt;
    const Qt::CaseSensitivity sensitivity = request.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int keyLength = int(key.size());
    auto accept = [&](QStringView text, int at) {
        return !request.wholeWord || CWordRules::IsWholeWord(CLineText(text), at, at + keyLength);
    };
    auto match = [&](const CTextLine* line, qsizetype at) {
        return CSearchRange { CTextPos(line->LineNumber(), int(at)),
            CTextPos(line->LineNumber(), int(at) + keyLength) };
    };
    const CTextLine* line = view.GetLine(from.m_line);
    int start = from.m_char;
    while (line) {
        const QString text = line->Text();
        if (request.searchDown) {
            // A place that fails the whole-word test moves the search on by one character only, so
            // overlapping places are tried too: for "aa" in "aaa" both 0 and 1.
            for (qsizetype at = text.indexOf(key, start, sensitivity); at >= 0;
                 at = text.indexOf(key, at + 1, sensitivity)) {
                if (accept(text, int(at)))
                    return match(line, at);
            }
            line = line->NextInDocument();
            start = 0;
        } else {
            // Going up, a match has to begin before start: from 5 the first place tried is 4, even
            // if the match then runs past 5. Qt counts a negative position from the end of the
            // text, so reaching the line's front must end the loop with -1 instead of searching
            // again.
            const qsizetype limit = start - 1;
            for (qsizetype at = limit < 0 ? -1 : text.lastIndexOf(key, limit, sensitivity); at >= 0;
                 at = at > 0 ? text.lastIndexOf(key, at - 1, sensitivity) : -1) {
                if (accept(text, int(at)))
                    return match(line, at);
            }
            line = line->PrevInDocument();
            // One more than the length, so that the limit above becomes the length and the whole
            // previous line is searched.
            start = line ? line->Length() + 1 : 0;
        }
    }
    return std::nullopt;
}

} // namespace

bool CEditorRequests::ShowSelection(bool show)
{
    if (show) {
        m_view.ShowSelection();
        return true;
    }
    m_view.HideSelection();
    return false;
}

bool CEditorRequests::GetSelection(CTextPos& start, CTextPos& end)
{
    start = m_view.GetSelStartLinePos();
    end = m_view.GetSelEndLinePos();
    return true;
}

bool CEditorRequests::SetSelection(const CTextPos& startIn, const CTextPos& endIn)
{
    const int last = m_view.LastLine();
    if (last < 0)
        return true;
    CTextPos start = startIn;
    CTextPos end = endIn;
    // Both ends are brought into the document before they are compared, so the swap below orders
    // the positions really used.
    for (CTextPos* pos : { &start, &end }) {
        if (!m_view.GetLine(pos->m_line))
            pos->m_line = last;
        ClampIntoLine(Model(), pos->m_line, pos->m_char);
    }
    if (end < start)
        std::swap(start, end);
    // A selection that is already in place is left alone, so the request does not scroll the view
    // either.
    if (start == m_view.GetSelStartLinePos() && end == m_view.GetSelEndLinePos())
        return true;
    if (start == end)
        m_view.SetCaretLine(start.m_line, start.m_char, CaretScroll::IntoView);
    else
        m_view.SetSelectionLines(start, end);
    return true;
}

// Fills the request with the range found. When nothing is found, the request stays as it came and
// no macro line is written.
bool CEditorRequests::Find(CFindRequest& request)
{
    if (!m_view.GetLine(request.startLine))
        return false;
    // Kept for the macro line, because a regular expression search may overwrite
    // request.replaceValue with the text formatted for this one match.
    const QString replaceValue = request.replaceValue;
    const CTextPos from(request.startLine, request.startChar);
    std::optional<CSearchRange> found;
    const CTextSearch site = m_view.Search();
    if (request.regex) {
        const CSearchResult result = request.searchDown ? request.regex->FindNextInLinesToEnd(site, from)
                                                        : request.regex->FindPreviousInLines(site, from);
        if (result)
            found = result.range;
    } else {
        found = FindPlainText(m_view, from, request);
    }
    if (!found)
        return false;
    request.startLine = found->start.m_line;
    request.startChar = found->start.m_char;
    request.endLine = found->end.m_line;
    request.endChar = found->end.m_char;
    // The replacement is formatted against the match just found; if that yields nothing, the value
    // stays as it was sent.
    if (request.regex && !request.replaceValue.isEmpty()) {
        if (std::optional<QString> replaced
            = request.regex->FormatReplacementInLines(site, found->start, request.replaceValue))
            request.replaceValue = *replaced;
    }
    AppendMacroLine(FindMacroLine(request, replaceValue));
    return true;
}

void CEditorRequests::FindNext()
{
    m_view.OnCommand(editorcmd::FindNext);
}

void CEditorRequests::SaveViewState(platform::Archive& archive)
{
    ::SaveViewState(m_view, archive);
}

void CEditorRequests::LoadViewState(const QByteArray* placement, platform::Archive* archive)
{
    // Either part may be null and is then skipped; the placement is applied after the archive's
    // state.
    if (archive)
        ::LoadViewState(m_view, *archive);
    if (placement)
        SetViewPlacement(m_view, *placement);
}

void CEditorRequests::AttachScriptObject(platform::Dispatch* object)
{
    m_view.AttachScriptObject(object);
}

int CEditorRequests::DetachScriptObject(platform::Dispatch* object)
{
    return m_view.DetachScriptObject(object);
}

bool CEditorRequests::NextWord(QString* word, CNextWordRequest& request)
{
    if (!m_view.GetLine(request.line))
        return false;
    auto lookIn = [&](const CTextLine* line, int from) {
        const QString text = line->Text();
        int start = from;
        if (start < 0 || start >= text.size())
            return false;
        while (start < text.size() && request.skipChars.contains(text[start]))
            ++start;
        if (start >= text.size())
            return false;
        // The first character joins the word without a look at stopChars, so a word is never
        // empty. With a space to skip and "(" to stop at, "  foo(bar" gives "foo", 2 to 5, when
        // started at 0, and "(bar", 5 to 9, when started at 5.
        int end = start + 1;
        while (end < text.size() && !request.stopChars.contains(text[end]))
            ++end;
        const QString found = text.mid(start, end - start);
        // A run of nothing but blanks is no word and ends the look at this line.
        if (found.trimmed().isEmpty())
            return false;
        if (word)
            *word = found;
        request.line = request.endLine = line->LineNumber();
        request.character = start;
        request.endChar = end;
        return true;
    };
    const CTextLine* line = m_view.GetLine(request.line);
    if (lookIn(line, request.character))
        return true;
    // With wrap the search goes on through the lines below, each from its first character; it ends
    // at the last line and does not return to the top.
    if (!request.wrap)
        return false;
    for (line = line->NextInDocument(); line; line = line->NextInDocument()) {
        if (lookIn(line, 0))
            return true;
    }
    return false;
}

void CEditorRequests::Print()
{
    m_view.OnCommand(editorcmd::Print);
}

bool CEditorRequests::RunCommand(int command)
{
    // Only a state that says disabled stops the command; an id without a state still goes to
    // OnCommand.
    if (const std::optional<CCommandState> state = m_view.UpdateCommand(command); state && !state->enabled)
        return false;
    return m_view.OnCommand(command);
}

bool CEditorRequests::SetTabWidths(int indentWidth, int tabWidth)
{
    // A width of zero or less keeps the view's current one.
    m_view.SetTabWidths(tabWidth > 0 ? tabWidth : m_view.TabWidth(),
        indentWidth > 0 ? indentWidth : m_view.TabSettings().indentWidth);
    return true;
}

void CEditorRequests::SetReformatOnLoad()
{
    m_view.SetReformatOnLoad(true);
}

bool CEditorRequests::ScrollTo(int firstColumn, int line)
{
    // Without lines the upper bound of the clamp below would lie under its lower one, which
    // std::clamp does not allow.
    if (m_view.LastLine() < 0)
        return true;
    const int row = m_view.RevealLineRow(std::clamp(line, 0, m_view.LastLine()));
    if (row >= 0)
        m_view.ScrollTo(row, std::max(0, firstColumn));
    return true;
}

int CEditorRequests::ScrollPosition(bool line)
{
    // The vertical position is returned as the document line of the first row, not as the row
    // itself.
    return line ? m_view.RowToLine(m_view.Geometry().firstRow) : m_view.Geometry().firstColumn;
}

bool CEditorRequests::CharScreenPos(QPoint& out, const CTextPos& pos)
{
    const CLineIndex* index = m_view.Index();
    // The nearest row stands in for the line, and row 0 when there is no index or the row is
    // negative.
    const int row = index ? index->LineToNearestRow(pos.m_line) : 0;
    out = m_view.viewport()->mapToGlobal(m_view.RowCharToPoint(CRowPos(std::max(0, row), pos.m_char)));
    return true;
}

bool CEditorRequests::StepPosition(CStepRequest& request)
{
    const int last = m_view.LastLine();
    if (last < 0)
        return true;
    const CTextLine* line
        = m_view.GetLine(request.line) ? m_view.GetLine(request.line) : m_view.GetLine(last);
    const int number = line->LineNumber();
    if (request.forward) {
        // In a line of 5 characters, 3 steps to 4, and 4 steps to the start of the next line. The
        // bound also guarantees that the character after this one exists for the surrogate test.
        if (request.character < line->Length() - 1) {
            const bool pair = QChar::isHighSurrogate(line->CharAt(request.character))
                && QChar::isLowSurrogate(line->CharAt(request.character + 1));
            request.character += pair ? 2 : 1;
            request.line = number;
        } else {
            request.line = number < last ? number + 1 : 0;
            request.character = 0;
        }
        return true;
    }
    if (request.character > 0) {
        request.character = std::min(request.character, line->Length()) - 1;
        request.line = number;
    } else {
        request.line = number > 0 ? number - 1 : last;
        request.character = 0;
    }
    return true;
}

bool CEditorRequests::IsLineShown(int line)
{
    if (!m_view.isVisible() || !m_view.GetLine(line))
        return false;
    const int row = m_view.LineToRow(line);
    // The end is exclusive: with firstRow 10 and pageRows 30, rows 10 to 39 count as shown.
    return row >= m_view.Geometry().firstRow && row < m_view.Geometry().firstRow + m_view.Geometry().pageRows;
}

bool CEditorRequests::PointToPosition(const QPoint& point, CTextPos& out)
{
    const CRowPos at = m_view.PointToRowChar(point);
    out = CTextPos(m_view.RowToLine(at.m_row), at.m_char);
    return true;
}

void CEditorRequests::ShowAutocomplete(const QString& prefix, const QString& parameters)
{
    CParameterTip::Create(m_view, prefix, parameters);
}

void CEditorRequests::BindKeyword(const QString& word, const QString& className)
{
    m_view.BindKeyword(word, className);
}

void CEditorRequests::RunKeyBinding(int virtualKey, CKeyBindingModifiers modifiers)
{
    CEditorKeys(m_view).RunKeyBinding(virtualKey, modifiers.shift, modifiers.ctrl);
}

// Narrows the range from both ends past the characters of the set, first the start, then the end.
// The request stays unchanged when either of its lines does not exist.
void CEditorRequests::TrimRange(CTrimRequest& request)
{
    if (!m_view.GetLine(request.startLine) || !m_view.GetLine(request.endLine))
        return;
    const QString& set = request.charSet;
    CTextPos start(request.startLine, request.startChar);
    const CTextPos end(request.endLine, request.endChar);
    while (start < end) {
        const CTextLine* line = m_view.GetLine(start.m_line);
        if (start.m_char >= line->Length()) {
            // A line end counts as one of the characters; passing it goes on at the next line.
            const CTextLine* next = line->NextInDocument();
            if (!next)
                break;
            start = CTextPos(next->LineNumber(), 0);
            continue;
        }
        if (!set.contains(QChar(line->CharAt(start.m_char))))
            break;
        ++start.m_char;
    }
    // One character back from a position, over line ends to the last
    // character of the previous line that has any; nothing before the text.
    auto back = [this](CTextPos pos) -> std::optional<CTextPos> {
        if (pos.m_char > 0)
            return CTextPos(pos.m_line, pos.m_char - 1);
        const CTextLine* at = m_view.GetLine(pos.m_line);
        for (const CTextLine* line = at ? at->PrevInDocument() : nullptr; line;
             line = line->PrevInDocument()) {
            if (line->Length() > 0)
                return CTextPos(line->LineNumber(), line->Length() - 1);
        }
        return std::nullopt;
    };
    std::optional<CTextPos> last = back(end);
    // The comparison with start ends the loop when the whole range consists of characters of the
    // set.
    while (
        last && !(*last < start) && set.contains(QChar(m_view.GetLine(last->m_line)->CharAt(last->m_char))))
        last = back(*last);
    // The end is exclusive, one past the last character kept: "  ab  " from 0 to 6, trimmed of
    // spaces, becomes 2 to 4.
    CTextPos trimmedEnd = last ? CTextPos(last->m_line, last->m_char + 1) : start;
    if (trimmedEnd < start)
        trimmedEnd = start;
    request.startLine = start.m_line;
    request.startChar = start.m_char;
    request.endLine = trimmedEnd.m_line;
    request.endChar = trimmedEnd.m_char;
}
