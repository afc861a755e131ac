#include "EditorTestSupport.h"

#include "documents/SourceDoc.h"
#include "editor/EditClipboard.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

using namespace Qt::StringLiterals;

// Cut, copy and paste through the system clipboard between views and with
// other programs' data, and the edit keys as a table of before and after.

namespace {

QString TextOf(CSourceDoc* document)
{
    QStringList lines;
    for (int i = 0; i <= document->LineIndex().LastLine(); ++i)
        lines << document->GetLine(i)->Text();
    return lines.join(u'\n');
}

} // namespace

class ClipboardKeysTest : public EditorTest { };

TEST_F(ClipboardKeysTest, CopiedLinesPasteIntoAnotherDocumentAndPlainTextPeersSeeLineFeeds)
{
    CSourceDoc* from = OpenText("one\ntwo\nthree\n", u"from.txt"_s);
    CSourceDoc* to = OpenText("[]\n", u"to.txt"_s);
    ASSERT_TRUE(from && to);
    CSourceEdit* source = MakeView(from);
    CSourceEdit* target = MakeView(to);
    source->SelectRange(CTextPos(0, 1), CTextPos(2, 2));
    source->OnEditCopy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"ne\ntwo\nth"_s) << "other programs get line feeds";
    target->SetCaretLine(0, 1, false);
    target->OnEditPaste();
    EXPECT_EQ(TextOf(to), u"[ne\ntwo\nth]"_s);
    EXPECT_EQ(target->GetSelStartLinePos(), CTextPos(2, 2));
    ExpectIndexConsistent(to);
    target->OnEditUndo();
    EXPECT_EQ(TextOf(to), u"[]"_s);

    // Text another program put there, with Windows line ends.
    QGuiApplication::clipboard()->setText(u"a\r\nb"_s);
    target->SetCaretLine(0, 1, false);
    target->OnEditPaste();
    EXPECT_EQ(TextOf(to), u"[a\nb]"_s);
    ExpectIndexConsistent(to);
}

TEST_F(ClipboardKeysTest, ForeignClipboardDataIsCheckedBeforeUse)
{
    // A fold shape that does not describe the pasted lines is left out.
    EXPECT_EQ(FoldShapeForText(QByteArray("\x01\x02\x03", 3), u"a\nb\nc"), nullptr);
    EXPECT_EQ(FoldShapeForText(QByteArray(), u"a\nb"), nullptr);
    // HTML offsets past the data's end are clamped; inverted ones give nothing.
    const QByteArray body = "<b>x</b>";
    const QByteArray header = "Version:0.9\r\nStartHTML:0000000040\r\nEndHTML:0000099999\r\n";
    const QString clamped = HtmlFormatText(header + body, false);
    EXPECT_TRUE(clamped.size() <= header.size() + body.size());
    const QByteArray inverted = "Version:0.9\r\nStartHTML:0000000050\r\nEndHTML:0000000010\r\n<b>x</b>";
    EXPECT_TRUE(HtmlFormatText(inverted, false).isEmpty());

    // A paste with such a private blob still pastes the text.
    CSourceDoc* document = OpenText("\n");
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    auto* mime = new QMimeData;
    mime->setText(u"p\nq"_s);
    mime->setData(LineStateMimeType, QByteArray("\xFF\xFF\xFF\xFF\x7F", 5));
    QGuiApplication::clipboard()->setMimeData(mime);
    view->OnEditPaste();
    EXPECT_EQ(TextOf(document), u"p\nq"_s);
    ExpectIndexConsistent(document);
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
        { "Shift+Delete without a selection changes nothing", Qt::Key_Delete, Qt::ShiftModifier, 0, 1, u"abc\ndef", 0, 1 },
        { "Ctrl+X without a selection changes nothing", Qt::Key_X, Qt::ControlModifier, 0, 1, u"abc\ndef", 0, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSourceDoc* document = OpenText("abc\ndef\n", QString::fromLatin1(c.name).replace(u' ', u'_') + u".txt"_s);
        ASSERT_NE(document, nullptr);
        CSourceEdit* view = MakeView(document);
        view->SetAutoIndentOption(0);
        view->SetCaretLine(c.line, c.column, false);
        QTest::keyClick(view, c.key, c.modifiers);
        EXPECT_EQ(TextOf(document).toStdString(), QString::fromUtf16(c.after).toStdString());
        EXPECT_EQ(view->GetSelStartLinePos(), CTextPos(c.afterLine, c.afterColumn));
        ExpectIndexConsistent(document);
    }
}
