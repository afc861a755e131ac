#include "languages/HtmlEditWords.h"

#include "languages/ColorClass.h"
#include "languages/ColorClassTable.h"
#include "languages/TextEditWords.h"
#include "text/ColorRun.h"
#include "text/LineIndex.h"
#include "text/ScanSite.h"
#include "text/SyntaxTag.h"
#include "text/TextLine.h"

namespace {

// The end of a character reference that starts at `at` ("&", an optional
// "#", letters and digits, ";"), or -1 when the text there is not one.
int CharacterReferenceEnd(const CTextLine& line, int at)
{
    int end = at + 1;
    if (end < line.Length() && line.CharAt(end) == u'#')
        ++end;
    const int nameStart = end;
    while (end < line.Length() && QChar(line.CharAt(end)).isLetterOrNumber())
        ++end;
    if (end == nameStart || end >= line.Length() || line.CharAt(end) != u';')
        return -1;
    return end + 1;
}

// Whether the word at the column lies in code: the tag in effect there,
// seen through close tags (their partners) and strings (the tag before
// them), is one with no partner, or one whose region, not a comment, holds
// the word. A close tag sits just after its closing text, so a word that
// starts where the partner does (text right after a tag's ">") is outside.
bool IsInCode(CTextLine& line, int column, CScanSite& site)
{
    CSyntaxTag* tag = line.FindTagAt(column, site);
    // Each step moves to an earlier tag, so the walk ends.
    while (tag) {
        if (!tag->m_isOpen)
            tag = tag->FindPartner();
        else if (tag->m_type == STRINGTAG)
            tag = tag->m_prev;
        else
            break;
    }
    if (!tag)
        return false;
    CSyntaxTag* partner = tag->FindPartner();
    if (!partner)
        return true;
    if (tag->m_type == MULTILINECOMMENTTAG || tag->m_type == EOLCOMMENTTAG)
        return false;
    const CTextPos word(line.LineNumber(), column);
    return tag->Position() <= word && word < partner->Position();
}

bool IsOffered(CTextLine& line, int start, const CSpellingOptions& options, CScanSite& site)
{
    const bool inCode = IsInCode(line, start, site);
    const quint32 kind = ColorKindAt(line, start + 1);
    if (options.checkCode && inCode && (kind < 32 || kind == 128))
        return true;
    if (options.checkComments && kind >= 0x20000 && kind <= 0x400000)
        return true;
    // The string kinds are stored with a second bit (0xC000), as the
    // base editor's test allows for.
    if (options.checkStrings && (kind & 0x8000))
        return true;
    return !inCode && kind == 0;
}

} // namespace

quint32 ColorKindAt(CTextLine& line, int column)
{
    ColorClassId id = PlainTextClass;
    int end = 0;
    for (const CColorRun run : line.ColorRuns()) {
        end += run.m_length;
        if (end >= column) {
            id = run.m_class;
            break;
        }
    }
    const CColorClass* colorClass = ColorClassTable().ById(id);
    return colorClass ? colorClass->m_kind : 0;
}

int NextHtmlSpellWord(CScanSite& site, CTextPos& position, const CSpellingOptions& options)
{
    CTextLine* line = site.Lines().GetLine(position.m_line);
    int at = qMax(position.m_char, 0);
    while (line) {
        while (at < line->Length()) {
            const QChar c(line->CharAt(at));
            if (c == u'&') {
                const int end = CharacterReferenceEnd(*line, at);
                at = end > 0 ? end : at + 1;
                continue;
            }
            if (!c.isLetter()) {
                ++at;
                continue;
            }
            int end = at;
            while (end < line->Length() && !IsWordDelimiter(QChar(line->CharAt(end))))
                ++end;
            if (IsOffered(*line, at, options, site)) {
                position = CTextPos(line->LineNumber(), at);
                return end - at;
            }
            at = end;
        }
        line = line->NextInDocument();
        at = 0;
    }
    return 0;
}
