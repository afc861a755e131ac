/*
 * Keeps one keyword map for output text, fills it from the tools folder and builds root scanners
 * that share it. Loading has to come before MakeOutputRootTag, which gives null while the map is
 * empty.
 */
#include "languages/OutputKeywords.h"

#include "base/FolderLayout.h"
#include "languages/ColorClassTable.h"
#include "languages/GenericLanguageTag.h"
#include "languages/KeywordFiles.h"
#include "languages/KeywordMap.h"

namespace {

// Held shared, as a scanner's configuration holds its keyword map.
const std::shared_ptr<CKeywordMap>& SharedOutputKeywordMap()
{
    static const std::shared_ptr<CKeywordMap> map = std::make_shared<CKeywordMap>();
    return map;
}

} // namespace

CKeywordMap& OutputKeywordMap()
{
    return *SharedOutputKeywordMap();
}

void LoadOutputKeywords()
{
    LoadOutputKeywords(ColorClassTable(), GetToolsFolder());
}

void LoadOutputKeywords(CColorClassTable& table, const QString& toolsFolder)
{
    if (OutputKeywordMap().IsEmpty())
        LoadKeywordClasses(u"output", OutputKeywordMap(), KeywordCase::Sensitive, table, toolsFolder);
}

std::unique_ptr<CSyntaxTag> MakeOutputRootTag()
{
    if (OutputKeywordMap().IsEmpty())
        return nullptr;
    CGenericLanguageConfig config;
    // The scanner's configuration receives the shared pointer, so the words are not copied for
    // each output text.
    config.keywords = SharedOutputKeywordMap();
    return std::make_unique<CGenericLanguageTag>(config);
}
