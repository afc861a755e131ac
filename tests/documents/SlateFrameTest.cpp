#include "documents/SlateFrame.h"

#include "documents/DocumentArea.h"
#include "documents/DocumentLinks.h"
#include "documents/DocumentTestSupport.h"
#include "documents/LayoutFrame.h"
#include "documents/MultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "documents/ViewSettings.h"

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace Qt::StringLiterals;

// Documents opened while the main window's document area exists get a window
// of their own there.
class SlateFrameTest : public DocumentAreaTest {
protected:
    static void Settle() { QApplication::processEvents(); }

    // Another window on the document, as Window > New Window makes it.
    static CSlateFrame* NewWindow(CDocument& document, bool visible = true)
    {
        bool failed = false;
        CDocumentFrame* frame = document.GetDocTemplate()->CreateNewFrame(
            &document, document.FirstFrame(), document.GetPathName(), visible, failed);
        document.GetDocTemplate()->InitialUpdateFrame(frame, &document, visible);
        return dynamic_cast<CSlateFrame*>(frame);
    }

    static std::vector<int> Numbers(const CDocument& document)
    {
        std::vector<int> numbers;
        for (const CDocumentFrame* frame : document.Frames())
            numbers.push_back(frame->WindowNumber());
        return numbers;
    }

    static void Gone()
    {
        Settle();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(SlateFrameTest, ADocumentWindowShowsTheTitleWithItsModifiedMark)
{
    DocumentSettings().maxCaptionAbbreviatedNameLength = 8;
    CSourceDoc* document = Open(Write(u"shown.txt"_s, "x\n"));
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(m_area->subWindowList().size(), 1);
    QMdiSubWindow* window = m_area->subWindowList().first();
    EXPECT_EQ(window->windowTitle(), u"shown"_s);
    EXPECT_EQ(CLanternDocManager::ActiveDocument(), document);
    document->SetModifiedFlag(true);
    EXPECT_EQ(window->windowTitle(), u"shown*"_s);
    // Opening the file again brings the same window forward.
    EXPECT_EQ(m_manager->OpenDocumentFileEx(document->GetPathName()), document);
    EXPECT_EQ(m_area->subWindowList().size(), 1);
}

TEST_F(SlateFrameTest, ClosingTheWindowOfAModifiedDocumentAsksFirst)
{
    CSourceDoc* document = Open(Write(u"ask.txt"_s, "x\n"));
    ASSERT_NE(document, nullptr);
    document->SetModifiedFlag(true);
    QMdiSubWindow* window = m_area->subWindowList().first();
    m_boxes.answers = { platform::IDCANCEL };
    window->close();
    Settle();
    EXPECT_EQ(m_area->subWindowList().size(), 1);
    ASSERT_EQ(CEditorsDoc::LiveDocuments().size(), 1u);
    EXPECT_TRUE(m_boxes.asked.last().startsWith(u"Save changes to ask.txt"_s));

    m_boxes.answers = { platform::IDNO };
    window->close();
    Settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(CEditorsDoc::LiveDocuments().empty());
    EXPECT_TRUE(m_area->subWindowList().isEmpty());
}

TEST_F(SlateFrameTest, CtrlF4AsksAndCtrlAloneSavesWithoutAsking)
{
    const QString path = Write(u"keys.txt"_s, "x\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    SetLine(*document, 0, u"changed"_s);
    QMdiSubWindow* window = m_area->subWindowList().first();
    m_area->setActiveSubWindow(window);
    Settle();
    // Ctrl+F4 closes the window: the user is asked, and No keeps the file as it was.
    m_boxes.answers = { platform::IDNO };
    QTest::keyClick(window, Qt::Key_F4, Qt::ControlModifier);
    Settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(m_boxes.asked.size(), 1);
    EXPECT_TRUE(m_boxes.asked.first().startsWith(u"Save changes to keys.txt"_s));
    EXPECT_TRUE(m_area->subWindowList().isEmpty());
    EXPECT_EQ(Read(path), "x\n");

    // A close with Ctrl held saves without a question.
    CSourceDoc* again = Open(path);
    ASSERT_NE(again, nullptr);
    SetLine(*again, 0, u"saved"_s);
    QMdiSubWindow* second = m_area->subWindowList().first();
    QTest::keyPress(second, Qt::Key_Control, Qt::ControlModifier);
    second->close();
    QTest::keyRelease(second, Qt::Key_Control);
    Settle();
    EXPECT_EQ(m_boxes.asked.size(), 1);
    EXPECT_EQ(Read(path), "saved\n");
}

TEST_F(SlateFrameTest, ClosingTheDocumentTakesItsWindowAlong)
{
    CSourceDoc* document = Open(Write(u"gone.txt"_s, "x\n"));
    ASSERT_NE(document, nullptr);
    document->OnCloseDocument();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_area->subWindowList().isEmpty());
    EXPECT_EQ(CLanternDocManager::ActiveDocument(), nullptr);
}

TEST_F(SlateFrameTest, TheActiveWindowShowsItsDocumentsLineEnds)
{
    CSourceDoc* windows = Open(Write(u"crlf.txt"_s, "a\r\nb\r\n"));
    CSourceDoc* unix = Open(Write(u"lf.txt"_s, "a\nb\n"));
    ASSERT_TRUE(windows && unix);
    m_area->setActiveSubWindow(m_area->subWindowList().at(0));
    Settle();
    EXPECT_EQ(m_frame.pane2, u"WIN"_s);
    m_area->setActiveSubWindow(m_area->subWindowList().at(1));
    Settle();
    EXPECT_EQ(m_frame.pane2, u"UNIX"_s);
}

TEST_F(SlateFrameTest, ALayoutWindowNamesItsFileOrItsAddressWithoutTheQuery)
{
    const auto noViewContext = [] {
        CFrameCreateContext context;
        context.viewClass = u"NoSuchView"_s;
        return context;
    };
    CDocument document;
    document.SetTitle(u"page.html?topic=3"_s);
    auto* first = new CLayoutFrame;
    ASSERT_TRUE(first->LoadFrame(document, noViewContext()));
    first->show();
    EXPECT_EQ(first->TabTitle(), u"page.html"_s);
    document.SetModifiedFlag(true);
    first->UpdateFrameTitle();
    EXPECT_EQ(first->TabTitle(), u"page.html*"_s);
    EXPECT_EQ(first->windowTitle(), u"page.html?topic=3*"_s);

    // Two windows on one document are numbered on their tabs, both of them.
    auto* second = new CLayoutFrame;
    ASSERT_TRUE(second->LoadFrame(document, noViewContext()));
    second->show();
    EXPECT_EQ(first->TabTitle(), u"page.html(1)*"_s);
    EXPECT_EQ(second->TabTitle(), u"page.html(2)*"_s);
    EXPECT_EQ(second->windowTitle(), u"page.html?topic=3(2)*"_s);

    // A file's window shows its base name, and its type as the preferences ask.
    document.SetPathName(PathOf(u"notes.note"_s), false);
    document.SetModifiedFlag(false);
    EXPECT_EQ(first->TabTitle(), u"notes(1).note"_s);
    ViewSettings().includeFileTypesInShortTitles = false;
    EXPECT_EQ(second->TabTitle(), u"notes(2)"_s);
    ViewSettings().includeFileTypesInShortTitles = true;
    first->DestroyFrame();
    second->DestroyFrame();
}

TEST_F(SlateFrameTest, WindowsAreNumberedInViewOrderAndOneOfSeveralClosesWithoutAsking)
{
    // Every document kind numbers its windows alike: plain text, C#, HTML.
    for (const QString& name : { u"two.txt"_s, u"Two.cs"_s, u"two.html"_s }) {
        SCOPED_TRACE(name.toStdString());
        m_boxes.asked.clear();
        CSourceDoc* document = Open(Write(name, "x\n"));
        ASSERT_NE(document, nullptr);
        auto* first = dynamic_cast<CSlateFrame*>(document->FirstFrame());
        EXPECT_EQ(Numbers(*document), std::vector<int>({ 0 }));
        EXPECT_EQ(first->TabTitle(), name);

        CSlateFrame* second = NewWindow(*document);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(Numbers(*document), std::vector<int>({ 1, 2 }));
        EXPECT_EQ(first->TabTitle(), name);
        EXPECT_EQ(second->TabTitle(), name + u"(2)"_s);

        // The first window goes without the question although the text
        // changed; the one left is the only window again and shows no number.
        SetLine(*document, 0, u"changed"_s);
        first->close();
        Gone();
        EXPECT_TRUE(m_boxes.asked.isEmpty());
        EXPECT_EQ(Numbers(*document), std::vector<int>({ 0 }));
        EXPECT_EQ(second->TabTitle(), name + u"*"_s);

        // The last window asks; Cancel keeps the window and the document,
        // No closes both.
        m_boxes.answers = { platform::IDCANCEL };
        second->close();
        Gone();
        ASSERT_EQ(m_boxes.asked.size(), 1);
        EXPECT_TRUE(m_boxes.asked.first().startsWith(u"Save changes to "_s + name));
        EXPECT_EQ(m_area->subWindowList().size(), 1);
        EXPECT_TRUE(document->IsModified());
        m_boxes.answers = { platform::IDNO };
        second->close();
        Gone();
        EXPECT_TRUE(m_area->subWindowList().isEmpty());
        EXPECT_TRUE(CEditorsDoc::LiveDocuments().empty());
    }
}

TEST_F(SlateFrameTest, FileCloseAsksOnceAndClosesTheDocumentWithAllItsWindows)
{
    CSourceDoc* document = Open(Write(u"all.txt"_s, "x\n"));
    ASSERT_NE(document, nullptr);
    ASSERT_NE(NewWindow(*document), nullptr);
    SetLine(*document, 0, u"changed"_s);
    m_boxes.answers = { platform::IDCANCEL };
    document->OnFileClose();
    Gone();
    EXPECT_EQ(m_area->subWindowList().size(), 2);
    EXPECT_TRUE(document->IsModified());
    m_boxes.answers = { platform::IDNO };
    document->OnFileClose();
    Gone();
    EXPECT_EQ(m_boxes.asked.size(), 2);
    EXPECT_TRUE(m_area->subWindowList().isEmpty());
    EXPECT_TRUE(CEditorsDoc::LiveDocuments().empty());
}

TEST_F(SlateFrameTest, HiddenWindowsAreNotNumberedAndKeepTheirDocumentsChanges)
{
    CSourceDoc* document = Open(Write(u"hidden.txt"_s, "x\n"));
    ASSERT_NE(document, nullptr);
    auto* shown = dynamic_cast<CSlateFrame*>(document->FirstFrame());
    CSlateFrame* hidden = NewWindow(*document, false);
    ASSERT_NE(hidden, nullptr);
    // A window that is not shown is not counted: the shown one is alone.
    EXPECT_EQ(shown->WindowNumber(), 0);
    EXPECT_EQ(hidden->WindowNumber(), -1);
    EXPECT_EQ(shown->TabTitle(), u"hidden.txt"_s);

    // Showing it numbers both; hiding it again leaves the shown one alone.
    hidden->show();
    EXPECT_EQ(Numbers(*document), std::vector<int>({ 1, 2 }));
    hidden->hide();
    EXPECT_EQ(shown->WindowNumber(), 0);
    EXPECT_EQ(shown->TabTitle(), u"hidden.txt"_s);

    // The hidden window keeps the number it had when shown, so the shown one
    // goes without the question; the document stays open in the hidden
    // window with its changes still marked.
    SetLine(*document, 0, u"changed"_s);
    shown->close();
    Gone();
    EXPECT_TRUE(m_boxes.asked.isEmpty());
    ASSERT_EQ(document->Frames().size(), 1u);
    EXPECT_TRUE(document->IsModified());

    // A window never shown has no number: the only shown one asks, and
    // dropping the changes there leaves them marked in the hidden window.
    CSlateFrame* another = NewWindow(*document);
    ASSERT_NE(another, nullptr);
    CSlateFrame* neverShown = NewWindow(*document, false);
    ASSERT_NE(neverShown, nullptr);
    hidden->DestroyFrame();
    Gone();
    EXPECT_EQ(another->WindowNumber(), 0);
    m_boxes.answers = { platform::IDNO };
    another->close();
    Gone();
    ASSERT_EQ(m_boxes.asked.size(), 1);
    ASSERT_EQ(document->Frames().size(), 1u);
    EXPECT_TRUE(document->IsModified());
}

TEST_F(SlateFrameTest, AViewInADockedBarCountsTheFrameTheBarHolds)
{
    CSourceDoc* document = Open(Write(u"docked.txt"_s, "x\n"));
    ASSERT_NE(document, nullptr);
    auto* frame = dynamic_cast<CSlateFrame*>(document->FirstFrame());
    CDocumentView* view = document->FirstView();
    ASSERT_TRUE(frame && view);
    EXPECT_EQ(FindHostFrameOrBar(view->ViewWidget()), frame);

    // A view placed in a bar on its own counts the frame the bar holds, and
    // none when the bar holds no frame.
    QDockWidget bar;
    QWidget loose;
    auto* inside = new QWidget(&bar);
    loose.setParent(inside);
    EXPECT_EQ(FindHostFrameOrBar(&loose), nullptr);
    CSlateFrame held;
    bar.setWidget(&held);
    EXPECT_EQ(FindHostFrameOrBar(&loose), &held);
    EXPECT_EQ(FindHostFrameOrBar(nullptr), nullptr);
}
