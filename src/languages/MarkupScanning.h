#pragma once

#include "text/ColorRun.h"
#include "text/ScanContext.h"

#include <QString>
#include <QStringView>

class CColorClass;
class CKeywordMap;
class CScanContext;
class CSyntaxTag;

// Small pieces the page and script scanners share: the colour classes they paint with,
// name look-ups in a keyword map without building strings, and the tag-flag
// bits of markup tags. UI thread only.

namespace markup {

// Bits of the tag flags.
constexpr quint32 XmlRules = 1; // names are XML: missing ones are "XML tag", nothing is excluded
constexpr quint32 KeepCase = 2; // names are looked up as written ("<#" forms)
constexpr quint32 ByPrefix = 4; // names missing from the map take their prefix's class ("<@" forms)

ColorClassId ClassIdOf(const CColorClass* colorClass) noexcept; // plain text for null
ColorClassId ErrorClass();
ColorClassId QuotedStringClass();
ColorClassId CommentClass();
ColorClassId LineCommentClass();
// "XML tag", defined the first time it is asked for.
CColorClass* XmlTagClass();
// "velocity keywords", when it is defined.
CColorClass* VelocityKeywordsClass();

// The class of a word in the map, the word upper-cased first unless
// `keepCase`; null when the map is null or lacks it.
CColorClass* FindName(const CKeywordMap* map, QStringView word, bool keepCase);
// The class of a word in the map, the word lower-cased first.
CColorClass* FindLower(const CKeywordMap* map, QStringView word);
bool MapHas(const CKeywordMap* map, QStringView key);
// Scans the identifier at the scan position (a letter), colours it by its
// lower-cased entry in the map when it has one, and moves past it.
void ScanLowerKeyword(const CKeywordMap* map, CScanContext& context);

// These three are asked at nearly every position of markup and scripts.
inline bool IsBlankOrControl(QChar c) noexcept
{
    return c.unicode() <= 0x20 || c.unicode() == 0x7F;
}
bool IsLetterOutsideAscii(QChar c) noexcept;
inline bool IsLetter(QChar c) noexcept
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    return IsLetterOutsideAscii(c);
}
// Letters, digits, '_' and characters beyond ASCII that are word characters.
inline bool IsIdentifierChar(QChar c) noexcept
{
    return IsScanWordChar(c);
}

// The first non-blank column of a text (its length when blank).
int FirstNonBlank(QStringView text) noexcept;

// An "=" whose value starts a later line: the scanner that meets the "="
// leaves the pair alone, and the scan of the value's line hands it on, so
// that what the value gives stands on its line and an edit there makes it
// again. Found when the scan of the line started (at `from`) at or before
// its first text and the nearest earlier line with text ends with "=": that
// line and the "=" column; a null line otherwise.
struct CEqualsAbove {
    CTextLine* line = nullptr;
    int column = -1;
    int valueColumn = -1; // the first text of the scanned line
};
CEqualsAbove EqualsEndingLineAbove(const CScanContext& context, int from);

// The comment forms that C-like code in pages shares: a comment closer of
// the page (`closer`, not empty), coloured as a line comment and stepped over,
// else "/*", a block comment to "*/" inside `region` that also ends at the
// region's end text. False, and nothing scanned, when the text is neither.
bool ScanCloserOrBlockComment(
    CSyntaxTag* region, CScanContext& context, const QString& closer, const QString& regionEnd);

// Creates `child` as the innermost region of `parent` at the scan position
// (linked into the chain with the parent known) and scans it from its start.
void InsertAndScan(CSyntaxTag* parent, CSyntaxTag* child, CScanContext& context);

// A process-wide count that changes whenever a markup tag that steps the
// nesting depth comes, goes or changes its step; depths cached with an older
// count are stale.
quint64 MarkupEpoch() noexcept;
void MarkupChanged() noexcept;

} // namespace markup

// The comment marks of page text that script regions read as one-line
// comments: "<!--", "<![CDATA[" (and "<#--" for templates) at the start
// of a text, and "-->" / "]]>".
bool MatchPageCommentStart(QStringView text, QString& commentText, bool templateComment);
bool MatchPageCommentCloser(QStringView text, QString& commentText);
