// The completion lookups against the JDK's own tools: members of JDK
// classes as javap lists them, members of fixture sources, types of name
// chains before a caret, and the class that holds a line as javap's line
// tables say.

#include "java/lookup/JavaCompletion.h"

#include "../JavaTestSupport.h"
#include "java/classes/ExtraClassPaths.h"
#include "java/classes/JdkLocation.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Runs the lookups on editor texts, files and class paths made for each test and compares the
// results as short strings. Sources go into a temporary folder, are compiled or packed where a
// class file is needed, and the lookup is then asked about them. TokenTexts flattens a member list
// and Answer flattens a type answer, so a failed comparison prints readable text. TypeAtEnd places
// the caret at the end of a snippet. Where a JDK class or a line table is checked, the expected
// values come from running javap, so they follow the JDK in use.
constexpr int AllModifiers = 0x4 | 0x8 | 0x10 | 0x20;
// The bits pick kinds of members: 0x1 alone gives fields, as in the query for q.Extra below, and
// 0x1 | 0x2 gives fields and methods.
constexpr int AllMembers = 0x1 | 0x2 | 0x4 | 0x8 | 0x10;

// An absent answer and an empty list both give no texts here, so a test that must tell them apart
// compares GetClassMembers itself with std::nullopt. Entries of type "super" are dropped unless
// asked for.
QStringList TokenTexts(const std::optional<std::vector<CJavaMemberToken>>& members, bool withSupers = false)
{
    QStringList texts;
    for (const CJavaMemberToken& member : members.value_or(std::vector<CJavaMemberToken>()))
        if (withSupers || member.m_type != u"super")
            texts << member.m_text;
    return texts;
}

// "key|kind" of an answer, "" for none.
QString Answer(const std::optional<CJavaTypeAnswer>& answer)
{
    // An absent answer gives "", while an error answer still has a key and a kind, such as "No
    // variable found to lookup.|error".
    return answer ? answer->key + u'|' + JavaTypeKindText(answer->kind) : QString();
}

// The caret at the end of the text.
std::optional<CJavaTypeAnswer> TypeAtEnd(const QString& text, const QStringList& sourcePaths = {})
{
    const QStringList lines = text.split(u'\n');
    const int line = int(lines.size()) - 1;
    const int character = int(lines.last().size());
    // The editor text has no path, and the same position is passed twice.
    return GetVariableTypeAt({ text, QString() }, line, character, line, character, sourcePaths, {});
}

} // namespace

TEST(JavaClassMembers, OfAJdkClassAreTheMembersJavapLists)
{
    TAVELIN_REQUIRE_JDK(!FindJdkHome().isEmpty(), "no JDK with modules");
    for (const QString& className : { u"java.util.List"_s, u"java.lang.StringBuilder"_s }) {
        // Constructors aside: javap names them after the class, and an interface has none.
        CJavaMembersQuery query { className, AllModifiers, 0x1 | 0x2, {}, {}, {}, {}, {} };
        QStringList names;
        // Only the name is kept, as parameters and types are written differently by the two sides:
        // "add(E e) : boolean" becomes "add". A text with neither a bracket nor a space stays
        // whole, since left(-1) returns the entire string.
        for (const QString& text : TokenTexts(GetClassMembers({}, query))) {
            const qsizetype end = text.indexOf(QRegularExpression(u"[( ]"_s));
            names << text.left(end);
        }
        // Sets fold overloads into one name, so the test compares which names exist and not how
        // many overloads each one has.
        std::set<QString> ours(names.begin(), names.end());
        std::set<QString> javap;
        const std::map<QString, QStringList> listed = javatest::JavapMembers({ className });
        // A listed member begins with its name and a space. Constructors begin with the class name
        // and are passed over, to match the query, which asks for none.
        for (const QString& member : listed.at(className))
            if (!member.startsWith(className + u' '))
                javap.insert(member.left(member.indexOf(u' ')));
        // The sets are compared in both directions, so a failure names either the members the
        // lookup misses or the ones it makes up.
        EXPECT_EQ(testsupport::OnlyIn(javap, ours).join(u", "_s).toStdString(), "")
            << className.toStdString();
        EXPECT_EQ(testsupport::OnlyIn(ours, javap).join(u", "_s).toStdString(), "")
            << className.toStdString();
    }
}

// A class the user's additional class paths hold is found without the
// caller naming any class path.
TEST(JavaClassMembers, OfAClassOnTheAdditionalClassPaths)
{
    TAVELIN_REQUIRE_JDK(!FindJdkHome().isEmpty(), "no JDK with modules");
    QTemporaryDir folder;
    const QString source = folder.filePath(u"src/q/Extra.java"_s);
    ASSERT_TRUE(testsupport::WriteFile(source, "package q;\npublic class Extra { public int count; }\n"));
    ASSERT_TRUE(javatest::Compile({ source }, folder.filePath(u"classes"_s)));
    CJavaMembersQuery query { u"q.Extra"_s, AllModifiers, 0x1, {}, {}, {}, {}, {} };
    // The class must be unknown before the setting is made. Otherwise the next check would not
    // show that the additional class paths are what finds it.
    EXPECT_EQ(GetClassMembers({}, query), std::nullopt);
    // The list starts with a folder that does not exist and ends with a separator, which leaves an
    // empty last entry. Neither may keep the lookup from reaching the real folder between them.
    SetExtraClassPaths(folder.filePath(u"missing"_s) + u';' + folder.filePath(u"classes"_s) + u';');
    EXPECT_EQ(TokenTexts(GetClassMembers({}, query)), QStringList({ u"count : int"_s }));
    // The setting outlives the test, so it is emptied for the tests that run after it. The check
    // above is an EXPECT, which does not return early, so this line is reached even when that
    // check fails.
    SetExtraClassPaths(QString());
}

// A class held only in a jar on the class paths, as a build would make it.
TEST(JavaClassMembers, OfAClassInAJarOnTheClassPaths)
{
    TAVELIN_REQUIRE_JDK(!FindJdkHome().isEmpty(), "no JDK with modules");
    QTemporaryDir folder;
    const QString source = folder.filePath(u"src/r/Packed.java"_s);
    ASSERT_TRUE(testsupport::WriteFile(
        source, "package r;\npublic class Packed { public long size() { return 0; } }\n"));
    ASSERT_TRUE(javatest::Compile({ source }, folder.filePath(u"classes"_s)));
    const QString jar = folder.filePath(u"lib/packed.jar"_s);
    QDir().mkpath(folder.filePath(u"lib"_s));
    // With -C the entries are stored relative to the classes folder, so the class lands at
    // r/Packed.class as its package demands. QProcess::execute gives a negative number when the
    // tool cannot start, which also fails the comparison with 0.
    ASSERT_EQ(QProcess::execute(javatest::JdkTool(u"jar"_s),
                  { u"cf"_s, jar, u"-C"_s, folder.filePath(u"classes"_s), u"."_s }),
        0);
    // The query names the jar but not the classes folder, so the class can only come out of the
    // archive.
    CJavaMembersQuery query { u"r.Packed"_s, AllModifiers, 0x1 | 0x2, {}, {}, {}, { jar }, {} };
    EXPECT_EQ(TokenTexts(GetClassMembers({}, query)), QStringList({ u"size() : long"_s }));
}

// The expected order is part of the test: super types first, then the members in source order, and
// last the constructor that the source does not declare. Runnable gets its package from java.lang,
// while Base and List stay as written.
TEST(JavaClassMembers, OfASourceClassComeFromItsParseWithADefaultConstructor)
{
    const QString source
        = u"package p;\nimport java.util.*;\npublic class Shape extends Base implements Runnable {\n"
          "  private int sides;\n  protected List<String> names;\n"
          "  public void run() {}\n  static double area(double w, double h) { return w * h; }\n}\n"_s;
    CJavaMembersQuery query { u"p.Shape"_s, AllModifiers, AllMembers, {}, {}, {}, {}, {} };
    EXPECT_EQ(TokenTexts(GetClassMembers({ source, QString() }, query), true).join(u'\n').toStdString(),
        QStringList(
            { u" superclass Base"_s, u" interface java.lang.Runnable"_s, u"sides : int"_s, u"names : List"_s,
                u"run() : void"_s, u"area(double w,double h) : double"_s, u"p.Shape()"_s })
            .join(u'\n')
            .toStdString());
}

// A source on disk reads as an editor reads it: a file that is not UTF-8 is
// Windows-1252, both when its members are listed and when a member's type
// is looked up in it.
TEST(JavaClassMembers, OfASourceInWindows1252ReadAsTheEditorReadsIt)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(u"Box.java"_s);
    // The literal is split after \xDF because a hex escape takes every hex digit that follows, and
    // the "e" would become part of it. The bytes F6 DF are not valid UTF-8, which makes the file
    // read as Windows-1252.
    ASSERT_TRUE(testsupport::WriteFile(source,
        "class Box { int gr\xF6\xDF"
        "e; }\n"));
    CJavaMembersQuery query { u"Box"_s, AllModifiers, 0x1, source, {}, {}, {}, {} };
    EXPECT_EQ(TokenTexts(GetClassMembers({}, query)), QStringList({ u"gr\u00f6\u00dfe : int"_s }));
    // The chain leaves the editor's text here: b is a Box, Box.java is found through the source
    // folder, and the field name must decode to the same letters as the typed one.
    EXPECT_EQ(Answer(TypeAtEnd(u"class A { Box b; void f() { b.gr\u00f6\u00dfe."_s, { folder.path() }))
                  .toStdString(),
        "int|member");
}

// The editor's own text is used for its own file only, told by the file's
// identity: a link to it is the same file, a name that differs in case is
// another.
TEST(JavaClassMembers, OfTheEditorsOwnFileComeFromItsTextWhateverPathNamesIt)
{
    // The two files differ only in case, so the test needs a file system that keeps such names
    // apart. Each text has a differently named field, and the name that comes back tells which
    // text was read; "saved" would mean the editor's text was ignored.
    QTemporaryDir folder;
    const QString own = folder.filePath(u"shape.java"_s);
    ASSERT_TRUE(testsupport::WriteFile(own, "class Shape { int saved; }\n"));
    ASSERT_TRUE(testsupport::WriteFile(folder.filePath(u"Shape.java"_s), "class Shape { int other; }\n"));
    ASSERT_TRUE(QFile::link(own, folder.filePath(u"link.java"_s)));
    const CJavaEditorText editor { u"class Shape { int unsaved; }\n"_s, own };
    const struct {
        QString sourceFile;
        QString member;
    } cases[] = {
        { own, u"unsaved : int"_s },
        { folder.filePath(u"link.java"_s), u"unsaved : int"_s },
        { folder.filePath(u"Shape.java"_s), u"other : int"_s },
    };
    for (const auto& each : cases) {
        CJavaMembersQuery query { u"Shape"_s, AllModifiers, 0x1, each.sourceFile, {}, {}, {}, {} };
        EXPECT_EQ(TokenTexts(GetClassMembers(editor, query)), QStringList { each.member })
            << each.sourceFile.toStdString();
    }
}

TEST(JavaVariableType, OfTheChainBeforeTheCaret)
{
    TAVELIN_REQUIRE_JDK(!FindJdkHome().isEmpty(), "no JDK with modules");
    const QString head = u"import java.util.*;\nclass A {\n  List<String> list;\n  StringBuilder sb;\n"
                         "  void f(int x) {\n    "_s;
    // Some snippets hold a trap: the semicolon inside "a;b" must not end the chain, and the
    // commented-out "list." must not join the one below it. An undeclared name gives no answer at
    // all, not an error answer.
    const struct {
        QString before;
        QString answer;
    } cases[] = {
        { u"list."_s, u"java.util.List|member"_s },
        { u"this.list."_s, u"java.util.List|member"_s },
        { u"sb.append(\"a;b\").reverse()."_s, u"java.lang.StringBuilder|member"_s },
        { u"String."_s, u"java.lang.String|class"_s },
        { u"int y = x + "_s, u"int|member"_s }, // the last type the parse met
        { u"list.size()."_s, u"int|member"_s },
        { u"java.util."_s, u"java.util|list"_s },
        { u"new StringBuilder()."_s, u"java.lang.StringBuilder|member"_s },
        { u"// list.\n    list."_s, u"java.util.List|member"_s },
        { u"nothing."_s, QString() },
    };
    for (const auto& each : cases)
        EXPECT_EQ(Answer(TypeAtEnd(head + each.before)).toStdString(), each.answer.toStdString())
            << each.before.toStdString();
}

// Right after "import" only folders that can be packages are offered: a
// jar's META-INF, a folder named as no Java name can be, and a folder
// without a class in it or below it are no package.
TEST(JavaVariableType, AfterImportTheTopLevelPackagesHoldClasses)
{
    TAVELIN_REQUIRE_JDK(!FindJdkHome().isEmpty(), "no JDK with modules");
    QTemporaryDir folder;
    const QString classes = folder.filePath(u"classes"_s);
    const QString extra = folder.filePath(u"src/q/deep/Extra.java"_s);
    const QString odd = folder.filePath(u"src/Odd.java"_s);
    ASSERT_TRUE(testsupport::WriteFile(extra, "package q.deep;\npublic class Extra { }\n"));
    ASSERT_TRUE(testsupport::WriteFile(odd, "public class Odd { }\n"));
    ASSERT_TRUE(javatest::Compile({ extra, odd }, classes));
    ASSERT_TRUE(QDir().mkpath(classes + u"/my-lib"_s));
    // The folder now holds a real class file, so only its name, with a hyphen no Java identifier
    // can have, can rule it out.
    ASSERT_TRUE(QFile::rename(classes + u"/Odd.class"_s, classes + u"/my-lib/Odd.class"_s));
    ASSERT_TRUE(testsupport::WriteFile(classes + u"/docs/readme.txt"_s, "no class here\n"));
    // Nested folders without a file check that the search below a folder does not take a subfolder
    // as proof of a package.
    ASSERT_TRUE(QDir().mkpath(classes + u"/empty/inner"_s));
    const QString jar = folder.filePath(u"packed.jar"_s);
    ASSERT_EQ(QProcess::execute(javatest::JdkTool(u"jar"_s), { u"cf"_s, jar, u"-C"_s, classes, u"."_s }), 0);
    // The same tree is offered as a folder and as a jar, because the two are listed in different
    // ways. The jar also has the META-INF folder that the jar tool adds.
    for (const QString& classPath : { classes, jar }) {
        const QString text = u"import "_s;
        // The caret at character 7 is right behind "import " with its space.
        const std::optional<CJavaTypeAnswer> answer
            = GetVariableTypeAt({ text, QString() }, 0, 7, 0, 7, {}, { classPath });
        ASSERT_TRUE(answer) << classPath.toStdString();
        QStringList names;
        for (const CClassNameEntry& entry : answer->names)
            names << entry.name;
        // No class lies directly in q, only in q/deep, so q appears only if the search goes below
        // the top folder.
        EXPECT_TRUE(names.contains(u"q"_s)) << names.join(u' ').toStdString();
        EXPECT_TRUE(names.contains(u"java"_s)) << names.join(u' ').toStdString();
        for (const QString& unwanted : { u"META-INF"_s, u"my-lib"_s, u"docs"_s, u"empty"_s })
            EXPECT_FALSE(names.contains(unwanted))
                << unwanted.toStdString() << " from " << classPath.toStdString();
    }
}

TEST(JavaVariableType, OfAPackageListsItsClasses)
{
    TAVELIN_REQUIRE_JDK(!FindJdkHome().isEmpty(), "no JDK with modules");
    const std::optional<CJavaTypeAnswer> answer = TypeAtEnd(u"class A { void f() { java.util."_s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->kind, CJavaTypeAnswer::Kind::List);
    QStringList names;
    for (const CClassNameEntry& entry : answer->names)
        names << entry.name;
    // The list mixes classes and subpackages, such as concurrent. A nested class has its own class
    // file, Map$Entry, but is not offered as a class of the package.
    EXPECT_TRUE(names.contains(u"ArrayList"_s));
    EXPECT_TRUE(names.contains(u"concurrent"_s));
    EXPECT_FALSE(names.contains(u"Map$Entry"_s));
}

TEST(JavaVariableType, AnswersOddPlacesAndTextsWithoutFailing)
{
    const QString text = u"class A {\n  // x.\n  String s = \"y.\";\n}\n"_s;
    // In order: the end of a comment, a spot behind the dot inside a string, a line past the end,
    // a column past the end of its line, and negative numbers.
    const struct {
        int line;
        int character;
    } places[] = { { 1, 7 }, { 2, 16 }, { 100, 5 }, { 0, 1000 }, { -3, -7 } };
    for (const auto& place : places) {
        const std::optional<CJavaTypeAnswer> answer = GetVariableTypeAt(
            { text, QString() }, place.line, place.character, place.line, place.character, {}, {});
        // Either outcome is accepted at these places. The rule is only that an answer, when there
        // is one, has a key.
        EXPECT_TRUE(!answer || !answer->key.isEmpty());
    }
    // A thousand nested brackets, and a class path entry far longer than any path.
    const QString deep
        = u"class A { void f() { int v = "_s + QString(1000, u'(') + u"1"_s + QString(1000, u')') + u"; v."_s;
    // Deeper than the parse's stacks: the parse gives up and nothing is known.
    EXPECT_EQ(Answer(TypeAtEnd(deep)).toStdString(), "");
    EXPECT_EQ(Answer(TypeAtEnd(u"class A { static { y = 1 + "_s)).toStdString(),
        "No variable found to lookup.|error");
    // The entry is 4005 characters long, and its single file name is longer than common file
    // systems allow, so opening it fails. Both lookups must treat that as not found.
    const QString longEntry = u"/"_s + QString(4000, u'x') + u".jar"_s;
    EXPECT_EQ(GetSourcefileName(u"a.B"_s, { longEntry }), QString());
    CJavaMembersQuery query { u"a.Missing"_s, AllModifiers, AllMembers, {}, {}, {}, { longEntry }, {} };
    EXPECT_EQ(GetClassMembers({}, query), std::nullopt);
}

TEST(JavaClassnameForSource, NamesTheClassWhoseLineTableHoldsTheLine)
{
    TAVELIN_REQUIRE_JDK(!FindJdkHome().isEmpty(), "no JDK with modules");
    QTemporaryDir folder;
    const QString source = folder.filePath(u"Outer.java"_s);
    ASSERT_TRUE(testsupport::WriteFile(source,
        "public class Outer {\n"
        "    int field = 1;\n"
        "    Runnable first = new Runnable() {\n"
        "        public void run() {\n"
        "            System.out.println(\"first\");\n"
        "        }\n"
        "    };\n"
        "    class Inner {\n"
        "        int twice(int v) {\n"
        "            return v * 2;\n"
        "        }\n"
        "    }\n"
        "    void f() {\n"
        "        new Thread() {\n"
        "            public void run() {\n"
        "                System.out.println(\"second\");\n"
        "            }\n"
        "        }.start();\n"
        "    }\n"
        "}\n"));
    ASSERT_TRUE(javatest::Compile({ source }, folder.path(), { u"-g"_s }));
    // Which class javap says each line belongs to, for lines of one class only.
    std::map<int, QStringList> owners;
    // Each class has its own file, nested and anonymous ones too. Cutting the six characters of
    // ".class" turns "Outer$1.class" into "Outer$1", the name javap takes.
    for (const QString& file : QDir(folder.path()).entryList({ u"*.class"_s })) {
        const QString className = file.chopped(6);
        QProcess javap;
        javap.start(javatest::JdkTool(u"javap"_s), { u"-l"_s, u"-p"_s, u"-cp"_s, folder.path(), className });
        ASSERT_TRUE(javap.waitForFinished(60000));
        static const QRegularExpression lineEntry(u"^\\s*line (\\d+): \\d+"_s);
        for (const QString& line : QString::fromUtf8(javap.readAllStandardOutput()).split(u'\n')) {
            if (const QRegularExpressionMatch match = lineEntry.match(line); match.hasMatch())
                owners[match.captured(1).toInt()] << className;
        }
    }
    int checked = 0;
    for (auto& [line, classes] : owners) {
        // One class can list a line several times, so repeats go first. A line still left with
        // several classes, as where an anonymous class is created, has no single right answer and
        // is skipped.
        classes.removeDuplicates();
        if (classes.size() != 1)
            continue;
        // The extra brackets around the expected value are needed because the preprocessor would
        // split the macro's arguments at the comma inside the braces.
        EXPECT_EQ(GetClassnameForSource(line, source, QString(), { folder.path() }),
            (CJavaClassOfLine { classes.first(), true }))
            << line;
        ++checked;
    }
    // Without this minimum the test would pass with nothing checked if no javap row matched the
    // pattern.
    EXPECT_GE(checked, 5);
    EXPECT_EQ(
        GetClassnameForSource(1000, source, QString(), { folder.path() }), (CJavaClassOfLine { {}, true }));
    EXPECT_EQ(GetClassnameForSource(3, folder.filePath(u"Gone.java"_s), QString(), {}), CJavaClassOfLine {});
}
