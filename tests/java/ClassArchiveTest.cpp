// Class archives and the class-path search on real jars built by the JDK's
// jar tool, on the JDK's own modules, and on archives that are damaged,
// lie about their sizes or name places outside themselves.

#include "java/classes/ClassArchive.h"

#include "JavaTestSupport.h"
#include "java/classes/ClassPathSearch.h"
#include "java/classes/JavaClassFile.h"
#include "java/classes/JdkLocation.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using testsupport::FixturePath;

namespace {

// Runs the JDK's jar tool and waits up to two minutes. A failure is both recorded with the tool's
// error text and returned, so the caller can stop the steps that build on it.
bool RunJar(const QStringList& arguments)
{
    QProcess jar;
    jar.start(javatest::JdkTool(u"jar"_s), arguments);
    const bool ok
        = jar.waitForFinished(120000) && jar.exitStatus() == QProcess::NormalExit && jar.exitCode() == 0;
    EXPECT_TRUE(ok) << jar.readAllStandardError().toStdString();
    return ok;
}

// Writes a zip with python's zipfile; the script gets the path as `path`.
bool WritePythonZip(const QString& path, const QString& script)
{
    // With "-c" python puts the next argument in sys.argv[1], so the path reaches the script
    // without being quoted into its text.
    const QString program = u"import zipfile, sys\npath = sys.argv[1]\n"_s + script;
    QProcess python;
    python.start(u"python3"_s, { u"-c"_s, program, path });
    const bool ok = python.waitForFinished(60000) && python.exitCode() == 0;
    EXPECT_TRUE(ok) << python.readAllStandardError().toStdString();
    return ok;
}

// The classes are compiled and packed once, into a folder that all tests of the suite share. Files
// a test adds stay there for the tests after it, so each test writes under names of its own and
// leaves sample.jar, stored.zip and classes as they are.
class ClassArchives : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        const QString sources = FixturePath(u"java/classes/sample/"_s);
        const QString classes = folder->filePath(u"classes"_s);
        // The steps are chained with &&, so the first failure skips the rest and leaves ready
        // false. The "0" in "cf0" stores entries without compression, so the two archives cover
        // both ways of reading an entry. Of the sample classes stored.zip holds only Kind, which
        // lets a test tell it from sample.jar.
        ready = javatest::Compile({ sources + u"Shapes.java"_s, sources + u"Kind.java"_s,
                                      sources + u"Named.java"_s, sources + u"Point.java"_s },
                    classes)
            && RunJar({ u"cf"_s, folder->filePath(u"sample.jar"_s), u"-C"_s, classes, u"."_s })
            && RunJar(
                { u"cf0"_s, folder->filePath(u"stored.zip"_s), u"-C"_s, classes, u"sample/Kind.class"_s });
    }
    static void TearDownTestSuite()
    {
        // The cache is emptied before the folder is deleted, so it does not go on holding archives
        // whose files are gone.
        ClearClassArchiveCache();
        delete folder;
        folder = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so no test works on archives that
    // were not built.
    void SetUp() override { ASSERT_TRUE(ready); }
    // Archives cached by one test are dropped before the next, which then loads its own.
    void TearDown() override { ClearClassArchiveCache(); }

    static QString Path(const QString& relative) { return folder->filePath(relative); }

    static inline QTemporaryDir* folder = nullptr;
    static inline bool ready = false;
};

TEST_F(ClassArchives, KeepTheDirectoryOfAJarAndReadItsEntries)
{
    const std::shared_ptr<const CClassArchive> jar = GetClassArchive(Path(u"sample.jar"_s));
    ASSERT_TRUE(jar);
    // Folder entries are kept under their names with the final slash. Either separator finds an
    // entry, but upper and lower case must match.
    EXPECT_TRUE(jar->Contains(u"META-INF/"_s));
    EXPECT_TRUE(jar->Contains(u"sample\\Shapes.class"_s));
    EXPECT_FALSE(jar->Contains(u"sample/shapes.class"_s));
    EXPECT_EQ(jar->PackageTree().ListChildren(u"META-INF"_s),
        (std::map<QString, bool> { { u"MANIFEST.MF"_s, true } }));
    // The map's value is true for a class and false for a package below. Without the deep flag the
    // names are relative to the package, and nested classes such as Shapes$Inner are left out.
    EXPECT_EQ(jar->GetMatchedClasses(u"sample/"_s, false),
        (std::map<QString, bool> {
            { u"Kind"_s, true }, { u"Named"_s, true }, { u"Point"_s, true }, { u"Shapes"_s, true } }));
    // The deep listing includes nested classes and gives names from the root of the archive, with
    // dots: "sample.Shapes$Inner", not "Shapes$Inner".
    const std::map<QString, bool> deep = jar->GetMatchedClasses(u"sample/"_s, true);
    EXPECT_TRUE(deep.contains(u"sample.Shapes$Inner"_s));

    const std::optional<QByteArray> bytes = jar->ReadEntry(u"sample/Shapes.class"_s);
    ASSERT_TRUE(bytes);
    // Comparing with the compiled file shows that the entry was inflated whole and unchanged.
    EXPECT_EQ(*bytes, testsupport::ReadFile(Path(u"classes/sample/Shapes.class"_s)));
    EXPECT_EQ(jar->ReadEntry(u"sample/Missing.class"_s), std::nullopt);

    const std::shared_ptr<const CClassArchive> stored = GetClassArchive(Path(u"stored.zip"_s));
    ASSERT_TRUE(stored);
    CJavaClassFile kind;
    // A missing entry becomes an empty array, which the class reader refuses, so this one check
    // covers both the look-up and the content.
    ASSERT_TRUE(kind.Read(stored->ReadEntry(u"sample/Kind.class"_s).value_or(QByteArray())));
    EXPECT_EQ(kind.GetClassName(), u"sample.Kind"_s);
}

// Entries go through one reader the archive keeps open; readers on several
// threads at once each get their own entry's bytes.
TEST_F(ClassArchives, GiveEachOfSeveralThreadsReadingAtOnceItsOwnEntry)
{
    const std::shared_ptr<const CClassArchive> jar = GetClassArchive(Path(u"sample.jar"_s));
    ASSERT_TRUE(jar);
    const QStringList names = jar->EntryNames();
    QHash<QString, QByteArray> expected;
    // The expected bytes are read before any thread starts. For an entry that gives no bytes the
    // marker stands in; since nullopt equals no byte array, the threads would count such an entry
    // as wrong.
    for (const QString& name : names)
        expected.insert(name, jar->ReadEntry(name).value_or(QByteArray("unreadable")));
    // Finding this entry also proves that names is not empty, which the modulo by names.size() in
    // the threads needs.
    ASSERT_EQ(expected.value(u"sample/Shapes.class"_s),
        testsupport::ReadFile(Path(u"classes/sample/Shapes.class"_s)));

    // The threads only add to this atomic counter; the check itself waits until they have been
    // joined.
    std::atomic<int> wrong = 0;
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 4; ++reader) {
        readers.emplace_back([&, reader] {
            for (int round = 0; round < 50; ++round) {
                // Each reader starts one entry further on than the one before, so readers in the
                // same round ask for different entries: in round 0 they take entries 0, 1, 2 and
                // 3, wrapping round if there are fewer.
                const QString& name = names.at((reader + round) % names.size());
                if (jar->ReadEntry(name) != expected.value(name))
                    ++wrong;
            }
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(ClassArchives, CacheEachPathAsWrittenAndSeeAnArchiveThatChanged)
{
    const QString path = Path(u"changing.jar"_s);
    ASSERT_TRUE(QFile::copy(Path(u"stored.zip"_s), path));
    const std::shared_ptr<const CClassArchive> first = GetClassArchive(path);
    ASSERT_TRUE(first);
    // The same path gives the same object, not merely an equal one.
    EXPECT_EQ(GetClassArchive(path), first);
    // The cache goes by the text of the path: "/./changing.jar" is the same file but gets an
    // archive of its own.
    EXPECT_NE(GetClassArchive(folder->path() + u"/./changing.jar"_s), first);
    EXPECT_FALSE(first->Contains(u"sample/Shapes.class"_s));

    // QFile::copy does not overwrite, so the old file must be removed before another can take its
    // name.
    ASSERT_TRUE(QFile::remove(path));
    // Gone from the disk: the cached directory stays.
    EXPECT_EQ(GetClassArchive(path), first);
    ASSERT_TRUE(QFile::copy(Path(u"sample.jar"_s), path));
    // The path is the same but the file is another one, so the cached directory must be replaced.
    // Shapes.class tells the two apart, as stored.zip lacks it.
    const std::shared_ptr<const CClassArchive> second = GetClassArchive(path);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->Contains(u"sample/Shapes.class"_s));
    // The first directory is still whole for whoever holds it.
    EXPECT_TRUE(first->Contains(u"sample/Kind.class"_s));
}

TEST_F(ClassArchives, ReadTheJdkModulesAsArchivesOfTheirClasses)
{
    const QStringList modules = PlatformClassArchives();
    ASSERT_FALSE(modules.isEmpty());
    // The first archive must be the base module, as the java/util classes are looked for in it.
    const std::shared_ptr<const CClassArchive> base = GetClassArchive(modules.first());
    ASSERT_TRUE(base);
    const std::map<QString, bool> util = base->GetMatchedClasses(u"java/util/"_s, false);
    EXPECT_EQ(util.at(u"List"_s), true);
    EXPECT_EQ(util.at(u"ArrayList"_s), true);
    // The value false marks a package, here java.util.concurrent; Map$Entry is absent because the
    // listing is not a deep one.
    EXPECT_EQ(util.at(u"concurrent"_s), false);
    EXPECT_FALSE(util.contains(u"Map$Entry"_s));
    // A module keeps its classes below "classes/", but the archive gives them without that prefix,
    // so the full name finds nothing.
    EXPECT_FALSE(base->Contains(u"classes/java/lang/Object.class"_s));
}

TEST_F(ClassArchives, LocateAClassAlongTheClassPathInOrder)
{
    const QString jar = Path(u"sample.jar"_s);
    const QString classes = Path(u"classes"_s);
    // The class path starts with two entries that do not exist yet, which the search must pass
    // over. The jar stands before the folder with the same classes, so the jar's copy of Shapes is
    // the one expected.
    const CClassSearchPath search { {}, {},
        { Path(u"missing-folder"_s), Path(u"classes.JAR"_s), jar, classes }, PlatformClassArchives() };
    std::optional<CClassLocation> found = LocateClassFile(u"sample.Shapes"_s, search);
    ASSERT_TRUE(found);
    // For a class in an archive, location is the archive and entryName the entry inside it.
    EXPECT_EQ(found->location, jar);
    EXPECT_EQ(found->entryName, u"sample/Shapes.class"_s);
    CJavaClassFile shapes;
    EXPECT_TRUE(ReadClassAt(*found, shapes));

    found = LocateClassFile(u"java.util.ArrayList"_s, search);
    ASSERT_TRUE(found);
    // The class path has no such class, so the search goes on to the platform's modules.
    EXPECT_TRUE(found->location.endsWith(u"java.base.jmod"_s));
    EXPECT_EQ(LocateClassFile(u"no.such.Thing"_s, search), std::nullopt);

    // A name that is an archive only in other letters is a folder.
    ASSERT_TRUE(QDir().mkpath(Path(u"classes.JAR/sample"_s)));
    // Kind is now both in classes.JAR and in sample.jar; classes.JAR comes first on the path and
    // must win.
    ASSERT_TRUE(QFile::copy(Path(u"classes/sample/Kind.class"_s), Path(u"classes.JAR/sample/Kind.class"_s)));
    EXPECT_TRUE(ClassPathEntryExists(Path(u"classes.JAR"_s), u"sample/Kind.class"_s));
    found = LocateClassFile(u"sample.Kind"_s, search);
    ASSERT_TRUE(found);
    // For a class in a folder, location is the class file itself and archive is not set.
    EXPECT_EQ(found->location, Path(u"classes.JAR/sample/Kind.class"_s));
    EXPECT_FALSE(found->archive);

    // The current folder comes before the class path.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(classes));
    found = LocateClassFile(u"sample.Shapes"_s, search);
    // The current folder belongs to the whole process, so it is put back before the next ASSERT
    // could leave the test.
    QDir::setCurrent(before);
    ASSERT_TRUE(found);
    // Canonical paths are compared, so it does not matter how the search spells a path that it
    // found through the current folder.
    EXPECT_EQ(QFileInfo(found->location).canonicalFilePath(),
        QFileInfo(Path(u"classes/sample/Shapes.class"_s)).canonicalFilePath());
}

TEST_F(ClassArchives, CompleteAPackageFromSourcesArchivesAndModules)
{
    ASSERT_TRUE(testsupport::WriteFile(Path(u"src/sample/Extra.java"_s), "package sample; class Extra {}"));
    // Extra comes from the source folder and the other four from the jar. The result is one list
    // in order of name, with simple names and without nested classes.
    const std::vector<CClassNameEntry> names = CompleteClassName(
        u"sample"_s, { Path(u"src"_s) }, { Path(u"sample.jar"_s) }, PlatformClassArchives());
    EXPECT_EQ(names,
        (std::vector<CClassNameEntry> { { u"Extra"_s, true }, { u"Kind"_s, true }, { u"Named"_s, true },
            { u"Point"_s, true }, { u"Shapes"_s, true } }));
    const std::vector<CClassNameEntry> java = CompleteClassName(u"java"_s, {}, {}, PlatformClassArchives());
    // Below "java" the modules give packages, so util is marked false.
    EXPECT_NE(std::find(java.begin(), java.end(), CClassNameEntry { u"util"_s, false }), java.end());
    EXPECT_TRUE(CompleteClassName(
        u"no/such/package"_s, { Path(u"src"_s) }, { Path(u"sample.jar"_s) }, PlatformClassArchives())
                    .empty());
}

TEST(ClassPathFolders, ListNoClassForAFileNamedOnlyBySuffix)
{
    const QTemporaryDir folder;
    // A file called just ".class" or ".java" would give a class with an empty name, and must be
    // skipped. All files get the same four bytes, B.java included, so only the names can decide
    // what is listed.
    for (const QString& name : { u"A.class"_s, u".class"_s, u".java"_s, u"p/.class"_s, u"p/B.java"_s })
        ASSERT_TRUE(testsupport::WriteFile(folder.filePath(name), "\xCA\xFE\xBA\xBE"));
    // The one folder serves as source folder and as class path, yet A and p are listed once each.
    EXPECT_EQ(CompleteClassName(QString(), { folder.path() }, { folder.path() }, {}),
        (std::vector<CClassNameEntry> { { u"A"_s, true }, { u"p"_s, false } }));
    std::map<QString, bool> deep;
    // The third argument is the number of characters to cut from the front of a path: the folder
    // and its separator. What is left of B's path is "p/B.java", which becomes "p.B".
    ListFolderClasses(deep, folder.path(), folder.path().size() + 1, FolderDepth::Deep);
    EXPECT_EQ(deep, (std::map<QString, bool> { { u"A"_s, true }, { u"p.B"_s, true } }));
}

TEST(PackageTree, SplitsEntryNamesAtEitherSeparator)
{
    CTreeElementsMapFile tree;
    // Empty parts between separators are dropped, so "//x//y.class" is filed as y.class in x. The
    // entry "a/b/" names a folder that is already there and adds no child.
    for (const QString& entry :
        { u"a/b/C.class"_s, u"a\\b\\D.class"_s, u"//x//y.class"_s, u"a/b/"_s, u"top"_s })
        tree.AddPath(entry);
    // A child's value is true for a file and false for a folder. Asking for a file, such as "top",
    // or for an unknown path gives an empty map.
    const struct {
        QString path;
        std::map<QString, bool> children;
    } cases[] = {
        { u""_s, { { u"a"_s, false }, { u"x"_s, false }, { u"top"_s, true } } },
        { u"a/b"_s, { { u"C.class"_s, true }, { u"D.class"_s, true } } },
        { u"a\\b\\"_s, { { u"C.class"_s, true }, { u"D.class"_s, true } } },
        { u"/x/"_s, { { u"y.class"_s, true } } },
        { u"top"_s, {} },
        { u"a/c"_s, {} },
    };
    for (const auto& each : cases)
        EXPECT_EQ(tree.ListChildren(each.path), each.children) << each.path.toStdString();
}

// Writes a JDK module: a zip of the entries behind the four-byte header,
// its offsets counted from after the header, as the jmod tool writes it.
// `patch` may change the bytes (`data`, the zip without the header) first.
bool WriteModule(const QString& path, const QStringList& entries, const QString& patch = QString())
{
    // Joining with "', '" inside the brackets makes a python list: the entries a and b become
    // ['a', 'b']. Each entry holds a single byte, so these modules serve for looking up names, not
    // for reading classes.
    return WritePythonZip(path,
        u"import io\nbuffer = io.BytesIO()\nz = zipfile.ZipFile(buffer, 'w', zipfile.ZIP_DEFLATED)\n"
        "for name in ['%1']:\n"
        "    z.writestr(name, b'x')\n"
        "z.close()\n"
        "data = bytearray(buffer.getvalue())\n"
        "%2\n"
        "open(path, 'wb').write(b'JM\\x01\\x00' + data)\n"_s.arg(entries.join(u"', '"_s), patch));
}

TEST_F(ClassArchives, LookInAModuleOnlyForPackagesItHolds)
{
    const QString module = Path(u"sample.module.jmod"_s);
    ASSERT_TRUE(WriteModule(module,
        { u"classes/module-info.class"_s, u"classes/p/A.class"_s, u"classes/p/q/B.class"_s,
            u"classes/p/q/r/C.class"_s, u"bin/tool"_s, u"legal/p/LICENSE"_s }));
    // Only what lies below "classes/" counts, so bin/tool and p/LICENSE are not held although the
    // zip has them. For p/q/A.class the package exists but not the class, so knowing the packages
    // is not enough for an answer.
    const struct {
        const char* entry;
        bool held;
    } cases[] = {
        { "p/A.class", true },
        { "p/q/B.class", true },
        { "p\\q\\B.class", true },
        { "/p/q/r/C.class", true },
        { "module-info.class", true },
        { "p/B.class", false },
        { "p/q/A.class", false },
        { "q/B.class", false },
        { "bin/tool", false },
        { "p/LICENSE", false },
        { "p/q/r/s/D.class", false },
    };
    for (const auto& each : cases) {
        const QString entry = QString::fromUtf8(each.entry);
        EXPECT_EQ(ClassPathEntryExists(module, entry), each.held) << each.entry;
        // Both look-ups must agree on every entry.
        EXPECT_EQ(LocateInClassPathElement(module, entry).has_value(), each.held) << each.entry;
    }
    EXPECT_EQ(CompleteClassName(u"p"_s, {}, {}, { module }),
        (std::vector<CClassNameEntry> { { u"A"_s, true }, { u"q"_s, false } }));
    EXPECT_EQ(CompleteClassName(u"p/q/r"_s, {}, {}, { module }),
        (std::vector<CClassNameEntry> { { u"C"_s, true } }));
    // The package q exists only inside p, so it is not found from the root.
    EXPECT_TRUE(CompleteClassName(u"q"_s, {}, {}, { module }).empty());
    EXPECT_TRUE(CompleteClassName(u"legal"_s, {}, {}, { module }).empty());

    // A module rewritten with other packages is read again.
    ASSERT_TRUE(WriteModule(module, { u"classes/other/pkg/D.class"_s, u"classes/p/A.class"_s }));
    EXPECT_TRUE(ClassPathEntryExists(module, u"other/pkg/D.class"_s));
    EXPECT_FALSE(ClassPathEntryExists(module, u"p/q/B.class"_s));
    EXPECT_EQ(CompleteClassName(u"other"_s, {}, {}, { module }),
        (std::vector<CClassNameEntry> { { u"pkg"_s, false } }));
}

TEST_F(ClassArchives, AskTheDirectoryOfAModuleWhosePackagesCannotBeRead)
{
    // The end record counts more entries than the directory has: the zip
    // reader keeps the entries it could read, so they are still found.
    const QString miscounted = Path(u"miscounted.jmod"_s);
    // The patch finds the zip's end record and overwrites its two neighbouring two-byte entry
    // counts, at offsets 8 and 10, with 3, while the directory has two records.
    ASSERT_TRUE(WriteModule(miscounted, { u"classes/p/A.class"_s, u"classes/q/B.class"_s },
        u"end = data.rfind(b'PK\\x05\\x06')\n"
        "data[end + 8:end + 12] = (3).to_bytes(2, 'little') * 2"_s));
    const std::shared_ptr<const CClassArchive> archive = GetClassArchive(miscounted);
    ASSERT_TRUE(archive);
    for (const QString& entry : archive->EntryNames())
        EXPECT_TRUE(ClassPathEntryExists(miscounted, entry)) << entry.toStdString();
    EXPECT_FALSE(ClassPathEntryExists(miscounted, u"r/C.class"_s));

    // A module that is no archive holds nothing.
    ASSERT_TRUE(testsupport::WriteFile(Path(u"text.jmod"_s), "JM\x01\x00 no zip follows"));
    // The four header bytes are right here, so the refusal must come from the missing zip behind
    // them.
    EXPECT_FALSE(ClassPathEntryExists(Path(u"text.jmod"_s), u"p/A.class"_s));
    EXPECT_TRUE(CompleteClassName(u"p"_s, {}, {}, { Path(u"text.jmod"_s) }).empty());
}

TEST_F(ClassArchives, RefuseArchivesThatAreDamagedOrLie)
{
    // Not an archive at all, under an archive's name.
    ASSERT_TRUE(testsupport::WriteFile(Path(u"text.jar"_s), "just text, no zip"));
    // An archive that cannot be loaded gives a null pointer, whether its content is wrong or the
    // file is absent.
    EXPECT_FALSE(GetClassArchive(Path(u"text.jar"_s)));
    EXPECT_FALSE(ClassPathEntryExists(Path(u"text.jar"_s), u"a/B.class"_s));
    EXPECT_FALSE(GetClassArchive(Path(u"absent.jar"_s)));

    // A central directory cut in the middle.
    QByteArray jar = testsupport::ReadFile(Path(u"sample.jar"_s));
    // This is the last record of the central directory. Cutting 20 bytes into it leaves a record
    // without its end and takes away the end record that follows.
    const qsizetype directory = jar.lastIndexOf("PK\x01\x02");
    ASSERT_GT(directory, 0);
    ASSERT_TRUE(testsupport::WriteFile(Path(u"cut.jar"_s), jar.left(directory + 20)));
    EXPECT_FALSE(GetClassArchive(Path(u"cut.jar"_s)));
    // A directory whose records are overwritten with noise.
    QByteArray garbled = jar;
    // The noise runs from the first directory record into the last one. The entries before it and
    // the end record after it stay, so the end record still points at a directory, but one that
    // makes no sense.
    for (qsizetype i = jar.indexOf("PK\x01\x02"); i >= 0 && i < directory + 40; ++i)
        garbled[i] = char(i * 37);
    ASSERT_TRUE(testsupport::WriteFile(Path(u"garbled.jar"_s), garbled));
    // Whether this archive loads is left open. If it does, reading the entries it lists only has
    // to come back, with or without bytes.
    if (const std::shared_ptr<const CClassArchive> archive = GetClassArchive(Path(u"garbled.jar"_s))) {
        for (const QString& name : archive->EntryNames())
            archive->ReadEntry(name);
    }

    // Entries that climb out of the archive, and one that inflates far
    // beyond the size its records give.
    ASSERT_TRUE(WritePythonZip(Path(u"bad.zip"_s),
        u"z = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED)\n"
        "z.writestr('../evil/X.class', b'x')\n"
        "z.writestr('/abs/Y.class', b'y')\n"
        "z.writestr('ok/Z.class', b'z')\n"
        "z.writestr('ok/Bomb.class', b'\\0' * (20 << 20))\n"
        "z.close()\n"
        "data = bytearray(open(path, 'rb').read())\n"
        "size = (20 << 20).to_bytes(4, 'little')\n"
        "at = data.find(size)\n"
        "while at >= 0:\n"
        "    data[at:at + 4] = (100).to_bytes(4, 'little')\n"
        "    at = data.find(size)\n"
        "open(path, 'wb').write(data)\n"_s));
    const std::shared_ptr<const CClassArchive> bad = GetClassArchive(Path(u"bad.zip"_s));
    ASSERT_TRUE(bad);
    // The two entries that lead outside are dropped on loading. Bomb.class keeps its place in the
    // list, as its false size shows only on reading, which then gives nullopt.
    EXPECT_EQ(bad->EntryNames().size(), 2) << bad->EntryNames().join(u", "_s).toStdString();
    EXPECT_EQ(bad->ReadEntry(u"ok/Z.class"_s), QByteArray("z"));
    EXPECT_EQ(bad->ReadEntry(u"ok/Bomb.class"_s), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(Path(u"evil"_s)));
    EXPECT_TRUE(bad->PackageTree().ListChildren(u".."_s).empty());
}

} // namespace
