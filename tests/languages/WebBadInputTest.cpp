/*
 * Runs the page and script colouring over malformed input and compares the outcome as text. Each
 * case builds a CColoredDocument from a list of lines, a root and a colouring, calls ScanAll, and
 * only then asks Render for a line. Render writes a coloured run as its class name, a bar and the
 * text between angle quotes, and leaves uncoloured text bare, so one string comparison covers both
 * the classes and their limits.
 */
#include "WebTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Pages and scripts that are broken or odd: constructs left open to the end
// of a long file, control characters, a script block's end tag inside a
// script string. Each colours to its end, and closing what was left open
// recolours the rest.

namespace {

// The keywords are loaded once, before the first test of the suite. Expected runs such as the
// keyword class around "var" depend on them.
class WebBadInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { webtest::LoadShippedKeywords(); }
};

// Returns the given first line followed by lines - 1 numbered paragraphs, so with 20000 lines the
// last one reads "text 19999". These paragraphs contain quotes and tags, which an open construct
// has to swallow.
QStringList LongPage(const QString& first, int lines)
{
    QStringList page { first };
    for (int i = 1; i < lines; ++i)
        page << u"<p class=\"x\">text %1 <b>bold</b></p>"_s.arg(i);
    return page;
}

} // namespace

TEST_F(WebBadInputTest, ConstructsLeftOpenRunToTheEndAndCloseWhenTheirEndComes)
{
    struct Case {
        const char16_t* opening;
        const char16_t* closing; // typed at the end of the last line
        const char* lastLineClass; // the class the last line's text takes while open
    };
    // The two script cases name no class because the last line is then read as code and has no
    // single class at its start. For them only the absence of markup is checked.
    const Case cases[] = {
        { u"<!-- never closed", u"-->", "comment" },
        { u"<p title=\"never closed", u"\">", "quoted string" },
        { u"<% x = 1", u"%>", nullptr },
        { u"<script> var s = 1;", u"</script>", nullptr },
    };
    constexpr int Lines = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.opening).toStdString());
        CColoredDocument document(
            LongPage(QString::fromUtf16(c.opening), Lines), webtest::HtmlRoot(), webtest::HtmlColoring());
        document.Coloring().ScanAll();
        // Line numbers start at 0, so a complete scan ends at 19999.
        ASSERT_EQ(document.Coloring().ScannedTo(), Lines - 1);
        const QString open = document.Render(Lines - 1);
        EXPECT_FALSE(open.contains(u"html elements|<p"_s)) << open.toStdString();
        if (c.lastLineClass) {
            EXPECT_TRUE(open.startsWith(u"\u00ab"_s + QString::fromLatin1(c.lastLineClass)))
                << open.toStdString();
        }

        // Closing it on the first line recolours every line after it as markup.
        CTextLine* first = document.Line(0);
        first->InsertText(
            QString::fromUtf16(c.closing), first->Length(), 4, document.Coloring(), Recolor::Now);
        document.Coloring().ScanAll();
        EXPECT_TRUE(document.Render(Lines - 1).startsWith(u"\u00abhtml elements|<p\u00bb"_s))
            << document.Render(Lines - 1).toStdString();
    }
}

TEST_F(WebBadInputTest, ControlCharactersAndCarriageReturnsAreText)
{
    // The _s literals carry their length, so the zero characters stay inside the strings instead
    // of ending them.
    const QStringList page = { u"<p>a\u0000b</p>"_s, u"<b\u0000>x</b>\r"_s,
        u"<script>var a = \"\u0000\";\r"_s, u"</script>"_s, u"<p>end</p>"_s };
    CColoredDocument document(page, webtest::HtmlRoot(), webtest::HtmlColoring());
    document.Coloring().ScanAll();
    EXPECT_EQ(document.Render(0),
        u"\u00abhtml elements|<p\u00bb\u00abhtml elements|>\u00bba\u0000b\u00abhtml elements|</p>\u00bb"_s);
    EXPECT_EQ(document.Render(4),
        u"\u00abhtml elements|<p\u00bb\u00abhtml elements|>\u00bbend\u00abhtml elements|</p>\u00bb"_s);

    CColoredDocument script({ u"var a = '\u0000'; // \u0000"_s, u"b = 1;\r"_s }, webtest::JavaScriptRoot(),
        webtest::ScriptColoring());
    script.Coloring().ScanAll();
    EXPECT_EQ(script.Render(1), u"b = 1;\r"_s);
}

TEST_F(WebBadInputTest, AScriptEndTagInsideAScriptStringStaysInTheString)
{
    const QStringList page
        = { u"<script>"_s, u"var s = \"<script>alert(1)</script>\";"_s, u"</script>"_s, u"<p>after</p>"_s };
    CColoredDocument document(page, webtest::HtmlRoot(), webtest::HtmlColoring());
    document.Coloring().ScanAll();
    EXPECT_EQ(document.Render(1),
        u"\u00abjavascript keywords|var\u00bb s = \u00abquoted string|\"<script>alert(1)</script>\"\u00bb;"_s);
    EXPECT_EQ(document.Render(3),
        u"\u00abhtml elements|<p\u00bb\u00abhtml elements|>\u00bbafter\u00abhtml elements|</p>\u00bb"_s);
}

TEST_F(WebBadInputTest, PageCommentMarksGluedToScriptOperatorsStillColour)
{
    // Operators, digits and brackets glued to a page's comment marks, as
    // minified and generated scripts write them.
    const struct {
        const char16_t* mark;
        const char16_t* rendered; // from the mark on
    } cases[] = {
        { u"-->", u"\u00abline comment|-->\u00bb \u00abjavascript keywords|var\u00bb" },
        { u"]]>", u"\u00abline comment|]]>\u00bb \u00abjavascript keywords|var\u00bb" },
        { u"<!--", u"\u00abline comment|<!-- var\u00bb" },
        { u"<![CDATA[", u"\u00abline comment|<![CDATA[ var\u00bb" },
    };
    // Each mark is tried behind eight characters; ")" and "-->" give "x = 1)--> var". The closing
    // marks colour only themselves and leave "var" a keyword, while the opening marks take the
    // rest of the line.
    for (const auto& c : cases) {
        for (const QChar before : QStringView(u" ;)1%_=}")) {
            const QString line = u"x = 1"_s + before + QString::fromUtf16(c.mark) + u" var"_s;
            CColoredDocument document(
                { u"<script>"_s, line, u"</script>"_s }, webtest::HtmlRoot(), webtest::HtmlColoring());
            document.Coloring().ScanAll();
            EXPECT_EQ(document.Render(1), u"x = 1"_s + before + QString::fromUtf16(c.rendered))
                << line.toStdString();
        }
    }
}

TEST_F(WebBadInputTest, CommentOpenersGluedToVBScriptOperatorsStillColour)
{
    // In a VBScript document and in a page's server block.
    const struct {
        bool inPage;
        const char16_t* mark;
        const char16_t* rendered; // from the mark on
    } cases[] = {
        { false, u"'", u"\u00abline comment|' Then\u00bb" },
        { false, u"::", u"\u00abline comment|:: Then\u00bb" },
        { false, u"<!--", u"\u00abline comment|<!-- Then\u00bb" },
        { false, u"rem", u"\u00abline comment|rem Then\u00bb" },
        { true, u"'", u"\u00abline comment|' Then \u00bb\u00abhtml server|%>\u00bb" },
        { true, u"<!--", u"\u00abline comment|<!-- Then \u00bb\u00abhtml server|%>\u00bb" },
        { true, u"-->", u"\u00abline comment|--> Then \u00bb\u00abhtml server|%>\u00bb" },
    };
    for (const auto& c : cases) {
        for (const QChar before : QStringView(u" )=&")) {
            const QString code = u"x = 1"_s + before + QString::fromUtf16(c.mark) + u" Then"_s;
            CColoredDocument document = c.inPage
                ? CColoredDocument(
                    { u"<% "_s + code + u" %>"_s }, webtest::HtmlRoot(), webtest::HtmlColoring())
                : CColoredDocument({ code }, webtest::VBScriptRoot(), webtest::ScriptColoring());
            document.Coloring().ScanAll();
            // Only the page variant has the block's opening mark and a space ahead of the code, so
            // the expected text gets them added here. With "&" and "'" the line is "<% x = 1&'
            // Then %>".
            const QString prefix = c.inPage ? u"\u00abhtml server|<%\u00bb "_s : QString();
            EXPECT_EQ(document.Render(0), prefix + u"x = 1"_s + before + QString::fromUtf16(c.rendered))
                << code.toStdString();
        }
    }
}
