/*
 * Feeds real files, snippets to type and fixed seeds to RunFile, which edits a document at random
 * and compares it with a fresh one after each edit. The root makers are called once for the edited
 * document and again for every fresh one, so each call must return a new root of the same
 * language; they capture keywords and configurations by value for that. Two tests go another way:
 * one leaves lines unscanned between edits, and the last drives CIncrementalRun itself with a
 * chosen edit.
 */
#include "IncrementalRun.h"
#include "languages/ColorRegexRule.h"
#include "languages/TexTag.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The incremental-equals-full property (IncrementalRun.h) on real source
// files in the generic language, TeX and markup with rules.

namespace {

using namespace incremental;

// Openers and closers stand alone as well as in pairs, so one insertion can open or end a comment
// or string and change the lines below it. Single letters such as "e" make or break words: "els"
// becomes "else".
const QStringList CSnippets = { u"/*"_s, u"*/"_s, u"//"_s, u"\""_s, u"'"_s, u"\\"_s, u"if "_s, u"return"_s,
    u" "_s, u"x"_s, u"else"_s, u"{"_s, u"}"_s, u"/* c */"_s, u"\"s\""_s, u"null"_s, u"e"_s };

class IncrementalColoringTest : public ::testing::Test {
protected:
    // Must come before the test body, because ShippedKeywords hands this same table to the keyword
    // loader.
    void SetUp() override { ColorClassTable().DefineBuiltInClasses(); }
};

} // namespace

TEST_F(IncrementalColoringTest, ProjectSourcesInACLikeLanguage)
{
    const auto keywords = ShippedKeywords(u"csharp"_s);
    // The two makers differ only in stringsSpanLines, so the same text is tried with strings that
    // may and may not run on into the next line. All their roots share one keyword map.
    const RootMaker single
        = [keywords] { return std::make_unique<CGenericLanguageTag>(CLikeConfig(keywords)); };
    const RootMaker spanning
        = [keywords] { return std::make_unique<CGenericLanguageTag>(CLikeConfig(keywords, true)); };
    const QString sources = testsupport::SourceDir() + u"/src/text"_s;
    quint32 seed = 1;
    for (const QString& name : { u"SyntaxTag.cpp"_s, u"ScanContext.cpp"_s, u"TextLineTags.cpp"_s }) {
        // Every step colours a fresh copy of the whole text, so the line count multiplies the cost
        // of all 150 steps.
        const QStringList lines = ReadLines(sources + u'/' + name).mid(0, 60);
        SCOPED_TRACE(name.toStdString());
        // RunFile multiplies the seed by 1000 and adds the round, so seeds 1 and 2 start at 1000
        // and 2000 and stay apart for up to 1000 rounds.
        RunFile(lines, single, CSnippets, seed++, 150);
        RunFile(lines, spanning, CSnippets, seed++, 150);
    }
}

TEST_F(IncrementalColoringTest, JavaScriptJavaAndCSharpFiles)
{
    const struct {
        QString file;
        QString keywords;
    } files[] = { { u"script.js"_s, u"javascript"_s }, { u"Sample.java"_s, u"java"_s },
        { u"Sample.cs"_s, u"csharp"_s } };
    quint32 seed = 100;
    for (const auto& entry : files) {
        SCOPED_TRACE(entry.file.toStdString());
        const auto keywords = ShippedKeywords(entry.keywords);
        const RootMaker root
            = [keywords] { return std::make_unique<CGenericLanguageTag>(CLikeConfig(keywords, true)); };
        // The three files run with seeds 100, 101 and 102, and a failing file can be repeated with
        // its own seed.
        RunFile(ReadLines(testsupport::FixturePath(u"languages/samples/"_s + entry.file)), root, CSnippets,
            seed++, 250);
    }
}

TEST_F(IncrementalColoringTest, ASourceColouredOnlyInPart)
{
    const auto keywords = ShippedKeywords(u"javascript"_s);
    const RootMaker root
        = [keywords] { return std::make_unique<CGenericLanguageTag>(CLikeConfig(keywords, true)); };
    // Here 120 is the seed and 80 the number of rounds. A round makes six edits, each followed by
    // a scan down to a random line, and compares only once at its end.
    RunFilePartlyScanned(
        ReadLines(testsupport::FixturePath(u"languages/samples/script.js"_s)), root, CSnippets, 120, 80);
}

TEST_F(IncrementalColoringTest, VBScriptWithTwoWordKeywordsAndNestedComments)
{
    const auto keywords = ShippedKeywords(u"vbscript"_s, KeywordCase::Insensitive);
    // Both spellings take the entry found for "end". The snippets "End" and " If" can meet through
    // separate edits, so a word already coloured may become part of a longer keyword.
    keywords->Insert(u"end if"_s, keywords->Find(u"end"));
    keywords->Insert(u"End If"_s, keywords->Find(u"end"));
    CGenericLanguageConfig config;
    config.lineComment = u"'"_s;
    config.colorDoubleQuotes = true;
    config.specialKeywordChars = u" "_s;
    config.keywords = keywords;
    const RootMaker root = [config] { return std::make_unique<CGenericLanguageTag>(config); };
    const QStringList snippets
        = { u"'"_s, u"\""_s, u"End"_s, u" If"_s, u"end if"_s, u" "_s, u"x"_s, u"Then"_s };
    RunFile(ReadLines(testsupport::FixturePath(u"languages/samples/script.vbs"_s)), root, snippets, 7, 300);

    CGenericLanguageConfig nested = CLikeConfig(ShippedKeywords(u"java"_s));
    nested.nestedComments = true;
    const RootMaker nestedRoot = [nested] { return std::make_unique<CGenericLanguageTag>(nested); };
    RunFile(ReadLines(testsupport::FixturePath(u"languages/samples/Sample.java"_s)), nestedRoot, CSnippets, 8,
        250);
}

TEST_F(IncrementalColoringTest, MarkupWithRulesAndKeywordExpressions)
{
    CColorClassTable& table = ColorClassTable();
    CGenericLanguageConfig config;
    config.blockCommentOpen = u"<!--"_s;
    config.blockCommentClose = u"-->"_s;
    config.colorDoubleQuotes = true;
    config.colorSingleQuotes = true;
    config.stringsSpanLines = true;
    config.specialKeywordChars = u"</>!"_s;
    config.keywords = ShippedKeywords(u"html"_s);
    // The pattern matches "&amp;" and still matches after an "x" is typed inside it, but a blank
    // there breaks it. The shared pointer owns the rule, and copies of the configuration share it.
    config.rules = { std::shared_ptr<const CColorRegexRule>(
        AddSyntaxColorExpression(u"entity"_s, u"&[a-z]*;", 0x008080, false, QString(), table)) };
    // Case matters here: "<TD" matches whole, but only the "<" of "<td" or "</TD>" does.
    config.firstExpression
        = std::shared_ptr<const CRegexProgram>(RegexCompile(u"<[A-Z]*", RegexCase::Sensitive).program);
    const RootMaker root = [config] { return std::make_unique<CGenericLanguageTag>(config); };
    const QStringList snippets = { u"<!--"_s, u"-->"_s, u"\""_s, u"<TD"_s, u"</TD>"_s, u"&amp;"_s, u" "_s,
        u">"_s, u"x"_s, u"'"_s, u"<"_s };
    RunFile(ReadLines(testsupport::FixturePath(u"languages/samples/page.html"_s)), root, snippets, 21, 300);
}

TEST_F(IncrementalColoringTest, TexDocuments)
{
    const RootMaker root = [] { return std::make_unique<CTexTag>(); };
    // In TeX "%" starts a comment and "\%" is a plain percent sign, so a backslash typed or
    // deleted before "%" can change the rest of the line.
    const QStringList snippets = { u"%"_s, u"\\"_s, u"\\section"_s, u"{"_s, u" "_s, u"x"_s, u"\\%"_s };
    const QDir folder(testsupport::FixturePath(u"languages/golden/tex"_s));
    RunFile(ReadLines(folder.filePath(u"article.tex"_s)), root, snippets, 31, 300);
}

TEST_F(IncrementalColoringTest, TypingAfterColouredBlanksAndControlsKeepsTheirColour)
{
    CGenericLanguageConfig onBlanks;
    onBlanks.rules = { std::shared_ptr<const CColorRegexRule>(
        AddSyntaxColorExpression(u"blanks"_s, u" +", 0x808000, false, QString(), ColorClassTable())) };
    CGenericLanguageConfig tabComment;
    tabComment.lineComment = u"\t"_s;
    CGenericLanguageConfig controlComment;
    controlComment.lineComment = u"\u0004"_s;
    // Each line ends in the characters its configuration colours, so text typed at the end
    // directly follows a coloured piece.
    const struct {
        const char* what;
        CGenericLanguageConfig config;
        QString line;
    } cases[] = {
        { "a rule on blanks", onBlanks, u"a  "_s },
        { "a tab starting a line comment", tabComment, u"a\t"_s },
        { "a control character starting a line comment", controlComment, u"a\u0004"_s },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CGenericLanguageConfig config = c.config;
        // The seed and the snippet list only fill the constructor's parameters: the document is
        // scanned whole and no random edit is drawn.
        CIncrementalRun run(
            { c.line }, [config] { return std::make_unique<CGenericLanguageTag>(config); }, 1, { u"x"_s });
        // The offset equals the line's length, 3 for "a  ", which appends the text. TypeAt
        // compares nothing itself; Check finishes the scan and does that.
        run.TypeAt(0, int(c.line.size()), u"x"_s);
        run.Check(0);
    }
}
