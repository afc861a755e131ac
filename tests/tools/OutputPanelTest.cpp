#include "ShownOutputTab.h"
#include "base/ParseErrorReports.h"
#include "support/MainFrameStandIn.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"
#include "text/LineIndex.h"
#include "text/TextLine.h"
#include "tools/OutputDoc.h"
#include "tools/OutputEditPanel.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(COutputEdit, AppendModes)
{
    struct Case {
        QString start;
        int mode;
        QStringList pieces;
        QString expected;
        int writeCount;
        int insertCount;
    };
    const Case cases[] = {
        { {}, -1, { u"abc"_s, u"abc"_s, u"abc"_s }, u"abcabcabc"_s, 3, 0 },
        { {}, 1, { u"abc"_s, u"abc"_s, u"abc"_s }, u"abc\nabc\nabc\n"_s, 3, 0 },
        { {}, -2, { u"a\r\nb"_s }, u"a\nb\n"_s, 1, 0 },
        { {}, 0, { u"x"_s, u"y"_s }, u"x\ny\n"_s, 0, 2 },
        { u"done\n"_s, -3, { u"next"_s }, u"done\nnext"_s, 1, 0 },
        { u"half"_s, -3, { u"next"_s }, u"half\nnext"_s, 1, 0 },
        { u"half"_s, -4, { u"chunk"_s }, u"halfchunk"_s, 1, 0 },
        // A CR LF split between two stream chunks is one line break.
        { {}, -4, { u"one\r"_s, u"\ntwo"_s }, u"one\ntwo"_s, 2, 0 },
        { {}, -4, { u"a\n\rb\rc"_s }, u"a\nb\nc"_s, 1, 0 },
        { u"kept"_s, 7, { u"nothing"_s }, u"kept"_s, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u"%1 %2"_s.arg(c.mode).arg(c.pieces.join(u'|')).toStdString());
        COutputEditPanel edit;
        if (!c.start.isEmpty())
            edit.AppendText(c.start, -1);
        const int before = edit.GetWriteCount();
        for (const QString& piece : c.pieces)
            EXPECT_EQ(edit.AppendText(piece, c.mode), c.mode != 7);
        EXPECT_EQ(edit.Text(), c.expected);
        EXPECT_EQ(edit.GetWriteCount() - before, c.writeCount);
        EXPECT_EQ(edit.GetInsertCount(), c.insertCount);
    }
}

TEST(COutputEdit, ClearingResetsTextAndCounts)
{
    COutputEditPanel edit;
    edit.AppendText(u"one"_s, -2);
    edit.AppendText(u"two"_s, 0);
    edit.ClearOutput();
    EXPECT_EQ(edit.Text(), QString());
    EXPECT_EQ(edit.LineCount(), 1);
    EXPECT_EQ(edit.GetWriteCount(), 0);
    EXPECT_EQ(edit.GetInsertCount(), 0);
}

TEST(COutputEdit, LargePiecesKeepEveryLineWithItsDataOffsetAcrossClears)
{
    // Pieces of thousands of lines as a command's output comes, a CR LF and
    // a line split between pieces, then a clear and more output.
    COutputEditPanel edit;
    const auto expectConsistent = [&] {
        const std::optional<QString> fault = edit.OutputDocument()->TextModel().LineIndex().Check();
        EXPECT_FALSE(fault.has_value()) << (fault ? fault->toStdString() : std::string());
    };
    QString expected;
    for (int round = 0; round < 2; ++round) {
        QString first;
        QString second = u"\n"_s;
        for (int i = 0; i < 3000; ++i) {
            first += u"line %1\tna\u00efve\n"_s.arg(i);
            second += u"\u20ac %1\r\n"_s.arg(i);
        }
        first += u"split \r"_s;
        second += u"unfinished"_s;
        for (const QString& piece : { first, second })
            ASSERT_TRUE(edit.AppendText(piece, COutputEdit::OUTPUT_APPEND_STREAM));
        QString text = first + second;
        expected = text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
        EXPECT_EQ(edit.Text(), expected);
        EXPECT_EQ(edit.LineCount(), 6002);
        const COutputDoc* document = edit.OutputDocument();
        for (int line = 0; line < document->TextModel().LineCount(); ++line)
            ASSERT_EQ(document->TextModel().GetLine(line)->ClientData(),
                quint32(document->TextModel().GetLine(line)->Length()))
                << line;
        expectConsistent();
        edit.ClearOutput();
        EXPECT_EQ(edit.Text(), QString());
        expectConsistent();
    }
    edit.AppendText(u"after\nthe clear"_s, COutputEdit::OUTPUT_APPEND_STREAM);
    EXPECT_EQ(edit.Text(), u"after\nthe clear"_s);
}

TEST(COutputEdit, OnlyFreshLineAndStreamBringAScrolledUpViewDown)
{
    CShownOutputTab shown(300, 120);
    COutputEditPanel* edit = shown.edit;
    for (int i = 0; i < 200; ++i)
        edit->AppendText(u"line %1"_s.arg(i), -2);
    ASSERT_GT(edit->Geometry().firstRow, 0);
    EXPECT_TRUE(edit->IsScrolledToBottom());
    edit->ScrollTo(0, 0);
    for (const int mode : { 0, 1, -1, -2 }) {
        edit->AppendText(u"quiet"_s, mode);
        EXPECT_EQ(edit->Geometry().firstRow, 0) << mode;
    }
    edit->AppendText(u"loud"_s, -3);
    EXPECT_TRUE(edit->IsScrolledToBottom());
    edit->ScrollTo(0, 0);
    COutputEdit::SetAlwaysAutoScroll(true);
    edit->AppendText(u"always"_s, -2);
    EXPECT_TRUE(edit->IsScrolledToBottom());
    COutputEdit::SetAlwaysAutoScroll(false);
}

// A command that writes fast has its output drawn once a screen frame, not
// once a piece; what the last pieces brought is drawn when the frame ends.
TEST(COutputEdit, FastOutputIsDrawnOncePerFrame)
{
    CShownOutputTab shown(300, 120);
    COutputEditPanel* edit = shown.edit;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
    struct CPaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    edit->viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;
    constexpr int Pieces = 100;
    for (int i = 0; i < Pieces; ++i) {
        edit->AppendText(u"line %1\n"_s.arg(i), -4);
        QCoreApplication::processEvents();
    }
    EXPECT_LT(counter.paints, Pieces / 2);
    EXPECT_TRUE(edit->IsScrolledToBottom());
    counter.paints = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0 && edit->updatesEnabled(); }, 2000));
    // A piece after a quiet while is drawn at once.
    QTest::qWait(50);
    counter.paints = 0;
    edit->AppendText(u"after a while\n"_s, -4);
    QCoreApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
    EXPECT_TRUE(edit->updatesEnabled());
}

// Unlike an editor window, the panel leaves the view alone for a caret on
// the first or the last whole row; a row above becomes the second row, one
// below the last whole row but one; sideways it moves by the distance plus 15
// columns, also near the start of the line.
TEST(COutputEdit, ThePanelKeepsTheCaretInViewByItsOwnRule)
{
    CShownOutputTab shown(300, 200);
    COutputEditPanel* edit = shown.edit;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    edit->setFocus(); // the caret, which moves the view, is the focused view's
    for (int i = 0; i < 200; ++i)
        edit->AppendText(u"line %1 "_s.arg(i) + QString(300, u'x'), -2);
    const int rows = edit->Geometry().pageRows;
    ASSERT_GT(rows, 3);
    const int first = 50;
    const std::pair<int, int> cases[] = {
        { first, first }, // the first row
        { first + rows - 1, first }, // the last whole row
        { first - 1, first - 2 }, // above: the second row
        { first - 10, first - 11 },
        { first + rows, first + 2 }, // below: the last whole row but one
        { first + rows + 10, first + 12 },
    };
    for (const auto& [caretRow, expectedFirst] : cases) {
        edit->ScrollTo(first, 0);
        edit->SetCaretLine(caretRow, 0, CaretScroll::IntoView);
        EXPECT_EQ(edit->Geometry().firstRow, expectedFirst) << caretRow;
    }

    edit->ScrollTo(first, 0);
    edit->SetCaretLine(first + 1, 200, CaretScroll::IntoView);
    EXPECT_TRUE(edit->Geometry().textRect.contains(edit->RowCharToPoint(CRowPos(first + 1, 200))));
    // An editor window would go back to column 0 here.
    edit->SetCaretLine(first + 1, 20, CaretScroll::IntoView);
    EXPECT_GT(edit->Geometry().firstColumn, 0);
    EXPECT_TRUE(edit->Geometry().textRect.contains(edit->RowCharToPoint(CRowPos(first + 1, 20))));
}

TEST(COutputEdit, LongDiagnosticsAreCutNotDropped)
{
    COutputEditPanel edit;
    EXPECT_TRUE(edit.AppendFileLine(u"/a/b.js"_s, 3, QString(1500, u'x'), -2));
    EXPECT_TRUE(edit.Text().startsWith(u"File \"/a/b.js\" Line 3: xxx"_s));
    EXPECT_EQ(edit.Text().size(), QString(u"File \"/a/b.js\" Line 3: "_s).size() + 999 + 1);
}

class OutputPanelFixture : public ::testing::Test {
protected:
    QString OutputFolder() const { return m_dir.filePath(u"Output"_s); }
    std::unique_ptr<COutputTabPanel> MakePanel() const
    {
        return std::make_unique<COutputTabPanel>(OutputFolder(), nullptr);
    }

    QTemporaryDir m_dir;
};

TEST_F(OutputPanelFixture, HasTheFiveFixedTabsWithResultsActiveAndTheSinkOnIt)
{
    const auto panel = MakePanel();
    ASSERT_EQ(panel->PageCount(), 5);
    EXPECT_EQ(COutputTabPanel::FixedTabTitles(),
        QStringList({ u"Results"_s, u"Build"_s, u"Debug"_s, u"Find In Files 1"_s, u"Find In Files 2"_s }));
    EXPECT_EQ(panel->GetActiveTabTitle(), u"Results"_s);
    EXPECT_EQ(panel->Sink()->GetEdit(), panel->Page(0));
    EXPECT_EQ(panel->Page(3)->FilePath(), OutputFolder() + u"/Find In Files 1.output"_s);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(panel->ControlId(panel->Page(i)), i + 1);
}

// A tool writing to a tab in the back (the Build tab while Results is in
// front) leaves it following its newest lines, as the tab in front does, so
// bringing it forward shows the end of the output, also of a second run.
TEST_F(OutputPanelFixture, ATabInTheBackFollowsWhatAToolWritesToIt)
{
    QMainWindow window;
    COutputTabPanel* panel = MakePanel().release();
    window.addDockWidget(Qt::BottomDockWidgetArea, panel);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    COutputEdit* build = panel->Page(1);
    for (const int run : { 1, 2 }) {
        panel->ActivateOutputWindow(false, panel->Page(0));
        for (int i = 0; i < 200; ++i)
            build->AppendText(u"run %1 line %2\n"_s.arg(run).arg(i), COutputEdit::OUTPUT_APPEND_TEXT);
        panel->ActivateOutputWindow(false, build);
        QCoreApplication::processEvents();
        EXPECT_TRUE(build->IsScrolledToBottom()) << run;
        EXPECT_GT(build->Geometry().firstRow, 0) << run;
    }
}

TEST_F(OutputPanelFixture, FindsTabsByNameAndCreatesNamedTabs)
{
    const auto panel = MakePanel();
    EXPECT_EQ(panel->FindOrCreateTab(u"results"_s), panel->Page(0));
    EXPECT_EQ(panel->FindOrCreateTab(u"$ACTIVE"_s), panel->Page(0));
    COutputEdit* named = panel->FindOrCreateTab(u"Tests"_s);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(panel->ControlId(named), 6);
    EXPECT_EQ(named->FilePath(), OutputFolder() + u"/Tests.output"_s);
    EXPECT_EQ(panel->GetActiveTabTitle(), u"Results"_s);
    EXPECT_EQ(panel->FindOrCreateTab(u"TESTS"_s), named);
    // A name that would leave the Output folder gets a tab without a file.
    EXPECT_EQ(panel->FindOrCreateTab(u"../escape"_s)->FilePath(), QString());
    panel->ActivateOutputWindow(false, named);
    EXPECT_TRUE(panel->IsActiveTabWindow(named));
}

TEST_F(OutputPanelFixture, ClearingTheActiveTabLeavesNoText)
{
    const auto panel = MakePanel();
    panel->Sink()->Write(u"text"_s, -2);
    panel->ClearActiveTab();
    EXPECT_EQ(panel->Page(0)->Text(), QString());
    EXPECT_EQ(panel->Sink()->GetEdit()->GetWriteCount(), 0);
    panel->ClearActiveTab();
    EXPECT_EQ(panel->Page(0)->Text(), QString());
}

TEST_F(OutputPanelFixture, AutoSavedTabsAreSavedAndReloadedOthersStartEmpty)
{
    {
        const auto panel = MakePanel();
        COutputEdit* build = panel->Page(1);
        ASSERT_TRUE(build->SetAutoSaved(true));
        build->AppendText(u"compiled"_s, -2);
        build->AppendText(u"linked"_s, -2);
        panel->Page(2)->AppendText(u"not kept"_s, -2);
        COutputEdit* named = panel->FindOrCreateTab(u"Mine"_s);
        ASSERT_TRUE(named->SetAutoSaved(true));
        named->AppendText(u"é and ✓"_s, -2);
        EXPECT_TRUE(panel->SaveAllPages().isEmpty());
    }
    EXPECT_EQ(testsupport::ReadFile(OutputFolder() + u"/Build.output"_s), "compiled\nlinked\n");
    EXPECT_FALSE(QFileInfo::exists(OutputFolder() + u"/Debug.output"_s));
    const auto panel = MakePanel();
    EXPECT_EQ(panel->Page(1)->Text(), u"compiled\nlinked\n"_s);
    EXPECT_EQ(panel->Page(2)->Text(), QString());
    EXPECT_EQ(panel->FindOrCreateTab(u"Mine"_s)->Text(), u"é and ✓\n"_s);
    ASSERT_TRUE(panel->Page(1)->SetAutoSaved(false));
    EXPECT_FALSE(QFileInfo::exists(OutputFolder() + u"/Build.output"_s));
}

TEST_F(OutputPanelFixture, SavingKeepsTheFilesLineEndsAndEncoding)
{
    const QByteArray latin = "caf\xe9\r\nbar\r\n";
    testsupport::WriteFile(OutputFolder() + u"/Results.output"_s, latin);
    const auto panel = MakePanel();
    EXPECT_EQ(panel->Page(0)->Text(), u"café\nbar\n"_s);
    EXPECT_TRUE(panel->SaveAllPages().isEmpty());
    EXPECT_EQ(testsupport::ReadFile(OutputFolder() + u"/Results.output"_s), latin);
}

TEST_F(OutputPanelFixture, UnreadableOutputFileIsReportedAndLeftAlone)
{
    // A folder where the file should be cannot be read as one.
    const QString path = OutputFolder() + u"/Debug.output"_s;
    QDir().mkpath(path + u"/inside"_s);
    const auto panel = MakePanel();
    const QStringList messages = panel->TakeLoadMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(path));
    EXPECT_TRUE(panel->SaveAllPages().isEmpty());
    EXPECT_TRUE(QFileInfo(path + u"/inside"_s).isDir());
}

TEST(COutputEdit, ASaveOnAFullDiskSaysSoAndKeepsTheOldFile)
{
    testsupport::SmallDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    const QString path = disk.FilePath(u"Build.output"_s);
    testsupport::WriteFile(path, "old run\n");
    COutputEditPanel edit;
    edit.BindFile(path);
    edit.LoadFile();
    edit.AppendText(u"new run"_s, -2);
    disk.Fill();
    const QString warning = edit.SaveIfAutoSaved();
    EXPECT_TRUE(warning.contains(path)) << warning.toStdString();
    EXPECT_EQ(testsupport::ReadFile(path), "old run\n");
}

TEST(COutputEdit, TextTheFilesEncodingWouldReadBackDifferentlyIsSavedAsUtf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Results.output"_s);
    testsupport::WriteFile(path, "caf\xe9\n");
    COutputEditPanel edit;
    edit.BindFile(path);
    edit.LoadFile();
    edit.ClearOutput();
    // In Windows-1252 these two characters are the bytes of UTF-8's e acute.
    edit.AppendText(u"caf\u00c3\u00a9"_s, -2);
    EXPECT_TRUE(edit.SaveIfAutoSaved().isEmpty());
    COutputEditPanel reread;
    reread.BindFile(path);
    reread.LoadFile();
    EXPECT_EQ(reread.Text(), u"caf\u00c3\u00a9\n"_s);
}

// Next error brings a line near an edge or outside the view to the third
// row and leaves one well inside it where it is; a double click never moves
// the view; a step that finds nothing more puts the caret back at the start
// (or the end) without moving the view.
TEST(COutputEdit, ErrorStepsScrollOnlyToLinesOutOfViewAndAFailedStepNotAtAll)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"a.c"_s);
    ASSERT_TRUE(testsupport::WriteFile(file, "int x;\n"));
    CShownOutputTab shown(300, 400);
    COutputEditPanel* edit = shown.edit;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    edit->setFocus();
    for (int i = 0; i < 200; ++i)
        edit->AppendText(
            i == 10 || i == 150 ? u"%1:%2:1: error"_s.arg(file).arg(i) : u"line %1"_s.arg(i), -2);
    ASSERT_GT(edit->Geometry().pageRows, 14);
    edit->ScrollTo(0, 0);
    edit->SetCaretLine(0, 0, CaretScroll::Keep);
    EXPECT_TRUE(edit->GoToError(true));
    EXPECT_EQ(edit->SelectionLine(), 10);
    EXPECT_EQ(edit->Geometry().firstRow, 0);
    EXPECT_TRUE(edit->GoToError(true));
    EXPECT_EQ(edit->SelectionLine(), 150);
    EXPECT_EQ(edit->Geometry().firstRow, 148);

    edit->ScrollTo(149, 0);
    QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, edit->RowCharToPoint(CRowPos(150, 2)));
    EXPECT_EQ(edit->SelectionLine(), 150);
    EXPECT_TRUE(edit->HasSelection());
    EXPECT_EQ(edit->Geometry().firstRow, 149);

    edit->ScrollTo(100, 0);
    EXPECT_FALSE(edit->GoToError(true));
    EXPECT_EQ(edit->SelectionLine(), 0);
    EXPECT_FALSE(edit->HasSelection());
    EXPECT_EQ(edit->Geometry().firstRow, 100);
    EXPECT_FALSE(edit->GoToError(false));
    EXPECT_EQ(edit->SelectionLine(), edit->LineCount() - 1);
    EXPECT_EQ(edit->Geometry().firstRow, 100);
}

// Each command's lines keep the folder it ran in, also when several share a
// tab; the program's own lines and a cleared text have none.
TEST(COutputEdit, LinesKeepTheFolderOfTheCommandThatWroteThem)
{
    COutputEditPanel edit;
    edit.AppendText(u"a1\na2\n"_s, -1, false, u"/a"_s);
    edit.AppendText(u"a3\n"_s, -1, false, u"/a"_s);
    edit.AppendText(u"own"_s, -3);
    edit.AppendText(u"b1\nb2"_s, -3, false, u"/b"_s);
    const QString expected[] = { u"/a"_s, u"/a"_s, u"/a"_s, {}, u"/b"_s, u"/b"_s };
    ASSERT_EQ(edit.LineCount(), 6);
    for (int line = 0; line < 6; ++line)
        EXPECT_EQ(edit.OutputText()->CommandFolderOfLine(line), expected[line]) << line;
    edit.ClearOutput();
    EXPECT_EQ(edit.OutputText()->CommandFolderOfLine(0), QString());
    edit.AppendText(u"c\n"_s, -1, false, u"/c"_s);
    EXPECT_EQ(edit.OutputText()->CommandFolderOfLine(0), u"/c"_s);
}

// The selection is the cursor of next and previous error; past the last
// error line the caret goes back to the top, so the next step wraps round.
// A line naming a file that cannot be opened is no stop on the way.
TEST(COutputEdit, NextAndPreviousErrorWrapRound)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"a.c"_s);
    QFile created(file);
    ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    COutputEditPanel edit;
    edit.AppendText(u"make: start\n%1:3:1: error: one\n\n%1:8:2: error: two\n"_s.arg(file), -1);
    edit.AppendText(u"File \"%1\" Line 4: gone\nFile \"%2\" Line 1: a folder\ndone"_s.arg(
                        dir.filePath(u"missing.c"_s), dir.path()),
        -1);
    const auto selectedLine = [&] { return edit.SelectionLine(); };
    edit.SetCaretLine(0, 0, CaretScroll::Keep);
    EXPECT_TRUE(edit.GoToError(true));
    EXPECT_EQ(selectedLine(), 1);
    EXPECT_TRUE(edit.GoToError(true));
    EXPECT_EQ(selectedLine(), 3);
    EXPECT_FALSE(edit.GoToError(true));
    EXPECT_EQ(edit.SelectionLine(), 0);
    EXPECT_FALSE(edit.HasSelection());
    EXPECT_TRUE(edit.GoToError(true));
    EXPECT_EQ(selectedLine(), 1);
    EXPECT_FALSE(edit.GoToError(false));
    EXPECT_EQ(selectedLine(), 6);
    EXPECT_TRUE(edit.GoToError(false));
    EXPECT_EQ(selectedLine(), 3);
    EXPECT_FALSE(edit.ShowReferenceAt(4));
    EXPECT_FALSE(edit.ShowReferenceAt(5));
}

// Following an output line may open a file whose parse reports syntax
// errors to the output (a Java file's outline): while the line is followed
// those reports are off, so nothing new is written into the output being
// stepped through; afterwards they are on again however the step ended.
TEST(COutputEdit, FollowingAnErrorLineKeepsParseReportsOffUntilTheFileIsShown)
{
    struct Frame final : CMainFrameStandIn {
        void ShowFilePosition(bool, const CFilePositionRecord& record) override
        {
            shown << record.path;
            reporting << ReportParseErrors();
        }
        QStringList shown;
        QList<bool> reporting;
    } frame;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"A.java"_s);
    ASSERT_TRUE(testsupport::WriteFile(file, "class A {\n"));
    COutputEditPanel edit;
    edit.AppendText(u"%1:1: error: reached end of file\nNothing.java:2: gone\nplain\n"_s.arg(file), -1);
    edit.SetCaretLine(0, 0, CaretScroll::Keep);

    EXPECT_TRUE(edit.GoToError(true));
    EXPECT_TRUE(ReportParseErrors());
    EXPECT_FALSE(edit.GoToError(true)) << "past the last error line";
    EXPECT_TRUE(ReportParseErrors());
    EXPECT_TRUE(edit.ShowReferenceAt(0)) << "as a double click: the file shows once the click is over";
    EXPECT_TRUE(ReportParseErrors()) << "nothing is opened yet";
    QTest::qWait(50);
    EXPECT_FALSE(edit.ShowReferenceAt(1));
    EXPECT_FALSE(edit.ShowReferenceAt(2));
    EXPECT_TRUE(ReportParseErrors());
    EXPECT_EQ(frame.shown, QStringList({ file, file }));
    EXPECT_EQ(frame.reporting, QList<bool>({ false, false }));
}

namespace {

// The items of the edit's context menu, at every depth, each with its status-bar prompt.
QStringList ContextMenuPrompts(COutputEdit& edit)
{
    QStringList prompts;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const std::function<void(const QMenu&)> collect = [&](const QMenu& each) {
            for (const QAction* action : each.actions()) {
                if (action->menu())
                    collect(*action->menu());
                else if (!action->isSeparator())
                    prompts << action->text() + u" = "_s + action->statusTip();
            }
        };
        collect(*menu);
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), edit.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(edit.viewport(), &event);
    return prompts;
}

} // namespace

// The output's context menus show what their commands do in the status bar.
TEST(COutputEdit, TheContextMenuItemsCarryTheirCommandsPrompts)
{
    CShownOutputTab shown(300, 200);
    EXPECT_EQ(ContextMenuPrompts(*shown.edit),
        QStringList({ u"Copy = Copy the selection and put it on the Clipboard"_s,
            u"Select All = Select the entire document"_s, u"Clear = "_s, u"New Window = "_s }));
    QMainWindow window;
    auto* edit = new COutputEdit;
    window.setCentralWidget(edit);
    window.show();
    EXPECT_EQ(ContextMenuPrompts(*edit),
        QStringList({ u"Copy = Copy the selection and put it on the Clipboard"_s,
            u"Select All = Select the entire document"_s, u"Clear = "_s,
            u"Copy = Copy selection/contents to the output panel now"_s,
            u"Default = Copy output sent to the output panel to this Window"_s,
            u"Mirror = Copy output sent to this window to the output panel"_s,
            u"Auto Save = Save contents when quitting"_s }));
}
