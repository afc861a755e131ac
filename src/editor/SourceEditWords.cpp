/*
 * Finds word borders for caret moves, whole word matches and text searches. All of it rests on one
 * test, IsWordDelimiter, with surrogate pairs judged as a whole before it is asked. The caret
 * moves step by cells as CTextMetrics measures them, so they stop only at cell starts, and they
 * work in rows and columns of visible lines. Search hands the same test to CTextSearch, so
 * searching and moving agree on what a word is.
 */
#include "editor/SourceEdit.h"
#include "editor/TextMetrics.h"
#include "editor/TextSearch.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

// Word characters are Unicode letters and digits, '_' and '$'; everything
// else, white space included, delimits words. A character outside the basic
// plane counts by its code point, so a pair never splits a word.

namespace {

// Narrower than a delimiter: punctuation delimits words but is not blank, so the caret can stop at
// it.
bool IsBlank(char16_t c) noexcept
{
    return c == u' ' || c == u'\t' || c == 0xA0;
}

} // namespace

bool CSourceEdit::IsWordDelimiter(char16_t c) const
{
    return CTextSearch::IsStandardWordDelimiter(QChar(c));
}

bool CSourceEdit::IsDelimiterAt(const CTextLine*, int, char16_t c) const
{
    return IsWordDelimiter(c);
}

bool CSourceEdit::IsDelimiterInLine(const CTextLine* line, int index) const
{
    // A missing line counts as a delimiter. Either half of a surrogate pair gives the answer for
    // the whole pair, so callers may pass the index of the second half.
    if (!line)
        return true;
    const char16_t c = line->CharAt(index);
    if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(line->CharAt(index + 1)))
        return !QChar::isLetterOrNumber(QChar::surrogateToUcs4(c, line->CharAt(index + 1)));
    if (QChar::isLowSurrogate(c) && QChar::isHighSurrogate(line->CharAt(index - 1)))
        return !QChar::isLetterOrNumber(QChar::surrogateToUcs4(line->CharAt(index - 1), c));
    return IsDelimiterAt(line, index, c);
}

namespace {

// A word starts here (a word character after a delimiter) or a delimiter
// that is not a blank stands here.
bool IsBoundary(const CSourceEdit& view, const CTextLine* line, int index)
{
    const bool delimiter = view.IsDelimiterInLine(line, index);
    if (delimiter)
        return !IsBlank(line->CharAt(index));
    return index > 0 && view.IsDelimiterInLine(line, CTextMetrics::CellStart(CLineText(line), index - 1));
}

} // namespace

// Moves to the next boundary, or from the line's end to the start of the next row; on the last row
// it stays put. With toStart false it then backs up over delimiters to the end of the word: in
// "foo  bar" from column 0 it gives 3 instead of 5.
CRowPos CSourceEdit::NextWordPos(CRowPos pos, bool toStart) const
{
    const CTextLine* line = GetVisibleLine(pos.m_row);
    if (!line)
        return pos;
    const CLineText text(line);
    const int length = line->Length();
    if (pos.m_char >= length)
        return pos.m_row < LastRow() ? CRowPos(pos.m_row + 1, 0) : pos;
    int at = std::max(0, pos.m_char);
    at += CTextMetrics::CellLength(text, at);
    while (at < length && !IsBoundary(*this, line, at))
        at += CTextMetrics::CellLength(text, at);
    if (!toStart) {
        // The lower limit keeps the move from falling back to where it began, so repeated calls
        // always get on.
        while (at > pos.m_char + 1 && IsDelimiterInLine(line, at - 1))
            at = CTextMetrics::CellStart(text, at - 1);
    }
    return CRowPos(pos.m_row, std::min(at, length));
}

// Goes back at least one cell, then on to a boundary or column 0. From the end of "foo  bar" it
// gives 5, and from there 0. At column 0 it goes to the end of the row above, and on the first row
// it stays at (0, 0).
CRowPos CSourceEdit::PrevWordPos(CRowPos pos) const
{
    if (pos.m_char <= 0) {
        if (pos.m_row <= 0)
            return CRowPos(0, 0);
        const CTextLine* previous = GetVisibleLine(pos.m_row - 1);
        return CRowPos(pos.m_row - 1, previous ? previous->Length() : 0);
    }
    const CTextLine* line = GetVisibleLine(pos.m_row);
    if (!line)
        return pos;
    const CLineText text(line);
    int at = CTextMetrics::CellStart(text, std::min(pos.m_char, line->Length()) - 1);
    while (at > 0 && !IsBoundary(*this, line, at))
        at = CTextMetrics::CellStart(text, at - 1);
    return CRowPos(pos.m_row, at);
}

// Looks only at the characters just outside the match; matchEnd is the index after its last
// character. In "a foo" the match from 2 to 5 passes, as column 1 is blank and 5 is the line's
// end. In "afoo" the match from 1 fails because of the "a". The line's edges count as borders.
bool CSourceEdit::IsWholeWordMatch(int matchStart, int lineLength, QStringView lineText, int matchEnd) const
{
    const CLineText text(lineText);
    auto delimiterAt = [&](int index) {
        const char16_t c = text.At(index);
        if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(text.At(index + 1)))
            return !QChar::isLetterOrNumber(QChar::surrogateToUcs4(c, text.At(index + 1)));
        if (QChar::isLowSurrogate(c) && QChar::isHighSurrogate(text.At(index - 1)))
            return !QChar::isLetterOrNumber(QChar::surrogateToUcs4(text.At(index - 1), c));
        return IsWordDelimiter(c);
    };
    const bool endOk = matchEnd >= lineLength || delimiterAt(matchEnd);
    if (matchStart == 0)
        return endOk;
    return delimiterAt(matchStart - 1) && endOk;
}

bool CSourceEdit::IsBracketChar(char16_t c) const
{
    // A zero character is never a bracket, whatever the delimiter sets hold.
    return c != 0
        && (m_code.delimiters.open.contains(QChar(c)) || m_code.delimiters.close.contains(QChar(c)));
}

CTextSearch CSourceEdit::Search() const
{
    // A view outside any document searches an empty text.
    static const CLineIndex none;
    const CLineIndex* index = Index();
    // The test passed along holds a pointer to this view, so the search must not be used after the
    // view is gone.
    return CTextSearch(index ? *index : none, [this](QChar c) { return IsWordDelimiter(c.unicode()); });
}
