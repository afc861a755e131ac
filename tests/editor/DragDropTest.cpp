// Text dragged within a view and dropped in from elsewhere, through the
// view's drop target as the drag loop drives it: the drop caret, the
// refusal of a drop onto the dragged selection, copy and move as one undo
// step each, and a document that may not change.

#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"
#include "editor/EditClipboard.h"
#include "editor/EditorDragDrop.h"
#include "editor/EditorUndoCommands.h"
#include "text/TextLine.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

std::string SelectionOf(const CSourceEdit& view)
{
    const CTextPos start = view.GetSelStartLinePos(), end = view.GetSelEndLinePos();
    return u"%1:%2-%3:%4"_s.arg(start.m_line).arg(start.m_char).arg(end.m_line).arg(end.m_char).toStdString();
}

class DragDropTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        m_document = OpenText("alpha beta gamma\nsecond line\nthird\n");
        ASSERT_NE(m_document, nullptr);
        m_view = MakeView(m_document);
    }
    // Drags `data` over the view to (row, x) and answers what the view took.
    Qt::DropAction DragTo(const QMimeData& data, int row, int x, Qt::KeyboardModifiers modifiers = {},
        Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction)
    {
        const QPointF point = PointAt(*m_view, row, x);
        QDragEnterEvent enter(point.toPoint(), offered, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(m_view->viewport(), &enter);
        if (!enter.isAccepted())
            return Qt::IgnoreAction;
        QDragMoveEvent move(point.toPoint(), offered, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(m_view->viewport(), &move);
        return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
    }
    Qt::DropAction Drop(const QMimeData& data, int row, int x, Qt::KeyboardModifiers modifiers = {},
        Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction)
    {
        if (DragTo(data, row, x, modifiers, offered) == Qt::IgnoreAction)
            return Qt::IgnoreAction;
        QDropEvent drop(PointAt(*m_view, row, x), offered, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(m_view->viewport(), &drop);
        EXPECT_FALSE(m_view->DropCaret().has_value());
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    // The distance of a character from the row's start, as PointAt takes it.
    int XOf(int row, int character) const
    {
        return m_view->RowCharToPoint(CRowPos(row, character)).x() - m_view->RowOrigin(row).x();
    }

    CSourceDoc* m_document = nullptr;
    CSourceEdit* m_view = nullptr;
};

} // namespace

TEST_F(DragDropTest, TextFromAnotherProgramGoesInAtTheDropCaretAndOneUndoTakesItOut)
{
    QMimeData data;
    data.setText(u"new\r\ntext "_s);
    // Over the text the drop caret follows the pointer; leaving hides it.
    EXPECT_EQ(DragTo(data, 1, XOf(1, 7) + 1), Qt::MoveAction);
    ASSERT_TRUE(m_view->DropCaret().has_value());
    EXPECT_EQ(*m_view->DropCaret(), CRowPos(1, 7));
    QDragLeaveEvent leave;
    QApplication::sendEvent(m_view->viewport(), &leave);
    EXPECT_FALSE(m_view->DropCaret().has_value());

    // A source that only lets go of a copy gets a copy.
    EXPECT_EQ(Drop(data, 1, XOf(1, 7) + 1, {}, Qt::CopyAction), Qt::CopyAction);
    EXPECT_EQ(DocumentLines(m_view->Document()), u"alpha beta gamma\nsecond new\ntext line\nthird"_s);
    EXPECT_EQ(SelectionOf(*m_view), "1:7-2:5");
    CEditorUndoCommands(*m_view).Undo();
    EXPECT_EQ(DocumentLines(m_view->Document()), u"alpha beta gamma\nsecond line\nthird"_s);
    ExpectIndexConsistent(m_document);

    // Files dragged from a file manager are left to the main window; things
    // that are not text are refused.
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(u"/tmp/some file.txt"_s) });
    EXPECT_EQ(DragTo(files, 0, XOf(0, 1)), Qt::IgnoreAction);
    QMimeData picture;
    picture.setData(u"image/png"_s, QByteArray("\x89PNG", 4));
    EXPECT_EQ(DragTo(picture, 0, XOf(0, 1)), Qt::IgnoreAction);
    EXPECT_FALSE(m_view->DropCaret().has_value());
}

TEST_F(DragDropTest, TheSelectionDraggedWithinTheViewMovesOrCopiesAsOneStep)
{
    QMimeData beta;
    beta.setText(u"beta "_s);
    const auto dragSelection = [&] {
        m_view->SetSelectionLines(CTextPos(0, 6), CTextPos(0, 11)); // "beta "
        CEditorDragDrop(*m_view).Begin(CRowPos(0, 7));
    };

    // Dropped onto itself: refused, nothing changes, no caret is shown there.
    dragSelection();
    EXPECT_EQ(DragTo(beta, 0, XOf(0, 8)), Qt::MoveAction);
    EXPECT_FALSE(m_view->DropCaret().has_value());
    EXPECT_EQ(Drop(beta, 0, XOf(0, 8)), Qt::IgnoreAction);
    CEditorDragDrop(*m_view).Finish(Qt::IgnoreAction);
    EXPECT_EQ(DocumentLines(m_view->Document()), u"alpha beta gamma\nsecond line\nthird"_s);

    // Moved to the start of the third line: one step, undone in one; the
    // status bar follows the moved text.
    CMainFrameRecorder frame;
    dragSelection();
    EXPECT_EQ(Drop(beta, 2, XOf(2, 0)), Qt::MoveAction);
    CEditorDragDrop(*m_view).Finish(Qt::MoveAction);
    EXPECT_EQ(DocumentLines(m_view->Document()), u"alpha gamma\nsecond line\nbeta third"_s);
    EXPECT_EQ(SelectionOf(*m_view), "2:0-2:5");
    Settle();
    EXPECT_EQ(frame.caretPosition, QPoint(1, 3));
    CEditorUndoCommands(*m_view).Undo();
    EXPECT_EQ(DocumentLines(m_view->Document()), u"alpha beta gamma\nsecond line\nthird"_s);

    // With Ctrl held a copy goes in and is selected; the original stays.
    dragSelection();
    EXPECT_EQ(Drop(beta, 1, XOf(1, 0), Qt::ControlModifier), Qt::CopyAction);
    CEditorDragDrop(*m_view).Finish(Qt::CopyAction);
    EXPECT_EQ(DocumentLines(m_view->Document()), u"alpha beta gamma\nbeta second line\nthird"_s);
    EXPECT_EQ(SelectionOf(*m_view), "1:0-1:5");
    Settle();
    EXPECT_EQ(frame.caretPosition, QPoint(1, 2));
    CEditorUndoCommands(*m_view).Undo();

    // Moved into another window: the text goes from here.
    dragSelection();
    CEditorDragDrop(*m_view).Finish(Qt::MoveAction);
    EXPECT_EQ(DocumentLines(m_view->Document()), u"alpha gamma\nsecond line\nthird"_s);
    CEditorUndoCommands(*m_view).Undo();
    EXPECT_EQ(DocumentLines(m_view->Document()), u"alpha beta gamma\nsecond line\nthird"_s);
    ExpectIndexConsistent(m_document);
}

TEST_F(DragDropTest, ADocumentThatMayNotChangeTakesNoDrop)
{
    m_document->SetEditingAllowed(false);
    QMimeData data;
    data.setText(u"x"_s);
    EXPECT_EQ(Drop(data, 0, XOf(0, 1)), Qt::IgnoreAction);
    EXPECT_FALSE(m_view->DropCaret().has_value());
    // Its own selection dragged into another window stays where it is.
    m_view->SetSelectionLines(CTextPos(0, 0), CTextPos(0, 5));
    CEditorDragDrop(*m_view).Begin(CRowPos(0, 1));
    CEditorDragDrop(*m_view).Finish(Qt::MoveAction);
    EXPECT_EQ(DocumentLines(m_view->Document()), u"alpha beta gamma\nsecond line\nthird"_s);
    m_document->SetEditingAllowed(true);
}

TEST_F(DragDropTest, FiftyMegabytesDroppedLandWholeAndOneUndoTakesThemOut)
{
    // About 50 MB of lines from another program, with Windows line ends.
    constexpr qsizetype Bytes = 50LL * 1024 * 1024;
    const auto lineOf
        = [](int i) { return u"dropped line %1 with some text to carry"_s.arg(i, 7, 10, QChar(u'0')); };
    QString payload;
    payload.reserve(Bytes + 64);
    int lines = 0;
    while (payload.size() < Bytes)
        payload += lineOf(lines++) + u"\r\n"_s;
    payload += u"last"_s;
    QMimeData data;
    data.setText(payload);
    payload.clear();

    const QString before = DocumentLines(m_document);
    ASSERT_EQ(Drop(data, 1, XOf(1, 7) + 1, {}, Qt::CopyAction), Qt::CopyAction);
    ASSERT_EQ(m_document->TextModel().LineCount(), 3 + lines);
    // Every dropped line arrives, in order, nothing cut or joined.
    EXPECT_EQ(m_document->TextModel().GetLine(1)->Text(), u"second "_s + lineOf(0));
    int wrong = 0;
    for (int i = 1; i < lines; ++i)
        wrong += m_document->TextModel().GetLine(1 + i)->Text() != lineOf(i);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(m_document->TextModel().GetLine(1 + lines)->Text(), u"lastline"_s);
    EXPECT_EQ(m_document->TextModel().GetLine(2 + lines)->Text(), u"third"_s);
    EXPECT_EQ(SelectionOf(*m_view), u"1:7-%1:4"_s.arg(1 + lines).toStdString());
    ExpectIndexConsistent(m_document);

    CEditorUndoCommands(*m_view).Undo();
    EXPECT_EQ(DocumentLines(m_document), before);
    ExpectIndexConsistent(m_document);
}

TEST(CrLfToLf, OnlyCarriageReturnLineFeedPairsChange)
{
    const struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        { u"", u"" },
        { u"no breaks", u"no breaks" },
        { u"a\r\nb\r\n", u"a\nb\n" },
        { u"a\r\r\nb", u"a\r\nb" },
        { u"a\n\rb\r", u"a\n\rb\r" },
        { u"\r\n\r\n\n", u"\n\n\n" },
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf16(c.in);
        CrLfToLf(text);
        EXPECT_EQ(text, QString::fromUtf16(c.out)) << QString::fromUtf16(c.in).toStdString();
    }
}
