#include "MonoTools.h"
#include "languages/csharp/CSharpLookahead.h"
#include "languages/csharp/CSharpMembersListener.h"
#include "languages/csharp/CSharpParse.h"
#include "languages/csharp/CSharpVariableTypeListener.h"
#include "languages/csharp/DotNetTypeInfo.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The listeners completion runs: the members of a class of a source, and
// the type of a name resolved to a .NET type name.

namespace {

const QByteArray MembersSource = R"(
class A
{
    int x;
    public string s;
    public A(int a) { }
    void F(int a, string b) { }
    public static int G() { return 0; }
    class A2 { public void H() { } }
    public void K() { }
}
class B { public B() { } public void A() { } }
interface I { void M(); }
)";

QStringList Members(const QString& className, const CSharpMemberFilter& filter, bool* parameterless = nullptr,
    const QByteArray& source = MembersSource)
{
    CCSharpMembersListener listener(className, source, filter);
    ParseCSharpSource(listener);
    QStringList lines;
    for (const DotNetMember& member : listener.Result())
        lines << u"%1 %2 %3 @%4:%5"_s.arg(member.kind, member.text)
                     .arg(member.attributes, 0, 16)
                     .arg(member.line)
                     .arg(member.column);
    if (parameterless)
        *parameterless = listener.SawParameterlessConstructor();
    return lines;
}

CSharpMemberFilter Filter(unsigned include, bool types, bool names)
{
    return { include, 0, true, true, true, types, names };
}

CSharpVariableType TypeOf(const QByteArray& text, const QString& name, CDotNetTypeInfo* info)
{
    CCSharpVariableTypeListener listener(QString(), name, 1000, 0, text, info);
    ParseCSharpSource(listener);
    return listener.GetResult();
}

} // namespace

TEST(CSharpMembersListener, ListsTheMembersOfOneClassAsTheMasksSelect)
{
    EXPECT_EQ(Members(u"A"_s, Filter(0x0002, true, false)),
        (QStringList { u"field s : string 2 @4:18"_s, u"constructor A(int) 2 @5:11"_s,
            u"method G() : int 22 @7:22"_s, u"method K() : void 2 @9:16"_s }));
    // A member without an access modifier counts as private; nested
    // classes' members are not the class's own.
    EXPECT_EQ(Members(u"A"_s, Filter(0x0010, true, true)),
        (QStringList { u"field x : int 10 @3:8"_s, u"method F(int a,string b) : void 10 @6:9"_s }));
    EXPECT_EQ(Members(u"A"_s, Filter(0x0010, false, true)),
        (QStringList { u"field x : int 10 @3:8"_s, u"method F(a,b) : void 10 @6:9"_s }));
    EXPECT_EQ(Members(u"A"_s, Filter(0x0010, false, false)),
        (QStringList { u"field x : int 10 @3:8"_s, u"method F() : void 10 @6:9"_s }));
    // The members of an interface have no modifiers, so no mask selects them.
    EXPECT_TRUE(Members(u"I"_s, Filter(0xFFF, true, false)).isEmpty());
}

// A type declared inside an interface has members of its own access; the
// interface's own members, before and after it, still have none.
TEST(CSharpMembersListener, ATypeInsideAnInterfaceListsItsMembers)
{
    const QByteArray source
        = "interface I { void Before(); class C { public int f; public void M() { } struct S "
          "{ int g; } int h; } void After(); }";
    const CSharpMemberFilter all = Filter(0xFFF, true, false);
    EXPECT_EQ(Members(u"C"_s, all, nullptr, source),
        (QStringList {
            u"field f : int 2 @0:50"_s, u"method M() : void 2 @0:65"_s, u"field h : int 10 @0:97"_s }));
    EXPECT_EQ(Members(u"S"_s, all, nullptr, source), QStringList { u"field g : int 10 @0:88"_s });
    EXPECT_TRUE(Members(u"I"_s, all, nullptr, source).isEmpty());
}

// A member whose type is a tuple keeps it after an attribute section.
TEST(CSharpMembersListener, ATupleTypeAfterAnAttributeIsTheMembersType)
{
    const QByteArray source = "class C { [Obsolete] (int, string) a; [Obsolete(\"x\")] (int, string) b, c; "
                              "[Obsolete] (int, string) M() { return default; } int after; }";
    EXPECT_EQ(Members(u"C"_s, Filter(0xFFF, true, false), nullptr, source),
        (QStringList { u"field a : (int, string) 10 @0:35"_s, u"field b : (int, string) 10 @0:68"_s,
            u"field c : (int, string) 10 @0:71"_s, u"method M() : (int, string) 10 @0:99"_s,
            u"field after : int 10 @0:127"_s }));
}

TEST(CSharpMembersListener, ReportsWhetherAListedConstructorTakesNoParameters)
{
    bool parameterless = true;
    Members(u"A"_s, Filter(0x0002, true, false), &parameterless);
    EXPECT_FALSE(parameterless);
    Members(u"B"_s, Filter(0x0002, true, false), &parameterless);
    EXPECT_TRUE(parameterless);
    // A constructor the filter drops does not count.
    Members(u"B"_s, Filter(0x0010, true, false), &parameterless);
    EXPECT_FALSE(parameterless);
}

// Without the runtime nothing resolves, but what was declared is still known.
TEST(CSharpVariableTypeListener, WithoutTypeInformationNothingResolves)
{
    const QByteArray text = "class A { B b; void F() { int i; } }";
    const CSharpVariableType local = TypeOf(text, u"i"_s, nullptr);
    EXPECT_TRUE(local.typeName.isEmpty());
    EXPECT_FALSE(local.notFound);
    const CSharpVariableType missing = TypeOf(text, u"nothing"_s, nullptr);
    EXPECT_TRUE(missing.notFound);
}

TEST(CSharpVariableTypeListener, ResolvesDeclaredTypesThroughTheRuntime)
{
    TAVELIN_REQUIRE_MONO();
    CDotNetTypeInfo info;
    const QByteArray text = R"(using System.Collections;
class A
{
    B other;
    short a; ushort b; long c; ulong d; string s;
    ArrayList list;
    void F(int count)
    {
        int i;
    }
    void G() { }
}
class B { }
)";
    struct Case {
        const char16_t* name;
        const char16_t* type;
        bool isClass;
        bool notFound;
    };
    // Asked inside G, after the fields: F's local and parameter went out of
    // scope with F; names of types resolve as they are.
    const Case cases[] = {
        { u"i", u"", false, false },
        { u"count", u"", false, true },
        { u"s", u"System.String", false, false },
        { u"a", u"System.Int16", false, false },
        { u"b", u"System.UInt16", false, false },
        { u"c", u"System.Int64", false, false },
        { u"d", u"System.UInt64", false, false },
        { u"list", u"System.Collections.ArrayList", false, false },
        { u"other", u"", false, false },
        { u"String", u"", false, true },
        { u"ArrayList", u"System.Collections.ArrayList", true, true },
    };
    const QByteArray inG = text.left(text.indexOf("void G() {") + 10);
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        const CSharpVariableType found = TypeOf(inG, name, &info);
        EXPECT_EQ(found.typeName, QString::fromUtf16(c.type));
        EXPECT_EQ(found.isClass, c.isClass);
        EXPECT_EQ(found.notFound, c.notFound);
    }
    // Inside F its local and its parameter are in scope.
    const QByteArray cut = text.left(text.indexOf("int i;") + 7);
    EXPECT_EQ(TypeOf(cut, u"i"_s, &info).typeName, u"System.Int32"_s);
    EXPECT_EQ(TypeOf(cut, u"count"_s, &info).typeName, u"System.Int32"_s);
}

// "var x = new T(" declares x a T; other initializers leave "var", which
// resolves to nothing.
TEST(CSharpVariableTypeListener, AVarLocalHasTheTypeItsNewCreates)
{
    TAVELIN_REQUIRE_MONO();
    CDotNetTypeInfo info;
    const QByteArray text = R"(using System.Collections;
class A
{
    void F()
    {
        var builder = new System.Text.StringBuilder(16);
        var list = /* empty */ new ArrayList { };
        var mine = new A();
        var text = "x";
        var copy = builder;
        System.Object declared = new ArrayList();
    }
}
)";
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        { u"builder", u"System.Text.StringBuilder" },
        { u"list", u"System.Collections.ArrayList" },
        { u"mine", u"" },
        { u"text", u"" },
        { u"copy", u"" },
        { u"declared", u"System.Object" },
    };
    // Asked at the end of F, where its locals are in scope.
    const QByteArray inF = text.left(text.indexOf("    }\n}"));
    for (const auto& [name, type] : cases) {
        const CSharpVariableType found = TypeOf(inF, QString::fromUtf16(name), &info);
        EXPECT_EQ(found.typeName, QString::fromUtf16(type)) << QString::fromUtf16(name).toStdString();
        EXPECT_FALSE(found.notFound);
    }
}

TEST(CSharpLookahead, TheCreatedTypeIsTheNameAfterNew)
{
    const std::pair<const char*, const char*> cases[] = {
        { " = new T()", "T" },
        { "=new A.B<int, C<D>> {", "A.B<int, C<D>>" },
        { " = /* c */ new\n  Name (", "Name" },
        { " = new T[3]", "" },
        { " = new T", "" },
        { " = new()", "" },
        { " == new T()", "" },
        { " = newT()", "" },
        { " = new 5()", "" },
        { " = new A.()", "" },
        { " = F(new T())", "" },
        { "", "" },
    };
    for (const auto& [text, type] : cases)
        EXPECT_EQ(csharplookahead::CreatedTypeAt(text), std::string_view(type)) << text;
}
