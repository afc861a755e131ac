// A Java program debugged the way a user does it on a fresh install, with
// the scripts the program ships: a breakpoint set in the editor, Debug on the
// file, the stop's line marked, a step, the breakpoint cleared while the
// program runs, Continue to the end. A real Java VM runs the program under
// the JDWP agent.

#include "DebuggeeJobs.h"
#include "EditorObjectsFixture.h"
#include "app/JavaDebugStart.h"
#include "app/JavaFileCommands.h"
#include "base/OutputWriter.h"
#include "controls/TreeItem.h"
#include "controls/TreeNode.h"
#include "controls/TreeTableModel.h"
#include "controls/TreeTableView.h"
#include "documents/DocumentArea.h"
#include "editor/EditorCommandIds.h"
#include "java/JavaTestSupport.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandRouter.h"
#include "mainframe/MainFrame.h"
#include "platform/MessageHub.h"
#include "platform/Profile.h"
#include "scripthost/BreakpointTable.h"
#include "scripthost/ScriptSite.h"
#include "scripting/objects/java/JavaUtilities.h"
#include "scripting/objects/links/ScriptUiLink.h"
#include "scripting/ui/ScriptUi.h"
#include "text/LineMarker.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QDockWidget>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

constexpr int SessionWait = 60000;

class JavaDebugScripts : public EditorObjects {
protected:
    void SetUp() override
    {
        if (javatest::JdkTool(u"java"_s).isEmpty())
            GTEST_SKIP() << "no JDK to run the debuggee";
        RemoveAllBreakpoints(); // of the tests before
        CopyShippedScripts(u"Library/JavaDebugger.script"_s);
        CopyShippedScripts(u"Java/JDK"_s);
        CopyShippedScripts(u"EventHandlers/Java file/onSetBreakpoint.script"_s);
        CScriptSite::SetSharedObject(u"Java"_s, DispatchPtr(new CXJavaUtilities));
        // The shipped scripts write to output tabs (getOutput), as in the program.
        m_uiMembers = SetScriptUiMembers(nullptr);
        SetScriptUiMembers(m_uiMembers);
        RegisterScriptUi();
    }
    void TearDown() override
    {
        EndEveryDebuggee(SessionWait);
        CScriptSite::SetSharedObject(u"Java"_s, DispatchPtr());
        SetScriptUiMembers(m_uiMembers);
    }

    // The lines that carry the program-counter marker.
    static QList<int> MarkedLines(CSourceDoc& document)
    {
        QList<int> lines;
        for (int line = 0; line < document.TextModel().LineCount(); ++line) {
            for (const CLineMarker* marker : document.TextModel().GetLine(line)->Markers()) {
                if (marker->m_kind == 4)
                    lines << line;
            }
        }
        return lines;
    }
    bool WaitForMark(CSourceDoc& document, QList<int> lines)
    {
        return testsupport::PumpUntil([&] { return MarkedLines(document) == lines; }, SessionWait);
    }

    QString DefaultOutput() const { return m_frame->OutputPanel()->Sink()->GetEdit()->Text(); }
    bool HasDebugger()
    {
        return Run(u"JScript"_s, JScript(u"log(!!getGlobal(\"Debugger\"));"_s)) == u"true\n"_s;
    }
    void PutCaretOn(int line)
    {
        Run(u"JScript"_s, JScript(u"getActiveEditor().select(%1, 0, %1, 0);"_s.arg(line)));
    }
    // The caret's row in the active document's view; -1 without one.
    static int CaretLine()
    {
        const auto* view = dynamic_cast<CSourceEdit*>(ActiveDocumentView());
        return view ? view->Selection().start.m_row : -1;
    }

    // The rows of the "Java Debugger" panel's variables tree under the node
    // the expression gives (name=value:type, one a line).
    QString VariableRows(const QString& parent)
    {
        return Run(u"JScript"_s, JScript(uR"js(
var node = %1.getFirstChild();
for (; node; node = node.getNextNode())
    log(node.getText(0) + "=" + node.getText(1) + ":" + node.getText(2));
)js"_s.arg(parent)));
    }
    // Expands the variables tree's row of that name, as drawing the
    // expanded row's placeholder does.
    // Expands the first row of that name (at any depth) that is still to be
    // filled, as drawing the expanded row's placeholder does.
    bool ExpandVariable(const QString& name)
    {
        for (CTreeTableView* view : m_frame->findChildren<CTreeTableView*>()) {
            if (CXTreeNode* placeholder = PlaceholderBelow(view->TableModel().Root(), name))
                return placeholder->DefineOnExpand();
        }
        return false;
    }
    static CXTreeNode* PlaceholderBelow(CTreeItem* parent, const QString& name)
    {
        for (CTreeItem* item = parent->FirstChild(); item; item = item->NextSibling()) {
            CXTreeNode* placeholder = CTreeItem::NodeOf(item->FirstChild());
            if (item->Text(0) == name && placeholder && placeholder->GetNeedsDefining())
                return placeholder;
            if (CXTreeNode* below = PlaceholderBelow(item, name))
                return below;
        }
        return nullptr;
    }

    // Opens the context menu of the top row of that name and chooses the
    // item of that label; false when there is no such row or item.
    bool ChooseFromRowMenu(const QString& row, const QString& label)
    {
        for (CTreeTableView* view : m_frame->findChildren<CTreeTableView*>()) {
            const CTreeTableModel& model = view->TableModel();
            for (CTreeItem* item = model.Root()->FirstChild(); item; item = item->NextSibling()) {
                if (item->Text(0) != row || !model.IsShown(item))
                    continue;
                bool chosen = false;
                QTimer::singleShot(100, [&] {
                    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                        for (QAction* action : menu->actions()) {
                            if (action->text() == label) {
                                chosen = true;
                                menu->setActiveAction(action);
                            }
                        }
                        QKeyEvent enter(
                            QEvent::KeyPress, chosen ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
                        QApplication::sendEvent(menu, &enter);
                    }
                });
                const QPoint at = view->visualRect(model.IndexOf(item)).center();
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
                QApplication::sendEvent(view->viewport(), &event);
                return chosen;
            }
        }
        return false;
    }

    // The names of the top rows shown in every tree table, the "Java
    // Debugger" panel's variables and stack among them.
    QStringList PanelRows()
    {
        QStringList texts;
        for (CTreeTableView* view : m_frame->findChildren<CTreeTableView*>()) {
            const CTreeTableModel& model = view->TableModel();
            for (CTreeItem* item = model.Root()->FirstChild(); item; item = item->NextSibling()) {
                if (model.IsShown(item))
                    texts << item->Text(0);
            }
        }
        return texts;
    }

    IScriptUiMembers* m_uiMembers = nullptr;
};

// A class whose objects have instance and static fields and a toString(),
// and a subclass of it with a field of its own.
const QByteArray ShapesDebuggeeSource = "public class Shapes {\n"
                                        "    int width = 3;\n"
                                        "    String name = \"box\";\n"
                                        "    static int made = 1;\n"
                                        "    public String toString() { return \"Shapes \" + width; }\n"
                                        "    public static void main(String[] args) {\n"
                                        "        Shapes shape = new Deep();\n"
                                        "        int[] sizes = { 4, 5, 6 };\n"
                                        "        String none = null;\n"
                                        "        System.out.println(shape + \" \" + sizes.length + none);\n"
                                        "    }\n"
                                        "}\n"
                                        "class Deep extends Shapes { int depth = 2; }\n";

} // namespace

// The same flow over JDWP and with jdb driven through its console; the
// frame's text in the stack differs.
struct DebugModeCase {
    JavaDebugMode mode;
    const char* frameAtLine; // %1: the line
    const char* name;
};

class JavaDebugScriptsInBothModes : public JavaDebugScripts,
                                    public testing::WithParamInterface<DebugModeCase> { };

INSTANTIATE_TEST_SUITE_P(Modes, JavaDebugScriptsInBothModes,
    testing::Values(DebugModeCase { JavaDebugMode::Jdwp, "> Loop.main(java.lang.String[]) line %1", "Jdwp" },
        DebugModeCase { JavaDebugMode::Jdb, "> Loop.main (Loop.java:%1)", "Jdb" }),
    [](const testing::TestParamInfo<DebugModeCase>& info) { return std::string(info.param.name); });

TEST_P(JavaDebugScriptsInBothModes, DebugStopsAtTheBreakpointStepsAndRunsTheProgramToItsEnd)
{
    CSourceDoc* document = OpenFile(u"src/Loop.java"_s, LoopDebuggeeSource);
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(IsJavaFileOnDisk(view));
    PutCaretOn(4);
    ASSERT_TRUE(m_frame->Router().Execute(editorcmd::ToggleBreakpoint));
    EXPECT_EQ(Run(u"JScript"_s, JScript(u"log(getBreakpointList().count);"_s)), u"1\n"_s);

    DebugJavaFile(*view, { javatest::JdkTool(u"javac"_s) }, { javatest::JdkTool(u"jdb"_s) }, GetParam().mode);
    ASSERT_TRUE(WaitForMark(*document, { 4 })) << DefaultOutput().toStdString();
    EXPECT_TRUE(QFileInfo::exists(PathOf(u"src/Loop.class"_s)));
    EXPECT_TRUE(HasDebugger());
    // The stop is whole once its frames have reached the context handler.
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            return Run(u"JScript"_s, JScript(u"log(getGlobal(\"JavaDebugger.frameCount\") > 0);"_s))
                == u"true\n"_s;
        },
        SessionWait))
        << DefaultOutput().toStdString();

    // Dump state writes the stopped thread's frames to the "Debug" tab,
    // the shown frame marked.
    ASSERT_TRUE(m_frame->Router().Execute(cmd::DebugDumpState));
    const auto debugTab = [&] { return m_frame->OutputPanel()->FindOrCreateTab(u"Debug"_s)->Text(); };
    const auto frameAtLine = [](int line) { return QString::fromUtf8(GetParam().frameAtLine).arg(line); };
    ASSERT_TRUE(testsupport::PumpUntil([&] { return debugTab().contains(frameAtLine(5)); }, SessionWait))
        << debugTab().toStdString();
    EXPECT_TRUE(testsupport::PumpUntil([&] { return PanelRows().contains(u"total"_s); }, SessionWait))
        << PanelRows().join(u',').toStdString() << DefaultOutput().toStdString();

    // At the next stop the panel shows that stop's variables alone.
    ASSERT_TRUE(m_frame->Router().Execute(cmd::DebugStep));
    ASSERT_TRUE(WaitForMark(*document, { 3 })) << DefaultOutput().toStdString();
    ASSERT_TRUE(m_frame->Router().Execute(cmd::DebugDumpState));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return debugTab().contains(frameAtLine(4)); }, SessionWait))
        << debugTab().toStdString();
    EXPECT_EQ(PanelRows().count(u"total"_s), 1) << PanelRows().join(u',').toStdString();
    // The breakpoint leaves the running program with its marker, so
    // Continue runs the program to its end; the session then ends.
    PutCaretOn(4);
    ASSERT_TRUE(m_frame->Router().Execute(editorcmd::ToggleBreakpoint));
    EXPECT_EQ(Run(u"JScript"_s, JScript(u"log(getBreakpointList().count);"_s)), u"0\n"_s);
    ASSERT_TRUE(m_frame->Router().Execute(cmd::DebugContinue));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !HasDebugger(); }, SessionWait))
        << DefaultOutput().toStdString();
    EXPECT_TRUE(DefaultOutput().contains(u"total 6"_s)) << DefaultOutput().toStdString();
    EXPECT_TRUE(MarkedLines(*document).isEmpty());
    // The panel keeps no values of the program that ended.
    EXPECT_EQ(PanelRows(), QStringList());
}

namespace {

// The processes whose command line holds the text: a test's own folder
// names the program it debugs and the jdb that drives it.
int ProcessesNaming(const QString& text)
{
    const QByteArray wanted = text.toUtf8();
    int count = 0;
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isProcess = false;
        entry.toInt(&isProcess);
        QFile commandLine(u"/proc/%1/cmdline"_s.arg(entry));
        if (isProcess && commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(wanted))
            ++count;
    }
    return count;
}

} // namespace

// Stop Debugging, greyed while no session runs, ends a session stopped at a
// breakpoint, from its key in the editor (Shift+F5) or from the Debug menu:
// the program ends before its last line and its debugger with it, the
// line's mark goes and the "Java Debugger" panel hides. The next session
// shows the panel again at its first stop.
TEST_P(JavaDebugScriptsInBothModes, StopDebuggingEndsTheSessionAndItsProgram)
{
    platform::Profile profile;
    CCommandMap commands;
    RegisterJavaFileCommands(commands, profile);
    m_frame->Router().AddTarget(&commands);
    const auto removeTarget = qScopeGuard([&] { m_frame->Router().RemoveTarget(&commands); });
    CSourceDoc* document = OpenFile(u"src/Loop.java"_s, LoopDebuggeeSource);
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    PutCaretOn(4);
    ASSERT_TRUE(m_frame->Router().Execute(editorcmd::ToggleBreakpoint));
    QAction* stopItem = Item(cmd::StopDebugging);
    ASSERT_NE(stopItem, nullptr);
    EXPECT_EQ(stopItem->text(), u"Stop Debu&gging\tShift+F5"_s);
    const auto canStop = [&] {
        OpenMenu(TopMenu(u"&Debug"_s));
        return stopItem->isEnabled();
    };
    EXPECT_FALSE(canStop()) << "no session runs";
    const auto panelShown = [&] {
        const auto* panel = m_frame->findChild<QDockWidget*>(u"InfoPanel:Java Debugger"_s);
        return panel && !panel->isHidden();
    };
    const QString folder = PathOf(u"src"_s);

    for (const bool byKey : { true, false }) {
        SCOPED_TRACE(byKey ? "Shift+F5" : "Debug > Stop Debugging");
        DebugJavaFile(
            *view, { javatest::JdkTool(u"javac"_s) }, { javatest::JdkTool(u"jdb"_s) }, GetParam().mode);
        ASSERT_TRUE(WaitForMark(*document, { 4 })) << DefaultOutput().toStdString();
        ASSERT_TRUE(testsupport::PumpUntil(panelShown, SessionWait)) << DefaultOutput().toStdString();
        EXPECT_GE(ProcessesNaming(folder), 1);
        ASSERT_TRUE(canStop());
        if (byKey) {
            QApplication::setActiveWindow(m_frame.get());
            view->setFocus();
            QTest::keyClick(view, Qt::Key_F5, Qt::ShiftModifier);
        } else {
            stopItem->trigger();
        }
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !HasDebugger(); }, SessionWait))
            << DefaultOutput().toStdString();
        EXPECT_TRUE(MarkedLines(*document).isEmpty());
        EXPECT_FALSE(panelShown());
        EXPECT_FALSE(canStop());
        EXPECT_TRUE(testsupport::PumpUntil([&] { return ProcessesNaming(folder) == 0; }, SessionWait));
        EXPECT_TRUE(testsupport::PumpUntil([] { return RunningJPDAConnections() == 0; }, SessionWait));
        EXPECT_EQ(TrackedJobCount(), 0);
        EXPECT_FALSE(DefaultOutput().contains(u"total 6"_s)) << "the program ended at its breakpoint";
    }
}

// A stop two calls deep shows both frames in the panel's "Stack", the
// innermost first and marked as the frame shown; a click on a frame shows
// that frame's line in the editor.
TEST_P(JavaDebugScriptsInBothModes, TheStackShowsEveryFrameOfTheStoppedThread)
{
    m_frame->resize(1200, 800);
    CSourceDoc* document = OpenFile(u"src/Order.java"_s,
        "public class Order {\n"
        "    static int sum(int a, int b) {\n"
        "        return a + b;\n"
        "    }\n"
        "    public static void main(String[] args) {\n"
        "        System.out.println(\"sum \" + sum(2, 3));\n"
        "    }\n"
        "}\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    PutCaretOn(2);
    ASSERT_TRUE(m_frame->Router().Execute(editorcmd::ToggleBreakpoint));
    DebugJavaFile(*view, { javatest::JdkTool(u"javac"_s) }, { javatest::JdkTool(u"jdb"_s) }, GetParam().mode);
    ASSERT_TRUE(WaitForMark(*document, { 2 })) << DefaultOutput().toStdString();
    const auto stackRows = [&] {
        QStringList rows = PanelRows();
        rows.removeIf([](const QString& row) { return !row.contains(u"Order."_s); });
        return rows;
    };
    ASSERT_TRUE(testsupport::PumpUntil([&] { return stackRows().size() >= 2; }, SessionWait))
        << stackRows().join(u'\n').toStdString() << DefaultOutput().toStdString();
    const QStringList rows = stackRows();
    ASSERT_EQ(rows.size(), 2) << rows.join(u'\n').toStdString();
    EXPECT_TRUE(rows[0].startsWith(u"> Order.sum"_s)) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith(u"  Order.main"_s)) << rows[1].toStdString();
    // The stack's one column fills its table.
    const auto* panel = m_frame->findChild<QDockWidget*>(u"InfoPanel:Java Debugger"_s);
    ASSERT_NE(panel, nullptr);
    auto* tabs = panel->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        if (tabs->tabText(tab) == u"Stack"_s)
            tabs->setCurrentIndex(tab);
    }
    QApplication::processEvents();
    auto* stack = tabs->currentWidget()->findChild<CTreeTableView*>();
    ASSERT_NE(stack, nullptr);
    EXPECT_GE(stack->columnWidth(0), stack->viewport()->width() - 1);

    // Choosing a frame shows its line in the editor and marks it in the
    // stack; the program stays where it stopped.
    const auto choose = [&](int row) {
        const QModelIndex index = stack->TableModel().IndexOf(stack->TableModel().Root()->FirstChild());
        const QRect rect = stack->visualRect(index.siblingAtRow(row));
        QTest::mouseClick(stack->viewport(), Qt::LeftButton, {}, rect.center());
    };
    PutCaretOn(0);
    choose(1);
    EXPECT_TRUE(testsupport::PumpUntil(
        [&] { return stackRows().value(1).startsWith(u"> Order.main"_s) && CaretLine() == 5; }, SessionWait))
        << stackRows().join(u'\n').toStdString() << " caret " << CaretLine() << DefaultOutput().toStdString();
    EXPECT_EQ(MarkedLines(*document), QList<int>({ 2 }));
    choose(0);
    EXPECT_TRUE(testsupport::PumpUntil(
        [&] { return stackRows().value(0).startsWith(u"> Order.sum"_s) && CaretLine() == 2; }, SessionWait))
        << stackRows().join(u'\n').toStdString() << " caret " << CaretLine();
    // Enter chooses the current row.
    stack->setCurrentIndex(stack->TableModel().IndexOf(stack->TableModel().Root()->LastChild()));
    QTest::keyClick(stack, Qt::Key_Return);
    EXPECT_TRUE(testsupport::PumpUntil([&] { return CaretLine() == 5; }, SessionWait)) << CaretLine();
    PutCaretOn(2);
    ASSERT_TRUE(m_frame->Router().Execute(editorcmd::ToggleBreakpoint));
    ASSERT_TRUE(m_frame->Router().Execute(cmd::DebugContinue));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !HasDebugger(); }, SessionWait))
        << DefaultOutput().toStdString();
    EXPECT_TRUE(DefaultOutput().contains(u"sum 5"_s)) << DefaultOutput().toStdString();
}

// A line the user types in the tab of the program's output (Enter) is the
// debugged program's input over JDWP; jdb has the program's input to
// itself, so there the line is a command to jdb. That tab comes forward when
// the session starts.
TEST_P(JavaDebugScriptsInBothModes, ALineTypedInTheOutputReachesTheDebugSession)
{
    CSourceDoc* document = OpenFile(u"src/Echo.java"_s,
        "import java.io.*;\n"
        "public class Echo {\n"
        "    public static void main(String[] args) throws IOException {\n"
        "        BufferedReader in = new BufferedReader(new InputStreamReader(System.in));\n"
        "        System.out.println(\"ready\");\n"
        "        String first = in.readLine();\n"
        "        String second = in.readLine();\n"
        "        System.out.println(\"got \" + first + \" and \" + second);\n"
        "    }\n"
        "}\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    COutputTabPanel* panel = m_frame->OutputPanel();
    COutputEdit* output = panel->Sink()->GetEdit();
    // The tab the program writes to comes forward, whatever tab was in front.
    panel->ActivateOutputWindow(false, panel->FindOrCreateTab(u"Build"_s));
    const bool jdwp = GetParam().mode == JavaDebugMode::Jdwp;
    DebugJavaFile(*view, { javatest::JdkTool(u"javac"_s) }, { javatest::JdkTool(u"jdb"_s) }, GetParam().mode);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return DefaultOutput().contains(u"ready"_s); }, SessionWait))
        << DefaultOutput().toStdString();
    EXPECT_EQ(panel->GetActiveTabWindow(), output);
    const auto type = [&](const QString& line) {
        QTest::keyClick(output, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(output, line);
        QTest::keyClick(output, Qt::Key_Return);
    };
    if (jdwp) {
        // The second line once the first has gone, as a user types them.
        type(u"one"_s);
        ASSERT_TRUE(testsupport::PumpUntil([&] { return output->Text().endsWith(u"one\n"_s); }, SessionWait))
            << output->Text().toStdString();
        type(u"two"_s);
        ASSERT_TRUE(testsupport::PumpUntil(
            [&] { return DefaultOutput().contains(u"got one and two"_s); }, SessionWait))
            << DefaultOutput().toStdString();
    } else {
        type(u"threads"_s);
        ASSERT_TRUE(
            testsupport::PumpUntil([&] { return DefaultOutput().contains(u"Group main:"_s); }, SessionWait))
            << DefaultOutput().toStdString();
        ASSERT_TRUE(m_frame->Router().Execute(cmd::Stop));
    }
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !HasDebugger(); }, SessionWait))
        << DefaultOutput().toStdString();
}

// A stack trace that the debugged program prints among its output leads to
// the line that threw: F4 from the top of the output, as in the "Run" tab.
TEST_P(JavaDebugScriptsInBothModes, TheDebuggedProgramsStackTraceLeadsToItsSource)
{
    CSourceDoc* document = OpenFile(u"src/trace/Thrower.java"_s,
        "package trace;\n"
        "public class Thrower {\n"
        "    static void fail() {\n"
        "        throw new IllegalStateException(\"boom\");\n"
        "    }\n"
        "    public static void main(String[] args) {\n"
        "        try {\n"
        "            fail();\n"
        "        } catch (IllegalStateException e) {\n"
        "            e.printStackTrace();\n"
        "        }\n"
        "    }\n"
        "}\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    DebugJavaFile(*view, { javatest::JdkTool(u"javac"_s) }, { javatest::JdkTool(u"jdb"_s) }, GetParam().mode);
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] { return DefaultOutput().contains(u"at trace.Thrower.fail(Thrower.java:4)"_s); }, SessionWait))
        << DefaultOutput().toStdString();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !HasDebugger(); }, SessionWait))
        << DefaultOutput().toStdString();

    PutCaretOn(0);
    COutputEdit* output = m_frame->OutputPanel()->Sink()->GetEdit();
    m_frame->OutputPanel()->ActivateOutputWindow(false, output);
    output->SetCaretLine(0, 0, CaretScroll::IntoView);
    ASSERT_TRUE(m_frame->Router().Execute(cmd::NextError));
    platform::MessageHub::PumpPending();
    EXPECT_EQ(ActiveDocumentView() ? ActiveDocumentView()->GetDocument() : nullptr, document);
    EXPECT_EQ(CaretLine(), 3) << DefaultOutput().toStdString();
}

// Compile - Syntax Check and Run for the active Java file, as the toolbar
// and F6 reach them: javac's errors fill the "Build" tab, which comes
// forward so that Next Error (F4) opens the file at the error; Run compiles
// what changed, runs the class in the "Run" tab, takes a typed line as the
// program's input, and a line of the program's stack trace leads to its
// source line.
TEST_F(JavaDebugScripts, CompileShowsErrorsAndRunTakesInputAndFollowsTheStackTrace)
{
    platform::Profile profile;
    CCommandMap commands;
    RegisterJavaFileCommands(commands, profile);
    m_frame->Router().AddTarget(&commands);
    const auto removeTarget = qScopeGuard([&] { m_frame->Router().RemoveTarget(&commands); });
    COutputTabPanel* panel = m_frame->OutputPanel();
    COutputEdit* build = panel->FindOrCreateTab(u"Build"_s);

    CSourceDoc* broken = OpenFile(u"src/calc/Broken.java"_s,
        "package calc;\n"
        "public class Broken {\n"
        "    int x = ;\n"
        "}\n");
    ASSERT_NE(ViewOf(broken), nullptr);
    ASSERT_TRUE(m_frame->Router().Execute(cmd::CompileSyntaxCheck));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return build->Text().contains(u"error:"_s); }, SessionWait))
        << build->Text().toStdString();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return panel->GetActiveTabWindow() == build; }, SessionWait));
    ASSERT_TRUE(m_frame->Router().Execute(cmd::NextError));
    platform::MessageHub::PumpPending();
    EXPECT_EQ(CaretLine(), 2);

    CSourceDoc* calc = OpenFile(u"src/calc/Calc.java"_s,
        "package calc;\n"
        "import java.io.*;\n"
        "public class Calc {\n"
        "    static void fail() {\n"
        "        throw new IllegalStateException(\"boom\");\n"
        "    }\n"
        "    public static void main(String[] args) throws IOException {\n"
        "        BufferedReader in = new BufferedReader(new InputStreamReader(System.in));\n"
        "        System.out.println(\"ready\");\n"
        "        System.out.println(\"twice \" + 2 * Integer.parseInt(in.readLine().trim()));\n"
        "        fail();\n"
        "    }\n"
        "}\n");
    ASSERT_NE(ViewOf(calc), nullptr);
    ASSERT_TRUE(m_frame->Router().Execute(cmd::Run));
    COutputEdit* run = panel->FindOrCreateTab(u"Run"_s);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return run->Text().contains(u"ready"_s); }, SessionWait))
        << run->Text().toStdString() << build->Text().toStdString();
    EXPECT_TRUE(QFileInfo::exists(PathOf(u"src/calc/Calc.class"_s)));
    QTest::keyClick(run, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(run, u"21"_s);
    QTest::keyClick(run, Qt::Key_Return);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return run->Text().contains(u"Session Ended"_s); }, SessionWait))
        << run->Text().toStdString();
    EXPECT_TRUE(run->Text().contains(u"twice 42"_s)) << run->Text().toStdString();
    EXPECT_TRUE(run->Text().contains(u"at calc.Calc.fail(Calc.java:5)"_s)) << run->Text().toStdString();

    // The trace's first frame leads to the line that threw.
    panel->ActivateOutputWindow(false, run);
    run->SetCaretLine(0, 0, CaretScroll::IntoView);
    ASSERT_TRUE(m_frame->Router().Execute(cmd::NextError));
    platform::MessageHub::PumpPending();
    EXPECT_EQ(ActiveDocumentView() ? ActiveDocumentView()->GetDocument() : nullptr, calc);
    EXPECT_EQ(CaretLine(), 4);
}

// The toolbar's Compile, Run and Debug buttons follow the commands of the
// Debug menu and F6: on for a Java file, greyed for another file.
TEST_F(JavaDebugScripts, TheToolbarsJavaButtonsAreOnForAJavaFileOnly)
{
    platform::Profile profile;
    CCommandMap commands;
    RegisterJavaFileCommands(commands, profile);
    m_frame->Router().AddTarget(&commands);
    const auto removeTarget = qScopeGuard([&] { m_frame->Router().RemoveTarget(&commands); });
    const auto buttonsOn = [&] {
        m_frame->UpdateToolBarStates();
        QStringList on;
        for (const QAction* button : m_frame->MainToolBar()->actions()) {
            const int id = CCommandRouter::CommandIdOf(button);
            if ((id == cmd::CompileSyntaxCheck || id == cmd::Run || id == cmd::Debug) && button->isEnabled())
                on << QString::number(id);
        }
        return on;
    };
    OpenFile(u"notes.txt"_s, "text\n");
    EXPECT_EQ(buttonsOn(), QStringList());
    OpenFile(u"src/Hello.java"_s, "public class Hello { }\n");
    EXPECT_EQ(buttonsOn(), QStringList({ u"32910"_s, u"32915"_s, u"32916"_s }));
    // An enabled Debug button does not look greyed: its picture is drawn in
    // colour, not left out or pale.
    for (const QAction* button : m_frame->MainToolBar()->actions()) {
        if (CCommandRouter::CommandIdOf(button) != cmd::Debug)
            continue;
        const QColor middle = button->icon().pixmap(16, 16).toImage().pixelColor(6, 8);
        EXPECT_GT(middle.alpha(), 200);
        EXPECT_GT(middle.hsvSaturation(), 100) << middle.name().toStdString();
    }
}

// The Breakpoint dialog's hit count and handler script: the program runs on
// past the hits before the count and stops at the count's hit, where the
// breakpoint's handler script runs; a step that ends on the breakpoint's
// line is no hit.
TEST_F(JavaDebugScripts, ABreakpointLetsTheHitsBeforeItsCountPassAndRunsItsHandlerScript)
{
    CSourceDoc* document = OpenFile(u"src/Loop.java"_s, LoopDebuggeeSource);
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    testsupport::WriteFile(PathOf(u"Tools/Java/JDK/Debugger/BreakpointHandlers/Hits.script"_s),
        "!!script\n"
            + JScript(u"log(\"handler ran at hit \" + getBreakpointList().getHead().state);\n"_s).toUtf8()
            + "!!/script\n");
    PutCaretOn(4);
    ASSERT_TRUE(m_frame->Router().Execute(editorcmd::ToggleBreakpoint));
    EXPECT_EQ(Run(u"JScript"_s, JScript(uR"js(
var breakpoint = getActiveEditor().getBreakpoint(4);
breakpoint.count = 2;
breakpoint.scriptHandler = "Java/JDK/Debugger/BreakpointHandlers/Hits.script";
breakpoint.useHandler = true;
log(breakpoint.count);
)js"_s)),
        u"2\n"_s);
    QString log;
    const auto waitForLog = [&](const QString& line) {
        return testsupport::PumpUntil(
            [&] {
                log += TakeLog();
                return log.contains(line);
            },
            SessionWait);
    };

    DebugJavaFile(*view, { javatest::JdkTool(u"javac"_s) }, { javatest::JdkTool(u"jdb"_s) });
    ASSERT_TRUE(waitForLog(u"handler ran at hit 2\n"_s)) << DefaultOutput().toStdString();
    EXPECT_EQ(MarkedLines(*document), QList<int> { 4 });
    ASSERT_TRUE(m_frame->Router().Execute(cmd::DebugStep));
    ASSERT_TRUE(WaitForMark(*document, { 3 })) << DefaultOutput().toStdString();
    ASSERT_TRUE(m_frame->Router().Execute(cmd::DebugStep));
    ASSERT_TRUE(WaitForMark(*document, { 4 })) << DefaultOutput().toStdString();
    EXPECT_EQ(Run(u"JScript"_s, JScript(u"log(getBreakpointList().getHead().state);"_s)), u"2\n"_s);
    ASSERT_TRUE(m_frame->Router().Execute(cmd::DebugContinue));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !HasDebugger(); }, SessionWait))
        << DefaultOutput().toStdString();
    EXPECT_TRUE(DefaultOutput().contains(u"total 6"_s)) << DefaultOutput().toStdString();
    EXPECT_EQ(log + TakeLog(), u"handler ran at hit 2\n"_s);
}

// At a stop the "Java Debugger" panel shows the frame's variables: objects
// and arrays fill in when expanded, and a node's "tostring" command writes
// its object's toString() to the output it names.
TEST_F(JavaDebugScripts, TheVariablesTreeShowsTheFrameAndExpandsObjectsAndArraysOnDemand)
{
    CSourceDoc* document = OpenFile(u"src/Shapes.java"_s, ShapesDebuggeeSource);
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    PutCaretOn(9);
    ASSERT_TRUE(m_frame->Router().Execute(editorcmd::ToggleBreakpoint));
    DebugJavaFile(*view, { javatest::JdkTool(u"javac"_s) }, { javatest::JdkTool(u"jdb"_s) });
    ASSERT_TRUE(WaitForMark(*document, { 9 })) << DefaultOutput().toStdString();
    const QString root = u"getGlobal(\"JavaDebugger.variables\")"_s;
    const QString frameRows = u"args=[...]:java.lang.String[]\n"
                              "shape={...}:Shapes\n"
                              "sizes=[...]:int[]\n"
                              "none={...} - null value:java.lang.String\n"_s;
    ASSERT_TRUE(testsupport::PumpUntil([&] { return VariableRows(root) == frameRows; }, SessionWait))
        << VariableRows(root).toStdString() << DefaultOutput().toStdString();
    EXPECT_EQ(Run(u"JScript"_s,
                  JScript(u"log(Application.getInfoPanel(\"Java Debugger\", false)"
                          ".getTab(\"Stack\") != null);"_s)),
        u"true\n"_s);

    // Nothing below an object or array is asked of the VM before it is expanded.
    const QString shape = root + u".getFirstChild().getNextNode()"_s;
    const QString sizes = shape + u".getNextNode()"_s;
    EXPECT_EQ(VariableRows(shape), u"Processing ...=:\n"_s);
    // An object's first row is its superclass, holding the fields that
    // class declares; java.lang.Object declares none.
    ASSERT_TRUE(ExpandVariable(u"shape"_s));
    const QString fieldRows = u"Superclass={...}:Shapes\ndepth=2:int\n"_s;
    EXPECT_TRUE(testsupport::PumpUntil([&] { return VariableRows(shape) == fieldRows; }, SessionWait))
        << VariableRows(shape).toStdString();
    ASSERT_TRUE(ExpandVariable(u"Superclass"_s));
    const QString inheritedRows
        = u"Superclass={...} - no fields:java.lang.Object\nwidth=3:int\nname=box:java.lang.String\nmade=1:int\n"_s;
    const QString superclass = shape + u".getFirstChild()"_s;
    EXPECT_TRUE(
        testsupport::PumpUntil([&] { return VariableRows(superclass) == inheritedRows; }, SessionWait))
        << VariableRows(superclass).toStdString();
    ASSERT_TRUE(ExpandVariable(u"sizes"_s));
    const QString elementRows = u"sizes[0]=0x       4 - 4:int\n"
                                "sizes[1]=0x       5 - 5:int\n"
                                "sizes[2]=0x       6 - 6:int\n"_s;
    EXPECT_TRUE(testsupport::PumpUntil([&] { return VariableRows(sizes) == elementRows; }, SessionWait))
        << VariableRows(sizes).toStdString();
    EXPECT_EQ(Run(u"JScript"_s, JScript(u"log(%1.getText(1));"_s.arg(sizes))), u"[...] - length: 3\n"_s);

    // "tostring" on each kind of node: an object, a null one, a primitive.
    const struct {
        QString node;
        QString written;
    } dumps[] = {
        { shape, u"Result of shape.toString() type Shapes"_s },
        { sizes + u".getNextNode()"_s, u"Object is null"_s },
        { sizes + u".getFirstChild()"_s, u"Operation toString() not supported"_s },
    };
    const auto debugTab = [&] { return m_frame->OutputPanel()->FindOrCreateTab(u"Debug"_s)->Text(); };
    for (const auto& dump : dumps) {
        EXPECT_EQ(
            Run(u"JScript"_s,
                JScript(
                    u"log(getGlobal(\"Debugger\").sendNodeCommand(\"tostring\", %1, getOutput(\"Debug\")));"_s
                        .arg(dump.node))),
            u"true\n"_s);
        EXPECT_TRUE(testsupport::PumpUntil([&] { return debugTab().contains(dump.written); }, SessionWait))
            << debugTab().toStdString();
    }
    EXPECT_TRUE(debugTab().contains(u"Shapes 3"_s)) << debugTab().toStdString();

    // The row's context menu offers the same: its item writes the object's
    // toString() to the "Debug" tab.
    m_frame->OutputPanel()->FindOrCreateTab(u"Debug"_s)->ClearOutput();
    ASSERT_TRUE(ChooseFromRowMenu(u"shape"_s, u"toString()"_s));
    EXPECT_TRUE(testsupport::PumpUntil([&] { return debugTab().contains(u"Shapes 3"_s); }, SessionWait))
        << debugTab().toStdString();
    EXPECT_EQ(
        Run(u"JScript"_s,
            JScript(u"log(getGlobal(\"Debugger\").sendNodeCommand(\"toString\", %1, null));"_s.arg(shape))),
        u"false\n"_s);

    ASSERT_TRUE(m_frame->Router().Execute(cmd::DebugContinue));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !HasDebugger(); }, SessionWait))
        << DefaultOutput().toStdString();
    EXPECT_TRUE(DefaultOutput().contains(u"Shapes 3 3null"_s)) << DefaultOutput().toStdString();
}

// The options the user set for the debug tool and the program's parameters
// reach the program as arguments, quoted groups whole, in both modes (jdb
// takes the VM options -D and -X itself).
TEST_P(JavaDebugScriptsInBothModes, TheToolsOptionsAndTheProgramsParametersReachTheProgram)
{
    CSourceDoc* document = OpenFile(u"src/Greet.java"_s,
        "public class Greet {\n"
        "    public static void main(String[] args) {\n"
        "        System.out.println(\"greeting \" + System.getProperty(\"greeting\") + \"|\""
        " + String.join(\"|\", args) + \"|\");\n"
        "    }\n"
        "}\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    const CJavaToolCommand debugTool { javatest::JdkTool(u"jdb"_s), u"-Dgreeting=hi -Xss2m"_s,
        u"one \"two three\""_s };
    DebugJavaFile(*view, { javatest::JdkTool(u"javac"_s) }, debugTool, GetParam().mode);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return DefaultOutput().contains(u"greeting "_s); }, SessionWait))
        << DefaultOutput().toStdString();
    EXPECT_TRUE(DefaultOutput().contains(u"greeting hi|one|two three|"_s)) << DefaultOutput().toStdString();
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !HasDebugger(); }, SessionWait))
        << DefaultOutput().toStdString();
}

// The compiler's options come before the arguments the program generates:
// a warning made an error stops the compile, and an option with a quoted
// blank reaches javac as one argument.
TEST_F(JavaDebugScripts, TheCompilersOptionsReachJavac)
{
    CSourceDoc* document = OpenFile(u"src/Raw.java"_s,
        "import java.util.*;\n"
        "public class Raw {\n"
        "    public static void main(String[] args) {\n"
        "        List names = new ArrayList();\n"
        "        names.add(\"x\");\n"
        "    }\n"
        "}\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    const QString javac = javatest::JdkTool(u"javac"_s);
    const QString classFile = PathOf(u"src/Raw.class"_s);
    const struct {
        QString options;
        bool compiles;
        QString message; // in the output panel
    } cases[] = {
        { QString(), true, QString() },
        { u"-Xlint:all -Werror"_s, false, u"[rawtypes]"_s },
        { u"-Xlint:all \"-Xmaxwarns 1\""_s, false, u"-Xmaxwarns 1"_s },
        { u"-Xlint:all"_s, true, u"[unchecked]"_s },
    };
    COutputEdit* build = m_frame->OutputPanel()->FindOrCreateTab(u"Build"_s);
    for (const auto& compile : cases) {
        SCOPED_TRACE(compile.options.toStdString());
        QFile::remove(classFile);
        build->AppendText(u"from before\n"_s, OUTPUT_APPEND_TEXT);
        std::optional<bool> compiled;
        ASSERT_TRUE(CompileJavaFile(
            *view, { javac, compile.options }, LineTables::With, [&](bool made) { compiled = made; }));
        ASSERT_TRUE(testsupport::PumpUntil([&] { return compiled.has_value(); }, SessionWait));
        EXPECT_EQ(*compiled, compile.compiles) << build->Text().toStdString();
        EXPECT_EQ(QFileInfo::exists(classFile), compile.compiles);
        // The "Build" tab holds this compile's messages alone, and comes
        // forward when the compile failed.
        EXPECT_FALSE(build->Text().contains(u"from before"_s));
        EXPECT_TRUE(build->Text().contains(compile.message)) << build->Text().toStdString();
        if (!compile.compiles) {
            EXPECT_EQ(m_frame->OutputPanel()->GetActiveTabWindow(), build);
        }
        // javac says nothing when all went well: the tab says it instead,
        // so that a compile always leaves a word behind.
        EXPECT_EQ(build->Text().contains(u"Compiled Raw.java without errors"_s), compile.compiles)
            << build->Text().toStdString();
    }
}
