#include "browser/XHtmlEditor.h"

#include "BrowserTestSupport.h"
#include "documents/DocManager.h"
#include "documents/DocumentLinks.h"
#include "documents/DocumentTestSupport.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/DocumentUndo.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QSignalSpy>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr char Page[] = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
                        "<html><head><title>T</title>\n"
                        "<script>\n// no semicolons\nvar a = 1\n</script>\n"
                        "<style>p > b { color: red }</style></head>\n"
                        "<BODY bgcolor=white>\n"
                        "<P class=intro>First   paragraph,&nbsp;spelled\n the source's way.</P>\n"
                        "<!-- a comment > with a bracket -->\n"
                        "<p id=second>Second paragraph.</p>\n"
                        "<pre>  kept   as is</pre>\n"
                        "</BODY>\n</html>\n";

} // namespace

// HTML documents with a visual tab beside the source, as a user has them.
class XHtmlEditorTest : public DocumentTest {
protected:
    static void SetUpTestSuite() { BrowserTest::SetUpTestSuite(); }
    void SetUp() override
    {
        DocumentTest::SetUp();
        m_window.setCentralWidget(m_area);
        m_window.resize(900, 700);
        m_window.show();
        CDocumentLinks links;
        links.documentArea = [area = m_area] { return area; };
        SetDocumentLinks(links);
        auto* html = dynamic_cast<CEditorMultiDocTemplate*>(m_manager->FindDocTemplate(u".html"_s));
        ASSERT_NE(html, nullptr);
        ASSERT_TRUE(html->AddTabView({ u"Visual"_s, u"htmleditor"_s, QString(), QString(), QString() }));
    }
    void TearDown() override
    {
        SetDocumentLinks({});
        DocumentTest::TearDown();
    }

    // Opens the file and shows its visual tab, loaded; null when there is none.
    CXHtmlEditor* OpenVisual(const QString& path, bool editable = true)
    {
        m_document = Open(path);
        if (!m_document)
            return nullptr;
        m_document->SetEditingAllowed(editable);
        for (CDocumentView* view : m_document->Views()) {
            if (auto* visual = dynamic_cast<CXHtmlEditor*>(view))
                m_visual = visual;
        }
        if (!m_visual)
            return nullptr;
        m_tabs = qobject_cast<QTabWidget*>(m_visual->parentWidget()->parentWidget());
        if (!m_tabs)
            return nullptr;
        QSignalSpy loaded(m_visual, &CXHtmlEditor::PageLoaded);
        m_tabs->setCurrentWidget(m_visual);
        return loaded.wait(20000) ? m_visual : nullptr;
    }
    void ShowSource() { m_tabs->setCurrentIndex(0); }
    QVariant Evaluate(const QString& code) { return BrowserTest::Evaluate(m_visual->Browser(), code); }

    QMainWindow m_window;
    QMdiArea* m_area = new QMdiArea;
    CSourceDoc* m_document = nullptr;
    CXHtmlEditor* m_visual = nullptr;
    QTabWidget* m_tabs = nullptr;
};

TEST_F(XHtmlEditorTest, AnUnchangedPageLeavesTheSourceAsItWas)
{
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    const QString before = m_document->Text();
    EXPECT_EQ(Evaluate(u"document.designMode"_s), u"on"_s);
    ShowSource();
    EXPECT_EQ(m_document->Text(), before);
    EXPECT_FALSE(m_document->History().CanUndo());
    EXPECT_FALSE(m_document->IsModified());
    // Back on an unchanged source, the page is not loaded again.
    QSignalSpy loaded(m_visual, &CXHtmlEditor::PageLoaded);
    m_tabs->setCurrentWidget(m_visual);
    EXPECT_FALSE(loaded.wait(500));
}

TEST_F(XHtmlEditorTest, AnEditLandsInTheSourceAsOneStepAndNothingElseMoves)
{
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    const QString before = m_document->Text();
    Evaluate(u"document.getElementById('second').innerHTML = 'Second, <b>bold</b> paragraph.'"_s);
    ShowSource();
    const QString after = m_document->Text();
    EXPECT_EQ(after, QString(before).replace(u"Second paragraph."_s, u"Second, <B>bold</B> paragraph."_s));
    EXPECT_TRUE(m_document->IsModified());
    ASSERT_TRUE(UndoLastStep(*m_document));
    EXPECT_EQ(m_document->Text(), before) << "one undo takes the whole visual edit back";
    EXPECT_FALSE(m_document->History().CanUndo());
}

TEST_F(XHtmlEditorTest, AReadOnlyDocumentCannotBeChangedInTheVisualTab)
{
    ASSERT_NE(OpenVisual(Write(u"locked.html"_s, Page), false), nullptr);
    EXPECT_EQ(Evaluate(u"document.designMode"_s), u"off"_s);
    const QString before = m_document->Text();
    Evaluate(u"document.getElementById('second').textContent = 'changed by a script'"_s);
    ShowSource();
    EXPECT_EQ(m_document->Text(), before);
    EXPECT_FALSE(m_document->History().CanUndo());
}

TEST_F(XHtmlEditorTest, AStoreAsksWhenTheSourceChangedMeanwhile)
{
    ASSERT_NE(OpenVisual(Write(u"page.html"_s, Page)), nullptr);
    Evaluate(u"document.getElementById('second').textContent = 'visual'"_s);
    m_document->InsertText(u"<!-- typed -->"_s, CTextPos { 0, 0 });
    const QString typed = m_document->Text();
    m_boxes.answers.push_back(platform::IDNO);
    EXPECT_FALSE(m_visual->StoreToSource());
    EXPECT_EQ(m_boxes.asked.size(), 1);
    EXPECT_EQ(m_document->Text(), typed);
}
