#include "documents/SlateFrame.h"

#include "documents/DocumentArea.h"
#include "documents/DocumentLinks.h"
#include "documents/DocumentTestSupport.h"
#include "documents/LayoutFrame.h"
#include "documents/SourceDoc.h"
#include "documents/ViewSettings.h"

#include <QApplication>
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
    EXPECT_EQ(first->TabTitle(), u"page.html"_s);
    document.SetModifiedFlag(true);
    first->UpdateFrameTitle();
    EXPECT_EQ(first->TabTitle(), u"page.html*"_s);
    EXPECT_EQ(first->windowTitle(), u"page.html?topic=3*"_s);

    // Two windows on one document are numbered on their tabs, both of them.
    auto* second = new CLayoutFrame;
    ASSERT_TRUE(second->LoadFrame(document, noViewContext()));
    second->UpdateFrameTitle();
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
