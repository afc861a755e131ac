#pragma once

#include "languages/ScannerTags.h"
#include "languages/SharedText.h"
#include "text/SyntaxTag.h"

#include <QString>

class CKeywordMap;

// The markup tags of HTML-family pages: start tags from "<" to ">" or "/>"
// with their attributes, end tags from "</" to ">", the fixed texts that end
// a region ("%>", "</SCRIPT>") and quoted attribute values. Each knows its
// step in the nesting depth of the page. Created by the page's "<"
// dispatcher (and by the block scanners), owned by the tag chain. UI thread
// only.

// A start tag. The block and server-side tags of the page scanners derive
// from it.
class CHtmlTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCHtmlTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCHtmlTag; }

    CHtmlTag(CTextLine* line, int column, qint16 textLength, const CKeywordMap* nameMap, int serverLanguage,
        quint32 tagFlags, const QString& directiveChars);
    ~CHtmlTag() override;

    void Scan(CScanContext& context, bool atOwnStart) override;
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    int MatchEnd(CScanContext&) override { return -1; }
    bool OnAttribute(CScanSite* editor, QStringView name, QStringView value) override;
    // A "name=value" pair whose "=" stands at column `at` of the scanned
    // line: a start tag hands it on to the page. Only names MayTakeAttribute
    // lets pass come here.
    virtual bool OnAttributeAt(CScanContext& context, int at, QStringView name, QStringView value);
    int GetNestingStep() const override { return m_excludedName || m_selfClosing ? 0 : 1; }
    bool IsMarkupTag() const override { return true; }
    bool IsXml() const override { return m_tagFlags & 1; }
    QString GetDirectiveChars() const override { return m_directiveChars; }
    bool IsOutsideOpening(const CTextLine*, int) const override { return false; }
    // What the tag's later lines depend on: the colour of its ">" and the
    // language of the server blocks in its attributes.
    int RegionKey() const override;
    // Directives and server blocks inside a tag are tags of its own type, so
    // the tag's close is found by balance; typing ">" inside moves it.
    bool EndDependsOnText() const override { return true; }
    // A scan that leaves a line inside the tag clears its "/>" (the close
    // may be gone): an edit anywhere inside a tag closed by "/>", also in a
    // value running over lines, reaches the line of that close, whose scan
    // sets it again.
    bool CloseReadsTextInside() const override { return m_selfClosing; }

    // In this order the fields leave no padding (a large page has a start tag
    // on most lines), and the language and flags take a byte each: they are
    // small numbers (a language of "<%" blocks, the three rules of
    // MarkupScanning.h), and words of their own would cost a start tag a
    // larger block. The nesting depth a tag was last asked for is kept
    // aside (GetNestingDepth), not on every tag.
    const CKeywordMap* m_nameMap;
    CSharedText m_directiveChars;
    ColorClassId m_nameClassId = 0; // the class that coloured the name; 0 for "error"
    qint8 m_serverLanguage;
    quint8 m_tagFlags;
    // A tag steps into the nesting unless its element is always empty or
    // it closes with "/>". Kept apart: a rescan that starts after the name
    // meets only the close, one of the name meets only the name. The close
    // is the one the last scan of the tag's text met: a scan that leaves a
    // line inside the tag clears the "/>", which a later line may set again.
    bool m_excludedName = false;
    bool m_selfClosing = false;

    // "<%" or "<?" at the scan position opens a server-side block inside
    // `parent` (a start tag or one of its attribute values) when the map
    // enables it; false when nothing opened.
    static bool OpenServerBlockAt(
        CSyntaxTag* parent, CScanContext& context, const CKeywordMap* nameMap, int serverLanguage);

protected:
    // The attributes up to ">" or "/>", from the scan position.
    void ScanAttributes(CScanContext& context);
    void SetNesting(bool excludedName, bool selfClosing);
    // The scan of the tag's text on a line ended without opening the region
    // a block tag opens at its ">": at the line's end inside the tag, or at
    // "/>". What the tag kept for its region goes, so that it holds what a
    // scan from the top gives.
    virtual void OnNoRegionOpened() { }

private:
    void ScanName(CScanContext& context);
    void ScanEquals(CScanContext& context);
    // A resumed scan at the first text of a line after an earlier line that
    // ends with this tag's "=": that text is the attribute's value, handed
    // on from here (a language marker then stands on the value's line, and
    // an edit of the value makes it again).
    void ForwardValueStartingLine(CScanContext& context);
    // Makes plain again an attribute's name just before the scan position,
    // which only an "=" after it coloured.
    void UncolorNameBefore(CScanContext& context) const;
    ColorClassId CloserClass() const;
};

static_assert(sizeof(CHtmlTag) == 64, "growing a start tag is a decision");

// An end tag.
class CHtmlEndTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCHtmlEndTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCHtmlEndTag; }

    CHtmlEndTag(CTextLine* line, int column, const CKeywordMap* nameMap, quint32 tagFlags);
    ~CHtmlEndTag() override;

    void Scan(CScanContext& context, bool atOwnStart) override;
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    int GetNestingStep() const override { return m_nestingStep; }
    bool IsMarkupEndTag() const override { return true; }
    bool IsXml() const override { return m_tagFlags & 1; }
    // A ">" on a later line takes the name's colour, so an edit of the name
    // reaches the line of the ">".
    bool EndDependsOnText() const override { return true; }

    // In this order the fields leave no padding; the step and the flags take
    // a byte each, as in a start tag, which brings an end tag to 56 bytes.
    const CKeywordMap* m_nameMap;
    qint8 m_nestingStep = -1; // 0 for an excluded end tag
    quint8 m_tagFlags;
    ColorClassId m_nameClassId = 0; // the name's colour, also of a ">" on a later line

protected:
    void SetNestingStep(int step);
    // The colour of an end tag's name: its class, else by the prefix of the
    // name as written, "XML tag" or "error".
    ColorClassId NameClass(QStringView name, QStringView written) const;
};

static_assert(sizeof(CHtmlEndTag) == 56, "growing an end tag is a decision");

// The fixed text that ends a region: "%>", "?>", "</SCRIPT>", "--%>".
class CRegionEndTag : public CHtmlEndTag {
public:
    static const platform::RuntimeClass classCRegionEndTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCRegionEndTag; }

    CRegionEndTag(
        quint32 tagFlags, const CKeywordMap* nameMap, CSharedText endText, CTextLine* line, int column);

    void Scan(CScanContext& context, bool atOwnStart) override;
    QString GetEndText() const override { return m_endText; }
    // The scan, with the end text painted in the given class.
    virtual void ScanWithClass(CScanContext& context, bool atOwnStart, ColorClassId colorClass);

    CSharedText m_endText;

private:
    // Steps over the end text; the text stepped over, in the scanned line.
    QStringView StepOverEndText(CScanContext& context, int& start);
};

// A quoted attribute value; "<%" and "<?" blocks may stand inside it.
class CHtmlAttributeString : public CStringTag {
public:
    static const platform::RuntimeClass classCHtmlAttributeString;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCHtmlAttributeString; }

    CHtmlAttributeString(CTextLine* line, int column, QChar delimiter, CSyntaxTag* owner,
        const CKeywordMap* nameMap, int serverLanguage);

    void ScanString(CScanContext& context, int start) override;
    bool IsOutsideOpening(const CTextLine* line, int) const override { return line != m_line; }
    int RegionKey() const override { return CStringTag::RegionKey() | (m_serverLanguage << 16); }
    // Server blocks inside hold strings of their own: the close is found by balance.
    bool EndDependsOnText() const override { return true; }

    const CKeywordMap* m_nameMap;
    int m_serverLanguage;

private:
    // Where the run that a scan resumed at `start` continues begins.
    int PieceStart(const CScanContext& context, int start) const;
};

static_assert(sizeof(CHtmlAttributeString) == 64, "growing an attribute value is a decision");

// The nesting depth at a tag: the sum of the steps of the markup tags (types
// exactly HTMLTAG or HTMLENDTAG) before it. The depths of the markup tags it
// was asked for are kept until a markup tag comes, goes or changes its step,
// so a walk back stops at the nearest of them.
int GetNestingDepth(CSyntaxTag* tag);
