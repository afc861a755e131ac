#pragma once

#include "ColoringTestSupport.h"
#include "languages/LanguageLinks.h"
#include "languages/LanguageSite.h"
#include "languages/WebKeywords.h"
#include "languages/html/HtmlPageTag.h"
#include "languages/script/JavaScriptTag.h"
#include "languages/script/VBScriptTag.h"
#include "languages/vrml/VrmlTags.h"

// Pages and scripts coloured headless by the web-language scanners with the
// shipped keyword data, and the settings an HTML, JavaScript, VBScript or
// VRML editor gives its document.

namespace webtest {

inline QString ToolsFolder()
{
    return testsupport::SourceDir() + u"/data/Tools"_qs;
}

// The script scanners open "<%" blocks through the languages' links, as the
// program's wiring sets them.
inline void WireServerBlocks()
{
    CLanguageLinks links = LanguageLinks();
    links.makeServerBlock = &MakeScriptServerBlock;
    SetLanguageLinks(std::move(links));
}

// The shipped keyword maps and excluded tags, and the links of the
// scanners, once per test program.
inline void LoadShippedKeywords()
{
    WireServerBlocks();
    ColorClassTable().DefineBuiltInClasses();
    LoadHtmlKeywords(ColorClassTable(), ToolsFolder());
    LoadVrmlKeywords(ColorClassTable(), ToolsFolder());
    if (JavaKeywordMap().IsEmpty())
        LoadKeywordClasses(
            u"java", JavaKeywordMap(), KeywordCase::Sensitive, ColorClassTable(), ToolsFolder());
}

struct CPageOptions {
    quint32 tagFlags = 0;
    QString directiveChars;
    int backgroundMode = 1;
    bool singleQuotes = false;
    bool doubleQuotes = false;
    int serverScriptLanguage = 0;
};

inline ColoringMaker HtmlColoring(const CPageOptions& options = {})
{
    return [options](CLineIndex& lines) {
        auto coloring = std::make_unique<CLanguageColoring>(lines);
        coloring->UseHtmlRules(options.tagFlags);
        coloring->SetServerScriptLanguage(options.serverScriptLanguage);
        coloring->SetEscapeChar(QChar());
        coloring->SetDelimiterSets(u"<{"_qs, u">}"_qs);
        return std::unique_ptr<CDocumentColoring>(std::move(coloring));
    };
}

inline ColoringMaker ScriptColoring(const CIndentOptions& indent = {})
{
    return [indent](CLineIndex& lines) {
        auto coloring = std::make_unique<CLanguageColoring>(lines);
        coloring->SetIndentOptions(indent);
        coloring->SetDelimiterSets(u"{(["_qs, u"})]"_qs);
        return std::unique_ptr<CDocumentColoring>(std::move(coloring));
    };
}

inline ColoringMaker VrmlColoring()
{
    return [](CLineIndex& lines) {
        auto coloring = std::make_unique<CLanguageColoring>(lines);
        coloring->UseVrmlRules();
        CLexicalRules rules;
        rules.blockCommentOpen = rules.blockCommentClose = QString();
        rules.lineComment = u"#"_qs;
        coloring->SetLexicalRules(rules);
        return std::unique_ptr<CDocumentColoring>(std::move(coloring));
    };
}

inline std::unique_ptr<CSyntaxTag> HtmlRoot(const CPageOptions& options = {})
{
    return std::make_unique<CHtmlPageTag>(&HtmlKeywordMap(), options.singleQuotes, options.doubleQuotes,
        options.tagFlags, options.directiveChars, options.backgroundMode);
}

inline std::unique_ptr<CSyntaxTag> JavaScriptRoot()
{
    return std::make_unique<CJavaScriptTagNode>(
        0, nullptr, 0, &JavaScriptKeywordMap(), QString(), false, false, true);
}

inline std::unique_ptr<CSyntaxTag> VBScriptRoot()
{
    return std::make_unique<CVBScriptCodeTag>(nullptr, 0, 0, &VBScriptKeywordMap(), QString());
}

inline std::unique_ptr<CSyntaxTag> VrmlRoot()
{
    return std::make_unique<CVrmlTag>(&VrmlKeywordMap(), &VrmlJavaScriptKeywordMap());
}

// The lines of a fixture file, without CRs and the last line end.
inline QStringList SplitLines(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.remove(u'\r');
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

inline CLanguageSite& SiteOf(CColoredDocument& document)
{
    return dynamic_cast<CLanguageSite&>(document.Coloring());
}

// The background classes of a line as "class:length" pieces.
inline QString Backgrounds(CColoredDocument& document, int number)
{
    QStringList pieces;
    for (const CColorRun run : document.Line(number)->BackgroundRuns()) {
        const CColorClass* colorClass = ColorClassTable().ById(run.m_class);
        pieces << (colorClass ? colorClass->m_name : u"?"_qs) + u':' + QString::number(run.m_length);
    }
    return pieces.join(u' ');
}

// The indentation level the language gives the line, as Enter on the line
// before it asks for it (-1: the language has none to give).
inline int IndentLevel(CDocumentColoring& coloring, CTextLine* line, int number)
{
    CSyntaxTag* tag = line->GetStateAtStart(coloring);
    const CTextPos pos(number, 0);
    return tag ? tag->GetIndent(&coloring, &pos, line, false, QChar(u'\n')) : -1;
}

inline int IndentLevel(CColoredDocument& document, int number)
{
    return IndentLevel(document.Coloring(), document.Line(number), number);
}

} // namespace webtest
