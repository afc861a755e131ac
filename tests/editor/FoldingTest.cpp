#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"
#include "editor/EditorClipboardCommands.h"
#include "editor/EditorUndoCommands.h"
#include "editor/RowFolding.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

// Folding and unfolding from the margin's fold column keeps rows and lines
// consistent, and the selection on the same lines.

class FoldingTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_document = OpenText(NumberedText(30, "line "));
        ASSERT_NE(m_document, nullptr);
        // Lines 6 to 12 belong to line 5; lines 8 and 9 to line 7.
        CLineIndex& index = m_document->TextModel().LineIndex();
        index.CollectLines(index.GetLine(5), index.GetLine(12));
        index.CollectLines(index.GetLine(7), index.GetLine(9));
        ExpectIndexConsistent(m_document);
        m_view = MakeView(m_document);
    }
    void ClickFoldBox(int row)
    {
        const QPoint point(6, m_view->RowOrigin(row).y() + m_view->Geometry().lineHeight / 2);
        QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, point);
        QTest::qWait(200); // the next click is not a double click
    }

    CSourceDoc* m_document = nullptr;
    CSourceEdit* m_view = nullptr;
};

TEST_F(FoldingTest, TheFoldBoxFoldsAndUnfoldsAndTheIndexStaysConsistent)
{
    ASSERT_EQ(m_view->LastRow(), 29);
    ClickFoldBox(7);
    EXPECT_EQ(m_view->LastRow(), 27);
    EXPECT_EQ(m_view->RowToLine(8), 10);
    ExpectIndexConsistent(m_document);
    ClickFoldBox(5);
    EXPECT_EQ(m_view->LastRow(), 22);
    EXPECT_EQ(m_view->RowToLine(6), 13);
    ExpectIndexConsistent(m_document);
    // Unfolding the outer line shows its children as they were: line 7 still folded.
    ClickFoldBox(5);
    EXPECT_EQ(m_view->LastRow(), 27);
    EXPECT_FALSE(m_document->TextModel().GetLine(7)->IsExpanded());
    ClickFoldBox(7);
    EXPECT_EQ(m_view->LastRow(), 29);
    ExpectIndexConsistent(m_document);
    // A row without children is not a fold: the click selects the row.
    ClickFoldBox(2);
    EXPECT_EQ(m_view->SelStart(), CRowPos(2, 0));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(3, 0));
}

TEST_F(FoldingTest, TheSelectionStaysOnItsLinesAcrossAFold)
{
    m_view->SetCaret(20, 3, CaretScroll::Keep);
    ClickFoldBox(5);
    EXPECT_EQ(m_view->SelStart(), CRowPos(13, 3));
    EXPECT_EQ(m_view->RowToLine(m_view->SelStart().m_row), 20);
    ClickFoldBox(5);
    EXPECT_EQ(m_view->SelStart(), CRowPos(20, 3));
    // A selection end inside the folded block goes to the folded row's start.
    m_view->SetSelectionRows(CRowPos(2, 1), CRowPos(9, 2));
    ClickFoldBox(5);
    EXPECT_EQ(m_view->SelStart(), CRowPos(2, 1));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(5, 0));
    ExpectIndexConsistent(m_document);
}

TEST_F(FoldingTest, TheSelectedTextIsTheTextOfTheSelectedLinesBelowAFold)
{
    CollapseRow(*m_view, 5);
    m_view->SetSelectionRows(CRowPos(6, 0), CRowPos(7, 4));
    // Row 6 shows line 13 while lines 6 to 12 are folded away; a drag of the
    // selection carries this text, and a move deletes these lines.
    QString text = m_view->SelectedText();
    text.replace(u"\r\n"_s, u"\n"_s);
    EXPECT_EQ(text, u"line 13\nline"_s);
}

TEST_F(FoldingTest, SelectingAHiddenLineUnfoldsItsBlock)
{
    ClickFoldBox(5);
    ASSERT_EQ(m_view->LineToRow(8), -1);
    m_view->SelectLine(9); // line 8, inside both folds
    EXPECT_TRUE(m_document->TextModel().GetLine(5)->IsExpanded());
    EXPECT_TRUE(m_document->TextModel().GetLine(7)->IsExpanded());
    EXPECT_EQ(m_view->SelStart(), CRowPos(8, 0));
    EXPECT_EQ(m_view->SelEnd(), CRowPos(9, 0));
    ExpectIndexConsistent(m_document);
}

TEST_F(FoldingTest, TextEndingInALineBreakPastedIntoAFoldedParentLeavesItsFoldOnThePartAfterTheBreak)
{
    CollapseRow(*m_view, 7);
    m_view->SetCaretLine(7, 4, CaretScroll::Keep);
    QGuiApplication::clipboard()->setText(QStringLiteral("X\n"));
    CEditorClipboardCommands(*m_view).Paste();
    EXPECT_EQ(m_document->TextModel().GetLine(7)->Text(), QStringLiteral("lineX"));
    EXPECT_EQ(m_document->TextModel().GetLine(8)->Text(), QStringLiteral(" 7"));
    EXPECT_FALSE(m_document->TextModel().GetLine(7)->HasChildren());
    const CTextLine* parent = m_document->TextModel().GetLine(8);
    ASSERT_TRUE(parent->HasChildren());
    EXPECT_FALSE(parent->IsExpanded());
    EXPECT_EQ(parent->LastChild()->LineNumber(), 10);
    // The caret stands after the pasted text, on a shown line.
    EXPECT_EQ(m_view->GetSelStartLinePos(), CTextPos(8, 0));
    EXPECT_EQ(m_view->LineToRow(8), 8);
    ExpectIndexConsistent(m_document);
    CEditorUndoCommands(*m_view).Undo();
    EXPECT_EQ(m_document->TextModel().GetLine(7)->Text(), QStringLiteral("line 7"));
    EXPECT_EQ(m_document->TextModel().GetLine(8)->Text(), QStringLiteral("line 8"));
    ExpectIndexConsistent(m_document);
}

TEST_F(FoldingTest, LinesPastedAfterTheTextOfAFoldedParentGoIntoItsFoldAndTheCaretStaysOnTheParent)
{
    // The lines after a folded parent's text are its hidden children, so the
    // new lines of a paste there join them whether or not the clipboard
    // carried a fold shape: the fold stays folded, and the caret waits at the
    // end of the parent's shown line instead of in the hidden pasted end.
    struct Case {
        int column;
        bool copiedWithShape;
        const char16_t* parent;
        const char16_t* firstChild;
    };
    const Case cases[] = {
        { 6, true, u"line 5 7", u"line" },
        { 6, false, u"line 5 7", u"line" },
        { 4, true, u"line 7", u"line 5" },
        { 4, false, u"line 7", u"line 5" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << "column " << c.column << (c.copiedWithShape ? " shaped" : " plain"));
        TearDown();
        SetUp();
        if (c.copiedWithShape) {
            // Line 8 is a child of line 7: the copy carries that nesting.
            m_view->SelectRange(CTextPos(7, 4), CTextPos(8, 4));
            CEditorClipboardCommands(*m_view).Copy();
        } else {
            QGuiApplication::clipboard()->setText(QStringLiteral(" 7\nline"));
        }
        CollapseRow(*m_view, 5);
        m_view->SetCaretLine(5, c.column, CaretScroll::Keep);
        const int rows = m_view->LastRow();
        CEditorClipboardCommands(*m_view).Paste();
        const CTextLine* parent = m_document->TextModel().GetLine(5);
        EXPECT_EQ(parent->Text(), QString::fromUtf16(c.parent));
        EXPECT_EQ(m_document->TextModel().GetLine(6)->Text(), QString::fromUtf16(c.firstChild));
        EXPECT_EQ(m_document->TextModel().GetLine(6)->Parent(), parent);
        EXPECT_FALSE(parent->IsExpanded());
        EXPECT_EQ(m_view->LastRow(), rows);
        EXPECT_EQ(m_view->GetSelStartLinePos(), CTextPos(5, parent->Length()));
        EXPECT_FALSE(m_view->HasSelection());
        ExpectIndexConsistent(m_document);

        CEditorUndoCommands(*m_view).Undo();
        EXPECT_EQ(parent->Text(), QStringLiteral("line 5"));
        EXPECT_EQ(m_document->TextModel().GetLine(6)->Text(), QStringLiteral("line 6"));
        EXPECT_FALSE(parent->IsExpanded());
        EXPECT_EQ(m_view->GetSelStartLinePos(), CTextPos(5, c.column));
        ExpectIndexConsistent(m_document);

        CEditorUndoCommands(*m_view).Redo();
        EXPECT_EQ(parent->Text(), QString::fromUtf16(c.parent));
        EXPECT_EQ(m_view->GetSelStartLinePos(), CTextPos(5, parent->Length()));
        ExpectIndexConsistent(m_document);
    }
}
