#pragma once

#include "languages/SharedText.h"
#include "text/SyntaxTag.h"

// The scanners every language shares: quoted strings, end-of-line comments,
// block comments and unformatted regions. Each is created by another scanner
// at the scan position, linked into the chain by its creator and then asked
// to scan with `atOwnStart`. UI thread only.

// A quoted string; it ends at its delimiter with an end marker, or at the line
// end unless it may span lines. An attribute owner (a markup tag) is told the
// value once the string is scanned.
class CStringTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCStringTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCStringTag; }

    CStringTag(CTextLine* line, int column, qint16 textLength, QChar delimiter, bool isMultiLine,
        CSyntaxTag* attributeOwner, QChar escape);

    void Scan(CScanContext& context, bool atOwnStart) override;
    // Colours from `start` to the string's end on this line.
    virtual void ScanString(CScanContext& context, int start);
    int MatchEnd(CScanContext& context) override;
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    CSyntaxTag* GetLinkedTag() override { return FindNextOpen(); }
    int RegionKey() const override { return m_delimiter.unicode(); }

    QChar m_delimiter;
    QChar m_escape; // none: 0; beside the delimiter, so that the two share a word
    CTagHandle m_attributeOwner;
};

static_assert(sizeof(CStringTag) == 48, "growing a string tag is a decision");

// A comment that runs to the end of its line, or to the end text of the
// region it lies in when that text comes first on the line.
class CEolCommentTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCEolCommentTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCEolCommentTag; }

    CEolCommentTag(
        int column, CTextLine* line, qint16 textLength, CSharedText commentStart, bool rescanFromPrevious);

    void Scan(CScanContext& context, bool atOwnStart) override;
    int MatchEnd(CScanContext& context) override;
    bool RescanFromPrevious() const override { return m_rescanFromPrevious; }
    // The line end, or where the enclosing region's end text starts on the
    // line from `from` on.
    int EndOnLine(const CScanContext& context, int from);

    CSharedText m_commentStart;
    bool m_rescanFromPrevious;
};

// A comment between an open and a close text, over any number of lines. With
// an enclosing end text (a script block's end tag), the comment also ends
// before that text; with the nested flag, only the close that balances its own
// open text ends it.
class CBlockCommentTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCBlockCommentTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCBlockCommentTag; }

    CBlockCommentTag(int column, CTextLine* line, qint16 textLength, QString openText, QString closeText,
        QString enclosingEndText, bool nested);

    void Scan(CScanContext& context, bool atOwnStart) override;
    int MatchEnd(CScanContext& context) override;
    CSyntaxTag* FindNextClose() override;
    QString GetEndText() const override { return m_enclosingEndText; }
    bool EndDependsOnText() const override { return m_nested; }
    bool OnReindent(int newIndent, int oldIndent, CScanSite* editor) override;
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;

    QString m_openText;
    QString m_closeText;
    QString m_enclosingEndText;
    int m_indentShift = 0;
    bool m_nested;

private:
    // Where the comment ends on this line: after its close text, or before
    // an enclosing end text; column -1 when it goes on.
    struct CEnd {
        int column = -1;
        bool found() const noexcept { return column >= 0; }
    };
    CEnd FindEnd(CScanContext& context, int from) const;
    bool ClosesNestedComment(CScanContext& context, int closeAt) const;
};

// A region whose text stays plain up to its end text (compared in any case),
// which is left for the enclosing scanner.
class CUnformattedTextTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCUnformattedTextTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCUnformattedTextTag; }

    CUnformattedTextTag(int column, CTextLine* line, qint16 textLength, CSharedText endText);

    void Scan(CScanContext& context, bool atOwnStart) override;
    int MatchEnd(CScanContext& context) override;
    int GetIndent(CScanSite*, const CTextPos*, CTextLine*, bool, QChar) override { return -1; }

    CSharedText m_endText;
};
