/*
 * Finds matching delimiters and builds the Go to and Select to Delimiter commands on the result.
 * Forward searches answer the position just past the closer, backward ones the position of the
 * opener itself, and count is the nesting depth at the start, 1 when one delimiter is already
 * open. The core works on document lines; the Rows variants convert from and to visible rows and
 * reveal the lines found. The lexical settings reach the searches through LexicalRules, while
 * NestingLevel walks the text itself with CDelimiterRules.
 */
#include "editor/EditorNotices.h"
#include "editor/SourceEdit.h"
#include "text/ColorRun.h"
#include "text/DelimiterSearch.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;

// Matching brackets, braces and other delimiters over the document's lines in
// document order (folded lines included), skipping what the language says is
// not code: quoted strings with their escape character, line comments and
// block comments. The searches themselves are the text store's; the view
// gives them its language's rules.

namespace {

// Each value is the quote character itself, so Step converts between the two with plain casts.
enum class Quote : char16_t { None = 0, Single = u'\'', Double = u'"' };

// An empty text never matches, which is how a comment marker the language leaves unset switches
// its rule off. The range test lets callers probe close to the line end.
bool TextAt(QStringView line, int at, QStringView text)
{
    return !text.isEmpty() && at >= 0 && at + text.size() <= line.size() && line.mid(at, text.size()) == text;
}

int LeadingBlankEnd(QStringView line)
{
    int at = 0;
    while (at < line.size() && (line[at] == u' ' || line[at] == u'\t'))
        ++at;
    return at;
}

} // namespace

// The lexical rules of the view as one small walker.
struct CSourceEdit::CDelimiterRules {
    // Held by reference: the walker reads the view's current settings and must not outlive it.
    const CSourceEdit& view;

    bool IsQuote(QChar c) const
    {
        return (c == u'\'' && view.m_singleQuoteStrings) || (c == u'"' && view.m_doubleQuoteStrings);
    }

    // The forward scan state carried from line to line.
    struct Forward {
        // Nothing resets this at a line end, so a string left open continues on the next line, as
        // a block comment does.
        Quote quote = Quote::None;
        bool inComment = false;
    };

    // Advances over one unit of code or non-code at `at`; answers true when
    // the unit is code (outside strings and comments) and may be counted.
    // `at` is moved past whatever was consumed when it was not code.
    bool Step(QStringView line, int& at, Forward& state) const
    {
        // Needs at to be inside the line. When the answer is true, at has not moved and the caller
        // must advance it, or its loop never ends.
        const QChar c = line[at];
        if (state.quote != Quote::None) {
            // The escape character and what it escapes are consumed as a pair. With a backslash as
            // escape, the two backslashes in "a\\" go together, so the quote after them closes the
            // string; taken singly, the second one would escape that quote.
            if (c == view.m_escapeChar && at + 1 < line.size()
                && (line[at + 1] == QChar(char16_t(state.quote)) || line[at + 1] == view.m_escapeChar)) {
                at += 2;
            } else {
                if (c == QChar(char16_t(state.quote)))
                    state.quote = Quote::None;
                ++at;
            }
            return false;
        }
        if (state.inComment) {
            if (TextAt(line, at, view.m_blockCommentClose)) {
                state.inComment = false;
                at += int(view.m_blockCommentClose.size());
            } else {
                ++at;
            }
            return false;
        }
        // Skips to the line end without touching the state, so the next line starts as code again.
        if (TextAt(line, at, view.m_lineComment)) {
            at = int(line.size());
            return false;
        }
        if (TextAt(line, at, view.m_blockCommentOpen)) {
            state.inComment = true;
            at += int(view.m_blockCommentOpen.size());
            return false;
        }
        if (IsQuote(c)) {
            state.quote = Quote(c.unicode());
            ++at;
            return false;
        }
        return true;
    }
};

// from is the position of the opener, which count = 1 already accounts for. The leading :: picks
// the free function of the same name. Note the order of the parameters: from before out here, out
// before from in the backward searches.
bool CSourceEdit::FindCloseDelimiterForward(
    const QString& open, const QString& close, CTextPos from, CTextPos& out, int count) const
{
    CLineIndex* lines = Index();
    return lines && ::FindCloseDelimiterForward(*lines, LexicalRules(), open, close, from, out, count);
}

// Uses the line's colour runs to tell code from strings and comments, and falls back to the
// lexical search when the first line has no runs yet.
bool CSourceEdit::FindCloseTextForward(
    const QString& open, const QString& close, CTextPos from, CTextPos& out, int count) const
{
    CTextLine* first = GetLine(from.m_line);
    if (!first || !first->HasMaterialisedRuns())
        return FindCloseDelimiterForward(open, close, from, out, count);
    int number = from.m_line;
    for (CTextLine* line = first; line; line = line->NextInDocument(), ++number) {
        const QString text = line->Text();
        const auto isPlain = [line](int offset) {
            const CRunAt run = line->FindRunAt(offset);
            // An offset that no run covers counts as plain text.
            return !run.run || run.run->m_class == PlainTextClass;
        };
        // On the first line the search starts after the opener. In "(a(b)c)" from 0 with count 1,
        // the opener at 2 raises count to 2, the closer at 4 lowers it to 1, and the closer at 6
        // ends the search with out at 7.
        for (int at = number == from.m_line ? from.m_char + 1 : 0; at < text.size(); ++at) {
            if (!isPlain(at))
                continue;
            if (TextAt(text, at, open)) {
                ++count;
            } else if (TextAt(text, at, close)) {
                if (count == 1) {
                    out = CTextPos(number, at + int(close.size()));
                    return true;
                }
                --count;
            }
        }
    }
    return false;
}

bool CSourceEdit::FindOpenDelimiterBackward(
    const QString& openSet, const QString& closeSet, CTextPos& out, CTextPos from, int count) const
{
    CLineIndex* lines = Index();
    return lines && ::FindOpenDelimiterBackward(*lines, LexicalRules(), openSet, closeSet, from, out, count);
}

// Packs the view's settings for the text store's searches. CDelimiterRules reads the same members
// directly, so a new lexical setting has to be added in both places.
CLexicalRules CSourceEdit::LexicalRules() const
{
    CLexicalRules rules;
    rules.blockCommentOpen = m_blockCommentOpen;
    rules.blockCommentClose = m_blockCommentClose;
    rules.lineComment = m_lineComment;
    rules.singleQuoteStrings = m_singleQuoteStrings;
    rules.doubleQuoteStrings = m_doubleQuoteStrings;
    rules.escapeChar = m_escapeChar;
    return rules;
}

bool CSourceEdit::FindOpenDelimiter(
    const QString& openSet, const QString& closeSet, CTextPos& out, CTextPos from, int count) const
{
    return FindOpenDelimiterBackward(openSet, closeSet, out, from, count);
}

// Compares text only, so delimiters in strings and comments count too. The character at from is
// not examined, and out is written only on success.
bool CSourceEdit::FindOpenTextBackward(
    const QString& open, const QString& close, CTextPos& out, CTextPos from, int count) const
{
    int number = from.m_line;
    const CTextLine* line = GetLine(number);
    int at = line ? std::min(from.m_char, line->Length()) - 1 : -1;
    while (line) {
        const QString text = line->Text();
        for (; at >= 0; --at) {
            // Going backward, a closer opens a nested pair. In "(a(b)c)" from 6 with count 1, the
            // closer at 4 raises count to 2, the opener at 2 lowers it to 1, and the opener at 0
            // is the answer.
            if (TextAt(text, at, close)) {
                ++count;
            } else if (TextAt(text, at, open)) {
                if (count == 1) {
                    out = CTextPos(number, at);
                    return true;
                }
                --count;
            }
        }
        line = line->PrevInDocument();
        --number;
        // An empty line gives -1 and is passed over by the inner loop.
        at = line ? line->Length() - 1 : -1;
    }
    return false;
}

// Openers and closers are paired by their index in the two strings: the closer at index 1 belongs
// to the opener at index 1. A closer without a counterpart finds nothing.
bool CSourceEdit::FindOpenForClose(QChar close, CTextPos from, CTextPos& out) const
{
    const qsizetype index = m_closeDelimiters.indexOf(close);
    if (index < 0 || index >= m_openDelimiters.size())
        return false;
    return FindOpenDelimiter(QString(m_openDelimiters[index]), QString(close), out, from, 1);
}

// Searches backward from from for an opener of the given kind, skipping pairs closed by its
// counterpart. Any count other than 1 is refused.
bool CSourceEdit::FindMatchForOpen(QChar character, CTextPos from, CTextPos& out, int count) const
{
    const qsizetype index = m_openDelimiters.indexOf(character);
    if (count != 1 || index < 0 || index >= m_closeDelimiters.size())
        return false;
    return FindOpenDelimiter(QString(character), QString(m_closeDelimiters[index]), out, from, count);
}

// The two cases report differently. For an opener, from stays and out receives the position past
// the closer; for a closer, from is moved to the opener and out is left alone. Callers therefore
// set out beforehand and compare from with its old value.
bool CSourceEdit::FindMatchingDelimiter(QChar character, CTextPos& from, CTextPos& out, int flag) const
{
    Q_UNUSED(flag);
    if (const qsizetype index = m_openDelimiters.indexOf(character);
        index >= 0 && index < m_closeDelimiters.size())
        return FindCloseDelimiterForward(QString(character), QString(m_closeDelimiters[index]), from, out, 1);
    if (m_closeDelimiters.contains(character)) {
        CTextPos opener;
        if (!FindOpenForClose(character, from, opener))
            return false;
        from = opener;
        return true;
    }
    return false;
}

bool CSourceEdit::FindOpenForCloseRows(QChar close, CRowPos from, CRowPos& out)
{
    CTextPos opener;
    if (!FindOpenForClose(close, CTextPos(RowToLine(from.m_row), from.m_char), opener))
        return false;
    // The opener may lie in a folded line, so its row is obtained by revealing it; out is written
    // only once that has worked.
    const int row = RevealLineRow(opener.m_line);
    if (row < 0)
        return false;
    out = CRowPos(row, opener.m_char);
    return true;
}

bool CSourceEdit::FindMatchingDelimiterRows(QChar character, CRowPos& from, CRowPos& out, int flag)
{
    CTextPos lineFrom(RowToLine(from.m_row), from.m_char);
    CTextPos lineOut(RowToLine(out.m_row), out.m_char);
    if (lineFrom.m_line < 0 || !FindMatchingDelimiter(character, lineFrom, lineOut, flag))
        return false;
    // The row of out is taken after the line of from has been revealed, so a shift of the rows
    // caused by that is already included. Both arguments stay unchanged on failure.
    const int fromRow = RevealLineRow(lineFrom.m_line);
    const int outRow = RevealLineRow(lineOut.m_line);
    if (fromRow < 0 || outRow < 0)
        return false;
    from = CRowPos(fromRow, lineFrom.m_char);
    out = CRowPos(outRow, lineOut.m_char);
    return true;
}

// Adds the openers and subtracts the closers in the lines from first up to but not including end,
// starting at base. The scan begins in code state, so first should not lie inside a string or
// block comment. With braces as the sets, // as line comment and base 0, the line "if (a) { // }"
// gives 1.
int CSourceEdit::NestingLevel(
    const QString& openSet, const QString& closeSet, int first, int end, int base) const
{
    const CDelimiterRules rules { *this };
    CDelimiterRules::Forward state;
    int level = base;
    int number = std::max(first, 0);
    for (const CTextLine* line = GetLine(number); line && number < end;
         line = line->NextInDocument(), ++number) {
        const QString text = line->Text();
        for (int at = LeadingBlankEnd(text); at < text.size();) {
            // Step has already moved at past the non-code, so the loop needs no increment here.
            if (!rules.Step(text, at, state))
                continue;
            if (openSet.contains(text[at]))
                ++level;
            else if (closeSet.contains(text[at]))
                --level;
            ++at;
        }
    }
    return level;
}

// Gives the last character of the operand, not the position after it. In "foo.bar(x) + 1" from 0
// the walk stops at the parenthesis at 7, its closer ends at 10, and out is 9. In "count + 1" it
// stops at the blank at 5, and out is 4.
bool CSourceEdit::OperandEnd(CTextPos pos, CTextPos& out, const QString& extraWordChars) const
{
    const CTextLine* line = GetLine(pos.m_line);
    if (!line)
        return false;
    const QString text = line->Text();
    int at = std::max(pos.m_char, 0);
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c == u'.' || c == u'_' || c.isLetterOrNumber() || extraWordChars.contains(c))
            continue;
        if (c == u'(' || c == u'{') {
            CTextPos close;
            if (!FindCloseDelimiterForward(
                    QString(c), c == u'(' ? u")"_s : u"}"_s, CTextPos(pos.m_line, at), close, 1))
                return false;
            out = CTextPos(close.m_line, close.m_char - 1);
            return true;
        }
        if (c == u'[') {
            CTextPos close;
            if (!FindCloseDelimiterForward(u"["_s, u"]"_s, CTextPos(pos.m_line, at), close, 1))
                return false;
            const CTextLine* closeLine = GetLine(close.m_line);
            // A second subscript directly after the first, as in "a[0][1]", is not accepted as an
            // operand.
            if (closeLine && closeLine->CharAt(close.m_char) == u'[')
                return false;
            out = CTextPos(close.m_line, close.m_char - 1);
            return true;
        }
        break;
    }
    // Nothing was consumed, so no operand starts here.
    if (at == pos.m_char)
        return false;
    out = CTextPos(pos.m_line, at - 1);
    return true;
}

// The order of closeSet decides, not the distance: with ")}" an enclosing parenthesis is answered
// even when a brace is nearer.
bool CSourceEdit::FindUnmatchedOpener(const QString& closeSet, CTextPos from, CTextPos& out) const
{
    for (QChar close : closeSet) {
        if (FindOpenForClose(close, from, out))
            return true;
    }
    return false;
}

QString CSourceEdit::GetWordBeforeCaret(CTextPos caret) const
{
    const CTextLine* line = GetLine(caret.m_line);
    if (!line)
        return {};
    // Limits a caret past the line end. Directly after a delimiter, start stays at end and the
    // word is empty.
    const int end = std::min(caret.m_char, line->Length());
    int start = end;
    while (start > 0 && !IsDelimiterInLine(line, start - 1))
        --start;
    return line->Mid(start, end - start);
}

// ---- Go to and Select to Delimiter ----

namespace {

// The one selected character, when exactly one is selected within a row.
std::optional<QChar> SelectedCharacter(const CSourceEdit& view)
{
    const CRowPos start = view.SelStart(), end = view.SelEnd();
    if (start.m_row != end.m_row || end.m_char - start.m_char != 1)
        return std::nullopt;
    const CTextLine* line = view.GetVisibleLine(start.m_row);
    if (!line || start.m_char >= line->Length())
        return std::nullopt;
    return QChar(line->CharAt(start.m_char));
}

} // namespace

bool CSourceEdit::CanGoToDelimiter() const
{
    const std::optional<QChar> selected = SelectedCharacter(*this);
    return selected && IsDelimiterChar(*selected);
}

void CSourceEdit::OnGoToDelimiter()
{
    const std::optional<QChar> selected = SelectedCharacter(*this);
    if (!selected)
        return;
    // out is preset because a closer leaves it untouched; from is compared with the selection
    // start below to tell the two cases apart.
    CRowPos from = m_selStart, out = m_selStart;
    if (!FindMatchingDelimiterRows(*selected, from, out, 0)) {
        ShowEditorStatusText(u"Delimiter not found"_s);
        return;
    }
    if (from == m_selStart) {
        // An opener: select its closer, the character before `out`.
        if (out.m_char > 0)
            SetSelectionRows(CRowPos(out.m_row, out.m_char - 1), out);
    } else {
        // A closer: select its opener.
        const CTextLine* line = GetVisibleLine(from.m_row);
        if (line && from.m_char < line->Length())
            SetSelectionRows(from, CRowPos(from.m_row, from.m_char + 1));
    }
    EnsurePosVisible(m_selStart);
    NotifyCaretMoved(true);
}

void CSourceEdit::OnSelectToDelimiter()
{
    const std::optional<QChar> selected = SelectedCharacter(*this);
    if (!selected)
        return;
    CRowPos from = m_selStart, out = m_selStart;
    if (!FindMatchingDelimiterRows(*selected, from, out, 0)) {
        ShowEditorStatusText(u"Delimiter not found"_s);
        return;
    }
    // For an opener the range ends just past its closer. For a closer it runs from the opener to
    // the old selection start, the value out was preset with.
    SetSelectionRows(from, out);
    EnsurePosVisible(m_selStart);
    NotifyCaretMoved(true);
}
