// File objects, the file utilities and archives as scripts use them: real
// JScript and VBScript files run through the script site against a real
// temporary tree, and what they did is checked with stat, cmp, find, readlink
// and unzip. The tree holds names with blanks, quotes, a newline and bytes
// that are not UTF-8, a link back to its root and a sparse file past 4 GB.

#include "ObjectsTestSupport.h"
#include "base/FileOperations.h"
#include "base/NativePaths.h"
#include "base/ZipArchive.h"
#include "scripting/objects/documents/File.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Each test gets its own temporary folder, with the scripts' tree in "tree" and the data home in
// "share" beside it, so trashed files never turn up in a search of the tree. The constructor only
// names these paths. The tree itself appears when a test first writes or makes something in it.
class FileObjects : public ::testing::Test {
protected:
    FileObjects()
        : m_previousDataHome(qgetenv("XDG_DATA_HOME"))
    {
        // Trashed files land under this folder, which is where the first test looks for them, and
        // not in the data home of whoever runs the tests.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(u"share"_s)));
        SetScriptGlobal(u"root"_s, Variant(Root()));
    }
    // The body runs while m_dir is still alive, so its path can still be used. Write permission
    // comes back first, because entries cannot be removed from a folder that lacks it.
    ~FileObjects() override
    {
        // Qt cannot name every file the tests make (bytes that are not UTF-8).
        testsupport::RunTool(u"chmod"_s, { u"-R"_s, u"u+w"_s, m_dir.path() });
        // rm removes symbolic links without following them, so the link back to the root does no
        // harm here.
        testsupport::RunTool(u"rm"_s, { u"-rf"_s, m_dir.path() });
        if (m_previousDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_previousDataHome);
    }

    QString Root() const { return m_dir.filePath(u"tree"_s); }
    // The site stays in a local until the log has been taken, so the script's objects are still
    // alive when its output is read.
    QString Run(const QString& script)
    {
        auto site = RunScript(ObjectsTestEnvironment::Fixture(script));
        return TakeLog();
    }
    // A failed tool marks the test as failed but does not stop it, and the result is then an empty
    // string. Trimming drops the last newline, so expected values are written without one. Names
    // that are not UTF-8 would be altered by the conversion, so tests compare those inside the
    // shell.
    static QString Tool(const QString& program, const QStringList& arguments)
    {
        const std::optional<QByteArray> output = testsupport::RunTool(program, arguments);
        EXPECT_TRUE(output.has_value()) << program.toStdString();
        return QString::fromUtf8(output.value_or(QByteArray())).trimmed();
    }
    // The answer rests on cmp's exit status. A file that is missing counts as different, just like
    // one with other bytes.
    static bool Same(const QString& first, const QString& second)
    {
        return testsupport::RunTool(u"cmp"_s, { first, second }).has_value();
    }
    // A file whose name is given in bytes.
    static void WriteNative(const QByteArray& path, const QByteArray& bytes)
    {
        // The bytes go straight to open, since a QString could not carry every name unchanged. The
        // assertions below leave only this helper, so the calling test goes on after a failure.
        const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.constData(), std::size_t(bytes.size())), bytes.size());
        close(fd);
    }

    ObjectsTestEnvironment environment;
    QTemporaryDir m_dir;
    // Read in the initialiser list, before the constructor's body overwrites the variable. Unset
    // and empty look the same here, and both are restored as unset.
    QByteArray m_previousDataHome;
};

} // namespace

// The script's log says what the objects reported. The checks after it ask the disk separately, so
// a method that reports success without doing the work is caught.
TEST_F(FileObjects, AJScriptCopiesRenamesMovesAndTrashesAsTheDiskShows)
{
    const QString root = Root();
    ASSERT_TRUE(testsupport::WriteFile(root + u"/a.txt"_s, "alpha\n"));
    ASSERT_TRUE(testsupport::WriteFile(root + u"/sub/b.txt"_s, "beta\n"));
    ASSERT_TRUE(testsupport::WriteFile(root + u"/.dot"_s, ""));
    // The newline in this name is why the find count at the end of the test counts NUL bytes:
    // counting lines would count this file twice.
    const QString odd = root + u"/odd/we ird \"q\"\nname.txt"_s;
    ASSERT_TRUE(testsupport::WriteFile(odd, "odd\n"));
    // The byte 0xFF occurs in no valid UTF-8 text, so this name tests the conversion from path
    // bytes to script text and back.
    WriteNative(QFile::encodeName(root) + "/\xff.txt", "not utf-8\n");

    const QString log = Run(u"Files.script"_s);
    const QString raw = PathText(QByteArray("\xff.txt"));
    EXPECT_EQ(log,
        u"parts File a.txt a txt ~ true false\n"
        "newType ~/a.bak ~/a.html true\n"
        "create true true true true\n"
        "copyTo ~/copies/a.txt again true replace ~/copies/a.txt\n"
        "rename ~/copies/b.txt onto taken error 1000: Cannot rename file ~/copies/b.txt in call to SetName "
        "to "
        "~/copies/taken.txt still ~/copies/b.txt\n"
        "moved ~/new/c.bak true\n"
        "attributes true true true\n"
        "missing false false false undefined\n"
        "quoted true true\n"
        "utilities FileUtilities true true\n"
        "copy into folder true onto existing false\n"
        "move true rename true onto existing false\n"
        "trash true delete true false\n"
        "search 5 depth1 2 folders 5\n"
        "backup web/index_html.bak\n"
        "shortcut true\n"
        "findFirstFile a.txt,"_s
            + raw
            + u" end true\n"
              "getDirectories 3 getDirectoryFiles 6\n"_s);

    // What the disk says.
    EXPECT_EQ(Tool(u"stat"_s, { u"-c"_s, u"%a %Y"_s, root + u"/new/c.bak"_s }), u"444 31536000"_s);
    // A ".hidden" file lists, one name to a line, the entries of its folder that file managers
    // should not show. Linux has no hidden attribute for a name without a leading dot.
    EXPECT_EQ(testsupport::ReadFile(root + u"/new/.hidden"_s), "c.bak\n");
    // By the log, c.bak began as a copy of a.txt and was then renamed and moved, so equal bytes
    // here cover all three steps.
    EXPECT_TRUE(Same(root + u"/a.txt"_s, root + u"/new/c.bak"_s));
    EXPECT_EQ(Tool(u"readlink"_s, { root + u"/link"_s }), root + u"/a.txt"_s);
    EXPECT_FALSE(QFileInfo::exists(root + u"/copies"_s));
    EXPECT_TRUE(QFileInfo::exists(root + u"/new/dir/f.txt"_s));
    const QString trash = m_dir.filePath(u"share/Trash"_s);
    EXPECT_TRUE(Same(root + u"/a.txt"_s, trash + u"/files/renamed.txt"_s));
    // The info file records the original path percent-encoded, with the slashes kept. Only the
    // beginning is compared, because the deletion date changes with each run.
    const QByteArray info = testsupport::ReadFile(trash + u"/info/renamed.txt.trashinfo"_s);
    EXPECT_TRUE(info.startsWith("[Trash Info]\nPath=" + QFile::encodeName(root).toPercentEncoding("/")
        + "/renamed.txt\nDeletionDate="))
        << info.toStdString();
    // The search counts are find's.
    EXPECT_EQ(Tool(u"sh"_s,
                  { u"-c"_s, u"find \"$1\" -name '*.txt' -type f -print0 | tr -cd '\\0' | wc -c"_s, u"sh"_s,
                      root }),
        u"5"_s);
}

TEST_F(FileObjects, AVBScriptCopiesNamesOfAnyBytesAndAddsSizesPastFourGigabytes)
{
    const QString root = Root();
    ASSERT_TRUE(QDir().mkpath(root + u"/loop"_s));
    // A walk that followed this link would enter the tree again from inside itself, so searching
    // and adding sizes must both leave it alone.
    ASSERT_TRUE(QFile::link(root, root + u"/loop/back"_s));
    // Neither byte is valid UTF-8 where it stands: 0xE9 would need continuation bytes after it,
    // and 0x80 is a continuation byte with nothing before it.
    const QByteArray rawName = QFile::encodeName(root) + "/caf\xe9 \x80.dat";
    WriteNative(rawName, "latin-1 name\n");
    // A sparse file: 5 GiB long, almost nothing on the disk.
    {
        const int fd = open((QFile::encodeName(root) + "/big.bin").constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // 5 GiB is 5368709120, above the 4294967295 that 32 unsigned bits can hold. The LL suffix
        // keeps the shift itself from overflowing an int.
        ASSERT_EQ(ftruncate(fd, 5LL << 30), 0);
        close(fd);
    }

    const QString log = Run(u"FilesVb.script"_s);
    // Where the temporary folder lies decides the drive kind (a RAM disk counts as reachable).
    EXPECT_EQ(log,
        u"copied True True True\n"
        "again True\n"
        "size Double True\n"
        "search 3\n"
        "touch True\n"
        "drive "_s
            + DriveKind(root)
            + u" nodirectory network\n"
              "accessible True False\n"
              "entries big.bin;"_s
            + PathText(QByteArray("caf\xe9 \x80.dat")) + u";copied;loop;\n"_s);

    // The tools get the names as bytes, through the shell's printf.
    const QString name = u"\"$(printf 'caf\\351 \\200.dat')\""_s;
    // printf takes octal, so \351 is 0xE9 and \200 is 0x80. The double quotes keep the blank
    // inside one argument. cmp prints nothing for equal files, so the echo supplies the text to
    // compare.
    EXPECT_EQ(Tool(u"sh"_s,
                  { u"-c"_s, u"cd \"$1\" && cmp "_s + name + u" copied/"_s + name + u" && echo same"_s,
                      u"sh"_s, root }),
        u"same"_s);
    EXPECT_EQ(Tool(u"sh"_s, { u"-c"_s, u"cd \"$1\" && stat -c %Y copied/"_s + name, u"sh"_s, root }),
        u"1000000000"_s);
    // The text "latin-1 name" and its newline make 13 bytes, counted once for the original and
    // once for the copy: 5368709120 + 26 = 5368709146. Folders and the link back to the root add
    // nothing.
    EXPECT_EQ(FolderTreeSize(root, true), (5LL << 30) + 2 * 13);
}

TEST_F(FileObjects, ZipEntriesExtractAsUnzipListsThemAndHostileOnesAreRefused)
{
    const QString root = Root();
    // An archive made by zip: nested folders, an empty file, stored and deflated entries.
    ASSERT_TRUE(testsupport::WriteFile(root + u"/src/a.txt"_s, QByteArray(5000, 'a')));
    // 8 bytes repeated 300 times give 2400. They include zero, line feed and carriage return, so
    // any handling as text would change the content or its length.
    ASSERT_TRUE(testsupport::WriteFile(root + u"/src/dir/deeper/b.bin"_s,
        testsupport::Bytes({ 0, 1, 2, 255, 254, 0, 10, 13 }).repeated(300)));
    ASSERT_TRUE(testsupport::WriteFile(root + u"/src/dir/empty.txt"_s, QByteArray()));
    ASSERT_TRUE(testsupport::WriteFile(root + u"/src/stored.txt"_s, "stored as it is\n"));
    ASSERT_TRUE(
        Tool(u"sh"_s,
            { u"-c"_s,
                u"cd \"$1/src\" && zip -q -r ../archive.zip a.txt dir && zip -q -0 ../archive.zip stored.txt && echo made"_s,
                u"sh"_s, root })
        == u"made"_s);
    // An archive with an entry that climbs out, an absolute one, one whose
    // record understates what it unpacks to and one that claims 2 GB.
    const QString python = uR"(
import sys, zipfile
path = sys.argv[1]
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in (('../x', b'climb'), ('/abs', b'absolute'), ('liar.txt', b'0' * 100000),
                       ('huge.bin', b'0' * 1000), ('fine.txt', b'fine')):
        z.writestr(zipfile.ZipInfo(name), data, zipfile.ZIP_DEFLATED)
data = bytearray(open(path, 'rb').read())
sizes = {b'liar.txt': 10, b'huge.bin': 0x7FFFFFFF}
for signature, name_at, length_at, size_at in ((b'PK\x03\x04', 30, 26, 22), (b'PK\x01\x02', 46, 28, 24)):
    at = data.find(signature)
    while at >= 0:
        length = int.from_bytes(data[at + length_at:at + length_at + 2], 'little')
        name = bytes(data[at + name_at:at + name_at + length])
        if name in sizes:
            data[at + size_at:at + size_at + 4] = sizes[name].to_bytes(4, 'little')
        at = data.find(signature, at + 4)
open(path, 'wb').write(data)
print('made')
)"_s;
    // The sizes are patched in both the local header and the central directory, so the two records
    // agree on the false number. liar.txt claims 10 bytes but unpacks to 100000, and huge.bin
    // claims 2147483647 but holds 1000.
    ASSERT_EQ(Tool(u"python3"_s, { u"-c"_s, python, root + u"/hostile.zip"_s }), u"made"_s);

    const QString entries = Tool(u"unzip"_s, { u"-Z1"_s, root + u"/archive.zip"_s });
    // Must be set before the script runs. It makes unzip's own list, and not the class under test,
    // the source of the names.
    SetScriptGlobal(u"entries"_s, Variant(entries));
    EXPECT_EQ(Run(u"Zip.script"_s),
        u"extracted 4 type Zip missing false\n"
        "no archive true\n"
        "climb false absolute false liar false huge false fine true\n"
        "dropped false\n"_s);
    EXPECT_TRUE(environment.OutputText().contains(u"leaves its folder"_s));

    // Every file entry unzip lists has its size and its bytes.
    const QString listing = Tool(u"unzip"_s, { u"-l"_s, root + u"/archive.zip"_s });
    int files = 0;
    for (const QString& name : entries.split(u'\n')) {
        // zip -r also records the folders, as names ending in a slash. They have no bytes to
        // compare.
        if (name.endsWith(u'/'))
            continue;
        ++files;
        const QString out = root + u"/out/"_s + name;
        const QString size = Tool(u"stat"_s, { u"-c"_s, u"%s"_s, out });
        // The size is anchored at the start of its line, so 5000 cannot match inside 15000. The
        // name is escaped, as its dot would otherwise match any character.
        EXPECT_TRUE(listing.contains(
            QRegularExpression(u"^\\s*"_s + size + u"\\s.*\\s"_s + QRegularExpression::escape(name) + u"$"_s,
                QRegularExpression::MultilineOption)))
            << name.toStdString();
        EXPECT_EQ(Tool(u"sh"_s,
                      { u"-c"_s, u"unzip -p \"$1\" \"$2\" | cmp - \"$3\" && echo same"_s, u"sh"_s,
                          root + u"/archive.zip"_s, name, out }),
            u"same"_s)
            << name.toStdString();
    }
    // a.txt, b.bin, empty.txt and stored.txt. Without this count, an empty listing would pass the
    // loop with nothing checked.
    EXPECT_EQ(files, 4);
    // A refused entry must leave no file at all, not even the part unpacked before a false size
    // came to light.
    for (const char16_t* refused : { u"/h1", u"/h2", u"/h3", u"/h4" })
        EXPECT_FALSE(QFileInfo::exists(root + QString::fromUtf16(refused)));
    EXPECT_EQ(testsupport::ReadFile(root + u"/h5"_s), "fine");
}

// Some Windows tools store "docs\readme.txt": the entry is found under
// either separator, and a stored name that climbs out with '\' is refused.
TEST_F(FileObjects, EntriesStoredWithBackslashesExtractUnderEitherSeparator)
{
    const QString root = Root();
    // Python creates the archive file but not its folder, and this test writes nothing else first.
    ASSERT_TRUE(QDir().mkpath(root));
    // In the raw string Python receives the doubled backslashes and stores single ones. The second
    // name goes down one folder and up two, so it ends above the folder it is unpacked in.
    const QString python = uR"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo('docs\\readme.txt'), b'hello\n')
    z.writestr(zipfile.ZipInfo('docs\\..\\..\\climb.txt'), b'climb')
print('made')
)"_s;
    ASSERT_EQ(Tool(u"python3"_s, { u"-c"_s, python, root + u"/backslash.zip"_s }), u"made"_s);
    std::unique_ptr<CZipArchive> archive = CZipArchive::Open(root + u"/backslash.zip"_s);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->EntryNames(), (QStringList { u"docs\\readme.txt"_s, u"docs\\..\\..\\climb.txt"_s }));
    for (const QString& name : { u"docs\\readme.txt"_s, u"docs/readme.txt"_s }) {
        EXPECT_TRUE(archive->HasEntry(name)) << name.toStdString();
        const QString out = root + u"/readme.txt"_s;
        // Without this, the second spelling could pass on the file the first one left.
        QFile::remove(out);
        const FileResult extracted = archive->ExtractEntry(name, out);
        EXPECT_TRUE(extracted) << name.toStdString() << extracted.message.toStdString();
        EXPECT_EQ(testsupport::ReadFile(out), "hello\n");
    }
    // "docs" is only the beginning of stored names and has no entry of its own.
    EXPECT_FALSE(archive->HasEntry(u"docs"_s));
    // The target lies inside the tree, so the failure has to come from the entry's name.
    EXPECT_FALSE(archive->ExtractEntry(u"docs/../../climb.txt"_s, root + u"/climb.txt"_s));
    EXPECT_FALSE(QFileInfo::exists(root + u"/climb.txt"_s));
}

// The file an entry is unpacked into first is made new, so a link planted
// under a name someone could guess is never written through.
TEST_F(FileObjects, ExtractingAnEntryNeverWritesThroughALinkPlantedBesideTheTarget)
{
    const QString root = Root();
    ASSERT_TRUE(testsupport::WriteFile(root + u"/src/entry.txt"_s, "from the archive\n"));
    ASSERT_EQ(Tool(u"sh"_s,
                  { u"-c"_s, u"cd \"$1/src\" && zip -q ../a.zip entry.txt && echo made"_s, u"sh"_s, root }),
        u"made"_s);
    ASSERT_TRUE(testsupport::WriteFile(root + u"/victim.txt"_s, "keep me\n"));
    const QString target = root + u"/out.txt"_s;
    // Extraction runs in this process, so getpid gives the same number that a name built from the
    // process id would use there.
    const QString planted = target + u".tavelin-unzip-"_s + QString::number(getpid());
    ASSERT_EQ(symlink(QFile::encodeName(root + u"/victim.txt"_s).constData(),
                  QFile::encodeName(planted).constData()),
        0);

    std::unique_ptr<CZipArchive> archive = CZipArchive::Open(root + u"/a.zip"_s);
    ASSERT_TRUE(archive);
    EXPECT_TRUE(archive->ExtractEntry(u"entry.txt"_s, target));
    EXPECT_EQ(testsupport::ReadFile(root + u"/victim.txt"_s), "keep me\n");
    // Reading the target would follow a link, so the content check alone could not tell a new file
    // from the planted link moved into place.
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(testsupport::ReadFile(target), "from the archive\n");
}

// A rename cannot cross file systems, so such a move has to copy and then delete. Both the
// existing target and the source must survive the refusal.
TEST_F(FileObjects, AMoveOntoAnExistingTargetOnAnotherFileSystemLeavesBothAsTheyWere)
{
    // A file system of the test's own: the machine's shared-memory one is not
    // mounted everywhere (a chroot has none).
    testsupport::SmallDisk other;
    if (!other.Mounted())
        GTEST_SKIP() << other.SkipReason().toStdString();
    struct stat here {
    }, there {};
    ASSERT_EQ(stat(QFile::encodeName(m_dir.path()).constData(), &here), 0);
    ASSERT_EQ(stat(QFile::encodeName(other.Path()).constData(), &there), 0);
    // On a single file system a plain rename would do, and the path this test is for would never
    // run.
    ASSERT_NE(here.st_dev, there.st_dev) << "the test needs two file systems";

    const QString root = Root();
    ASSERT_TRUE(testsupport::WriteFile(root + u"/source.txt"_s, "source\n"));
    ASSERT_TRUE(testsupport::WriteFile(root + u"/folder/inner.txt"_s, "inner\n"));
    ASSERT_TRUE(testsupport::WriteFile(other.FilePath(u"target.txt"_s), "keep me\n"));
    ASSERT_TRUE(testsupport::WriteFile(other.FilePath(u"folder/kept.txt"_s), "kept\n"));

    // One case is a file and one a folder. For the folder, targetFile names a file inside the
    // existing target, which shows that nothing was merged into it or cleared.
    const struct {
        QString source;
        QString target;
        QByteArray targetFile;
        QByteArray kept;
    } cases[] = {
        { root + u"/source.txt"_s, other.FilePath(u"target.txt"_s), "target.txt", "keep me\n" },
        { root + u"/folder"_s, other.FilePath(u"folder"_s), "folder/kept.txt", "kept\n" },
    };
    for (const auto& move : cases) {
        EXPECT_FALSE(MovePath(move.source, move.target)) << move.target.toStdString();
        EXPECT_EQ(testsupport::ReadFile(other.FilePath(QString::fromUtf8(move.targetFile))), move.kept);
        EXPECT_TRUE(PathEntryExists(move.source));
    }
}

// A copy placed inside its own source could be met again by the walk that makes it, and so grow
// without end.
TEST_F(FileObjects, AFolderIsNeverCopiedIntoItself)
{
    const QString root = Root();
    ASSERT_TRUE(testsupport::WriteFile(root + u"/dir/sub/f.txt"_s, "f\n"));
    ASSERT_TRUE(CreateSymbolicLink(root + u"/alias"_s, root + u"/dir"_s));
    // The last target reaches the folder through the link. Its text does not begin with the source
    // path, so comparing the strings would not notice it.
    for (const QString& target :
        { root + u"/dir/copy"_s, root + u"/dir/sub/copy"_s, root + u"/alias/copy"_s }) {
        EXPECT_FALSE(CopyPath(root + u"/dir"_s, target, ExistingTarget::Refuse)) << target.toStdString();
        EXPECT_FALSE(PathEntryExists(target)) << target.toStdString();
    }
    // find prints dir, sub and f.txt. Trimming removes the last newline, so three entries leave
    // two.
    EXPECT_EQ(Tool(u"find"_s, { root + u"/dir"_s }).count(u'\n'), 2);
}

TEST_F(FileObjects, ReplacingThroughALinkWritesTheFileItNamesAndKeepsTheLink)
{
    const QString root = Root();
    ASSERT_TRUE(testsupport::WriteFile(root + u"/new.txt"_s, "new\n"));
    ASSERT_TRUE(testsupport::WriteFile(root + u"/real/old.txt"_s, "old\n"));
    ASSERT_TRUE(CreateSymbolicLink(root + u"/link.txt"_s, root + u"/real/old.txt"_s));

    ASSERT_TRUE(CopyPath(root + u"/new.txt"_s, root + u"/link.txt"_s, ExistingTarget::Replace));
    // readlink shows the link's own text, which proves that the link was not replaced by a regular
    // file of the same name.
    EXPECT_EQ(Tool(u"readlink"_s, { root + u"/link.txt"_s }), root + u"/real/old.txt"_s);
    EXPECT_EQ(testsupport::ReadFile(root + u"/real/old.txt"_s), "new\n");
    EXPECT_EQ(Tool(u"ls"_s, { root + u"/real"_s }), u"old.txt"_s) << "no copy is left beside it";
}
