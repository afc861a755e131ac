// Script menus built by real .script files in JScript and VBScript, then
// used as a user would: opening the menus (so that DoUpdate and the dynamic
// submenu's OnUpdate run) and choosing items (so that DoCommand runs).

#include "ScriptUiTestSupport.h"
#include "mainframe/MenuModel.h"
#include "mainframe/ScriptCommands.h"
#include "platform/VirtualKeys.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace {

class ScriptMenus : public ScriptUiFixture {
protected:
    QMenu* TopMenu(const QString& title) const
    {
        for (QAction* top : m_frame->menuBar()->actions()) {
            if (top->text() == title)
                return top->menu();
        }
        return nullptr;
    }
    static QAction* Item(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    static void Open(QMenu* menu) { emit menu->aboutToShow(); }
};

} // namespace

TEST_F(ScriptMenus, AScriptBuildsAMenuWhoseItemsRunAndUpdateThroughTheirScripts)
{
    auto site = Run(u"Menus.script"_s);
    EXPECT_EQ(TakeLog(),
        u"Menu true .main\n"
        "true .main 0\n"
        "true true true\n"
        "5|Top|&Run Me\tCtrl+Shift+M|\n"
        "0 1 1 0\n"
        "6 1 true\n"
        "1 0 -1\n"
        "OnInitAccelerators .main\n"
        "DynamicMenu\n"
        "Script path, \"NoSuchScriptAnywhere\", is not a valid path in call to method Menu.appendItem()\n"
        "Invalid parameter 1 in call to Menu.appendMenu(). Expected Menu object.\n"_s);

    QMenu* tools = TopMenu(u"Script &Tools"_s);
    ASSERT_NE(tools, nullptr);
    Open(tools);
    QAction* run = Item(tools, u"&Run Me Now\tCtrl+Shift+M"_s);
    ASSERT_NE(run, nullptr) << "DoUpdate relabelled the item";
    EXPECT_TRUE(run->isChecked());
    EXPECT_FALSE(Item(tools, u"Run Other"_s)->isEnabled());
    EXPECT_TRUE(Item(tools, u"Top"_s)->isEnabled()) << "an item its DoUpdate leaves alone is enabled";
    run->trigger();
    EXPECT_EQ(TakeLog(), u"DoCommand run first\n"_s);

    // The shortcut text of the label is the command's key.
    const int runId = run->property("commandId").toInt();
    EXPECT_EQ(
        m_frame->ScriptCommands().TranslateKey({ 'M', platform::HotKeyControl | platform::HotKeyShift }),
        runId);

    // The command-update object a script kept does nothing after DoUpdate returned.
    const bool checked = run->isChecked();
    Run(u"UseKeptCmdUI.script"_s);
    EXPECT_EQ(TakeLog(), u"kept: 0 false \n"_s);
    EXPECT_EQ(run->isChecked(), checked);
    EXPECT_TRUE(run->isEnabled());
    EXPECT_EQ(run->text(), u"&Run Me Now\tCtrl+Shift+M"_s);

    // The dynamic submenu is filled afresh each time it opens.
    QMenu* recent = Item(tools, u"&Recent"_s)->menu();
    ASSERT_NE(recent, nullptr);
    Open(recent);
    Open(recent);
    EXPECT_EQ(TakeLog(), u"OnUpdate 1 DynamicMenu\nOnUpdate 2 DynamicMenu\n"_s);
    EXPECT_EQ(recent->actions().size(), 2) << "the items of the first update went first";
    recent->actions().at(1)->trigger();
    EXPECT_EQ(TakeLog().section(u' ', 2), u"recent 2\n"_s);
}

TEST_F(ScriptMenus, VbScriptInsertsAndRemovesItemsAndSubmenus)
{
    auto site = Run(u"MenusVb.script"_s);
    EXPECT_EQ(TakeLog(),
        u"True 1 VB Item\n"
        "2 Sub .main\n"
        "True 1 True 0 False\n"
        "Empty\n"_s);
    QMenu* tools = TopMenu(u"VB &Tools"_s);
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->actions().isEmpty());
}
