// Each document kind's own main menu against a real main window: the bar
// follows the active document's kind, a kind's menu is built once with its
// load hooks, and the menu requests answer for the kinds.

#include "FrameDocumentsFixture.h"
#include "FrameTestSupport.h"
#include "base/FolderLayout.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"
#include "documents/DocManager.h"
#include "documents/EditorMultiDocTemplate.h"
#include "editor/EditorContextMenu.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandRouter.h"
#include "mainframe/MenuModel.h"
#include "mainframe/WindowPlacement.h"
#include "platform/MenuHandles.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

class KindMenus : public FrameDocumentsFixture {
protected:
    void SetUp() override
    {
        FrameDocumentsFixture::SetUp();
        m_host.emplace(GetToolsFolder());
        WriteScript(GetToolsFolder() + u"/EventHandlers/File/onLoadMenu.script"_s,
            "function OnNotify(menu) { Host.output('menu ' + menu.fileType); }");
        // The HTML kind's hook adds a separator to its own Tools menu.
        WriteScript(Kind(u".html"_s)->EventFolder() + u"/onLoadMenu.script"_s,
            "function OnNotify(menu) { menu.getMenu('&Tools').appendSeparator(); Host.output('html menu'); "
            "}");
    }
    void TearDown() override
    {
        FrameDocumentsFixture::TearDown();
        m_host.reset();
    }
    static void WriteScript(const QString& path, const QByteArray& body)
    {
        testsupport::WriteFile(path, "!!script\n" + body + "\n!!/script\n");
    }
    CEditorMultiDocTemplate* Kind(const QString& extension) const
    {
        return dynamic_cast<CEditorMultiDocTemplate*>(m_manager->FindDocTemplate(extension));
    }
    QMenu* BarMenu(const QString& label) const
    {
        for (QAction* top : m_frame->menuBar()->actions()) {
            if (top->text() == label)
                return top->menu();
        }
        return nullptr;
    }
    // The item of a command in the menus the bar shows now.
    QAction* ShownItem(int id) const { return m_frame->Menus().FindItem(id); }

    std::optional<ScriptHostScope> m_host;
};

} // namespace

TEST_F(KindMenus, TheBarShowsTheActiveDocumentsKindAndEachKindsHooksRunOnce)
{
    QMenu* mainTools = BarMenu(u"&Tools"_s);
    ASSERT_NE(mainTools, nullptr);
    const qsizetype topItems = m_frame->menuBar()->actions().size();
    const qsizetype toolsItems = mainTools->actions().size();

    CSourceDoc* page = OpenFile(u"page.html"_s);
    ASSERT_NE(page, nullptr);
    QMenu* htmlTools = BarMenu(u"&Tools"_s);
    ASSERT_NE(htmlTools, nullptr);
    EXPECT_NE(htmlTools, mainTools) << "the HTML kind has menus of its own";
    EXPECT_EQ(htmlTools->actions().size(), toolsItems + 1) << "its hook changed its own menu";
    EXPECT_EQ(ScriptHostScope::Outputs(), (QStringList { u"menu .html"_s, u"html menu"_s }));

    CSourceDoc* program = OpenFile(u"Main.java"_s);
    ASSERT_NE(program, nullptr);
    QMenu* javaTools = BarMenu(u"&Tools"_s);
    EXPECT_NE(javaTools, htmlTools);
    EXPECT_NE(javaTools, mainTools);
    EXPECT_EQ(javaTools->actions().size(), toolsItems) << "the HTML hook changed no other kind's menu";

    // Back and forth: the same menus come back and no hook runs again.
    for (int round = 0; round < 2; ++round) {
        m_frame->DocumentArea()->setActiveSubWindow(WindowOf(page));
        Settle();
        EXPECT_EQ(BarMenu(u"&Tools"_s), htmlTools);
        m_frame->DocumentArea()->setActiveSubWindow(WindowOf(program));
        Settle();
        EXPECT_EQ(BarMenu(u"&Tools"_s), javaTools);
    }
    EXPECT_EQ(ScriptHostScope::Outputs(), (QStringList { u"menu .html"_s, u"html menu"_s, u"menu .java"_s }));

    // With no document left the main window's own menus come back.
    m_frame->DocumentArea()->closeAllSubWindows();
    Settle();
    EXPECT_EQ(BarMenu(u"&Tools"_s), mainTools);
    EXPECT_EQ(m_frame->menuBar()->actions().size(), topItems)
        << "the bar shows one set of menus, not several";
}

TEST_F(KindMenus, AKindsMenusRunTheirCommandsAndKeysThroughTheMainWindow)
{
    CSourceDoc* page = OpenFile(u"page.html"_s);
    ASSERT_NE(page, nullptr);
    // An item of the kind's menu is updated and run as the main window's command.
    QAction* clear = ShownItem(cmd::ClearOutput);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->parent(), BarMenu(u"&Tools"_s));
    m_frame->Router().UpdateActions({ clear });
    EXPECT_TRUE(clear->isEnabled());
    // A key of the menus works once, from the shown kind's item alone: the
    // hidden menus' copies of it take no key.
    int runs = 0;
    QObject::connect(ShownItem(cmd::GotoLine), &QAction::triggered, [&] { ++runs; });
    m_frame->Router().UpdateActions({ ShownItem(cmd::GotoLine) });
    QApplication::setActiveWindow(m_frame.get());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    bool asked = false;
    QTimer::singleShot(200, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            asked = true;
            dialog->close();
        }
    });
    QTest::keyClick(focus, Qt::Key_G, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(asked) << "the Go to Line dialog opened";
}

TEST_F(KindMenus, TheMenuRequestsAnswerForTheKinds)
{
    CMainFrameRequests& requests = MainFrameRequests();
    EXPECT_EQ(platform::MenuOfHandle(requests.GetMenu(u".MAIN"_s)), m_frame->menuBar());
    EXPECT_EQ(requests.GetTemplateContextMenu(u".main"_s), 0);
    EXPECT_EQ(requests.GetMenu(u".nothing"_s), 0);
    EXPECT_EQ(requests.GetTemplateContextMenu(u".nothing"_s), 0);

    // Asking for a kind's menu builds it once, hooks and all, before any of its documents opens.
    QWidget* javaMenu = platform::MenuOfHandle(requests.GetMenu(u".java"_s));
    ASSERT_NE(javaMenu, nullptr);
    EXPECT_NE(javaMenu, m_frame->menuBar());
    EXPECT_EQ(platform::MenuOfHandle(requests.GetMenu(u".java"_s)), javaMenu);
    EXPECT_EQ(ScriptHostScope::Outputs(), QStringList { u"menu .java"_s });
    EXPECT_EQ(platform::MenuOfHandle(requests.GetTemplateContextMenu(u".java"_s)),
        TemplateContextMenu(Kind(u".java"_s), false));
    // The message itself, as scripts send it.
    const QString type = u".html"_s;
    EXPECT_EQ(platform::MenuOfHandle(
                  int(SendMainFrameMessage(WM_IDE_GET_TEMPLATE_CONTEXT_MENU, 0, platform::LParam(&type)))),
        TemplateContextMenu(Kind(u".html"_s), false));
}

TEST_F(KindMenus, TheMainWindowsMenuHookRunsWhenTheWindowFirstShows)
{
    WriteScript(GetToolsFolder() + u"/EventHandlers/File/onLoadMenu.script"_s,
        "function OnNotify(menu) { Host.output('main ' + menu.fileType + ' ' + menu.count); }");
    m_frame->ActivateFrame(CWindowPlacement::SW_SHOWNORMAL);
    EXPECT_EQ(ScriptHostScope::Outputs(),
        QStringList { u"main .main %1"_s.arg(m_frame->menuBar()->actions().size()) });
}
