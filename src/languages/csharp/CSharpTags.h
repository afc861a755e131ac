#pragma once

#include "languages/ScannerTags.h"
#include "languages/SharedText.h"
#include "text/SyntaxTag.h"

class CDocumentColoring;
class CKeywordMap;
struct CTemplateTabSettings;

// The structure tags of C# and Java. While they colour a line they also record its
// statement and block structure in the document's tag chain: every
// statement and statement keyword, every brace block and parenthesis group,
// attribute and preprocessor line opens a tag, closed where it ends (";",
// ",", "}", ")", a case label's ":", the line end). Smart indentation reads
// the nesting from the chain. The root is made once per document by the C#
// or Java editor and carries the language's rules; the rest are made by
// scans, owned by the tag chain like every tag. UI thread only.

// The process-wide C# keyword map the tags colour words with; null (words
// stay plain) until the C# editor loaded its keywords.
void SetCSharpTagKeywords(const CKeywordMap* map) noexcept;
// The map the document being scanned colours with: its language's.
const CKeywordMap* TagKeywords(const CScanContext& context);

// The root of a document and the base of the structure tags. Its scan
// makes statements of words and blocks of braces.
class CCSharpTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCCSharpTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCCSharpTag; }

    CCSharpTag(quint32 type, int column, CSharedText endText, CTextLine* line, qint16 textLength);

    void Scan(CScanContext& context, bool atOwnStart) override;
    bool ShouldReindent(QStringView lineText, int firstNonBlank, QChar typedChar) override;
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    int MatchEnd(CScanContext& context) override;
    QString GetEndText() const override { return m_endText; }
    CSyntaxTag* CreateCloseTag(CScanContext& context, bool atInnerClose) override;
    int GetNestingStep() const override { return 1; }

    // The word rule of every C# scan: statement keywords open their tags;
    // any other word opens a statement where statements are allowed, else it
    // is coloured when it is a keyword. The position moves past the word.
    void HandleWord(CScanContext& context, bool statementsAllowed);

    CSharedText m_endText; // compared in any case; empty in every tag the program makes
    // The close tag this tag's end made, while it lives: a rescan that
    // removes it opens the tag again.
    CTagHandle m_closeTag;

protected:
    // Whether the tag ended at or before the scan position: the text after
    // its end belongs to the construct around it, which scans it.
    bool IsClosedAt(const CScanContext& context) const;
    // The same for an end made while the line is scanned: what a scan
    // asks after each child it made.
    bool ClosedOnScannedLine(const CScanContext& context) const;
    // Whether `word` (ending at `end`) is Java's "synchronized" before "(".
    static bool OpensSynchronizedStatement(const CScanContext& context, QStringView word, int end);
    // Whether a C# verbatim string starts at the scan position.
    static bool StartsVerbatimString(const CScanContext& context);
    // The rules every C# scan shares: strings, verbatim strings, comments,
    // attributes and directives at a line's first non-blank character.
    // False when none applies at the position.
    bool ScanCommon(CScanContext& context);
    // Creates `child` at the scan position inside this tag and scans it.
    void OpenChild(CSyntaxTag* child, CScanContext& context);
    // The level the editor's mode computes for this tag at `line`.
    int ModeIndent(CScanSite* editor, CTextLine* line);
    // Tells the enclosing tag that this one ended.
    void CloseInParent(CScanContext& context, int value);
    // At a "}" or ")": the tags still open inside this one end there.
    void CloseOpenInside(CScanContext& context);
};

// "{" and "(": a brace block or a parenthesis group.
class CCSharpBlockTag : public CCSharpTag {
public:
    static const platform::RuntimeClass classCCSharpBlockTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCCSharpBlockTag; }

    CCSharpBlockTag(CTextLine* line, int column, bool isParen, bool switchBody);

    void Scan(CScanContext& context, bool atOwnStart) override;
    bool ShouldReindent(QStringView lineText, int firstNonBlank, QChar typedChar) override;
    int GetNestingStep() const override { return m_switchBody ? 1 : 0; }

    bool m_isParen;
    bool m_switchBody; // the body of a switch whose case labels indent

private:
    // At "}" or ")": what is open inside ends, then the block.
    void CloseBlock(CScanContext& context);
};

// A statement that starts with a word (for, while and do too). Bare blocks,
// switch, else and catch scan as statements.
class CCSharpStatementTag : public CCSharpTag {
public:
    static const platform::RuntimeClass classCCSharpStatementTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCCSharpStatementTag; }

    CCSharpStatementTag(CTextLine* line, int column, quint32 type = JAVATAG);

    void Scan(CScanContext& context, bool atOwnStart) override;
    void OnChildClosed(CSyntaxTag* child, CScanContext& context, int value) override;
    virtual void EndAtSemicolon(CScanContext& context, bool value);
    virtual void EndAtComma(CScanContext& context, bool value);

protected:
    // The statement's body after its first word.
    void ScanBody(CScanContext& context);
    // Reads the word at the position and colours it when it is a keyword.
    void ScanFirstWord(CScanContext& context);
    // Whether the line text at the tag is the character.
    static bool LiesAt(const CSyntaxTag* tag, QChar c);
};

// A "{" that belongs to no statement: a block of its own.
class CCSharpBareBlockTag : public CCSharpStatementTag {
public:
    static const platform::RuntimeClass classCCSharpBareBlockTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCCSharpBareBlockTag; }

    CCSharpBareBlockTag(CTextLine* line, int column);

    bool IndentsWithParent() const override { return false; }
    bool HasOption(quint32 flags) const override { return flags & 0x4000000; }
};

class CCSharpSwitchTag : public CCSharpStatementTag {
public:
    static const platform::RuntimeClass classCCSharpSwitchTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCCSharpSwitchTag; }

    CCSharpSwitchTag(CTextLine* line, int column);
};

// else, catch and finally: they continue the if or try before them, whose
// close tags they remove, and take "if" or "try" after them into their word
// whenever they are scanned from their start.
class CCSharpContinuationTag : public CCSharpStatementTag {
public:
    static const platform::RuntimeClass classCCSharpContinuationTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCCSharpContinuationTag; }

    // `next`: the word taken along ("if" after else, "try" after catch).
    CCSharpContinuationTag(CTextLine* line, int column, const char16_t* next);

    void Scan(CScanContext& context, bool atOwnStart) override;
    // Whether the word after it joins it is read when it is made.
    bool EndReadsTextAfter() const override { return true; }
    CSyntaxTag* ReopenedConstruct() const override { return m_reopened.Tag(); }
    CSyntaxTag* ReopenedAfter() const override { return m_reopenedAfter.Tag(); }
    bool TakesOverReopened(CSyntaxTag* construct, CSyntaxTag* after) override;
    // Notes the construct this tag re-opened (none: null) and the tag its
    // closes followed.
    void KeepReopened(CSyntaxTag* construct, CSyntaxTag* after);

    const char16_t* m_nextWord;

private:
    CTagHandle m_reopened;
    CTagHandle m_reopenedAfter;
};

// if and try: they wrap the statement that starts at their word.
class CCSharpWrapperTag : public CCSharpTag {
public:
    static const platform::RuntimeClass classCCSharpWrapperTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCCSharpWrapperTag; }

    // `type`: JAVAIFELSESTATEMENTTAG or JAVATRYCATCHSTATEMENTTAG.
    CCSharpWrapperTag(CTextLine* line, int column, quint32 type);

    void Scan(CScanContext& context, bool atOwnStart) override;
    void OnChildClosed(CSyntaxTag* child, CScanContext& context, int value) override;
    int GetNestingStep() const override { return 0; }
};

// A case or default label, up to its ":" (on a later line too). Whether the
// label is done is read from its close tag, so a rescan of any line finds it
// as a scan from the top does.
class CCSharpCaseTag : public CCSharpTag {
public:
    static const platform::RuntimeClass classCCSharpCaseTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCCSharpCaseTag; }

    CCSharpCaseTag(CTextLine* line, int column);

    void Scan(CScanContext& context, bool atOwnStart) override;
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    void OnChildClosed(CSyntaxTag*, CScanContext&, int) override { }
    bool IndentsWithParent() const override { return false; }
    int GetNestingStep() const override { return 0; }
};

// Where a structure tag ends; it carries its opener's type.
class CCSharpCloseTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCCSharpCloseTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCCSharpCloseTag; }

    CCSharpCloseTag(CTextLine* line, int column, quint32 type);

    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    int GetNestingStep() const override;
    bool HasOption(quint32 flags) const override { return flags & 0x2000000; }

    int m_popCount = 0; // levels a switch body's close takes away
};

// "[" at a line's first non-blank character, up to the next "]".
class CCSharpAttributeTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCCSharpAttributeTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCCSharpAttributeTag; }

    CCSharpAttributeTag(CTextLine* line, int column);

    void Scan(CScanContext& context, bool atOwnStart) override;
    ColorClassId GetBackgroundClass(QStringView language) const override;
};

// "#" at a line's first non-blank character, to the line end.
class CCSharpDirectiveTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCCSharpDirectiveTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCCSharpDirectiveTag; }

    CCSharpDirectiveTag(CTextLine* line, int column);

    void Scan(CScanContext& context, bool atOwnStart) override;
    ColorClassId GetBackgroundClass(QStringView language) const override;
};

// @"...": a doubled quote stays inside, a backslash is an ordinary
// character; the string ends at its line's end when it is not closed there.
class CCSharpVerbatimStringTag : public CStringTag {
public:
    static const platform::RuntimeClass classCCSharpVerbatimStringTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCCSharpVerbatimStringTag; }

    CCSharpVerbatimStringTag(CTextLine* line, int column);

    void Scan(CScanContext& context, bool atOwnStart) override;
};

// How the structure tags indent: the editor's automatic indentation mode
// (2: relative to the nearest line that opens a construct; otherwise by
// depth) and whether a switch body indents its case labels.
struct CSharpIndentSettings {
    int autoIndentOption = 2;
    bool indentCaseLabels = false;

    bool operator==(const CSharpIndentSettings&) const = default;
};

// What sets the languages that share these tags apart. C# and Java structure
// their code alike; they differ in their keywords and in a few rules.
struct CBraceDialect {
    // The map words are coloured with; null: the C# map of CSharpTagKeywords().
    const CKeywordMap* keywords = nullptr;
    // C#'s "[" attribute lines and @"..." verbatim strings.
    bool attributesAndVerbatimStrings = true;
    // Java's synchronized statement: "synchronized" before "(" opens a
    // statement wherever it stands, not only where a statement may start.
    bool synchronizedStatements = false;
};

// The root of a C# or Java document: a CCSharpTag (type JAVATAG, no line,
// empty end text) that keeps the indentation settings of the document's
// editor and the rules of its language.
class CCSharpRootTag : public CCSharpTag {
public:
    explicit CCSharpRootTag(CSharpIndentSettings settings, CBraceDialect dialect = {});

    // An edit may change the structure of every line after it (an opened
    // parenthesis or brace takes the closers below it), which the tags of
    // the edited line alone cannot show: the lines after an edit are all
    // scanned again, as they come into view.
    bool EndDependsOnText() const override { return true; }
    // The root never ends: no walk to the end of the chain looks for its close.
    CSyntaxTag* FindPartner() override { return nullptr; }

    CSharpIndentSettings m_settings;
    CBraceDialect m_dialect;
};

std::unique_ptr<CSyntaxTag> MakeCSharpRootTag(CSharpIndentSettings settings = {});
// The indentation settings of a kind's tab settings.
CSharpIndentSettings IndentSettingsOf(const CTemplateTabSettings& tabs);
// Gives a root the kind's brace and comment indentation and the three
// bracket pairs, through the root's language services.
std::unique_ptr<CSyntaxTag> WithBraceOptions(
    std::unique_ptr<CSyntaxTag> root, const CTemplateTabSettings& tabs);
// Gives the root of an open document the kind's tab settings when they
// changed (Tab Options, a script) and scans the document again, since a
// switch body takes its case-label indent when it is scanned. Nothing for
// equal settings or another root.
void RetakeTabSettings(CDocumentColoring& coloring, const CTemplateTabSettings& tabs);
// The settings and the language rules of the document the scan site
// colours (the defaults, C#'s rules, when its root is none of these roots).
CSharpIndentSettings CSharpSettingsOf(CScanSite* site);
const CBraceDialect& BraceDialectOf(CScanSite* site);
