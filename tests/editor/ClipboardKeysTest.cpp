/*
 * Checks what the editor puts on the clipboard, what it accepts from there, and what the edit keys
 * do to a small text. The clipboard tests load or clear the system clipboard, run a command
 * through its command class or its id, and compare the text, and where it matters the caret, the
 * undo history or the command's enabled state. The clipboard is shared by the whole application,
 * so each of them sets its content before it pastes. Two helpers, FoldShapeForText and
 * HtmlFormatText, are also called directly with damaged data.
 */
#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/EditClipboard.h"
#include "editor/EditorClipboardCommands.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorIndentCommands.h"
#include "editor/EditorUndoCommands.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

// Cut, copy and paste through the system clipboard between views and with
// other programs' data, and the edit keys as a table of before and after.

class ClipboardKeysTest : public EditorTest { };

TEST_F(ClipboardKeysTest, CopiedLinesPasteIntoAnotherDocumentAndPlainTextPeersSeeLineFeeds)
{
    CSourceDoc* from = OpenText("one\ntwo\nthree\n", u"from.txt"_s);
    CSourceDoc* to = OpenText("[]\n", u"to.txt"_s);
    ASSERT_TRUE(from && to);
    CSourceEdit* source = MakeView(from);
    CSourceEdit* target = MakeView(to);
    // Starts and ends inside a line, so the copy holds two partial lines around a whole one and no
    // line feed at its end.
    source->SelectRange(CTextPos(0, 1), CTextPos(2, 2));
    CEditorClipboardCommands(*source).Copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"ne\ntwo\nth"_s) << "other programs get line feeds";
    target->SetCaretLine(0, 1, CaretScroll::Keep);
    CEditorClipboardCommands(*target).Paste();
    EXPECT_EQ(DocumentLines(to), u"[ne\ntwo\nth]"_s);
    EXPECT_EQ(target->GetSelStartLinePos(), CTextPos(2, 2));
    ExpectIndexConsistent(to);
    CEditorUndoCommands(*target).Undo();
    EXPECT_EQ(DocumentLines(to), u"[]"_s);

    // Text another program put there, with Windows line ends.
    QGuiApplication::clipboard()->setText(u"a\r\nb"_s);
    // The pair \r\n must count as one break: read as two, it would leave an empty line between a
    // and b.
    target->SetCaretLine(0, 1, CaretScroll::Keep);
    CEditorClipboardCommands(*target).Paste();
    EXPECT_EQ(DocumentLines(to), u"[a\nb]"_s);
    ExpectIndexConsistent(to);
}

TEST_F(ClipboardKeysTest, ForeignClipboardDataIsCheckedBeforeUse)
{
    // A fold shape that does not describe the pasted lines is left out.
    EXPECT_EQ(FoldShapeForText(QByteArray("\x01\x02\x03", 3), u"a\nb\nc"), nullptr);
    EXPECT_EQ(FoldShapeForText(QByteArray(), u"a\nb"), nullptr);
    // A paste with such a private blob still pastes the text.
    CSourceDoc* document = OpenText("\n");
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    auto* mime = new QMimeData;
    mime->setText(u"p\nq"_s);
    // The count is the largest that 32 bits can hold, with a single byte behind it, so code that
    // trusted it would read far past the end.
    mime->setData(LineStateMimeType, QByteArray("\xFF\xFF\xFF\xFF\x7F", 5));
    QGuiApplication::clipboard()->setMimeData(mime);
    CEditorClipboardCommands(*view).Paste();
    EXPECT_EQ(DocumentLines(document), u"p\nq"_s);
    ExpectIndexConsistent(document);
}

TEST_F(ClipboardKeysTest, PasteWithNothingOnTheClipboardLeavesNoUndoStep)
{
    CSourceDoc* document = OpenText("keep\n");
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    QGuiApplication::clipboard()->clear();
    // Selects "ee". A paste that deleted the selection before looking at the clipboard would leave
    // "kp" and an undo step.
    view->SelectRange(CTextPos(0, 1), CTextPos(0, 3));
    // Both commands run in turn on the same document. That works because the first must leave
    // text, selection and history as they were.
    const std::function<void()> pastes[] = { [&] { CEditorClipboardCommands(*view).Paste(); },
        [&] { CEditorIndentCommands(*view).PasteIndent(); } };
    for (const auto& paste : pastes) {
        paste();
        EXPECT_EQ(DocumentLines(document), u"keep"_s) << "the selection stays";
        EXPECT_FALSE(view->Document()->TextModel().History().CanUndo())
            << "nothing to undo after pasting nothing";
        EXPECT_FALSE(document->IsModified());
    }
}

namespace {

// "HTML Format" data as a browser writes it: a header of byte offsets, then
// the page with the fragment between its comments.
QByteArray HtmlFormat(
    const QByteArray& page, qint64 startHtml, qint64 endHtml, qint64 startFragment, qint64 endFragment)
{
    // Padding to ten digits keeps the header's length the same whatever the offsets are, as long
    // as they fit. rightJustified does not cut longer numbers, so the eleven-digit offsets of the
    // "huge offsets" case make the header longer.
    const auto field = [](const char* name, qint64 value) {
        return QByteArray(name) + QByteArray::number(value).rightJustified(10, '0') + "\r\n";
    };
    return "Version:0.9\r\n" + field("StartHTML:", startHtml) + field("EndHTML:", endHtml)
        + field("StartFragment:", startFragment) + field("EndFragment:", endFragment) + page;
}

} // namespace

TEST_F(ClipboardKeysTest, HtmlPasteTakesOnlyOffsetsThatLieInsideTheData)
{
    const QByteArray page
        = "<html><body><!--StartFragment--><b>x\xC2\xA0y</b><!--EndFragment--></body></html>";
    // Measured on a header with zero offsets and no page, which is as long as the real one: 105
    // bytes. The 75 bytes of the page bring the size to 180, and the fragment runs from 137 to
    // 148.
    const qint64 header = HtmlFormat(QByteArray(), 0, 0, 0, 0).size();
    const qint64 size = header + page.size();
    const qint64 fragment = header + page.indexOf("<b>");
    const qint64 fragmentEnd = header + page.indexOf("<!--EndF");
    struct Case {
        const char* what;
        qint64 startHtml, endHtml, startFragment, endFragment;
        // The text expected for the whole page and for the fragment; nullopt means the offsets
        // must be refused.
        std::optional<QString> document, fragmentOnly;
    };
    // The no-break space, two bytes in the page, is expected back as the entity &nbsp;.
    const QString whole
        = u"<html><body><!--StartFragment--><b>x&nbsp;y</b><!--EndFragment--></body></html>"_s;
    // Ends are exclusive, so 180 is still valid and 181 is refused. The page and the fragment are
    // judged apart: a bad page end does not spoil a good fragment, nor the other way round.
    const Case cases[] = {
        { "well formed", header, size, fragment, fragmentEnd, whole, u"<b>x&nbsp;y</b>"_s },
        { "page end past the data", header, size + 1, fragment, fragmentEnd, std::nullopt,
            u"<b>x&nbsp;y</b>"_s },
        { "fragment end past the data", header, size, fragment, size + 40, whole, std::nullopt },
        { "inverted fragment", header, size, fragmentEnd, fragment, whole, std::nullopt },
        { "inverted page", size, header, fragment, fragmentEnd, std::nullopt, u"<b>x&nbsp;y</b>"_s },
        { "huge offsets", header, 99999999999LL, 99999999998LL, 99999999999LL, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        const QByteArray data = HtmlFormat(page, c.startHtml, c.endHtml, c.startFragment, c.endFragment);
        EXPECT_EQ(HtmlFormatText(data, false), c.document) << c.what;
        EXPECT_EQ(HtmlFormatText(data, true), c.fragmentOnly) << c.what;
    }

    // Through the commands: damaged offsets leave the selected text alone;
    // "Fragment" pastes the fragment and one Undo takes it out again.
    CSourceDoc* document = OpenText("keep this\n");
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    const auto offer = [](const QByteArray& data) {
        auto* mime = new QMimeData;
        mime->setData(u"text/html"_s, data);
        QGuiApplication::clipboard()->setMimeData(mime);
    };
    // The page end and both fragment offsets lie past the data, so there is nothing valid to
    // paste.
    offer(HtmlFormat(page, header, size + 1, size + 2, size + 3));
    view->SetSelectionRows(CRowPos(0, 0), CRowPos(0, 4));
    // The command is enabled even with these offsets; they are refused only when it runs.
    ASSERT_TRUE(view->UpdateCommand(editorcmd::PasteHtmlFragment)->enabled);
    view->OnCommand(editorcmd::PasteHtmlFragment);
    EXPECT_EQ(DocumentLines(document), u"keep this"_s);
    // "keep" is still selected from before the refused paste, so the fragment replaces it and "
    // this" stays behind it.
    offer(HtmlFormat(page, header, size, fragment, fragmentEnd));
    view->OnCommand(editorcmd::PasteHtmlFragment);
    EXPECT_EQ(DocumentLines(document), u"<b>x&nbsp;y</b> this"_s);
    view->OnCommand(57643); // Undo
    EXPECT_EQ(DocumentLines(document), u"keep this"_s);
    // Column 9 is the end of "keep this". Moving the caret there also drops any selection, so the
    // whole page is added and replaces nothing.
    view->SetCaret(0, 9, CaretScroll::Keep);
    view->OnCommand(editorcmd::PasteHtmlDocument);
    EXPECT_EQ(DocumentLines(document), u"keep this"_s + whole);
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(view->UpdateCommand(editorcmd::PasteHtml)->enabled);
}

TEST_F(ClipboardKeysTest, EditKeysChangeTheTextAsATableSays)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int line, column; // the caret before
        const char16_t* after;
        int afterLine, afterColumn;
    };
    const Case cases[] = {
        { "Backspace in a line", Qt::Key_Backspace, {}, 0, 2, u"ac\ndef", 0, 1 },
        { "Backspace at a line start joins", Qt::Key_Backspace, {}, 1, 0, u"abcdef", 0, 3 },
        { "Delete in a line", Qt::Key_Delete, {}, 0, 0, u"bc\ndef", 0, 0 },
        { "Delete at a line end joins", Qt::Key_Delete, {}, 0, 3, u"abcdef", 0, 3 },
        { "Enter splits", Qt::Key_Return, {}, 1, 1, u"abc\nd\nef", 2, 0 },
        { "Shift+Delete without a selection changes nothing", Qt::Key_Delete, Qt::ShiftModifier, 0, 1,
            u"abc\ndef", 0, 1 },
        { "Ctrl+X without a selection changes nothing", Qt::Key_X, Qt::ControlModifier, 0, 1, u"abc\ndef", 0,
            1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The documents of earlier cases are not closed in this loop, so each gets a name of its
        // own made from the case, such as Enter_splits.txt.
        CSourceDoc* document
            = OpenText("abc\ndef\n", QString::fromLatin1(c.name).replace(u' ', u'_') + u".txt"_s);
        ASSERT_NE(document, nullptr);
        CSourceEdit* view = MakeView(document);
        view->SetAutoIndentOption(0);
        view->SetCaretLine(c.line, c.column, CaretScroll::Keep);
        QTest::keyClick(view, c.key, c.modifiers);
        EXPECT_EQ(DocumentLines(document).toStdString(), QString::fromUtf16(c.after).toStdString());
        EXPECT_EQ(view->GetSelStartLinePos(), CTextPos(c.afterLine, c.afterColumn));
        ExpectIndexConsistent(document);
    }
}
