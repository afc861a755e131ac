#pragma once

#include "languages/html/HtmlMarkupTags.h"

// Velocity template directives and references in pages whose template gives
// directive characters: the first (D, normally "#") introduces directives,
// the optional second (R, normally "$") references. Block directives (D with
// if, foreach, macro, function, begin ... end) take part in the page's nesting
// depth and indentation. Created where a page or a start tag meets a
// directive character, owned by the tag chain; UI thread only.

// A directive: its word coloured "velocity keywords", then, for the
// directives that take them, its arguments up to the parenthesis that
// balances the first one (over lines when need be; parentheses inside quoted
// strings do not count).
class CVelocityDirectiveTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCVelocityDirectiveTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCVelocityDirectiveTag; }

    CVelocityDirectiveTag(CTextLine* line, int column, qint16 textLength, QString word);
    ~CVelocityDirectiveTag() override;

    void Scan(CScanContext& context, bool atOwnStart) override;
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    bool ShouldReindent(QStringView lineText, int firstNonBlank, QChar typedChar) override;
    int GetNestingStep() const override { return m_step; }
    int RegionKey() const override { return m_hasArguments ? 1 : 0; }
    // The word was recognised by the scan that made the tag: an edit on the
    // directive's line lets that scan look again.
    bool IsOutsideOpening(const CTextLine* line, int) const override { return line != m_line; }

    int m_openCount = 0; // parentheses met on the directive's own line
    int m_closeCount = 0;
    QString m_word; // the directive character and the word

protected:
    CVelocityDirectiveTag(CTextLine* line, int column, qint16 textLength, QString word, quint32 type,
        int step, bool hasArguments, bool reindentByWord);

private:
    // Whether the parenthesis that balances the first one closed on this
    // line just before this scan was called again.
    bool ArgumentsClosedHere(CScanContext& context) const;
    void Close(CScanContext& context, bool multiLine);

    int m_step;
    bool m_hasArguments;
    bool m_reindentByWord;
};

class CVelocityBlockTag : public CVelocityDirectiveTag {
public:
    CVelocityBlockTag(CTextLine* line, int column, qint16 textLength, QString word)
        : CVelocityDirectiveTag(line, column, textLength, std::move(word), HTMLTAG, 1, true, false)
    {
    }
};

class CVelocityBeginTag : public CVelocityDirectiveTag {
public:
    CVelocityBeginTag(CTextLine* line, int column, qint16 textLength, QString word)
        : CVelocityDirectiveTag(line, column, textLength, std::move(word), HTMLTAG, 1, false, false)
    {
    }
};

class CVelocityEndTag : public CVelocityDirectiveTag {
public:
    CVelocityEndTag(CTextLine* line, int column, qint16 textLength, QString word)
        : CVelocityDirectiveTag(line, column, textLength, std::move(word), HTMLENDTAG, -1, false, true)
    {
    }
};

class CVelocityElseIfTag : public CVelocityDirectiveTag {
public:
    CVelocityElseIfTag(CTextLine* line, int column, qint16 textLength, QString word)
        : CVelocityDirectiveTag(line, column, textLength, std::move(word), MULTILINECOMMENTTAG, 1, true, true)
    {
    }
};

class CVelocityElseTag : public CVelocityDirectiveTag {
public:
    CVelocityElseTag(CTextLine* line, int column, qint16 textLength, QString word)
        : CVelocityDirectiveTag(
            line, column, textLength, std::move(word), MULTILINECOMMENTTAG, 1, false, true)
    {
    }
};

class CVelocityStopTag : public CVelocityDirectiveTag {
public:
    CVelocityStopTag(CTextLine* line, int column, qint16 textLength, QString word)
        : CVelocityDirectiveTag(
            line, column, textLength, std::move(word), MULTILINECOMMENTTAG, 0, false, false)
    {
    }
};

// A bracket inside a directive's arguments or a bracketed reference: it
// runs to the bracket that balances it, over lines, with further brackets as
// nested tags, so that the count of open brackets at a line's start is the
// tag chain's and needs no memory of earlier scans.
class CVelocityBracketTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCVelocityBracketTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCVelocityBracketTag; }

    CVelocityBracketTag(
        CTextLine* line, int column, QChar open, QChar close, bool quotedStrings, CSyntaxTag* owner);

    void Scan(CScanContext& context, bool atOwnStart) override;
    int GetIndent(CScanSite*, const CTextPos*, CTextLine*, bool, QChar) override { return -1; }
    bool EndDependsOnText() const override { return true; }

    QChar m_open;
    QChar m_close;
    bool m_quotedStrings; // quoted strings inside hide their brackets (arguments)
    CTagHandle m_owner; // the directive whose arguments these are; gets the strings' values
};

// A reference: a word reference ("$name.part(args)") ends on its line; a
// bracketed one (D or R with "{", R with "(") runs to the bracket that
// balances its own, over lines. Its text stays plain on the page's script
// background.
class CVelocityReferenceTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCVelocityReferenceTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCVelocityReferenceTag; }

    // A word reference from `column` to `endColumn` on the line.
    CVelocityReferenceTag(CTextLine* line, int column, int endColumn);
    // A bracketed reference: the character at the column, then the bracket.
    CVelocityReferenceTag(CTextLine* line, int column, QChar open, QChar close);

    void Scan(CScanContext& context, bool atOwnStart) override;
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    bool EndDependsOnText() const override { return !m_open.isNull(); }
    // A word reference takes the balanced brackets that follow it.
    bool EndReadsTextAfter() const override { return m_open.isNull(); }
    bool IsOutsideOpening(const CTextLine* line, int) const override { return line != m_line; }

    int m_endColumn = -1; // of a word reference
    QChar m_open; // null for a word reference
    QChar m_close;
};

// The directive scan at a directive character (the scan position), for the
// page or a start tag: recognises the directive or reference there, creates
// its tag inside `tag` and scans it.
void ScanTemplateDirective(CSyntaxTag* tag, CScanContext& context);

// Whether the tag is a template directive (one whose nesting step counts).
bool IsTemplateDirective(const CSyntaxTag* tag);
