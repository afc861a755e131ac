#pragma once

#include "languages/SharedText.h"
#include "text/SyntaxTag.h"

#include <QString>

class CKeywordMap;

// VBScript code: the root tag of a VBScript document, and the base of the
// code of VBScript blocks in pages. Its scan
// colours keywords (looked up in lower case), strings that end with their
// line, and comments; it indents through the VBScript line classifier.
// Lives in the tag chain; UI thread only.
class CVBScriptCodeTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCVBScriptCodeTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCVBScriptCodeTag; }

    CVBScriptCodeTag(
        CTextLine* line, int column, qint16 textLength, const CKeywordMap* keywordMap, CSharedText endText);

    void Scan(CScanContext& context, bool atOwnStart) override;
    bool ShouldReindent(QStringView, int, QChar) override { return true; }
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    // Final: the scan asks at every position, and calls it directly.
    int MatchEnd(CScanContext& context) final;
    QString GetEndText() const override { return m_endText; }
    bool IsOutsideOpening(const CTextLine* line, int column) const override
    {
        return m_textLength <= 0 || CSyntaxTag::IsOutsideOpening(line, column);
    }
    bool EndDependsOnText() const override { return m_line && !m_endText.isEmpty(); }
    int RegionKey() const override { return int(qHash(m_endText.Text()) & 0xFFFF); }
    // "<!--", "<![CDATA[", "::" and the word REM (in any case, standing alone)
    // start a one-line comment; the opener goes into `commentText`. An opener
    // starts with a letter, "<", "-" or ":": the scan steps over other ASCII
    // units without asking.
    virtual bool MatchLineCommentStart(QStringView text, QString& commentText, bool atWordStart);
    virtual bool MatchCommentCloser(QStringView text, QString& commentText);

    CSharedText m_endText; // empty for a document's root
    const CKeywordMap* m_keywordMap;
};
