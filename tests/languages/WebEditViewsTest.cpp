#include "languages/WebEditViews.h"

#include "DocumentTestSupport.h"
#include "TemplateViews.h"
#include "WebTestSupport.h"
#include "app/ProgramLinks.h"
#include "documents/BuiltInTemplates.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "documents/TemplateKinds.h"
#include "editor/BracketSearch.h"
#include "editor/EditorRequests.h"
#include "editor/TypedChars.h"
#include "languages/html/HtmlPageTag.h"
#include "languages/script/JavaScriptTag.h"
#include "languages/script/VBScriptTag.h"
#include "languages/vrml/VrmlTags.h"
#include "platform/MessageHub.h"
#include "platform/RuntimeClass.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"
#include "text/DocumentColoring.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Pages and scripts opened through the document manager: the templates
// make the language's editor view, which gives the document its scanner and
// matches brackets by the language's rules.

namespace {

class WebEditViewsTest : public DocumentTest {
protected:
    // The languages colour the views as the program wires them.
    void SetUp() override
    {
        DocumentTest::SetUp();
        WireProgramLinks();
    }
    void TearDown() override
    {
        m_views.clear();
        DocumentTest::TearDown();
    }

    // A view of the document made by the class name its template gives, as
    // the frame makes it, and configured.
    CSourceEdit* MakeView(CSourceDoc* document) { return webtest::MakeTemplateView(document, m_views); }

    // An HTML-based kind as a start-up script defines it.
    CEditorMultiDocTemplate* DefinePageKind(const QString& kindName, const QString& extension)
    {
        CDocTypeDefinition definition;
        definition.kindName = kindName;
        definition.documentName = kindName;
        definition.filterName = kindName + u" Files (*"_s + extension + u')';
        definition.filterExtension = extension;
        definition.baseKind = u"html"_s;
        definition.definitionName = kindName;
        definition.folderName = kindName;
        return m_manager->DefineDocumentType(definition);
    }

    // A kind a script defines without a language: it edits in the generic editor.
    CEditorMultiDocTemplate* DefineWordKind(const QString& kindName, const QString& extension)
    {
        CDocTypeDefinition definition;
        definition.kindName = kindName;
        definition.filterExtension = extension;
        return m_manager->DefineDocumentType(definition);
    }

    std::vector<std::unique_ptr<CSourceEdit>> m_views;
};

} // namespace

TEST_F(WebEditViewsTest, EachFileTypeGetsItsEditorAndScanner)
{
    struct Case {
        const char16_t* name;
        const platform::RuntimeClass* root;
    };
    const Case cases[] = {
        { u"page.html", &CHtmlPageTag::classCHtmlPageTag },
        { u"app.js", &CJavaScriptTagNode::classCJavaScriptTagNode },
        { u"run.vbs", &CVBScriptCodeTag::classCVBScriptCodeTag },
        { u"world.wrl", &CVrmlTag::classCVrmlTag },
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        CSourceDoc* document = Open(Write(name, "x\n"));
        ASSERT_NE(document, nullptr);
        ASSERT_NE(MakeView(document), nullptr);
        CSyntaxTag* root = document->TextModel().LineIndex().FirstTag();
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->IsKindOf(*c.root));
    }
}

TEST_F(WebEditViewsTest, TheHtmlEditorMatchesTagsAndTheVrmlEditorBrackets)
{
    CSourceDoc* page = Open(Write(u"tags.html"_s, "<div title=\"<%= a %>\"\n   class=\"x\">text</div>\n"));
    auto* html = dynamic_cast<CHtmlEdit*>(MakeView(page));
    ASSERT_NE(html, nullptr);
    CTextPos out(-1, -1);
    const std::unique_ptr<CBracketSearch> tags = html->BracketSearch();
    ASSERT_TRUE(tags->FindCloseForward(u"<"_s, u">"_s, CTextPos(0, 0), out, 1));
    EXPECT_EQ(out, CTextPos(1, 13));
    ASSERT_TRUE(tags->FindOpenBackward(u"<"_s, u">"_s, CTextPos(1, 12), out, 1));
    EXPECT_EQ(out, CTextPos(0, 0));
    EXPECT_FALSE(tags->IsExcludedCloseTag(u"</div>"));

    CSourceDoc* world = Open(Write(u"box.wrl"_s, "Group { info \"}\" # }\n  children [ ]\n}\n"));
    auto* vrml = dynamic_cast<CVrmlEdit*>(MakeView(world));
    ASSERT_NE(vrml, nullptr);
    ASSERT_TRUE(vrml->BracketSearch()->FindOpenBackward(u"{"_s, u"}"_s, CTextPos(2, 0), out, 1));
    EXPECT_EQ(out, CTextPos(0, 6));
}

TEST_F(WebEditViewsTest, TheHelpCommandIsOfferedAndDoesNothingWithoutAScript)
{
    CSourceDoc* page = Open(Write(u"help.html"_s, "<p>\n"));
    auto* html = dynamic_cast<CHtmlEdit*>(MakeView(page));
    ASSERT_NE(html, nullptr);
    EXPECT_TRUE(html->UpdateCommand(CLanguageEdit::HelpCommand).has_value());
    EXPECT_TRUE(html->OnCommand(CLanguageEdit::HelpCommand));
}

// The completion keys the Java and C# editors register for their kinds take
// the switch the user stored for them ("SmartKeysActiveState.map", the kind's
// extension without its dot followed by the key), as keys registered by
// scripts do: a key switched off stays off when the program starts again,
// and the kind's other keys stay on.
TEST_F(WebEditViewsTest, CompletionKeysTheEditorsRegisterKeepTheStoredSwitch)
{
    struct Case {
        const char16_t* file;
        QString key;
    };
    const Case cases[] = {
        { u"Keys.java", u"."_s },
        { u"Keys.java", u"new "_s },
        { u"Keys.java", u"import "_s },
        { u"Keys.java", TypedChar::ModifiedKeyText(u' ', false, true) },
        { u"Keys.cs", u"."_s },
        { u"Keys.cs", TypedChar::ModifiedKeyText(u' ', false, true) },
    };
    const auto keyOf = [this](const Case& c) -> CKeyHandler* {
        CSourceDoc* document = Open(PathOf(QString::fromUtf16(c.file)));
        CSourceEdit* view = document ? MakeView(document) : nullptr;
        return view && view->EditorTemplate() ? view->EditorTemplate()->FindKeyHandler(c.key) : nullptr;
    };
    const auto startAgain = [this] {
        m_views.clear();
        m_manager.reset();
        FreeMapFileStore(); // the switches are written to the disk and read back from there
        m_manager = std::make_unique<CLanternDocManager>();
        CreateBuiltInTemplates(*m_manager);
    };
    Write(u"Keys.java"_s, "class Keys { }\n");
    Write(u"Keys.cs"_s, "class Keys { }\n");
    for (std::size_t off = 0; off < std::size(cases); ++off) {
        SCOPED_TRACE(off);
        const CKeyHandler* registered = keyOf(cases[off]);
        ASSERT_NE(registered, nullptr);
        EXPECT_TRUE(registered->enabled);
        {
            const std::shared_ptr<CMapFile> states = GetMapFile(false, u"SmartKeysActiveState.map"_s, true);
            ASSERT_TRUE(states);
            states->RemoveAll();
            states->SetBool(QFileInfo(QString::fromUtf16(cases[off].file)).suffix() + cases[off].key, false);
        }
        startAgain();
        for (std::size_t each = 0; each < std::size(cases); ++each) {
            SCOPED_TRACE(each);
            const CKeyHandler* handler = keyOf(cases[each]);
            ASSERT_NE(handler, nullptr);
            EXPECT_EQ(handler->enabled, each != off);
        }
        startAgain();
    }
}

// Server pages reach the page scanner through kinds defined on the HTML
// editor: "<%" blocks are VBScript in an ASP page and Java in a JSP page,
// "<?" blocks PHP. The fixtures colour and indent in the editor as
// "golden/web/<file>.expected" says (per line the level Enter gives there, a
// tab, the colours); a page without a language directive still takes its
// server language from its kind.
TEST_F(WebEditViewsTest, ServerPageKindsColourAndIndentInTheHtmlEditor)
{
    webtest::LoadShippedKeywords();
    const QDir inputs(testsupport::FixturePath(u"languages/web"_s));
    const QDir expectations(testsupport::FixturePath(u"languages/golden/web"_s));
    struct Case {
        const char16_t* kind;
        const char16_t* extension;
        int serverLanguage;
        const char* bare; // a page without a directive
        const char16_t* bareColours; // its first line
    };
    const Case cases[] = {
        { u"ASP file", u".asp", 1, "<% Dim total %>\n",
            u"\u00abhtml server|<%\u00bb \u00abvbscript keywords|Dim\u00bb total \u00abhtml "
            u"server|%>\u00bb" },
        { u"JSP file", u".jsp", 3, "<% int total; %>\n",
            u"\u00abhtml server|<%\u00bb \u00abjava keywords|int\u00bb total; \u00abhtml server|%>\u00bb" },
        { u"PHP file", u".php", 0, "<?php echo $total; ?>\n",
            u"\u00abhtml server|<?\u00bbphp \u00abphp keywords|echo\u00bb $total; \u00abhtml "
            u"server|?>\u00bb" },
    };
    for (const Case& c : cases) {
        const QString extension = QString::fromUtf16(c.extension);
        const QString name = u"page"_s + extension;
        SCOPED_TRACE(name.toStdString());
        ASSERT_NE(DefinePageKind(QString::fromUtf16(c.kind), extension), nullptr);
        CSourceDoc* document = Open(Write(name, testsupport::ReadFile(inputs.filePath(name))));
        ASSERT_NE(document, nullptr);
        auto* view = dynamic_cast<CHtmlEdit*>(MakeView(document));
        ASSERT_NE(view, nullptr);
        CSyntaxTag* root = document->TextModel().LineIndex().FirstTag();
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->IsKindOf(CHtmlPageTag::classCHtmlPageTag));
        EXPECT_EQ(LanguageSiteOfRoot(*root).ServerScriptLanguage(), c.serverLanguage);
        document->TextModel().Coloring().ScanAll();
        const QStringList expected
            = webtest::SplitLines(testsupport::ReadFile(expectations.filePath(name + u".expected"_s)));
        ASSERT_EQ(document->TextModel().LineCount(), expected.size());
        for (int n = 0; n < document->TextModel().LineCount(); ++n) {
            CTextLine* line = document->TextModel().GetLine(n);
            EXPECT_EQ(QString::number(webtest::IndentLevel(document->TextModel().Coloring(), line, n)) + u'\t'
                    + RenderColorRuns(*line),
                expected[n])
                << "line " << n + 1;
        }

        CSourceDoc* bare = Open(Write(u"bare"_s + extension, c.bare));
        ASSERT_NE(bare, nullptr);
        ASSERT_NE(MakeView(bare), nullptr);
        bare->TextModel().Coloring().ScanAll();
        EXPECT_EQ(RenderColorRuns(*bare->TextModel().GetLine(0)), QString::fromUtf16(c.bareColours));
    }
}

// Enter in a server block of a page kind indents the new line by the block's
// language: after an opening VBScript "If", a Java "{" and a PHP "{".
TEST_F(WebEditViewsTest, EnterInAServerBlockIndentsByItsLanguage)
{
    webtest::LoadShippedKeywords();
    struct Case {
        const char16_t* kind;
        const char16_t* extension;
        const char* text;
    };
    const Case cases[] = {
        { u"ASP file", u".asp", "<p>\n<%\n  If total > 0 Then\n%>\n" },
        { u"JSP file", u".jsp", "<p>\n<%\n  for (int i = 0; i < 3; i++) {\n%>\n" },
        { u"PHP file", u".php", "<p>\n<?php\n  if ($total > 0) {\n?>\n" },
    };
    for (const Case& c : cases) {
        const QString extension = QString::fromUtf16(c.extension);
        SCOPED_TRACE(extension.toStdString());
        ASSERT_NE(DefinePageKind(QString::fromUtf16(c.kind), extension), nullptr);
        CSourceDoc* document = Open(Write(u"enter"_s + extension, c.text));
        ASSERT_NE(document, nullptr);
        CSourceEdit* view = MakeView(document);
        ASSERT_NE(view, nullptr);
        view->SetTabWidths(2, 2);
        document->TextModel().Coloring().ScanAll(); // as the first painting does
        view->SetCaret(2, document->TextModel().GetLine(2)->Text().size(), CaretScroll::Keep);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_EQ(document->TextModel().LineCount(), 5);
        // Level 2 of two columns, in blanks as the line above is indented.
        EXPECT_EQ(document->TextModel().GetLine(3)->Text(), u"    "_s);
    }
}

// The words the spelling checker gets from a page: the text between tags
// always, never a character reference; words in tags, scripts, comments and
// strings as the options say.
TEST_F(WebEditViewsTest, SpellingWalksTheWordsOfAPageAsTheOptionsSay)
{
    webtest::LoadShippedKeywords();
    const QByteArray page = "<table border=\"1\">Teh caf&eacute;&#160;menu\n"
                            "<!-- a comentt -->\n"
                            "<script>var greeting = \"helo\";</script>\n"
                            "last wordd</table>\n";
    struct Case {
        const char* label;
        CSpellingOptions options;
        const char16_t* words;
    };
    const Case cases[] = {
        { "text only", {}, u"Teh caf menu last wordd" },
        { "code", { true, false, false },
            u"table border Teh caf menu script var greeting script last wordd table" },
        { "comments", { false, true, false }, u"Teh caf menu a comentt last wordd" },
        { "strings", { false, false, true }, u"Teh caf menu helo last wordd" },
    };
    CSourceDoc* document = Open(Write(u"words.html"_s, page));
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<CHtmlEdit*>(MakeView(document));
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QStringList words;
        CTextPos position(0, 0);
        for (int length = view->NextWordStart(position, c.options); length > 0;
             length = view->NextWordStart(position, c.options)) {
            words << document->TextModel().GetLine(position.m_line)->Text().mid(position.m_char, length);
            position.m_char += length;
        }
        EXPECT_EQ(words.join(u' '), QString::fromUtf16(c.words));
    }
}

// The spelling walk asks for the tag in effect at each word through the tag
// chain; it must find the same tag as the walk back over the lines, on
// lines with tags, lines after long stretches without, the first line and
// lines inside multi-line comments and scripts.
TEST_F(WebEditViewsTest, TheTagInEffectFoundAlongTheChainIsTheOneAboveTheLine)
{
    webtest::LoadShippedKeywords();
    QByteArray page = "plain words before any tag\n\n<p class=\"a\">one <b>two</b>\n";
    for (int i = 0; i < 40; ++i)
        page += "a line of plain text without tags\n";
    page += "<!-- a comment\nover lines -->\n<script>\nvar x = \"s\";\n\n\n</script>\n";
    for (int i = 0; i < 40; ++i)
        page += "more text\n";
    page += "</p>";
    CSourceDoc* document = Open(Write(u"chain.html"_s, page));
    ASSERT_NE(document, nullptr);
    ASSERT_NE(dynamic_cast<CHtmlEdit*>(MakeView(document)), nullptr);
    document->TextModel().Coloring().ScanAll();
    int found = 0;
    for (int number = 0; number < document->TextModel().LineCount(); ++number) {
        CTextLine* line = document->TextModel().GetLine(number);
        for (int column : { 0, 1, 5, 12, line->Length() }) {
            CSyntaxTag* expected = line->FindTagAt(column);
            EXPECT_EQ(line->FindTagAt(column, document->TextModel().Coloring()), expected)
                << "line " << number << " column " << column;
            found += expected ? 1 : 0;
        }
    }
    EXPECT_GT(found, 400) << "the page's lines lie after tags";
}

// A page's "tabwidth=" in a comment sets its editor's tab width once the
// scan is over; widths outside 2..15 change nothing.
TEST_F(WebEditViewsTest, APagesTabWidthCommentSetsTheEditorsTabWidth)
{
    webtest::LoadShippedKeywords();
    struct Case {
        const char* text;
        int tabWidth;
    };
    const Case cases[] = {
        { "<!-- tabwidth=3 -->\n<p>\n", 3 },
        { "<p>\n<!-- TabWidth=15 -->\n", 15 },
        { "<!-- tabwidth=16 -->\n", 7 },
        { "<!-- tabwidth=1 -->\n", 7 },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CSourceDoc* document = Open(Write(u"tabs%1.html"_s.arg(++n), c.text));
        ASSERT_NE(document, nullptr);
        CSourceEdit* view = MakeView(document);
        ASSERT_NE(view, nullptr);
        view->SetTabWidths(7, 7);
        document->TextModel().Coloring().ScanAll();
        EXPECT_EQ(view->TabWidth(), 7); // not inside the scan
        platform::MessageHub::PumpPending();
        EXPECT_EQ(view->TabWidth(), c.tabWidth);
    }
}

// A kind a script defines without a language edits in the generic editor; a
// word a script binds joins the kind's own keywords in the class named.
TEST_F(WebEditViewsTest, AWordBoundInAScriptDefinedKindColoursInItsClass)
{
    webtest::LoadShippedKeywords();
    ASSERT_NE(DefineWordKind(u"Ledger file"_s, u".ledger"_s), nullptr);
    CSourceDoc* document = Open(Write(u"books.ledger"_s, "credit 10 debit 4\n"));
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    ASSERT_NE(view, nullptr);
    document->TextModel().Coloring().ScanAll();
    EXPECT_EQ(RenderColorRuns(*document->TextModel().GetLine(0)), u"credit 10 debit 4"_s);
    const QString credit = u"credit"_s, debit = u"debit"_s;
    const QString comment = u"comment"_s, unknown = u"no such class"_s;
    DispatchEditorRequest(*view, WM_IDE_ADD_KEYWORD, platform::WParam(&credit), platform::LParam(&comment));
    DispatchEditorRequest(*view, WM_IDE_ADD_KEYWORD, platform::WParam(&debit), platform::LParam(&unknown));
    document->TextModel().Coloring().ScanAll();
    EXPECT_EQ(RenderColorRuns(*document->TextModel().GetLine(0)),
        u"\u00abcomment|credit\u00bb 10 \u00abquoted string|debit\u00bb 4"_s);
}

// The word walk on pages with nothing to offer, from positions past the
// text, and over words with characters that are not letters.
TEST_F(WebEditViewsTest, SpellingWalksOddWordsAndPositionsPastTheText)
{
    webtest::LoadShippedKeywords();
    struct Case {
        const char* label;
        QByteArray page;
        CTextPos from;
        const char16_t* words;
    };
    const Case cases[] = {
        { "empty page", "", CTextPos(0, 0), u"" },
        { "no words", "<p>&amp; 12 &#;</p>\n", CTextPos(0, 0), u"" },
        { "line past the end", "<p>one</p>\n", CTextPos(40, 3), u"" },
        { "column past the line end", "<p>one</p>\ntwo\n", CTextPos(0, 99), u"two" },
        { "negative column", "one two", CTextPos(0, -5), u"one two" },
        { "odd characters", "AT&T na\u00efve x_y2 $z caf\u00e9s &named;x", CTextPos(0, 0),
            u"AT T na\u00efve x_y2 z caf\u00e9s x" },
        { "reference at the line end", "a &amp", CTextPos(0, 0), u"a amp" },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CSourceDoc* document = Open(Write(u"odd%1.html"_s.arg(++n), c.page));
        ASSERT_NE(document, nullptr);
        auto* view = dynamic_cast<CHtmlEdit*>(MakeView(document));
        ASSERT_NE(view, nullptr);
        QStringList words;
        CTextPos position = c.from;
        for (int length = view->NextWordStart(position, {}); length > 0;
             length = view->NextWordStart(position, {})) {
            words << document->TextModel().GetLine(position.m_line)->Text().mid(position.m_char, length);
            position.m_char += length;
            ASSERT_LT(words.size(), 20);
        }
        EXPECT_EQ(words.join(u' ').toStdString(), QString::fromUtf16(c.words).toStdString());
    }
}

// A word bound while the kind has no keywords colours in every open document
// of the kind, not only in the one whose editor the script asked; words sent
// without a class or with no text change nothing and break nothing, also in
// an empty document.
TEST_F(WebEditViewsTest, AWordBoundIntoAKindColoursInEveryOpenDocumentOfIt)
{
    webtest::LoadShippedKeywords();
    ASSERT_NE(DefineWordKind(u"Tally file"_s, u".tally"_s), nullptr);
    CSourceDoc* first = Open(Write(u"one.tally"_s, "credit 10\n"));
    CSourceDoc* second = Open(Write(u"two.tally"_s, "credit 20\n"));
    CSourceDoc* empty = Open(Write(u"three.tally"_s, ""));
    ASSERT_TRUE(first && second && empty);
    CSourceEdit* firstView = MakeView(first);
    CSourceEdit* secondView = MakeView(second);
    CSourceEdit* emptyView = MakeView(empty);
    ASSERT_TRUE(firstView && secondView && emptyView);
    first->TextModel().Coloring().ScanAll();
    second->TextModel().Coloring().ScanAll();
    const QString credit = u"credit"_s, comment = u"comment"_s, nothing;
    DispatchEditorRequest(
        *emptyView, WM_IDE_ADD_KEYWORD, platform::WParam(&nothing), platform::LParam(&comment));
    DispatchEditorRequest(
        *emptyView, WM_IDE_ADD_KEYWORD, platform::WParam(nullptr), platform::LParam(nullptr));
    DispatchEditorRequest(
        *firstView, WM_IDE_ADD_KEYWORD, platform::WParam(&credit), platform::LParam(&comment));
    for (CSourceDoc* document : { first, second }) {
        document->TextModel().Coloring().ScanAll();
        EXPECT_TRUE(
            RenderColorRuns(*document->TextModel().GetLine(0)).startsWith(u"\u00abcomment|credit\u00bb"_s))
            << RenderColorRuns(*document->TextModel().GetLine(0)).toStdString();
    }
    empty->TextModel().Coloring().ScanAll();
}

// Every editor of a page takes its tabwidth=, also once the editor that was
// opened last has gone.
TEST_F(WebEditViewsTest, APagesTabWidthReachesEveryEditorOfIt)
{
    webtest::LoadShippedKeywords();
    CSourceDoc* document = Open(Write(u"split.html"_s, "<!-- tabwidth=3 -->\n<p>\n"));
    ASSERT_NE(document, nullptr);
    CSourceEdit* first = MakeView(document);
    CSourceEdit* second = MakeView(document);
    ASSERT_TRUE(first && second);
    first->SetTabWidths(7, 7);
    second->SetTabWidths(7, 7);
    document->TextModel().Coloring().ScanAll();
    platform::MessageHub::PumpPending();
    EXPECT_EQ(first->TabWidth(), 3);
    EXPECT_EQ(second->TabWidth(), 3);

    // The later editor closes; the page's width changes and is scanned again.
    document->RemoveView(second);
    m_views.pop_back();
    document->TextModel().Coloring().RescanEverything();
    platform::MessageHub::PumpPending();
    EXPECT_EQ(first->TabWidth(), 3);
    first->SetTabWidths(7, 7);
    document->TextModel().Coloring().RescanEverything();
    platform::MessageHub::PumpPending();
    EXPECT_EQ(first->TabWidth(), 3);
}

// The outline request of an HTML editor folds each element over the lines
// from its start tag to its end tag; a tag closed by "/>" holds no lines. A
// quote typed before that "/>" leaves the tag open: the page has no element
// that ends below it any more.
TEST_F(WebEditViewsTest, TheHtmlEditorOutlinesTheElementsOfItsPage)
{
    CSourceDoc* page = Open(Write(u"outline.html"_s, "<div>\n<a x/>\n<ul>\ntext\n</ul>\n</div>\n"));
    auto* html = dynamic_cast<CHtmlEdit*>(MakeView(page));
    ASSERT_NE(html, nullptr);
    const auto parentOf = [&](int line) {
        const CTextLine* text = page->TextModel().GetLine(line);
        return text && text->Parent() ? text->Parent()->LineNumber() : -1;
    };
    CEditorRequests(*html).OutlineHtml(0, false);
    EXPECT_EQ(parentOf(1), 0);
    EXPECT_EQ(parentOf(2), 0);
    EXPECT_EQ(parentOf(3), 2);
    EXPECT_EQ(parentOf(5), 0);
    EXPECT_EQ(parentOf(6), -1);

    CSourceDoc* quoted = Open(Write(u"quoted.html"_s, "<div>\n<a x\"/>\n<ul>\ntext\n</ul>\n</div>\n"));
    auto* view = dynamic_cast<CHtmlEdit*>(MakeView(quoted));
    ASSERT_NE(view, nullptr);
    CEditorRequests(*view).OutlineHtml(0, false);
    EXPECT_FALSE(quoted->TextModel().HasFolds());
}
