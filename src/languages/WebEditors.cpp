#include "languages/WebEditors.h"

#include "documents/EditorMultiDocTemplate.h"
#include "languages/KeywordFiles.h"
#include "languages/KeywordMap.h"
#include "languages/LanguageSite.h"
#include "languages/MarkupScanning.h"
#include "languages/TemplateLanguage.h"
#include "languages/WebKeywords.h"
#include "languages/html/HtmlPageTag.h"
#include "languages/script/JavaScriptTag.h"
#include "languages/script/VBScriptTag.h"
#include "languages/vrml/VrmlTags.h"

using namespace Qt::StringLiterals;

namespace {

// The directive characters of a template's rules: the text itself, or "#"
// for a rule that only says "true".
QString DirectiveChars(const QString& rules)
{
    if (rules.compare(u"true"_s, Qt::CaseInsensitive) == 0)
        return u"#"_s;
    if (rules.compare(u"false"_s, Qt::CaseInsensitive) == 0)
        return QString();
    return rules;
}

// 0 JavaScript; 3 when the extension names "jsp", 1 when it names "asp"
// (the later test wins when it names both).
int ServerLanguageOf(const QString& extension)
{
    int language = 0;
    if (extension.contains(u"jsp"_s, Qt::CaseInsensitive))
        language = 3;
    if (extension.contains(u"asp"_s, Qt::CaseInsensitive))
        language = 1;
    return language;
}

} // namespace

std::unique_ptr<CSyntaxTag> MakeHtmlEditorRoot(const CEditorMultiDocTemplate* docTemplate)
{
    if (!docTemplate)
        return MakeHtmlPageRoot();
    LoadHtmlKeywords();
    const QString extension = docTemplate->FilterExtension();
    // Kinds that scripts define have keyword files of their own, except the
    // companion template kinds, which colour as the page they belong to. A
    // kind without keyword files of its own (an ASP or PHP page kind) colours
    // its markup with the shared HTML words rather than calling every tag an
    // error.
    const CKeywordMap* nameMap = &HtmlKeywordMap();
    const bool definedAtRunTime = docTemplate->customKind || !docTemplate->baseKind.isEmpty();
    if (definedAtRunTime && !extension.contains(u"-template"_s, Qt::CaseInsensitive)) {
        const CKeywordMap* own = KindKeywords(docTemplate->kindName).get();
        if (!own->IsEmpty())
            nameMap = own;
    }
    const quint32 tagFlags = docTemplate->xmlRules ? markup::XmlRules : 0;
    auto root = std::make_unique<CHtmlPageTag>(nameMap, docTemplate->colorSingleQuotes,
        docTemplate->colorDoubleQuotes, tagFlags, DirectiveChars(docTemplate->templateLanguageRules),
        docTemplate->backgroundColorFlag);
    CLanguageSite& site = LanguageSiteOfRoot(*root);
    site.UseHtmlRules(tagFlags);
    site.SetServerScriptLanguage(ServerLanguageOf(extension));
    if (site.ServerScriptLanguage() == 3)
        EnsureJavaKeywordsLoaded();
    site.SetDelimiterSets(docTemplate->blockStart, docTemplate->blockEnd);
    return root;
}

std::unique_ptr<CSyntaxTag> MakeHtmlPageRoot()
{
    LoadHtmlKeywords();
    auto root = std::make_unique<CHtmlPageTag>(&HtmlKeywordMap(), true, true, 0, QString(), 1);
    CLanguageSite& site = LanguageSiteOfRoot(*root);
    site.UseHtmlRules(0);
    site.SetDelimiterSets(u"<{"_s, u">}"_s);
    return root;
}

std::unique_ptr<CSyntaxTag> MakeJavaScriptEditorRoot()
{
    LoadJavaScriptKeywords();
    auto root = std::make_unique<CJavaScriptTagNode>(
        0, nullptr, 0, &JavaScriptKeywordMap(), QString(), false, false, true);
    LanguageSiteOfRoot(*root).SetDelimiterSets(u"{(["_s, u"})]"_s);
    return root;
}

void EnsureJavaKeywordsLoaded()
{
    if (JavaKeywordMap().IsEmpty())
        LoadKeywordClasses(u"java", JavaKeywordMap(), KeywordCase::Sensitive);
}

std::unique_ptr<CSyntaxTag> MakeVBScriptEditorRoot()
{
    LoadVBScriptKeywords();
    auto root = std::make_unique<CVBScriptCodeTag>(nullptr, 0, 0, &VBScriptKeywordMap(), QString());
    LanguageSiteOfRoot(*root).SetDelimiterSets(QString(), QString());
    return root;
}

std::unique_ptr<CSyntaxTag> MakeVrmlEditorRoot()
{
    LoadVrmlKeywords();
    auto root = std::make_unique<CVrmlTag>(&VrmlKeywordMap(), &VrmlJavaScriptKeywordMap());
    CLanguageSite& site = LanguageSiteOfRoot(*root);
    site.UseVrmlRules();
    CLexicalRules rules;
    rules.blockCommentOpen = rules.blockCommentClose = QString();
    rules.lineComment = u"#"_s;
    site.SetLexicalRules(rules);
    site.SetDelimiterSets(u"{["_s, u"}]"_s);
    return root;
}
