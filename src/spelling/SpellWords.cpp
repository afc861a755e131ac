/*
 * Finds the next word to check in a view and splits mixed words into parts. NextSpellWord()
 * chooses the search by the view's type: HTML pages and views that offer every word have their
 * own, the rest go line by line through NextColouredWord(), where the colour decides whether a
 * word is offered.
 */
#include "spelling/SpellWords.h"

#include "documents/SourceDoc.h"
#include "editor/GenericEdit.h"
#include "languages/HtmlEditWords.h"
#include "languages/TextEdit.h"
#include "languages/TextEditWords.h"
#include "languages/WebEditViews.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

namespace {

// Code words carry the kinds of keywords and plain text (below 32, or 128),
// comments those from 0x20000 to 0x400000, strings the bit 0x8000.
bool IsOfferedKind(quint32 kind, const CSpellingOptions& options)
{
    if (options.checkCode && (kind < 32 || kind == 128))
        return true;
    if (options.checkComments && kind >= 0x20000 && kind <= 0x400000)
        return true;
    return options.checkStrings && (kind & 0x8000);
}

int NextColouredWord(CSourceEdit& view, CTextPos& position, const CSpellingOptions& options, int lastLine)
{
    CSourceDoc* document = view.Document();
    CLineIndex* lines = view.Index();
    if (!document || !lines)
        return 0;
    CTextLine* line = lines->GetLine(position.m_line);
    int at = qMax(position.m_char, 0);
    while (line && line->LineNumber() <= lastLine) {
        // The kind of a word is read from the line's colours, so a pending line is coloured first;
        // otherwise its words would be judged by colours not yet up to date.
        if (document->TextModel().IsLinePending(line->LineNumber()))
            view.RecolorLine(*line, 0);
        while (at < line->Length()) {
            // A word starts at a letter: in "12px" the digits are stepped over and the word starts
            // at 2.
            if (!QChar(line->CharAt(at)).isLetter()) {
                ++at;
                continue;
            }
            int end = at;
            while (end < line->Length() && !IsWordDelimiter(QChar(line->CharAt(end))))
                ++end;
            if (IsOfferedKind(ColorKindAt(*line, at + 1), options)) {
                position = CTextPos(line->LineNumber(), at);
                return end - at;
            }
            at = end;
        }
        line = line->NextInDocument();
        at = 0;
    }
    // A line left over means the limit stopped the search, and the next call starts just after it.
    // No line means the text ended, and the position goes past the last line, which the walk takes
    // as the document's end.
    position = CTextPos(line ? lastLine + 1 : lines->LastLine() + 1, 0);
    return 0;
}

bool OffersEveryWord(CSourceEdit& view)
{
    if (qobject_cast<CTextEdit*>(&view))
        return true;
    const auto* generic = qobject_cast<CGenericEdit*>(&view);
    return generic && generic->Rules().spellCheckAll;
}

} // namespace

int NextSpellWord(CSourceEdit& view, CTextPos& position, const CSpellingOptions& options, int lastLine)
{
    CLineIndex* lines = view.Index();
    if (!lines)
        return 0;
    if (!OffersEveryWord(view) && !qobject_cast<CHtmlEdit*>(&view))
        return NextColouredWord(view, position, options, lastLine);
    // These two look as far as the next word, wherever it is.
    auto* html = qobject_cast<CHtmlEdit*>(&view);
    const int length = html ? html->NextWordStart(position, options) : NextPlainTextWord(*lines, position);
    if (length == 0)
        position = CTextPos(lines->LastLine() + 1, 0);
    return length;
}

std::vector<CSubWord> SplitSubWords(QStringView word)
{
    // One pass gives the parts in order: "getElementById" yields {0, 3}, {3, 7}, {10, 2} and {12,
    // 2}. A word without capitals or small letters yields none.
    std::vector<CSubWord> parts;
    const int length = int(word.size());
    int at = 0;
    while (at < length) {
        const QChar c = word[at];
        int end = at + 1;
        if (c.isLower()) {
            while (end < length && word[end].isLower())
                ++end;
        } else if (c.isUpper()) {
            while (end < length && word[end].isLower())
                ++end;
        } else {
            // Digits, '$', '_' and any other character are passed over.
            at = end;
            continue;
        }
        parts.push_back({ at, end - at });
        at = end;
    }
    return parts;
}
