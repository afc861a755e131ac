#pragma once

#include "text/SyntaxTag.h"

#include <QString>

class CKeywordMap;

// The root tag of an HTML-family page (HTML, ASP, JSP, PHP, XML and template
// files, and script-defined kinds based on HTML). Its scan colours page text
// (quoted text when the template asks for it) and hands every "<" to the
// dispatcher, which opens the markup tag or region that the text there
// starts; template directives and stray "%>" / "?>" are handled here too.
// It answers the indentation of lines by their markup nesting, takes the
// server language and tab-width settings that attributes give, and knows
// the background of script regions. Created once per document by the HTML
// editor, referenced from the document's colouring. UI thread only.
class CHtmlPageTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCHtmlPageTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCHtmlPageTag; }

    CHtmlPageTag(const CKeywordMap* nameMap, bool colorSingleQuoted, bool colorDoubleQuoted, quint32 tagFlags,
        QString directiveChars, int backgroundMode);

    void Scan(CScanContext& context, bool atOwnStart) override;
    bool ShouldReindent(QStringView lineText, int firstNonBlank, QChar typedChar) override;
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    int MatchEnd(CScanContext&) override { return -1; }
    bool OnAttribute(CScanSite* editor, QStringView name, QStringView value) override;
    bool IsXml() const override { return m_tagFlags & 1; }
    QString GetDirectiveChars() const override { return m_directiveChars; }
    bool IsOutsideOpening(const CTextLine*, int) const override { return false; }
    ColorClassId GetBackgroundClass(QStringView language) const override;

    // A plain start tag was scanned: the earliest one is remembered.
    void NoteMarkupTag(CSyntaxTag* tag);
    // A language attribute of `from` met at column `at`: the languages it
    // gives are recorded there.
    bool ApplyLanguage(CSyntaxTag* from, CScanContext& context, int at, QStringView value);

    const CKeywordMap* m_nameMap; // not owned: the shared HTML map or the template's
    int m_serverLanguage = 1; // of "<%" blocks: 1 VBScript, 0 JavaScript, 3 Java
    bool m_colorSingleQuoted;
    bool m_colorDoubleQuoted;
    quint32 m_tagFlags; // 1: XML rules
    QString m_directiveChars; // template directive characters; empty: none
    int m_backgroundMode; // 0: window background; 1: script background; 2: only once a start tag exists
    CTagHandle m_firstMarkupRef; // the earliest plain start tag scanned

private:
    // The level of a line that starts with a directive's "end", "elseif" or
    // "else": that of the line that opened the block, found walking back from
    // `found`; one less than `depth` when there is none.
    int DirectiveCloseLevel(CSyntaxTag* found, CScanSite* editor, int depth) const;
    bool StartsWithDirectiveClose(QStringView text, bool needFollower) const;
    bool m_quickStop[128] = {}; // characters the page scan must look at
};

// The "<" dispatcher: opens what the text at the scan position (a "<")
// starts, inside the page.
void ScanMarkupOpen(CHtmlPageTag* page, CScanContext& context);

// The server languages of a page at a place: those that the last language
// attribute before it gave the page ("language", "aspdefaultlanguage" in a
// tag, a comment or a "<%@" directive), else the starting ones (the page's
// VBScript and the editor's setting from its file type). A language
// attribute leaves a marker in the tag chain, so that what it sets is read
// from the text before each block rather than from whichever line was
// scanned last, and a change of it recolours the rest of the page.
struct CServerLanguages {
    int page = 1; // of "<%" blocks: 1 VBScript, 0 JavaScript, 3 Java
    int editor = 0; // 3: "<%" opens a JSP block
};
CServerLanguages ServerLanguagesAt(CScanContext& context);

// The scanner of the "<%" block at the scan position: a JSP block where the
// languages make "<%" open Java, else an ASP block in the page's language
// whose words come from `nameMap`.
CSyntaxTag* MakeServerBlock(CScanContext& context, CServerLanguages languages, const CKeywordMap* nameMap);

// The "<%" block that a script scanner meets in its code: inside a page the
// page's server languages at the place decide, in a plain script file or a
// VRML script node the editor's setting. The script scanners, which stand
// below the page scanners, reach it through the languages' links.
CSyntaxTag* MakeScriptServerBlock(CScanContext& context, const CKeywordMap* keywordMap);

// Hands a "name=value" pair of `from` (a start tag, a comment or a
// directive of the page) to the tag that encloses it; a language attribute
// that reaches the page is recorded at column `at` of the scanned line.
bool ForwardAttribute(CSyntaxTag* from, CScanContext& context, int at, QStringView name, QStringView value);

// Whether the name is "language" or "lang" (any case): the attribute that
// sets a script block's language.
bool IsLanguageName(QStringView name);
// Whether a tag may take the attribute when it is forwarded: the page reads
// its language and tab width, a script block its language; every other
// name is passed over. A name outside ASCII may fold into one of them and
// is always forwarded. A handler that takes another name adds it here.
bool MayTakeAttribute(QStringView name);
