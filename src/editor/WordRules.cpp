/*
 * Finds word edges in a line and moves a caret position from word to word. IsDelimiterAt is the
 * one test beneath the whole-word check and both moves: it joins surrogate halves before judging
 * them, and IsBoundary builds on it to say where a move may stop. NextWordPos and PrevWordPos walk
 * a visible row cell by cell and change rows only at its edges.
 */
#include "editor/WordRules.h"

#include "editor/LineText.h"
#include "editor/SourceEdit.h"
#include "editor/TextMetrics.h"
#include "text/TextLine.h"

namespace {

bool IsBlank(char16_t c) noexcept
{
    return c == u' ' || c == u'\t' || c == 0xA0;
}

// A word starts here (a word character after a delimiter) or a delimiter
// that is not a blank stands here.
bool IsBoundary(const CLineText& text, int index)
{
    if (CWordRules::IsDelimiterAt(text, index))
        return !IsBlank(text.At(index));
    // Judges the whole cell before the index by its first unit, so a letter with a combining mark
    // counts as a letter. Index 0 is no boundary by this test, so the moves handle a line's start
    // themselves.
    return index > 0 && CWordRules::IsDelimiterAt(text, CTextMetrics::CellStart(text, index - 1));
}

} // namespace

bool CWordRules::IsDelimiter(QChar character)
{
    const char16_t c = character.unicode();
    if (c == u'_' || c == u'$')
        return false;
    if (QChar::isSurrogate(c))
        return false; // judged with its partner by IsDelimiterAt
    return !QChar::isLetterOrNumber(c) && !CTextMetrics::IsCombiningMark(c);
}

bool CWordRules::IsDelimiterAt(const CLineText& text, int index)
{
    const char16_t c = text.At(index);
    if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(text.At(index + 1)))
        return !QChar::isLetterOrNumber(QChar::surrogateToUcs4(c, text.At(index + 1)));
    if (QChar::isLowSurrogate(c) && QChar::isHighSurrogate(text.At(index - 1)))
        return !QChar::isLetterOrNumber(QChar::surrogateToUcs4(text.At(index - 1), c));
    return IsDelimiter(QChar(c));
}

bool CWordRules::IsDelimiterInLine(const CTextLine* line, int index)
{
    return !line || IsDelimiterAt(CLineText(line), index);
}

bool CWordRules::IsWholeWord(const CLineText& text, int start, int end)
{
    return (start == 0 || IsDelimiterAt(text, start - 1)) && (end >= text.Size() || IsDelimiterAt(text, end));
}

CRowPos NextWordPos(const CSourceEdit& view, CRowPos pos, WordEdge edge)
{
    const CTextLine* line = view.GetVisibleLine(pos.m_row);
    if (!line)
        return pos;
    const CLineText text(line);
    const int length = line->Length();
    if (pos.m_char >= length)
        return pos.m_row < view.LastRow() ? CRowPos(pos.m_row + 1, 0) : pos;
    int at = std::max(0, pos.m_char);
    // The first step is unconditional, or a caret already on a boundary would never leave it.
    at += CTextMetrics::CellLength(text, at);
    while (at < length && !IsBoundary(text, at))
        at += CTextMetrics::CellLength(text, at);
    // In "foo  bar" from 0 the loop stops at 5, the start of "bar"; for End the blanks are walked
    // back to 3. The bound pos.m_char + 1 keeps the move going forward when it began among
    // delimiters.
    if (edge == WordEdge::End) {
        while (at > pos.m_char + 1 && CWordRules::IsDelimiterAt(text, at - 1))
            at = CTextMetrics::CellStart(text, at - 1);
    }
    return CRowPos(pos.m_row, std::min(at, length));
}

CRowPos PrevWordPos(const CSourceEdit& view, CRowPos pos)
{
    if (pos.m_char <= 0) {
        if (pos.m_row <= 0)
            return CRowPos(0, 0);
        const CTextLine* previous = view.GetVisibleLine(pos.m_row - 1);
        return CRowPos(pos.m_row - 1, previous ? previous->Length() : 0);
    }
    const CTextLine* line = view.GetVisibleLine(pos.m_row);
    if (!line)
        return pos;
    const CLineText text(line);
    // A position past the line's end counts as the end.
    int at = CTextMetrics::CellStart(text, std::min(pos.m_char, line->Length()) - 1);
    while (at > 0 && !IsBoundary(text, at))
        at = CTextMetrics::CellStart(text, at - 1);
    return CRowPos(pos.m_row, at);
}
