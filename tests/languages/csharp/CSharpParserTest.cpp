/*
 * Feeds C# sources to the parser and checks the calls its listener receives, written as text,
 * together with the closing result. ParseCalls gives the full list and Declarations the same list
 * without the end calls; the tests of refusal, cancelling and size use a CRecordingListener
 * directly. Some tests compare whole lists, so an extra absorbed error fails them, while the tests
 * of recovery and of odd input look only for the calls that have to survive. The last tests put
 * load on the parser: deep nesting, a source of ten megabytes and a parameter pool that must not
 * run dry.
 */
#include "CSharpTestSupport.h"
#include "languages/csharp/CSharpParse.h"

#include <gtest/gtest.h>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// A source and the calls it must produce, in order. ExpectCalls wants the end calls and the result
// in the list; the cases of LaterLanguageFormsYieldTheirMembers leave both out.
struct ParseCase {
    const char* text;
    QStringList calls;
};

// Compares the complete lists, places of the end calls included. A failing case prints its source
// and the remaining ones still run.
void ExpectCalls(const std::vector<ParseCase>& cases)
{
    for (const ParseCase& parseCase : cases)
        EXPECT_EQ(ParseCalls(parseCase.text), parseCase.calls) << parseCase.text;
}

// The calls of a parse without the end calls, whose places the cases do not spell out.
QStringList Declarations(const std::string& text)
{
    QStringList calls = ParseCalls(text);
    // Syntax errors and the result line stay in the list, so a test that compares it whole also
    // shows that the source parsed without an absorbed error.
    calls.removeIf([](const QString& call) { return call.startsWith(u"End"_s); });
    return calls;
}

std::string Repeated(const std::string& text, int times)
{
    // Zero times gives an empty string.
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

} // namespace

TEST(CSharpParser, ReportsDeclarationsInSourceOrder)
{
    // Lines count from 1 and columns from 0: the brace that closes C in the first namespace case
    // is the 36th character, hence 1:35. Modifiers are bits added up, so public (0x2) and static
    // (0x20) give 0x22. Parameters are a flat list of type and name in turn; ref and params stay
    // with the type, but the brackets of an array are dropped. Interface members are not reported,
    // and a constructor keeps the name it is written with, even K inside S.
    ExpectCalls({
        { "", { u"result 0"_s } },
        { "namespace A.B { class C : X, Y.Z { } }",
            { u"BeginNamespace(A.B)"_s, u"BeginClass(C, 0x0, [X, Y.Z])"_s, u"EndClass@1:35"_s,
                u"EndNamespace"_s, u"result 0"_s } },
        { "class K { public static int Foo(ref int a, params string[] rest) { int x = 1, y; } }",
            { u"BeginClass(K, 0x0, [])"_s,
                u"BeginMethod(0x22, int, Foo, [ref int, a, params string, rest])"_s,
                u"AddLocal(x, int, 0x0)"_s, u"AddLocal(y, int, 0x0)"_s, u"EndMethod@1:81"_s,
                u"EndClass@1:83"_s, u"result 0"_s } },
        { "using X = System.Text;\nusing System.IO;",
            { u"AddUsingAlias(X, System.Text)"_s, u"AddUsingNamespace(System.IO)"_s, u"result 0"_s } },
        { "interface I : J { void F(int a); int P { get; } } struct S { K(int a) { } }",
            { u"BeginInterface(I, 0x0, [J])"_s, u"EndInterface@1:48"_s, u"BeginStruct(S, 0x0, [])"_s,
                u"BeginConstructor(0x0, K, [int, a])"_s, u"EndConstructor@1:72"_s, u"EndStruct@1:74"_s,
                u"result 0"_s } },
    });
}

TEST(CSharpParser, ReportsMembersLocalsAndTheirTypes)
{
    // Array and pointer marks are dropped from a type, so int[] a is an int. A property is
    // reported after its accessor bodies, which is why the locals g and s come before P. The
    // statement "x * y;" reads as a declaration of the pointer y. Constants are reported as
    // locals, with bit 0x800, but not as fields. Events, operators, destructors, indexers, enums,
    // delegates and the variable of a fixed statement yield no call, and __arglist leaves no entry
    // among the parameters.
    const std::vector<std::pair<const char*, QStringList>> cases = {
        { "class C { int IList.Count { get { return 0; } } }",
            { u"BeginClass(C, 0x0, [])"_s, u"AddField(IList.Count, int, 0x0)"_s, u"result 0"_s } },
        { "class C { void F() { const int a = 1, b = 2; } }",
            { u"BeginClass(C, 0x0, [])"_s, u"BeginMethod(0x0, void, F, [])"_s, u"AddLocal(a, int, 0x800)"_s,
                u"AddLocal(b, int, 0x800)"_s, u"result 0"_s } },
        { "class C { int[] a; char* p; protected internal System.String s, t; }",
            { u"BeginClass(C, 0x0, [])"_s, u"AddField(a, int, 0x0)"_s, u"AddField(p, char, 0x0)"_s,
                u"AddField(s, System.String, 0xc)"_s, u"AddField(t, System.String, 0xc)"_s, u"result 0"_s } },
        { "class C { void F() { x * y; } }",
            { u"BeginClass(C, 0x0, [])"_s, u"BeginMethod(0x0, void, F, [])"_s, u"AddLocal(y, x, 0x0)"_s,
                u"result 0"_s } },
        { "class C { int P { get { int g; return g; } set { int s; } } }",
            { u"BeginClass(C, 0x0, [])"_s, u"AddLocal(g, int, 0x0)"_s, u"AddLocal(s, int, 0x0)"_s,
                u"AddField(P, int, 0x0)"_s, u"result 0"_s } },
        { "class C { void F() { for (int i = 0; i < n; i++) using (Font f = new Font()) { } } }",
            { u"BeginClass(C, 0x0, [])"_s, u"BeginMethod(0x0, void, F, [])"_s, u"AddLocal(i, int, 0x0)"_s,
                u"AddLocal(f, Font, 0x0)"_s, u"result 0"_s } },
        { "class C { public event H E, G; const int K = 1, L = 2; void F(__arglist); int G(out int a); }",
            { u"BeginClass(C, 0x0, [])"_s, u"BeginMethod(0x0, void, F, [])"_s,
                u"BeginMethod(0x0, int, G, [out int, a])"_s, u"result 0"_s } },
        { "[assembly: A(1, N = 2)] [Serializable] public sealed class C { [Obsolete] extern static C(); "
          "public static C operator +(C a, C b) { return a; } ~C() { } public int this[int i] { get { return "
          "(int)i; } } unsafe void F() { int* p = (int*)0; fixed (char* q = s) { } } }",
            { u"BeginClass(C, 0x82, [])"_s, u"BeginConstructor(0x420, C, [])"_s,
                u"BeginMethod(0x1000, void, F, [])"_s, u"AddLocal(p, int, 0x0)"_s, u"result 0"_s } },
        { "class C { abstract int P { get; set; } enum E : byte { A = 1, B, } delegate void D(int x); }",
            { u"BeginClass(C, 0x0, [])"_s, u"AddField(P, int, 0x200)"_s, u"result 0"_s } },
    };
    for (const auto& [text, calls] : cases)
        EXPECT_EQ(Declarations(text), calls) << text;
}

// A name's text stays below the record's limit: a single name too long for
// it has no text, and a part of a dotted name that would reach it is left
// out while later parts that fit are kept. Composed names never mix.
TEST(CSharpParser, NamesAtTheTextLimitKeepEveryPartThatFits)
{
    // The two names sit on either side of the limit: one byte below MaxTextBytes is kept whole,
    // exactly MaxTextBytes leaves an empty text.
    const std::string fits(CParseToken::MaxTextBytes - 1, 'n');
    const std::string tooLong(CParseToken::MaxTextBytes, 'n');
    // The lengths are chosen around the limit. The first two parts with their dot take 201 bytes,
    // and the third would bring the name to 262, so it is dropped. The final ".d" makes only 203
    // and is kept. If MaxTextBytes changes, these sizes have to change with it.
    const std::string a(100, 'a');
    const std::string b(100, 'b');
    const std::string c(60, 'c');
    // A type without text still takes its place in the parameter list, as in "[, p, x.y, q]", so
    // types and names stay paired. The last case also puts several dotted names next to each other
    // to show that no part of one ends up in another.
    const std::vector<std::pair<std::string, QStringList>> cases = {
        { "class C { " + fits + " x; " + tooLong + " y; }",
            { u"BeginClass(C, 0x0, [])"_s, u"AddField(x, %1, 0x0)"_s.arg(QString::fromStdString(fits)),
                u"AddField(y, , 0x0)"_s, u"result 0"_s } },
        { "class C { " + a + "." + b + "." + c + ".d z; }",
            { u"BeginClass(C, 0x0, [])"_s,
                u"AddField(z, %1.%2.d, 0x0)"_s.arg(QString::fromStdString(a), QString::fromStdString(b)),
                u"result 0"_s } },
        { "namespace N.M { class C : A.B, D.E { A.B.C f; X.Y g; void F(" + tooLong
                + " p, x.y q) { Z.W l; } } }",
            { u"BeginNamespace(N.M)"_s, u"BeginClass(C, 0x0, [A.B, D.E])"_s, u"AddField(f, A.B.C, 0x0)"_s,
                u"AddField(g, X.Y, 0x0)"_s, u"BeginMethod(0x0, void, F, [, p, x.y, q])"_s,
                u"AddLocal(l, Z.W, 0x0)"_s, u"result 0"_s } },
    };
    for (const auto& [text, calls] : cases)
        EXPECT_EQ(Declarations(text), calls) << text;
}

TEST(CSharpParser, AbsorbsErrorsInsideBodiesAndGoesOn)
{
    ExpectCalls({
        { "class C {\n void F() {\n x = = 1;\n int y;\n }\n int z;\n}",
            { u"BeginClass(C, 0x0, [])"_s, u"BeginMethod(0x0, void, F, [])"_s, u"OnSyntaxError(3, false)"_s,
                u"OnSyntaxError(3, false)"_s, u"AddLocal(y, int, 0x0)"_s, u"EndMethod@5:1"_s,
                u"AddField(z, int, 0x0)"_s, u"EndClass@7:0"_s, u"result 0"_s } },
        { "class A { int x;",
            { u"BeginClass(A, 0x0, [])"_s, u"AddField(x, int, 0x0)"_s, u"OnSyntaxError(1, false)"_s,
                u"OnSyntaxError(1, true)"_s, u"result 1"_s } },
        // A stray token at namespace level costs only itself. Each token the
        // recovery passes over is one more absorbed error.
        { "class A { } ) class B { }",
            { u"BeginClass(A, 0x0, [])"_s, u"EndClass@1:10"_s, u"OnSyntaxError(1, false)"_s,
                u"OnSyntaxError(1, false)"_s, u"BeginClass(B, 0x0, [])"_s, u"EndClass@1:24"_s,
                u"result 0"_s } },
    });
}

// Constructs of later language versions cost the member or statement around
// them; what follows is still reported.
TEST(CSharpParser, LaterLanguageFormsCostOnlyTheirMemberOrStatement)
{
    // Each of these stands alone between two plain fields of a class. Whether the member itself is
    // reported does not matter here; LaterLanguageFormsYieldTheirMembers checks that for many such
    // forms.
    const char* members[] = {
        "public List<int> Items = new List<int>();",
        "public T Get<T>(T x) where T : class { return x; }",
        "public async Task<int> RunAsync() { await Task.Delay(1); return 1; }",
        "public int Auto { get; private set; }",
        "public int Auto2 { get; set; } = 5;",
        "public int Arrow => 42;",
        "public string Name { get => name; init => name = value; }",
        "void Optional(int x = 5) { }",
        "public record Point(int X, int Y);",
        "public int Sign(int x) => x switch { < 0 => -1, 0 => 0, _ => 1 };",
        "public string Kind => this switch { { Id: 0 } => \"none\", C c when c.Id > 9 => \"big\", _ => \"\" "
        "};",
        "public bool Ready => state is not null and not { Id: 0 } or [1, ..];",
        "public int[] All = [1, 2, ..rest];",
        "public string Middle => text[1..^1];",
        "public C Moved => this with { Id = 1 };",
        "public ref int First() { return ref items[0]; }",
        "public ref readonly int Peek => ref items[^1];",
        "IEnumerable<int> Q => from c in list let d = c * 2 where d > 1 orderby d descending select d;",
        "Dictionary<string, int> map = new() { [\"a\"] = 1, [\"b\"] = 2 };",
    };
    // The same for statements, placed between two plain locals of a method body. Several contain
    // braces or semicolons of their own, where a recovery that stops too early or too late would
    // lose the local that follows.
    const char* statements[] = {
        "var q = from c in list where c > 1 select c;",
        "list.ForEach(x => { Console.WriteLine(x); });",
        "Func<int, int> f = x => x + 1;",
        "var s = $\"{a} and {b}\";",
        "int? n = a?.Length ?? 0;",
        "if (o is string text) { }",
        "using var stream = Open();",
        "var (a, b) = (1, 2);",
        "int Local(int v) { return v; }",
        "var d = new Dictionary<string, List<int>> { [\"a\"] = new() };",
        "switch (x) { case int i when i > 0: break; }",
        "var g = from c in list group c by c.Id into k join o in others on k.Key equals o.Id select new { k, "
        "o };",
        "var sign = x switch { < 0 => -1, > 0 and < 10 => 1, _ => 0 };",
        "if (o is not string and not null or int) { }",
        "if (p is { Id: > 0, Name: var n }) { }",
        "int[] all = [1, 2, ..rest];",
        "var slice = items[1..^1];",
        "var moved = point with { X = 1, Y = 2 };",
        "foreach (var (key, value) in map) { Use(key); }",
        "foreach ((int a, string b) in pairs) { }",
        "var m = new Dictionary<string, int> { [\"a\"] = 1, [\"b\"] = 2 };",
        "ref int slot = ref Find(items);",
        "ref readonly var r = ref items[0];",
        "(a, b) = (b, a);",
    };
    for (const char* member : members) {
        // The field after the member shows that the parser is back at class level, and D that the
        // class was closed by its own brace. A member that took one brace too many or too few
        // would lose one of them.
        const std::string text
            = std::string("class C {\n int before;\n ") + member + "\n int after;\n}\nclass D { }";
        const QStringList calls = Declarations(text);
        EXPECT_TRUE(calls.contains(u"AddField(before, int, 0x0)"_s)) << member;
        EXPECT_TRUE(calls.contains(u"AddField(after, int, 0x0)"_s))
            << member << calls.join(u'\n').toStdString();
        EXPECT_TRUE(calls.contains(u"BeginClass(D, 0x0, [])"_s)) << member;
        // Absorbed errors are allowed, but the parse has to reach the end of the source.
        EXPECT_EQ(calls.last(), u"result 0"_s) << member;
    }
    for (const char* statement : statements) {
        // The kind of call tells where the parser stands: "after" must come as a local, so the
        // body is still open, and "field" as a field, so the body has ended at its own brace.
        const std::string text = std::string("class C {\n void F() {\n int before;\n ") + statement
            + "\n int after;\n }\n int field;\n}";
        const QStringList calls = Declarations(text);
        EXPECT_TRUE(calls.contains(u"AddLocal(before, int, 0x0)"_s)) << statement;
        EXPECT_TRUE(calls.contains(u"AddLocal(after, int, 0x0)"_s))
            << statement << calls.join(u'\n').toStdString();
        EXPECT_TRUE(calls.contains(u"AddField(field, int, 0x0)"_s)) << statement;
        EXPECT_EQ(calls.last(), u"result 0"_s) << statement;
    }
}

// Declarations written with the forms of later language versions are
// reported whole, with the same texts as version 1 declarations.
TEST(CSharpParser, LaterLanguageFormsYieldTheirMembers)
{
    // A record is reported as a class and a record struct as a struct, without their parameters.
    // The question mark of a nullable type is dropped at the outer level but kept inside type
    // arguments: int? gives int, List<int?> stays. The modifiers this and in, parameter
    // attributes, a ref before a return type and the global:: prefix are dropped too. Local
    // functions, catch variables, pattern variables and out variables yield no call. A local is
    // reported after its initializer, so "inner" from the lambda body comes before "a".
    const std::vector<ParseCase> cases = {
        { "\xEF\xBB\xBFusing System;\nclass C { int a; }",
            { u"AddUsingNamespace(System)"_s, u"BeginClass(C, 0x0, [])"_s, u"AddField(a, int, 0x0)"_s } },
        { "public class Box<T> : List<T>, IComparable<Box<T>> where T : class, new() { public T Value; }",
            { u"BeginClass(Box<T>, 0x2, [List<T>, IComparable<Box<T>>])"_s, u"AddField(Value, T, 0x2)"_s } },
        { "class C { public static IList<T> Make<T>(Dictionary<string, T> map, int? n) where T : struct { "
          "return null; } }",
            { u"BeginClass(C, 0x0, [])"_s,
                u"BeginMethod(0x22, IList<T>, Make<T>, [Dictionary<string, T>, map, int, n])"_s } },
        { "public partial class P { private async Task<int> RunAsync() { var r = await Get(); return r; } }",
            { u"BeginClass(P, 0x2, [])"_s, u"BeginMethod(0x10, Task<int>, RunAsync, [])"_s,
                u"AddLocal(r, var, 0x0)"_s } },
        { "class C { public int Count => items.Count; public override string ToString() => "
          "$\"{Name} ({Count})\"; public C(int x) => X = x; void Fail() => throw new E(); }",
            { u"BeginClass(C, 0x0, [])"_s, u"AddField(Count, int, 0x2)"_s,
                u"BeginMethod(0x102, string, ToString, [])"_s, u"BeginConstructor(0x2, C, [int, x])"_s,
                u"BeginMethod(0x0, void, Fail, [])"_s } },
        { "class C { public string Name { get; private set; } = \"\"; public int Id { get => id; init => id "
          "= value; } protected internal virtual bool Flag { get; set; } }",
            { u"BeginClass(C, 0x0, [])"_s, u"AddField(Name, string, 0x2)"_s, u"AddField(Id, int, 0x2)"_s,
                u"AddField(Flag, bool, 0x4c)"_s } },
        { "class C { string? name; int?[] ids; List<int?>? all; (int Id, string Name) Pair() { return (1, "
          "\"\"); } }",
            { u"BeginClass(C, 0x0, [])"_s, u"AddField(name, string, 0x0)"_s, u"AddField(ids, int, 0x0)"_s,
                u"AddField(all, List<int?>, 0x0)"_s,
                u"BeginMethod(0x0, (int Id, string Name), Pair, [])"_s } },
        { "static class E { public static bool Has(this string s, in int n, [CallerMemberName] string caller "
          "= null, params object[] rest) { return s != null; } }",
            { u"BeginClass(E, 0x20, [])"_s,
                u"BeginMethod(0x22, bool, Has, [string, s, int, n, string, caller, params object, rest])"_s } },
        { "namespace N;\nusing System;\npublic record Point(int X, int Y) : Shape(X);\npublic record struct "
          "Size(int W);\nrecord Named { public string Name { get; init; } }",
            { u"BeginNamespace(N)"_s, u"AddUsingNamespace(System)"_s, u"BeginClass(Point, 0x2, [Shape])"_s,
                u"BeginStruct(Size, 0x2, [])"_s, u"BeginClass(Named, 0x0, [])"_s,
                u"AddField(Name, string, 0x2)"_s } },
        { "interface I { int Count { get; } void Reset() { } static abstract I Create(); string Name => "
          "\"\"; } class After { int kept; }",
            { u"BeginInterface(I, 0x0, [])"_s, u"BeginClass(After, 0x0, [])"_s,
                u"AddField(kept, int, 0x0)"_s } },
        { "class C { void F() { Func<int, int> f = x => x + 1; Action a = () => { int inner; }; var s = "
          "items?.Count ?? 0; var o = new Foo { A = 1 }; Foo t = new(); if (o is Foo foo && TryGet(out var "
          "v)) { } Use(name: nameof(F)); var d = default(int); yield return d!; } int after; }",
            { u"BeginClass(C, 0x0, [])"_s, u"BeginMethod(0x0, void, F, [])"_s,
                u"AddLocal(f, Func<int, int>, 0x0)"_s, u"AddLocal(inner, int, 0x0)"_s,
                u"AddLocal(a, Action, 0x0)"_s, u"AddLocal(s, var, 0x0)"_s, u"AddLocal(o, var, 0x0)"_s,
                u"AddLocal(t, Foo, 0x0)"_s, u"AddLocal(d, var, 0x0)"_s, u"AddField(after, int, 0x0)"_s } },
        { "class C { string a = $\"x{d[\"k\"]}y{{z}}\"; string b = \"\"\"raw \" text\"\"\"; string c = "
          "$@\"{a}\"\"q\"; int after; }",
            { u"BeginClass(C, 0x0, [])"_s, u"AddField(a, string, 0x0)"_s, u"AddField(b, string, 0x0)"_s,
                u"AddField(c, string, 0x0)"_s, u"AddField(after, int, 0x0)"_s } },
        { "struct V { public static V operator +(V a, V b) => a; public static implicit operator V(int i) => "
          "new V(); public int this[int i] => i; public int Len; }",
            { u"BeginStruct(V, 0x0, [])"_s, u"AddField(Len, int, 0x2)"_s } },
        { "class C { void F() { try { } catch (Exception e) when (e != null) { int c; } using var s = "
          "Open(); int Local(int v) => v; int after; } }",
            { u"BeginClass(C, 0x0, [])"_s, u"BeginMethod(0x0, void, F, [])"_s, u"AddLocal(c, int, 0x0)"_s,
                u"AddLocal(s, var, 0x0)"_s, u"AddLocal(after, int, 0x0)"_s } },
        { "class C { private static T? Min<T>(IList<T?> a) where T : struct { var g = (Group<K, E>) a; } "
          "public JToken? this[object key] { get => null; } string? Name() => null; }",
            { u"BeginClass(C, 0x0, [])"_s, u"BeginMethod(0x30, T, Min<T>, [IList<T?>, a])"_s,
                u"AddLocal(g, var, 0x0)"_s, u"BeginMethod(0x0, string, Name, [])"_s } },
        { "class C { void F() { switch (x) { case 1: break; default: int d; break; } var v = default(int); "
          "} }",
            { u"BeginClass(C, 0x0, [])"_s, u"BeginMethod(0x0, void, F, [])"_s, u"AddLocal(d, int, 0x0)"_s,
                u"AddLocal(v, var, 0x0)"_s } },
        { "class C { int[] all = [1, 2, ..rest]; int[] none = []; Dictionary<string, int> map = new() { "
          "[\"a\"] = 1, "
          "[\"b\"] = 2 }; int after; }",
            { u"BeginClass(C, 0x0, [])"_s, u"AddField(all, int, 0x0)"_s, u"AddField(none, int, 0x0)"_s,
                u"AddField(map, Dictionary<string, int>, 0x0)"_s, u"AddField(after, int, 0x0)"_s } },
        { "class C { public ref int First() { ref int slot = ref items[0]; return ref slot; } public ref "
          "readonly int "
          "Peek => ref items[0]; public ref struct S { } void F([In] ref int a, ref int b) { G(ref a); } int "
          "after; }",
            { u"BeginClass(C, 0x0, [])"_s, u"BeginMethod(0x2, int, First, [])"_s,
                u"AddLocal(slot, int, 0x0)"_s, u"AddField(Peek, int, 0x2)"_s, u"BeginStruct(S, 0x2, [])"_s,
                u"BeginMethod(0x0, void, F, [ref int, a, ref int, b])"_s, u"AddField(after, int, 0x0)"_s } },
        { "class C : global::System.Object { global::System.String s; }",
            { u"BeginClass(C, 0x0, [System.Object])"_s, u"AddField(s, System.String, 0x0)"_s } },
        { "class C { [Obsolete] (int, string) a; [Obsolete(\"x\")] [A] (int, string) b, c; [Obsolete] (int, "
          "string) M([In] (int, int) p) { var r = f[0](1, 2); } int after; }",
            { u"BeginClass(C, 0x0, [])"_s, u"AddField(a, (int, string), 0x0)"_s,
                u"AddField(b, (int, string), 0x0)"_s, u"AddField(c, (int, string), 0x0)"_s,
                u"BeginMethod(0x0, (int, string), M, [(int, int), p])"_s, u"AddLocal(r, var, 0x0)"_s,
                u"AddField(after, int, 0x0)"_s } },
    };
    for (const ParseCase& parseCase : cases) {
        // The cases list declarations only. The result is added here, and as the whole list is
        // compared, an absorbed error in one of these sources fails the test.
        QStringList expected = parseCase.calls;
        expected.append(u"result 0"_s);
        EXPECT_EQ(Declarations(parseCase.text), expected) << parseCase.text;
    }
}

TEST(CSharpParser, AListenerThatAnswersFalseStopsTheParseAtOnce)
{
    CRecordingListener listener("class A { int x; int y; } class B { }");
    // The answer is false for the call whose text starts this way. That call is still recorded, as
    // the last one: no field y, no end of A and no class B follow. The parse returns 0 all the
    // same, so a caller cannot tell a refusal from a full parse by the result.
    listener.refuse = u"AddField(x"_s;
    EXPECT_EQ(ParseCSharpSource(listener), 0);
    EXPECT_EQ(listener.calls, QStringList({ u"BeginClass(A, 0x0, [])"_s, u"AddField(x, int, 0x0)"_s }));
}

// ContinueScan answering false in the middle of a body ends the parse with
// no further call, wherever the scanner stood.
TEST(CSharpParser, ACancelEndsTheParseWithoutFurtherCalls)
{
    const std::string text = "class A { void F() { int a; { int b; } } int c; enum E { X, Y } }";
    // The uncancelled parse is the reference for the calls a cancelled one may make.
    const QStringList full = ParseCalls(text);
    // The source has 28 tokens, so the stops run from its very start to beyond its end and fall in
    // the method body, the inner block and the enum alike.
    for (int stopAfter = 0; stopAfter < 40; ++stopAfter) {
        CRecordingListener listener(QByteArray::fromStdString(text), stopAfter);
        EXPECT_EQ(ParseCSharpSource(listener), 0) << stopAfter;
        // One more than stopAfter leaves room for the question that is answered false; after it
        // the scanner must not ask again.
        EXPECT_LE(listener.tokensAsked, stopAfter + 1);
        // A call that is not in the full list would be one the cancel itself caused, such as a
        // syntax error for the missing rest of the source.
        for (const QString& call : listener.calls)
            EXPECT_TRUE(full.contains(call)) << stopAfter << call.toStdString();
    }
}

TEST(CSharpParser, BadInputEndsWithAResultAndNoCrash)
{
    // The parentheses are balanced, so the source is valid; it is the depth of 10000 that the
    // parser refuses. It has to do so with a final error and result 1, not by running over its
    // stack.
    const std::string deep
        = "class C { void F() { x = " + std::string(10000, '(') + "1" + std::string(10000, ')') + "; } }";
    const QStringList deepCalls = ParseCalls(deep);
    EXPECT_EQ(deepCalls.last(), u"result 1"_s);
    EXPECT_TRUE(deepCalls.contains(u"OnSyntaxError(1, true)"_s));

    // The source with a zero byte is given its length, 18 + 1 + 11 = 30, since a plain literal
    // would end at the zero and leave out class D. The last source opens 200000 interpolated
    // strings inside each other and closes none, which tests the depth of the scanner and not that
    // of the grammar.
    const std::vector<std::string> texts = {
        "class C { string s = @\"never closed",
        "class C { /* never closed",
        "#if DEBUG\nclass C { int a; }\n#else\nclass C { int a; }",
        "class @class { int @int; }",
        "class Caf\xC3\xA9 { int \xCE\xB1; }",
        std::string("class C { int a; }\0class D { }", 30),
        "}}}}}{{{{{",
        "class C { void F() { ",
        "class C { string s = " + Repeated("$\"{", 200000) + "; }",
    };
    for (const std::string& text : texts) {
        const QStringList calls = ParseCalls(text);
        // Either result will do. What counts is that the parse comes back and its result is the
        // last entry.
        EXPECT_TRUE(calls.last() == u"result 0"_s || calls.last() == u"result 1"_s) << text;
    }
    // The @ is not part of the name, so @int is a field called int: in the call the name comes
    // first, then the type. Names outside ASCII arrive decoded from UTF-8, the bytes C3 A9 as
    // U+00E9.
    EXPECT_TRUE(ParseCalls("class @class { int @int; }").contains(u"AddField(int, int, 0x0)"_s));
    EXPECT_TRUE(
        ParseCalls("class Caf\xC3\xA9 { int \xCE\xB1; }").contains(u"BeginClass(Caf\u00E9, 0x0, [])"_s));
}

TEST(CSharpParser, ATenMegabyteSourceParsesToItsEnd)
{
    std::string text = "namespace Big {\n";
    int classes = 0;
    // 10u << 20 is 10485760 bytes. The size is tested before a class is added, so the text passes
    // the limit by less than one class and no class is cut off.
    while (text.size() < 10u << 20) {
        text += "public class C" + std::to_string(classes++)
            + " : Base {\n private int field;\n public string Name { get { return \"n\"; } }\n"
              " public int Compute(int a, ref string b) { int local = a * 2; for (int i = 0; i < a; i++) { "
              "local "
              "+= (int)b.Length; } return local; }\n}\n";
    }
    // Closes the namespace opened before the loop; without it the source would end in an error.
    text += "}\n";
    CRecordingListener listener(QByteArray::fromStdString(text));
    EXPECT_EQ(ParseCSharpSource(listener), 0);
    // Each generated class has exactly one Compute, so the count shows that no class was lost on
    // the way, which the result alone would not.
    EXPECT_EQ(listener.calls.count(u"BeginMethod(0x2, int, Compute, [int, a, ref string, b])"_s), classes);
}

// Parameter records come from a fixed pool of the parse and go back to it
// wherever their parameters end: a declaration that reports them, one that
// does not, or one the error recovery drops. A file of many such
// declarations still reports the parameters of its last method.
TEST(CSharpParser, ParameterRecordsGoBackToThePool)
{
    // Every form here has at least two parameters, so each copy takes records from the pool. They
    // cover the ways a parameter list can end: reported with a method or constructor, unreported
    // as for delegates, indexers, records' relatives with a parameter list and local functions, or
    // broken by an error in the list, in the body or after it.
    const char* const members[] = {
        "void M(int a, int b) { }",
        "C(int a, int b) { }",
        "delegate void D(int a, int b);",
        "int this[int a, int b] { get { return 0; } }",
        "int this[int a, int b] => 0;",
        "int I.this[int a, int b] { get { return 0; } }",
        "interface J { void M(int a, int b); int this[int a, int b] { get; } }",
        "class P(int a, int b) { }",
        "struct Q(int a, int b) { }",
        "void M() { int L(int a, int b) => a; }",
        "void M() { F(delegate(int a, int b) { }); }",
        "void M(int a, int b, __arglist) { }",
        "void M(int a, params int[] b) { }",
        "void M(int a, int b) { x = = 1; }",
        "void M(int a, int b, ) { }",
        "void M(int a, int b = ) { }",
        "void M(int a, int b) => ;",
        "int M(int a, int b) where T : ; ",
    };
    for (const char* member : members) {
        // With PoolSize copies, losing a single record per copy is enough to empty the pool before
        // Last is reached. A smaller number of copies could hide such a loss.
        const std::string text = "class C {\n" + Repeated(std::string(member) + '\n', CCSharpParse::PoolSize)
            + "void Last(int first, string second) { }\n}\n";
        // Last needs two records of its own, and its parameters appear in the call only if the
        // pool still has them. Errors absorbed in the copies before it do not matter, so the rest
        // of the list is not compared.
        EXPECT_TRUE(
            ParseCalls(text).contains(u"BeginMethod(0x0, void, Last, [int, first, string, second])"_s))
            << member;
    }
}
