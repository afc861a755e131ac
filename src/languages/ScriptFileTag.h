#pragma once

#include "text/SyntaxTag.h"

#include <memory>

// The root scanner of the program's own script files: plain text, with a
// JavaScript region after every "!!Script" marker (any case) up to
// "!!/Script", coloured with the "javascript" keywords. Created once per
// document as its root tag. UI thread only.
class CScriptFileTag : public CSyntaxTag {
public:
    static const platform::RuntimeClass classCScriptFileTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCScriptFileTag; }

    CScriptFileTag();

    void Scan(CScanContext& context, bool atOwnStart) override;
    int GetIndent(CScanSite*, const CTextPos*, CTextLine*, bool, QChar) override { return -1; }
    int MatchEnd(CScanContext&) override { return -1; }
    QString GetEndText() const override { return QString(); }
};

// A script file's root, with its bracket sets and the JavaScript keywords loaded.
std::unique_ptr<CSyntaxTag> MakeScriptFileRoot();
