/*
 * Finds colour classes, looks up folded words and recognises comment marks for page and script
 * scanners. A look-up gives null for a missing word or map, and ClassIdOf turns null into plain
 * text, so a result can go straight into painting. The scanning helpers colour from the context's
 * position and leave it after the text they consumed. The one state kept between calls is a
 * counter that MarkupChanged raises and holders of cached depths compare through MarkupEpoch.
 */
#include "languages/MarkupScanning.h"

#include "languages/ColorClassTable.h"
#include "languages/KeywordMap.h"
#include "languages/ScannerTags.h"
#include "text/ScanContext.h"
#include "text/SyntaxTag.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;

namespace markup {

namespace {

// Counting starts at 1, so a cache stamped 0 is stale from the outset.
quint64 g_epoch = 1;

ColorClassId BuiltIn(CColorClass* CBuiltInClasses::*member)
{
    return ClassIdOf(BuiltInColorClasses().*member);
}

template <typename Fold> CColorClass* FindFolded(const CKeywordMap* map, QStringView word, Fold fold)
{
    return map ? map->FindMapped(word, fold) : nullptr;
}

} // namespace

ColorClassId ClassIdOf(const CColorClass* colorClass) noexcept
{
    return colorClass ? colorClass->Id() : PlainTextClass;
}

ColorClassId ErrorClass()
{
    return BuiltIn(&CBuiltInClasses::error);
}

ColorClassId QuotedStringClass()
{
    return BuiltIn(&CBuiltInClasses::quotedString);
}

ColorClassId CommentClass()
{
    return BuiltIn(&CBuiltInClasses::comment);
}

ColorClassId LineCommentClass()
{
    return BuiltIn(&CBuiltInClasses::lineComment);
}

CColorClass* XmlTagClass()
{
    CColorClassTable& table = ColorClassTable();
    if (CColorClass* known = table.FindColorClass(u"xml tag"))
        return known;
    return table.DefineColorClass(1, u"XML tag", QStringView());
}

CColorClass* VelocityKeywordsClass()
{
    return ColorClassTable().FindColorClass(u"velocity keywords");
}

CColorClass* FindName(const CKeywordMap* map, QStringView word, bool keepCase)
{
    // An empty word is refused here before the map is asked; the folded path below passes it on to
    // FindMapped.
    if (keepCase)
        return map && !word.isEmpty() ? map->Find(word) : nullptr;
    // ASCII is folded by arithmetic: 'b' (98) becomes 'B' (66), while a digit or '_' stays as it
    // is. Units from 0x80 up go through toUpper. One unit gives one unit, so the word keeps its
    // length.
    return FindFolded(map, word, [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'a' && u <= u'z' ? QChar(u - 32) : u < 0x80 ? c : c.toUpper();
    });
}

CColorClass* FindLower(const CKeywordMap* map, QStringView word)
{
    return FindFolded(map, word, [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'A' && u <= u'Z' ? QChar(u + 32) : u < 0x80 ? c : c.toLower();
    });
}

void ScanLowerKeyword(const CKeywordMap* map, CScanContext& context)
{
    const int pos = context.m_pos;
    int end = pos;
    while (end < context.Length() && IsIdentifierChar(context.m_text[end]))
        ++end;
    if (const CColorClass* colorClass = FindLower(map, QStringView(context.m_text).sliced(pos, end - pos)))
        context.SetColorRun(pos, end - pos, colorClass->Id());
    // The position moves past the word even when the map lacks it. It stands still only when no
    // identifier character is there, so a caller that loops must check for one first.
    context.m_pos = end;
}

bool MapHas(const CKeywordMap* map, QStringView key)
{
    return map && map->Find(key) != nullptr;
}

bool IsLetterOutsideAscii(QChar c) noexcept
{
    // Half of a surrogate pair cannot be classified alone, so either half counts as a letter;
    // without this, letters beyond the 16-bit range would be refused.
    return c.isLetter() || c.isSurrogate();
}

int FirstNonBlank(QStringView text) noexcept
{
    int at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    return at;
}

namespace {

// The first column that is neither blank nor a control (the length when none
// is): a value read on a later line starts there.
int FirstText(QStringView text) noexcept
{
    int at = 0;
    while (at < text.size() && IsBlankOrControl(text[at]))
        ++at;
    return at;
}

} // namespace

CEqualsAbove EqualsEndingLineAbove(const CScanContext& context, int from)
{
    const int first = FirstText(context.m_text);
    // A scan that began after the first text has already passed the value's start, and a blank
    // line has no value to pair.
    if (from > first || first >= context.Length())
        return {};
    CTextLine* line = context.m_line->PrevInDocument();
    // Blank lines between the "=" and its value are skipped. With "href=" on one line, an empty
    // line, then two blanks and a quoted value, the result is the first line, column 4 and value
    // column 2.
    while (line && FirstText(line->Text()) >= line->Length())
        line = line->PrevInDocument();
    if (!line)
        return {};
    const QString text = line->Text();
    int equals = int(text.size()) - 1;
    while (equals >= 0 && IsBlankOrControl(text[equals]))
        --equals;
    if (equals < 0 || text[equals] != u'=')
        return {};
    return { line, equals, first };
}

void InsertAndScan(CSyntaxTag* parent, CSyntaxTag* child, CScanContext& context)
{
    // The child has to be linked before it scans, because a scan may ask for its parent: an
    // end-of-line comment takes its end text from there.
    parent->InsertChild(child, context);
    child->Scan(context, true);
}

quint64 MarkupEpoch() noexcept
{
    return g_epoch;
}

void MarkupChanged() noexcept
{
    ++g_epoch;
}

bool ScanCloserOrBlockComment(
    CSyntaxTag* region, CScanContext& context, const QString& closer, const QString& regionEnd)
{
    const int pos = context.m_pos;
    // The closer is not compared with the text here; its length alone decides how far the position
    // moves. Pass what MatchPageCommentCloser found at this position, or an empty string.
    if (!closer.isEmpty()) {
        context.SetColorRun(pos, int(closer.size()), LineCommentClass());
        context.m_pos += int(closer.size());
        return true;
    }
    if (context.At(pos) != u'/' || context.At(pos + 1) != u'*')
        return false;
    InsertAndScan(
        region, new CBlockCommentTag(pos, context.m_line, 2, u"/*"_s, u"*/"_s, regionEnd, false), context);
    return true;
}

} // namespace markup

bool MatchPageCommentStart(QStringView text, QString& commentText, bool templateComment)
{
    // Cleared before any test, so a failed match never leaves an earlier caller's mark behind.
    commentText.clear();
    // Script scanners ask at nearly every position; every opener starts with "<".
    if (text.isEmpty() || text.front() != u'<')
        return false;
    for (const char16_t* opener : { u"<!--", u"<#--", u"<![CDATA[" }) {
        const QStringView open(opener);
        // No opener is the beginning of another, so their order in the list does not affect the
        // result.
        if ((templateComment || open != u"<#--") && text.startsWith(open)) {
            commentText = open.toString();
            return true;
        }
    }
    return false;
}

bool MatchPageCommentCloser(QStringView text, QString& commentText)
{
    commentText.clear();
    if (text.isEmpty() || (text.front() != u'-' && text.front() != u']'))
        return false;
    for (const char16_t* closer : { u"-->", u"]]>" }) {
        if (text.startsWith(QStringView(closer))) {
            commentText = QString::fromUtf16(closer);
            return true;
        }
    }
    return false;
}
