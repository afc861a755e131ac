// Build packages on real folders: which files they take, show and build,
// where the results go, and how their changes answer to the open project.

#include "workspace/project/Package.h"

#include "java/parser/JavaPackageStatement.h"
#include "platform/MessageHub.h"
#include "support/TestSupport.h"
#include "workspace/project/JavaPackageName.h"
#include "workspace/project/WorkspaceDoc.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;
using testsupport::WriteFile;

namespace {

// Runs packages and their project against real files in a temporary folder, then checks how Java
// package names are read from sources and folders. The fixture lays out sources that match, nearly
// match or are hidden, and MakeHtmlPackage puts a package over them into the project with its
// modified flag cleared. Tests compare what the package lists with the output of the find tool, or
// change the package and look at the project's flag, lists and listener. Two tests change packages
// from a second thread while the test's own thread stands in for the user-interface thread, which
// has to pump messages before the changes can finish.
class Package : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a folder
        // that was not created.
        ASSERT_TRUE(m_folder.isValid());
        // Four visible .htm files make up the counts of 4 further down. The rest are near misses:
        // notes.txt is only an extra view type, a.txtx merely begins like .txt, and the last two
        // are hidden by a folder's name and by their own.
        for (const QString& file : { u"src/a.htm"_s, u"src/b.htm"_s, u"src/notes.txt"_s, u"src/a.txtx"_s,
                 u"src/sub/c.htm"_s, u"src/sub/deep/d.htm"_s, u"src/.hidden/e.htm"_s, u"src/.f.htm"_s })
            WriteFile(Path(file), "x");
        m_project = std::make_unique<CWorkspaceDoc>();
        m_project->SetPathName(Path(u"demo.pxv"_s));
    }

    QString Path(const QString& relative) const { return m_folder.filePath(relative); }

    // The returned reference keeps the package alive on its own, so a test can remove it from the
    // project, or destroy the project, and still call it.
    platform::DispatchRef<CXPackage> MakeHtmlPackage(const QString& fileTypes = u".htm.html"_s)
    {
        platform::DispatchRef<CXPackage> package(
            new CXPackage({ u"HTML"_s, fileTypes, Path(u"src"_s), Path(u"out"_s), u"site"_s, u".txt"_s }));
        m_project->AddPackage(package.get());
        // Adding a package is itself a change; with the flag cleared here, a later IsModified
        // answers only for what the test did.
        m_project->SetModifiedFlag(false);
        return package;
    }

    // The files `find` lists below the folder with this name pattern, outside hidden folders.
    QStringList Find(const QString& pattern) const
    {
        // Names starting with a dot are pruned, folders and files alike, and the rest must be
        // plain files matching the pattern. The explicit -print belongs to the second branch
        // alone; without it find would print the pruned names too. Links are not followed.
        const std::optional<QByteArray> out = testsupport::RunTool(u"find"_s,
            { Path(u"src"_s), u"-name"_s, u".*"_s, u"-prune"_s, u"-o"_s, u"-type"_s, u"f"_s, u"-name"_s,
                pattern, u"-print"_s });
        EXPECT_TRUE(out.has_value());
        QStringList files = QString::fromUtf8(out.value_or(QByteArray())).split(u'\n', Qt::SkipEmptyParts);
        // The order in which find meets files depends on the file system, so both sides of a
        // comparison are sorted.
        files.sort();
        return files;
    }

    // Members are destroyed in reverse order, so the project goes before the folder its path
    // points into.
    QTemporaryDir m_folder;
    std::unique_ptr<CWorkspaceDoc> m_project;
};

TEST_F(Package, FileListMatchesFindAndSkipsHiddenAndExcluded)
{
    const auto package = MakeHtmlPackage();
    QStringList files = package->FileList(false);
    files.sort();
    EXPECT_EQ(files, Find(u"*.htm"_s));

    package->ExcludeFileFromView(Path(u"src/sub"_s));
    EXPECT_TRUE(m_project->IsModified());
    files = package->FileList(false);
    files.sort();
    EXPECT_EQ(files, (QStringList { Path(u"src/a.htm"_s), Path(u"src/b.htm"_s) }));
    // Exclusion reaches down the tree: d.htm lies two levels below the excluded src/sub.
    EXPECT_TRUE(package->IsInExcludedFolder(Path(u"src/sub/deep/d.htm"_s)));
}

TEST_F(Package, LinkToAnAncestorIsWalkedOnce)
{
    // The link closes a circle from src/sub/loop back to src. A walk that followed it would list
    // a.htm again as src/sub/loop/a.htm, which find does not print.
    ASSERT_TRUE(QFile::link(Path(u"src"_s), Path(u"src/sub/loop"_s)));
    const auto package = MakeHtmlPackage();
    QStringList files = package->FileList(false);
    files.sort();
    EXPECT_EQ(files, Find(u"*.htm"_s));
}

TEST_F(Package, DestinationsFollowTheFileTypes)
{
    const auto package = MakeHtmlPackage();
    // The type list .htm.html is read by its ends: the first type is the source's, the last the
    // result's. So src/sub/c.htm keeps its subfolder and becomes out/sub/c.html.
    EXPECT_EQ(package->GetDestinationFileType(), u".html"_s);
    EXPECT_EQ(package->GetSourceFileType(), u".htm"_s);
    EXPECT_EQ(package->DestinationFileOf(Path(u"src/sub/c.htm"_s)), Path(u"out/sub/c.html"_s));
    EXPECT_EQ(package->DestinationFolderOf(Path(u"src/sub/c.htm"_s)), Path(u"out/sub"_s));
    // A file outside the source folder has no relative path to carry over, and the answer is an
    // empty string.
    EXPECT_TRUE(package->DestinationFileOf(Path(u"elsewhere/c.htm"_s)).isEmpty());

    // Nothing has been built yet, so all four sources count as out of date.
    QStringList outOfDate = package->BuildFileList(true);
    EXPECT_EQ(outOfDate.size(), 4);
    WriteFile(Path(u"out/a.html"_s), "built");
    QFile built(Path(u"out/a.html"_s));
    ASSERT_TRUE(built.open(QIODevice::ReadWrite));
    // The result is dated a day ahead, so it is newer than its source even where both were written
    // within one tick of the file system's clock. Qt sets a file time only on an open file.
    ASSERT_TRUE(
        built.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    built.close();
    outOfDate = package->BuildFileList(true);
    EXPECT_FALSE(outOfDate.contains(Path(u"src/a.htm"_s)));
    EXPECT_EQ(outOfDate.size(), 3);
}

TEST_F(Package, ExtraViewTypesShowWholeExtensionsOnly)
{
    const auto package = MakeHtmlPackage();
    EXPECT_TRUE(package->IsShownFile(Path(u"src/a.htm"_s)));
    EXPECT_TRUE(package->IsShownFile(Path(u"src/notes.txt"_s)));
    // The extra type .txt is also the start of .txtx, so comparing beginnings instead of whole
    // extensions would let this file in.
    EXPECT_FALSE(package->IsShownFile(Path(u"src/a.txtx"_s)));
    EXPECT_FALSE(package->IsShownFile(Path(u"src/.f.htm"_s)));
    // The scan answers only the extra files: a.htm and b.htm lie in the same folder and are shown,
    // but they are sources already.
    EXPECT_EQ(package->ScanSourceFolder(Path(u"src"_s)), QStringList { Path(u"src/notes.txt"_s) });
}

// The project holds a file one of its packages counts among its sources or
// shows in its views; nothing without a package.
TEST_F(Package, TheProjectHoldsTheFilesItsPackagesHoldOrShow)
{
    EXPECT_FALSE(m_project->HoldsFile(Path(u"src/a.htm"_s)));
    const auto package = MakeHtmlPackage();
    EXPECT_TRUE(m_project->HoldsFile(Path(u"src/a.htm"_s)));
    EXPECT_TRUE(m_project->HoldsFile(Path(u"src/sub/deep/d.htm"_s)));
    EXPECT_TRUE(m_project->HoldsFile(Path(u"src/notes.txt"_s))) << "shown, though no source";
    EXPECT_FALSE(m_project->HoldsFile(Path(u"src/a.txtx"_s)));
    EXPECT_FALSE(m_project->HoldsFile(Path(u"elsewhere/a.htm"_s)));
    package->ExcludeFileFromView(Path(u"src/a.htm"_s));
    // Exclusion works on a single file as well as on a folder, and the project's answer follows
    // it.
    EXPECT_FALSE(m_project->HoldsFile(Path(u"src/a.htm"_s)));
}

TEST_F(Package, AutoIncludeOffFreezesTheFilesAndOnEmptiesTheSet)
{
    const auto package = MakeHtmlPackage();
    package->SetAutoInclude(false);
    EXPECT_TRUE(m_project->IsModified());
    EXPECT_FALSE(package->GetAutoInclude());
    // Turning automatic inclusion off takes the four files present at that moment into the set. A
    // file written afterwards matches the type but is not in the set, so the package does not
    // contain it.
    EXPECT_EQ(package->IncludedFiles().Paths().size(), 4);
    WriteFile(Path(u"src/new.htm"_s), "x");
    EXPECT_FALSE(package->ContainsFile(Path(u"src/new.htm"_s)));
    package->SetAutoInclude(true);
    // Back in automatic mode the folder and the types decide again, so new.htm counts at once and
    // no set is kept.
    EXPECT_TRUE(package->IncludedFiles().IsEmpty());
    EXPECT_TRUE(package->ContainsFile(Path(u"src/new.htm"_s)));
}

TEST_F(Package, ChangesAnswerToTheOpenProject)
{
    const auto package = MakeHtmlPackage();
    package->SetTitle(QString());
    EXPECT_FALSE(m_project->IsModified()) << "the same title changes nothing";
    package->SetTitle(u"Site"_s);
    EXPECT_TRUE(m_project->IsModified());
    EXPECT_TRUE(package->SetProperty(u"k"_s, platform::Variant(1)));
    // Removal hands back the value that was stored, here the integer 1 read as text; a second
    // removal finds nothing and answers an empty value.
    EXPECT_EQ(package->RemoveProperty(u"k"_s).ToText().ValueOr({}), u"1"_s);
    EXPECT_TRUE(package->RemoveProperty(u"k"_s).IsEmpty());

    // The package outlives its project through the reference held here, and from then on it must
    // refuse changes by returning false.
    m_project.reset();
    EXPECT_FALSE(package->SetProperty(u"k"_s, platform::Variant(2)));
    EXPECT_FALSE(package->IncludeFile(platform::Variant(Path(u"src/a.htm"_s))));
}

// Scripts on their own threads change the project's packages; the panel's
// trees are widgets, so it hears of each change on the user-interface thread.
TEST_F(Package, ChangesFromAScriptsThreadReachThePanelOnTheUserInterfaceThread)
{
    struct ThreadRecorder final : IProjectListener {
        void OnProjectOpened(CWorkspaceDoc&) override { Record(); }
        void OnProjectClosing(CWorkspaceDoc&) override { Record(); }
        void OnPackageAdded(CXPackage&) override { Record(); }
        void OnPackageRemoved(CXPackage&) override { Record(); }
        void Record() { threads.push_back(QThread::currentThread()); }
        std::vector<QThread*> threads;
    } recorder;
    // The listener is shared by the whole program and the recorder lives on this stack, so the
    // previous one is put back before the test ends.
    IProjectListener* previous = ProjectListener();
    SetProjectListener(&recorder);
    const auto package = MakeHtmlPackage();
    // Written by the script's thread and read by this one while it pumps, hence atomic.
    std::atomic<bool> done = false;
    std::thread script([&] {
        package->SetTitle(u"Site"_s);
        m_project->RemovePackage(package.get());
        m_project->AddPackage(package.get());
        m_project->RemoveAllPackages();
        done = true;
    });
    // The script's changes are carried out on this thread, so it has to process messages until
    // they are done. Joining first could leave each thread waiting for the other.
    EXPECT_TRUE(platform::MessageHub::WaitPumping([&] { return done.load(); }, platform::WaitTime(30000)));
    script.join();
    SetProjectListener(previous);
    // The package's own addition, its change (removed and added), removed, added, removed.
    EXPECT_EQ(recorder.threads.size(), 6u);
    for (QThread* thread : recorder.threads)
        EXPECT_EQ(thread, qApp->thread());
}

TEST_F(Package, AScriptsThreadChangesTheListOnlyOnTheUserInterfaceThread)
{
    // The user-interface thread reads the list while it fills the panel's
    // trees; a script's thread that adds, removes or clears packages must
    // not change it under such a reader, however long the reader takes.
    const auto first = MakeHtmlPackage();
    const platform::DispatchRef<CXPackage> second(
        new CXPackage({ u"Text"_s, u".txt"_s, Path(u"src"_s), Path(u"out2"_s), u"notes"_s, QString() }));
    // Packages are compared by address. The test holds references to both, so no address can be
    // reused by another package between two snapshots.
    const auto listed = [this] {
        std::vector<const CXPackage*> packages;
        for (const auto& package : m_project->Packages())
            packages.push_back(package.get());
        return packages;
    };
    // The order matters, as each change starts from the list the last one left: first alone, then
    // first and second, then second alone, then nothing. Each step therefore alters the list.
    const std::function<void()> changes[] = { [&] { m_project->AddPackage(second.get()); },
        [&] { m_project->RemovePackage(first.get()); }, [&] { m_project->RemoveAllPackages(); } };
    for (const auto& change : changes) {
        const std::vector<const CXPackage*> before = listed();
        std::atomic<bool> done = false;
        std::thread script([&] {
            change();
            done = true;
        });
        // A reader in the middle of its work: the thread does not pump.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The script's thread has had 200 ms to make its call, yet the list must still be as it
        // was, because this thread has not pumped.
        EXPECT_EQ(listed(), before);
        EXPECT_TRUE(
            platform::MessageHub::WaitPumping([&] { return done.load(); }, platform::WaitTime(30000)));
        script.join();
        EXPECT_NE(listed(), before);
    }
    EXPECT_TRUE(listed().empty());
}

TEST_F(Package, JavaNameSetsTheClassPathRoot)
{
    // This package belongs to no project; its paths come from the constructor's values alone.
    const platform::DispatchRef<CXPackage> package(new CXPackage({ u"Java"_s, u".java.class"_s,
        Path(u"java/org/demo/"_s), Path(u"java/org/demo"_s), u"org.demo"_s, {} }));
    // The trailing slash is dropped, which also lets the source and destination folders compare as
    // equal below.
    EXPECT_EQ(package->GetSourcePath(), Path(u"java/org/demo"_s));
    // The name org.demo has two parts, and taking them off the end of java/org/demo leaves java.
    // With equal source and destination folders, that root is also the destination path.
    EXPECT_EQ(package->GetClassPathRoot(), Path(u"java"_s));
    EXPECT_FALSE(package->GetDestinationDiffers());
    EXPECT_EQ(package->GetDestinationPath(), Path(u"java"_s));
    EXPECT_EQ(package->GetDisplayName(), u"org.demo"_s);
}

} // namespace

TEST(JavaPackageName, ThePackageStatementAfterCommentsAndAnnotations)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Comments, annotations with nested brackets and spaces around dots are passed over. Any other
    // code before the statement ends the search, a missing name or semicolon voids it, and an
    // unclosed comment swallows the rest.
    const std::pair<QByteArray, QString> sources[] = {
        { "package com.acme;\nclass A { }\n", u"com.acme"_s },
        { "// a line\n/* a block\n package wrong; */\n  package  com . acme . util ;", u"com.acme.util"_s },
        { "@Deprecated @SuppressWarnings({\"a\", \"b\"}) @a.b.C(x = (1)) package p;", u"p"_s },
        { "import java.util.List;\nclass A { }\n", QString() },
        { "class A { } package late;", QString() },
        { "package unended", QString() },
        { "package ;", QString() },
        { "/* never closed package p;", QString() },
    };
    for (const auto& [text, expected] : sources) {
        const QString path = folder.filePath(u"A.java"_s);
        WriteFile(path, text);
        EXPECT_EQ(ReadJavaPackageName(path).value_or(QString()), expected) << text.constData();
    }
    // The loop above treats no result and an empty name alike, so the file that cannot be read is
    // checked here for having no result at all.
    EXPECT_FALSE(ReadJavaPackageName(folder.filePath(u"missing.java"_s)));
}

TEST(JavaPackageName, AFolderStandsForThePartOfAPackageItsPathEndsWith)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto at = [&](const QString& relative) { return folder.filePath(relative); };
    WriteFile(at(u"src/com/acme/util/A.java"_s), "package com.acme.util;\n");
    // A source without a package statement lies beside A.java, so the folder's name has to come
    // from the one that has it.
    WriteFile(at(u"src/com/acme/util/B.java"_s), "class B { }\n");
    WriteFile(at(u"other/Main.java"_s), "package x.y;\n");
    WriteFile(at(u"plain/notes.txt"_s), "no sources\n");
    // Following this link would lead from plain to A.java and give the folder a package name.
    ASSERT_TRUE(QFile::link(at(u"src"_s), at(u"plain/loop"_s)));
    const std::pair<QString, QString> cases[] = {
        { u"src/com/acme/util"_s, u"com.acme.util"_s }, // its own source
        { u"src/com/acme"_s, u"com.acme"_s }, // the part of com.acme.util its path ends with
        { u"src/com"_s, u"com"_s },
        { u"src"_s, QString() }, // src is no part of the package
        { u"other"_s, u"x.y"_s }, // its own source, whatever its path
        { u"plain"_s, QString() }, // nothing below but a link, which is not followed
        { u"missing"_s, QString() },
    };
    for (const auto& [relative, expected] : cases) {
        const std::optional<CDefaultJavaPackage> found = GetDefaultJavaPackage(at(relative));
        EXPECT_EQ(found ? found->name : QString(), expected) << relative.toStdString();
    }
    // The result also names the source it was read from, here one folder below the one asked
    // about.
    EXPECT_EQ(GetDefaultJavaPackage(at(u"src/com/acme"_s))->sourceFile, at(u"src/com/acme/util/A.java"_s));
}
