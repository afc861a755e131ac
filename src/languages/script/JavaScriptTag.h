#pragma once

#include "languages/SharedText.h"
#include "text/SyntaxTag.h"

#include <QString>

class CKeywordMap;

// A JavaScript region: the root tag of a JavaScript document, the code of
// script, style and server-side blocks of pages (the subclasses of the page
// scanners), and the script inside a VRML url string. Its scan colours
// keywords, strings, regular-expression literals, comments and embedded "<%"
// blocks of one line and stops at its end text; its indent operation runs the
// JavaScript indentation engine. Lives in the tag chain like every tag.
// UI thread only.
class CJavaScriptTagNode : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCJavaScriptTagNode;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCJavaScriptTagNode; }

    CJavaScriptTagNode(int column, CTextLine* line, qint16 textLength, const CKeywordMap* keywordMap,
        CSharedText endText, bool nested, bool indentInside, bool colorRegion);

    void Scan(CScanContext& context, bool atOwnStart) override;
    bool ShouldReindent(QStringView lineText, int firstNonBlank, QChar typedChar) override;
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    // Final: the scan asks at every position, and calls it directly.
    int MatchEnd(CScanContext& context) final;
    QString GetEndText() const override { return m_endText; }
    // A region that starts where its creator's opener ends has no opening
    // text of its own: it resumes its scan wherever an edit lands.
    bool IsOutsideOpening(const CTextLine* line, int column) const override
    {
        return m_textLength <= 0 || CSyntaxTag::IsOutsideOpening(line, column);
    }
    // A region of a page may hold server blocks whose regions are of its
    // own type, so an edit inside it may move its end; a document's root
    // region never ends.
    bool EndDependsOnText() const override { return m_line && !m_endText.isEmpty(); }
    int RegionKey() const override;
    // Further openers of one-line comments (a page's "<!--"); the opener goes
    // into `commentText`. An opener starts with "<" and a closer with "-" or
    // "]": the scan steps over blanks and other ASCII units without asking.
    virtual bool MatchLineCommentStart(QStringView text, QString& commentText);
    // Comment closers coloured as line comments where they stand ("-->").
    virtual bool MatchCommentCloser(QStringView text, QString& commentText);

    const CKeywordMap* m_keywordMap; // not owned; may be null
    CSharedText m_endText; // compared in any case; empty: the region never ends in a line
    bool m_nested; // indentation carries over the previous server region's open constructs
    bool m_indentInside; // the code starts one level deeper than the tag's line
    bool m_colorRegion; // the region gets the page's script background

protected:
    // "<%" in the code: an ASP or JSP block of the page's server language,
    // made by the page scanners; false when the links give none.
    bool OpenServerBlock(CScanContext& context);
};

// Whether a line's text, from its first non-blank character, starts with a
// bracket or with one of the words that continue a statement ("else",
// "catch", "finally", "case", "default"): typing it re-indents the line.
bool IsBraceOrContinuationKeyword(QStringView text) noexcept;

// The background class of script regions: what the document's first tag
// answers, "background window" without one.
ColorClassId ScriptBackgroundClass(CScanSite* site);

// Reads the word at the scan position (letters, digits, '_' and characters
// beyond ASCII) and colours it with its class in the map; the position moves
// past it. `from` is where the word starts (an "@" before the letters).
void ReadScanIdentifier(CScanContext& context, int from, const CKeywordMap* keywordMap);
