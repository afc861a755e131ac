#include "DocumentTestSupport.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "platform/RuntimeClass.h"
#include "languages/WebEditViews.h"
#include "languages/html/HtmlPageTag.h"
#include "languages/script/JavaScriptTag.h"
#include "languages/script/VBScriptTag.h"
#include "languages/vrml/VrmlTags.h"
#include "text/LineIndex.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Pages and scripts opened through the document manager: the templates
// make the language's editor view, which gives the document its scanner and
// matches brackets by the language's rules.

namespace {

class WebEditViewsTest : public DocumentTest {
protected:
    void TearDown() override
    {
        m_views.clear();
        DocumentTest::TearDown();
    }

    // A view of the document made by the class name its template gives, as
    // the frame makes it, and configured.
    CSourceEdit* MakeView(CSourceDoc* document)
    {
        CEditorMultiDocTemplate* docTemplate = document ? dynamic_cast<CEditorMultiDocTemplate*>(document->GetDocTemplate()) : nullptr;
        if (!docTemplate)
            return nullptr;
        const platform::RuntimeClass* viewClass = platform::RuntimeClassRegistry::Instance().Find(docTemplate->ViewClass());
        if (!viewClass)
            return nullptr;
        std::unique_ptr<platform::Object> object = viewClass->CreateObject();
        auto* view = dynamic_cast<CSourceEdit*>(object.get());
        if (!view)
            return nullptr;
        object.release();
        m_views.emplace_back(view);
        document->AddView(view);
        view->ConfigureFromTemplate();
        view->OnInitialUpdate();
        return view;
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
        CSyntaxTag* root = document->LineIndex().FirstTag();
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
    ASSERT_TRUE(html->FindCloseDelimiterForward(u"<"_s, u">"_s, CTextPos(0, 0), out, 1));
    EXPECT_EQ(out, CTextPos(1, 13));
    ASSERT_TRUE(html->FindOpenDelimiter(u"<"_s, u">"_s, out, CTextPos(1, 12), 1));
    EXPECT_EQ(out, CTextPos(0, 0));
    EXPECT_FALSE(html->IsExcludedCloseTag(u"</div>"));

    CSourceDoc* world = Open(Write(u"box.wrl"_s, "Group { info \"}\" # }\n  children [ ]\n}\n"));
    auto* vrml = dynamic_cast<CVrmlEdit*>(MakeView(world));
    ASSERT_NE(vrml, nullptr);
    ASSERT_TRUE(vrml->FindOpenDelimiter(u"{"_s, u"}"_s, out, CTextPos(2, 0), 1));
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
