#pragma once

#include "text/SyntaxTag.h"

class CKeywordMap;

// The VRML scanners: the root tag colours VRML keywords, quoted strings and
// "#" comments; a string whose text begins with "javascript:" or
// "vrmlscript:" holds a JavaScript region up to its closing quote. The root
// indents by the innermost open "{" or "[". Created once per document (the
// root) and by scans (strings), owned by the tag chain. UI thread only.
class CVrmlTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCVrmlTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCVrmlTag; }

    CVrmlTag(const CKeywordMap* keywordMap, const CKeywordMap* scriptKeywordMap);

    void Scan(CScanContext& context, bool atOwnStart) override;
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    int MatchEnd(CScanContext&) override { return -1; }

    const CKeywordMap* m_keywordMap; // case-sensitive VRML words
    const CKeywordMap* m_scriptKeywordMap; // the JavaScript words of script strings
};

class CVrmlStringTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCVrmlStringTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCVrmlStringTag; }

    CVrmlStringTag(CTextLine* line, int column, const CKeywordMap* scriptKeywordMap);

    void Scan(CScanContext& context, bool atOwnStart) override;
    int GetIndent(CScanSite*, const CTextPos*, CTextLine*, bool, QChar) override { return -1; }
    int MatchEnd(CScanContext& context) override;
    int RegionKey() const override { return m_delimiter.unicode(); }
    // A script inside holds strings of its own: the close is found by balance.
    bool EndDependsOnText() const override { return true; }

    QChar m_delimiter = u'"';
    const CKeywordMap* m_scriptKeywordMap;

private:
    // The string's text from the position to its closing quote (a backslash
    // hides the quote or backslash after it), coloured from `from`.
    void ScanBody(CScanContext& context, int from);
};
