/*
 * Tests searching and replacing across a folder tree, both by starting the jobs directly and by
 * driving the menu commands and their dialogs. The direct tests write small files, build a
 * request, start it with an output tab as target, and call WaitForFindInFiles before reading the
 * tab or the disk. The command tests first install a CFindSettings instance and queue a timer that
 * fills in and presses the modal dialog, then trigger the menu item and wait in the same way.
 * Results are compared as exact tab text, so the line format, the order of files and the closing
 * summary are all pinned here.
 */
#include "FrameTestSupport.h"
#include "base/TrackedJob.h"
#include "documents/DocumentTestSupport.h"
#include "documents/FindSettings.h"
#include "mainframe/CommandIds.h"
#include "mainframe/MenuModel.h"
#include "platform/MessageHub.h"
#include "support/TestSupport.h"
#include "tools/ErrorLine.h"
#include "tools/FindInFilesDialog.h"
#include "tools/FindInFilesJob.h"
#include "tools/OutputEdit.h"
#include "tools/OutputTabPanel.h"
#include "tools/ReplaceInFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Creates the missing parent folders, then overwrites the file. The path must contain a slash:
// without one, left(-1) gives back the whole string and a folder is made under the file's own
// name. A failed assertion leaves this helper but not the calling test. The bytes are flushed when
// the QFile goes out of scope, so a search started afterwards sees them.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

CFindInFilesRequest RequestFor(
    const QString& text, bool expression, const QString& folder, COutputEdit* target)
{
    CFindInFilesRequest request;
    // These are positional initialisers, so reordering the fields of the options or the place
    // changes what the requests mean without necessarily failing to compile.
    request.options = { text, true, false, expression };
    request.place = { folder, { u"*.txt"_s }, true, false, {} };
    request.outputTarget = target;
    return request;
}

} // namespace

using FindInFilesFixture = MainFrameFixture;

TEST_F(FindInFilesFixture, HitLinesLandInTheFindTabAndLeadToTheirFiles)
{
    const QString root = m_dir.filePath(u"tree"_s);
    // The CRLF endings check that a hit line is reported without its carriage return; c.txt has no
    // line ending at all and must still be found.
    WriteFile(root + u"/b.txt"_s, "one\r\nfind me\r\n");
    WriteFile(root + u"/a/c.txt"_s, "find me too");
    // Holds the text but does not fit the *.txt filter, so the expected total stays at 2.
    WriteFile(root + u"/a/d.bin"_s, "find me");
    COutputEdit* tab = m_frame->OutputPanel()->FindOrCreateTab(u"Find In Files 1"_s);
    ASSERT_TRUE(StartFindInFiles(RequestFor(u"find"_s, false, root, tab)));
    WaitForFindInFiles();
    EXPECT_EQ(tab->Text().toStdString(),
        u"Searching for 'find'...\nFile \"%1/a/c.txt\" Line 1: find me too\nFile \"%1/b.txt\" Line 2: find "
        u"me\n"
        u"Found 2 occurrence(s)\n"_s.arg(root)
            .toStdString());
    // Index 0 is the "Searching for" line and index 1 the hit in a/c.txt, so index 2 is the hit in
    // b.txt.
    const std::optional<COutputEdit::FileLineReference> reference
        = COutputEdit::ParseFileLine(tab->Text().split(u'\n')[2]);
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->path, root + u"/b.txt"_s);
    EXPECT_EQ(reference->line, 2);

    // The next comparison is against the whole text of the tab, so the first search's lines have
    // to go.
    tab->ClearOutput();
    // An expression search adds a range to each hit line. In "find me too" the match "me" starts
    // at zero-based column 5 and ends before column 7, giving 1:5:1:7: start line and column, then
    // end line and exclusive end column.
    ASSERT_TRUE(StartFindInFiles(RequestFor(u"m[e]"_s, true, root, tab)));
    WaitForFindInFiles();
    EXPECT_EQ(tab->Text().toStdString(),
        u"Searching for 'm[e]'...\nFile \"%1/a/c.txt\" Line 1:5:1:7 : find me too\n"
        u"File \"%1/b.txt\" Line 2:5:2:7 : find me\nFound 2 occurrence(s)\n"_s.arg(root)
            .toStdString());
    EXPECT_EQ(COutputEdit::ParseFileLine(tab->Text().split(u'\n')[2])->line, 2);
}

// A place typed relative to the program's current folder names the folder
// searched then: its hit lines (and a replace's report lines) still lead to
// those files after the current folder has moved to where a file of the same
// name lies.
TEST_F(FindInFilesFixture, HitsOfARelativePlaceLeadToTheFilesSearched)
{
    const QString searched = m_dir.filePath(u"tree/b.txt"_s);
    const QString decoy = m_dir.filePath(u"elsewhere/tree/b.txt"_s);
    WriteFile(searched, "one\nfind me\n");
    WriteFile(decoy, "one\nfind me\n");
    // The current folder belongs to the whole process, so it is put back before the assertion on
    // the two start results. Those are kept in variables for that reason: an early return from a
    // failed assertion would leave later tests running in the wrong folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    COutputEdit* tab = m_frame->OutputPanel()->FindOrCreateTab(u"Find In Files 1"_s);
    const bool started = StartFindInFiles(RequestFor(u"find"_s, false, u"tree"_s, tab));
    WaitForFindInFiles();
    CReplaceInFilesRequest replace;
    replace.query = { { u"one"_s, true, false, false }, u"two"_s };
    replace.place = { u"tree"_s, { u"*.txt"_s }, true, false, {} };
    COutputEdit* reports = m_frame->OutputPanel()->FindOrCreateTab(u"Find In Files 2"_s);
    replace.outputTarget = reports;
    const bool replaceStarted = StartReplaceInFiles(replace);
    WaitForFindInFiles();
    // The file a line leads to, as a double click on it finds it now.
    QDir::setCurrent(m_dir.filePath(u"elsewhere"_s));
    // Takes the second line of the tab, which is the first hit or report after the heading.
    // canonicalFilePath resolves a relative path against the current folder, now "elsewhere", so a
    // line holding just tree/b.txt would lead to the decoy. A line that does not parse gives an
    // empty string and fails the comparison.
    const auto followed = [](COutputEdit* edit) {
        const std::optional<CErrorLineTarget> target = ParseErrorLine(edit->Text().section(u'\n', 1, 1));
        return target ? QFileInfo(target->path).canonicalFilePath() : QString();
    };
    const QString hitFile = followed(tab);
    const QString reportFile = followed(reports);
    QDir::setCurrent(previous);
    ASSERT_TRUE(started && replaceStarted);
    EXPECT_EQ(hitFile, QFileInfo(searched).canonicalFilePath()) << tab->Text().toStdString();
    EXPECT_EQ(reportFile, QFileInfo(searched).canonicalFilePath()) << reports->Text().toStdString();
    EXPECT_EQ(testsupport::ReadFile(searched), "two\nfind me\n");
    EXPECT_EQ(testsupport::ReadFile(decoy), "one\nfind me\n");
}

TEST_F(FindInFilesFixture, StopEndsTheSearchAtOnceAndTheSummaryFollows)
{
    const QString root = m_dir.filePath(u"many"_s);
    for (int i = 0; i < 300; ++i)
        WriteFile(root + u"/f%1.txt"_s.arg(i, 3, 10, QLatin1Char('0')), QByteArray(20000, 'a') + "\nhit\n");
    COutputEdit* tab = m_frame->OutputPanel()->FindOrCreateTab(u"Find In Files 2"_s);
    // The files contain no "b", so the expression never matches, yet a long run of "a" can be
    // split by (a|aa)+ in very many ways. That keeps a backtracking matcher busy, so the search is
    // still running when the next checks are made.
    ASSERT_TRUE(StartFindInFiles(RequestFor(u"(a|aa)+b"_s, true, root, tab)));
    EXPECT_TRUE(IsFindInFilesRunning());
    EXPECT_FALSE(StartFindInFiles(RequestFor(u"x"_s, false, root, tab))) << "one search at a time";
    StopLastJob();
    // Checked before any waiting: the stop must take effect by the time StopLastJob returns. The
    // summary may arrive later, hence the wait that follows.
    EXPECT_FALSE(IsFindInFilesRunning());
    WaitForFindInFiles();
    EXPECT_TRUE(tab->Text().endsWith(u" occurrence(s)\n"_s)) << tab->Text().right(200).toStdString();
}

TEST(CFindInFilesDialog, FindNeedsTextTypesAndPlace)
{
    CFindInFilesValues values;
    values.fileTypes = u"*.h"_s;
    // Of these four entries the missing folder is dropped, leaving "@Home", "$Set" and the
    // temporary folder. The two prefixed entries are kept although they are not folder paths, and
    // the first entry becomes the current text.
    values.searchPathHistory = { u"@Home"_s, u"$Set"_s, u"/no/such/folder"_s, QDir::tempPath() };
    CFindInFilesDialog dialog(values);
    // Controls are looked up by object name, which is their number written as text. Changing those
    // names breaks these tests at run time, not at compile time.
    auto* find = dialog.findChild<QPushButton*>(u"1"_s);
    auto* findText = dialog.findChild<QComboBox*>(u"1080"_s);
    auto* place = dialog.findChild<QComboBox*>(u"1089"_s);
    ASSERT_TRUE(find && findText && place);
    EXPECT_EQ(place->count(), 3) << "a folder that does not exist is not offered";
    EXPECT_EQ(place->currentText(), u"@Home"_s);
    EXPECT_FALSE(find->isEnabled());
    findText->setEditText(u"needle"_s);
    EXPECT_TRUE(find->isEnabled());
    place->setEditText(QString());
    EXPECT_FALSE(find->isEnabled());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(u"1364"_s)->isEnabled()) << "no project is open";
    EXPECT_EQ(dialog.Values().findText, u"needle"_s);
}

namespace {

// Runs the Find in Files command with the stored settings, pressing Find in
// its dialog, and waits for the search.
void RunFindInFilesCommand(CMainFrame& frame)
{
    // Queued before the trigger, because the trigger does not return while the modal dialog is
    // open; the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CFindInFilesDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->findChild<QPushButton*>(u"1"_s)->click();
    });
    frame.Menus().FindItem(cmd::FindInFiles)->trigger();
    WaitForFindInFiles();
}

} // namespace

TEST_F(FindInFilesFixture, DocumentSetPlaceSearchesTheFilesItsScriptLists)
{
    const QString tools = m_dir.filePath(u"Tools"_s);
    const QString root = m_dir.filePath(u"set"_s);
    WriteFile(root + u"/a.txt"_s, "a needle\n");
    WriteFile(root + u"/b.txt"_s, "no\nneedle b\n");
    WriteFile(root + u"/c.txt"_s, "needle, not in the set\n");
    // The script receives the set name without its "$", so "$Web" arrives as 'Web', and any other
    // name yields 0 instead of a list. The list puts b.txt before a.txt to show that its order is
    // kept, and holds an empty entry that must add nothing to the output.
    WriteFile(tools + u"/Toolbars/DocumentSet/utilities.script"_s,
        u"!!script\nfunction GetDocumentSetPathList(name) {\n"
        u"  if (name != 'Web') return 0;\n"
        u"  var list = Host.newList();\n"
        u"  list.addTail('%1/b.txt'); list.addTail(''); list.addTail('%1/a.txt');\n"
        u"  return list;\n}\n!!/script\n"_s.arg(root)
            .toUtf8());
    ScriptHostScope host(tools);
    CFindSettings settings;
    // The instance points at a local object, so it is reset to null before the test ends and the
    // object is destroyed.
    CFindSettings::SetInstance(&settings);
    settings.SetFindWhat(u"needle"_s);
    settings.SetFileTypes(u"*.txt"_s);
    settings.SetSearchPath(u"$Web"_s);
    COutputEdit* tab = m_frame->OutputPanel()->FindOrCreateTab(u"Find In Files 1"_s);
    m_frame->OutputPanel()->ActivateOutputWindow(false, tab);

    RunFindInFilesCommand(*m_frame);
    EXPECT_EQ(tab->Text().toStdString(),
        u"Searching for 'needle'...\nFile \"%1/b.txt\" Line 2: needle b\nFile \"%1/a.txt\" Line 1: a needle\n"
        u"Found 2 occurrence(s)\n"_s.arg(root)
            .toStdString())
        << "the set's files in the set's order";

    // A set the script does not know searches nothing, least of all a folder of that name.
    settings.SetSearchPath(u"$Gone"_s);
    // A relative path on purpose: if "$Gone" were taken as a folder name, it would resolve to this
    // one and d.txt would give a hit.
    QDir().mkpath(u"$Gone"_s);
    WriteFile(u"$Gone/d.txt"_s, "needle\n");
    RunFindInFilesCommand(*m_frame);
    QDir(u"$Gone"_s).removeRecursively();
    // The test does not clear the tab between the runs, so this exact match also requires the
    // second run to have removed the first run's lines.
    EXPECT_EQ(tab->Text().toStdString(), "Document set \"Gone\" not found\n");
    CFindSettings::SetInstance(nullptr);
}

// Answering No to the question before Replace in Files changes anything
// leaves every file as it was, and the find tab says so.
TEST_F(FindInFilesFixture, ReplaceInFilesChangesNothingUnlessTheUserAgrees)
{
    const QString root = m_dir.filePath(u"refused"_s);
    WriteFile(root + u"/a.txt"_s, "old text\n");
    CFindSettings settings;
    CFindSettings::SetInstance(&settings);
    settings.SetFindWhat(u"old"_s);
    settings.SetFileTypes(u"*.txt"_s);
    settings.SetSearchPath(root);
    CBoxAnswers boxes(platform::IDNO);
    // Sets just the replacement; the text to find, "old", comes from the stored settings.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CReplaceInFilesDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->findChild<QComboBox*>(u"1153"_s)->setEditText(u"new"_s);
        dialog->findChild<QPushButton*>(u"1"_s)->click();
    });
    m_frame->Menus().FindItem(cmd::ReplaceInFiles)->trigger();
    WaitForFindInFiles();
    ASSERT_EQ(boxes.asked.size(), 1);
    EXPECT_EQ(testsupport::ReadFile(root + u"/a.txt"_s), "old text\n");
    COutputEdit* tab = m_frame->OutputPanel()->FindOrCreateTab(u"Find In Files 1"_s);
    EXPECT_TRUE(tab->Text().contains(u"Replace in Files cancelled: no file was changed"_s))
        << tab->Text().toStdString();
    CFindSettings::SetInstance(nullptr);
}

TEST_F(FindInFilesFixture, ReplaceInFilesCommandReplacesWhatItsDialogSays)
{
    const QString root = m_dir.filePath(u"replace"_s);
    WriteFile(root + u"/a.txt"_s, "colour and colours\n");
    // Lies in the searched tree but has no match, so it must appear neither in the question's file
    // count nor in the report.
    WriteFile(root + u"/sub/b.txt"_s, "no match\n");
    CFindSettings settings;
    CFindSettings::SetInstance(&settings);
    settings.SetFindWhat(u"old"_s);
    settings.SetFileTypes(u"*.txt"_s);
    settings.SetSearchPath(root);
    COutputEdit* tab = m_frame->OutputPanel()->FindOrCreateTab(u"Find In Files 2"_s);
    m_frame->OutputPanel()->ActivateOutputWindow(false, tab);
    // Asked before anything changes: the files and their counts.
    CBoxAnswers boxes(platform::IDYES);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CReplaceInFilesDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), u"Replace In Files"_s);
        EXPECT_EQ(dialog->findChild<QRadioButton*>(u"1328"_s), nullptr) << "no output tab choice";
        EXPECT_TRUE(dialog->findChild<QCheckBox*>(u"1428"_s)->isEnabled());
        auto* replace = dialog->findChild<QPushButton*>(u"1"_s);
        EXPECT_EQ(replace->text(), u"Replace"_s);
        // The group catches the optional plural: "colour" matches with an empty $1 and becomes
        // "hue", while "colours" matches with "s" and becomes "hues". That makes 2 occurrences in
        // 1 file. The stored text "old" is overwritten here, and the settings must hold the
        // dialog's values afterwards.
        dialog->findChild<QComboBox*>(u"1152"_s)->setEditText(u"colou?r(s?)"_s);
        dialog->findChild<QComboBox*>(u"1153"_s)->setEditText(u"hue$1"_s);
        dialog->findChild<QCheckBox*>(u"1088"_s)->setChecked(true);
        EXPECT_TRUE(replace->isEnabled()) << "the replacement may be empty";
        replace->click();
    });
    m_frame->Menus().FindItem(cmd::ReplaceInFiles)->trigger();
    WaitForFindInFiles();
    EXPECT_EQ(boxes.asked,
        QStringList(
            { u"Replace 2 occurrence(s) of 'colou?r(s?)' with 'hue$1' in 1 file(s)?\n\n%1/a.txt: 2"_s.arg(
                root) }));
    EXPECT_EQ(testsupport::ReadFile(root + u"/a.txt"_s), "hue and hues\n");
    EXPECT_EQ(settings.FindWhat(), u"colou?r(s?)"_s);
    EXPECT_EQ(settings.ReplaceWith(), u"hue$1"_s);
    EXPECT_TRUE(settings.RegularExpression());
    EXPECT_EQ(tab->Text().toStdString(),
        u"Replacing 'colou?r(s?)' with 'hue$1'...\nFile \"%1/a.txt\" : 2 replacement(s)\n"
        u"Replaced 2 occurrence(s) in 1 file(s)\n"_s.arg(root)
            .toStdString())
        << "the active find tab reports";
    CFindSettings::SetInstance(nullptr);
}
