#pragma once

#include "languages/SharedText.h"
#include "languages/script/JavaScriptTag.h"
#include "languages/script/VBScriptTag.h"

class CKeywordMap;

// The code regions of script, style and server-side blocks in pages: PHP
// code, and the page variants of the JavaScript region (for scripts, style
// sheets and JSP Java code). Each runs from just after its block's opener to
// its end text and closes with a region end that colours that text; inside a
// page, "<!--" and "<![CDATA[" lines read as one-line comments. Created by the
// block tags, owned by the tag chain; UI thread only.

class CPhpCodeTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCPhpCodeTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCPhpCodeTag; }

    CPhpCodeTag(CTextLine* line, int column, qint16 textLength, const CKeywordMap* keywordMap,
        CSharedText endText, bool nested);

    void Scan(CScanContext& context, bool atOwnStart) override;
    bool ShouldReindent(QStringView lineText, int firstNonBlank, QChar typedChar) override;
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    int MatchEnd(CScanContext& context) override;
    QString GetEndText() const override { return m_endText; }
    bool IsOutsideOpening(const CTextLine* line, int column) const override
    {
        return m_textLength <= 0 || CSyntaxTag::IsOutsideOpening(line, column);
    }
    bool EndDependsOnText() const override { return m_line && !m_endText.isEmpty(); }
    int RegionKey() const override { return int(qHash(m_endText.Text()) & 0xFFFF); }
    CSyntaxTag* CreateCloseTag(CScanContext& context, bool atInnerClose) override;
    virtual bool MatchLineCommentStart(QStringView text, QString& commentText);
    virtual bool MatchCommentCloser(QStringView text, QString& commentText);

    CSharedText m_endText; // compared in any case
    const CKeywordMap* m_keywordMap; // lower-case words
    bool m_nested;
};

class CHtmlJavaScriptTag : public CJavaScriptTagNode {
public:
    static const platform::RuntimeClass classCHtmlJavaScriptTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCHtmlJavaScriptTag; }

    using CJavaScriptTagNode::CJavaScriptTagNode;

    CSyntaxTag* CreateCloseTag(CScanContext& context, bool atInnerClose) override;
    bool MatchLineCommentStart(QStringView text, QString& commentText) override;
    bool MatchCommentCloser(QStringView text, QString& commentText) override;
};

// The Java code of a JSP block; a text request with the JAVATAG mask gets the
// whole code of the block.
class CJspJavaTag : public CHtmlJavaScriptTag {
public:
    static const platform::RuntimeClass classCJspJavaTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCJspJavaTag; }

    using CHtmlJavaScriptTag::CHtmlJavaScriptTag;

    CSyntaxTag* CopyText(
        CScanSite* editor, QString& out, quint32 flags, const CTextPos* from, const CTextPos* to) override;
};

// VBScript inside a page: only the apostrophe, "<!--" and "-->" start comments.
class CHtmlVBScriptCodeTag : public CVBScriptCodeTag {
public:
    static const platform::RuntimeClass classCHtmlVBScriptCodeTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCHtmlVBScriptCodeTag; }

    using CVBScriptCodeTag::CVBScriptCodeTag;

    bool MatchLineCommentStart(QStringView text, QString& commentText, bool atWordStart) override;
    CSyntaxTag* CreateCloseTag(CScanContext& context, bool atInnerClose) override;
};

// The close of a page code region: the base close tag at the scan position,
// then a region end there that steps over and colours the end text. Answers
// the base close.
CSyntaxTag* CloseWithRegionEnd(CSyntaxTag* region, CScanContext& context, const CSharedText& endText);
