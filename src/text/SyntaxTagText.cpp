/*
 * Copies stretches of the document that start at a tag, and picks out the word after or before a
 * column. GetText and CopyTextUpTo settle the two end positions and leave the copying to
 * AppendText. CopyText hands back the following tag, so a caller can go along the chain piece by
 * piece. GetWordAfter and GetWordBefore choose the line, while WordAfterIn and WordBeforeIn search
 * the text of that one line.
 */
#include "text/LineIndex.h"
#include "text/LineWords.h"
#include "text/ScanSite.h"
#include "text/SyntaxTag.h"
#include "text/TextLine.h"

#include <algorithm>

// Text operations of tags: the text of an element, pieces of the document
// between tags, and the word walks the markup scanners use.

namespace {

// The document's text from one position to another, lines broken by CR LF.
void AppendText(CLineIndex& lines, CTextPos from, CTextPos to, QString& out)
{
    for (int number = qMax(from.m_line, 0); number <= to.m_line; ++number) {
        const CTextLine* line = lines.GetLine(number);
        if (!line)
            break;
        const int start = number == from.m_line ? from.m_char : 0;
        const int end = number == to.m_line ? to.m_char : line->Length();
        if (end > start)
            out += line->Mid(start, end - start);
        if (number != to.m_line)
            out += u"\r\n";
    }
}

CTextPos DocumentEnd(CLineIndex& lines)
{
    const int last = lines.LastLine();
    const CTextLine* line = last >= 0 ? lines.GetLine(last) : nullptr;
    return CTextPos(qMax(last, 0), line ? line->Length() : 0);
}

bool IsBlankOrControl(QChar c) noexcept
{
    return c.unicode() <= 0x20 || c.unicode() == 0x7F || c == u'\u00a0';
}

bool IsQuote(QChar c) noexcept
{
    return c == u'"' || c == u'\'';
}

bool IsOneOf(QChar c, QStringView set) noexcept
{
    return std::find(set.begin(), set.end(), c) != set.end();
}

} // namespace

bool CSyntaxTag::GetText(CScanSite* editor, QString& out, bool needPartner)
{
    out.clear();
    CSyntaxTag* partner = FindPartner();
    if (!partner && needPartner)
        return false;
    if (!editor)
        return false;
    CLineIndex& lines = editor->Lines();
    const CTextPos end = partner ? partner->Position() : DocumentEnd(lines);
    AppendText(lines, Position(), end, out);
    return true;
}

CSyntaxTag* CSyntaxTag::CopyText(
    CScanSite* editor, QString& out, quint32, const CTextPos* from, const CTextPos* to)
{
    // The last tag has no next position to copy up to, so nothing is added for it and null ends
    // the walk.
    if (!m_next || !editor)
        return nullptr;
    return CopyTextUpTo(*editor, m_next->Position(), m_next, out, from, to);
}

CSyntaxTag* CSyntaxTag::CopyTextUpTo(
    CScanSite& editor, CTextPos end, CSyntaxTag* next, QString& out, const CTextPos* from, const CTextPos* to)
{
    CTextPos start = Position();
    if (from && start < *from)
        start = *from;
    // With `to` at (1, 10) and `end` at (1, 20), the copy stops before column 10 and null ends the
    // walk. A `to` equal to `end` still returns the next tag.
    if (to && *to < end) {
        end = *to;
        next = nullptr;
    }
    if (start < end)
        AppendText(editor.Lines(), start, end, out);
    return next;
}

bool CSyntaxTag::MatchesText(QStringView text) const
{
    if (!m_line)
        return false;
    return m_line->Mid(m_column, int(text.size())).compare(text, Qt::CaseInsensitive) == 0;
}

QString CSyntaxTag::GetTextPtr() const
{
    return m_line ? m_line->Mid(m_column) : QString();
}

std::optional<QStringView> WordAfterIn(QStringView text, int from, QChar escape, QStringView delimiters)
{
    int at = qMax(from, 0);
    while (at < text.size() && IsBlankOrControl(text[at]))
        ++at;
    // No value means that only blanks are left, and GetWordAfter goes on to a later line. An empty
    // view, from two quotes in a row or a leading delimiter, is a word found empty and makes it
    // return false.
    if (at >= text.size())
        return std::nullopt;
    if (IsQuote(text[at])) {
        const QChar quote = text[at];
        int end = at + 1;
        while (end < text.size() && text[end] != quote) {
            // The escape keeps the quote behind it from ending the word, but stays in the result:
            // `"a\"b"` with a backslash as escape gives `a\"b`. Without a closing quote the word
            // runs to the end of the text.
            if (!escape.isNull() && text[end] == escape && end + 1 < text.size() && text[end + 1] == quote)
                ++end;
            ++end;
        }
        return text.sliced(at + 1, qMin(int(text.size()), end) - at - 1);
    }
    int end = at;
    // Blanks end an unquoted word only if the caller lists them in `delimiters`.
    while (end < text.size() && !IsOneOf(text[end], delimiters))
        ++end;
    return text.sliced(at, end - at);
}

bool CSyntaxTag::GetWordAfter(
    CTextLine* line, int column, CScanSite* editor, QStringView delimiters, QString& out)
{
    out.clear();
    const QChar escape = editor ? editor->EscapeChar() : QChar();
    QString text = line->Text();
    int from = column + 1;
    for (;;) {
        if (const std::optional<QStringView> word = WordAfterIn(text, from, escape, delimiters)) {
            out = word->toString();
            return !out.isEmpty();
        }
        do {
            line = line->NextInDocument();
        } while (line && line->Length() == 0);
        if (!line)
            return false;
        text = line->Text();
        from = 0;
    }
}

bool CSyntaxTag::GetWordBefore(
    int column, CScanSite* editor, CTextLine* line, QStringView delimiters, QString& out, CTextPos* start)
{
    out.clear();
    QString text = line->Text();
    int at = qMin(column, int(text.size())) - 1;
    // With a column above 0 the search stays on this line, and blanks alone before it give false.
    if (column <= 0) {
        // Back to the nearest earlier line that is not empty, at most the line's number of lines.
        for (int steps = line->LineNumber(); steps > 0; --steps) {
            line = line->PrevInDocument();
            if (!line)
                return false;
            if (line->Length() > 0)
                break;
        }
        if (!line || line->Length() == 0)
            return false;
        text = line->Text();
        at = int(text.size()) - 1;
    }
    const CWordSpan word = WordBeforeIn(text, at + 1, editor ? editor->EscapeChar() : QChar(), delimiters);
    if (word.length == 0)
        return false;
    out = text.mid(word.start, word.length);
    if (start)
        *start = CTextPos(line->LineNumber(), word.start);
    return true;
}

CSyntaxTag::CWordSpan CSyntaxTag::WordBeforeIn(
    QStringView text, int column, QChar escape, QStringView delimiters)
{
    int at = qMin(column, int(text.size())) - 1;
    while (at >= 0 && IsBlankOrControl(text[at]))
        --at;
    if (at < 0)
        return {};
    int first = at;
    // The span keeps both quotes, unlike WordAfterIn: in `x = "ab"` with column 8 the closing
    // quote is at 7 and the opening one at 4, so the result is { 4, 4 }.
    if (IsQuote(text[at])) {
        const QChar quote = text[at];
        first = at - 1;
        while (first >= 0
            && !(text[first] == quote && (escape.isNull() || first == 0 || text[first - 1] != escape)))
            --first;
        first = qMax(first, 0);
    } else {
        while (first > 0 && !IsOneOf(text[first - 1], delimiters))
            --first;
    }
    // A word found here has at least one unit, so GetWordBefore can take length 0 as nothing
    // found.
    return { first, at - first + 1 };
}
