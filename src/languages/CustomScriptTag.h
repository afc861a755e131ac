#pragma once

#include "text/SyntaxTag.h"

#include <memory>

class CCustomMetaTag;
struct CSyntaxColorAnswer;

// A region whose colouring a script's meta tag decides: its handler gives the
// colours from the scan position on and ends the region with a length of 0
// or less. Holds the meta tag for as long as the tag lives. UI thread only.
class CCustomScriptTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCCustomScriptTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCCustomScriptTag; }

    CCustomScriptTag(int column, std::shared_ptr<CCustomMetaTag> metaTag, CTextLine* line);

    void Scan(CScanContext& context, bool atOwnStart) override;
    int GetIndent(
        CScanSite* editor, const CTextPos* pos, CTextLine* line, bool noRedirect, QChar typedChar) override;
    int MatchEnd(CScanContext& context) override;

    std::shared_ptr<CCustomMetaTag> m_metaTag;
    bool m_isSymmetric;
};

// Colours from the scan position with the (class, length) pairs of a script's
// answer, each cut at the line end and moving the position on; a pair whose
// class does not exist is passed over without moving. Answers whether
// anything was coloured.
bool ApplyColorPairs(CScanContext& context, const CSyntaxColorAnswer& answer);
