/*
 * Builds the root tag of a Java document by giving the C# root tag a Java dialect. MakeJavaRootTag
 * loads the keywords before it makes the tag, then applies the brace options of the tab settings.
 */
#include "java/editor/JavaTags.h"

#include "documents/TemplateTabSettings.h"
#include "languages/WebEditors.h"
#include "languages/WebKeywords.h"

const platform::RuntimeClass CJavaTag::classCJavaTag { "CJavaTag", platform::RuntimeClass::NotSerializable,
    &CCSharpTag::classCCSharpTag, nullptr };

namespace {

CBraceDialect JavaDialect()
{
    CBraceDialect dialect;
    // The dialect holds a pointer, so the keyword map must outlive it.
    dialect.keywords = &JavaKeywordMap();
    dialect.attributesAndVerbatimStrings = false;
    dialect.synchronizedStatements = true;
    return dialect;
}

} // namespace

CJavaTag::CJavaTag(CSharpIndentSettings settings)
    : CCSharpRootTag(settings, JavaDialect())
{
}

std::unique_ptr<CSyntaxTag> MakeJavaRootTag(const CTemplateTabSettings& tabs)
{
    EnsureJavaKeywordsLoaded();
    return WithBraceOptions(std::make_unique<CJavaTag>(IndentSettingsOf(tabs)), tabs);
}
