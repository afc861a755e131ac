#include "IncrementalRun.h"
#include "WebTestSupport.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace incremental;

// The incremental-equals-full property of the page and script scanners:
// realistic pages and scripts of every web language, edited at random with
// the texts that open and close their constructs; then the pages and scripts
// installed on the machine (when there are any), where only that colouring
// ends, and matches colouring from scratch after a few edits, counts.

namespace {

const QStringList MarkupSnippets = { u"<"_s, u">"_s, u"</"_s, u"/>"_s, u"<!--"_s, u"-->"_s, u"\""_s, u"'"_s,
    u"="_s, u"<%"_s, u"%>"_s, u"<?"_s, u"?>"_s, u"<script>"_s, u"</script>"_s, u"<b>"_s, u"</b>"_s, u" "_s,
    u"x"_s, u"<br>"_s, u"/*"_s, u"*/"_s, u"//"_s, u"{"_s, u"}"_s, u"<pre>"_s, u"</pre>"_s, u"<![CDATA["_s,
    u"]]>"_s, u"<style>"_s, u"<%--"_s, u"--%>"_s, u"language=vbscript"_s, u"<!DOCTYPE"_s, u"'"_s };

const QStringList TemplateSnippets = { u"#"_s, u"$"_s, u"#if("_s, u"#end"_s, u"#else"_s, u"("_s, u")"_s,
    u"{"_s, u"}"_s, u"${"_s, u"#{"_s, u"##"_s, u"#*"_s, u"*#"_s, u"\""_s, u"'"_s, u"\\"_s, u"<"_s, u">"_s,
    u" "_s, u"x"_s, u"#set("_s, u"<#--"_s, u"</#"_s, u"<@"_s };

const QStringList ScriptSnippets = { u"/*"_s, u"*/"_s, u"//"_s, u"\""_s, u"'"_s, u"\\"_s, u"/"_s, u"= /"_s,
    u"("_s, u"if "_s, u"{"_s, u"}"_s, u" "_s, u"x"_s, u"<%"_s, u"%>"_s, u"@if"_s, u"-->"_s, u"<!--"_s };

const QStringList VBScriptSnippets = { u"'"_s, u"\""_s, u"REM "_s, u"rem"_s, u"ove"_s, u"::"_s, u"If "_s,
    u" Then"_s, u"End "_s, u" _"_s, u" "_s, u"x"_s, u"<!--"_s };

const QStringList VrmlSnippets = { u"\""_s, u"\\"_s, u"#"_s, u"{"_s, u"}"_s, u"["_s, u"]"_s, u"javascript:"_s,
    u"vrmlscript:"_s, u"'"_s, u"/*"_s, u" "_s, u"x"_s, u"Shape"_s };

QStringList Fixture(const QString& name)
{
    return ReadLines(testsupport::FixturePath(u"languages/web/"_s + name));
}

RootMaker PageRoot(const webtest::CPageOptions& options)
{
    return [options] { return webtest::HtmlRoot(options); };
}

// A page coloured whole, for fixed edits checked against a full colouring.
CIncrementalRun PageRun(const QStringList& lines, const webtest::CPageOptions& options)
{
    return CIncrementalRun(lines, PageRoot(options), 1, {}, webtest::HtmlColoring(options));
}

// A page in which `width` characters deleted at (line, column) must colour as
// the page coloured whole after the deletion.
struct CDeletionCase {
    const char* name;
    QStringList lines;
    int line;
    int column;
};

void CheckDeletions(std::initializer_list<CDeletionCase> cases, int width)
{
    const webtest::CPageOptions options;
    for (const CDeletionCase& c : cases) {
        SCOPED_TRACE(c.name);
        CIncrementalRun run = PageRun(c.lines, options);
        run.DeleteAt(c.line, c.column, c.column + width);
        run.Check(0);
    }
}

// `text`, which stands at (line, column) of `page`, taken away, and typed
// back into the page without it: after each edit the page must colour as
// it does coloured whole.
void CheckTakenAwayAndTypedBack(
    const QStringList& page, int line, int column, const QString& text, const webtest::CPageOptions& options)
{
    ASSERT_EQ(page[line].mid(column, text.size()), text);
    QStringList without = page;
    without[line].remove(column, text.size());
    {
        SCOPED_TRACE("taken away");
        CIncrementalRun run = PageRun(page, options);
        run.DeleteAt(line, column, column + int(text.size()));
        run.Check(0);
    }
    {
        SCOPED_TRACE("typed back");
        CIncrementalRun run = PageRun(without, options);
        run.TypeAt(line, column, text);
        run.Check(0);
    }
}

class WebIncrementalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { webtest::LoadShippedKeywords(); }
};

} // namespace

TEST_F(WebIncrementalTest, HtmlPages)
{
    const webtest::CPageOptions options;
    RunFile(
        Fixture(u"page.html"_s), PageRoot(options), MarkupSnippets, 301, 400, webtest::HtmlColoring(options));
    webtest::CPageOptions quotes;
    quotes.singleQuotes = quotes.doubleQuotes = true;
    RunFile(
        Fixture(u"page.html"_s), PageRoot(quotes), MarkupSnippets, 302, 250, webtest::HtmlColoring(quotes));
}

// Edits while only the top of a page is coloured (a view shows it and the
// rest waits), at either side of the last line scanned.
TEST_F(WebIncrementalTest, PagesColouredOnlyInPart)
{
    const webtest::CPageOptions options;
    RunFilePartlyScanned(
        Fixture(u"page.html"_s), PageRoot(options), MarkupSnippets, 305, 100, webtest::HtmlColoring(options));
    const webtest::CPageOptions asp;
    RunFilePartlyScanned(Fixture(u"page.asp"_s), PageRoot(asp), MarkupSnippets + VBScriptSnippets, 315, 100,
        webtest::HtmlColoring(asp));
}

// In a page's script, "//" starts a comment up to "-->" when one follows on
// the line, else a comment to the end of the line: an edit after the "//"
// can turn the one into the other. Line 32 of the page is "  // -->"; an
// opened style region lower down leaves the lines below the edit alike.
TEST_F(WebIncrementalTest, AScriptCommentTakesTheKindTheTextAfterItsStartGivesIt)
{
    struct Typing {
        int line;
        int column;
        QString text;
    };
    const std::pair<const char*, std::vector<Typing>> cases[] = {
        { "the closer broken", { { 32, 7, u"<"_s } } },
        { "the closer broken below a style region", { { 40, 8, u"<style>"_s }, { 32, 7, u"<"_s } } },
        { "a closer completed", { { 17, 20, u" // --"_s }, { 17, 26, u">"_s } } },
        { "a closer completed above a style region",
            { { 40, 8, u"<style>"_s }, { 17, 20, u" // --"_s }, { 17, 26, u">"_s } } },
    };
    const webtest::CPageOptions options;
    for (const auto& [name, typings] : cases) {
        SCOPED_TRACE(name);
        CIncrementalRun run = PageRun(Fixture(u"page.html"_s), options);
        int step = 0;
        for (const Typing& typing : typings) {
            run.TypeAt(typing.line, typing.column, typing.text);
            ASSERT_NO_FATAL_FAILURE(run.Check(step++));
        }
    }
}

TEST_F(WebIncrementalTest, AspJspAndPhpPages)
{
    const webtest::CPageOptions asp;
    RunFile(Fixture(u"page.asp"_s), PageRoot(asp), MarkupSnippets + VBScriptSnippets, 311, 400,
        webtest::HtmlColoring(asp));
    webtest::CPageOptions jsp;
    jsp.serverScriptLanguage = 3;
    RunFile(Fixture(u"page.jsp"_s), PageRoot(jsp), MarkupSnippets + ScriptSnippets, 312, 400,
        webtest::HtmlColoring(jsp));
    RunFile(Fixture(u"page.php"_s), PageRoot(asp), MarkupSnippets + ScriptSnippets, 313, 400,
        webtest::HtmlColoring(asp));
}

TEST_F(WebIncrementalTest, TemplatePagesWithDirectivesAndReferences)
{
    webtest::CPageOptions velocity;
    velocity.directiveChars = u"#$"_s;
    RunFile(Fixture(u"template.vm"_s), PageRoot(velocity), TemplateSnippets + MarkupSnippets.mid(0, 12), 321,
        450, webtest::HtmlColoring(velocity));
    webtest::CPageOptions xml = velocity;
    xml.tagFlags = 1;
    RunFile(Fixture(u"template.vm"_s), PageRoot(xml), TemplateSnippets, 322, 250, webtest::HtmlColoring(xml));
}

// End tags left open above template directive lines: each edit colours as a
// scan from the top does.
TEST_F(WebIncrementalTest, EndTagsOpenedAboveDirectiveLines)
{
    webtest::CPageOptions velocity;
    velocity.directiveChars = u"#$"_s;
    webtest::CPageOptions xml = velocity;
    xml.tagFlags = 1;
    {
        SCOPED_TRACE("an xml end tag after a directive line, then one before it");
        CIncrementalRun run({ u"#end"_s }, PageRoot(xml), 1, { u"x"_s }, webtest::HtmlColoring(xml));
        run.InsertLineAt(1, u"</"_s);
        run.Check(0);
        run.InsertLineAt(0, u"</"_s);
        run.Check(1);
    }
    {
        SCOPED_TRACE("an end tag above two directive lines");
        CIncrementalRun run(
            { u"#end"_s, u"#d"_s }, PageRoot(velocity), 1, { u"x"_s }, webtest::HtmlColoring(velocity));
        run.InsertLineAt(0, u"</"_s);
        run.Check(0);
    }
}

// Brackets in a directive's arguments nest over lines and end where their
// count balances: an inner opening bracket typed or taken away, whose own
// close is on its line, moves the ends of the brackets around it, and with
// them the directive's end and what the text after it is (here a comment).
TEST_F(WebIncrementalTest, BracketsNestedOverLinesEndWhereTheirCountBalances)
{
    webtest::CPageOptions velocity;
    velocity.directiveChars = u"#$"_s;
    const QStringList balanced = { u"#set( $a = (1 +"_s, u"  (2 +"_s, u"  (3) * 4"_s, u"  )) #* note *#"_s };
    SCOPED_TRACE("an inner opening bracket");
    CheckTakenAwayAndTypedBack(balanced, 2, 2, u"("_s, velocity);
}

// A server block inside an attribute value that an edit turns into plain
// text: the value's text around it colours as one run, as it does when the
// page is coloured from its start.
TEST_F(WebIncrementalTest, AnAttributeValueColoursAsOneRunWhereAServerBlockWas)
{
    CheckDeletions({ { "a value that starts on the line", { u"<body bgcolor=\"<%= color %>\">"_s }, 0, 16 },
                       { "a value from the line above",
                           { u"<img alt=\"first line"_s, u"  <%= caption %> of two\">"_s }, 1, 3 } },
        1);
}

// A rescan that goes back to the line's start (a bracket opened inside a
// run) resumes in the region the line starts in, here a string that the
// line's first quote closes, not in the bracket's enclosing region.
TEST_F(WebIncrementalTest, ARescanFromTheLineStartResumesInTheRegionTheLineStartsIn)
{
    webtest::CPageOptions velocity;
    velocity.directiveChars = u"#$"_s;
    CIncrementalRun run = PageRun({ u"#set( $a = 'first"_s, u"second' + ('third')"_s }, velocity);
    run.TypeAt(1, 19, u" "_s);
    run.Check(0);
}

// In a JSP page's code a "<%" opens a block nested in the code's block, so
// the next "%>" closes the inner block: taking the inner opener away, with
// the text the opener's tags stood on, lets that "%>" close the outer block
// and the markup after it colour as markup; typing it back runs the outer
// block on to the page's end.
TEST_F(WebIncrementalTest, ServerBlocksNestedInServerCodeEndWhereTheirCountBalances)
{
    webtest::CPageOptions jsp;
    jsp.serverScriptLanguage = 3;
    const QStringList nested = { u"<% int x = 1;"_s, u"<%@ int y = 2;"_s, u"%>"_s, u"<b>bold</b>"_s };
    SCOPED_TRACE("the inner opener");
    CheckTakenAwayAndTypedBack(nested, 1, 0, u"<%@ "_s, jsp);
}

// An attribute's name is coloured by the "=" after it: taking the "=" away
// leaves the name plain, also where the rescan resumes after the name.
TEST_F(WebIncrementalTest, AnAttributeNameLosesItsColourWithItsEquals)
{
    CheckDeletions(
        { { "on the tag's line", { u"<input name = first>"_s }, 0, 12 },
            { "on a later line of the tag", { u"<input type=\"text\""_s, u"  name = first>"_s }, 1, 7 } },
        2);
}

// A template's word reference takes the balanced brackets after it: a
// bracket closed later on its line lengthens it over the markup between.
TEST_F(WebIncrementalTest, AWordReferenceEndsWhereTheTextAfterItOnItsLineEndsIt)
{
    webtest::CPageOptions velocity;
    velocity.directiveChars = u"#$"_s;
    CIncrementalRun run = PageRun({ u"<p>$item.name(<b>x</b></p>"_s }, velocity);
    run.TypeAt(0, 22, u")"_s);
    run.Check(0);
}

// A script's language is its start tag's: a line giving the language
// inserted into a tag that spans lines, or taken out of it, here inside a
// server block in an attribute value, colours the script after the tag in
// the language the tag now gives it.
TEST_F(WebIncrementalTest, AScriptTakesTheLanguageALineOfItsTagGivesIt)
{
    const QStringList tag = { u"<script \"<?\""_s, u"\"\"\""_s, u"?>"_s, u"\">"_s };
    const QString language = u" language=vbscript"_s;
    const webtest::CPageOptions options;
    {
        SCOPED_TRACE("the line inserted");
        CIncrementalRun run = PageRun(tag, options);
        run.InsertLineAt(1, language);
        run.Check(0);
    }
    {
        SCOPED_TRACE("the line removed");
        QStringList withLanguage = tag;
        withLanguage.insert(1, language);
        CIncrementalRun run = PageRun(withLanguage, options);
        run.RemoveLinesAt(1, 1);
        run.Check(0);
    }
}

// An end tag whose ">" is on a later line colours that ">" as its name:
// renaming the tag recolours the ">" too.
TEST_F(WebIncrementalTest, EndTagsClosedOnALaterLine)
{
    const webtest::CPageOptions options;
    CIncrementalRun run({ u"<title>x</title"_s, u""_s, u"  >"_s }, PageRoot(options), 1, { u"x"_s },
        webtest::HtmlColoring(options));
    run.TypeAt(0, 15, u"x"_s);
    run.Check(0);
    run.TypeAt(0, 10, u" "_s);
    run.Check(1);
}

TEST_F(WebIncrementalTest, ScriptsInTheirOwnFiles)
{
    RunFile(
        Fixture(u"app.js"_s), webtest::JavaScriptRoot, ScriptSnippets, 331, 300, webtest::ScriptColoring());
    RunFile(Fixture(u"script.vbs"_s), webtest::VBScriptRoot, VBScriptSnippets, 332, 300,
        webtest::ScriptColoring());
    RunFile(Fixture(u"world.wrl"_s), webtest::VrmlRoot, VrmlSnippets, 333, 300, webtest::VrmlColoring());
}

// Every page and script under /usr/share/doc and /usr/share/javascript: each
// colours to its end, and its first lines colour after random edits as they
// do from scratch. The bytes read are capped so that the run stays short on
// machines with much documentation.
TEST_F(WebIncrementalTest, InstalledPagesAndScripts)
{
    QStringList files;
    for (const QString& root : { u"/usr/share/doc"_s, u"/usr/share/javascript"_s }) {
        QDirIterator it(
            root, { u"*.html"_s, u"*.htm"_s, u"*.js"_s }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    if (files.isEmpty())
        GTEST_SKIP() << "no pages or scripts installed";
    std::sort(files.begin(), files.end());
    constexpr qint64 ByteBudget = 6'000'000;
    qint64 bytes = 0;
    quint32 seed = 400;
    const webtest::CPageOptions page;
    for (const QString& path : files) {
        const qint64 size = QFileInfo(path).size();
        if (bytes + size > ByteBudget)
            continue;
        bytes += size;
        SCOPED_TRACE(path.toStdString());
        const QStringList lines = ReadLines(path);
        const bool script = path.endsWith(u".js"_s);
        const RootMaker root = script ? RootMaker(webtest::JavaScriptRoot) : PageRoot(page);
        const ColoringMaker coloring = script ? webtest::ScriptColoring() : webtest::HtmlColoring(page);
        QElapsedTimer timer;
        timer.start();
        CColoredDocument whole(lines, root(), coloring);
        whole.Coloring().ScanAll();
        const qint64 full = timer.restart();
        ASSERT_EQ(whole.Coloring().ScannedTo(), whole.LineCount() - 1);
        RunFile(lines.mid(0, 120), root, script ? ScriptSnippets : MarkupSnippets, seed++, 12, coloring);
        if (qEnvironmentVariableIsSet("WEB_TIMING"))
            qInfo("%lld %lld %d %s", full, timer.elapsed(), int(lines.size()), qPrintable(path));
        if (HasFatalFailure())
            return;
    }
}

// A quote typed before a start tag's only "/>" opens a value that runs on
// over the "/>": the tag is left unclosed and steps into the nesting, as it
// does coloured whole, whichever quotes the page colours. An edit on an
// earlier line of a tag whose "/>" stays leaves it self-closing.
TEST_F(WebIncrementalTest, AStartTagStepsAsTheCloseARescanFindsGivesIt)
{
    struct Case {
        QStringList page;
        int line;
        int column; // -1: before the line's "/>", where the quote goes
        QString typed; // empty: the quote
    };
    const Case cases[] = {
        { { u"<a x/>"_s }, 0, -1, {} },
        { { u"<a x/>"_s, u"<b>"_s }, 0, -1, {} },
        { { u"<a"_s, u" x/>"_s, u"<b>"_s }, 1, -1, {} },
        { { u"<a x"_s, u" y/>"_s, u"<b>"_s }, 0, 4, {} },
        { { u"<a x"_s, u" y"_s, u" z/>"_s, u"<b>"_s }, 1, 1, u"w"_s },
        { { u"<a x='1"_s, u"2"_s, u"3'"_s, u" y/>"_s, u"<b>"_s }, 1, 0, u"w"_s },
    };
    for (const QString& quote : { u"\""_s, u"'"_s }) {
        SCOPED_TRACE(quote.toStdString());
        webtest::CPageOptions options;
        options.doubleQuotes = quote == u"\""_s;
        options.singleQuotes = !options.doubleQuotes;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.page.join(u" | "_s).toStdString());
            const int column = c.column >= 0 ? c.column : int(c.page[c.line].indexOf(u"/>"_s));
            CIncrementalRun run = PageRun(c.page, options);
            run.TypeAt(c.line, column, c.typed.isEmpty() ? quote : c.typed);
            run.Check(0);
        }
    }
}

// A language attribute's value edited: the "<%" block below, in the page
// or inside the start tag that gives the language, takes the language the
// value now names. So too when the value stands on a line after its "=":
// edited there, or split from it.
TEST_F(WebIncrementalTest, AServerBlockTakesTheLanguageAnEditedAttributeNames)
{
    const webtest::CPageOptions options;
    for (const QString& first : { u"<a language=\"java\">"_s, u"<@ page language=\"java\""_s }) {
        SCOPED_TRACE(first.toStdString());
        const int last = int(first.indexOf(u"java"_s)) + 3;
        {
            SCOPED_TRACE("a letter deleted");
            CIncrementalRun run = PageRun({ first, u"<%"_s }, options);
            run.DeleteAt(0, last, last + 1);
            run.Check(0);
        }
        {
            SCOPED_TRACE("the letter typed back");
            QString without = first;
            without.remove(last, 1);
            CIncrementalRun run = PageRun({ without, u"<%"_s }, options);
            run.TypeAt(0, last, u"a"_s);
            run.Check(0);
        }
    }
}

// ...where the value stands on a line after its "=".
TEST_F(WebIncrementalTest, AServerBlockTakesTheLanguageAValueOnALaterLineNames)
{
    const webtest::CPageOptions options;
    {
        SCOPED_TRACE("the value edited on its line");
        CIncrementalRun run = PageRun({ u"<a language="_s, u"\"java\">"_s, u"<%"_s }, options);
        run.DeleteAt(1, 4, 5);
        run.Check(0);
    }
    {
        SCOPED_TRACE("the name edited on the line above");
        CIncrementalRun run = PageRun({ u"<a language"_s, u"=\"java\">"_s, u"<%"_s }, options);
        run.DeleteAt(0, 10, 11);
        run.Check(0);
    }
    // In a start tag, a comment and a directive, all of whose pairs reach the page.
    for (const QString& first :
        { u"<a language=java>"_s, u"<!-- language=java -->"_s, u"<%@ language=java %>"_s }) {
        SCOPED_TRACE(first.toStdString());
        SCOPED_TRACE("the line split after the =, then the value edited");
        const int equals = int(first.indexOf(u'='));
        CIncrementalRun run = PageRun({ first, u"<%"_s }, options);
        run.SplitAt(0, equals + 1);
        run.Check(0);
        run.DeleteAt(1, 3, 4);
        run.Check(1);
    }
}

// A script block's start tag left without its ">" (or closed by "/>")
// opens no region: the language its attributes named before an edit is
// not kept, as a scan from the top keeps none. Here a quote typed before
// the attribute takes it into a value that runs on.
TEST_F(WebIncrementalTest, AScriptStartTagWithoutItsRegionKeepsNoLanguage)
{
    const QStringList pages[] = {
        { u"<script"_s, u"language=vbscript"_s, u"x"_s },
        { u"<script"_s, u"language=vbscript"_s, u"x/>"_s },
        { u"<script x language=vbscript"_s },
        // A value over three lines names the language on each of them.
        { u"<script"_s, u"language=\"vbscript"_s, u"a"_s, u"b\""_s },
    };
    const webtest::CPageOptions options;
    for (const QStringList& page : pages) {
        SCOPED_TRACE(page.join(u" | "_s).toStdString());
        const int line = page.size() > 1 ? 1 : 0;
        CIncrementalRun run = PageRun(page, options);
        run.TypeAt(line, int(page[line].indexOf(u"language"_s)), u"\""_s);
        run.Check(0);
    }
}

// An "=" after a start tag's name, with only blanks between, leaves the
// name in its own colour: an edit inside the name makes the page read the
// "<" again, which here no longer opens a style block.
TEST_F(WebIncrementalTest, AnElementNameBeforeAnEqualsIsReadAgainWhenEdited)
{
    const webtest::CPageOptions options;
    for (const QString& text :
        { u"  <style =e=\"text/css\">"_s, u"<style = x>"_s, u"<script =vbscript>"_s }) {
        SCOPED_TRACE(text.toStdString());
        CIncrementalRun run = PageRun({ text, u"x"_s }, options);
        run.TypeAt(0, int(text.indexOf(u'<')) + 5, u"</pre>"_s);
        run.Check(0);
    }
}

// A "//" comment in a server block that the block's "%>" ends is still of
// the kind the "-->" later on its line makes it: taking that "-->" away, or
// typing it, after the block, makes the comment again.
TEST_F(WebIncrementalTest, AScriptCommentEndedByItsBlockTakesTheKindTheRestOfItsLineGivesIt)
{
    webtest::CPageOptions jsp;
    jsp.serverScriptLanguage = 3;
    CheckTakenAwayAndTypedBack({ u"<%//%>\\<-->"_s }, 0, 8, u"-->"_s, jsp);
    const webtest::CPageOptions asp;
    CheckTakenAwayAndTypedBack({ u"<script>//</script> x -->"_s }, 0, 22, u"-->"_s, asp);
}
