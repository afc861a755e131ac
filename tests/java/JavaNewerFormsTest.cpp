// Forms newer than the language's fifth edition that a method body is full
// of (lambdas, switch rules and expressions, yield, resources, multi-catch,
// generic method references): each source is one javac takes, and the parse
// must read it whole and report every declaration in it, locals included.

#include "JavaTestSupport.h"
#include "RecordingListener.h"
#include "java/parser/JavaKeywords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One row feeds two readers: javac takes the source as a file, and the parser takes the same bytes
// from memory. A row passes when the parser's recorded calls, cut down to declarations, equal the
// list below it exactly, so a call too many fails as surely as a missing one.
struct FormCase {
    // Names must differ between rows, because the sources share one folder as className.java and
    // opening a file for writing truncates it. A second row of the same name would replace the
    // first before javac saw it.
    const char* className; // the source's only top-level class, and its file's name
    const char* source;
    // The order is that of the listener calls, which is not the order of names in the text: a
    // local is reported after its initializer has been read. In `add = (a, b) -> a + b` the calls
    // are a, b, then add. End calls such as OnMethodEnd belong in the list too.
    QStringList declarations; // every declaration and local the source gives, in order
    // A row that ends after its declarations gets this default. OldNames sets 8 instead, since a
    // bare `yield()` call no longer compiles at release 17.
    const char* release = "17"; // the release javac checks the source against
};

// The calls of a parse that declare something: types, members and locals.
QStringList DeclarationsAndLocals(const QStringList& calls)
{
    // These are prefixes, so "OnClass" takes in both OnClassBegin and OnClassEnd. OnAnonymousClass
    // needs its own entry because the match starts at the first letter. "OnMethod" would also let
    // OnMethodCall through, but a listener that has not asked for references records none.
    static const QStringList kinds { u"OnClass"_s, u"OnInterface"_s, u"OnAnonymousClass"_s, u"OnMethod"_s,
        u"OnConstructor"_s, u"OnField"_s, u"OnLocalVariable"_s };
    QStringList declarations;
    // Copying keeps the calls in their recorded order, which the comparison relies on. Name
    // references and syntax errors drop out here, so a caller that cares about errors has to look
    // at the unfiltered calls.
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(declarations), [](const QString& call) {
        return std::any_of(
            kinds.begin(), kinds.end(), [&](const QString& kind) { return call.startsWith(kind); });
    });
    return declarations;
}

// The sources put a field `after` behind the forms they try: a parse that lost its place would
// drop it or report it inside the wrong scope. Some rules hold across the rows. A lambda parameter
// without a type is recorded as `var`, type arguments are left out (`BiFunction<Integer, Integer,
// Integer>` gives BiFunction), and a multi-catch variable carries the first type of its union,
// here FileNotFoundException. In the flags 0x2 stands for final, so `final String x` has 0x2 while
// the y beside it has 0x0, and 0x4 stands for public.
const FormCase NewerForms[] = {
    { "Lambdas",
        "import java.util.*;\nimport java.util.function.*;\n"
        "class Lambdas {\n"
        "  int before;\n"
        "  void f(List<String> list) {\n"
        "    int kept = 1;\n"
        "    list.forEach(s -> System.out.println(s));\n"
        "    BiFunction<Integer, Integer, Integer> add = (a, b) -> a + b;\n"
        "    Comparator<String> byLength = (final String x, String y) -> { int d = x.length() - y.length(); "
        "return d; };\n"
        "    Runnable r = () -> {};\n"
        "    Function<Integer, Function<Integer, Integer>> curried = p -> q -> p * q;\n"
        "    int afterLambda = 2;\n"
        "  }\n"
        "  int after;\n"
        "}\n",
        { u"OnClassBegin Lambdas extends (null) implements [] flags=0x0"_s,
            u"OnField before : int flags=0x0"_s,
            u"OnMethodBegin void f(List, list) throws (null) flags=0x0"_s,
            u"OnLocalVariable kept : int flags=0x0"_s, u"OnLocalVariable s : var flags=0x0"_s,
            u"OnLocalVariable a : var flags=0x0"_s, u"OnLocalVariable b : var flags=0x0"_s,
            u"OnLocalVariable add : BiFunction flags=0x0"_s, u"OnLocalVariable x : String flags=0x2"_s,
            u"OnLocalVariable y : String flags=0x0"_s, u"OnLocalVariable d : int flags=0x0"_s,
            u"OnLocalVariable byLength : Comparator flags=0x0"_s, u"OnLocalVariable r : Runnable flags=0x0"_s,
            u"OnLocalVariable p : var flags=0x0"_s, u"OnLocalVariable q : var flags=0x0"_s,
            u"OnLocalVariable curried : Function flags=0x0"_s,
            u"OnLocalVariable afterLambda : int flags=0x0"_s, u"OnMethodEnd"_s,
            u"OnField after : int flags=0x0"_s, u"OnClassEnd"_s } },
    // A lambda in a field's initializer declares no field; a method of an
    // anonymous class there has its locals as any method has.
    { "FieldLambdas",
        "import java.util.function.*;\n"
        "class FieldLambdas {\n"
        "  Runnable r = () -> { int hidden = 1; };\n"
        "  Function<String, Integer> p = s -> s.length();\n"
        "  IntBinaryOperator max = (int a, int b) -> a > b ? a : b;\n"
        "  Runnable q = new Runnable() { public void run() { Function<String, String> id = t -> t; } };\n"
        "  Supplier<Runnable> nested = () -> () -> { try { } catch (RuntimeException e) { } };\n"
        "  int after;\n"
        "}\n",
        { u"OnClassBegin FieldLambdas extends (null) implements [] flags=0x0"_s,
            u"OnField r : Runnable flags=0x0"_s, u"OnField p : Function flags=0x0"_s,
            u"OnField max : IntBinaryOperator flags=0x0"_s,
            u"OnAnonymousClassBegin \"q [Runnable-0]\" Runnable"_s,
            u"OnMethodBegin void run() throws (null) flags=0x4"_s, u"OnLocalVariable t : var flags=0x0"_s,
            u"OnLocalVariable id : Function flags=0x0"_s, u"OnMethodEnd"_s, u"OnAnonymousClassEnd"_s,
            u"OnField q : Runnable flags=0x0"_s, u"OnField nested : Supplier flags=0x0"_s,
            u"OnField after : int flags=0x0"_s, u"OnClassEnd"_s } },
    { "Switches",
        "class Switches {\n"
        "  enum Day { MONDAY, TUESDAY, FRIDAY }\n"
        "  int f(Day d, int x) {\n"
        "    int size = switch (d) {\n"
        "      case MONDAY, FRIDAY -> 6;\n"
        "      case TUESDAY -> { int k = 7; yield k; }\n"
        "      default -> throw new IllegalStateException();\n"
        "    };\n"
        "    switch (x) {\n"
        "      case 1 -> { int one = 1; }\n"
        "      case 2, 3 -> System.out.println(x);\n"
        "      default -> {}\n"
        "    }\n"
        "    int old = switch (x) { case 1: int y = 2; yield y; case 2, 3: yield -1; default: yield 0; };\n"
        "    return size + old;\n"
        "  }\n"
        "  int after;\n"
        "}\n",
        { u"OnClassBegin Switches extends (null) implements [] flags=0x0"_s,
            u"OnClassBegin Day extends (null) implements [] flags=0x0"_s, u"OnClassEnd"_s,
            u"OnMethodBegin int f(Day, d, int, x) throws (null) flags=0x0"_s,
            u"OnLocalVariable k : int flags=0x0"_s, u"OnLocalVariable size : int flags=0x0"_s,
            u"OnLocalVariable one : int flags=0x0"_s, u"OnLocalVariable y : int flags=0x0"_s,
            u"OnLocalVariable old : int flags=0x0"_s, u"OnMethodEnd"_s, u"OnField after : int flags=0x0"_s,
            u"OnClassEnd"_s } },
    { "Resources",
        "import java.io.*;\n"
        "class Resources {\n"
        "  void f(File file) throws IOException {\n"
        "    BufferedReader shared = new BufferedReader(new FileReader(file));\n"
        "    try (final InputStream in = new FileInputStream(file); Reader reader = new "
        "InputStreamReader(in);) "
        "{\n"
        "      int c = in.read();\n"
        "    } catch (FileNotFoundException | UncheckedIOException e) {\n"
        "      String m = e.getMessage();\n"
        "    } finally { int last = 0; }\n"
        "    try (shared) { shared.readLine(); }\n"
        "  }\n"
        "  int after;\n"
        "}\n",
        { u"OnClassBegin Resources extends (null) implements [] flags=0x0"_s,
            u"OnMethodBegin void f(File, file) throws IOException flags=0x0"_s,
            u"OnLocalVariable shared : BufferedReader flags=0x0"_s,
            u"OnLocalVariable in : InputStream flags=0x2"_s, u"OnLocalVariable reader : Reader flags=0x0"_s,
            u"OnLocalVariable c : int flags=0x0"_s, u"OnLocalVariable e : FileNotFoundException flags=0x0"_s,
            u"OnLocalVariable m : String flags=0x0"_s, u"OnLocalVariable last : int flags=0x0"_s,
            u"OnMethodEnd"_s, u"OnField after : int flags=0x0"_s, u"OnClassEnd"_s } },
    { "References",
        "import java.util.*;\nimport java.util.function.*;\n"
        "class References {\n"
        "  Supplier<List<String>> make = ArrayList<String>::new;\n"
        "  Function<Map.Entry<String, Integer>, String> key = Map.Entry<String, Integer>::getKey;\n"
        "  IntFunction<String[]> arrays = String[]::new;\n"
        "  void f() { Supplier<Set<Integer>> s = HashSet<Integer>::new; }\n"
        "  int after;\n"
        "}\n",
        { u"OnClassBegin References extends (null) implements [] flags=0x0"_s,
            u"OnField make : Supplier flags=0x0"_s, u"OnField key : Function flags=0x0"_s,
            u"OnField arrays : IntFunction flags=0x0"_s, u"OnMethodBegin void f() throws (null) flags=0x0"_s,
            u"OnLocalVariable s : Supplier flags=0x0"_s, u"OnMethodEnd"_s, u"OnField after : int flags=0x0"_s,
            u"OnClassEnd"_s } },
    { "Casts",
        "import java.util.function.*;\n"
        "class Casts {\n"
        "  Object o = (Runnable & java.io.Serializable) () -> {};\n"
        "  void f() { Object c = (Function<String, String>) s -> s; Object g = (Runnable) (() -> {}); }\n"
        "  int after;\n"
        "}\n",
        { u"OnClassBegin Casts extends (null) implements [] flags=0x0"_s, u"OnField o : Object flags=0x0"_s,
            u"OnMethodBegin void f() throws (null) flags=0x0"_s, u"OnLocalVariable s : var flags=0x0"_s,
            u"OnLocalVariable c : Object flags=0x0"_s, u"OnLocalVariable g : Object flags=0x0"_s,
            u"OnMethodEnd"_s, u"OnField after : int flags=0x0"_s, u"OnClassEnd"_s } },
    // A lambda or a switch on an assignment's right or after a cast; generic
    // array types; numbers grouped by underscores, binary and hexadecimal
    // floating-point numbers.
    { "Assignments",
        "import java.io.Serializable;\nimport java.util.*;\n"
        "class Assignments {\n"
        "  Class<?>[] types = new Class<?>[0];\n"
        "  List<String>[] lists;\n"
        "  long big = 1_000_000L + 0x7fff_ffffL + 0b1010;\n"
        "  double tiny = 0x1.0p-126;\n"
        "  Runnable r;\n"
        "  int f(int x, Object o) {\n"
        "    r = () -> { int inner = 1; };\n"
        "    int size;\n"
        "    size = switch (x) { case 1 -> 10; default -> { yield (x + 1) * 2; } };\n"
        "    Comparator<String> c = (Comparator<String> & Serializable) (a, b) -> a.compareTo(b);\n"
        "    Object[] arrays = (Class<?>[]) o;\n"
        "    Object cast = (Object) switch (x) { default -> \"x\"; };\n"
        "    return size;\n"
        "  }\n"
        "  int after;\n"
        "}\n",
        { u"OnClassBegin Assignments extends (null) implements [] flags=0x0"_s,
            u"OnField types : Class[] flags=0x0"_s, u"OnField lists : List[] flags=0x0"_s,
            u"OnField big : long flags=0x0"_s, u"OnField tiny : double flags=0x0"_s,
            u"OnField r : Runnable flags=0x0"_s,
            u"OnMethodBegin int f(int, x, Object, o) throws (null) flags=0x0"_s,
            u"OnLocalVariable inner : int flags=0x0"_s, u"OnLocalVariable size : int flags=0x0"_s,
            u"OnLocalVariable a : var flags=0x0"_s, u"OnLocalVariable b : var flags=0x0"_s,
            u"OnLocalVariable c : Comparator flags=0x0"_s, u"OnLocalVariable arrays : Object[] flags=0x0"_s,
            u"OnLocalVariable cast : Object flags=0x0"_s, u"OnMethodEnd"_s,
            u"OnField after : int flags=0x0"_s, u"OnClassEnd"_s } },
    // A lambda in either branch of a '?', a cast of a switch to a primitive
    // type, a '?' in a case rule's constant, annotated enum constants.
    { "Branches",
        "import java.util.function.*;\n"
        "class Branches {\n"
        "  enum Mode { @Deprecated OLD, @SuppressWarnings({\"unchecked\", \"rawtypes\"}) NEW(1) { }; Mode() "
        "{} "
        "Mode(int n) {} }\n"
        "  Predicate<String> pick(boolean strict, String target) {\n"
        "    return strict ? s -> s.equals(target) : s -> true;\n"
        "  }\n"
        "  byte code(int x) {\n"
        "    byte b = (byte) switch (x) { case 1 -> 1; case 2 > 1 ? 3 : 4 -> 2; default -> 0; };\n"
        "    return b;\n"
        "  }\n"
        "  int after;\n"
        "}\n",
        { u"OnClassBegin Branches extends (null) implements [] flags=0x0"_s,
            u"OnClassBegin Mode extends (null) implements [] flags=0x0"_s,
            u"OnConstructorBegin Mode() throws (null) flags=0x0"_s, u"OnConstructorEnd"_s,
            u"OnConstructorBegin Mode(int, n) throws (null) flags=0x0"_s, u"OnConstructorEnd"_s,
            u"OnClassEnd"_s,
            u"OnMethodBegin Predicate pick(boolean, strict, String, target) throws (null) flags=0x0"_s,
            u"OnLocalVariable s : var flags=0x0"_s, u"OnLocalVariable s : var flags=0x0"_s, u"OnMethodEnd"_s,
            u"OnMethodBegin byte code(int, x) throws (null) flags=0x0"_s,
            u"OnLocalVariable b : byte flags=0x0"_s, u"OnMethodEnd"_s, u"OnField after : int flags=0x0"_s,
            u"OnClassEnd"_s } },
    // Older sources keep their names: `yield` as a method and a variable, and
    // `i-- > 0` is no arrow.
    { "OldNames",
        "class OldNames extends Thread {\n"
        "  int yield = 1;\n"
        "  void f() { yield(); yield = 2; Thread.yield(); int x = yield; int i = 3; while (i-->0) { int "
        "inside = "
        "i; } }\n"
        "  int after;\n"
        "}\n",
        { u"OnClassBegin OldNames extends Thread implements [] flags=0x0"_s,
            u"OnField yield : int flags=0x0"_s, u"OnMethodBegin void f() throws (null) flags=0x0"_s,
            u"OnLocalVariable x : int flags=0x0"_s, u"OnLocalVariable i : int flags=0x0"_s,
            u"OnLocalVariable inside : int flags=0x0"_s, u"OnMethodEnd"_s, u"OnField after : int flags=0x0"_s,
            u"OnClassEnd"_s },
        "8" },
};

// Turns the enum keyword on around the test. The Switches and Branches rows declare enums, so
// without the keyword their Day and Mode could not be read as the types those rows expect.
class JavaNewerForms : public ::testing::Test {
protected:
    // The keyword table is filled without naming a parser, so this setting lies outside the
    // listeners and has to be in place before the first one parses.
    void SetUp() override { FillJavaKeywordTable(JavaEnumKeyword::Included); }
    // The setting would otherwise outlast the test and change how later tests in the same process
    // read the word enum. It is set to Excluded outright, not to whatever it was before SetUp.
    void TearDown() override { FillJavaKeywordTable(JavaEnumKeyword::Excluded); }
};

// javac checks every source first (one run per release), so that each
// expectation is of real Java.
TEST_F(JavaNewerForms, EachFormJavacTakesGivesEveryDeclarationAroundAndInsideIt)
{
    // An empty path from JdkTool counts as having no javac. The check comes before the folder is
    // made, since without the compiler nothing would show that the expectations are of real Java.
    TAVELIN_REQUIRE_JDK(!javatest::JdkTool(u"javac"_s).isEmpty(), "javac");
    // Deletes the folder with the sources and the compiled classes when the test ends, on an early
    // return from an ASSERT as well. It must therefore stay in scope until the last Compile call
    // is done.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Groups the files so that javac starts once per release, not once per row. With the rows
    // above, eight files fall under 17 and OldNames.java alone under 8, which makes two runs. The
    // map sorts its keys as text, so "17" comes before "8"; the order has no effect on the result.
    std::map<QString, QStringList> filesByRelease;
    for (const FormCase& c : NewerForms) {
        const QString path = folder.filePath(QString::fromUtf8(c.className) + u".java"_s);
        // The file object lives for one turn of the loop, and its destructor flushes and closes
        // it. That puts the whole text on disk before javac runs in the next loop; an object kept
        // open could still hold part of it in its buffer.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.source);
        // Indexing the map creates an empty list the first time a release turns up, so no separate
        // insert is needed.
        filesByRelease[QString::fromUtf8(c.release)] << path;
    }
    // Sources of one release are compiled together, all in the unnamed package, so a helper class
    // added to one row must not share its name with a class of another. ASSERT ends the test at a
    // release javac rejects: comparing parser calls for a source that is not valid Java would
    // prove nothing.
    for (const auto& [release, files] : filesByRelease) {
        ASSERT_TRUE(javatest::Compile(files, folder.filePath(u"classes"_s), { u"--release"_s, release }))
            << release.toStdString();
    }

    // The rows are parsed from memory, not read back from the folder. EXPECT is used from here on,
    // so one failing row does not hide the results of those after it, and the class name in the
    // message tells which row it was.
    for (const FormCase& c : NewerForms) {
        CRecordingListener listener(c.source);
        // With positions on, a recorded call ends in its line and column, such as "@1:25", and
        // would not equal the plain texts of the table.
        listener.m_recordPositions = false;
        // An answer of 0 does not mean that the source was read without errors, because a parse
        // that recovers from a syntax error gives 0 as well. The last check of the loop covers
        // that case.
        EXPECT_EQ(listener.Parse(), 0) << c.className;
        // Joining both lists makes one comparison cover count, order and texts. The message adds
        // the unfiltered calls, since a syntax error that explains a missing declaration has been
        // filtered out of the compared list.
        EXPECT_EQ(Joined(DeclarationsAndLocals(listener.m_calls)), Joined(c.declarations))
            << c.className << "\nall calls:\n"
            << Joined(listener.m_calls);
        // Recovery can skip a statement that declares nothing and still leave the declarations
        // complete. The comparison above would then pass, so the absence of errors is checked by
        // itself.
        EXPECT_TRUE(listener.CallsStartingWith(u"OnSyntaxError"_s).isEmpty()) << c.className << "\n"
                                                                              << Joined(listener.m_calls);
    }
}

} // namespace
