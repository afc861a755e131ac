#include "FrameDocumentsFixture.h"
#include "XHtmlEditorFixture.h"
#include "base/MainFrameRequests.h"
#include "documents/ViewWindows.h"
#include "languages/OpenInVisualEditor.h"
#include "mainframe/MainFrame.h"
#include "platform/automation/DispatchRef.h"
#include "scripthost/ScriptSite.h"
#include "scripthost/ScriptingStartup.h"
#include "scripting/objects/application/Application.h"
#include "support/WaitAssertions.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;

// HTML documents with their visual tab in the program's main window, with
// its menus, status bar and command routing, as a user has them.
class XHtmlEditorFrameTest : public FrameDocumentsFixture {
protected:
    static void SetUpTestSuite() { BrowserTest::SetUpTestSuite(); }
    void SetUp() override
    {
        FrameDocumentsFixture::SetUp();
        auto* html = dynamic_cast<CEditorMultiDocTemplate*>(m_manager->FindDocTemplate(u".html"_s));
        ASSERT_NE(html, nullptr);
        ASSERT_TRUE(html->AddTabView({ u"Visual"_s, u"htmleditor"_s, QString(), QString(), QString() }));
    }
};

// The items of the visual tab's context menu say what their commands do in
// the status bar while the pointer is on them.
TEST_F(XHtmlEditorFrameTest, TheContextMenuSaysWhatItsSaveCommandsDo)
{
    CSourceDoc* document = Open(Write(u"page.html"_s, Page));
    ASSERT_NE(document, nullptr);
    const CVisualTab tab = ShowVisualTab(*document);
    ASSERT_NE(tab.view, nullptr);
    QStringList prompts;
    ASSERT_TRUE(BrowserTest::UseContextMenu(tab.view->Browser(), QPoint(20, 20), [&](QMenu& menu) {
        for (QAction* action : menu.actions()) {
            if (!action->text().startsWith(u"Save"_s) && !action->text().startsWith(u"&Save"_s))
                continue;
            QTest::mouseMove(&menu, menu.actionGeometry(action).center());
            prompts << action->text() + u" = "_s + m_frame->StatusPaneText(0);
        }
    }));
    EXPECT_EQ(prompts,
        QStringList({ u"&Save = Save the active document"_s,
            u"Save &As... = Save the active document with a new name."_s,
            u"Save &Copy As... = Save a copy of the active document with a new name."_s }));
}

// A script that changes the page and sends Save at once has the change
// written to the file, though the page tells of its change only later.
TEST_F(XHtmlEditorFrameTest, ASaveSentRightAfterAScriptChangedThePageWritesTheChange)
{
    const QString path = Write(u"page.html"_s, Page);
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    const CVisualTab tab = ShowVisualTab(*document);
    ASSERT_NE(tab.view, nullptr);
    RegisterScriptEngines();
    CScriptSite::SetSharedObject(u"Application"_s, platform::DispatchPtr(new CXApplication));
    const QString script = Write(u"save.script"_s,
        "!!script\n"
        "getActiveDHTMLEditor().window.document.getElementById('second').innerHTML = 'Saved at once.';\n"
        "Application.sendCommand(0, 57603);\n"
        "!!/script\n");
    platform::DispatchRef<CScriptSite> site(new CScriptSite);
    ASSERT_TRUE(site->LoadScriptFile(script));
    site->Run();
    CScriptSite::SetSharedObject(u"Application"_s, {});
    EXPECT_EQ(QString::fromUtf8(Read(path)).toStdString(),
        QString::fromUtf8(Page).replace(u"Second paragraph."_s, u"Saved at once."_s).toStdString());
    EXPECT_FALSE(document->IsModified());
}

// Hiding or minimising the main window hides the page with it while Qt walks
// the window's widgets: the edit still reaches the source, and no event runs
// in the middle of that walk, where a widget on its way out would leave Qt a
// dangling one.
TEST_F(XHtmlEditorFrameTest, HidingTheWindowStoresThePageWithoutRunningEventsMidWay)
{
    const struct {
        const char* way;
        void (QWidget::*away)();
        void (QWidget::*back)();
    } ways[] = { { "hidden", &QWidget::hide, &QWidget::show },
        { "minimised", &QWidget::showMinimized, &QWidget::showNormal } };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        CSourceDoc* document = Open(Write(QString::fromUtf8(way.way) + u".html"_s, Page));
        ASSERT_NE(document, nullptr);
        const CVisualTab tab = ShowVisualTab(*document);
        ASSERT_NE(tab.view, nullptr);
        BrowserTest::Evaluate(
            tab.view->Browser(), u"document.getElementById('second').innerHTML = 'Hidden away.'"_s);
        QPointer<QLabel> leaving(new QLabel(u"leaving"_s, m_frame->centralWidget()));
        leaving->show();
        leaving->deleteLater();
        (m_frame.get()->*way.away)();
        EXPECT_TRUE(leaving) << "events ran while the window hid its widgets";
        Settle();
        EXPECT_FALSE(leaving);
        EXPECT_EQ(document->Text().toStdString(),
            QString::fromUtf8(Page).replace(u"Second paragraph."_s, u"Hidden away."_s).toStdString());
        (m_frame.get()->*way.back)();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    }
}

// Text typed into the page is written to the file by Save chosen from the
// page's context menu and by Ctrl+S pressed in the page, as by the File menu.
TEST_F(XHtmlEditorFrameTest, SaveFromThePageWritesWhatWasTypedIntoIt)
{
    const auto chooseSaveFromTheMenu = [](CXHtmlEditor& view, QWidget&) {
        EXPECT_TRUE(BrowserTest::UseContextMenu(view.Browser(), QPoint(20, 20), [](QMenu& menu) {
            for (QAction* action : menu.actions()) {
                if (action->text() == u"&Save"_s)
                    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
            }
        }));
    };
    const auto pressCtrlS = [this](CXHtmlEditor&, QWidget& input) {
        QTest::keyClick(&input, Qt::Key_S, Qt::ControlModifier);
        // Offscreen the keyboard state is that of the keys sent, and Ctrl
        // stays down in it after a key the page took: let go of it for the
        // tests that follow.
        QTest::keyRelease(m_frame.get(), Qt::Key_Control);
    };
    const struct {
        const char* way;
        std::function<void(CXHtmlEditor&, QWidget&)> save;
    } ways[] = { { "menu", chooseSaveFromTheMenu }, { "keys", pressCtrlS } };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const QString path = Write(QString::fromUtf8(way.way) + u".html"_s, Page);
        CSourceDoc* document = Open(path);
        ASSERT_NE(document, nullptr);
        const CVisualTab tab = ShowVisualTab(*document);
        ASSERT_NE(tab.view, nullptr);
        QApplication::setActiveWindow(m_frame.get());
        QWidget* input = tab.view->Browser().focusProxy();
        ASSERT_NE(input, nullptr);
        input->setFocus();
        // Typed as the editor types: keys sent to the engine get lost now and
        // then when the machine is busy.
        ASSERT_EQ(BrowserTest::Evaluate(tab.view->Browser(),
                      u"(getSelection().collapse(document.getElementById('second').firstChild, 0),"
                      u" document.execCommand('insertText', false, 'New '),"
                      u" document.getElementById('second').textContent)"_s)
                      .toString()
                      .toStdString(),
            "New Second paragraph.");
        way.save(*tab.view, *input);
        EXPECT_EQ(QString::fromUtf8(Read(path)).toStdString(),
            QString::fromUtf8(Page)
                .replace(u"Second paragraph."_s, u"New Second paragraph."_s)
                .toStdString());
        EXPECT_FALSE(document->IsModified());
    }
}

// HTML documents whose visual editor opens as a window of its own, beside
// the source's, in the program's main window.
class XHtmlEditorWindowTest : public FrameDocumentsFixture {
protected:
    static void SetUpTestSuite() { BrowserTest::SetUpTestSuite(); }
};

// A script's close of the visual window, one of the document's two, stores
// the page first, and keeps the window when the store is refused.
TEST_F(XHtmlEditorWindowTest, AScriptsCloseOfTheVisualWindowKeepsWordsItCouldNotStore)
{
    CSourceDoc* document = Open(Write(u"page.html"_s, Page));
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(visualeditor::Open(*document));
    auto* visual = dynamic_cast<CXHtmlEditor*>(FindViewOfClass(*document, u"CXHtmlEditor"_s));
    ASSERT_NE(visual, nullptr);
    ASSERT_TRUE_WITHIN(visual->IsLoaded(), 20000);
    ASSERT_TRUE(BrowserTest::WaitFor(visual->Browser(),
        u"(getSelection().collapse(document.getElementById('second').firstChild, 0),"
        u" document.execCommand('insertText', false, 'New '))"_s,
        20000));
    ASSERT_TRUE_WITHIN(document->IsModified(), 10000);
    ASSERT_EQ(document->Frames().size(), 2u);
    document->TextModel().InsertText(u"<!-- a script's -->"_s, CTextPos { 0, 0 });
    const QPointer<CXHtmlEditor> watched(visual);

    m_boxes.answers = { platform::IDNO };
    EXPECT_FALSE(MainFrameRequests().CloseView({ .save = true, .ask = true }, visual));
    Settle();
    ASSERT_FALSE(watched.isNull()) << "the window went with the words";
    EXPECT_EQ(document->Frames().size(), 2u);
    EXPECT_TRUE(visual->HoldsUnstoredEdits());

    m_boxes.answers = { platform::IDYES };
    EXPECT_TRUE(MainFrameRequests().CloseView({ .save = true, .ask = true }, visual));
    Settle();
    EXPECT_EQ(document->Frames().size(), 1u);
    EXPECT_TRUE(document->Text().contains(u"New Second paragraph."_s)) << document->Text().toStdString();
    m_boxes.answers.clear();
    document->SetModifiedFlag(false);
    document->OnCloseDocument();
}
