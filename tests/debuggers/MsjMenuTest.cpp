// Debug in MSJ Debugger from the Debug menu, as a user reaches it: the
// active Java file is compiled and its class runs in a real Java VM, stopped
// at its start in the "MSJ Debugger" window, and its editor is left clean
// when the program ends.

#include "../java/JavaTestSupport.h"
#include "FrameDocumentsFixture.h"
#include "MsjTestSupport.h"
#include "app/JavaFileCommands.h"
#include "debuggers/ProgramCounterMarker.h"
#include "debuggers/msj/MSJDebugProcess.h"
#include "debuggers/msj/MSJDebuggerDialog.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "java/editor/JavaToolSettings.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandRouter.h"
#include "mainframe/MenuModel.h"
#include "support/TestSupport.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The waits that use this span a compile and the start or the end of a real Java VM.
constexpr int MenuSessionWait = 60000;

class MsjMenu : public FrameDocumentsFixture {
protected:
    // GTEST_SKIP returns from SetUp, so on a machine without a JDK neither the base fixture's
    // SetUp nor the command registration runs.
    void SetUp() override
    {
        if (javatest::JdkTool(u"java"_s).isEmpty())
            GTEST_SKIP() << "no JDK to compile and run the program";
        FrameDocumentsFixture::SetUp();
        RegisterJavaFileCommands(m_commands, *m_profile);
        m_frame->Router().AddTarget(&m_commands);
    }

    QAction* Item() const { return m_frame->Menus().FindItem(cmd::DebugInMSJDebugger); }
    // The action's enabled state is brought up to date by the router, so it is asked to update the
    // item before the state is read.
    bool ItemEnabled() const
    {
        m_frame->Router().UpdateActions({ Item() });
        return Item()->isEnabled();
    }
    // The debugger window once closed windows are gone.
    CMSJDebuggerDialog* Window() const
    {
        // A widget closed with deleteLater stays a child of the frame until its DeferredDelete
        // event is handled. Without this line findChild could still return a window that is on its
        // way out, and the waits for the window to go rely on the answer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_frame->findChild<CMSJDebuggerDialog*>();
    }
    // The text is empty while there is no window, so a wait can poll this from the moment the menu
    // item is triggered.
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

    // The folder src/pkg matches the package line, which makes src the source root. The class
    // pkg.Hello is therefore expected at src/pkg/Hello.class, beside its source.
    const QString source = Write(u"src/pkg/Hello.java"_s,
        "package pkg;\n\npublic class Hello {\n    public static void main(String[] args) {\n"
        "        System.out.println(\"hello\");\n    }\n}\n");
    ASSERT_NE(Open(source), nullptr);
    Settle();
    ASSERT_TRUE(ItemEnabled());
    Item()->trigger();
    // One wait covers the compile, the VM's start and the stop, since the status reaches this text
    // after all of them. On a timeout the last status is printed, which shows how far the launch
    // came.
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return Status() == u"Classes loaded event - no breakpoints set"_s; }, MenuSessionWait))
        << Status().toStdString();
    EXPECT_TRUE(QFileInfo::exists(PathOf(u"src/pkg/Hello.class"_s))) << "compiled into its source root";
    EXPECT_EQ(Window()->findChild<QComboBox*>(u"1211"_s)->itemText(0), u"pkg.Hello.main"_s);
    // The process id is read while the window is there, because after Kill there is no session
    // left to ask.
    const pid_t pid = Window()->Session()->Process()->ProcessId();

    Window()->findChild<QPushButton*>(u"2"_s)->click(); // Kill
    // Both halves matter: the window could close while the Java process lives on, or the process
    // could end and leave its window behind.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !Window() && !msjtest::Alive(pid); }, MenuSessionWait));
}

// Each stop selects its line as the marker moves there; once the program has
// run to its end, neither the marker nor that selection is left behind.
TEST_F(MsjMenu, AProgramRunToItsEndLeavesItsLastStopNeitherMarkedNorSelected)
{
    const QString source = Write(u"src/Hello.java"_s,
        "public class Hello {\n    public static void main(String[] args) {\n"
        "        System.out.println(\"hello\");\n    }\n}\n");
    CSourceDoc* document = Open(source);
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<CSourceEdit*>(document->FirstView());
    ASSERT_NE(view, nullptr);
    Settle();
    Item()->trigger();
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return Status() == u"Classes loaded event - no breakpoints set"_s; }, MenuSessionWait))
        << Status().toStdString();
    // Every line is searched, not just the one of the stop, so a marker left behind anywhere in
    // the document is found.
    const auto marked = [&] {
        for (int line = 0; line < document->TextModel().LineCount(); ++line) {
            for (const CLineMarker* marker : document->TextModel().GetLine(line)->Markers()) {
                if (marker->m_kind == ProgramCounterKind)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(marked());
    EXPECT_EQ(view->GetSelStartLinePos().m_line, 2);
    EXPECT_TRUE(view->HasSelection()) << "the stop's line is selected";

    Window()->findChild<QPushButton*>(u"1205"_s)->click(); // Go
    // The marker and the selection are checked after the window has gone, as the session clears
    // them on its way to the end.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !Window(); }, MenuSessionWait)) << "the session ended";
    EXPECT_FALSE(marked());
    EXPECT_FALSE(view->HasSelection());
    EXPECT_EQ(view->GetSelStartLinePos().m_line, 2) << "the caret stays on the last stop's line";
}

// The Run tool's options and the program's parameters, as the user sets them
// in Configure Run Tool, are on the command line the program runs with, a
// quoted group one argument.
TEST_F(MsjMenu, TheRunToolsOptionsAndParametersSetInItsDialogReachTheProgram)
{
    // ConfigureJavaTool shows a modal dialog and returns when it is closed, so the code that fills
    // it in has to be queued beforehand. The zero timer fires inside the dialog's own event loop,
    // where activeModalWidget() finds it.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The quotes hold the space inside one option: the program must receive -Dgreeting=hello
        // world as one argument and -ea as the next.
        dialog->findChild<QLineEdit*>(u"1002"_s)->setText(u"\"-Dgreeting=hello world\" -ea"_s);
        // The parameters are split at the line break as well as at spaces outside quotes, so this
        // text gives two arguments, one and two three.
        dialog->findChild<QPlainTextEdit*>(u"1101"_s)->setPlainText(u"one\n\"two three\""_s);
        dialog->findChild<QPushButton*>(u"1"_s)->click();
    });
    ASSERT_TRUE(ConfigureJavaTool(nullptr, *m_profile, JavaTools()[1]));
    const QString source = Write(u"src/Hello.java"_s,
        "public class Hello {\n    public static void main(String[] args) {\n"
        "        System.out.println(\"hello\");\n    }\n}\n");
    ASSERT_NE(Open(source), nullptr);
    Settle();
    Item()->trigger();
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return Status() == u"Classes loaded event - no breakpoints set"_s; }, MenuSessionWait))
        << Status().toStdString();
    const pid_t pid = Window()->Session()->Process()->ProcessId();
    // On Linux this file holds the arguments of a running process with a zero byte after each, so
    // splitting at zero bytes gives one entry per argument, spaces included. It has to be read
    // before Kill.
    QFile commandLine(u"/proc/%1/cmdline"_s.arg(pid));
    ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
    const QList<QByteArray> arguments = commandLine.readAll().split('\0');
    const qsizetype option = arguments.indexOf("-Dgreeting=hello world");
    const qsizetype program = arguments.indexOf("Hello");
    // indexOf gives -1 for a missing entry, and entry 0 is the java program itself, so a correct
    // option has an index above 0.
    ASSERT_GT(option, 0) << commandLine.fileName().toStdString();
    EXPECT_EQ(arguments.value(option + 1), "-ea");
    // The java launcher takes what follows the class name as the program's own arguments, so an
    // option placed after Hello would not reach the VM.
    ASSERT_GT(program, option);
    EXPECT_EQ(arguments.mid(program + 1, 2), QList<QByteArray>({ "one", "two three" }));

    // The program is stopped at its start and would not end by itself, so the test has to kill it.
    Window()->findChild<QPushButton*>(u"2"_s)->click(); // Kill
    EXPECT_TRUE(testsupport::PumpUntil([&] { return !Window() && !msjtest::Alive(pid); }, MenuSessionWait));
}
