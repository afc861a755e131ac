// Debug in MSJ Debugger from the Debug menu, as a user reaches it: the
// active Java file is compiled and its class runs in a real Java VM, stopped
// at its start in the "MSJ Debugger" window.

#include "../java/JavaTestSupport.h"
#include "FrameDocumentsFixture.h"
#include "MsjTestSupport.h"
#include "app/JavaDebugCommands.h"
#include "debuggers/msj/MSJDebugProcess.h"
#include "debuggers/msj/MSJDebuggerDialog.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandRouter.h"
#include "mainframe/MenuModel.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int MenuSessionWait = 60000;

class MsjMenu : public FrameDocumentsFixture {
protected:
    void SetUp() override
    {
        if (javatest::JdkTool(u"java"_s).isEmpty())
            GTEST_SKIP() << "no JDK to compile and run the program";
        FrameDocumentsFixture::SetUp();
        RegisterJavaDebugCommands(m_commands, *m_profile);
        m_frame->Router().AddTarget(&m_commands);
    }

    QAction* Item() const { return m_frame->Menus().FindItem(cmd::DebugInMSJDebugger); }
    bool ItemEnabled() const
    {
        m_frame->Router().UpdateActions({ Item() });
        return Item()->isEnabled();
    }
    // The debugger window once closed windows are gone.
    CMSJDebuggerDialog* Window() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_frame->findChild<CMSJDebuggerDialog*>();
    }
    QString Status() const
    {
        const CMSJDebuggerDialog* window = Window();
        return window ? window->findChild<QLabel*>(u"1105"_s)->text() : QString();
    }

    CCommandMap m_commands;
};

} // namespace

TEST_F(MsjMenu, DebugInMSJDebuggerRunsTheActiveJavaFileStoppedAtItsStart)
{
    ASSERT_NE(Item(), nullptr);
    OpenFile(u"notes.txt"_s);
    EXPECT_FALSE(ItemEnabled()) << "only Java files are debugged";

    const QString source = Write(u"src/pkg/Hello.java"_s,
        "package pkg;\n\npublic class Hello {\n    public static void main(String[] args) {\n"
        "        System.out.println(\"hello\");\n    }\n}\n");
    ASSERT_NE(Open(source), nullptr);
    Settle();
    ASSERT_TRUE(ItemEnabled());
    Item()->trigger();
    EXPECT_TRUE(QFileInfo::exists(PathOf(u"src/pkg/Hello.class"_s))) << "compiled into its source root";
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return Status() == u"Classes loaded event - no breakpoints set"_s; }, MenuSessionWait))
        << Status().toStdString();
    EXPECT_EQ(Window()->findChild<QComboBox*>(u"1211"_s)->itemText(0), u"pkg.Hello.main"_s);
    const pid_t pid = Window()->Session()->Process()->ProcessId();

    Window()->findChild<QPushButton*>(u"2"_s)->click(); // Kill
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !Window() && !msjtest::Alive(pid); }, MenuSessionWait));
}
