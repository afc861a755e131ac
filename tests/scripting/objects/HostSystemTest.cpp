// The Host's dialogs, programs, folder searches, request channel and the stop
// rule, each against the real thing: dialogs answered through their widgets,
// programs started for real, folder searches compared with find.

#include "ObjectsTestSupport.h"
#include "base/FileChoosers.h"
#include "base/FolderSearch.h"
#include "base/IdeMessages.h"
#include "base/RequestChannel.h"
#include "base/ScriptArguments.h"
#include "platform/MessageBox.h"
#include "scripting/objects/documents/File.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Drives the Host's outward-facing calls and compares the results with what really happened on the
// system. Dialog tests queue their answers first with AnswerDialogs, then run the script; a timer
// on the user interface thread hands each modal dialog to the next answer. Plain message boxes do
// not take part in that queue: the environment answers and records them. The remaining tests call
// CXHost directly and look at files, sockets or the output of find. The order of queued answers
// must be the order in which the script opens its dialogs.
class HostSystem : public ::testing::Test {
protected:
    ObjectsTestEnvironment environment;
};

// Answers the modal dialogs as they come, in order: each answer gets the
// dialog and returns once it has accepted or rejected it.
void AnswerDialogs(std::vector<std::function<void(QDialog&)>> answers)
{
    // Shared, because the ticks come after this function has returned, from the event loop that
    // the modal dialog itself runs.
    auto queue = std::make_shared<std::vector<std::function<void(QDialog&)>>>(std::move(answers));
    auto timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [queue, timer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A tick that finds no modal dialog uses up no answer, so answers may be queued long
        // before the first dialog opens.
        if (!dialog || queue->empty())
            return;
        // The answer is taken out of the queue before it runs, so a tick that arrives while it is
        // closing the dialog cannot give the same answer twice.
        const auto answer = queue->front();
        queue->erase(queue->begin());
        answer(*dialog);
        // The timer is still inside its own signal here, so it is deleted later by the event loop
        // and not on the spot.
        if (queue->empty())
            timer->deleteLater();
    });
    timer->start(5);
}

// Captures the name and text by value, since the answer runs long after the caller's strings are
// gone. The dialog is found to be the right one by holding a line edit with that object name.
std::function<void(QDialog&)> Type(const QString& editName, const QString& text)
{
    return [=](QDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>(editName);
        ASSERT_NE(edit, nullptr) << editName.toStdString();
        edit->setText(text);
        dialog.accept();
    };
}

// Accepts the dialog with whatever it already shows, which tests the default text.
std::function<void(QDialog&)> Accept()
{
    return [](QDialog& dialog) { dialog.accept(); };
}

// Rejects the dialog; in the dialogs test the cancelled prompt reaches the script as undefined.
std::function<void(QDialog&)> Cancel()
{
    return [](QDialog& dialog) { dialog.reject(); };
}

std::function<void(QDialog&)> ChooseInFileDialog(const QString& path)
{
    return [=](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(files, nullptr);
        files->selectFile(path);
        // QFileDialog makes accept protected, while it is public in QDialog. The call through the
        // base class is virtual and so still runs the file dialog's own accept, which takes over
        // the selected path.
        static_cast<QDialog*>(files)->accept();
    };
}

// Sorting removes the difference in order between two searches, and skipping empty parts drops the
// piece after the last line break.
QStringList Lines(const QByteArray& bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

} // namespace

TEST_F(HostSystem, AlertsPromptsAndChoosersAreAnsweredThroughTheirDialogs)
{
    // Answers the message boxes of this test; they use none of the eight queued answers below.
    environment.SetMessageBoxAnswer(IDYES);
    const QString chosen = environment.DataFolder() + u"/notes.txt"_s;
    testsupport::WriteFile(chosen, "x");
    // Read against the expected log, the answers give in turn: Bob, <undefined>, undefined, a List
    // of 3 from "a;b;", one, dir2, the folder and the file. The semicolon at the end of "a;b;"
    // thus counts as opening one more entry.
    AnswerDialogs({
        Type(u"1164"_s, u"Bob"_s),
        Accept(), // the label-only prompt keeps "<undefined>"
        Cancel(),
        Type(u"1107"_s, u"a;b;"_s),
        Type(u"1107"_s, u"one"_s),
        Type(u"1021"_s, u"dir2"_s),
        ChooseInFileDialog(environment.DataFolder()),
        ChooseInFileDialog(chosen),
    });
    auto site = RunScript(ObjectsTestEnvironment::Fixture(u"Dialogs.script"_s));
    // Boxes are recorded as text, a bar and the number passed with the text, in the order they
    // appeared.
    EXPECT_EQ(environment.MessageBoxes(), (QStringList { u"hello|0"_s, u"sure?|4"_s }));
    EXPECT_EQ(TakeLog(),
        u"true\nBob|<undefined>|undefined\nList 3 \none|dir2|%1\n%2\n"_s.arg(
            environment.DataFolder(), chosen))
        << environment.OutputText().toStdString();
}

TEST_F(HostSystem, APromptFromAWorkerThreadIsAnsweredOnTheUserInterfaceThread)
{
    // Built by hand and not with RunScript, because the file is to be loaded first and its Ask
    // function then run on another thread.
    DispatchRef<CScriptSite> site(new CScriptSite);
    ASSERT_TRUE(site->LoadScriptFile(ObjectsTestEnvironment::Fixture(u"PromptWorker.script"_s)));
    // Runs from the timer, so the first check proves that the dialog came up on the user interface
    // thread although a worker asked for it. The prompt must also arrive with its default text
    // before Type replaces it.
    AnswerDialogs({ [](QDialog& dialog) {
        EXPECT_TRUE(MessageHub::Instance().IsUiThread());
        EXPECT_EQ(dialog.findChild<QLineEdit*>(u"1164"_s)->text(), u"start"_s);
        Type(u"1164"_s, u"from the UI"_s)(dialog);
    } });
    site->RunOnThread(u"Ask"_s, 0, nullptr);
    // The wait has to pump events: the dialog and the answering timer both live on this thread, so
    // a plain blocking wait would leave the worker waiting for an answer that cannot come.
    ASSERT_TRUE(MessageHub::WaitPumping([&] { return site->WorkerFinished().IsSet(); }, WaitTime(20000)));
    // The worker leaves its result in a script global; a missing one turns into an empty value and
    // fails the comparison.
    EXPECT_EQ(GetScriptGlobal(u"answer"_s).value_or(Variant()).StringValue(), u"from the UI"_s);
}

TEST_F(HostSystem, AStoppedScriptShowsNothingMore)
{
    auto site = RunScript(ObjectsTestEnvironment::Fixture(u"Exit.script"_s));
    EXPECT_EQ(environment.MessageBoxes(), (QStringList { u"before|0"_s, u"bye|0"_s }));
    EXPECT_TRUE(environment.OutputText().contains(u"Script terminated by user"_s));
    // This reference keeps the Host alive past the reset of the site further down.
    DispatchRef<CXHost> host(static_cast<CXHost*>(site->Host()));
    // The calls below depend on this state. No dialog answers are queued in this test, so a prompt
    // that really opened would have nobody to close it.
    ASSERT_TRUE(host->IsInterrupted());
    host->Alert(u"still there?"_s);
    // Still the two boxes from the run, so the alert was dropped without a record.
    EXPECT_EQ(environment.MessageBoxes().size(), 2);
    EXPECT_TRUE(host->Prompt(u"x"_s, Variant::Missing()).IsEmpty());
    EXPECT_TRUE(
        host->ChooseFile(u"t"_s, u"f"_s, u"*"_s, Variant::Missing(), Variant::Missing(), Variant::Missing())
            .IsEmpty());
    // The program is one that normally exists, so the refusal comes from the stopped state and not
    // from a failed start.
    EXPECT_FALSE(host->Execute(u"/bin/true"_s, QString()));
    // The Host outlives its site when a script keeps it: it then acts as one
    // made outside a site.
    site.Reset();
    EXPECT_FALSE(host->IsInterrupted());
    EXPECT_EQ(host->GetScriptPath(), QString());
}

TEST_F(HostSystem, ExecuteHandsTheCommandLineToTheProgramWithoutAShell)
{
    DispatchRef<CXHost> host(new CXHost);
    const QString writer = ObjectsTestEnvironment::Fixture(u"ArgvWriter.sh"_s);
    const QString out = environment.DataFolder() + u"/argv"_s;
    const QString marker = environment.DataFolder() + u"/ran-a-shell"_s;
    // The first word is the program's own name and is not passed on as an argument; the second,
    // %1, is the file the fixture writes to. Double quotes group words, while single quotes,
    // semicolons, dollar signs and backticks are ordinary characters. A line break separates
    // arguments just as a space does. So $(touch %2) arrives as the two arguments "$(touch" and
    // the marker path with ")" behind it.
    const QString commandLine
        = u"ArgvWriter.sh %1 \"a b\" ; $(touch %2) `touch %2` 'q' line1\nline2 \"x;y\""_s.arg(out, marker);
    ASSERT_TRUE(host->Execute(writer, commandLine));
    QElapsedTimer timer;
    timer.start();
    // Execute returns without waiting for the program, so its file is polled for, up to ten
    // seconds.
    while (!QFile::exists(out) && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(QString::fromUtf8(testsupport::ReadFile(out)),
        u"a b|\n;|\n$(touch|\n%1)|\n`touch|\n%1`|\n'q'|\nline1|\nline2|\nx;y|\n"_s.arg(marker));
    // Either touch would have made this file if a shell had read the line.
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(host->Execute(u"/no/such/program"_s, u"x"_s));
    EXPECT_FALSE(host->Execute(QString(), QString()));
}

TEST_F(HostSystem, FolderSearchesFindWhatFindFinds)
{
    const QString root = environment.DataFolder() + u"/tree"_s;
    // 10^5 files in 100 folders, some nested, a hidden folder, a link back to
    // the root (a loop for anything that follows it) and a folder no one may read.
    for (int folder = 0; folder < 100; ++folder) {
        // Every tenth folder goes below deep, which gives ten nested ones, d0 to d90, and ninety
        // f-folders directly under the root.
        const QString path = root + (folder % 10 == 0 ? u"/deep/d%1"_s : u"/f%1"_s).arg(folder);
        ASSERT_TRUE(QDir().mkpath(path));
        for (int file = 0; file < 1000; ++file) {
            // Of 1000 files, 334 end in .htm, 333 in .HTML and 333 in .txt. The capitals make sure
            // that patterns match without regard to case.
            const char* extension = file % 3 == 0 ? ".htm" : file % 3 == 1 ? ".HTML" : ".txt";
            QFile(path + u"/n%1"_s.arg(file) + QString::fromLatin1(extension)).open(QIODevice::WriteOnly);
        }
    }
    ASSERT_TRUE(QDir().mkpath(root + u"/.hidden"_s));
    QFile(root + u"/.hidden/secret.htm"_s).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(root, root + u"/f1/loop"_s));
    ASSERT_TRUE(QDir().mkpath(root + u"/closed"_s));
    QFile(root + u"/closed/inside.htm"_s).open(QIODevice::WriteOnly);
    QFile::setPermissions(root + u"/closed"_s, QFile::Permissions());
    // Asked while the permissions are off, because a user such as root can read the folder all the
    // same, and the expected count depends on it.
    const bool closedIsReadable = ::access(QFile::encodeName(root + u"/closed"_s).constData(), R_OK) == 0;

    const QStringList found = CollectDirectoryFiles(root, { u"*.htm"_s, u"*.html"_s }, true);
    // Names that begin with a dot are pruned, so find does not go down into them, and -type f
    // leaves out the link, which find does not follow by default.
    QStringList findArguments { root, u"-path"_s, u"*/.*"_s, u"-prune"_s, u"-o"_s, u"-type"_s, u"f"_s, u"("_s,
        u"-iname"_s, u"*.htm"_s, u"-o"_s, u"-iname"_s, u"*.html"_s, u")"_s, u"-print"_s };
    const std::optional<QByteArray> oracle = testsupport::RunTool(u"find"_s, findArguments);
    // Given back before the first ASSERT that could leave the test, so that the folder can be
    // cleaned up whatever the result. Both searches have run by now under the same permissions.
    QFile::setPermissions(root + u"/closed"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(oracle.has_value());
    QStringList expected = Lines(*oracle);
    if (!closedIsReadable) {
        EXPECT_FALSE(expected.contains(root + u"/closed/inside.htm"_s));
    }
    QStringList sorted = found;
    sorted.sort();
    EXPECT_EQ(sorted.size(), expected.size());
    EXPECT_EQ(sorted, expected);
    // 334 + 333 = 667 matching files in each of 100 folders make 66700, plus inside.htm where the
    // closed folder can be read.
    EXPECT_EQ(found.size(), 66700 + (closedIsReadable ? 1 : 0));

    // This switch is global to the program; it is set back to true below, the state the first
    // search ran in.
    SetIgnoreHiddenFolders(false);
    EXPECT_TRUE(
        CollectDirectoryFiles(root, { u"secret.htm"_s }, true).contains(root + u"/.hidden/secret.htm"_s));
    EXPECT_TRUE(CollectSubfolders(root, false).contains(root + u"/.hidden"_s));
    SetIgnoreHiddenFolders(true);
    EXPECT_FALSE(CollectSubfolders(root, false).contains(root + u"/.hidden"_s));
    // The second argument asks for hidden folders whatever the switch says; with false, the switch
    // decides.
    EXPECT_TRUE(CollectSubfolders(root, true).contains(root + u"/.hidden"_s));

    DispatchRef<CXHost> host(new CXHost);
    // The folder is given with a slash at its end, which must not turn into a double slash in the
    // paths that come back.
    const Variant list = host->GetDirectoryFiles(root + u"/deep/"_s, u"*.txt"_s, true, Variant(true));
    auto* files = VariantToInterface<CXList>(list);
    ASSERT_NE(files, nullptr);
    // Ten folders below deep, with 333 .txt files in each.
    EXPECT_EQ(files->GetCount(), 10 * 333);
    const QStringList paths = files->GetStrings();
    EXPECT_TRUE(paths.isEmpty()) << "file objects have no string form";
    auto* first = VariantToInterface<CXFile>(files->GetHead());
    ASSERT_NE(first, nullptr);
    // The order is by text and not by number: n1, n10 and n100 are .HTML files, since their
    // numbers leave 1 when divided by 3, so n101 is the first .txt name, ahead of n2.
    EXPECT_EQ(first->GetPath(), root + u"/deep/d0/n101.txt"_s) << "sorted by path without regard to case";
    // A folder that does not exist gives an empty value, not an empty list.
    EXPECT_TRUE(host->GetDirectoryFiles(root + u"/none"_s, u"*"_s, true, Variant()).IsEmpty());
    auto* subfolders = VariantToInterface<CXList>(host->GetDirectories(root, Variant()));
    ASSERT_NE(subfolders, nullptr);
    EXPECT_EQ(subfolders->GetCount(), 92); // 90 f-folders, deep and closed; .hidden is left out
}

TEST_F(HostSystem, EntriesOfTheRootReadSlashNameAndNoFolderHasNone)
{
    // "//etc" would read as a network name to every path helper.
    const QStringList folders = CollectSubfolders(u"/"_s, true);
    ASSERT_TRUE(folders.contains(u"/etc"_s)) << folders.join(u' ').toStdString();
    QStringList paths = folders + CollectDirectoryFiles(u"/"_s, { u"*"_s }, false);
    DispatchRef<CXHost> host(new CXHost);
    // The script-facing call is tried with both spellings of the root, and both must give a list.
    for (const QString& folder : { u"/"_s, u"\\"_s }) {
        const Variant result = host->GetDirectories(folder, Variant(true));
        auto* list = VariantToInterface<CXList>(result);
        ASSERT_NE(list, nullptr);
        for (const Variant& value : list->Values())
            paths.append(VariantToInterface<CXFile>(value)->GetPath());
    }
    for (const QString& path : paths)
        EXPECT_FALSE(path.startsWith(u"//"_s)) << path.toStdString();
    // No folder is not the current folder (whose entries would read as the root's).
    const Variant none = host->GetDirectories(QString(), Variant(true));
    // An empty folder name does give a list, one with nothing in it, unlike the missing folder in
    // the search test.
    auto* empty = VariantToInterface<CXList>(none);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCount(), 0);
    EXPECT_TRUE(CollectSubfolders(QString(), true).isEmpty());
    EXPECT_TRUE(CollectDirectoryFiles(QString(), { u"*"_s }, false).isEmpty());
}

TEST_F(HostSystem, RequestsGoToTheProgramsOwnChannelAndFailWithoutAListener)
{
    DispatchRef<CXHost> host(new CXHost);
    const QString path = RequestChannelPath(u"TavelinTest"_s, u"System"_s);
    // A socket file left by an earlier run would make listen fail below, and the first send needs
    // a path where nobody answers.
    QFile::remove(path);
    EXPECT_FALSE(host->SendDDEMessage(u"TavelinTest"_s, u"System"_s, u"[open(\"a\")]"_s));

    QLocalServer server;
    ASSERT_TRUE(server.listen(path));
    EXPECT_TRUE(host->SendDDEMessage(u"TavelinTest"_s, u"System"_s, u"[open(\"a\")]"_s));
    // The send has already succeeded by now: the system queues the connection until the server
    // takes it here.
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QLocalSocket* peer = server.nextPendingConnection();
    QByteArray received;
    // A socket may deliver the message in pieces, so reading goes on until 12 bytes are in or
    // nothing arrives for five seconds.
    while (received.size() < 12 && peer->waitForReadyRead(5000))
        received += peer->readAll();
    // The request has 11 characters and ends with a zero byte, which makes 12. The length is given
    // outright because the array would otherwise end before the zero.
    EXPECT_EQ(received, QByteArray("[open(\"a\")]\0", 12));
}

TEST_F(HostSystem, WinHelpAnswersAsAMissingHelpSystem)
{
    DispatchRef<CXHost> host(new CXHost);
    const QString helpFile = environment.DataFolder() + u"/x.hlp"_s;
    EXPECT_FALSE(host->WinHelp(u"Contents"_s, helpFile, Variant::Missing()));
    testsupport::WriteFile(helpFile, "x");
    // The answer stays false once the help file exists, so it does not depend on the file.
    EXPECT_FALSE(host->WinHelp(u"Contents"_s, helpFile, Variant::Missing()));
    // This command, with its third argument missing, raises an error for the script to catch and
    // does not answer false.
    EXPECT_THROW(host->WinHelp(u"keyword"_s, helpFile, Variant::Missing()), DispatchException);
}
