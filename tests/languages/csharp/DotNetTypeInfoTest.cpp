/*
 * Checks what CDotNetTypeInfo says about .NET types against Mono itself, and how it behaves when
 * files, the helper or Mono are unusable. Most tests ask one object a series of questions, because
 * an assembly it has loaded stays known until Reload. C# fixtures are compiled into temporary
 * folders that go away with the test. The last test needs no Mono: it feeds raw answer lines
 * straight to the functions that read them.
 */
#include "languages/csharp/DotNetTypeInfo.h"

#include "CSharpTestSupport.h"
#include "MonoTools.h"
#include "languages/csharp/DotNetAnswers.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Holds the bits 0x04, 0x08, 0x10 and 0x20, the ones from which the masks of the reflection test
// are made.
constexpr unsigned Everything = 0x3C;

// Four fields parted by tabs, to be compared as text with the oracle's output. The attributes are
// written in decimal, so 0x0C reads 12.
QString Line(const QString& type, const DotNetMember& member)
{
    return type + u'\t' + member.kind + u'\t' + member.text + u'\t' + QString::number(member.attributes);
}

// Fixes the five flags so that tests vary only the two masks. The list starts empty, so a query
// that finds nothing gives an empty answer.
std::vector<DotNetMember> Members(
    CDotNetTypeInfo& info, const QString& type, unsigned include = Everything, unsigned exclude = 0)
{
    std::vector<DotNetMember> members;
    info.ListMembers(type, include, exclude, true, true, true, false, false, members);
    return members;
}

// ASSERT_TRUE returns from the function it stands in, which must return void. A failure here
// leaves only this helper, and the calling test goes on. The file is closed on return, so its
// bytes are written out before anyone opens it.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives no bytes, which the caller's check of the size then catches.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points the helper at a library that does not exist while it lives.
class CHiddenMono {
public:
    CHiddenMono() { qputenv("TAVELIN_MONO_LIBRARY", "/nonexistent/libmono-2.0.so.1"); }
    ~CHiddenMono()
    {
        // A null value means the variable was not set, so it is removed again. A value that was
        // set, even to nothing, is put back.
        if (m_before.isNull())
            qunsetenv("TAVELIN_MONO_LIBRARY");
        else
            qputenv("TAVELIN_MONO_LIBRARY", m_before);
    }

private:
    // Member initialisers run before the constructor's body, so this reads the old value before
    // the body overwrites it.
    const QByteArray m_before = qgetenv("TAVELIN_MONO_LIBRARY");
};

} // namespace

// The member lists of a sample of class library types read as Mono's own
// reflection reads them, for several masks.
TEST(DotNetTypeInfo, ListsMembersAsMonosReflectionDoes)
{
    TAVELIN_REQUIRE_MONO();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString oracle = folder.filePath(u"ListMembersOracle.exe"_s);
    CompileWithMcs({ CSharpFixture(u"ListMembersOracle.cs"_s) }, oracle);
    const QStringList types = { u"System.String"_s, u"System.Object"_s, u"System.Collections.ArrayList"_s,
        u"System.Text.StringBuilder"_s, u"System.IO.Stream"_s, u"System.AppDomain"_s, u"System.DateTime"_s,
        u"System.Console"_s, u"System.Exception"_s };
    CDotNetTypeInfo info;
    // Each pair is an include mask followed by an exclude mask. They overlap in { Everything, 0x10
    // }, where a bit is both asked for and ruled out.
    const std::pair<unsigned, unsigned> masks[]
        = { { 0x0C, 0 }, { Everything, 0x10 }, { 0x24, 0x08 }, { 0x10, 0x20 } };
    for (const auto& [include, exclude] : masks) {
        // The oracle takes the masks in decimal, 0x3C as 60, followed by the type names. The loop
        // below asks in the same order, since the two lists are compared line by line.
        const QString expected = RunTool(
            u"mono"_s, QStringList { oracle, QString::number(include), QString::number(exclude) } + types);
        QStringList listed;
        for (const QString& type : types) {
            for (const DotNetMember& member : Members(info, type, include, exclude))
                listed.append(Line(type, member));
        }
        // Skipping empty parts drops the piece after the last line break of the output.
        EXPECT_EQ(listed, expected.split(u'\n', Qt::SkipEmptyParts)) << include << " " << exclude;
    }
    // Two fixed entries back up the comparison, which two equally empty lists would pass as well.
    // The superclass entry has to come last, and its text begins with a blank.
    const std::vector<DotNetMember> strings = Members(info, u"System.String"_s, 0x0C);
    EXPECT_NE(std::find(strings.begin(), strings.end(),
                  DotNetMember { u"method"_s, u"Substring(Int32 startIndex) : String"_s, 0x0C }),
        strings.end());
    EXPECT_EQ(strings.back(), (DotNetMember { u"super"_s, u" superclass System.Object"_s, 4 }));
}

TEST(DotNetTypeInfo, KnowsTypesByFullNameAndStartsOverOnReload)
{
    TAVELIN_REQUIRE_MONO();
    CDotNetTypeInfo info;
    EXPECT_TRUE(info.HasType(u"System.String"_s));
    EXPECT_FALSE(info.HasType(u"String"_s));
    // Not known yet, because System.Xml is loaded only by the next line. Loading it a second time
    // must succeed too.
    EXPECT_FALSE(info.HasType(u"System.Xml.XmlDocument"_s));
    EXPECT_TRUE(info.LoadAssembly(u"System.Xml"_s));
    EXPECT_TRUE(info.LoadAssembly(u"System.Xml"_s));
    EXPECT_TRUE(info.HasType(u"System.Xml.XmlDocument"_s));
    EXPECT_FALSE(info.LoadAssembly(u"No.Such.Assembly"_s));
    // Answers come as lines with fields parted by tabs, so a name holding a line break and a tab
    // must not be read as a second question about System.String.
    EXPECT_FALSE(info.HasType(u"System.String\nhas\tSystem.String"_s));
    EXPECT_TRUE(Members(info, u"No.Such.Type"_s).empty());
    // Reload drops the assemblies loaded by hand: the System.Xml type is unknown again, while
    // System.String is still found.
    info.Reload();
    EXPECT_FALSE(info.HasType(u"System.Xml.XmlDocument"_s));
    EXPECT_TRUE(info.HasType(u"System.String"_s));
}

// An assembly given by path is read for its metadata: its types and members
// are listed and none of its code runs.
TEST(DotNetTypeInfo, ReadsAnAssemblyFileWithoutRunningItsCode)
{
    TAVELIN_REQUIRE_MONO();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString assembly = folder.filePath(u"ProbeTarget.dll"_s);
    CompileWithMcs({ CSharpFixture(u"ProbeTarget.cs"_s) }, assembly);
    const QString marker = folder.filePath(u"ran"_s);
    // Set before the object exists, because a child process receives its environment when it
    // starts. Only EXPECT checks stand between here and the line that unsets it, so that line is
    // reached even when one fails.
    qputenv("PROBE_MARKER", marker.toUtf8());
    CDotNetTypeInfo info;
    EXPECT_TRUE(info.LoadAssembly(assembly));
    EXPECT_TRUE(info.HasType(u"Probe.Target"_s));
    const std::vector<DotNetMember> members = Members(info, u"Probe.Target"_s);
    qunsetenv("PROBE_MARKER");
    EXPECT_NE(std::find(members.begin(), members.end(),
                  DotNetMember { u"method"_s, u"Run(String path) : String"_s, 0x0C }),
        members.end());
    EXPECT_NE(std::find(members.begin(), members.end(),
                  DotNetMember { u"field"_s, u"Marker : System.Int32"_s, 0x2C }),
        members.end());
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(DotNetTypeInfo, RefusesWhatIsNoAssemblyAndKeepsAnswering)
{
    TAVELIN_REQUIRE_MONO();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString assembly = folder.filePath(u"Probe.dll"_s);
    CompileWithMcs({ CSharpFixture(u"ProbeTarget.cs"_s) }, assembly);
    const QByteArray image = ReadFile(assembly);
    // Shows that the file was read, and that the damage from byte 512 on and the cut at 512 bytes
    // both fall inside it.
    ASSERT_GT(image.size(), 1024);
    QByteArray hostile = image;
    // Overwrites bytes 512, 519, 526 and so on. The first 512 bytes stay whole, so the file still
    // begins as an assembly does.
    for (qsizetype i = 0x200; i < hostile.size(); i += 7)
        hostile[i] = char(0xFF);
    const QString text = folder.filePath(u"notes.txt"_s);
    WriteFile(text, "not an assembly\n");
    const QString empty = folder.filePath(u"empty.dll"_s);
    WriteFile(empty, {});
    const QString truncated = folder.filePath(u"truncated.dll"_s);
    WriteFile(truncated, image.left(image.size() / 2));
    const QString damaged = folder.filePath(u"hostile.dll"_s);
    WriteFile(damaged, hostile);
    const QString huge = folder.filePath(u"huge.dll"_s);
    WriteFile(huge, image.left(512));
    // Stretches the file to 2 GiB; the added part reads as zeros. The cast comes before the shift
    // because 2 << 30 does not fit a 32-bit int.
    ASSERT_EQ(::truncate(QFile::encodeName(huge).constData(), off_t(2) << 30), 0);

    CDotNetTypeInfo info;
    // One object is given all the bad paths, the folder itself among them, so the query after the
    // loop shows that no refusal left it unable to answer.
    for (const QString& path : { folder.path(), text, empty, truncated, damaged, huge })
        EXPECT_FALSE(info.LoadAssembly(path)) << path.toStdString();
    EXPECT_TRUE(info.HasType(u"System.String"_s));
}

// Reload ends the helper that queries of other threads are reading from;
// the lock keeps each query whole, so every answer stays right.
TEST(DotNetTypeInfo, ReloadWhileAnotherThreadQueries)
{
    TAVELIN_REQUIRE_MONO();
    CDotNetTypeInfo info;
    ASSERT_TRUE(info.HasType(u"System.String"_s));
    std::atomic<bool> done { false };
    std::atomic<int> wrong { 0 };
    std::atomic<int> asked { 0 };
    std::thread reader([&] {
        while (!done) {
            // An empty member list counts as wrong too, so a query cut off by a reload cannot pass
            // for an answer.
            if (!info.HasType(u"System.String"_s) || Members(info, u"System.Object"_s).empty())
                ++wrong;
            ++asked;
        }
    });
    for (int i = 0; i < 3; ++i) {
        // Waits until 2, 4 and then 6 rounds are done, so the reader is at work before the first
        // reload and completes further rounds between the later ones.
        while (asked < 2 * (i + 1))
            std::this_thread::yield();
        info.Reload();
    }
    // Has to come before join, since the reader's loop ends only when it sees this flag.
    done = true;
    reader.join();
    EXPECT_EQ(wrong, 0);
}

TEST(DotNetTypeInfo, WithoutMonoEveryQueryAnswersNo)
{
    {
        // Declared before the object, so the variable is changed before the object is created and
        // restored only after it is destroyed. The inner block ends both before the next part,
        // which tests a helper path that does not exist.
        const CHiddenMono hidden;
        CDotNetTypeInfo info;
        EXPECT_FALSE(info.HasRuntime());
        EXPECT_FALSE(info.HasType(u"System.String"_s));
        EXPECT_FALSE(info.LoadAssembly(u"System.Xml"_s));
        EXPECT_TRUE(Members(info, u"System.String"_s).empty());
    }
    CDotNetTypeInfo withoutHelper(u"/nonexistent/tavelin-dotnet-info"_s);
    EXPECT_FALSE(withoutHelper.HasType(u"System.String"_s));
    EXPECT_TRUE(Members(withoutHelper, u"System.String"_s).empty());
}

TEST(DotNetTypeInfo, TheProgramsInstanceIsTheOneCreated)
{
    // Null before an instance is created and again after it is destroyed, so the pointer never
    // outlives the object it names.
    EXPECT_EQ(DotNetTypeInfo(), nullptr);
    {
        const std::unique_ptr<CDotNetTypeInfo> info = CreateDotNetTypeInfo();
        EXPECT_EQ(DotNetTypeInfo(), info.get());
    }
    EXPECT_EQ(DotNetTypeInfo(), nullptr);
}

// The helper's answer lines are outside data: lines of any shape are
// skipped, or read as far as they go, and never taken for another member.
TEST(DotNetAnswers, LinesOfAnyShapeAreReadAsFarAsTheyGo)
{
    // The fourth row is well formed except for its two numbers, and must be skipped for them. The
    // last row starts with an empty field, so its "base" stands in the wrong place and must not
    // count as a superclass.
    const QList<QByteArray> lines = {
        "",
        "m",
        "m\t4\t6",
        "m\tx\ty\tInt32 odd\t0",
        "m\t4\t6\tInt32 count\t0",
        "m\t8\t6\tNoBlank\t0",
        "m\t8\t6\tVoid Open(\t1\tSystem.String",
        "m\t1\t6\tVoid .ctor(Char[])\t2\tSystem.Char[]\tvalue\tSystem.Int32",
        "base\t",
        "\tbase\tNot.This",
    };
    std::vector<DotNetMember> members;
    AppendAnsweredMembers(lines, u"Name.Space.T"_s, { 0x0FFF, 0, true, true, true, false, false }, members);
    // "Void Open(" keeps its name up to the parenthesis and loses its parameter, which has a type
    // but no name. The constructor takes its name from the end of Name.Space.T and keeps one of
    // the two parameters it announces, for the same reason. "NoBlank" has no blank to part type
    // from name, so its type stays empty.
    const std::vector<DotNetMember> expected = {
        { u"field"_s, u"count : Int32"_s, 0x0C },
        { u"method"_s, u"NoBlank() : "_s, 0x0C },
        { u"method"_s, u"Open() : Void"_s, 0x0C },
        { u"constructor"_s, u"T(Char[] value)"_s, 0x0C },
        { u"super"_s, u" superclass "_s, 0x04 },
    };
    EXPECT_EQ(members, expected);
    EXPECT_EQ(AnsweredMemberType(lines, u"count"_s), u"Int32"_s);
    // The line for "odd" was skipped and "NoBlank" has no type, so both give an empty text. Qt
    // compares a null string equal to an empty one, so either passes.
    EXPECT_EQ(AnsweredMemberType(lines, u"odd"_s), QString());
    EXPECT_EQ(AnsweredMemberType(lines, u"NoBlank"_s), QString());
}
