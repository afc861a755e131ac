// The project file: fixtures written by hand from the format's tables read
// back into the right project and are written again byte for byte; damaged,
// newer and hostile files fail cleanly; saves never leave a half-written file.

#include "ProjectBytes.h"
#include "ScopedPreference.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"
#include "workspace/project/Package.h"
#include "workspace/project/ProjectHolder.h"
#include "workspace/project/WorkspaceDoc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// A project folder with the files the fixture's packages name.
class ProjectFile : public ::testing::Test {
protected:
    // The files must exist because loading drops set entries whose file is missing. "skip.htm" is
    // there so that its absence from the package can only come from the excluded set.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        for (const QString& file : { u"src/index.htm"_s, u"src/skip.htm"_s, u"java/com/acme/Main.java"_s })
            WriteFile(Path(file), "x");
        QDir(m_folder.path()).mkpath(u"out"_s);
        QDir(m_folder.path()).mkpath(u"classes"_s);
    }

    QString Path(const QString& relative) const { return m_folder.filePath(relative); }
    QString ProjectPath() const { return Path(u"demo.pxv"_s); }

    // The fields of a current package record (version 12) up to its two
    // sets; the caller writes the properties, the reserved number and the
    // extra view types after them.
    static ProjectBytes& Record(ProjectBytes& bytes, bool autoInclude, const QString& type,
        const QString& name, const QString& title, const QString& source, const QString& destination,
        const QString& fileTypes, const QStringList& excluded, const QStringList& included)
    {
        // The record's own version comes first, separate from the project's. The one flag is
        // written into two neighbouring fields, so the tests here have both on or both off.
        bytes.Int(12).Int(autoInclude).Int(autoInclude).Str(type).Str(name).Str(title).Str(source);
        bytes.Str(destination).Str(fileTypes).Int(1);
        for (const QString& path : excluded)
            bytes.Str(path);
        // An empty string closes a set, so each set needs one even when it has no entries, and no
        // entry may itself be empty.
        bytes.Str({});
        for (const QString& path : included)
            bytes.Str(path);
        bytes.Str({});
        return bytes;
    }

    // Two packages (the second names its class by reference), an empty
    // editor list, two properties of the project and a source-control name.
    QByteArray Fixture() const
    {
        ProjectBytes bytes;
        // The project's version and the number of packages open the file. The first record
        // introduces its class by name.
        bytes.Int(7).Int(2).NewClass("CXPackage");
        Record(bytes, true, u"HTML"_s, u"site"_s, u"Web site"_s, u"\\src"_s, u"\\out"_s, u".htm.html"_s,
            { u"\\skip.htm"_s }, {});
        // One property as name and value, the empty name that ends the properties, the reserved
        // number, then the extra view types.
        bytes.Str(u"owner"_s).StoredText(u"ann"_s).Str({}).Int(0).Str(u".txt"_s);
        // Points back to the class introduced before the first record, as a file does when the
        // same class occurs again.
        bytes.ClassRef(1);
        Record(bytes, false, u"Java"_s, u"com.acme"_s, {}, u"\\java\\com\\acme"_s, u"\\classes"_s,
            u".java.class"_s, {}, { u"\\Main.java"_s });
        // The reserved number is 7 here and 0 in the first record, so the byte comparison fails if
        // a save writes a constant instead of the number that was read.
        bytes.Str({}).Int(7).Str({});
        // The window flag, then the empty string that ends an editor list without entries. The
        // project's properties and the source-control name follow in this order.
        bytes.Int(1).Str({});
        bytes.Str(u"count"_s).StoredInt(42).Str(u"label"_s).StoredText(u"x"_s).Str({});
        bytes.Str(u"svn"_s);
        return bytes.Bytes();
    }

    // Replaces demo.pxv with the bytes and loads it. The project is returned even when loading
    // failed, so that tests can check that nothing was left in it. Each call overwrites
    // m_lastResult, which must therefore be checked before the next Open.
    std::unique_ptr<CWorkspaceDoc> Open(const QByteArray& bytes)
    {
        WriteFile(ProjectPath(), bytes);
        auto project = std::make_unique<CWorkspaceDoc>();
        m_lastResult = project->OnOpenDocument(ProjectPath());
        return project;
    }

    QTemporaryDir m_folder;
    platform::FileResult m_lastResult;
    // Answers OK to message boxes so that none waits for a user. Tests that care about the text or
    // need another answer set up their own answerer on top of it.
    platform::ScopedMessageBoxAnswerer m_noBoxes { [](const QString&, unsigned, const QString&) {
        return platform::IDOK;
    } };
};

TEST_F(ProjectFile, HandWrittenFixtureReadsIntoTheProjectItDescribes)
{
    const auto project = Open(Fixture());
    ASSERT_TRUE(m_lastResult.ok) << m_lastResult.message.toStdString();
    EXPECT_EQ(project->GetTitle(), u"demo"_s);
    EXPECT_FALSE(project->IsModified());
    EXPECT_EQ(project->SourceControl(), u"svn"_s);
    ASSERT_EQ(project->Packages().size(), 2u);

    const CXPackage& site = *project->Packages()[0];
    EXPECT_EQ(site.GetPackageTypeText(), u"HTML"_s);
    EXPECT_EQ(site.GetTitle(), u"Web site"_s);
    // Stored paths are relative to the project file's folder: "\src" in a project in "/t" reads as
    // "/t/src".
    EXPECT_EQ(site.GetSourcePath(), Path(u"src"_s));
    EXPECT_EQ(site.GetDestinationPath(), Path(u"out"_s));
    EXPECT_TRUE(site.GetDestinationDiffers());
    // The source half of ".htm.html": ".htm" with the dot that starts the destination type.
    EXPECT_EQ(site.GetSourcePattern(), u".htm."_s);
    EXPECT_TRUE(site.ExcludedFiles().Contains(Path(u"src/skip.htm"_s)));
    // The included set is empty, so index.htm belongs through auto include and its type; skip.htm
    // has the same type and is kept out by the excluded set alone.
    EXPECT_TRUE(site.ContainsFile(Path(u"src/index.htm"_s)));
    EXPECT_FALSE(site.ContainsFile(Path(u"src/skip.htm"_s)));
    EXPECT_EQ(site.DestinationFileOf(Path(u"src/index.htm"_s)), Path(u"out/index.html"_s));
    ASSERT_NE(site.Properties().Find(u"owner"_s), nullptr);
    EXPECT_EQ(site.Properties().Find(u"owner"_s)->ToText().ValueOr({}), u"ann"_s);

    const CXPackage& java = *project->Packages()[1];
    EXPECT_EQ(java.GetName(), u"com.acme"_s);
    // The package name is taken off the end of the source path: "java/com/acme" without "com/acme"
    // leaves "java".
    EXPECT_EQ(java.GetClassPathRoot(), Path(u"java"_s));
    EXPECT_FALSE(java.GetAutoInclude());
    EXPECT_TRUE(java.ContainsFile(Path(u"java/com/acme/Main.java"_s)));
    // The destination keeps the package's folders: Main.java of com.acme goes to
    // classes/com/acme/Main.class, not directly into "classes".
    EXPECT_EQ(
        java.DestinationFileOf(Path(u"java/com/acme/Main.java"_s)), Path(u"classes/com/acme/Main.class"_s));

    platform::Variant count;
    EXPECT_TRUE(project->GetProperty(u"count"_s, count));
    EXPECT_EQ(count.ToText().ValueOr({}), u"42"_s);
}

TEST_F(ProjectFile, FixtureIsWrittenBackByteForByte)
{
    const QByteArray fixture = Fixture();
    const auto project = Open(fixture);
    ASSERT_TRUE(m_lastResult.ok) << m_lastResult.message.toStdString();
    // Compared as hex text so that a failure prints a readable difference; the data contains zero
    // bytes.
    EXPECT_EQ(project->StoredBytes().toHex().toStdString(), fixture.toHex().toStdString());
    // Open has already put these same bytes in this file. Without the removal, the last check
    // would pass even if the save wrote nothing.
    QFile::remove(ProjectPath());
    ASSERT_TRUE(project->OnSaveDocument(ProjectPath()).ok);
    EXPECT_EQ(ReadFile(ProjectPath()), fixture);
}

TEST_F(ProjectFile, ZeroLengthFileIsAnEmptyProjectSavedWithEveryField)
{
    const auto project = Open(QByteArray());
    ASSERT_TRUE(m_lastResult.ok);
    EXPECT_FALSE(project->IsModified());
    EXPECT_TRUE(project->Packages().empty());
    ProjectBytes expected;
    // An empty project still writes each part: version, no packages, the window flag, the end of
    // the editor list, the end of the properties and an empty source-control name.
    expected.Int(7).Int(0).Int(1).Str({}).Str({}).Str({});
    EXPECT_EQ(project->StoredBytes(), expected.Bytes());
}

// Old files: a version-3 project has no maximized flag; a version-0 record is
// the single number 0; a version-8 record of type ".txt" gets its file types
// from its type and becomes "Custom".
TEST_F(ProjectFile, OlderVersionsReadWithTheirDefaults)
{
    ProjectBytes bytes;
    // Version 3 with two packages. The last number is the whole first record.
    bytes.Int(3).Int(2).Int(0);
    bytes.Int(8)
        .Int(1)
        .Str(u".txt"_s)
        .Str(u"notes"_s)
        .Str(u"\\src"_s)
        .Str(u"\\src"_s)
        .Str(u"ignored"_s)
        .Int(0);
    bytes.Str({}).Str({}).Str({}).Int(0);
    // One editor entry: a path with 64 bytes of data behind it. The reader has to pass over
    // exactly these to find the empty string that ends the list. The file stops there, with no
    // project properties and no source-control name.
    bytes.Str(Path(u"src/index.htm"_s)).Raw(QByteArray(64, '\x01')).Str({});
    const auto project = Open(bytes.Bytes());
    ASSERT_TRUE(m_lastResult.ok) << m_lastResult.message.toStdString();
    ASSERT_EQ(project->Packages().size(), 2u);

    const CXPackage& first = *project->Packages()[0];
    // With nothing but a 0 to read, the package has its defaults: type Java and all three flags
    // on. The source path stays empty and does not turn into the project folder.
    EXPECT_EQ(first.GetPackageTypeText(), u"Java"_s);
    EXPECT_TRUE(first.GetAutoInclude());
    EXPECT_TRUE(first.GetIncludeSubdirectories());
    EXPECT_TRUE(first.GetIncludeInBuild());
    EXPECT_TRUE(first.GetSourcePath().isEmpty());

    const CXPackage& second = *project->Packages()[1];
    EXPECT_EQ(second.GetPackageTypeText(), u"Custom"_s);
    // The record's own file types say "ignored"; the result comes from the type field, ".txt".
    EXPECT_EQ(second.GetFileTypes(), u".txt"_s);
    EXPECT_EQ(second.GetSourcePattern(), u".txt."_s);
    EXPECT_EQ(second.GetSourcePath(), Path(u"src"_s));
    EXPECT_FALSE(second.GetIncludeInBuild());
}

// Records before version 3 hold full paths: a relative one there is read as
// the system reads a relative name, from the current folder, and not against
// the project folder as the current records' paths are. So the first save
// keeps where an old package points, and loading and saving again gives the
// same bytes.
TEST_F(ProjectFile, OldRecordsWithRelativePathsSaveWhereTheyPoint)
{
    ProjectBytes bytes;
    bytes.Int(3).Int(1);
    bytes.Int(2).Str(u"site"_s).Str(u"src"_s).Str({}).Str(u".htm"_s).Int(1);
    bytes.Str(u"src\\index.htm"_s).Str({});
    bytes.Str({});
    // Worked out when the test runs, since the loader resolves the old relative name against the
    // folder the process is in.
    const QString source = QDir::cleanPath(QDir::currentPath() + u"/src"_s);
    const auto old = Open(bytes.Bytes());
    ASSERT_TRUE(m_lastResult.ok) << m_lastResult.message.toStdString();
    ASSERT_EQ(old->Packages().size(), 1u);
    EXPECT_EQ(old->Packages()[0]->GetSourcePath(), source);
    const QByteArray first = old->StoredBytes();

    // Opens what the first save would write, now as a current record relative to the project
    // folder. It must resolve to the same absolute path, and a further save must no longer change
    // the bytes.
    const auto saved = Open(first);
    ASSERT_TRUE(m_lastResult.ok) << m_lastResult.message.toStdString();
    EXPECT_EQ(saved->Packages()[0]->GetSourcePath(), source);
    EXPECT_EQ(saved->StoredBytes().toHex().toStdString(), first.toHex().toStdString());
}

// A version-4 file names one of the old package classes before each record.
TEST_F(ProjectFile, VersionFourReadsTheOldPackageClasses)
{
    ProjectBytes bytes;
    // Each record is the single number 0, so what is tested is the reading of the two class names
    // and not that of the fields.
    bytes.Int(4).Int(2).NewClass("CJavaAppletPackage").Int(0).NewClass("CPackage").Int(0);
    // Unlike version 3, this version does have the window flag before the editor list.
    bytes.Int(0).Str({});
    const auto project = Open(bytes.Bytes());
    ASSERT_TRUE(m_lastResult.ok) << m_lastResult.message.toStdString();
    EXPECT_EQ(project->Packages().size(), 2u);
}

TEST_F(ProjectFile, EveryTruncationFailsAndLeavesNothingBehind)
{
    const QByteArray fixture = Fixture();
    // Starts at 1 because an empty file is a valid project, and stops one byte short of the
    // complete fixture.
    for (qsizetype size = 1; size < fixture.size(); ++size) {
        const auto project = Open(fixture.left(size));
        EXPECT_FALSE(m_lastResult.ok) << "cut at " << size;
        // In the later cuts, both packages have been read completely before the data runs out.
        // They have to be taken out again when the load fails, and so do the project's properties.
        EXPECT_TRUE(project->Packages().empty()) << "cut at " << size;
        EXPECT_TRUE(project->Properties().Entries().empty()) << "cut at " << size;
    }
}

TEST_F(ProjectFile, DamagedAndHostileFilesAreRefused)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        // Left empty where only the refusal counts and no particular wording is expected.
        QString message;
    };
    const QString newerProject = u"This project file was created by a newer version of this program"_s;
    const QString newerPackage = u"This project was created by a newer version of this program"_s;
    // The two version cases are one above the highest known: project 8 after 7, package record 13
    // after 12. The huge count comes with data for a single record, so loading has to stop at the
    // end of the data and not trust the count.
    const Case cases[] = {
        { "newer project", ProjectBytes().Int(8).Int(0).Bytes(), newerProject },
        { "newer package record", ProjectBytes().Int(7).Int(1).NewClass("CXPackage").Int(13).Bytes(),
            newerPackage },
        { "count past the data", ProjectBytes().Int(7).Int(0x7FFFFFFF).NewClass("CXPackage").Int(0).Bytes(),
            {} },
        { "class outside the allow-list", ProjectBytes().Int(7).Int(1).NewClass("CXMap").Int(0).Bytes(), {} },
        { "unknown class", ProjectBytes().Int(7).Int(1).NewClass("CEvil").Int(0).Bytes(), {} },
        { "object reference for a class", ProjectBytes().Int(7).Int(1).Word(1).Int(0).Bytes(), {} },
        { "string longer than the file",
            ProjectBytes().Int(7).Int(0).Int(1).Raw(QByteArray::fromHex("ff10ff")).Bytes(), {} },
    };
    for (const Case& c : cases) {
        const auto project = Open(c.bytes);
        EXPECT_FALSE(m_lastResult.ok) << c.what;
        EXPECT_TRUE(project->Packages().empty()) << c.what;
        if (!c.message.isEmpty()) {
            // Uses contains because the result's message may have other text around the expected
            // sentence.
            EXPECT_TRUE(m_lastResult.message.contains(c.message))
                << c.what << ": " << m_lastResult.message.toStdString();
        }
    }
}

// Paths that climb out of the project are data: they read as the paths they
// name and are written back in the same form, and nothing is created there.
TEST_F(ProjectFile, PathsOutsideTheProjectAreKeptAsData)
{
    ProjectBytes bytes;
    bytes.Int(7).Int(1).NewClass("CXPackage");
    Record(bytes, true, u"HTML"_s, u"elsewhere"_s, {}, u"\\..\\..\\nowhere\\src"_s,
        u"\\..\\..\\nowhere\\out"_s, u".htm.htm"_s, {}, {});
    bytes.Str({}).Int(0).Str({});
    bytes.Int(1).Str({}).Str({}).Str({});
    const auto project = Open(bytes.Bytes());
    ASSERT_TRUE(m_lastResult.ok) << m_lastResult.message.toStdString();
    // In a project in "/a/b/c", "\..\..\nowhere\src" names "/a/nowhere/src". The same steps are
    // taken here with cleanPath.
    const QString expected = QDir::cleanPath(m_folder.path() + u"/../../nowhere/src"_s);
    EXPECT_EQ(project->Packages()[0]->GetSourcePath(), expected);
    EXPECT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(project->StoredBytes(), bytes.Bytes());
}

// A set entry that names the source folder itself (a line feed) does not end
// the set: the entries after it and the rest of the record still read.
TEST_F(ProjectFile, SetEntryNamingTheSourceFolderKeepsTheRecordInStep)
{
    ProjectBytes bytes;
    bytes.Int(7).Int(1).NewClass("CXPackage");
    // Three entries go in and two come out: the line feed stands for "src" itself, skip.htm
    // exists, and gone.htm was never written to the folder.
    Record(bytes, true, u"HTML"_s, u"site"_s, {}, u"\\src"_s, u"\\out"_s, u".htm.htm"_s,
        { u"\n"_s, u"\\skip.htm"_s, u"\\gone.htm"_s }, {});
    bytes.Str({}).Int(5).Str(u".txt"_s);
    bytes.Int(1).Str({}).Str({}).Str(u"cvs"_s);
    const auto project = Open(bytes.Bytes());
    ASSERT_TRUE(m_lastResult.ok) << m_lastResult.message.toStdString();
    const CXPackage& package = *project->Packages()[0];
    EXPECT_TRUE(package.ExcludedFiles().Contains(Path(u"src"_s)));
    EXPECT_TRUE(package.ExcludedFiles().Contains(Path(u"src/skip.htm"_s)));
    EXPECT_EQ(package.ExcludedFiles().Paths().size(), 2) << "the missing entry is dropped";
    EXPECT_EQ(package.GetExtraViewFileTypes(), u".txt"_s);
    // This is the last field of the file, so it reads correctly only if the reader lost its place
    // nowhere before it.
    EXPECT_EQ(project->SourceControl(), u"cvs"_s);
}

TEST_F(ProjectFile, HundredThousandListedFilesLoad)
{
    ProjectBytes bytes;
    bytes.Int(7).Int(1).NewClass("CXPackage");
    // Written out by hand because the included set is filled in a loop. Auto include is off, so
    // the listed files are the only ones that can belong.
    bytes.Int(12).Int(0).Int(0).Str(u"HTML"_s).Str(u"big"_s).Str({}).Str(u"\\src"_s).Str(u"\\out"_s);
    bytes.Str(u".htm.htm"_s).Int(1).Str({});
    for (int i = 0; i < 100000; ++i)
        bytes.Str(u"\\f%1.htm"_s.arg(i));
    bytes.Str(u"\\index.htm"_s).Str({}).Str({}).Int(0).Str({});
    bytes.Int(1).Str({}).Str({}).Str({});
    const auto project = Open(bytes.Bytes());
    ASSERT_TRUE(m_lastResult.ok) << m_lastResult.message.toStdString();
    // The hundred thousand numbered files do not exist and are dropped. The one real file, listed
    // last, shows that the whole set was read.
    EXPECT_EQ(project->Packages()[0]->IncludedFiles().Paths(), QStringList { Path(u"src/index.htm"_s) });
}

TEST_F(ProjectFile, ReadOnlyProjectRefusesChangesAndIsNotSaved)
{
    const QByteArray fixture = Fixture();
    const auto project = Open(fixture);
    ASSERT_TRUE(m_lastResult.ok);
    // The file becomes read-only after it was opened, so the project has to look at the file's
    // present state and not at what held while loading.
    ASSERT_TRUE(QFile::setPermissions(ProjectPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_TRUE(project->IsReadOnlyFile());
    EXPECT_FALSE(project->SetProperty(u"new"_s, platform::Variant(1)));
    // Held by a reference of the test's own, so the package has an owner although the project
    // refuses it.
    const platform::DispatchRef<CXPackage> refused(new CXPackage);
    EXPECT_FALSE(project->AddPackage(refused.get()));
    EXPECT_FALSE(project->RemovePackage(project->Packages()[0].get()));
    EXPECT_FALSE(project->OnSaveDocument(ProjectPath()).ok);
    EXPECT_EQ(ReadFile(ProjectPath()), fixture);
}

TEST_F(ProjectFile, SaveToAFullDiskKeepsTheOldFile)
{
    testsupport::SmallDisk disk;
    // The small disk may be unavailable where the tests run; the test is then skipped with the
    // reason and does not count as failed.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    const QString path = disk.FilePath(u"full.pxv"_s);
    CWorkspaceDoc project;
    project.SetPathName(path);
    ASSERT_TRUE(project.OnSaveDocument(path).ok);
    const QByteArray saved = ReadFile(path);
    disk.Fill();
    // Set after the disk is full, and 40000 characters long, so the new content is far larger than
    // the file saved before.
    project.SetProperty(u"big"_s, platform::Variant(QString(40000, u'x')));
    const platform::FileResult result = project.OnSaveDocument(path);
    EXPECT_FALSE(result.ok);
    // A failed save must leave the project marked as changed, or a later close would take the new
    // property as already stored.
    EXPECT_TRUE(project.IsModified());
    EXPECT_EQ(ReadFile(path), saved);
}

// Opening a second project saves the first without asking; a project file
// that does not exist yet is made, titled with its extension.
TEST_F(ProjectFile, TemplateSavesTheOpenProjectBeforeOpeningAnother)
{
    // The holder is one object for the whole program, so each test that opens a project through it
    // also closes it; otherwise the next test would start with that project open.
    CProjectHolder& projects = CProjectHolder::Instance();
    CWorkspaceDoc* first = projects.OpenDocumentFile(Path(u"first.pxv"_s));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTitle(), u"first.pxv"_s);
    EXPECT_EQ(g_currentProject, first);
    // This exists in memory only. Nothing here saves it explicitly, so finding it after reopening
    // shows that opening the second project did.
    first->SetProperty(u"kept"_s, platform::Variant(u"yes"_s));

    CWorkspaceDoc* second = projects.OpenDocumentFile(Path(u"second.pxv"_s));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(g_currentProject, second);
    ASSERT_TRUE(projects.SaveAndCloseProject());
    EXPECT_EQ(g_currentProject, nullptr);

    CWorkspaceDoc* again = projects.OpenDocumentFile(Path(u"first.pxv"_s));
    ASSERT_NE(again, nullptr);
    // The file exists by now, so the title is "first"; while the file was being made it was
    // "first.pxv".
    EXPECT_EQ(again->GetTitle(), u"first"_s);
    platform::Variant kept;
    EXPECT_TRUE(again->GetProperty(u"kept"_s, kept));
    EXPECT_EQ(kept.ToText().ValueOr({}), u"yes"_s);
    EXPECT_TRUE(projects.SaveAndCloseProject());
}

// The New Project command leaves a whole project on disk at once, in a folder
// it makes, and Save Project writes what was added since.
TEST_F(ProjectFile, ANewProjectIsWrittenWholeAndSaveProjectKeepsItWhole)
{
    CProjectHolder& projects = CProjectHolder::Instance();
    // The folder "made" does not exist yet, so NewProject has to create it along with the file.
    const QString path = Path(u"made/new.pxv"_s);
    CWorkspaceDoc* project = projects.NewProject(path);
    ASSERT_NE(project, nullptr);
    ProjectBytes empty;
    empty.Int(7).Int(0).Int(1).Str({}).Str({}).Str({});
    // Read before any save is asked for: the file is already a complete empty project and not one
    // of zero length.
    EXPECT_EQ(ReadFile(path), empty.Bytes());
    EXPECT_FALSE(project->IsModified());

    ASSERT_TRUE(project->SetProperty(u"kept"_s, platform::Variant(u"yes"_s)));
    projects.SaveProject();
    EXPECT_FALSE(project->IsModified());
    EXPECT_EQ(ReadFile(path), project->StoredBytes());
    // Makes sure the property itself is on disk; the comparison above would also hold if both
    // sides lacked it.
    EXPECT_TRUE(ReadFile(path).contains("kept"));
    EXPECT_TRUE(projects.SaveAndCloseProject());
}

// Scripts, the command line and posted requests open projects through the
// template as the Project menu does, so the preference holds for them too.
TEST_F(ProjectFile, WithoutProjectSupportAProjectFileDoesNotOpen)
{
    const ScopedPreference off(u"Install project support"_s, false, true);
    QStringList boxes;
    platform::ScopedMessageBoxAnswerer answers([&](const QString& text, unsigned, const QString&) {
        boxes << text;
        return platform::IDOK;
    });
    WriteFile(ProjectPath(), Fixture());
    // One path names a good project file and the other a file that does not exist. Both must be
    // refused, and the second must not be created on the way.
    for (const QString& path : { ProjectPath(), Path(u"new.pxv"_s) }) {
        EXPECT_EQ(CProjectHolder::Instance().OpenDocumentFile(path), nullptr);
        EXPECT_EQ(g_currentProject, nullptr);
    }
    EXPECT_FALSE(QFile::exists(Path(u"new.pxv"_s)));
    // One box for each attempt.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[0].startsWith(u"A project file cannot be open until project support be installed."_s));
}

// A project that cannot be saved as it closes (its folder gone, a full disk)
// holds changes that exist nowhere else: the user chooses between keeping it
// open and letting them go; the program's last steps close it regardless.
TEST_F(ProjectFile, AProjectThatCannotBeSavedClosesOnlyWhenTheUserLetsItsChangesGo)
{
    CProjectHolder& projects = CProjectHolder::Instance();
    int answer = platform::IDNO;
    QStringList boxes;
    platform::ScopedMessageBoxAnswerer answers([&](const QString& text, unsigned type, const QString&) {
        boxes << text;
        // The type can carry other bits besides the buttons, so it is masked first. Only a Yes/No
        // question gets the test's answer; a plain report gets OK.
        return (type & platform::MB_YESNO) == platform::MB_YESNO ? answer : platform::IDOK;
    });
    const QString folder = Path(u"gone"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    CWorkspaceDoc* project = projects.OpenDocumentFile(folder + u"/work.pxv"_s);
    ASSERT_NE(project, nullptr);
    project->SetProperty(u"kept"_s, platform::Variant(u"yes"_s));
    // With its folder gone, the project has nowhere to be written, so each save from here on
    // fails.
    ASSERT_TRUE(QDir(folder).removeRecursively());

    EXPECT_FALSE(projects.SaveAndCloseProject());
    EXPECT_EQ(g_currentProject, project);
    EXPECT_TRUE(project->IsModified());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(u"Close the project anyway?"_s));
    // Opening another project has to close this one first, and the answer is still No. The caller
    // gets the project that stayed open, not null and not the one asked for.
    EXPECT_EQ(projects.OpenDocumentFile(Path(u"other.pxv"_s)), project);

    answer = platform::IDYES;
    EXPECT_TRUE(projects.SaveAndCloseProject());
    EXPECT_EQ(g_currentProject, nullptr);

    // Sets up the same failure again with a new project, since the Yes above closed the first one.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_NE(projects.OpenDocumentFile(folder + u"/work.pxv"_s), nullptr);
    g_currentProject->SetProperty(u"kept"_s, platform::Variant(u"yes"_s));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // Earlier questions are still in the list and would spoil the count below.
    boxes.clear();
    // With FailedSave::Close the project closes without a question. The failed save is still
    // reported, in one box that offers no choice.
    EXPECT_TRUE(projects.SaveAndCloseProject(CProjectHolder::FailedSave::Close));
    EXPECT_EQ(g_currentProject, nullptr);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_FALSE(boxes[0].contains(u"Close the project anyway?"_s));
}

TEST_F(ProjectFile, RelativePathForms)
{
    struct Case {
        QString base;
        QString path;
        // A length byte followed by the text: "\r\s.txt" has 8 characters, so 9 bytes are stored.
        // The base itself is stored as a line feed, which keeps it apart from an empty path,
        // stored as length 0.
        QByteArray stored;
    };
    const Case cases[] = {
        { u"/p/q"_s, u"/p/q"_s, QByteArray("\x01\n", 2) },
        { u"/p/q"_s, QString(), QByteArray(1, '\0') },
        { u"/p/q"_s, u"/p/q/r/s.txt"_s, QByteArray("\x08\\r\\s.txt", 9) },
        { u"/p/q"_s, u"/p/x"_s, QByteArray("\x05\\..\\x", 6) },
    };
    for (const Case& c : cases) {
        QByteArray bytes;
        {
            // The archive lives in a block of its own so that it is finished with the bytes before
            // they are compared and read back.
            platform::Archive out(platform::ArchiveMode::Store, &bytes);
            CXPackage::WriteRelativePath(c.base, c.path, out);
        }
        EXPECT_EQ(bytes, c.stored) << c.path.toStdString();
        platform::Archive in(platform::ArchiveMode::Load, &bytes);
        EXPECT_EQ(CXPackage::ReadRelativePath(c.base, in), c.path) << c.path.toStdString();
    }
    // Reads a stored text that was not produced by WriteRelativePath: backslashes in the file
    // become forward slashes in the path.
    QByteArray windows = ProjectBytes().Str(u"\\r\\s.txt"_s).Bytes();
    platform::Archive in(platform::ArchiveMode::Load, &windows);
    EXPECT_EQ(CXPackage::ReadRelativePath(u"/p/q"_s, in), u"/p/q/r/s.txt"_s);
}

} // namespace
