// The parse on whole sources: fixtures that javac takes (as the fifth
// edition of the language wrote them, and as Java 17 writes them), every
// source of the JDK's base module, and text that is no Java at all.

#include "JavaTestSupport.h"
#include "RecordingListener.h"
#include "java/classes/ClassArchive.h"
#include "java/classes/JdkLocation.h"
#include "java/parser/JavaKeywords.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::FixturePath;
using testsupport::ReadFile;

namespace {

class JavaSources : public ::testing::Test {
protected:
    void SetUp() override { FillJavaKeywordTable(JavaEnumKeyword::Included); }
    void TearDown() override { FillJavaKeywordTable(JavaEnumKeyword::Excluded); }

    static QStringList Calls(const QByteArray& source, int* answer = nullptr)
    {
        CRecordingListener listener(source);
        listener.m_wantsReferences = true;
        const int result = listener.Parse();
        if (answer)
            *answer = result;
        return listener.m_calls;
    }
};

// Every listener call of the fixture, with its texts and positions, is the
// golden file beside it; javac checks that the fixture is Java as the fifth
// edition (release 8) reads it.
TEST_F(JavaSources, AFixtureJavacTakesGivesItsGoldenCalls)
{
    const QString fixture = FixturePath(u"java/parser/fixtures/parser/EdgeCases.java"_s);
    QTemporaryDir classes;
    ASSERT_TRUE(javatest::Compile({ fixture }, classes.path(), { u"--release"_s, u"8"_s, u"-nowarn"_s }));
    int answer = -1;
    const QStringList calls = Calls(ReadFile(fixture), &answer);
    EXPECT_EQ(answer, 0);
    const QString golden = QString::fromUtf8(ReadFile(FixturePath(u"java/parser/EdgeCases.calls"_s)));
    EXPECT_EQ(Joined(calls), golden.trimmed().toStdString());
}

// A Java 17 source reads whole: a lambda's parameter, a switch
// expression's variable, a resource and a multi-catch variable are locals; a
// text block reads as one string and a diamond as the raw type. A record is
// a class with its components as fields and its compact constructor taking
// them; a sealed interface and its permits stay inside their outer class.
TEST_F(JavaSources, AJava17SourceReadsWholeWithItsDeclarationsAndLocals)
{
    const QString fixture = FixturePath(u"java/modern/fixtures/modern/Modern.java"_s);
    QTemporaryDir classes;
    ASSERT_TRUE(javatest::Compile({ fixture }, classes.path()));
    int answer = -1;
    const QStringList calls = Calls(ReadFile(fixture), &answer);
    EXPECT_EQ(answer, 0) << Joined(calls);
    const QString wanted[] = {
        u"OnField before "_s,
        u"OnLocalVariable kept "_s,
        u"OnLocalVariable item : var "_s,
        u"OnLocalVariable length : Function "_s,
        u"OnLocalVariable afterLambda "_s,
        u"OnMethodBegin String blocks()"_s,
        u"OnLocalVariable text : String"_s,
        u"OnLocalVariable diamond : List"_s,
        u"OnMethodBegin int arrows(int, day)"_s,
        u"OnLocalVariable result : int "_s,
        u"OnMethodBegin void patterns(Object, value)"_s,
        u"OnLocalVariable inferred : var "_s,
        u"OnLocalVariable s : String "_s,
        u"OnLocalVariable reader : var "_s,
        u"OnLocalVariable e : java.io.IOException "_s,
        u"OnClassBegin Point "_s,
        u"OnField x : int flags=0x12 "_s,
        u"OnConstructorBegin Point(int, x, int, y) "_s,
        u"OnInterfaceBegin Shape "_s,
        u"OnClassBegin Circle "_s,
        u"OnClassBegin Tail "_s,
        u"OnField last "_s,
    };
    for (const QString& call : wanted)
        EXPECT_EQ(calls.filter(call).size(), 1) << call.toStdString() << "\n" << Joined(calls);
    EXPECT_TRUE(calls.filter(u"OnSyntaxError"_s).isEmpty()) << Joined(calls);
    EXPECT_EQ(calls.filter(u"OnMethodEnd"_s).size(), 4) << Joined(calls);
    // The outer class ends after its last field, not before.
    EXPECT_LT(calls.indexOf(QRegularExpression(u"OnField after .*"_s)),
        calls.indexOf(QRegularExpression(u"OnClassEnd @60:.*"_s)))
        << Joined(calls);
}

// Text that is no Java, or that breaks off, ends every parse with an answer,
// and what could be read before the damage still reaches the listener.
TEST_F(JavaSources, TextThatIsNoJavaEndsWithAPartialResult)
{
    struct Case {
        QByteArray source;
        int answer;
        QStringList wanted;
    };
    const Case cases[] = {
        { QByteArray(100000, '{'), 0, {} },
        { "class A { int a; void f() " + QByteArray(100000, '{'), 1, { u"OnField a : int"_s } },
        { QByteArray(100000, '}'), 0, {} },
        { "class A { int a; } class B { /* never closed int b; }", 1, { u"OnField a : int"_s } },
        { "class A { int a; String s = \"never closed\n int b; }", 0,
            { u"OnField a : int"_s, u"OnField b : int"_s } },
        { "class A { int a; char c = 'x; int b; }", 1, { u"OnField a : int"_s } },
        { "class A { int a = \\u0031; int b; }", 0, { u"OnField b : int"_s } },
        { "class Caf\xc3\xa9 { int na\xc3\xafve; \xe5\x90\x8d\xe5\x89\x8d x; }", 0,
            { u"OnClassBegin Caf\u00e9 "_s, u"OnField na\u00efve : int"_s, u"OnField x : \u540d\u524d"_s } },
        { QByteArray("class A { int a; }\0class B { int b; }", 37), 0, { u"OnField a : int"_s } },
    };
    for (const Case& c : cases) {
        int answer = -1;
        const QStringList calls = Calls(c.source, &answer);
        EXPECT_EQ(answer, c.answer) << c.source.left(60).constData() << "\n" << Joined(calls.mid(0, 20));
        for (const QString& wanted : c.wanted)
            EXPECT_EQ(calls.filter(wanted).size(), 1) << wanted.toStdString() << "\n" << Joined(calls);
    }
}

TEST_F(JavaSources, ATenMegabyteSourceIsReadWhole)
{
    QByteArray source;
    int classes = 0;
    while (source.size() < 10 << 20) {
        const QByteArray n = QByteArray::number(classes++);
        source += "class C" + n + " extends B implements I { int f" + n + " = " + n + "; void m" + n
            + "(int a, String[] b) { a = a * 2 + f" + n + "; if (a > 3) b[0] = \"x\"; } }\n";
    }
    CRecordingListener listener(source);
    listener.m_recordPositions = false;
    EXPECT_EQ(listener.Parse(), 0);
    EXPECT_EQ(listener.CallsStartingWith(u"OnClassBegin"_s).size(), classes);
    EXPECT_EQ(listener.CallsStartingWith(u"OnMethodEnd"_s).size(), classes);
    EXPECT_TRUE(listener.CallsStartingWith(u"OnSyntaxError"_s).isEmpty());
}

// Every source of the JDK's base module (Java 17) parses to an answer; the
// ones the grammar reads whole are most of them.
TEST_F(JavaSources, EverySourceOfTheBaseModuleParses)
{
    const QString sources = FindJdkHome() + u"/lib/src.zip"_s;
    ASSERT_TRUE(QFileInfo::exists(sources)) << "the JDK's sources (openjdk-17-source) are not installed";
    const std::unique_ptr<CClassArchive> archive = CClassArchive::Load(sources);
    ASSERT_TRUE(archive);
    int files = 0;
    int clean = 0;
    for (const QString& entry : archive->EntryNames()) {
        if (!entry.startsWith(u"java.base/"_s) || !entry.endsWith(u".java"_s))
            continue;
        const std::optional<QByteArray> text = archive->ReadEntry(entry);
        ASSERT_TRUE(text) << entry.toStdString();
        CRecordingListener listener(*text);
        listener.m_recordPositions = false;
        const int answer = listener.Parse();
        ++files;
        if (answer == 0 && listener.CallsStartingWith(u"OnSyntaxError"_s).isEmpty())
            ++clean;
        // An annotation type reports nothing of itself; a module or package
        // file declares no type.
        EXPECT_FALSE(listener.CallsStartingWith(u"OnClassBegin"_s).isEmpty()
            && listener.CallsStartingWith(u"OnInterfaceBegin"_s).isEmpty() && !entry.endsWith(u"-info.java"_s)
            && !text->contains("@interface"))
            << entry.toStdString() << " gave no type";
    }
    EXPECT_GT(files, 3000);
    EXPECT_GT(clean, files / 2) << clean << " of " << files << " without an error";
}

} // namespace
