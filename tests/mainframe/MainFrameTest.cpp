#include "mainframe/MainFrame.h"

#include "app/ProgramLinks.h"
#include "base/BrowserModule.h"
#include "base/HelperPreferences.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/MessagePumps.h"
#include "base/NamedFolders.h"
#include "base/OutputWriter.h"
#include "base/Utilities.h"
#include "controls/InfoPanelBar.h"
#include "mainframe/LockKeyPanes.h"
#include "mainframe/ScriptCommands.h"
#include "mainframe/WindowPlacement.h"
#include "platform/LockKeys.h"
#include "platform/MessageBox.h"
#include "platform/MessageHub.h"
#include "platform/Profile.h"
#include "platform/Sync.h"
#include "scripthost/ScriptingStartup.h"
#include "scripting/objects/application/Command.h"
#include "support/TestSupport.h"
#include "tools/MacroRecorder.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A main frame over a scratch profile and output folder, registered as the
// program's main frame for the test's duration.
class FrameFixture : public ::testing::Test {
protected:
    FrameFixture()
        : m_profile(m_dir.filePath(u"Tavelin Prime.ini"_s))
        , m_frame(std::make_unique<CMainFrame>(m_profile, m_preferences, m_dir.filePath(u"Output"_s)))
    {
        WireProgramLinks();
        WireMainFrameLinks(*m_frame);
        SetMainFrameShuttingDown(false);
    }
    ~FrameFixture() override
    {
        m_frame.reset();
        SetMainFrameShuttingDown(false);
    }

    COutputEdit* Results() const { return m_frame->OutputPanel()->Sink()->GetEdit(); }

    // Closing the main window ends the session for the whole process (its
    // scripting stops for good), so a test of the close runs its body in a
    // process of its own and the tests after it still have a live program.
    static void InOwnProcess(const std::function<void()>& body)
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                body();
                std::fflush(nullptr);
                std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "");
    }

    QTemporaryDir m_dir;
    platform::Profile m_profile;
    CFramePreferences m_preferences;
    std::unique_ptr<CMainFrame> m_frame;
};

// Counts the records that were freed, wherever that happened.
struct CountedRecord {
    explicit CountedRecord(std::atomic<int>& freed)
        : freed(&freed)
    {
    }
    CountedRecord(CountedRecord&& other) noexcept
        : freed(std::exchange(other.freed, nullptr))
    {
    }
    ~CountedRecord()
    {
        if (freed)
            ++*freed;
    }
    std::atomic<int>* freed;
};

} // namespace

TEST_F(FrameFixture, OutputFromEightWorkerThreadsLandsInTheResultsTab)
{
    constexpr int Threads = 8;
    constexpr int LinesEach = 50;
    std::atomic<int> finished { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t) {
        workers.emplace_back([t, &finished] {
            for (int i = 0; i < LinesEach; ++i)
                WriteOutputText(u"thread %1 line %2"_s.arg(t).arg(i));
            ++finished;
        });
    }
    ASSERT_TRUE(
        platform::MessageHub::WaitPumping([&] { return finished == Threads; }, std::chrono::seconds(30)));
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(Results()->LineCount(), Threads * LinesEach + 1);
    EXPECT_EQ(m_frame->OutputPanel()->Sink()->GetWriteCount(), Threads * LinesEach);
    const QString text = Results()->Text();
    for (int t = 0; t < Threads; ++t)
        EXPECT_TRUE(text.contains(u"thread %1 line %2\n"_s.arg(t).arg(LinesEach - 1)));
    EXPECT_EQ(GetOutputLineCount(), Threads * LinesEach);
}

TEST_F(FrameFixture, PostedPiecesAreJoinedUpToTheLineBreak)
{
    PostOutputText(u"abc"_s, OUTPUT_APPEND_TEXT);
    PostOutputText(u"def"_s, OUTPUT_APPEND_TEXT);
    PostOutputText(u"\r\n"_s, OUTPUT_APPEND_TEXT);
    PostOutputText(u"next"_s, OUTPUT_APPEND_LINE);
    platform::MessageHub::PumpPending();
    EXPECT_EQ(Results()->Text(), u"abcdef\nnext\n"_s);
    // One write per joined group.
    EXPECT_EQ(m_frame->OutputPanel()->Sink()->GetWriteCount(), 2);
}

TEST_F(FrameFixture, PostedLinesKeepALineEach)
{
    // A mode that ends its text with a line break writes each piece as a line
    // of its own: three warning lines posted at once stay three lines.
    for (const int mode : { OUTPUT_APPEND_LINE, OUTPUT_APPEND_LINE_ALIAS, OUTPUT_APPEND_INSERT }) {
        Results()->ClearOutput();
        PostOutputText(u"one"_s, mode);
        PostOutputText(u"two"_s, mode);
        PostOutputText(u"\r\n"_s, mode); // joins the line before: one empty line
        PostOutputText(u"three"_s, mode);
        platform::MessageHub::PumpPending();
        EXPECT_EQ(Results()->Text(), u"one\ntwo\n\nthree\n"_s) << mode;
    }
}

TEST_F(FrameFixture, PostedPiecesJoinOnlyWithPiecesForTheSameTabAndMode)
{
    const QString name = u"Compiler"_s;
    auto* tab = reinterpret_cast<COutputEdit*>(
        SendMainFrameMessage(WM_IDE_FIND_OUTPUT_TAB, 0, reinterpret_cast<platform::LParam>(&name)));
    ASSERT_NE(tab, nullptr);
    PostOutputText(u"a"_s, OUTPUT_APPEND_TEXT, tab);
    PostOutputText(u"b"_s, OUTPUT_APPEND_TEXT);
    PostOutputText(u"c"_s, OUTPUT_APPEND_TEXT, tab);
    PostOutputText(u"\r\n"_s, OUTPUT_APPEND_TEXT, tab);
    PostOutputText(u"d"_s, OUTPUT_APPEND_LINE);
    PostOutputText(u"e"_s, OUTPUT_APPEND_TEXT);
    PostOutputText(u"\r\n"_s, OUTPUT_APPEND_TEXT);
    platform::MessageHub::PumpPending();
    EXPECT_EQ(tab->Text(), u"ac\n"_s);
    EXPECT_EQ(Results()->Text(), u"bd\ne\n"_s);
    EXPECT_EQ(m_frame->OutputPanel()->Sink()->GetWriteCount(), 3);
}

TEST_F(FrameFixture, FileLineReportsUseTheFixedForms)
{
    ReportFileLineMessage(u"missing ;"_s, 12, u"/a/b.js"_s);
    ReportFileLineMessage(u"no line"_s, 0, u"/a/b.js"_s);
    ReportFileLineMessageText(u"text line"_s, u"7-9"_s, u"/a/b.js"_s);
    ReportFileLineMessageText(u"empty"_s, QString(), u"/a/b.js"_s);
    // Percent signs in a path or message are text, not places to fill.
    ReportFileLineMessage(u"100%1 done"_s, 3, u"/a/x%2Fy%1.js"_s);
    EXPECT_EQ(Results()->Text(),
        u"File \"/a/b.js\" Line 12: missing ;\nFile \"/a/b.js\" : no line\n"
        u"File \"/a/b.js\" Line 7-9 : text line\nFile \"/a/b.js\" : empty\n"
        u"File \"/a/x%2Fy%1.js\" Line 3: 100%1 done\n"_s);
}

TEST_F(FrameFixture, TargetedOutputAndClearingReachTheNamedTab)
{
    m_frame->ActivateFrame(CWindowPlacement::SW_SHOWNORMAL);
    const QString name = u"Compiler"_s;
    auto* tab = reinterpret_cast<COutputEdit*>(
        SendMainFrameMessage(WM_IDE_FIND_OUTPUT_TAB, 0, reinterpret_cast<platform::LParam>(&name)));
    ASSERT_NE(tab, nullptr);
    tab->m_mirror = true;
    WriteOutputText(u"built"_s, OUTPUT_APPEND_LINE, tab, 1);
    EXPECT_EQ(tab->Text(), u"built\n"_s);
    EXPECT_EQ(Results()->Text(), u"built\n"_s);
    EXPECT_TRUE(m_frame->OutputPanel()->IsActiveTabWindow(tab));
    EXPECT_EQ(GetOutputLineCount(tab), 2);
    ClearOutputText(tab);
    EXPECT_EQ(tab->Text(), QString());
    // A target that is not an output text is ignored.
    WriteOutputText(
        u"lost"_s, OUTPUT_APPEND_LINE, reinterpret_cast<COutputEdit*>(const_cast<QString*>(&name)));
    EXPECT_EQ(Results()->Text(), u"built\n"_s);
}

// A report of a file and line brings its tab forward while the panel shows,
// so an error never lands in a tab behind another; plain text, or a report
// inserted through the editor, leaves the tab in front where it is, and a
// hidden panel stays hidden.
TEST_F(FrameFixture, AFileLineReportBringsItsTabForwardWhileThePanelShows)
{
    m_frame->ActivateFrame(CWindowPlacement::SW_SHOWNORMAL);
    COutputTabPanel* panel = m_frame->OutputPanel();
    COutputEdit* build = panel->FindOrCreateTab(u"Build"_s);
    const struct {
        std::function<void()> write;
        bool forward;
    } cases[] = {
        { [] { WriteOutputText(u"plain"_s); }, false },
        { [] { ReportFileLineMessage(u"inserted"_s, 3, u"/a/b.js"_s, OUTPUT_APPEND_INSERT); }, false },
        { [] { ReportFileLineMessage(u"missing ;"_s, 3, u"/a/b.js"_s); }, true },
        { [] { ReportFileLineMessageText(u"range"_s, u"7-9"_s, u"/a/b.js"_s, OUTPUT_APPEND_TEXT); }, true },
    };
    for (const auto& [write, forward] : cases) {
        panel->ActivateOutputWindow(false, build);
        ASSERT_TRUE(panel->IsActiveTabWindow(build));
        write();
        EXPECT_EQ(panel->IsActiveTabWindow(Results()), forward) << Results()->Text().toStdString();
    }
    // Into a tab of its own, the same.
    panel->ActivateOutputWindow(false, Results());
    ReportFileLineMessage(u"in the build"_s, 2, u"/a/b.js"_s, OUTPUT_APPEND_LINE, build);
    EXPECT_TRUE(panel->IsActiveTabWindow(build));

    m_frame->ShowOutputPanel(false);
    ReportFileLineMessage(u"hidden"_s, 4, u"/a/b.js"_s);
    EXPECT_FALSE(panel->isVisible());
}

// Only an editor has a caret: a window without one coming forward (a browser
// view) leaves the caret pane empty instead of showing an editor's old place.
TEST_F(FrameFixture, AWindowWithoutACaretInFrontEmptiesTheCaretPane)
{
    SendMainFrameMessage(WM_IDE_SHOW_CARET_POSITION, 4, 12);
    ASSERT_EQ(m_frame->StatusPaneText(1), u"Ln 12, Col 4"_s);
    QMdiSubWindow* page = m_frame->DocumentArea()->addSubWindow(new QLabel(u"page"_s));
    page->show();
    m_frame->DocumentArea()->setActiveSubWindow(page);
    EXPECT_EQ(m_frame->StatusPaneText(1), QString());
}

TEST_F(FrameFixture, StatusAndTitleMessages)
{
    SendMainFrameMessage(WM_IDE_SHOW_CARET_POSITION, 4, 12);
    EXPECT_EQ(m_frame->StatusPaneText(1), u"Ln 12, Col 4"_s);
    SendMainFrameMessage(WM_IDE_SHOW_CARET_POSITION, 0, 0);
    EXPECT_EQ(m_frame->StatusPaneText(1), QString());
    const QString status = u"Ready"_s;
    SendMainFrameMessage(WM_IDE_SET_STATUS_TEXT, 0, reinterpret_cast<platform::LParam>(&status));
    EXPECT_EQ(m_frame->StatusPaneText(0), status);
    PostMainFrameMessage(WM_IDE_POST_STATUS_TEXT, 0, 0, platform::MakeRecord(u"Posted"_s));
    platform::MessageHub::PumpPending();
    EXPECT_EQ(m_frame->StatusPaneText(0), u"Posted"_s);

    EXPECT_EQ(m_frame->windowTitle(), u"Tavelin Prime"_s);
    const QString part = u"- a.txt"_s;
    SendMainFrameMessage(WM_IDE_SET_TITLE_TEXT, 1, reinterpret_cast<platform::LParam>(&part));
    EXPECT_EQ(m_frame->windowTitle(), u"Tavelin Primea.txt"_s);
    const QString tooShort = u"ab"_s;
    SendMainFrameMessage(WM_IDE_SET_TITLE_TEXT, 1, reinterpret_cast<platform::LParam>(&tooShort));
    EXPECT_EQ(m_frame->TitlePart(1), QString());
    m_frame->SetStateText(u"Tavelin Prime (Work)"_s, 0);
    EXPECT_EQ(m_frame->windowTitle(), u"Tavelin Prime (Work)"_s);
}

// The position pane holds a seven-digit line and column, and the file type
// pane its widest text, each whole and clear of its neighbours.
TEST_F(FrameFixture, StatusPanesHoldTheirWidestTextsWithoutOverlapping)
{
    m_frame->resize(900, 600);
    m_frame->show();
    SendMainFrameMessage(WM_IDE_SHOW_CARET_POSITION, 9999999, 9999999);
    const QString unix = u"UNIX"_s;
    SendMainFrameMessage(WM_IDE_SET_STATUS_PANE_2, 0, reinterpret_cast<platform::LParam>(&unix));
    QApplication::processEvents();
    std::vector<const QLabel*> panes;
    for (int i = 1; i < CMainFrame::StatusPaneCount; ++i)
        panes.push_back(m_frame->findChild<QLabel*>(u"StatusPane%1"_s.arg(i)));
    for (const QLabel* pane : panes) {
        ASSERT_NE(pane, nullptr);
        EXPECT_GE(pane->contentsRect().width(), pane->fontMetrics().horizontalAdvance(pane->text()))
            << pane->text().toStdString();
    }
    EXPECT_EQ(panes[0]->text(), u"Ln 9999999, Col 9999999"_s);
    for (std::size_t i = 1; i < panes.size(); ++i) {
        EXPECT_LT(panes[i - 1]->geometry().right(), panes[i]->geometry().left())
            << panes[i - 1]->text().toStdString() << " runs into " << panes[i]->text().toStdString();
    }
}

// A message longer than the room left is shortened to end before the fixed
// panes, never cut off against them: they stay where they were, whole, and
// the window keeps its width; the pane still holds the whole text.
TEST_F(FrameFixture, ALongStatusMessageIsShortenedBeforeTheFixedPanes)
{
    m_frame->resize(700, 500);
    m_frame->show();
    QApplication::processEvents();
    const auto places = [this] {
        std::vector<QRect> rects;
        for (int i = 1; i < CMainFrame::StatusPaneCount; ++i)
            rects.push_back(m_frame->findChild<QLabel*>(u"StatusPane%1"_s.arg(i))->geometry());
        return rects;
    };
    const std::vector<QRect> before = places();
    // Solid blocks: wherever the text were cut, the cut would show.
    const QString longText = QString(400, QChar(0x2588));
    m_frame->SetStatusText(longText);
    QApplication::processEvents();
    EXPECT_EQ(m_frame->StatusPaneText(0), longText);
    EXPECT_EQ(m_frame->width(), 700);
    EXPECT_EQ(places(), before);
    auto* message = m_frame->findChild<QLabel*>(u"StatusPane0"_s);
    ASSERT_NE(message, nullptr);
    EXPECT_LT(message->geometry().right(), before.front().left());
    const QImage shown = message->grab().toImage();
    const QRgb background = shown.pixel(shown.width() - 1, 0);
    int inked = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = shown.width() - 3; x < shown.width(); ++x)
            inked += shown.pixel(x, y) != background;
    EXPECT_EQ(inked, 0) << "text runs to the pane's edge";
    int text = 0;
    for (int y = 0; y < shown.height(); ++y)
        text += shown.pixel(shown.width() / 2, y) != background;
    EXPECT_GT(text, 0) << "the pane shows the message";
}

TEST_F(FrameFixture, NoOpsAndPayloadsOfUnknownMessagesAreFreed)
{
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_NOOP_1), 0);
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_NOOP_2), 0);
    EXPECT_EQ(SendMainFrameMessage(MenuBarRestoredMessage), 0);
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_RELEASE_INSTANCE_MUTEX), 0);
    std::atomic<int> freed { 0 };
    for (const platform::MessageId id : { WM_IDE_LOAD_PROJECT_POSTED, WM_IDE_OUTPUT_TEXT_POSTED,
             WM_IDE_POST_STATUS_TEXT, WM_IDE_INVOKE_CALLBACK })
        EXPECT_TRUE(PostMainFrameMessage(id, 0, 0, platform::MakeRecord(CountedRecord(freed))));
    EXPECT_TRUE(PostMainFrameMessage(WM_IDE_OUTPUT_TEXT_POSTED));
    platform::MessageHub::PumpPending();
    EXPECT_EQ(freed, 4);
}

TEST_F(FrameFixture, SignalWaitEventIsSetOnlyAfterStartUp)
{
    platform::Event event(platform::EventReset::Auto);
    m_frame->SetOpenWaitEvent(&event);
    SendMainFrameMessage(WM_IDE_SIGNAL_WAIT_EVENT);
    EXPECT_FALSE(event.TryWait());
    m_frame->SetStartupComplete(true);
    SendMainFrameMessage(WM_IDE_SIGNAL_WAIT_EVENT);
    EXPECT_TRUE(event.TryWait());
}

TEST_F(FrameFixture, CloseIsRefusedUntilStartUpIsCompleteThenSavesPlacement)
{
    InOwnProcess([this] {
        m_frame->ActivateFrame(CWindowPlacement::SW_SHOWNORMAL);
        m_frame->setGeometry(30, 40, 500, 300);
        EXPECT_FALSE(m_frame->close());
        EXPECT_FALSE(m_frame->IsShuttingDown());
        m_frame->SetStartupComplete(true);
        m_profile.WriteString(u"Output", u"Build.output", m_dir.filePath(u"Output/Build.output"_s));
        PostOutputText(u"dropped"_s);
        EXPECT_TRUE(m_frame->close());
        EXPECT_TRUE(m_frame->IsShuttingDown());
        EXPECT_EQ(m_profile.GetString(u"Settings", u"Main"), u"0,1,-1,-1,-1,-1,30,40,530,340"_s);
        EXPECT_GT(m_profile.GetInt(u"Settings", u"OutputWindowHeight", 0), 0);
        EXPECT_FALSE(m_profile.HasKey(u"Output", u"Build.output"));
        // Output posted before the close was drained, and nothing is written while closing.
        platform::MessageHub::PumpPending();
        WriteOutputText(u"late"_s);
        EXPECT_EQ(Results()->Text(), QString());
    });
}

TEST_F(FrameFixture, AFileThatCouldNotBeWrittenBackIsReportedWhenTheProgramCloses)
{
    InOwnProcess([this] {
        QStringList boxes;
        platform::ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
            boxes << text;
            return platform::IDOK;
        });
        m_frame->SetStartupComplete(true);
        SetShutdownErrorFlag(true);
        EXPECT_TRUE(m_frame->close());
        SetShutdownErrorFlag(false);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.front().startsWith(u"One or more errors has occurred during shut down."_s))
            << boxes.front().toStdString();
    });
}

// Closing while a macro is being recorded asks first: No keeps the program
// and the recording; Yes ends the recording and the program closes.
TEST_F(FrameFixture, ClosingWhileAMacroIsRecordedAsksWhetherToEndIt)
{
    InOwnProcess([this] {
        std::vector<int> answers { platform::IDNO, platform::IDYES };
        QStringList boxes;
        platform::ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned type, const QString&) {
            boxes << text;
            EXPECT_EQ(type, platform::MB_YESNO | platform::MB_ICONQUESTION);
            const int answer = answers.empty() ? platform::IDCANCEL : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return answer;
        });
        m_frame->SetStartupComplete(true);
        CMacroRecorder::Push();
        m_frame->SetMacroRecordPane(true);
        const QString question
            = u"Tavelin Prime is recording a macro.\nDo you want to end macro recording and exit now?"_s;

        EXPECT_FALSE(m_frame->close());
        EXPECT_EQ(boxes, QStringList { question });
        EXPECT_FALSE(m_frame->IsShuttingDown());
        EXPECT_NE(CMacroRecorder::Active(), nullptr);
        EXPECT_TRUE(m_frame->findChild<QLabel*>(u"StatusPane8"_s)->isEnabled());

        EXPECT_TRUE(m_frame->close());
        EXPECT_EQ(boxes, (QStringList { question, question }));
        EXPECT_EQ(CMacroRecorder::Active(), nullptr);
        EXPECT_TRUE(m_frame->IsShuttingDown());
    });
}

// Closing while a command script runs asks whether to interrupt it: only
// Yes ends the program, and a question pushed away (Escape, the close
// button) keeps it, as No does.
TEST_F(FrameFixture, ClosingWhileACommandScriptRunsEndsOnlyOnYes)
{
    InOwnProcess([this] {
        RegisterScriptEngines();
        const QString script = m_dir.filePath(u"Busy.script"_s);
        ASSERT_TRUE(testsupport::WriteFile(script,
            "!!language = VBScript\n!!script\nSub DoCommand(id, data)\n  MsgBox \"working\"\nEnd Sub\n"
            "!!/script\n"));
        QStringList boxes;
        bool closed = true;
        platform::ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
            boxes << text;
            // While the script's box is up, the user closes the program.
            if (text == u"working"_s)
                closed = m_frame->close();
            return platform::IDCANCEL;
        });
        m_frame->SetStartupComplete(true);
        const platform::DispatchRef<CXCommand> command(
            new CXCommand(script + u":1"_s, script, u"Busy"_s, u"Busy"_s));
        ASSERT_TRUE(m_frame->ScriptCommands().RegisterScriptCommand(command));
        m_frame->RunScriptCommand(command->CommandId(), 0, nullptr);
        ASSERT_EQ(boxes.size(), 2) << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.last().contains(u"is busy executing a script"_s)) << boxes.last().toStdString();
        EXPECT_FALSE(closed);
        EXPECT_FALSE(m_frame->IsShuttingDown());
    });
}

// CAP, NUM and SCRL show the lock keys as the platform reports them after
// each key and when the program comes forward, greyed when it says nothing;
// the keys of one pass of the event loop make one reading.
TEST_F(FrameFixture, LockKeyPanesFollowTheKeyboard)
{
    const auto shown = [this] {
        std::array<bool, 3> enabled {};
        for (int i = 0; i < 3; ++i)
            enabled[i] = m_frame->findChild<QLabel*>(u"StatusPane%1"_s.arg(i + 3))->isEnabled();
        return enabled;
    };
    // The offscreen platform has no keyboard state.
    EXPECT_EQ(shown(), (std::array { false, false, false }));

    std::optional<platform::LockKeyStates> keyboard;
    int reads = 0;
    m_frame->LockKeyPanes().SetSource([&] {
        ++reads;
        return keyboard;
    });
    struct Step {
        std::optional<platform::LockKeyStates> keyboard;
        bool byKey; // else by the program coming forward
        std::array<bool, 3> shown;
    };
    const Step steps[] = {
        { platform::LockKeyStates { true, false, false }, true, { true, false, false } },
        { platform::LockKeyStates { true, true, false }, true, { true, true, false } },
        { platform::LockKeyStates { false, true, true }, false, { false, true, true } },
        { platform::LockKeyStates {}, true, { false, false, false } },
        { platform::LockKeyStates { true, true, true }, true, { true, true, true } },
        { std::nullopt, false, { false, false, false } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(&step - steps);
        keyboard = step.keyboard;
        QApplication::processEvents();
        reads = 0;
        if (step.byKey) {
            QTest::keyClick(m_frame.get(), Qt::Key_CapsLock);
            QTest::keyClick(m_frame.get(), Qt::Key_A);
        } else {
            QApplicationStateChangeEvent forward(Qt::ApplicationActive);
            QCoreApplication::sendEvent(qApp, &forward);
        }
        QApplication::processEvents();
        EXPECT_EQ(shown(), step.shown);
        EXPECT_EQ(reads, 1);
    }
    // The source reads this test's locals: the keyboard's own comes back
    // before they go.
    m_frame->LockKeyPanes().SetSource(platform::ReadLockKeyStates);
}

TEST_F(FrameFixture, AWaitWithItsFlagSetDropsTheUsersInput)
{
    QLineEdit edit;
    edit.show();
    for (const bool dropInput : { true, false }) {
        edit.clear();
        QCoreApplication::postEvent(
            &edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s));
        QCoreApplication::postEvent(
            &edit, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_s));
        SendMainFrameMessage(WM_IDE_WAIT_PUMPING, dropInput ? 1 : 0, 50);
        platform::MessageHub::PumpPending();
        EXPECT_EQ(edit.text(), dropInput ? QString() : u"a"_s) << dropInput;
    }
}

TEST_F(FrameFixture, PanelsCanBeShownAndHiddenByMessage)
{
    m_frame->ActivateFrame(CWindowPlacement::SW_SHOWNORMAL);
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_SHOW_OUTPUT_PANEL, 0, 0), 0);
    EXPECT_FALSE(m_frame->OutputPanel()->isVisible());
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_SHOW_OUTPUT_PANEL, 0, 1), 1);
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_SHOW_WORKSPACE_PANEL, 0, 0), 1);
    EXPECT_FALSE(m_frame->WorkspacePanel()->isVisible());
    // The main toolbar holds 34 items, 32 without the browser's Back and Next.
    const bool browser = BrowserModuleAvailable();
    EXPECT_EQ(m_frame->MainToolBar()->actions().size(), browser ? 34 : 32);
    const QAction* back = m_frame->MainToolBar()->findChild<QAction*>(u"Command40311"_s);
    const QAction* next = m_frame->MainToolBar()->findChild<QAction*>(u"Command40312"_s);
    EXPECT_EQ(back != nullptr, browser);
    EXPECT_EQ(next != nullptr, browser);
}

namespace {

// The share of a button's picture (its drawn pixels) whose colour passes the test.
double PictureShare(const QAction& button, const std::function<bool(const QColor&)>& test)
{
    const QImage picture = button.icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    int passed = 0;
    int drawn = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            if (colour.alpha() < 128)
                continue;
            ++drawn;
            passed += test(colour);
        }
    }
    return drawn ? double(passed) / drawn : 0;
}

// The share of a button's picture that is plainly green.
double GreenShare(const QAction& button)
{
    return PictureShare(button, [](const QColor& colour) {
        return colour.green() > colour.red() + 40 && colour.green() > colour.blue() + 40;
    });
}

// The share of a button's picture that is plainly coloured, not grey.
double ColouredShare(const QAction& button)
{
    return PictureShare(
        button, [](const QColor& colour) { return colour.hsvSaturation() > 120 && colour.value() > 60; });
}

} // namespace

// Back and Next show arrows plainly coloured while they can be used, which
// the pale pictures of some themes are not.
TEST_F(FrameFixture, BackAndNextShowArrowsInColour)
{
    if (!BrowserModuleAvailable())
        GTEST_SKIP() << "no browser library beside the program: no Back and Next";
    for (const char16_t* name : { u"Command40311", u"Command40312" }) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        const QAction* button = m_frame->MainToolBar()->findChild<QAction*>(QString::fromUtf16(name));
        ASSERT_NE(button, nullptr);
        EXPECT_GT(ColouredShare(*button), 0.5);
    }
}

// Run shows the usual green triangle; Debug a picture of its own.
TEST_F(FrameFixture, TheRunButtonShowsAGreenTriangleAndDebugAnotherPicture)
{
    const QAction* run = m_frame->MainToolBar()->findChild<QAction*>(u"Command32915"_s);
    const QAction* debug = m_frame->MainToolBar()->findChild<QAction*>(u"Command32916"_s);
    ASSERT_TRUE(run && debug);
    EXPECT_GT(GreenShare(*run), 0.5);
    EXPECT_LT(GreenShare(*debug), 0.2);
    EXPECT_FALSE(debug->icon().pixmap(16, 16).isNull());
}

// A new info panel (the Java Debugger's, made at the first stop) takes the
// bottom quarter of the window across its whole width, below the output
// panel, not a narrow strip beside it.
TEST_F(FrameFixture, ANewInfoPanelTakesTheWindowsWidthInItsBottomQuarter)
{
    m_frame->ActivateFrame(CWindowPlacement::SW_SHOWNORMAL);
    m_frame->resize(1200, 800);
    ASSERT_TRUE(m_frame->OutputPanel()->isVisible());
    CInfoPanelBar* panel = m_frame->NewInfoPanel(u"Java Debugger"_s);
    ASSERT_NE(panel, nullptr);
    // The debugger's script does not show it: the window's layout does, and
    // the panel takes its height once it shows.
    QTest::qWaitFor(
        [&] { return std::abs(panel->height() - m_frame->height() / 4) < m_frame->height() / 20; }, 2000);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_GE(panel->width(), m_frame->width() * 9 / 10) << panel->width() << " of " << m_frame->width();
    EXPECT_NEAR(panel->height(), m_frame->height() / 4, m_frame->height() / 20);
    EXPECT_GE(panel->geometry().top(), m_frame->OutputPanel()->geometry().bottom())
        << "below the output panel";
    EXPECT_GE(m_frame->OutputPanel()->width(), m_frame->width() * 9 / 10)
        << "the output panel keeps its width";
}

namespace {

// Answers the next folder chooser with a folder (cancels it when none is given)
// and records its title.
void AnswerNextFolderChooser(QString* title, const QString& choice)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        *title = dialog->windowTitle();
        if (choice.isEmpty()) {
            dialog->reject();
            return;
        }
        // A folder chooser that accepts with an empty name field answers the folder it shows.
        dialog->setDirectory(choice);
        static_cast<QDialog*>(dialog)->accept();
    });
    timer->start();
}

} // namespace

TEST_F(FrameFixture, AMissingNamedFolderIsChosenThroughTheFrameFromAnyThread)
{
    ClearFolderAliases();
    const QString gone = m_dir.filePath(u"Gone"_s);
    const QString chosen = m_dir.filePath(u"Chosen"_s);
    QDir().mkpath(gone);
    QDir().mkpath(chosen);
    DefineFolderAlias(u"Work"_s, gone, false);
    QDir(gone).removeRecursively();

    QString title;
    AnswerNextFolderChooser(&title, chosen);
    std::atomic<bool> done { false };
    QString expanded;
    std::thread worker([&] {
        expanded = ExpandFolderAlias(u"@Work\\a.txt"_s, true);
        done = true;
    });
    platform::MessageHub::WaitPumping([&] { return done.load(); }, platform::WaitTime(30000));
    worker.join();
    EXPECT_EQ(title, u"The named link @Work is not valid. Please choose a new directory."_s);
    EXPECT_EQ(expanded, chosen + u"/a.txt"_s);
    // The chosen folder replaces the name's: no second question.
    EXPECT_EQ(ExpandFolderAlias(u"@Work\\b.txt"_s, true), chosen + u"/b.txt"_s);

    AnswerNextFolderChooser(&title, QString());
    EXPECT_EQ(ExpandFolderAlias(u"@Nowhere\\c.txt"_s, true), QString());
    EXPECT_EQ(title, u"The named link @Nowhere is not valid. Please choose a new directory."_s);
    // Without a main window nobody is asked.
    m_frame.reset();
    EXPECT_EQ(ExpandFolderAlias(u"@Nowhere\\c.txt"_s, true), QString());
    ClearFolderAliases();
}

TEST_F(FrameFixture, PumpRequestsRunTheIdlePassOnlyAfterStartUpAndWhenAllowed)
{
    int passes = 0;
    WireIdleWork([&](int count) {
        ++passes;
        return count < 2;
    });
    SetStartupComplete(false);
    SendMainFrameMessage(WM_IDE_PUMP_MESSAGES);
    EXPECT_EQ(passes, 0);
    SetStartupComplete(true);
    SendMainFrameMessage(WM_IDE_PUMP_MESSAGES, 0, 1);
    EXPECT_EQ(passes, 0);
    SendMainFrameMessage(WM_IDE_PUMP_MESSAGES);
    EXPECT_EQ(passes, 3);
    SendMainFrameMessage(WM_IDE_WAIT_PUMPING, 0, 0);
    EXPECT_EQ(passes, 6);
    WireIdleWork({});
    SetStartupComplete(false);
}

TEST(CWindowPlacement, ParsesExactlyTenFields)
{
    const auto parsed = CWindowPlacement::Parse(u"2,3,-1,-1,0,0,0,0,1200,800"_s);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->flags, 2u);
    EXPECT_EQ(parsed->showCmd, 3u);
    EXPECT_EQ(parsed->right, 1200);
    EXPECT_EQ(parsed->Format(), u"2,3,-1,-1,0,0,0,0,1200,800"_s);
    for (const QString& bad :
        { u""_s, u"1,2,3"_s, u"0,1,-1,-1,-1,-1,1,2,3,4,5"_s, u"0,1,-1,-1,-1,-1,1,2,3,x"_s })
        EXPECT_FALSE(CWindowPlacement::Parse(bad)) << bad.toStdString();
}

TEST(CMainFrameLink, WithoutAMainWindowSendsAnswerZeroAndPostsFreeTheirRecord)
{
    ASSERT_FALSE(HasMainFrame());
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_GET_OUTPUT_COUNT), 0);
    std::atomic<int> freed { 0 };
    EXPECT_FALSE(
        PostMainFrameMessage(WM_IDE_OUTPUT_TEXT_POSTED, 0, 0, platform::MakeRecord(CountedRecord(freed))));
    EXPECT_EQ(freed, 1);
    WriteOutputText(u"nowhere"_s);
    EXPECT_EQ(GetOutputLineCount(), 0);
}
