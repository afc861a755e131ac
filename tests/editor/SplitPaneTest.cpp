/*
 * Splits the frame of one 300-line document and checks the Geometry() of the resulting panes. The
 * fixture puts an MDI area in a shown window, hands it out through the document links, opens the
 * document and keeps its frame. The tests split through the frame's splitter and fetch panes by
 * row and column, with Settle() run after the splits and before the new panes are measured. The
 * panes share one text model, while first row, margin and ruler differ from pane to pane.
 */
#include "EditorTestSupport.h"
#include "documents/DocumentArea.h"
#include "documents/DocumentLinks.h"
#include "documents/DynamicSplitter.h"
#include "documents/SlateFrame.h"
#include "documents/SourceDoc.h"
#include "editor/EditorRuler.h"
#include "editor/EditorSettings.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QTest>

using namespace Qt::StringLiterals;

// Split panes on one document: where a new pane starts, the margin of a
// second column, and a pane that keeps its first line while another pane
// changes the text above it.

class SplitPaneTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The window takes ownership of the area, so the fixture does not delete m_area itself.
        m_window.setCentralWidget(m_area);
        m_window.resize(900, 700);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        CDocumentLinks links;
        links.documentArea = [area = m_area] { return area; };
        // Set before OpenText, so that the area is on hand while the document and its frame are
        // opened.
        SetDocumentLinks(links);
        m_document = OpenText(NumberedText(300, "pane line "));
        ASSERT_NE(m_document, nullptr);
        m_frame = dynamic_cast<CSlateFrame*>(m_document->FirstFrame());
        ASSERT_NE(m_frame, nullptr);
        ASSERT_NE(m_frame->Splitter(), nullptr);
        Settle();
    }
    void TearDown() override
    {
        // The document is closed while the links and the window still stand; the links are cleared
        // after that, and the base fixture goes last.
        m_document->OnCloseDocument();
        Settle();
        SetDocumentLinks({});
        EditorTest::TearDown();
    }
    // Looks the pane up anew on each call, because removing a column renumbers the panes to its
    // right. Gives null for a pane that is not a CSourceEdit.
    CSourceEdit* Pane(int row, int column) const
    {
        return dynamic_cast<CSourceEdit*>(m_frame->Splitter()->Pane(row, column));
    }

    QMainWindow m_window;
    QMdiArea* m_area = new QMdiArea;
    CSourceDoc* m_document = nullptr;
    CSlateFrame* m_frame = nullptr;
};

TEST_F(SplitPaneTest, ANewRowStartsBelowTheRowsTheFirstPaneKeeps)
{
    CSourceEdit* first = Pane(0, 0);
    ASSERT_NE(first, nullptr);
    first->ScrollTo(20, 0);
    ASSERT_TRUE(m_frame->Splitter()->SplitRow(-1));
    Settle();
    CSourceEdit* second = Pane(1, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(m_document->Views().size(), 2u);
    // pageRows is read after the split, so it is the shortened page: with 12 rows left the first
    // pane shows rows 20 to 31 and the second starts at 32.
    EXPECT_EQ(second->Geometry().firstRow, 20 + first->Geometry().pageRows);
    EXPECT_FALSE(m_frame->Splitter()->SplitRow(-1)); // two rows at most
}

TEST_F(SplitPaneTest, OnlyThePanesOfTheFirstRowCarryTheRuler)
{
    EditorSettings().showRuler = true;
    CSourceEdit* first = Pane(0, 0);
    first->RelayoutView();
    ASSERT_TRUE(m_frame->Splitter()->SplitRow(-1));
    Settle();
    CSourceEdit* second = Pane(1, 0);
    ASSERT_NE(second, nullptr);
    second->RelayoutView(); // as a changed preference relayouts every editor
    EXPECT_NE(first->findChild<CEditorRuler*>(), nullptr);
    EXPECT_EQ(second->findChild<CEditorRuler*>(), nullptr);
}

TEST_F(SplitPaneTest, ASecondColumnShowsNoMarginUntilTheFirstColumnGoes)
{
    CSourceEdit* first = Pane(0, 0);
    first->ScrollTo(30, 0);
    ASSERT_TRUE(m_frame->Splitter()->SplitRow(-1));
    ASSERT_TRUE(m_frame->Splitter()->SplitColumn(-1));
    Settle();
    ASSERT_EQ(m_frame->Splitter()->RowCount(), 2);
    ASSERT_EQ(m_frame->Splitter()->ColumnCount(), 2);
    EXPECT_EQ(m_document->Views().size(), 4u);
    EXPECT_EQ(Pane(0, 1)->Geometry().marginWidth, 0);
    EXPECT_EQ(Pane(1, 1)->Geometry().marginWidth, 0);
    // The new column starts at the row that the pane to its left shows.
    EXPECT_EQ(Pane(0, 1)->Geometry().firstRow, 30);
    EXPECT_GT(Pane(0, 0)->Geometry().marginWidth, 0);
    m_frame->Splitter()->RemoveColumn(0);
    Settle();
    ASSERT_EQ(m_frame->Splitter()->ColumnCount(), 1);
    // Pane(0, 0) is now the pane that stood at (0, 1): it has moved into the first column, gained
    // the margin and kept its first row.
    EXPECT_GT(Pane(0, 0)->Geometry().marginWidth, 0);
    EXPECT_EQ(Pane(0, 0)->Geometry().firstRow, 30);
    EXPECT_EQ(m_document->Views().size(), 2u);
}

TEST_F(SplitPaneTest, AnotherPanesChangeAboveKeepsThisPanesFirstLine)
{
    ASSERT_TRUE(m_frame->Splitter()->SplitRow(-1));
    Settle();
    CSourceEdit* editing = Pane(0, 0);
    CSourceEdit* watching = Pane(1, 0);
    watching->ScrollTo(50, 0);
    // Changes from the first pane: a line at the end, then three at the top.
    const auto insertLine = [&](int line) {
        // Names the first pane as the one editing while the insertion runs; the scope ends with
        // the lambda.
        const CTextModel::CEditingFor editingFor(m_document->TextModel(), editing);
        m_document->TextModel().InsertEmptyLine(line);
    };
    insertLine(m_document->TextModel().LineCount());
    for (int i = 0; i < 3; ++i)
        insertLine(0);
    Settle();
    // The line added at the end shifts nothing above it; the three at the top move row 50 to 53.
    EXPECT_EQ(watching->Geometry().firstRow, 53);
    EXPECT_EQ(watching->GetVisibleLine(watching->Geometry().firstRow)->Text(), u"pane line 50"_s);
    // The whole pane was drawn again.
    EXPECT_TRUE(watching->LastPaintRegion().contains(watching->viewport()->rect().adjusted(0, 0, -1, -1)));
    // Scrolling the pane down itself drops the pin: the next change does not move it.
    watching->ScrollBy(2, 0);
    insertLine(0);
    Settle();
    EXPECT_EQ(watching->GetVisibleLine(watching->Geometry().firstRow)->Text(), u"pane line 51"_s);
}
