/*
 * Sets the editor against oversized and malformed input by running real paste, key and undo
 * commands and comparing the result with text built separately in a QString. Each test gets its
 * view from the fixture's Edit, which also stores the document in m_document; the checks read that
 * member, so Edit has to come first. A test then changes the text, compares it and the caret with
 * the model, checks the line index, and ends in ExpectUndoAllGives. Tests that loop over cases
 * open a fresh document each round and drop the windows at its end.
 */
#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/EditClipboard.h"
#include "editor/EditorClipboardCommands.h"
#include "editor/EditorUndoCommands.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

using namespace Qt::StringLiterals;

// Input at the sizes and in the shapes that break editors: huge pastes,
// clipboard data from other programs that lies about itself, a line of a
// million characters, a very long undo history. The text must come out
// exactly as a plain model says, the line index must stay sound, and undo
// must give the original bytes back.

namespace {

// An empty foldBlob leaves the private format off the clipboard altogether, so the data looks like
// text from a program that knows nothing of folds.
void SetClipboard(const QString& text, const QByteArray& foldBlob = QByteArray())
{
    // Made without a parent and not deleted here: the clipboard takes ownership in setMimeData.
    auto* mime = new QMimeData;
    mime->setText(text);
    if (!foldBlob.isEmpty())
        mime->setData(LineStateMimeType, foldBlob);
    QGuiApplication::clipboard()->setMimeData(mime);
}

// A fold blob: the byte count, then an (expanded, step) pair of 16-bit words per line.
QByteArray FoldBlob(std::initializer_list<std::pair<qint16, qint16>> pairs)
{
    QByteArray blob;
    // The count covers the pairs alone, not its own four bytes: two pairs give a count of 8 in a
    // blob of 12 bytes.
    const quint32 bytes = quint32(pairs.size() * 4);
    blob.append(reinterpret_cast<const char*>(&bytes), 4);
    // The words are copied as they lie in memory, so the blob has the byte order of the machine
    // that runs the test.
    for (const auto& [expanded, step] : pairs) {
        blob.append(reinterpret_cast<const char*>(&expanded), 2);
        blob.append(reinterpret_cast<const char*>(&step), 2);
    }
    return blob;
}

} // namespace

class BadInputTest : public EditorTest {
protected:
    // Returns null when the document does not open, and callers must assert on that before they
    // use the view. The check here is an EXPECT because an ASSERT returns without a value and
    // cannot stand in a function that returns a pointer.
    CSourceEdit* Edit(const QByteArray& text)
    {
        m_document = OpenText(text);
        EXPECT_NE(m_document, nullptr);
        if (!m_document)
            return nullptr;
        CSourceEdit* view = MakeView(m_document);
        // With auto indent off, Return is expected to add a line break and nothing else, which is
        // what the models count on.
        view->SetAutoIndentOption(0);
        return view;
    }
    // Undo to the start; the text must be the original again.
    void ExpectUndoAllGives(CSourceEdit& view, const QString& original)
    {
        // Runs until the history is empty, so it does not matter how many steps a test left, or
        // whether it has already undone and redone some of them.
        while (view.Document()->TextModel().History().CanUndo())
            CEditorUndoCommands(view).Undo();
        // Compared inside EXPECT_TRUE rather than with EXPECT_EQ, so that a failure prints this
        // message and not two texts of millions of characters.
        EXPECT_TRUE(DocumentLines(m_document) == original) << "undo did not give the original back";
        ExpectIndexConsistent(m_document);
    }
    // The document Edit opened last. It is replaced on each call, so a test that needs the
    // original text must take its copy after Edit.
    CSourceDoc* m_document = nullptr;
};

TEST_F(BadInputTest, AHugePasteLandsWholeAndUndoesAndRedoesExactly)
{
    // Many short lines, and lines far longer than a line's short length
    // field (the benchmark pastes 50 MB of them).
    struct Case {
        const char* name;
        int lines;
        int lineLength;
    };
    const Case cases[] = {
        { "a million lines", 1'000'000, 7 },
        { "lines of a million characters", 6, 1'000'000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSourceEdit* view = Edit("before\nafter\n");
        ASSERT_NE(view, nullptr);
        const QString original = DocumentLines(m_document);
        QString pasted;
        // One character more than is used, since the last line gets no line feed: the first case
        // fills 7,999,999 of 8,000,000.
        pasted.reserve(qsizetype(c.lines) * (c.lineLength + 1));
        for (int i = 0; i < c.lines; ++i) {
            QString line = QString::number(i);
            line += QString(c.lineLength - line.size(), u'x');
            pasted += line;
            if (i + 1 < c.lines)
                pasted += u'\n';
        }
        SetClipboard(pasted);
        view->SetCaretLine(0, 3, CaretScroll::Keep);
        CEditorClipboardCommands(*view).Paste();
        // The caret at column 3 splits "before", so the first pasted line continues "bef" and the
        // last one runs into "ore".
        const QString expected = u"bef"_s + pasted + u"ore\nafter"_s;
        // Two lines plus the c.lines - 1 breaks of the paste make c.lines + 1 lines, and the last
        // index, counted from zero, is c.lines.
        EXPECT_EQ(m_document->TextModel().LineIndex().LastLine(), c.lines);
        EXPECT_TRUE(DocumentLines(m_document) == expected) << "the pasted text differs";
        const int lastPasted = c.lines - 1;
        EXPECT_EQ(view->GetSelStartLinePos(), CTextPos(lastPasted, (lastPasted == 0 ? 3 : 0) + c.lineLength));
        ExpectIndexConsistent(m_document);
        CEditorUndoCommands(*view).Undo();
        EXPECT_TRUE(DocumentLines(m_document) == original);
        CEditorUndoCommands(*view).Redo();
        EXPECT_TRUE(DocumentLines(m_document) == expected) << "redo differs from the paste";
        ExpectIndexConsistent(m_document);
        ExpectUndoAllGives(*view, original);
        m_windows.clear();
        Settle();
    }
}

TEST_F(BadInputTest, HtmlFromAnotherProgramWithOffsetsPastItsEndPastesWhatIsThere)
{
    const QByteArray body = "<p>caf\xc3\xa9</p>";
    struct Case {
        const char* name;
        QByteArray header;
        bool fragmentOnly;
        const char16_t* expected; // null: whatever lies inside the data, without a crash
    };
    const QByteArray prefix = "Version:0.9\r\n";
    // Offsets count from the first byte of the data, header included. The huge number has more
    // than twenty digits, beyond what a 64-bit integer can hold, so the conversion is tested as
    // well as the range check.
    const Case cases[] = {
        { "end past the data", prefix + "StartHTML:0000000000\r\nEndHTML:0999999999\r\n", false, nullptr },
        { "start past the data", prefix + "StartHTML:0999999990\r\nEndHTML:0999999999\r\n", false, u"" },
        { "fragment past the data",
            prefix
                + "StartHTML:0000000000\r\nEndHTML:0000000010\r\nStartFragment:0099999999\r\nEndFragment:"
                  "0199999999\r\n",
            true, u"" },
        { "inverted", prefix + "StartHTML:0000000060\r\nEndHTML:0000000020\r\n", false, u"" },
        { "a huge number",
            prefix + "StartHTML:99999999999999999999999999\r\nEndHTML:99999999999999999999999999\r\n", false,
            u"" },
        { "inside a character", prefix + "StartHTML:0000000000\r\nEndHTML:0000000000\r\n", false, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSourceEdit* view = Edit("[]\n");
        ASSERT_NE(view, nullptr);
        QByteArray data = c.header + body;
        // The offset can only be worked out once header and body are joined. The header takes 55
        // bytes and the é starts at byte 61, so the end becomes 62, between its two bytes. Padding
        // to ten digits keeps the header's length, and with it the offset, unchanged by the
        // replacement.
        if (QByteArrayView(c.name) == "inside a character") {
            // The end splits the two bytes of the é.
            const QByteArray end = QByteArray::number(data.indexOf("\xc3\xa9") + 1).rightJustified(10, '0');
            data.replace("EndHTML:0000000000", "EndHTML:" + end);
        }
        auto* mime = new QMimeData;
        mime->setData(u"text/html"_s, data);
        QGuiApplication::clipboard()->setMimeData(mime);
        view->SetCaretLine(0, 1, CaretScroll::Keep);
        CEditorClipboardCommands(*view).PasteHtml(c.fragmentOnly);
        const QString text = DocumentLines(m_document);
        // The brackets frame the paste: both must survive, and only then does cutting one
        // character off each end leave exactly what was pasted.
        ASSERT_TRUE(text.startsWith(u'[') && text.endsWith(u']')) << text.toStdString();
        const QString pasted = text.mid(1, text.size() - 2);
        // Without an exact expectation only the size is bounded. The 3 extra bytes leave room for
        // a replacement character, which takes three bytes in UTF-8, in place of half an é.
        if (c.expected)
            EXPECT_EQ(pasted.toStdString(), QString::fromUtf16(c.expected).toStdString());
        else
            EXPECT_LE(pasted.toUtf8().size(), data.size() + 3);
        ExpectIndexConsistent(m_document);
        ExpectUndoAllGives(*view, u"[]"_s);
        m_windows.clear();
        Settle();
    }
}

TEST_F(BadInputTest, AFoldShapeThatDoesNotFitThePastedLinesIsLeftOut)
{
    struct Case {
        const char* name;
        QByteArray blob;
    };
    // The pasted text has four lines, so the blobs of four pairs have the right count and are
    // wrong only in their values. The last two are written byte by byte with an explicit size,
    // because a QByteArray made from a bare literal would stop at the first zero byte.
    const Case cases[] = {
        { "fewer lines than the text", FoldBlob({ { 1, 0 }, { 0, 1 } }) },
        { "more lines than the text", FoldBlob({ { 1, 0 }, { 0, 1 }, { 1, 0 }, { 1, -1 }, { 1, 0 } }) },
        { "steps far below the top", FoldBlob({ { 1, 0 }, { 1, -5 }, { 1, -32768 }, { 1, 0 } }) },
        { "a step of two levels down", FoldBlob({ { 1, 0 }, { 1, 2 }, { 1, -2 }, { 1, 0 } }) },
        { "expanded flag out of range", FoldBlob({ { 7, 0 }, { 1, 1 }, { -1, -1 }, { 1, 0 } }) },
        { "a byte count that lies", QByteArray("\x40\x00\x00\x00\x01\x00\x00\x00", 8) },
        { "an odd length", QByteArray("\x03\x00\x00\x00\x01\x00\x00", 7) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSourceEdit* view = Edit("top\n    one\n    two\nbottom\n");
        ASSERT_NE(view, nullptr);
        const QString original = DocumentLines(m_document);
        SetClipboard(u"p0\n  p1\n  p2\np3"_s, c.blob);
        // Column 4 lies behind the indent of "    two", so p0 takes over that indent and "two"
        // ends up behind p3.
        view->SetCaretLine(2, 4, CaretScroll::Keep);
        CEditorClipboardCommands(*view).Paste();
        EXPECT_EQ(DocumentLines(m_document), u"top\n    one\n    p0\n  p1\n  p2\np3two\nbottom"_s);
        ExpectIndexConsistent(m_document);
        // Every pasted line is shown: no fold from the blob hides one.
        EXPECT_EQ(view->LastRow(), m_document->TextModel().LineIndex().LastLine());
        CEditorUndoCommands(*view).Undo();
        EXPECT_EQ(DocumentLines(m_document), original);
        CEditorUndoCommands(*view).Redo();
        ExpectIndexConsistent(m_document);
        ExpectUndoAllGives(*view, original);
        m_windows.clear();
        Settle();
    }
}

TEST_F(BadInputTest, TypingInALineOfAMillionCharacters)
{
    QByteArray line(1'000'000, 'a');
    // Scatters blanks and tabs through the line: index 0 gets a space, 97 and 194 get tabs, 291 a
    // space again.
    for (qsizetype i = 0; i < line.size(); i += 97)
        line[i] = i % 3 == 0 ? ' ' : '\t';
    CSourceEdit* view = Edit("first\n" + line + "\nlast\n");
    ASSERT_NE(view, nullptr);
    const QString original = DocumentLines(m_document);
    QString model = QString::fromLatin1(line);
    // At the middle, at the end and at the start of the line.
    for (const int at : { 500'000, 1'000'000, 0 }) {
        SCOPED_TRACE(at);
        // Earlier rounds have made the line longer, so the end has moved: in the second round the
        // model holds 1,000,003 characters and the caret goes to column 1,000,003. The middle
        // comes first and needs no shift.
        const int column = at + (at > 0 ? int(model.size()) - 1'000'000 : 0);
        view->SetCaretLine(1, column, CaretScroll::IntoView);
        QTest::keyClicks(view, u"xy z"_s);
        model.insert(column, u"xy z"_s);
        // Takes the z away again, so a round adds three characters, "xy ", and tests deleting in
        // the long line too.
        QTest::keyClick(view, Qt::Key_Backspace);
        model.remove(column + 3, 1);
        EXPECT_EQ(view->GetSelStartLinePos(), CTextPos(1, column + 3));
        EXPECT_TRUE(m_document->TextModel().GetLine(1)->Text() == model)
            << "the long line differs from the model";
        ExpectIndexConsistent(m_document);
    }
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClick(view, Qt::Key_Return);
    model += u'\n';
    EXPECT_EQ(view->GetSelStartLinePos(), CTextPos(2, 0));
    EXPECT_TRUE(DocumentLines(m_document) == u"first\n"_s + model + u"\nlast"_s);
    Settle();
    ExpectUndoAllGives(*view, original);
}

TEST_F(BadInputTest, TensOfThousandsOfUndoStepsUndoAndRedoInOrder)
{
    // The benchmark takes a hundred thousand.
    constexpr int Steps = 30'000;
    CSourceEdit* view = Edit("start\n");
    ASSERT_NE(view, nullptr);
    const QString original = DocumentLines(m_document);
    // Every Enter is a step of its own. At the end of the text, where a new
    // line costs the line index least: the steps are what is tested here.
    for (int i = 0; i < Steps; ++i) {
        // "start" is five characters long, so the first Enter goes at column 5; after that line i
        // is the empty one the previous Enter made.
        view->SetCaretLine(i, i == 0 ? 5 : 0, CaretScroll::Keep);
        QTest::keyClick(view, Qt::Key_Return);
    }
    // Asserted, because the halves counted below only hold if no two Enters were merged into one
    // step.
    ASSERT_EQ(view->Document()->TextModel().History().UndoCount(), Steps);
    EXPECT_EQ(m_document->TextModel().LineIndex().LastLine(), Steps);
    for (int i = 0; i < Steps / 2; ++i)
        CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(m_document->TextModel().LineIndex().LastLine(), Steps / 2);
    EXPECT_EQ(view->Document()->TextModel().History().RedoCount(), Steps / 2);
    EXPECT_TRUE(m_document->IsModified());
    ExpectIndexConsistent(m_document);
    while (view->Document()->TextModel().History().CanRedo())
        CEditorUndoCommands(*view).Redo();
    EXPECT_EQ(m_document->TextModel().LineIndex().LastLine(), Steps);
    ExpectUndoAllGives(*view, original);
    EXPECT_FALSE(m_document->IsModified()) << "undo back to the opened text clears the modified flag";
}
