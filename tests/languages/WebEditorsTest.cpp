#include "languages/WebEditors.h"

#include "WebTestSupport.h"
#include "documents/EditorMultiDocTemplate.h"
#include "languages/EditorLanguages.h"
#include "languages/LanguageSite.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The HTML, JavaScript, VBScript and VRML editors' language parts: the
// settings they give the editor and the scanners they give its document,
// coloured as an editor colours it (a plain document colouring, whose
// language services come with the root).

namespace {

class WebEditorsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { webtest::LoadShippedKeywords(); }

    static std::unique_ptr<CEditorMultiDocTemplate> Kind(const QString& extension)
    {
        return std::make_unique<CEditorMultiDocTemplate>(
            CEditorMultiDocTemplate::ExplicitForm { 281, u"CHtmlDoc"_s, u"CSlateFrame"_s, u"CHtmlEdit"_s,
                u"Page"_s, u"Page"_s, u"Page files"_s, extension, true, u"Page"_s });
    }

    // The lines as the editor of the kind colours them.
    static QStringList Colored(const QStringList& lines, std::unique_ptr<CSyntaxTag> root)
    {
        CColoredDocument document(lines, std::move(root));
        document.Coloring().ScanAll();
        return document.RenderAll();
    }
};

} // namespace

TEST_F(WebEditorsTest, EditorsGiveTheirBracketsCommentsAndScanners)
{
    struct Case {
        const char16_t* editorClass;
        const char16_t* open;
        const char16_t* close;
        const char16_t* lineComment; // null: the editor core's
        const platform::RuntimeClass* rootClass;
    };
    const Case cases[] = {
        { u"CHtmlEdit", u"<{", u">}", nullptr, &CHtmlPageTag::classCHtmlPageTag },
        { u"CJScriptEdit", u"{([", u"})]", nullptr, &CJavaScriptTagNode::classCJavaScriptTagNode },
        { u"CVBScriptEdit", u"", u"", nullptr, &CVBScriptCodeTag::classCVBScriptCodeTag },
        { u"CVrmlEdit", u"{[", u"}]", u"#", &CVrmlTag::classCVrmlTag },
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.editorClass);
        SCOPED_TRACE(name.toStdString());
        const CEditorLanguage* language = FindEditorLanguage(name);
        ASSERT_NE(language, nullptr);
        EXPECT_TRUE(language->colours);
        EXPECT_EQ(language->openDelimiters, QString::fromUtf16(c.open));
        EXPECT_EQ(language->closeDelimiters, QString::fromUtf16(c.close));
        if (c.lineComment)
            EXPECT_EQ(language->lineComment, QString::fromUtf16(c.lineComment));
        else
            EXPECT_FALSE(language->lineComment.has_value());
        ASSERT_NE(language->createRootTag, nullptr);
        const std::unique_ptr<CSyntaxTag> root = language->createRootTag();
        EXPECT_TRUE(root->IsKindOf(*c.rootClass));
        EXPECT_EQ(root->m_line, nullptr);
    }
    EXPECT_NE(FindEditorLanguage(u"CHtmlEdit")->createTemplateRootTag, nullptr);
}

TEST_F(WebEditorsTest, TheFileTypeDecidesWhatServerBlocksHold)
{
    // VBScript in ASP pages, Java in JSP pages; a comment in a block ends
    // where the block does.
    const QStringList page = { u"<p><% ' note %></p>"_s, u"<% int n = 1; // c %><b>"_s };
    const QStringList javaPage = { u"<p><% char c = 'n'; %></p>"_s, u"<% int n = 1; // c %><b>"_s };
    const auto asp = Kind(u".asp"_s);
    const auto jsp = Kind(u".jsp"_s);
    EXPECT_EQ(Colored(page, MakeHtmlEditorRoot(asp.get())),
        QStringList({ u"«html elements|<p»«html elements|>»«html server|<%» «line comment|' note »«html server|%>»«html elements|</p>»"_s,
            u"«html server|<%» «vbscript library|int» n = 1; // c «html server|%>»«html elements|<b»«html elements|>»"_s }));
    EXPECT_EQ(Colored(javaPage, MakeHtmlEditorRoot(jsp.get())),
        QStringList({ u"«html elements|<p»«html elements|>»«html server|<%» «java keywords|char» c = «quoted string|'n'»; «html server|%>»«html elements|</p>»"_s,
            u"«html server|<%» «java keywords|int» n = 1; «line comment|// c »«html server|%>»«html elements|<b»«html elements|>»"_s }));
}

TEST_F(WebEditorsTest, EachEditorsDocumentKeepsItsOwnServerLanguage)
{
    // Two pages coloured side by side, as two editors do: the ASP page's
    // setting does not leak into the JSP page.
    const auto asp = Kind(u".asp"_s);
    const auto jsp = Kind(u".jsp"_s);
    CColoredDocument aspPage({ u"<% ' a %>"_s }, MakeHtmlEditorRoot(asp.get()));
    CColoredDocument jspPage({ u"<% int a; %>"_s }, MakeHtmlEditorRoot(jsp.get()));
    aspPage.Coloring().ScanAll();
    jspPage.Coloring().ScanAll();
    EXPECT_EQ(LanguageSiteOf(&aspPage.Coloring()).ServerScriptLanguage(), 1);
    EXPECT_EQ(LanguageSiteOf(&jspPage.Coloring()).ServerScriptLanguage(), 3);
    EXPECT_EQ(aspPage.Render(0), u"«html server|<%» «line comment|' a »«html server|%>»"_s);
    EXPECT_EQ(jspPage.Render(0), u"«html server|<%» «java keywords|int» a; «html server|%>»"_s);
}

TEST_F(WebEditorsTest, ScriptEditorsColourTheirFiles)
{
    EXPECT_EQ(Colored({ u"var x = /a+/; // done"_s }, MakeJavaScriptEditorRoot()),
        QStringList({ u"«javascript keywords|var» x = «quoted string|/a+/»; «line comment|// done»"_s }));
    EXPECT_EQ(Colored({ u"Dim x ' done"_s, u"REM all"_s }, MakeVBScriptEditorRoot()),
        QStringList({ u"«vbscript keywords|Dim» x «line comment|' done»"_s, u"«line comment|REM all»"_s }));
    EXPECT_EQ(Colored({ u"Shape { # done"_s, u"url \"javascript: var a = 1;\" }"_s }, MakeVrmlEditorRoot()),
        QStringList({ u"«vrml nodes|Shape» { «line comment|# done»"_s,
            u"url «quoted string|\"javascript»: «javascript keywords|var» a = 1;«quoted string|\"» }"_s }));
}

TEST_F(WebEditorsTest, AnEndTagWhoseCloseIsOnTheNextLineColoursAsItsName)
{
    // The layout of generated pages: "</TITLE" on one line, ">" on the next.
    const auto html = Kind(u".html"_s);
    EXPECT_EQ(
        Colored({ u"<title>Notes</title"_s, u"><p>x</p   >"_s, u"</P"_s, u"  >"_s, u"</nosuch"_s, u">"_s },
            MakeHtmlEditorRoot(html.get())),
        QStringList({ u"«html elements|<title»«html elements|>»Notes«html elements|</title»"_s,
            u"«html elements|>»«html elements|<p»«html elements|>»x«html elements|</p   >»"_s,
            u"«html elements|</P»"_s, u"  «html elements|>»"_s, u"«error|</nosuch»"_s, u"«error|>»"_s }));
}

TEST_F(WebEditorsTest, ATabWidthAttributeAsksTheEditorForThatWidth)
{
    // Widths from 2 to 15 are asked for; other values and other names are not.
    const auto html = Kind(u".html"_s);
    const struct {
        QString tag;
        QList<int> asked;
    } cases[] = {
        { u"<body tabwidth=8>"_s, { 8 } },
        { u"<body TabWidth=\"3\" class=x>"_s, { 3 } },
        // Upper-cased, as names are looked up, the dotless "i" (U+0131) is "I".
        { u"<body tabw\u0131dth=4>"_s, { 4 } },
        { u"<body tabwidth=16>"_s, {} },
        { u"<body width=8>"_s, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag.toStdString());
        std::unique_ptr<CSyntaxTag> root = MakeHtmlEditorRoot(html.get());
        QList<int> asked;
        LanguageSiteOfRoot(*root).SetTabWidthHandler([&asked](int width) { asked << width; });
        Colored({ c.tag }, std::move(root));
        EXPECT_EQ(asked, c.asked);
    }
}

TEST_F(WebEditorsTest, AScriptTagsLanguageAttributeColoursItsBody)
{
    // "language" and "lang", in any case, quoted or bare; other attributes
    // leave the block in its default language.
    const auto html = Kind(u".html"_s);
    const QString vbScriptBody = u"«vbscript keywords|Dim» x"_s;
    const QString javaScriptBody = u"Dim x"_s;
    const struct {
        QString tag;
        const QString& body;
    } cases[] = {
        { u"<script language=\"VBScript\">"_s, vbScriptBody },
        { u"<SCRIPT LANGUAGE=VBScript>"_s, vbScriptBody },
        { u"<script type=\"text/x\" lang=vbscript>"_s, vbScriptBody },
        { u"<script title=vbscript>"_s, javaScriptBody },
        { u"<script>"_s, javaScriptBody },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag.toStdString());
        const QStringList colored
            = Colored({ c.tag, u"Dim x"_s, u"</script>"_s }, MakeHtmlEditorRoot(html.get()));
        EXPECT_EQ(colored.at(1), c.body);
    }
}

TEST_F(WebEditorsTest, ALanguageAttributeGivesTheLaterServerBlocksTheirLanguage)
{
    // The value after "=" is read quoted or bare, on the same line or on the
    // next one; the block after the tag takes the language it names.
    const auto asp = Kind(u".asp"_s);
    const QString javaScriptBlock = u"«html server|<%» «javascript keywords|var» a; «html server|%>»"_s;
    const QString vbScriptBlock = u"«html server|<%» var a; «html server|%>»"_s;
    const struct {
        QStringList tag;
        const QString& block;
    } cases[] = {
        { { u"<p language=\"JavaScript\">"_s }, javaScriptBlock },
        { { u"<p language=JavaScript>"_s }, javaScriptBlock },
        { { u"<p language='JavaScript' class=x>"_s }, javaScriptBlock },
        { { u"<p language="_s, u"   \"JavaScript\">"_s }, javaScriptBlock },
        { { u"<p language=   "_s, u""_s, u"JavaScript>"_s }, javaScriptBlock },
        { { u"<p LANGUAGE=JavaScript>"_s }, javaScriptBlock },
        { { u"<p AspDefaultLanguage=\"JavaScript\">"_s }, javaScriptBlock },
        { { u"<p language=\"VBScript\">"_s }, vbScriptBlock },
        { { u"<p title=\"JavaScript\">"_s }, vbScriptBlock },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag.join(u'|').toStdString());
        const QStringList colored
            = Colored(c.tag + QStringList { u"<% var a; %>"_s }, MakeHtmlEditorRoot(asp.get()));
        EXPECT_EQ(colored.back(), c.block);
    }
}
