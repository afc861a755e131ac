/*
 * Checks what a user sees of a source document's frames and of the line-number dialog by driving
 * real widgets. The fixture shows a main window around an MDI area and publishes that area through
 * the document links, so opened documents get frames whose titles and closing can be tested.
 * Titles are read back after changes to the modified flag or the shared view settings, and
 * questions are answered by a scoped callback instead of a person. The dialog tests do without
 * that fixture: two use the dialog class alone, and the last runs the command on a view and fills
 * in the modal dialog from a timer.
 */
#include "EditorTestSupport.h"
#include "documents/DocumentArea.h"
#include "documents/DocumentLinks.h"
#include "documents/GotoLineDialog.h"
#include "documents/SlateFrame.h"
#include "documents/SourceDoc.h"
#include "documents/ViewSettings.h"
#include "editor/EditorCommandIds.h"
#include "platform/MessageBox.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <QTimer>
#include <limits>

using namespace Qt::StringLiterals;

// The editor frame's caption and short title, its single close request,
// New Window and the Go to line dialog.

class FrameTitleTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The title test changes these shared settings, so they go back to their defaults before
        // each test of this fixture.
        ViewSettings() = CViewSettings();
        m_window.setCentralWidget(m_area);
        m_window.resize(900, 700);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        CDocumentLinks links;
        // The lambda holds the area's pointer itself, not the fixture; TearDown replaces the links
        // because the area dies with this test's window.
        links.documentArea = [area = m_area] { return area; };
        SetDocumentLinks(links);
    }
    void TearDown() override
    {
        // The loop runs over a copy, so closing a document cannot disturb the iteration. The close
        // test leaves its document live and still modified, hence the flag is cleared before
        // closing.
        for (CEditorsDoc* document : std::vector<CEditorsDoc*>(CEditorsDoc::LiveDocuments())) {
            document->SetModifiedFlag(false);
            document->OnCloseDocument();
        }
        Settle();
        SetDocumentLinks({});
        EditorTest::TearDown();
    }
    // Gives null both for an index past the last frame and for a frame of another type, so callers
    // assert on it before use.
    static CSlateFrame* FrameOf(CDocument* document, std::size_t index = 0)
    {
        return index < document->Frames().size() ? dynamic_cast<CSlateFrame*>(document->Frames()[index])
                                                 : nullptr;
    }

    QMainWindow m_window;
    // The main window owns the area once SetUp makes it the central widget, so nothing here
    // deletes it.
    QMdiArea* m_area = new QMdiArea;
};

TEST_F(FrameTitleTest, ASecondWindowIsNumberedAndTheModifiedMarkShowsOnce)
{
    CSourceDoc* document = OpenText("text\n", u"notes.txt"_s);
    ASSERT_NE(document, nullptr);
    CSlateFrame* first = FrameOf(document);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->TabTitle(), u"notes.txt"_s);
    auto* view = dynamic_cast<CSourceEdit*>(first->ActiveView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->OnCommand(editorcmd::NewWindow));
    Settle();
    ASSERT_EQ(document->Frames().size(), 2u);
    CSlateFrame* second = FrameOf(document, 1);
    EXPECT_EQ(second->TabTitle(), u"notes.txt(2)"_s);
    EXPECT_EQ(second->windowTitle(), first->windowTitle() + u"(2)"_s);
    document->SetModifiedFlag(true);
    Settle();
    EXPECT_EQ(first->TabTitle(), u"notes.txt*"_s);
    EXPECT_EQ(second->TabTitle(), u"notes.txt(2)*"_s);
    // The second caption is built from a title that can already carry the mark, so the count would
    // be 2 if the mark were added again after the number.
    EXPECT_EQ(second->windowTitle().count(u'*'), 1);
    // Closing one window keeps the other and its document.
    document->SetModifiedFlag(false);
    second->close();
    Settle();
    EXPECT_EQ(document->Frames().size(), 1u);
    EXPECT_TRUE(CEditorsDoc::IsLive(document));
}

TEST_F(FrameTitleTest, LongShortTitlesAreAbbreviatedAndFileTypesFollowThePreference)
{
    ViewSettings().tabAbbreviationLength = 30;
    const QString longName = u"a_rather_long_file_name_of_forty_c.txt"_s; // 38 characters shown
    CSourceDoc* longDocument = OpenText("x\n", longName);
    ASSERT_NE(longDocument, nullptr);
    const QString shown = FrameOf(longDocument)->TabTitle();
    // With a limit of 30 the title keeps 20 characters from the front and 10 from the end, giving
    // "a_rather_long_file_n..orty_c.txt". The two dots come on top of the limit, so 32 characters
    // show.
    EXPECT_EQ(shown, longName.left(20) + u".."_s + longName.right(10));
    CSourceDoc* shortDocument = OpenText("x\n", u"short_enough_name.txt"_s);
    EXPECT_EQ(FrameOf(shortDocument)->TabTitle(), u"short_enough_name.txt"_s);
    ViewSettings().includeFileTypesInShortTitles = false;
    EXPECT_EQ(FrameOf(shortDocument)->TabTitle(), u"short_enough_name"_s);
}

TEST_F(FrameTitleTest, ASecondCloseWhileTheFirstAsksIsNotASecondRequest)
{
    CSourceDoc* document = OpenText("x\n", u"asked.txt"_s);
    ASSERT_NE(document, nullptr);
    document->SetModifiedFlag(true);
    CSlateFrame* frame = FrameOf(document);
    int asked = 0;
    platform::ScopedMessageBoxAnswerer answerer([&](const QString&, unsigned, const QString&) {
        // A second request that got through would enter this callback again and raise the count
        // above 1. Cancel then keeps the document live.
        ++asked;
        frame->close(); // the second close arrives while the question is open
        return platform::IDCANCEL;
    });
    frame->close();
    Settle();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(CEditorsDoc::IsLive(document));
}

TEST(CGotoLineDialog, TheLineTextIsReadAsAtoiReadsIt)
{
    struct Case {
        const char16_t* text;
        // Leading blanks and a sign are accepted, reading stops at the first other character, and
        // text without digits gives 0. A number too large for int is held at the maximum.
        int number;
    } cases[] = { { u"12", 12 }, { u"  7x", 7 }, { u"+4", 4 }, { u"-3", -3 }, { u"", 0 }, { u"abc", 0 },
        { u"99999999999", std::numeric_limits<int>::max() } };
    for (const Case& c : cases)
        EXPECT_EQ(CGotoLineDialog::LineNumberOf(QString::fromUtf16(c.text)), c.number)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(CGotoLineDialog, OpensWideEnoughForItsWholeTitle)
{
    CGotoLineDialog dialog(nullptr);
    dialog.show();
    // Room for the title beside a window icon and three title-bar buttons of 32 pixels.
    EXPECT_GE(dialog.width(), dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + 4 * 32);
}

TEST_F(EditorTest, GoToLineSelectsTheLineTheDialogNames)
{
    QByteArray text;
    for (int i = 0; i < 100; ++i)
        text += "goto " + QByteArray::number(i) + "\n";
    CSourceDoc* document = OpenText(text);
    ASSERT_NE(document, nullptr);
    CSourceEdit* view = MakeView(document);
    // Numbers outside the document go to its first or last line.
    const struct {
        const char16_t* text;
        int row;
    } cases[] = { { u"42", 41 }, { u"0", 0 }, { u"-5", 0 }, { u"-99999999999", 0 }, { u"100", 99 },
        { u"99999999999", 99 } };
    for (const auto& c : cases) {
        // Queued before the command because the command does not return until the dialog closes;
        // the timer fires inside the dialog's own event loop, while the loop's case is still
        // alive.
        QTimer::singleShot(0, view, [&c] {
            auto* dialog = qobject_cast<CGotoLineDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->Edit()->hasFocus() || dialog->focusWidget() == dialog->Edit());
            dialog->SetLineText(QString::fromUtf16(c.text));
            dialog->accept();
        });
        ASSERT_TRUE(view->OnCommand(editorcmd::GotoLine));
        EXPECT_EQ(view->SelStart(), CRowPos(c.row, 0)) << QString::fromUtf16(c.text).toStdString();
        // Typed numbers count from 1 and rows from 0, so "42" selects from row 41 to the start of
        // row 42. Row 99 has no row after it, so its selection ends after the 7 characters of
        // "goto 99".
        EXPECT_EQ(view->SelEnd(), c.row < 99 ? CRowPos(c.row + 1, 0) : CRowPos(99, 7))
            << QString::fromUtf16(c.text).toStdString();
    }
}
