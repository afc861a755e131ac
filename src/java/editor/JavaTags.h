#pragma once

#include "languages/csharp/CSharpTags.h"

struct CTemplateTabSettings;

// The root of a Java document. Java structures its code as C# does, so its
// documents use the brace-language structure tags with Java's rules: the
// Java keyword map, no attribute lines or verbatim strings, and the
// synchronized statement. Made once per document by the Java editor; UI
// thread only.
class CJavaTag final : public CCSharpRootTag {
public:
    static const platform::RuntimeClass classCJavaTag;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCJavaTag; }

    explicit CJavaTag(CSharpIndentSettings settings);
};

// A Java root with the indentation and brace settings of a kind's tabs. The
// Java keywords are loaded first, so the tags colour from the start.
std::unique_ptr<CSyntaxTag> MakeJavaRootTag(const CTemplateTabSettings& tabs);
