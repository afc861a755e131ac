/*
 * Sets a caret or selection, sends keys through Press and checks where the selection starts and
 * ends. Key presses in a test build on each other: the anchor of a selection and the column that
 * Up and Down aim for carry over from one press to the next, so their order matters. Positions are
 * a row and a character from 0, where a character is one UTF-16 unit and a surrogate pair takes
 * two.
 */
#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The keys that move the caret and the selection.

namespace {

// Sends separate full clicks, so each press starts from the selection the one before left.
void Press(CSourceEdit& view, Qt::Key key, Qt::KeyboardModifiers modifiers = {}, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(&view, key, modifiers);
}

} // namespace

// The anchor is (2,3). Two presses down put the moving end on row 4; three up take it over rows 3
// and 2 to row 1, past the anchor.
TEST_F(EditorTest, ShiftDownTwiceThenShiftUpThriceTurnsTheSelectionOverItsAnchor)
{
    CSourceDoc* document = OpenText("alpha\nbravo\ncharlie\ndelta\necho\n");
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    view->SetCaret(2, 3, CaretScroll::Keep);
    Press(*view, Qt::Key_Down, Qt::ShiftModifier, 2);
    EXPECT_EQ(view->SelStart(), CRowPos(2, 3));
    EXPECT_EQ(view->SelEnd(), CRowPos(4, 3));
    Press(*view, Qt::Key_Up, Qt::ShiftModifier, 3);
    EXPECT_EQ(view->SelStart(), CRowPos(1, 3));
    EXPECT_EQ(view->SelEnd(), CRowPos(2, 3));
    // The start is now the end that moves, while the anchor has become the selection's end.
    EXPECT_FALSE(view->Selection().endIsMoving);
    // A plain key collapses it: Left goes to the old start.
    Press(*view, Qt::Key_Left);
    EXPECT_FALSE(view->HasSelection());
    EXPECT_EQ(view->SelStart(), CRowPos(1, 3));
}

TEST_F(EditorTest, UpAndDownKeepTheColumnThroughShortLinesAndOtherKeysForgetIt)
{
    CSourceDoc* document = OpenText("a long first line\nab\n\tlonger line here\nx\n");
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    view->SetTabWidths(4, 4);
    view->SetCaret(0, 9, CaretScroll::Keep);
    Press(*view, Qt::Key_Down);
    // "ab" has no column 9, so the caret stands at its end, but 9 is still what the next Down aims
    // for.
    EXPECT_EQ(view->SelStart(), CRowPos(1, 2));
    Press(*view, Qt::Key_Down);
    // Column 9 on a line that starts with a tab (4 columns): character 6.
    EXPECT_EQ(view->SelStart(), CRowPos(2, 6));
    Press(*view, Qt::Key_Up, {}, 2);
    EXPECT_EQ(view->SelStart(), CRowPos(0, 9));
    Press(*view, Qt::Key_Down);
    // The caret is already at the end of "ab" and does not move, yet End makes column 2 the new
    // aim, so Up lands on 2 and not on 9.
    Press(*view, Qt::Key_End);
    Press(*view, Qt::Key_Up);
    EXPECT_EQ(view->SelStart(), CRowPos(0, 2));
}

TEST_F(EditorTest, ArrowsStepOverSurrogatePairsAndCombiningMarks)
{
    CSourceDoc* document = OpenText(u"a\U0001F600e\u0301b\nnext\n"_s.toUtf8());
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    // The pair fills 1 to 3 and the e with its combining mark 3 to 5, so 2 and 4 are never stops.
    const std::vector<int> stops = { 0, 1, 3, 5, 6 };
    for (std::size_t i = 1; i < stops.size(); ++i) {
        Press(*view, Qt::Key_Right);
        EXPECT_EQ(view->SelStart(), CRowPos(0, stops[i]));
    }
    Press(*view, Qt::Key_Right);
    EXPECT_EQ(view->SelStart(), CRowPos(1, 0));
    // Goes from the start of row 1 back to the end of row 0, which is the first stop the loop
    // expects.
    Press(*view, Qt::Key_Left);
    for (std::size_t i = stops.size() - 1; i > 0; --i) {
        EXPECT_EQ(view->SelStart(), CRowPos(0, stops[i]));
        Press(*view, Qt::Key_Left);
    }
    EXPECT_EQ(view->SelStart(), CRowPos(0, 0));
    // Selecting by Shift+Right takes the pair whole.
    Press(*view, Qt::Key_Right);
    Press(*view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view->SelStart(), CRowPos(0, 1));
    EXPECT_EQ(view->SelEnd(), CRowPos(0, 3));
    // A caret asked for inside the pair stands before it.
    view->SetCaret(0, 2, CaretScroll::Keep);
    EXPECT_EQ(view->SelStart(), CRowPos(0, 1));
}

TEST_F(EditorTest, HomeEndAndTheDocumentKeys)
{
    QByteArray text;
    for (int i = 0; i < 200; ++i)
        text += "    indented line " + QByteArray::number(i) + "\n";
    // Row 3 is four blanks, "indented line " with 14 characters and one digit: 19 in all. Row 199
    // has three digits, hence 21.
    CSourceDoc* document = OpenText(text);
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    view->SetCaret(3, 10, CaretScroll::Keep);
    // The first Home goes to the first character after the blanks, the second to the row's real
    // start.
    Press(*view, Qt::Key_Home);
    EXPECT_EQ(view->SelStart(), CRowPos(3, 4));
    Press(*view, Qt::Key_Home);
    EXPECT_EQ(view->SelStart(), CRowPos(3, 0));
    Press(*view, Qt::Key_End);
    EXPECT_EQ(view->SelStart(), CRowPos(3, 19));
    Press(*view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->SelStart(), CRowPos(199, 21));
    // The last row must have been scrolled into view, not only given the caret.
    EXPECT_LE(view->Geometry().firstRow, 199);
    EXPECT_GE(view->Geometry().firstRow + view->Geometry().pageRows, 199);
    Press(*view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view->SelStart(), CRowPos(0, 0));
    EXPECT_EQ(view->Geometry().firstRow, 0);
    // From the top, one page moves the caret and the first visible row by the same number of rows.
    Press(*view, Qt::Key_PageDown);
    EXPECT_EQ(view->SelStart().m_row, view->Geometry().pageRows);
    EXPECT_EQ(view->Geometry().firstRow, view->Geometry().pageRows);
    Press(*view, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(view->SelStart().m_char, 4);
    Press(*view, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->SelEnd(), CRowPos(199, 21));
}

// Go to Line selects a whole line, up to the start of the next row: End and
// typing then belong to that line, not to the row the selection ends on.
TEST_F(EditorTest, EndAfterASelectionEndingAtALaterRowStartGoesToTheRowBefore)
{
    CSourceDoc* document = OpenText("zero\none\ntwo two\nthree\nfour\n");
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    // A selection from (1,2) to (3,0) takes nothing of row 3, so End goes to (2,7), the end of
    // "two two". One ending at (3,2) does reach into row 3 and goes to its end, (3,5).
    const struct {
        CRowPos from;
        CRowPos to;
        CRowPos caret;
        const char* why;
    } cases[] = {
        { { 2, 0 }, { 3, 0 }, { 2, 7 }, "a whole line, as Go to Line selects it" },
        { { 1, 2 }, { 3, 0 }, { 2, 7 }, "over several rows, ending at a row start" },
        { { 1, 2 }, { 3, 2 }, { 3, 5 }, "ending inside a row: that row's end" },
        { { 2, 3 }, { 2, 3 }, { 2, 7 }, "no selection: the caret's row" },
        { { 4, 0 }, { 4, 4 }, { 4, 4 }, "ending at the last row's end" },
    };
    for (const auto& c : cases) {
        view->SetSelectionRows(c.from, c.to);
        Press(*view, Qt::Key_End);
        EXPECT_FALSE(view->HasSelection()) << c.why;
        EXPECT_EQ(view->SelStart(), c.caret) << c.why;
    }

    view->SelectLine(3);
    ASSERT_EQ(view->SelEnd(), CRowPos(3, 0));
    Press(*view, Qt::Key_End);
    QTest::keyClicks(view, u"!"_s);
    EXPECT_EQ(DocumentLines(document), u"zero\none\ntwo two!\nthree\nfour"_s);
}
