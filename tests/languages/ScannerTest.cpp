/*
 * Checks what the scanners make of a line: its colour runs, the open and close tags in the
 * document's tag chain, and the lines an edit leaves to be scanned again. Most tests build a
 * document with a generic scanner as its root tag, call ScanAll and compare the rendered text.
 * Others put a tag into the chain by hand and drive it with a scan context, whose runs reach the
 * line through Store. Classes come from the global colour class table, which the fixture fills
 * first. Two fixed script answers take the place of real handlers.
 */
#include "ColoringTestSupport.h"
#include "languages/ColorRegexRule.h"
#include "languages/CustomScriptTag.h"
#include "languages/ScannerTags.h"
#include "languages/SyntaxColorHook.h"
#include "text/ScanContext.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The shared scanners and the generic language scanner on real lines.

namespace {

// The kind number becomes part of the class name, so a word of kind 2 renders as test k2. The map
// only points at the classes, which belong to the global table.
std::shared_ptr<CKeywordMap> Keywords(std::initializer_list<std::pair<QString, quint32>> words)
{
    auto map = std::make_shared<CKeywordMap>();
    for (const auto& [word, kind] : words)
        map->Insert(word, ColorClassTable().DefineColorClass(kind, u"test k%1"_s.arg(kind), u"test\\k"_s));
    return map;
}

// A small C-like language: if and else share the class test k1, and return has test k2. With
// spanLines a string may run on over the line end.
std::unique_ptr<CSyntaxTag> CLike(bool spanLines = false)
{
    return std::make_unique<CGenericLanguageTag>(
        CLikeConfig(Keywords({ { u"if"_s, 1 }, { u"else"_s, 1 }, { u"return"_s, 2 } }), spanLines));
}

class ScannerTest : public ::testing::Test {
protected:
    // The rendered texts name built-in classes such as comment and quoted string, so these must be
    // in the table before a scan.
    void SetUp() override { ColorClassTable().DefineBuiltInClasses(); }
};

// A script answer fixed by the test; records what it was asked.
class CFixedHook : public CSyntaxColorHook {
public:
    // The question is noted as word@line:column and the answer is returned as a copy, so a test
    // may change answer between two scans. Left at its default, it means that the script does not
    // handle the word.
    CSyntaxColorAnswer OnSyntaxColor(
        CScanSite*, QStringView word, int lineNumber, int startChar, QStringView) override
    {
        asked << u"%1@%2:%3"_s.arg(word.toString()).arg(lineNumber).arg(startChar);
        return answer;
    }
    CSyntaxColorAnswer answer;
    QStringList asked;
};

// A script region whose answer the test sets. It records the column each call starts from, which
// shows both where and how often the handler was asked.
class CFixedMetaTag : public CCustomMetaTag {
public:
    bool IsSymmetric() const override { return symmetric; }
    bool HasColorHandler() const override { return true; }
    CSyntaxColorAnswer InvokeColorHandler(CScanSite*, int, int startChar, QStringView) override
    {
        starts.push_back(startChar);
        return answer;
    }
    bool HasIndentHandler() const override { return false; }
    void InvokeIndentHandler() override { }
    bool symmetric = false;
    CSyntaxColorAnswer answer;
    std::vector<int> starts;
};

} // namespace

TEST_F(ScannerTest, KeywordsCommentsAndStringsOfAGenericLanguage)
{
    CColoredDocument document({ u"  if (a) return \"x // y\"; // note"_s, u"else/* c */x = 'q\\'s';"_s,
                                  u"ifx = \"open"_s, u"after"_s },
        CLike());
    document.Coloring().ScanAll();
    EXPECT_EQ(document.Render(0),
        u"  «test k1|if» (a) «test k2|return» «quoted string|\"x // y\"»; «line comment|// note»"_s);
    // The backslash keeps the quote after it from closing the string, so the string runs on to the
    // last quote.
    EXPECT_EQ(document.Render(1), u"«test k1|else»«comment|/* c */»x = «quoted string|'q\\'s'»;"_s);
    // A string that the line ends inside stops there and the next line is not affected.
    EXPECT_EQ(document.Render(2), u"ifx = «quoted string|\"open»"_s);
    EXPECT_EQ(document.Render(3), u"after"_s);
    // The line comment closes at column 33, the length of the line. The strings leave no tags
    // here, because without spanLines they are only coloured.
    EXPECT_EQ(document.Tags(0), u"open 80@26, close 80@33"_s);
    // The block comment's close tag stands just past its closing text: 4 plus the 7 characters of
    // the comment is 11.
    EXPECT_EQ(document.Tags(1), u"open 40@4, close 40@11"_s);
}

TEST_F(ScannerTest, StringsThatSpanLinesAreTagsWithEndMarkers)
{
    CColoredDocument document({ u"a = \"one"_s, u"two\" + 'x'"_s, u"end = \"\""_s }, CLike(true));
    document.Coloring().ScanAll();
    EXPECT_EQ(document.Render(0), u"a = «quoted string|\"one»"_s);
    EXPECT_EQ(document.Render(1), u"«quoted string|two\"» + «quoted string|'x'»"_s);
    EXPECT_EQ(document.Render(2), u"end = «quoted string|\"\"»"_s);
    // A string that may span lines needs a tag, so that the next line knows it starts inside one.
    EXPECT_EQ(document.Tags(0), u"open 20@4"_s);
    // The end markers stand on the closing quote itself, at 3 and 9, not past it as a block
    // comment's close tag does.
    EXPECT_EQ(document.Tags(1), u"close(end) 20@3, open 20@7, close(end) 20@9"_s);
}

TEST_F(ScannerTest, BlockCommentOverLinesAndHowFarEditsReach)
{
    CColoredDocument document({ u"a"_s, u"b"_s, u"c */ d"_s, u"e /* f"_s, u"g */"_s, u"h"_s }, CLike());
    document.Coloring().ScanAll();
    // A closing text without an opener is plain and makes no tag.
    EXPECT_EQ(document.Render(2), u"c */ d"_s);
    // Typing the opener on line 0 reaches the next close tag of a comment, on line 4.
    document.Line(0)->InsertText(u"/*", 1, 4, document.Coloring(), Recolor::Now);
    EXPECT_FALSE(document.Coloring().IsPending(0));
    EXPECT_TRUE(document.Coloring().IsPending(1));
    EXPECT_TRUE(document.Coloring().IsPending(4));
    EXPECT_FALSE(document.Coloring().IsPending(5));
    document.Coloring().ScanAll();
    EXPECT_EQ(document.RenderAll(),
        (QStringList { u"a«comment|/*»"_s, u"«comment|b»"_s, u"«comment|c */» d"_s, u"e «comment|/* f»"_s,
            u"«comment|g */»"_s, u"h"_s }));
    // Removing the close on line 4 reaches the end of the document.
    document.Line(4)->DeleteRange(1, 4, document.Coloring(), Recolor::Now);
    // With no close tag left to stop at, the change reaches each line that follows.
    EXPECT_TRUE(document.Coloring().IsPending(5));
    document.Coloring().ScanAll();
    EXPECT_EQ(document.Render(5), u"«comment|h»"_s);
}

TEST_F(ScannerTest, NestedCommentsCloseOnlyAtTheBalancingClose)
{
    CGenericLanguageConfig config = CLikeConfig(nullptr);
    config.nestedComments = true;
    // The depth on the first line goes 1, 2, 1, 0, so only the second close ends the comment. The
    // second line ends at depth 2, and that depth has to be carried over: the third line brings it
    // to 1 and then to 0.
    CColoredDocument document({ u"x /* a /* b */ c */ y"_s, u"/* 1 /* 2"_s, u"*/ 3 */ z"_s },
        std::make_unique<CGenericLanguageTag>(config));
    document.Coloring().ScanAll();
    EXPECT_EQ(document.Render(0), u"x «comment|/* a /* b */ c */» y"_s);
    EXPECT_EQ(document.Render(2), u"«comment|*/ 3 */» z"_s);
}

TEST_F(ScannerTest, ACommentInsideAScriptBlockEndsAtTheBlocksEndText)
{
    CColoredDocument document(
        { u"/* open"_s, u"still </Script> after"_s }, std::make_unique<CSyntaxTag>(nullptr, 0, 0, 0));
    // The scanners are called by hand below instead of through ScanAll, so the line is marked as
    // scanned here.
    document.Coloring().MarkLineScanned(0);
    // A scanner of a script block makes the comment with the block's end text.
    CScanContext context(*document.Line(0), &document.Coloring(), 0);
    // The end text is passed apart from the comment's own close text. The tag is not deleted in
    // the test, because it goes into the document's chain.
    auto* comment = new CBlockCommentTag(0, document.Line(0), 2, u"/*"_s, u"*/"_s, u"</SCRIPT>"_s, false);
    comment->InsertInChain(document.Coloring().FirstTag(), context);
    // The flag is true when the scan starts at the opening tag, and false below, where it carries
    // on from an earlier line.
    comment->Scan(context, true);
    EXPECT_TRUE(context.AtEnd());
    CScanContext next(*document.Line(1), &document.Coloring(), 0);
    comment->Scan(next, false);
    // The scan stops in front of the end text, after the 6 characters of "still ", so that the
    // script block's scanner can still read it. The match ignores case: </Script> ends a comment
    // made with </SCRIPT>.
    EXPECT_EQ(next.m_pos, 6);
    // The runs have to be stored in the line before Render can show them.
    next.Store();
    EXPECT_EQ(document.Render(1), u"«comment|still »</Script> after"_s);
    ASSERT_NE(comment->FindPartner(), nullptr);
    EXPECT_EQ(comment->FindPartner()->m_column, 6);
}

TEST_F(ScannerTest, UnformattedRegionsStayPlainUpToTheirEndText)
{
    CColoredDocument document({ u"<pre>a /* b </PRE> c"_s }, std::make_unique<CSyntaxTag>(nullptr, 0, 0, 0));
    CScanContext context(*document.Line(0), &document.Coloring(), 5);
    auto* region = new CUnformattedTextTag(0, document.Line(0), 5, u"</pre>"_s);
    region->InsertInChain(document.Coloring().FirstTag(), context);
    region->Scan(context, true);
    EXPECT_EQ(context.m_pos, 12);
    EXPECT_EQ(document.Tags(0), u"open 10@0, close 10@12"_s);
    context.Store();
    EXPECT_EQ(document.Render(0), u"<pre>a /* b </PRE> c"_s);
}

TEST_F(ScannerTest, MultiWordKeywordsAndSpecialKeywordCharacters)
{
    CGenericLanguageConfig config;
    // The blank counts as a keyword character too, which is what allows a keyword such as end if.
    config.specialKeywordChars = u"$# "_s;
    config.keywords = Keywords({ { u"end if"_s, 4 }, { u"end"_s, 1 }, { u"$var"_s, 2 }, { u"#x"_s, 8 } });
    CColoredDocument document(
        { u"end if $var #x end sub"_s, u"end  if"_s }, std::make_unique<CGenericLanguageTag>(config));
    document.Coloring().ScanAll();
    // Since end sub is no keyword, the scan falls back to the shorter end and leaves sub plain.
    EXPECT_EQ(document.Render(0), u"«test k4|end if» «test k2|$var» «test k8|#x» «test k1|end» sub"_s);
    // Two blanks do not match the one in the keyword.
    EXPECT_EQ(document.Render(1), u"«test k1|end»  if"_s);
    // With multi-word keywords every rescan starts at the line start.
    EXPECT_TRUE(document.Coloring().FirstTag()->NeedsLineStart());
    // The deleted blank lies behind end, so a scan from the edit alone would miss the start of the
    // keyword. Going back to the line start finds end if as a whole.
    document.Line(1)->DeleteChar(document.Coloring(), 3);
    EXPECT_EQ(document.Render(1), u"«test k4|end if»"_s);
}

TEST_F(ScannerTest, InlineQuotesWithEscapesAndAnEscapeCharacter)
{
    CGenericLanguageConfig config = CLikeConfig(nullptr);
    config.escapeChar = u'\\';
    CColoredDocument document(
        { u"\\\"not a string\\\" \"a\\\\\" 'b"_s }, std::make_unique<CGenericLanguageTag>(config));
    document.Coloring().ScanAll();
    // Outside a string an escaped quote opens nothing. Inside one, the two backslashes are an
    // escaped backslash, so the quote after them closes the string. The last quote has no partner,
    // and its string ends with the line.
    EXPECT_EQ(document.Render(0), u"\\\"not a string\\\" «quoted string|\"a\\\\\"» «quoted string|'b»"_s);
}

TEST_F(ScannerTest, RegularExpressionRulesColourFromThePosition)
{
    CColorClassTable& table = ColorClassTable();
    std::shared_ptr<CColorRegexRule> number
        = AddSyntaxColorExpression(u"Number Rule"_s, u"[0-9][0-9]*", 0x0000FF, false, u"second"_s, table);
    // The true flag ties the rule to the line start, so =title matches but the = at column 1 of
    // the last line does not.
    std::shared_ptr<CColorRegexRule> heading
        = AddSyntaxColorExpression(u"heading"_s, u"=.*", 0x00FF00, true, QString(), table);
    // Made directly and not through AddSyntaxColorExpression, this rule names a class that the
    // table does not hold.
    std::shared_ptr<CColorRegexRule> unknown
        = std::make_shared<CColorRegexRule>(u"no such class"_s, u"q", false, QString());
    ASSERT_TRUE(number->IsCompiled());
    EXPECT_NE(table.FindColorClass(u"Number Rule"), nullptr);
    EXPECT_NE(table.FindColorClass(u"second"), nullptr);
    EXPECT_EQ(table.FindColorClass(u"Number Rule")->m_color, 0x0000FFu);
    CGenericLanguageConfig config = CLikeConfig(nullptr);
    // The rule without a class comes first, yet it neither colours the q nor keeps the later rules
    // from matching.
    config.rules = { unknown, number, heading };
    CColoredDocument document(
        { u"=title 12"_s, u"x = 345 q"_s, u" =no"_s }, std::make_unique<CGenericLanguageTag>(config));
    document.Coloring().ScanAll();
    // The heading's match runs to the line end, so the number rule gets no chance at the 12.
    EXPECT_EQ(document.Render(0), u"«heading|=title 12»"_s);
    EXPECT_EQ(document.Render(1), u"x = «Number Rule|345» q"_s);
    EXPECT_EQ(document.Render(2), u" =no"_s);
    // A pattern that does not compile still gives a rule object, which carries the error text.
    const auto damaged = std::make_shared<CColorRegexRule>(u"heading"_s, u"a**", false, QString());
    EXPECT_FALSE(damaged->IsCompiled());
    EXPECT_FALSE(damaged->Error().isEmpty());
}

TEST_F(ScannerTest, KeywordExpressionAsksTheScriptThenTheKeywordMap)
{
    auto hook = std::make_shared<CFixedHook>();
    CGenericLanguageConfig config;
    config.keywords = Keywords({ { u"@known"_s, 1 } });
    config.firstExpression
        = std::shared_ptr<const CRegexProgram>(RegexCompile(u"@[a-z]*", RegexCase::Sensitive).program);
    config.hook = hook;
    CColoredDocument document({ u"x @known @other"_s }, std::make_unique<CGenericLanguageTag>(config));

    // The script does not handle the words: the keyword map colours what it holds.
    document.Coloring().ScanAll();
    EXPECT_EQ(document.Render(0), u"x «test k1|@known» @other"_s);
    EXPECT_EQ(hook->asked, (QStringList { u"@known@0:2"_s, u"@other@0:9"_s }));

    // An association colours that many characters; an unknown class falls back to the map.
    hook->answer.kind = CSyntaxColorAnswer::Kind::Association;
    hook->answer.colors = { { u"comment"_s, 3 } };
    // Changing the answer is no edit of the text, so the document does not notice it and has to be
    // scanned again explicitly.
    document.Coloring().RescanEverything();
    // Three characters of each word are coloured and the rest stays plain, because the scan moves
    // on behind the whole word.
    EXPECT_EQ(document.Render(0), u"x «comment|@kn»own «comment|@ot»her"_s);
    hook->answer.colors = { { u"no such class"_s, 3 } };
    document.Coloring().RescanEverything();
    EXPECT_EQ(document.Render(0), u"x «test k1|@known» @other"_s);

    // An array colours piece after piece, cut at the line end.
    hook->answer.kind = CSyntaxColorAnswer::Kind::Array;
    hook->answer.colors = { { u"attribute"_s, 1 }, { u"nothing"_s, 4 }, { u"comment"_s, 100 } };
    document.Coloring().RescanEverything();
    // The piece with the unknown class is passed over without using up its 4 characters, so the
    // comment piece starts right behind the @. Its 100 characters are cut to what the line has
    // left, which covers @other too.
    EXPECT_EQ(document.Render(0), u"x «attribute|@»«comment|known @other»"_s);
}

TEST_F(ScannerTest, AnchoredKeywordExpressionRecoloursTheLineOnce)
{
    CGenericLanguageConfig config = CLikeConfig(Keywords({ { u"#define"_s, 2 }, { u"if"_s, 1 } }));
    config.firstExpression
        = std::shared_ptr<const CRegexProgram>(RegexCompile(u"#[a-z]*", RegexCase::Sensitive).program);
    // Anchored means that the expression counts only at column 0. Two blanks or an x in front
    // leave #define plain although the map holds it.
    config.firstAnchored = true;
    CColoredDocument document(
        { u"  #define X if"_s, u"x #define"_s }, std::make_unique<CGenericLanguageTag>(config));
    document.Coloring().ScanAll();
    EXPECT_EQ(document.Render(0), u"  #define X «test k1|if»"_s);
    EXPECT_EQ(document.Render(1), u"x #define"_s);
    // The same text without the blanks: now the expression matches and the map gives #define its
    // class.
    CColoredDocument flush({ u"#define X if"_s }, std::make_unique<CGenericLanguageTag>(config));
    flush.Coloring().ScanAll();
    EXPECT_EQ(flush.Render(0), u"«test k2|#define» X «test k1|if»"_s);
}

TEST_F(ScannerTest, ScriptRegionsColourByTheirHandlerAndEnd)
{
    auto meta = std::make_shared<CFixedMetaTag>();
    meta->answer.kind = CSyntaxColorAnswer::Kind::Array;
    meta->answer.colors = { { u"attribute"_s, 2 }, { u"comment"_s, 3 }, { QString(), 0 } };
    auto hook = std::make_shared<CFixedHook>();
    // The hook does not colour anything itself. It answers with the meta tag, whose own handler
    // then colours the region.
    hook->answer.kind = CSyntaxColorAnswer::Kind::MetaTag;
    hook->answer.metaTag = meta;
    CGenericLanguageConfig config;
    config.firstExpression
        = std::shared_ptr<const CRegexProgram>(RegexCompile(u"<<", RegexCase::Sensitive).program);
    config.hook = hook;
    CColoredDocument document({ u"a <<bcdef g"_s }, std::make_unique<CGenericLanguageTag>(config));
    document.Coloring().ScanAll();
    EXPECT_EQ(document.Render(0), u"a «attribute|<<»«comment|bcd»ef g"_s);
    // The close stands behind the coloured pieces: column 2 plus 2 plus 3 is 7.
    EXPECT_EQ(document.Tags(0), u"open 80000000@2, close 80000000@7"_s);
    // One call, from the column of the opening text.
    EXPECT_EQ(meta->starts, std::vector<int> { 2 });

    // A handler that colours nothing still lets the scan move past the word.
    meta->answer.colors = {};
    document.Coloring().RescanEverything();
    EXPECT_EQ(document.Render(0), u"a <<bcdef g"_s);
    meta->symmetric = true;
    // For a symmetric region with a piece of length -1, the close tag lands on the same column as
    // the open tag.
    meta->answer.colors = { { QString(), -1 } };
    CColoredDocument symmetric({ u"<<x"_s }, std::make_unique<CGenericLanguageTag>(config));
    symmetric.Coloring().ScanAll();
    EXPECT_EQ(symmetric.Tags(0), u"open 80000000@0, close(end) 80000000@0"_s);
}

TEST_F(ScannerTest, ColourRunsKeepTheirInvariant)
{
    CColoredDocument document({ u"0123456789"_s }, std::make_unique<CSyntaxTag>(nullptr, 0, 0, 0));
    CScanContext context(*document.Line(0), &document.Coloring(), 0);
    EXPECT_TRUE(context.Check());
    // The arguments are start, length and class. Calls go from left to right, and a gap between
    // two of them becomes a plain run of class 1.
    context.SetColorRun(2, 3, 7);
    EXPECT_TRUE(context.Check());
    context.SetColorRun(5, 2, 8);
    context.SetColorRun(9, 5, 9); // cut at the line end
    EXPECT_TRUE(context.Check());
    context.Store();
    // Each run reads class:length. Columns 7 and 8 were skipped and are plain, and the last run
    // keeps 1 of its 5 characters, so the lengths add up to the 10 characters of the line.
    EXPECT_EQ(document.Runs(0), u"1:2 7:3 8:2 1:2 9:1"_s);
    // Colouring before the run start makes everything from there plain again.
    context.SetColorRun(3, 0, 7);
    EXPECT_TRUE(context.Check());
    context.Store();
    EXPECT_EQ(document.Runs(0), u"1:2 7:1 1:7"_s);
    context.SetColorRun(3, 7, 5);
    context.Store();
    EXPECT_EQ(document.Runs(0), u"1:2 7:1 5:7"_s);
    EXPECT_TRUE(context.Check());
}

TEST_F(ScannerTest, RegionBackgroundsByWhereTheTagsStand)
{
    CColoredDocument document(
        { u"  <script>x"_s, u"    body"_s, u"  end</script> z"_s, u"solo <s>in</s> out"_s },
        std::make_unique<CSyntaxTag>(nullptr, 0, 0, 0));
    // The last argument is the length of the tag's text, 8 for <script>.
    CSyntaxTag* open = new CSyntaxTag(document.Line(0), 2, JAVASCRIPTTAG, 8);
    open->InsertInChain(document.Coloring().FirstTag(), document.Coloring());
    CSyntaxTag* close = new CSyntaxTag(document.Line(2), 5, JAVASCRIPTTAG, -1);
    // A tag is made as an open one, so this has to be set before it goes into the chain as a
    // close.
    close->m_isOpen = false;
    close->InsertInChain(open, document.Coloring());
    const auto background = [&](int number) {
        QStringList pieces;
        for (const CColorRun run : document.Line(number)->BackgroundRuns())
            pieces << u"%1:%2/%3"_s.arg(run.m_class).arg(run.m_length).arg(run.m_indentLimit);
        return pieces.join(u' ');
    };
    // The close tag is passed only for the line it stands on. Without it the region runs to the
    // line end.
    for (int number = 0; number < 3; ++number) {
        CScanContext context(*document.Line(number), &document.Coloring(), 0);
        context.ColorRegionBetweenTags(open, number < 2 ? nullptr : close, 50);
    }
    // The region starts at the open tag itself: 2 plain columns, then the 9 from <script> to the
    // end.
    EXPECT_EQ(background(0), u"2:2/0 50:9/0"_s);
    // A length of -1 covers the whole line, however long it is.
    EXPECT_EQ(background(1), u"50:-1/1"_s);
    // The region ends before the close tag at column 5, so 1, 4 and 11 make up the 16 characters.
    EXPECT_EQ(background(2), u"2:1/0 50:4/0 2:11/0"_s);
    CSyntaxTag* s = new CSyntaxTag(document.Line(3), 5, JAVASCRIPTTAG, 3);
    s->InsertInChain(close, document.Coloring());
    CSyntaxTag* sEnd = new CSyntaxTag(document.Line(3), 10, JAVASCRIPTTAG, -1);
    sEnd->m_isOpen = false;
    sEnd->InsertInChain(s, document.Coloring());
    CScanContext context(*document.Line(3), &document.Coloring(), 0);
    context.ColorRegionBetweenTags(s, sEnd, 50);
    context.Store();
    // With both tags on one line the region runs from column 5 up to the close at 10, which covers
    // <s> and the text but not </s>.
    EXPECT_EQ(background(3), u"2:5/0 50:5/0 2:8/0"_s);
}

TEST_F(ScannerTest, ARuleThatBacktracksWithoutEndIsSuspendedAndTheLineStillColours)
{
    // With no b to find, the matcher could try each way of cutting 40 letters into ones and twos,
    // more than 165 million from the first column alone.
    const auto slow = std::make_shared<CColorRegexRule>(u"comment"_s, u"(a|aa)*b", false, QString());
    ASSERT_TRUE(slow->IsCompiled());
    CGenericLanguageConfig config = CLikeConfig(Keywords({ { u"if"_s, 1 } }));
    config.rules = { slow };
    CColoredDocument document(
        { QString(40, u'a') + u" if"_s, u"if"_s }, std::make_unique<CGenericLanguageTag>(config));
    document.Coloring().ScanAll();
    // The suspension is kept in the rule object, which the configuration shares, so the rule
    // itself shows it after the scan.
    EXPECT_TRUE(slow->IsSuspended());
    // Giving up the rule does not end the scan: the keyword behind the long word is still found,
    // as is the one on the next line.
    EXPECT_EQ(document.Render(0), QString(40, u'a') + u" «test k1|if»"_s);
    EXPECT_EQ(document.Render(1), u"«test k1|if»"_s);
}

TEST_F(ScannerTest, ALineOfAMillionCharactersIsColouredToItsEnd)
{
    QString text;
    text.reserve(1000010);
    // Each pass adds 13 characters, so the loop ends after 76924 passes with 1000012 characters
    // and as many strings as passes.
    while (text.size() < 1000000)
        text += u"x = \"s\" + y; "_s;
    text += u"if // end"_s;
    CColoredDocument document({ text, u"if"_s }, CLike());
    document.Coloring().ScanAll();
    const QString rendered = document.Render(0);
    // Only the end is compared: it comes out right only if the scan got through all the strings
    // before it.
    EXPECT_TRUE(rendered.endsWith(u"«test k1|if» «line comment|// end»"_s));
    EXPECT_EQ(document.Render(1), u"«test k1|if»"_s);
}
