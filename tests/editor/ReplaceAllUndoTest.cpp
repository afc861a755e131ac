// Replace All as one undo step over files with CR LF line ends: the saved
// bytes after the Replace All, after its Undo (the file as it was, byte for
// byte) and after Redo, for many matches in a line, matches at line ends,
// replacements that grow, shrink, add line breaks or take them away, a
// Replace All that wraps around to the line it started in, and one inside
// a selection over several lines, and rounds of them over a loaded document.

#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/EditorFindCommands.h"
#include "editor/EditorUndoCommands.h"
#include "editor/TextReplace.h"
#include "text/LineIndex.h"
#include "text/RegexSearch.h"
#include "text/TextLine.h"

#include <QFile>
#include <random>

using namespace Qt::StringLiterals;

namespace {

class ReplaceAllUndoTest : public EditorTest {
protected:
    QByteArray Saved()
    {
        EXPECT_TRUE(m_document->OnSaveDocument(m_document->GetPathName()));
        QFile file(m_document->GetPathName());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Replaces every match with the view's selection as given, then checks
    // the saved bytes after the Replace All, its Undo and its Redo.
    void Check(const QByteArray& original, const QString& find, bool expression, const QString& replacement,
        CTextRange selection, const QByteArray& expected, const char* name)
    {
        SCOPED_TRACE(name);
        m_document = OpenText(original, QString::fromLatin1(name) + u".txt"_s);
        ASSERT_NE(m_document, nullptr);
        m_view = MakeView(m_document);
        std::shared_ptr<CRegexSearch> compiled;
        if (expression)
            compiled = CreateRegexSearch(find, RegexCase::Sensitive, WholeWord::No);
        m_view->SetSelectionLines(selection.start, selection.end);
        const int count = CEditorFindCommands(*m_view).ReplaceAll(
            { { find, CSearchOptions { .matchCase = true }, compiled.get() }, replacement });
        EXPECT_GT(count, 0);
        EXPECT_EQ(m_view->Document()->TextModel().History().UndoCount(), 1);
        EXPECT_EQ(Saved().toStdString(), expected.toStdString());
        ExpectIndexConsistent(m_document);
        CEditorUndoCommands(*m_view).Undo();
        EXPECT_EQ(Saved().toStdString(), original.toStdString());
        ExpectIndexConsistent(m_document);
        CEditorUndoCommands(*m_view).Redo();
        EXPECT_EQ(Saved().toStdString(), expected.toStdString());
        CEditorUndoCommands(*m_view).Undo();
        EXPECT_EQ(Saved().toStdString(), original.toStdString());
    }

    CSourceDoc* m_document = nullptr;
    CSourceEdit* m_view = nullptr;
};

const QByteArray Lines = "ab ab\tab\r\n\r\nabab\r\nx ab\r\n";

} // namespace

TEST_F(ReplaceAllUndoTest, UndoAndRedoGiveTheBytesBack)
{
    const CTextRange top { CTextPos(0, 0), CTextPos(0, 0) };
    // Many in a line, side by side and at line ends, growing and shrinking.
    Check(Lines, u"ab"_s, false, u"xyz"_s, top, "xyz xyz\txyz\r\n\r\nxyzxyz\r\nx xyz\r\n", "grow");
    Check(Lines, u"ab"_s, false, u""_s, top, " \t\r\n\r\n\r\nx \r\n", "remove");
    Check(Lines, u"b$"_s, true, u"B"_s, top, "ab ab\taB\r\n\r\nabaB\r\nx aB\r\n", "line ends");
    // Replacements that hold a line break split the lines.
    Check(Lines, u"ab"_s, false, u"1\r\n2"_s, top,
        "1\r\n2 1\r\n2\t1\r\n2\r\n\r\n1\r\n21\r\n2\r\nx 1\r\n2\r\n", "breaks added");
    // Matches inside lines and matches that take the line break away, in
    // one Replace All: the lines' own replacements are made before a join
    // moves them.
    Check(Lines, u"b\\n|a"_s, true, u"__"_s, top, "__b __b\t____\r\n__b____x __b\r\n", "breaks taken");
}

TEST_F(ReplaceAllUndoTest, AWrapToTheFirstLineAndASelectionKeepOneUndoStep)
{
    // From the caret to the end, then from the top up to the caret: the
    // match across the caret stays.
    Check("ab ab ab", u"ab"_s, false, u"xyz"_s, { CTextPos(0, 4), CTextPos(0, 4) }, "xyz ab xyz",
        "wrap in line");
    Check("ab ab ab", u"ab"_s, false, u"xyz"_s, { CTextPos(0, 5), CTextPos(0, 5) }, "xyz xyz xyz",
        "wrap after");
    Check(Lines, u"ab"_s, false, u"x"_s, { CTextPos(2, 2), CTextPos(2, 2) }, "x x\tx\r\n\r\nxx\r\nx x\r\n",
        "wrap over lines");
    // Over several lines: only inside the selection, searched from its end.
    Check("ab ab\r\nab ab ab\r\nab ab\r\n", u"ab"_s, false, u"xyz"_s, { CTextPos(0, 3), CTextPos(2, 2) },
        "ab xyz\r\nxyz xyz xyz\r\nxyz ab\r\n", "selection");
    Check("ab ab\r\nab ab ab\r\nab ab\r\n", u"b\\n|a"_s, true, u"_"_s, { CTextPos(0, 3), CTextPos(2, 5) },
        "ab ___b _b ___b _b\r\n", "selection with joins");
}

TEST_F(ReplaceAllUndoTest, RoundsOverALoadedDocumentKeepEveryLineAndUndoByteForByte)
{
    // Lines of words, empty lines, lines wider than Latin-1 and a few long
    // ones, with some lines edited and removed before: the rewritten lines
    // share their load's text with lines that only slide, with lines held
    // in slots of their own and with gaps the edits left.
    std::mt19937 random(42);
    static const QString words[] = { u"ab"_s, u"abc"_s, u"x"_s, u" "_s, u"zz"_s, u"\u00e9"_s, u"\u0436"_s };
    QString text;
    for (int line = 0; line < 3000; ++line) {
        const int count = line % 500 == 250 ? 2000 : int(random() % 12);
        for (int i = 0; i < count; ++i)
            text += words[random() % std::size(words)];
        text += u'\n';
    }
    m_document = OpenText(text.toUtf8(), u"rounds.txt"_s);
    ASSERT_NE(m_document, nullptr);
    m_view = MakeView(m_document);
    for (int line = 7; line < 3000; line += 97)
        m_document->TextModel().InsertInLine(CTextPos(line, 0), u"ab"_s);
    for (int line = 2900; line > 0; line -= 401)
        m_document->TextModel().DeleteLines(line, line + 2);
    QByteArray before = Saved();
    const std::pair<QString, QString> rounds[] = { { u"ab"_s, u"abc"_s }, { u"x"_s, u"xyz12"_s },
        { u"abc"_s, u"ab"_s }, { u"ab"_s, u"ab"_s }, { u"zz"_s, QString() }, { u"\u0436"_s, u"d"_s },
        { u"d"_s, u"\u0436\u0436"_s }, { u" "_s, u"  "_s } };
    for (const auto& [find, replacement] : rounds) {
        SCOPED_TRACE(find.toStdString() + " -> " + replacement.toStdString());
        const QByteArray expected = QString::fromUtf8(before).replace(find, replacement).toUtf8();
        m_view->SetSelectionLines(CTextPos(0, 0), CTextPos(0, 0));
        EXPECT_GT(CEditorFindCommands(*m_view).ReplaceAll(
                      { { find, CSearchOptions { .matchCase = true }, nullptr }, replacement }),
            0);
        ASSERT_EQ(Saved().toStdString(), expected.toStdString());
        ExpectIndexConsistent(m_document);
        CEditorUndoCommands(*m_view).Undo();
        ASSERT_EQ(Saved().toStdString(), before.toStdString());
        ExpectIndexConsistent(m_document);
        CEditorUndoCommands(*m_view).Redo();
        ASSERT_EQ(Saved().toStdString(), expected.toStdString());
        ExpectIndexConsistent(m_document);
        before = expected;
    }
}

TEST_F(ReplaceAllUndoTest, OnlyAReplaceAllThatChangesTheTextTakesAwayWhatRedoWouldBringBack)
{
    m_document = OpenText("ab ab\r\ncd ab\r\n", u"redo.txt"_s);
    ASSERT_NE(m_document, nullptr);
    m_view = MakeView(m_document);
    const auto replaceAll = [this](const QString& find, const QString& replacement) {
        m_view->SetSelectionLines(CTextPos(0, 0), CTextPos(0, 0));
        return CEditorFindCommands(*m_view).ReplaceAll(
            { { find, CSearchOptions { .matchCase = true }, nullptr }, replacement });
    };
    const CUndoHistory& history = m_document->TextModel().History();
    ASSERT_EQ(replaceAll(u"ab"_s, u"xyz"_s), 3);
    CEditorUndoCommands(*m_view).Undo();
    // Nothing found: the text is as Undo left it, and Redo still brings the
    // replacements back.
    EXPECT_EQ(replaceAll(u"nowhere"_s, u"q"_s), 0);
    ASSERT_TRUE(history.CanRedo());
    CEditorUndoCommands(*m_view).Redo();
    EXPECT_EQ(Saved().toStdString(), "xyz xyz\r\ncd xyz\r\n");
    CEditorUndoCommands(*m_view).Undo();
    // In a line of its own and across a line break (a replacement of its
    // own): either way the redo records go, and the new step undoes alone.
    for (const QString& find : { u"cd"_s, u"b\\r?\\nc"_s }) {
        SCOPED_TRACE(find.toStdString());
        std::shared_ptr<CRegexSearch> compiled = CreateRegexSearch(find, RegexCase::Sensitive, WholeWord::No);
        m_view->SetSelectionLines(CTextPos(0, 0), CTextPos(0, 0));
        ASSERT_EQ(CEditorFindCommands(*m_view).ReplaceAll(
                      { { find, CSearchOptions { .matchCase = true }, compiled.get() }, u"-"_s }),
            1);
        EXPECT_FALSE(history.CanRedo());
        CEditorUndoCommands(*m_view).Undo();
        EXPECT_EQ(Saved().toStdString(), "ab ab\r\ncd ab\r\n");
        ExpectIndexConsistent(m_document);
        CEditorUndoCommands(*m_view).Redo();
        CEditorUndoCommands(*m_view).Undo();
        ASSERT_TRUE(history.CanRedo());
    }
}

TEST_F(ReplaceAllUndoTest, AReplaceAllTheEngineGivesUpOnKeepsWhatRedoWouldBringBack)
{
    // The lines around the middle one match at once; on the middle one the
    // expression backtracks until the engine gives up, after the Replace All
    // changed a line, and it takes back what it changed: the text is as it
    // was, so Redo must still bring back the step undone before.
    const QByteArray many(40, 'a');
    const QByteArray original = "ab ab\r\nab\r\n" + many + "\r\nab\r\nab ab\r\n";
    m_document = OpenText(original, u"gives-up.txt"_s);
    ASSERT_NE(m_document, nullptr);
    m_view = MakeView(m_document);
    const CUndoHistory& history = m_document->TextModel().History();
    m_view->SetSelectionLines(CTextPos(0, 0), CTextPos(0, 0));
    ASSERT_EQ(CEditorFindCommands(*m_view).ReplaceAll(
                  { { u"ab"_s, CSearchOptions { .matchCase = true }, nullptr }, u"xyz"_s }),
        6);
    CEditorUndoCommands(*m_view).Undo();
    ASSERT_TRUE(history.CanRedo());
    for (const CTextPos caret : { CTextPos(0, 1), CTextPos(4, 5) }) {
        SCOPED_TRACE(caret.m_line);
        std::shared_ptr<CRegexSearch> compiled
            = CreateRegexSearch(u"(a|aa)+[bc]"_s, RegexCase::Sensitive, WholeWord::No);
        // Forward from a caret, and backward over a selection of several lines.
        m_view->SetSelectionLines(caret.m_line ? CTextPos(0, 0) : caret, caret);
        EXPECT_EQ(CEditorFindCommands(*m_view).ReplaceAll(
                      { { u"(a|aa)+[bc]"_s, CSearchOptions { .matchCase = true }, compiled.get() }, u"X"_s }),
            0);
        EXPECT_EQ(Saved().toStdString(), original.toStdString());
        ASSERT_TRUE(history.CanRedo());
    }
    CEditorUndoCommands(*m_view).Redo();
    EXPECT_EQ(Saved(), "xyz xyz\r\nxyz\r\n" + many + "\r\nxyz\r\nxyz xyz\r\n");
}
