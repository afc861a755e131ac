#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/DocumentUndo.h"
#include "editor/LineUndo.h"
#include "editor/TextReplace.h"
#include "editor/TypingUndo.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;

// The document owns its text: it is edited with no view at all, and the
// views of it follow whatever edits it, through its client interface.

namespace {

// The whole viewport, as a paint region must cover it when everything was drawn again.
QRect WholeViewport(const CSourceEdit& view)
{
    return view.viewport()->rect().adjusted(0, 0, -1, -1);
}

} // namespace

TEST_F(EditorTest, ADocumentIsEditedWithNoView)
{
    CSourceDoc* document = OpenText("alpha\nbeta\ngamma\n");
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->Views().empty());
    EXPECT_EQ(document->TextModel().InsertText(u"one\ntwo", CTextPos(1, 2)), CTextPos(2, 3));
    EXPECT_EQ(DocumentLines(document).toStdString(), "alpha\nbeone\ntwota\ngamma");
    EXPECT_TRUE(document->IsModified());
    document->TextModel().DeleteRange(CTextPos(0, 3), CTextPos(2, 2));
    EXPECT_EQ(DocumentLines(document).toStdString(), "alpota\ngamma");
    ASSERT_NE(document->TextModel().InsertEmptyLine(1), nullptr);
    document->TextModel().InsertInLine(CTextPos(1, 0), u"if (x)");
    EXPECT_TRUE(document->TextModel().SetLineIndentLevel(2, 2).has_value());
    EXPECT_EQ(document->TextModel().IndentLevelOf(2), 2);
    document->TextModel().DeleteLines(0, 0);
    EXPECT_EQ(DocumentLines(document).replace(u'\t', u"<tab>"_s).toStdString(), "if (x)\n<tab><tab>gamma");
    ExpectIndexConsistent(document);
}

TEST_F(EditorTest, UndoRecordsRunOnADocumentWithNoView)
{
    CSourceDoc* document = OpenText("alpha\nbeta\ngamma\n");
    ASSERT_NE(document, nullptr);
    const QString loaded = DocumentLines(document);
    EXPECT_TRUE(PushAndDo(document->TextModel(),
        std::make_unique<CReplaceUndo>(1, CTextPos(0, 2), CTextPos(1, 2), u"one\ntwo"_s)));
    EXPECT_TRUE(PushAndDo(document->TextModel(), std::make_unique<CNewLineUndo>(CTextPos(2, 0))));
    EXPECT_TRUE(PushAndDo(document->TextModel(), std::make_unique<CIndentLineUndo>(3, 1)));
    const QString edited = DocumentLines(document);
    EXPECT_EQ(edited.toStdString(), "alone\ntwota\n\n\tgamma");
    EXPECT_TRUE(document->IsModified());
    while (UndoLastStep(document->TextModel())) { }
    EXPECT_EQ(DocumentLines(document).toStdString(), loaded.toStdString());
    EXPECT_FALSE(document->IsModified());
    while (RedoNextStep(document->TextModel())) { }
    EXPECT_EQ(DocumentLines(document).toStdString(), edited.toStdString());
    EXPECT_EQ(document->TextModel().History().UndoCount(), 3);
    ExpectIndexConsistent(document);
}

TEST_F(EditorTest, ReplaceAllRunsOnADocumentWithNoView)
{
    CSourceDoc* document = OpenText("cat dog\ncat\nconcat cat\n");
    ASSERT_NE(document, nullptr);
    const QString loaded = DocumentLines(document);
    const CReplaceQuery query { { u"cat"_s, CSearchOptions { .matchCase = true, .wholeWord = true } },
        u"bird"_s };
    CTextReplace replace(document->TextModel(), CTextSearch(document->TextModel().LineIndex()), query);
    const CTextReplace::CResult result = replace.ReplaceAll({});
    EXPECT_EQ(result.count, 3);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(DocumentLines(document).toStdString(), "bird dog\nbird\nconcat bird");
    // One undo step takes the whole Replace All back.
    EXPECT_EQ(document->TextModel().History().UndoCount(), 1);
    EXPECT_TRUE(UndoLastStep(document->TextModel()));
    EXPECT_EQ(DocumentLines(document).toStdString(), loaded.toStdString());
    EXPECT_FALSE(document->IsModified());
}

TEST_F(EditorTest, TwoViewsFollowADocumentEditedWithNoView)
{
    CSourceDoc* document = OpenText(NumberedText(100, "line "));
    ASSERT_NE(document, nullptr);
    CSourceEdit* top = MakeView(document);
    CSourceEdit* scrolled = MakeView(document);
    scrolled->ScrollTo(50, 0);
    scrolled->SetCaretLine(60, 2, CaretScroll::Keep);
    Settle();
    // A change below both first lines: nothing moves, both views hear of it.
    document->TextModel().InsertInLine(CTextPos(98, 0), u">>");
    Settle();
    for (CSourceEdit* view : { top, scrolled })
        EXPECT_EQ(view->GetLine(98)->Text(), u">>line 98"_s);
    EXPECT_EQ(top->Geometry().firstRow, 0);
    EXPECT_EQ(scrolled->Geometry().firstRow, 50);

    // Two lines come in at the top (the first line is split at its start):
    // each view keeps showing its first line, laid out for the longer
    // document and drawn again whole.
    document->TextModel().InsertText(u"new one\nnew two\n", CTextPos(0, 0));
    Settle();
    for (CSourceEdit* view : { top, scrolled }) {
        EXPECT_EQ(view->LastRow(), 101);
        EXPECT_TRUE(view->LastPaintRegion().contains(WholeViewport(*view)));
    }
    EXPECT_EQ(top->Geometry().firstRow, 0);
    EXPECT_EQ(scrolled->Geometry().firstRow, 52);
    EXPECT_EQ(scrolled->GetVisibleLine(scrolled->Geometry().firstRow)->Text(), u"line 50"_s);

    // Lines fold away above the scrolled view's first line: it still shows it.
    CTextLine* parent = document->TextModel().GetLine(12);
    document->TextModel().LineIndex().CollectLines(parent, document->TextModel().GetLine(22));
    document->TextModel().CollapseRow(12);
    Settle();
    for (CSourceEdit* view : { top, scrolled })
        EXPECT_EQ(view->LastRow(), 91);
    EXPECT_EQ(scrolled->Geometry().firstRow, 42);
    EXPECT_EQ(scrolled->GetVisibleLine(scrolled->Geometry().firstRow)->Text(), u"line 50"_s);

    // The text the scrolled view's caret stood in goes: the caret stays inside the text.
    document->TextModel().DeleteRange(CTextPos(30, 0), CTextPos(101, 0));
    Settle();
    for (CSourceEdit* view : { top, scrolled }) {
        EXPECT_EQ(view->LastLine(), 30);
        EXPECT_LE(view->SelStart().m_row, view->LastRow());
        EXPECT_LE(view->SelStart().m_char, view->GetVisibleLine(view->SelStart().m_row)->Length());
    }
    ExpectIndexConsistent(document);
}

TEST_F(EditorTest, AppendingAtTheEndChangesTheTextAsInsertingThereWould)
{
    // Text appended in one run after a top-level last line (below a fold or
    // not), or line by line after a line inside a fold, against the general
    // insert at the end of a twin document: text, rows, fold states, the
    // answered end, what a view shows and the refusal of a locked document.
    struct Case {
        QByteArray start;
        int foldFirst; // the lines foldFirst..foldLast are gathered and folded (-1: none)
        int foldLast;
        QString text;
        bool locked;
    };
    const Case cases[] = {
        { "one\ntwo", -1, -1, u"\tmore\r\nlines\n\rand\u20ac\r"_s, false },
        { "one\ntwo\n", -1, -1, u"x\n"_s, false },
        { "a\nb\nc\nd\ne", 1, 2, u"after\nthe fold"_s, false },
        { "a\nb\nc\nd\ne", 2, 4, u"inside\nthe fold\n"_s, false },
        { "a\nb", -1, -1, u"no\nchange"_s, true },
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ++number;
        CSourceDoc* appended = OpenText(c.start, u"appended%1.txt"_s.arg(number));
        CSourceDoc* inserted = OpenText(c.start, u"inserted%1.txt"_s.arg(number));
        ASSERT_TRUE(appended && inserted);
        for (CSourceDoc* document : { appended, inserted }) {
            if (c.foldFirst >= 0) {
                document->TextModel().LineIndex().CollectLines(
                    document->TextModel().GetLine(c.foldFirst), document->TextModel().GetLine(c.foldLast));
                document->TextModel().CollapseRow(c.foldFirst);
            }
            document->SetEditingAllowed(!c.locked);
        }
        CSourceEdit* view = MakeView(appended);
        const int last = inserted->TextModel().LineCount() - 1;
        const CTextPos end = inserted->TextModel().InsertText(c.text,
            { last, inserted->TextModel().GetLine(last)->Length() }, nullptr, nullptr, Repaint::Yes,
            InsertedTabs::Keep);
        EXPECT_EQ(appended->TextModel().AppendRemovedText(c.text, AppendedLineValue::Length), end);
        Settle();
        EXPECT_EQ(DocumentLines(appended), DocumentLines(inserted));
        EXPECT_EQ(appended->TextModel().LineIndex().LastRow(), inserted->TextModel().LineIndex().LastRow());
        EXPECT_EQ(view->LastRow(), inserted->TextModel().LineIndex().LastRow());
        for (int line = 0; line < inserted->TextModel().LineCount(); ++line) {
            EXPECT_EQ(appended->TextModel().GetLine(line)->IsExpanded(),
                inserted->TextModel().GetLine(line)->IsExpanded());
            EXPECT_EQ(appended->TextModel().GetLine(line)->GetDepth(),
                inserted->TextModel().GetLine(line)->GetDepth());
            // The lines the text brought hold their lengths, either way of appending.
            const CTextLine* text = appended->TextModel().GetLine(line);
            EXPECT_EQ(text->ClientData(), line > last ? quint32(text->Length()) : 0u) << line;
        }
        EXPECT_EQ(appended->IsModified(), inserted->IsModified());
        ExpectIndexConsistent(appended);
    }
}
