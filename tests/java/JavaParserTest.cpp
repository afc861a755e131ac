// The Java parse: which listener calls a source gives, in which order and
// with which texts, how it recovers from what it cannot read, and where it
// gives up.

#include "RecordingListener.h"
#include "java/parser/JavaKeywords.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The enum keyword is on for these tests unless a test says otherwise.
class JavaParse : public ::testing::Test {
protected:
    // The keyword table is shared by the parses that follow, so it is filled before a test makes
    // its listener. A test that wants the word enum read as a plain name would have to fill the
    // table again itself.
    void SetUp() override { FillJavaKeywordTable(JavaEnumKeyword::Included); }
    // Leaves the table with enum excluded, so tests of other fixtures in this process do not
    // depend on whether these ran first.
    void TearDown() override { FillJavaKeywordTable(JavaEnumKeyword::Excluded); }

    // Parses the source once with a fresh listener and gives back what it recorded, without
    // positions, so that expected texts need no line and column. Tests that ask for references,
    // stop the parse, parse twice or look at the pool make their own listener, because it is gone
    // when this returns.
    static QStringList Calls(const QByteArray& source, int* answer = nullptr)
    {
        CRecordingListener listener(source);
        listener.m_recordPositions = false;
        const int result = listener.Parse();
        // The answer is optional: a test that looks at the calls alone passes no pointer, and the
        // result is dropped.
        if (answer)
            *answer = result;
        // The list is returned by value, so it stays valid after the local listener is destroyed.
        return listener.m_calls;
    }
};

TEST_F(JavaParse, ReportsOneRecoveredErrorForATextWithoutDeclarations)
{
    // The two texts have to end alike: a comment declares nothing, so a file made of comments is
    // treated as an empty one.
    for (const QByteArray& source : { QByteArray(), QByteArray("// only a comment\n/* and another */") }) {
        // The parse answers 0 or 1 in these tests. Starting from -1 makes an answer that was not
        // written fail the check instead of passing by luck.
        int answer = -1;
        const QStringList calls = Calls(source, &answer);
        EXPECT_EQ(calls.size(), 1) << Joined(calls);
        // value(0) gives an empty string for an empty list where indexing would stop the program,
        // so a parse without calls fails here with a message.
        EXPECT_TRUE(calls.value(0).startsWith(u"OnSyntaxError recovered"_s)) << Joined(calls);
        // The error is reported through the listener alone; since the parse recovered from it, the
        // answer is still that of a normal run.
        EXPECT_EQ(answer, 0);
    }
}

// The declaration is complete but for its semicolon when the brace shows
// the error: it is reported, and the error after it.
TEST_F(JavaParse, AMissingSemicolonCostsTheStatementOnly)
{
    int answer = -1;
    const QStringList calls = Calls("class A { void f() { int x = 1 } }", &answer);
    // The brace that reveals the error is not used up by the recovery. It still closes f, which is
    // why OnMethodEnd and OnClassEnd both follow the error. If it were thrown away, the class's
    // own brace would close the method and the class would stay open.
    EXPECT_EQ(Joined(calls),
        Joined({ u"OnClassBegin A extends (null) implements [] flags=0x0"_s,
            u"OnMethodBegin void f() throws (null) flags=0x0"_s, u"OnLocalVariable x : int flags=0x0"_s,
            u"OnSyntaxError recovered line 1"_s, u"OnMethodEnd"_s, u"OnClassEnd"_s }));
    EXPECT_EQ(answer, 0);
}

// A state that can take the error token reads the next token before it
// reduces, so the parse goes on at the next declaration it can read.
TEST_F(JavaParse, AFieldOutsideAnyClassCostsOnlyItself)
{
    int answer = -1;
    const QStringList calls = Calls("int x; class B {}", &answer);
    // No OnField is given for x, and class B is reported from its very first token: the recovery
    // neither turns the stray field into a member nor eats into the declaration behind it.
    EXPECT_EQ(Joined(calls),
        Joined({ u"OnSyntaxError recovered line 1"_s,
            u"OnClassBegin B extends (null) implements [] flags=0x0"_s, u"OnClassEnd"_s }));
    EXPECT_EQ(answer, 0);
}

// A row of the looser kind of check: other calls may stand between the wanted ones, so a row lists
// just the texts it is about. The rows of NewerFormCase below are compared in full instead.
struct CallsCase {
    const char* source;
    QStringList wanted; // calls that must be among the calls, in this order
};

TEST_F(JavaParse, GivesTheListenerTheTextsOfDeclarations)
{
    // The flags are a sum of bits, one for each modifier. `public static` gives 0x24, which is 0x4
    // for public and 0x20 for static. `static final transient volatile` gives 0xe2: 0x20 and 0x2
    // for the first two, and 0xc0 for the last two together. Private is 0x10 and abstract 0x1; an
    // annotation adds nothing. In the texts type arguments fall away while qualified names stay
    // whole, and brackets written behind a parameter list move to the name, so `foo()[]` becomes
    // `foo[]()`.
    const CallsCase cases[] = {
        { "public static enum E { A }", { u"OnClassBegin E extends (null) implements [] flags=0x24"_s } },
        { "class C { int a, b; }", { u"OnField a : int flags=0x0"_s } },
        { "class C { void f(int x, String... y) {} }",
            { u"OnMethodBegin void f(int, x, String..., y) throws (null) flags=0x0"_s } },
        { "class C { int foo()[] { return null; } }",
            { u"OnMethodBegin int foo[]() throws (null) flags=0x0"_s } },
        { "class C { @Deprecated public void f() {} }",
            { u"OnMethodBegin void f() throws (null) flags=0x4"_s } },
        { "package a.b; import java.util.List; import static java.lang.Math.*; class C {}",
            { u"OnPackage a.b"_s, u"OnImport java.util.List"_s, u"OnImportOnDemand java.lang.Math"_s } },
        { "abstract class C<T extends Comparable<T> & java.io.Serializable> extends B<T> implements I, J<T> "
          "{}",
            { u"OnClassBegin C extends B implements [I, J] flags=0x1"_s } },
        { "interface I extends A, B { int X = 1; void f() throws E, F; }",
            { u"OnInterfaceBegin I extends [A, B] flags=0x0"_s, u"OnField X : int flags=0x0"_s,
                u"OnMethodBegin void f() throws E, F flags=0x0"_s, u"OnMethodEnd"_s, u"OnInterfaceEnd"_s } },
        { "class C { private C(final int[] a, java.util.Map<K, V> m) throws X {} }",
            { u"OnConstructorBegin C(int[], a, java.util.Map, m) throws X flags=0x10"_s,
                u"OnConstructorEnd"_s } },
        { "class C { void f() { for (String s : list) {} try {} catch (final E e) {} } }",
            { u"OnNameReference list"_s, u"OnLocalVariable e : E flags=0x0"_s } },
        { "class C { static final transient volatile long[][] m = {{1}}; }",
            { u"OnField m : long[][] flags=0xe2"_s } },
        { "abstract class S<T, K extends S<T, K>.Data> { Outer<String>.Inner<T> n; }",
            { u"OnClassBegin S extends (null) implements [] flags=0x1"_s,
                u"OnField n : Outer.Inner flags=0x0"_s } },
        { "@interface A { int v() default 1; String[] n() default {\"x\"}; } class C {}",
            { u"OnClassBegin C extends (null) implements [] flags=0x0"_s } },
    };
    for (const CallsCase& c : cases) {
        int answer = -1;
        const QStringList calls = Calls(c.source, &answer);
        // Where the search for the next wanted call begins. It moves forward through the recorded
        // calls, and this is what turns "is among them" into "is among them in this order".
        qsizetype from = 0;
        for (const QString& wanted : c.wanted) {
            // Compares whole recorded texts, not prefixes, and gives -1 when no call from this
            // position on matches.
            const qsizetype at = calls.indexOf(wanted, from);
            EXPECT_GE(at, 0) << c.source << "\nwanted: " << wanted.toStdString() << "\ngot:\n"
                             << Joined(calls);
            // After a hit at index 3 the next search starts at 4, so a text wanted twice needs two
            // calls. After a miss the position stays where it was; one missing call is then
            // reported once and does not drag the rest of the row down with it.
            from = at < 0 ? from : at + 1;
        }
        EXPECT_TRUE(calls.filter(u"OnSyntaxError"_s).isEmpty()) << c.source << "\n" << Joined(calls);
        EXPECT_EQ(answer, 0) << c.source;
    }
}

// The declarations a class view shows: type and member beginnings and ends.
QStringList Declarations(const QStringList& calls)
{
    // Locals and anonymous classes are left out on purpose of the prefixes, so a row may use them
    // in its source without listing them: "OnClass" does not match "OnAnonymousClassBegin". The
    // methods and fields inside an anonymous class would still pass the filter.
    static const QStringList kinds { u"OnClass"_s, u"OnInterface"_s, u"OnMethod"_s, u"OnConstructor"_s,
        u"OnField"_s };
    QStringList declarations;
    for (const QString& call : calls) {
        // The prefix match keeps the Begin and End calls of a kind together, so a type or method
        // that is opened but not closed shows up in the comparison.
        if (std::any_of(
                kinds.begin(), kinds.end(), [&](const QString& kind) { return call.startsWith(kind); }))
            declarations << call;
    }
    return declarations;
}

// Unlike CallsCase, the list here is compared whole, so a declaration invented by the recovery
// fails a row just as a lost one does.
struct NewerFormCase {
    const char* source;
    QStringList declarations; // every declaration the source must give, in order
    // When false, a row may report syntax errors, but its declarations must still be complete and
    // the parse must still answer 0.
    bool readWhole; // read with no syntax error
};

// Newer sources read with the whole form (records, sealed types, default and
// static interface methods, patterns, lambdas, switch rules); a form the
// grammar cannot read costs the statement or initializer around it, and
// never a declaration before or after it.
TEST_F(JavaParse, ANewerFormCostsAtMostTheStatementAroundIt)
{
    // Record components are expected as fields with flags 0x12, that is 0x10 for private and 0x2
    // for final. A compact constructor is expected with the parameters of the record's header,
    // where `String... names` keeps its dots although the field made from it is String[]. The
    // words default, sealed and non-sealed add no flag, and an interface method without a modifier
    // stays at 0x0 instead of gaining public. One row uses record, permits and sealed as plain
    // variable names, which must go on working.
    const NewerFormCase cases[] = {
        { "public record Point(int x, @Deprecated String... names) implements Comparable<Point>, Cloneable "
          "{\n"
          "  static int count;\n  public Point { count++; }\n  public int compareTo(Point o) { return 0; "
          "}\n}\n"
          "class After { int kept; }",
            { u"OnClassBegin Point extends (null) implements [Comparable, Cloneable] flags=0x4"_s,
                u"OnField x : int flags=0x12"_s, u"OnField names : String[] flags=0x12"_s,
                u"OnField count : int flags=0x20"_s,
                u"OnConstructorBegin Point(int, x, String..., names) throws (null) flags=0x4"_s,
                u"OnConstructorEnd"_s, u"OnMethodBegin int compareTo(Point, o) throws (null) flags=0x4"_s,
                u"OnMethodEnd"_s, u"OnClassEnd"_s,
                u"OnClassBegin After extends (null) implements [] flags=0x0"_s,
                u"OnField kept : int flags=0x0"_s, u"OnClassEnd"_s },
            true },
        { "class Outer { record Pair<A, B>(A first, B second) {} record Empty() {} void after() {} }",
            { u"OnClassBegin Outer extends (null) implements [] flags=0x0"_s,
                u"OnClassBegin Pair extends (null) implements [] flags=0x0"_s,
                u"OnField first : A flags=0x12"_s, u"OnField second : B flags=0x12"_s, u"OnClassEnd"_s,
                u"OnClassBegin Empty extends (null) implements [] flags=0x0"_s, u"OnClassEnd"_s,
                u"OnMethodBegin void after() throws (null) flags=0x0"_s, u"OnMethodEnd"_s, u"OnClassEnd"_s },
            true },
        { "class C { int record; void f() { record = 1; int permits = record; boolean sealed = true; } int "
          "g; }",
            { u"OnClassBegin C extends (null) implements [] flags=0x0"_s, u"OnField record : int flags=0x0"_s,
                u"OnMethodBegin void f() throws (null) flags=0x0"_s, u"OnMethodEnd"_s,
                u"OnField g : int flags=0x0"_s, u"OnClassEnd"_s },
            true },
        { "public sealed interface Shape permits Circle, Square {\n"
          "  default double area() { return 0; }\n  static Shape unit() { return null; }\n"
          "  private int hidden() { return 1; }\n  double size();\n}\n"
          "final class Circle implements Shape {}\nnon-sealed class Square implements Shape {}",
            { u"OnInterfaceBegin Shape extends [] flags=0x4"_s,
                u"OnMethodBegin double area() throws (null) flags=0x0"_s, u"OnMethodEnd"_s,
                u"OnMethodBegin Shape unit() throws (null) flags=0x20"_s, u"OnMethodEnd"_s,
                u"OnMethodBegin int hidden() throws (null) flags=0x10"_s, u"OnMethodEnd"_s,
                u"OnMethodBegin double size() throws (null) flags=0x0"_s, u"OnMethodEnd"_s,
                u"OnInterfaceEnd"_s, u"OnClassBegin Circle extends (null) implements [Shape] flags=0x2"_s,
                u"OnClassEnd"_s, u"OnClassBegin Square extends (null) implements [Shape] flags=0x0"_s,
                u"OnClassEnd"_s },
            true },
        { "class C { boolean f(Object o) { if (o instanceof String s && !s.isEmpty()) return true;\n"
          "  return o instanceof final Integer i; } int after; }",
            { u"OnClassBegin C extends (null) implements [] flags=0x0"_s,
                u"OnMethodBegin boolean f(Object, o) throws (null) flags=0x0"_s, u"OnMethodEnd"_s,
                u"OnField after : int flags=0x0"_s, u"OnClassEnd"_s },
            true },
        { "class C {\n  @SuppressWarnings({\"unchecked\", \"rawtypes\"}) "
          "@Retention(RetentionPolicy.RUNTIME)\n"
          "  @Foo(a = 1, b = {@Bar(\"x\")}) public static <T extends Comparable<? super T>> T "
          "max(java.util.List<? "
          "extends T> l) { var it = l.iterator(); return it.next(); }\n  int after;\n}",
            { u"OnClassBegin C extends (null) implements [] flags=0x0"_s,
                u"OnMethodBegin T max(java.util.List, l) throws (null) flags=0x24"_s, u"OnMethodEnd"_s,
                u"OnField after : int flags=0x0"_s, u"OnClassEnd"_s },
            true },
        { "class C {\n  int before;\n  int f(Day d) {\n    return switch (d) {\n      case MONDAY, FRIDAY -> "
          "6;\n"
          "      case TUESDAY -> { int k = 7; yield k; }\n      default -> throw new "
          "IllegalStateException();\n"
          "    };\n  }\n  String g() { return \"\"; }\n  int after;\n}\nclass D {}",
            { u"OnClassBegin C extends (null) implements [] flags=0x0"_s, u"OnField before : int flags=0x0"_s,
                u"OnMethodBegin int f(Day, d) throws (null) flags=0x0"_s, u"OnMethodEnd"_s,
                u"OnMethodBegin String g() throws (null) flags=0x0"_s, u"OnMethodEnd"_s,
                u"OnField after : int flags=0x0"_s, u"OnClassEnd"_s,
                u"OnClassBegin D extends (null) implements [] flags=0x0"_s, u"OnClassEnd"_s },
            true },
        { "class C {\n  void f(int x) {\n    switch (x) {\n      case 1 -> { g(); }\n      default -> { }\n  "
          "  }\n"
          "  }\n  void after() {}\n}",
            { u"OnClassBegin C extends (null) implements [] flags=0x0"_s,
                u"OnMethodBegin void f(int, x) throws (null) flags=0x0"_s, u"OnMethodEnd"_s,
                u"OnMethodBegin void after() throws (null) flags=0x0"_s, u"OnMethodEnd"_s, u"OnClassEnd"_s },
            true },
        { "class C {\n  Runnable r = () -> { int y = 1; };\n  java.util.function.Function<String, Integer> p "
          "= "
          "Integer::parseInt;\n  int after;\n  void f() { list.forEach(x -> { use(x); }); try (var in = "
          "open()) { "
          "} catch (A | B e) { } }\n  void g() {}\n}",
            { u"OnClassBegin C extends (null) implements [] flags=0x0"_s, u"OnField r : Runnable flags=0x0"_s,
                u"OnField p : java.util.function.Function flags=0x0"_s, u"OnField after : int flags=0x0"_s,
                u"OnMethodBegin void f() throws (null) flags=0x0"_s, u"OnMethodEnd"_s,
                u"OnMethodBegin void g() throws (null) flags=0x0"_s, u"OnMethodEnd"_s, u"OnClassEnd"_s },
            true },
    };
    for (const NewerFormCase& c : cases) {
        int answer = -1;
        const QStringList calls = Calls(c.source, &answer);
        // The message shows the unfiltered calls too, as the place of a syntax error among them
        // tells which form the parse stumbled over.
        EXPECT_EQ(Joined(Declarations(calls)), Joined(c.declarations)) << c.source << "\nall calls:\n"
                                                                       << Joined(calls);
        if (c.readWhole) {
            EXPECT_TRUE(calls.filter(u"OnSyntaxError"_s).isEmpty()) << c.source << "\n" << Joined(calls);
        }
        // Checked whatever readWhole says: a form that cannot be read may cost an error but must
        // not end the parse.
        EXPECT_EQ(answer, 0) << c.source;
    }
}

TEST_F(JavaParse, NamesAnonymousClassesAfterTheirVariableAndCountsThem)
{
    // The first class stands in a field's initializer and takes the field's name. The second is an
    // argument of a call and has no variable, so nothing stands before the space in its text.
    const QStringList calls
        = Calls("class C { Runnable r = new Runnable() { }; void f() { g(new B() { }); } }");
    const QStringList anonymous = calls.filter(u"Anonymous"_s);
    // The number counts the anonymous classes met so far, not those of one type: B gets 1 because
    // Runnable took 0, even though it is the first B and stands in another member.
    EXPECT_EQ(anonymous,
        (QStringList { u"OnAnonymousClassBegin \"r [Runnable-0]\" Runnable"_s, u"OnAnonymousClassEnd"_s,
            u"OnAnonymousClassBegin \" [B-1]\" B"_s, u"OnAnonymousClassEnd"_s }));
    // A field is reported once its initializer has been read, so the class inside the initializer
    // comes first. indexOf finds the first end call, which is that of r's class.
    EXPECT_GT(calls.indexOf(u"OnField r : Runnable flags=0x0"_s), calls.indexOf(u"OnAnonymousClassEnd"_s));
}

TEST_F(JavaParse, ReportsReferencesOnlyToAListenerThatWantsThem)
{
    const QByteArray source = "class C { void f() { a.b.c(x); getX().c(); this.field = 1; y = z[0]; } }";
    // This listener leaves m_wantsReferences at its default. It gets the simple names x, y and z
    // but neither the calls nor the access through `this`.
    CRecordingListener quiet(source);
    quiet.m_recordPositions = false;
    quiet.Parse();
    EXPECT_TRUE(quiet.CallsStartingWith(u"OnMethodCall"_s).isEmpty());
    EXPECT_EQ(Joined(quiet.CallsStartingWith(u"OnNameReference"_s)),
        Joined({ u"OnNameReference x"_s, u"OnNameReference y"_s, u"OnNameReference z"_s }));

    CRecordingListener curious(source);
    curious.m_wantsReferences = true;
    curious.Parse();
    // Lines count from 1 and columns from 0, and the position is that of the last name, not of the
    // start of the expression. In `a.b.c(x)` the a stands at column 21 and the c at 25, hence
    // @1:25. For `getX().c()` the text ends at the dot and column 38 is again the c. The part
    // after "first" is the first argument, or (null) for a call without one.
    EXPECT_EQ(Joined(curious.CallsStartingWith(u"OnMethodCall"_s)),
        Joined({ u"OnMethodCall a.b.c first x @1:25"_s, u"OnMethodCall getX first (null) @1:31"_s,
            u"OnMethodCall getX. first (null) @1:38"_s }));
    // The recorded text stops at the dot, but the position is that of `field` at column 48, not of
    // `this` at 43.
    EXPECT_TRUE(curious.m_calls.contains(u"OnNameReference this. @1:48"_s)) << Joined(curious.m_calls);
}

TEST_F(JavaParse, AListenerThatAnswersFalseStopsTheParse)
{
    CRecordingListener listener("class A { int a; } class B { int b; }");
    listener.m_recordPositions = false;
    // The listener answers false at the first call that starts with this text, here the one for
    // field a.
    listener.m_stopAt = u"OnField"_s;
    // Stopping on request is no failure, so the answer is the same 0 as for a finished parse; a
    // caller cannot tell the two apart by it.
    EXPECT_EQ(listener.Parse(), 0);
    // Nothing may follow the refused call, not even the OnClassEnd that would close A, so a
    // listener that stops the parse must not count on matching end calls.
    EXPECT_EQ(listener.m_calls.last(), u"OnField a : int flags=0x0"_s);
}

TEST_F(JavaParse, GivesUpOnATextNestedDeeperThanTheStacks)
{
    // The parentheses balance, 2000 on either side, so the depth alone is what brings the parse
    // down and not a mistake in the text.
    QByteArray source = "class C { int x = ";
    source += QByteArray(2000, '(');
    source += '1';
    source += QByteArray(2000, ')');
    source += "; }";
    int answer = -1;
    const QStringList calls = Calls(source, &answer);
    // This is the case where the answer is not 0: the parse could not go on, in contrast to the
    // recovered errors above.
    EXPECT_EQ(answer, 1);
    // ASSERT guards the next line, as last() must not be called on an empty list.
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_TRUE(calls.last().startsWith(u"OnSyntaxError fatal"_s)) << calls.last().toStdString();
}

TEST_F(JavaParse, ParsingAgainGivesTheSameCalls)
{
    // Positions stay on here, so the second run also has to begin again at the first line and
    // column. Two types and several parameters make sure there is state to be left over.
    CRecordingListener listener("class A { void f(int a, int b) {} } interface I { void g(String s); }");
    listener.Parse();
    const QStringList first = listener.m_calls;
    // The listener adds to its list and does not clear it between runs, so without this the second
    // result would contain the first.
    listener.m_calls.clear();
    listener.Parse();
    EXPECT_EQ(listener.m_calls, first);
    // Slots taken for parameter texts have to come back when a declaration is finished. A slot
    // kept by either run would leave the count below PoolSize.
    EXPECT_EQ(listener.FreePoolSlots(), CJavaParserBase::PoolSize);
}

TEST_F(JavaParse, AMethodWithMoreParametersThanThePoolReportsThoseThatFit)
{
    // 600 parameters make 1200 texts, a type and a name each, which is more than the pool can hold
    // at once.
    QByteArray source = "class C { void f(";
    for (int i = 0; i < 600; ++i)
        source += (i ? ", int p" : "int p") + QByteArray::number(i);
    source += ") {} }";
    CRecordingListener listener(source);
    listener.Parse();
    const QStringList begins = listener.CallsStartingWith(u"OnMethodBegin"_s);
    // ASSERT because the next check reads begins[0].
    ASSERT_EQ(begins.size(), 1);
    // The pool holds 1000 slots: the chain keeps what fitted, in order.
    EXPECT_TRUE(begins[0].startsWith(u"OnMethodBegin void f(int, p0, int, p1, int, p2"_s))
        << begins[0].left(80).toStdString();
    // Running out of slots shortens the reported list without being a syntax error, since the text
    // itself is valid. How many parameters were kept is left open by this test.
    EXPECT_TRUE(listener.CallsStartingWith(u"OnSyntaxError"_s).isEmpty()) << Joined(listener.m_calls);
}

} // namespace
