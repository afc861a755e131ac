// The column ruler of the source editor, as "Show Ruler" switches it: where
// it stands, which font it takes, and that its columns follow the text's.

#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"
#include "editor/EditorRuler.h"
#include "editor/EditorSettings.h"

#include <QScrollBar>

namespace {

CEditorRuler* RulerOf(const CSourceEdit& view)
{
    return view.findChild<CEditorRuler*>(QStringLiteral("RulerBar"));
}

} // namespace

TEST_F(EditorTest, ShowRulerAttachesTheRulerAboveTheTextAndTakesItAwayAgain)
{
    CSourceEdit* view = MakeView(OpenText(NumberedText(50, QByteArray(200, 'w'))));
    ASSERT_NE(view, nullptr);
    const QRect textArea = view->viewport()->geometry();
    EXPECT_EQ(RulerOf(*view), nullptr) << "off by default";

    EditorSettings().showRuler = true;
    view->RelayoutView();
    CEditorRuler* ruler = RulerOf(*view);
    ASSERT_NE(ruler, nullptr);
    EXPECT_TRUE(ruler->isVisible());
    EXPECT_EQ(ruler->font(), view->ViewFont()) << "the ruler takes the editor font";
    // The ruler takes a band above the text; the text area keeps its left and width.
    EXPECT_EQ(ruler->geometry().bottom() + 1, view->viewport()->geometry().top());
    EXPECT_EQ(ruler->geometry().top(), textArea.top());
    EXPECT_EQ(ruler->width(), view->viewport()->width());
    EXPECT_EQ(view->viewport()->height(), textArea.height() - ruler->height());
    // Rows still fill the smaller text area exactly.
    EXPECT_EQ(view->Geometry().pageRows,
        (view->viewport()->height() - view->Geometry().topMargin) / view->Geometry().lineHeight);

    // A second relayout keeps the one ruler.
    view->RelayoutView();
    EXPECT_EQ(view->findChildren<CEditorRuler*>().size(), 1);

    EditorSettings().showRuler = false;
    view->RelayoutView();
    EXPECT_EQ(RulerOf(*view), nullptr);
    EXPECT_EQ(view->viewport()->geometry(), textArea) << "the text area gets its band back";
}

TEST_F(EditorTest, TheRulersColumnsStayUnderTheTextsColumnsWhenItScrolls)
{
    EditorSettings().showRuler = true;
    CSourceEdit* view = MakeView(OpenText(NumberedText(50, QByteArray(300, 'w'))));
    CEditorRuler* ruler = RulerOf(*view);
    ASSERT_NE(ruler, nullptr);
    const CViewGeometry& geometry = view->Geometry();
    for (int firstColumn : { 0, 7, 40 }) {
        SCOPED_TRACE(firstColumn);
        view->horizontalScrollBar()->setValue(firstColumn);
        Settle();
        ASSERT_EQ(geometry.firstColumn, firstColumn);
        // Column c of the ruler lies where the caret stands before character c of a line.
        for (int column : { firstColumn, firstColumn + 3, firstColumn + 25 })
            EXPECT_EQ(
                ruler->ColumnX(column), geometry.marginWidth + (column - firstColumn) * geometry.charWidth);
    }
}
