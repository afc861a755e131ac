// The class file reader on what javac 17 writes and on what the JDK ships,
// checked against javap, and on bytes that are cut short or lie.

#include "java/classes/JavaClassFile.h"

#include "JavaTestSupport.h"
#include "java/classes/ClassArchive.h"
#include "java/classes/JdkLocation.h"
#include "java/parser/JavaModifiers.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::FixturePath;
using testsupport::ReadFile;

namespace {

// The fixture classes, compiled once for the whole suite.
class JavaClassFiles : public ::testing::Test {
protected:
    // Fills three places in one folder: the sample classes, a module with its module-info below
    // "module", and below "bare" a Kind compiled with -g:none, which leaves out the source file
    // name. After a failure the later steps are skipped and SetUp fails each test.
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        const QString sources = FixturePath(u"java/classes/sample/"_s);
        compiled = javatest::Compile({ sources + u"Shapes.java"_s, sources + u"Kind.java"_s,
                                         sources + u"Named.java"_s, sources + u"Point.java"_s },
            folder->path());
        const QString module = FixturePath(u"java/module/"_s);
        compiled = compiled
            && javatest::Compile({ module + u"module-info.java"_s, module + u"sample/Api.java"_s },
                folder->path() + u"/module"_s);
        compiled = compiled
            && javatest::Compile({ sources + u"Kind.java"_s }, folder->path() + u"/bare"_s, { u"-g:none"_s });
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(compiled); }

    // Loads a class given by its path in the shared folder. It returns a value, so it can only use
    // EXPECT: after a failure the test goes on with a reader that did not load.
    static CJavaClassFile Load(const QString& relative)
    {
        CJavaClassFile classFile;
        EXPECT_TRUE(classFile.ReadFile(folder->filePath(relative))) << relative.toStdString();
        return classFile;
    }

    static inline QTemporaryDir* folder = nullptr;
    static inline bool compiled = false;
};

TEST_F(JavaClassFiles, EveryClassJavacWritesLoadsWithTheMembersJavapLists)
{
    const QStringList files = javatest::ClassFilesUnder(folder->path() + u"/sample"_s);
    // Four sources give at least six class files, as Shapes also yields Shapes$Inner and Shapes$1.
    ASSERT_GE(files.size(), 6);
    QStringList names;
    std::map<QString, QStringList> ours;
    for (const QString& file : files) {
        CJavaClassFile classFile;
        ASSERT_TRUE(classFile.ReadFile(file)) << file.toStdString();
        names << classFile.GetClassName();
        ours[classFile.GetClassName()] = javatest::ReaderMembers(classFile);
    }
    const std::map<QString, QStringList> theirs = javatest::JavapMembers(names, folder->path());
    // Both maps go from class name to member list, so a class that only one side knows fails the
    // test just as a differing member does.
    EXPECT_EQ(ours, theirs);

    CJavaClassFile module;
    // The module descriptor is no ordinary class and lies outside the sample folder, so the loop
    // above does not meet it.
    ASSERT_TRUE(module.ReadFile(folder->filePath(u"module/module-info.class"_s)));
    EXPECT_EQ(module.GetClassName(), u"module-info"_s);
}

TEST_F(JavaClassFiles, AnswersTheNamesOfAClass)
{
    const CJavaClassFile shapes = Load(u"sample/Shapes.class"_s);
    EXPECT_EQ(shapes.GetClassName(), u"sample.Shapes"_s);
    EXPECT_EQ(shapes.GetClassPathName(), u"sample/Shapes"_s);
    EXPECT_EQ(shapes.GetPackageName(), u"sample"_s);
    EXPECT_EQ(shapes.GetSuperClassName(), u"java.lang.Object"_s);
    EXPECT_EQ(
        shapes.GetInterfaceNames(), (QStringList { u"java.lang.Comparable"_s, u"java.io.Serializable"_s }));
    EXPECT_EQ(shapes.GetSourceFileName(), u"Shapes.java"_s);
    // For a field the answer is its type, for a method such as compareTo its return type. Names
    // are matched with their case, so "Count" finds nothing.
    EXPECT_EQ(shapes.GetMemberType(u"BIG"_s), u"long"_s);
    EXPECT_EQ(shapes.GetMemberType(u"grid"_s), u"java.lang.String[][]"_s);
    EXPECT_EQ(shapes.GetMemberType(u"runner"_s), u"java.lang.Runnable"_s);
    EXPECT_EQ(shapes.GetMemberType(u"compareTo"_s), u"int"_s);
    EXPECT_EQ(shapes.GetMemberType(u"Count"_s), std::nullopt);

    // This copy was compiled with -g:none, so it names no source file, and the answer is nullopt,
    // not an empty string.
    EXPECT_EQ(Load(u"bare/sample/Kind.class"_s).GetSourceFileName(), std::nullopt);
    EXPECT_EQ(Load(u"sample/Point.class"_s).GetSuperClassName(), u"java.lang.Record"_s);
}

TEST_F(JavaClassFiles, FindsTheClassThatHoldsCodeForALine)
{
    // The three classes come from one source file, but each class file has line numbers only for
    // its own code. A line inside a nested class is therefore unknown to Shapes and must be asked
    // of the nested class.
    const CJavaClassFile shapes = Load(u"sample/Shapes.class"_s);
    const CJavaClassFile inner = Load(u"sample/Shapes$Inner.class"_s);
    const CJavaClassFile anonymous = Load(u"sample/Shapes$1.class"_s);
    // Line 26 is indexOf's return; 55 is inside Inner.total; 41 inside the anonymous run().
    EXPECT_EQ(shapes.FindClassForLine(26), u"sample.Shapes"_s);
    EXPECT_EQ(shapes.FindClassForLine(55), std::nullopt);
    EXPECT_EQ(inner.FindClassForLine(55), u"sample.Shapes$Inner"_s);
    EXPECT_EQ(anonymous.FindClassForLine(41), u"sample.Shapes$1"_s);
    EXPECT_EQ(shapes.FindClassForLine(41), std::nullopt);
}

TEST_F(JavaClassFiles, ListsMembersForCompletionWithTheirFilters)
{
    // The filter's first value gives the flags to let in and the second those to leave out; the
    // three switches that may follow choose fields, methods and constructors.
    const CJavaClassFile shapes = Load(u"sample/Shapes.class"_s);
    const std::vector<CJavaMemberToken> all
        = shapes.ListMembers(u"sample.Shapes"_s, { JavaModifier::Public, 0 });
    // Tokens are compared whole, so the text, the kind and the flags must all agree.
    const auto has = [&all](const CJavaMemberToken& token) {
        return std::find(all.begin(), all.end(), token) != all.end();
    };
    // The superclass comes first in the list. Its text starts with a space, as the interface's
    // does.
    EXPECT_EQ(all.front(), (CJavaMemberToken { u" superclass java.lang.Object"_s, u"super"_s, 4 }));
    EXPECT_TRUE(has({ u" interface java.io.Serializable"_s, u"super"_s, 4 }));
    EXPECT_TRUE(has({ u"BIG : long"_s, u"field"_s, 0x24 }));
    // A member without any flags passes the Public filter, as packageCount does; count, with flags
    // 0x8, does not.
    EXPECT_TRUE(has({ u"packageCount : int"_s, u"field"_s, 0 }));
    EXPECT_FALSE(has({ u"count : int"_s, u"field"_s, 0x8 }));
    EXPECT_TRUE(has({ u"indexOf(int, int) : int"_s, u"method"_s, 4 }));
    EXPECT_TRUE(has({ u"Shapes()"_s, u"constructor"_s, 4 }));
    EXPECT_TRUE(has({ u"Shapes(int, java.lang.String, byte[])"_s, u"constructor"_s, 0 }));

    // Fields only, with a wide mask that lets count in, while name is dropped by the exclusion of
    // private members.
    const std::vector<CJavaMemberToken> noPrivate
        = shapes.ListMembers(u"sample.Shapes"_s, { 0x3f, JavaModifier::Private, true, false, false });
    for (const CJavaMemberToken& token : noPrivate)
        EXPECT_NE(token.m_text, u"name : java.lang.String"_s);
    EXPECT_NE(
        std::find(noPrivate.begin(), noPrivate.end(), CJavaMemberToken { u"count : int"_s, u"field"_s, 8 }),
        noPrivate.end());

    // Constructors only. An interface declares none in Java, yet the list gives one public Named()
    // without parameters.
    const std::vector<CJavaMemberToken> interfaceConstructors
        = Load(u"sample/Named.class"_s).ListMembers(u"sample.Named"_s, { 0x3f, 0, false, false, true });
    EXPECT_EQ(
        interfaceConstructors, (std::vector<CJavaMemberToken> { { u"Named()"_s, u"constructor"_s, 4 } }));
}

// Each leading "[" becomes a "[]" behind the type. For a method descriptor JavaTypeName gives the
// return type, and an empty string for void, so "(I)[J" is "long[]" and "(I)V" is "".
TEST(JavaTypeNames, TurnDescriptorsIntoJavaText)
{
    EXPECT_EQ(JavaTypeName("[[Ljava/lang/String;"), u"java.lang.String[][]"_s);
    EXPECT_EQ(JavaTypeName("(I)V"), QString());
    EXPECT_EQ(JavaTypeName("(I)[J"), u"long[]"_s);
    // A missing final semicolon is tolerated: the name runs to the end of the text.
    EXPECT_EQ(JavaTypeName("Ljava/util/Map"), u"java.util.Map"_s);
    EXPECT_EQ(
        JavaSignatureText("(ILjava/lang/String;[B)V", false), u"(int, java.lang.String, byte[]) : void"_s);
    // With the second argument true the return type is left off.
    EXPECT_EQ(JavaSignatureText("(ILjava/lang/String;[B)V", true), u"(int, java.lang.String, byte[])"_s);
    EXPECT_EQ(JavaSignatureText("()[[Z", false), u"() : boolean[][]"_s);
    // A descriptor that breaks off gives what could be read, without a closing bracket.
    EXPECT_EQ(JavaSignatureText("(Ljava/lang/", false), u"(java.lang."_s);
}

// Class files hold names in Java's modified UTF-8: a character outside the
// Basic Multilingual Plane is two three-byte surrogates, not one four-byte
// sequence.
TEST(JavaClassFile, NamesOutsideTheBasicPlaneReadAsJavacWroteThem)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(u"Names.java"_s);
    ASSERT_TRUE(testsupport::WriteFile(source,
        u"package p;\npublic class Names {\n  public int \U0001D4B3count;\n"
        "  public Inner\U0001D49C make() { return null; }\n  public static class Inner\U0001D49C {}\n}\n"_s
            .toUtf8()));
    // The source is written as UTF-8, and javac is told so, since its default encoding can depend
    // on the platform's settings.
    ASSERT_TRUE(javatest::Compile({ source }, folder.path(), { u"-encoding"_s, u"UTF-8"_s }));
    CJavaClassFile names;
    ASSERT_TRUE(names.ReadFile(folder.filePath(u"p/Names.class"_s)));
    // In a QString this first character is a pair of UTF-16 surrogates, so the match needs both
    // three-byte sequences decoded to the two halves of one character.
    EXPECT_EQ(names.GetMemberType(u"\U0001D4B3count"_s), u"int"_s);
    // The same decoding must work for a class name inside a method's descriptor.
    EXPECT_EQ(names.GetMemberType(u"make"_s), u"p.Names$Inner\U0001D49C"_s);
    const std::vector<CJavaMemberToken> members
        = names.ListMembers(u"p.Names"_s, { JavaModifier::Public, 0, true, true, false });
    EXPECT_NE(std::find(members.begin(), members.end(),
                  CJavaMemberToken { u"\U0001D4B3count : int"_s, u"field"_s, 4 }),
        members.end());
    EXPECT_NE(std::find(members.begin(), members.end(),
                  CJavaMemberToken { u"make() : p.Names$Inner\U0001D49C"_s, u"method"_s, 4 }),
        members.end());
}

TEST_F(JavaClassFiles, BytesThatAreCutShortOrLieLeaveTheClassUnloaded)
{
    const QByteArray bytes = ReadFile(folder->filePath(u"sample/Shapes.class"_s));
    ASSERT_GT(bytes.size(), 100);
    // Tries each prefix, from no bytes at all to one byte short of the whole. A failed read must
    // leave nothing half loaded: no class name and no members, not even a superclass entry.
    for (qsizetype cut = 0; cut < bytes.size(); ++cut) {
        CJavaClassFile classFile;
        EXPECT_FALSE(classFile.Read(QByteArrayView(bytes).first(cut))) << cut;
        EXPECT_TRUE(classFile.GetClassName().isEmpty());
        EXPECT_TRUE(classFile.ListMembers(u"a.B"_s, { 0x3f, 0 }).empty());
    }

    // Overwrites bytes in place, so the length stays as it was and only the value is wrong.
    const auto withBytes = [&bytes](qsizetype at, QByteArray replacement) {
        QByteArray changed = bytes;
        changed.replace(at, replacement.size(), replacement);
        return changed;
    };
    // In a class file the magic number is at offset 0, the two-byte count of constants at 8 and
    // the tag of the first constant at 10. The zero bytes need their explicit length, as a string
    // literal would end at the first of them.
    const QByteArray damaged[] = {
        withBytes(0, "\xCA\xFE\xBA\xBF"), withBytes(8, QByteArray("\x00\x00", 2)), // no constants
        withBytes(8, "\xFF\xFF"), // more constants than bytes
        withBytes(10, "\x63"), // an unknown constant tag
        withBytes(10, "\x0E"), // tag 14 was never given a size
    };
    for (const QByteArray& bad : damaged) {
        CJavaClassFile classFile;
        EXPECT_FALSE(classFile.Read(bad));
        EXPECT_EQ(classFile.GetMemberType(u"BIG"_s), std::nullopt);
    }
}

TEST(JavaClassFile, ConstantIndexesOutsideThePoolFindNothing)
{
    // A minimal class whose this, super and interface indexes point past its
    // one-entry pool, with a field whose name index is out of range.
    const QByteArray bytes = testsupport::Bytes({ 0xCA, 0xFE, 0xBA, 0xBE, 0, 0, 0, 61, 0, 1, // no constants
        0, 0x21, 0, 9, 0xFF, 0xFF, 0, 1, 0, 5, // flags, this, super, one interface
        0, 1, 0, 1, 0, 7, 0, 8, 0, 0, // one field
        0, 0, 0, 0 });
    CJavaClassFile classFile;
    ASSERT_TRUE(classFile.Read(bytes));
    EXPECT_TRUE(classFile.GetClassName().isEmpty());
    EXPECT_TRUE(classFile.GetSuperClassName().isEmpty());
    EXPECT_TRUE(classFile.GetInterfaceNames().isEmpty());
    EXPECT_EQ(classFile.GetMemberType(u"x"_s), std::nullopt);
    // A class that loaded gives one entry here even so, unlike the empty list of a class that did
    // not load.
    EXPECT_EQ(classFile.ListMembers(u"X"_s, { 0x3f, 0 }).size(), 1u);
}

// Every class of the JDK's base module loads; a sample of them has exactly
// the members javap gives.
TEST(JavaClassFile, ReadsEveryClassOfTheBaseModuleAsJavapDoes)
{
    const QStringList archives = PlatformClassArchives();
    ASSERT_FALSE(archives.isEmpty()) << "no JDK with modules";
    ASSERT_TRUE(archives.first().endsWith(u"/java.base.jmod"_s));
    // Load hands this test an archive of its own, where GetClassArchive would give a shared one.
    const std::unique_ptr<CClassArchive> base = CClassArchive::Load(archives.first());
    ASSERT_TRUE(base);
    QStringList entries = base->EntryNames();
    // Sorting makes the sample the same from run to run on the same JDK.
    entries.sort();
    int classes = 0;
    QStringList sample;
    std::map<QString, QStringList> ours;
    for (const QString& entry : std::as_const(entries)) {
        if (!entry.endsWith(u".class"_s))
            continue;
        const std::optional<QByteArray> bytes = base->ReadEntry(entry);
        ASSERT_TRUE(bytes) << entry.toStdString();
        CJavaClassFile classFile;
        ASSERT_TRUE(classFile.Read(*bytes)) << entry.toStdString();
        // One class in 60, and module-info's name is no class name javap takes.
        if (++classes % 60 == 0 && entry != u"module-info.class") {
            sample << classFile.GetClassName();
            ours[classFile.GetClassName()] = javatest::ReaderMembers(classFile);
        }
    }
    // Without a lower bound, an archive with few or no classes would pass by comparing two nearly
    // empty maps.
    EXPECT_GT(classes, 5000);
    EXPECT_EQ(ours, javatest::JavapMembers(sample));
}

TEST(JavaClassFile, ListsTheMembersOfObject)
{
    const QStringList archives = PlatformClassArchives();
    ASSERT_FALSE(archives.isEmpty());
    const std::shared_ptr<const CClassArchive> base = GetClassArchive(archives.first());
    ASSERT_TRUE(base);
    const std::optional<QByteArray> bytes = base->ReadEntry(u"java/lang/Object.class"_s);
    ASSERT_TRUE(bytes);
    CJavaClassFile object;
    ASSERT_TRUE(object.Read(*bytes));
    const std::vector<CJavaMemberToken> members
        = object.ListMembers(u"java.lang.Object"_s, { JavaModifier::Public, 0 });
    ASSERT_FALSE(members.empty());
    // Object has no superclass and no interfaces, so the entries that other classes start with
    // must be missing here.
    for (const CJavaMemberToken& token : members)
        EXPECT_NE(token.m_type, u"super"_s);
    const auto has = [&members](const CJavaMemberToken& token) {
        return std::find(members.begin(), members.end(), token) != members.end();
    };
    EXPECT_TRUE(has({ u"Object()"_s, u"constructor"_s, 4 }));
    EXPECT_TRUE(has({ u"equals(java.lang.Object) : boolean"_s, u"method"_s, 4 }));
    EXPECT_TRUE(has({ u"wait(long, int) : void"_s, u"method"_s, 4 }));
}

} // namespace
