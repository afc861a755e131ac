// CAL data objects as both script engines use them: JScript puts new
// names, enumerates, deletes and calls stored functions with `this` bound,
// natively; VBScript reads and calls them; scopes of apply and getProperties
// give back what they changed, also when the generated program throws.

#include "ObjectsTestSupport.h"
#include "scripthost/EventScripts.h"
#include "scripting/objects/cal/CalContext.h"
#include "scripting/objects/values/List.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

class CalData : public ::testing::Test {
protected:
    QString Write(const QString& name, const QString& text)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return path;
    }
    // Runs Test(context) of a script and gives its result as text.
    QString RunTest(const QString& script)
    {
        const QString path = Write(u"test%1.script"_s.arg(++m_scripts), script);
        const Variant self(DispatchPtr(m_context.get()));
        Variant result;
        EXPECT_TRUE(RunScriptFunction(u"Test"_s, path, &result, &self))
            << m_environment.OutputText().toStdString();
        return result.ToText().ValueOr(QString());
    }
    QString Data(const QString& name)
    {
        return m_context->DataObject().Value(name).ToText().ValueOr(u"<none>"_s);
    }

    ObjectsTestEnvironment m_environment;
    QTemporaryDir m_dir;
    DispatchRef<CXCALContext> m_context { new CXCALContext() };
    int m_scripts = 0;
};

TEST_F(CalData, JScriptUsesDataObjectsAsItsOwnObjects)
{
    const QString result = RunTest(uR"js(!!Script
function Test(context) {
    var d = context.data;
    d.a = 1; d.b = "x"; d.f = function (k) { return this.a + k; };
    d.nested = {n: 2};
    var names = [];
    for (var k in d) names.push(k);
    delete d.b;
    var after = [];
    for (var k in d) after.push(k);
    d.b = "again";
    var last = [];
    for (var k in d) last.push(k);
    return [names.join(","), after.join(","), last.join(","), d.f(10), typeof d.missing, d.nested.n].join("|");
}
!!/Script
)js"_s);
    EXPECT_EQ(result.toStdString(),
        "__global,__this,a,b,f,nested|__global,__this,a,f,nested|"
        "__global,__this,a,b,f,nested|11|undefined|2");
}

TEST_F(CalData, NamesLookedUpWithoutCaseOnlyWhenAskedSo)
{
    m_context->DataObject().SetValue(u"abc", Variant(std::int32_t(4)));
    EXPECT_TRUE(m_context->DataObject().GetIdOfName(u"ABC").has_value());
    EXPECT_FALSE(m_context->DataObject().GetDispId(u"ABC", NameCaseSensitive).has_value());
    EXPECT_EQ(
        RunTest(u"!!Script\nfunction Test(c) { return typeof c.data.ABC + ',' + c.data.abc; }\n!!/Script\n"_s)
            .toStdString(),
        "undefined,4");
}

TEST_F(CalData, VBScriptReadsSetsAndCallsMembers)
{
    RunTest(u"!!Script\nfunction Test(c) { c.data.twice = function (s) { return s + s + this.tag; }; "
            "c.data.tag = '!'; return ''; }\n!!/Script\n"_s);
    const QString result = RunTest(uR"vb(!!Script language = VBScript
Function Test(context)
    context.setValueEx ".a.b", 5
    context.data.tag = "?"
    Test = context.data.a.b & "," & context.data.twice("ab") & "," & context.data.TAG
End Function
!!/Script
)vb"_s);
    EXPECT_EQ(result.toStdString(), "5,abab?,?");
}

TEST_F(CalData, NamePathsCreateTheirObjectsAndGoToTheirRoots)
{
    m_context->SetValueEx(u".a.b"_s, Variant(std::int32_t(1)));
    m_context->SetValueEx(u"..g"_s, Variant(u"global"_s));
    m_context->SetValueEx(u"...t"_s, Variant(u"this"_s));
    EXPECT_EQ(RunTest(u"!!Script\nfunction Test(c) { var d = c.data; "
                      "return [d.a.b, d.__global.g, typeof d.__this].join(','); }\n!!/Script\n"_s)
                  .toStdString(),
        "1,global,object");
}

// A name path walks through objects only: a member on the way that holds a
// number, a text, a boolean, null or a script's own object stops the store
// with a script error the script can catch, and what was there stays.
TEST_F(CalData, APathThroughAValueThatTakesNoMembersIsAScriptError)
{
    const struct {
        const char* setUp; // JScript statements on the context c
        const char* name;
        const char* blocked;
    } cases[] = {
        { "c.setValueEx('.a', 1);", ".a.b", "a" },
        { "c.setValueEx('.a', 'text');", ".a.b", "a" },
        { "c.setValueEx('.a', true);", ".a.b.c", "a" },
        { "c.data.a = null;", ".a.b", "a" },
        { "c.data.a = {x: 1};", ".a.b", "a" },
        { "c.setValueEx('.a.b', 2);", ".a.b.c", "a.b" },
        { "c.setValueEx('..g', 3);", "..g.x", "__global.g" },
        { "c.setValueEx('...t', 4);", "...t.x", "__this.t" },
        { "c.setValueEx('a', 5);", "a.b", "a" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        m_context = DispatchRef<CXCALContext>(new CXCALContext());
        const QString result = RunTest(uR"js(!!Script
function Test(c) {
    %1
    var before = String(c.data.a);
    try { c.setValueEx("%2", 9); return "stored"; }
    catch (e) { return (e.number & 0xFFFF) + "|" + e.description + "|" + (String(c.data.a) == before); }
}
!!/Script
)js"_s.arg(QString::fromUtf8(each.setUp), QString::fromUtf8(each.name)));
        EXPECT_EQ(result,
            u"1000|Cannot set \"%1\": \"%2\" holds a value that cannot take members|true"_s.arg(
                QString::fromUtf8(each.name), QString::fromUtf8(each.blocked)));
    }
}

TEST_F(CalData, VBScriptGetsTheErrorsOfPathsAndCallsThroughNumbers)
{
    const QString result = RunTest(uR"vb(!!Script language = VBScript
Function Test(c)
    Dim x, r
    On Error Resume Next
    c.setValueEx ".a", 5
    c.setValueEx ".a.b", 2
    r = Err.Number & ":" & Err.Description
    Err.Clear
    x = c.data.a(1)
    r = r & "|" & Err.Number
    Err.Clear
    c.setValueEx ".s", "text"
    x = c.data.s(1, 2)
    Test = r & "|" & Err.Number & "|" & c.data.a
End Function
!!/Script
)vb"_s);
    EXPECT_EQ(result.toStdString(),
        "1000:Cannot set \".a.b\": \"a\" holds a value that cannot take members|13|13|5");
}

// A data object called as a function runs its first member; one whose
// first member is the object itself would call itself for ever, and ends
// with a script error instead of running off the stack.
TEST_F(CalData, ADataObjectThatCallsItselfEndsWithAnError)
{
    const QString vbscript = RunTest(uR"vb(!!Script language = VBScript
Function Test(c)
    Dim o, x
    c.setValueEx ".o.x", 1
    Set o = c.data.o
    Set o.x = o
    On Error Resume Next
    x = o(1)
    Test = Err.Number & ":" & Err.Description
End Function
!!/Script
)vb"_s);
    EXPECT_EQ(vbscript.toStdString(), "28:Out of stack space");
    const QString jscript = RunTest(uR"js(!!Script
function Test(c) {
    c.setValueEx(".p.y", 1);
    var p = c.data.p;
    p.y = p;
    try { p.y(1); return "returned"; } catch (e) { return e.description; }
}
!!/Script
)js"_s);
    EXPECT_EQ(jscript.toStdString(), "Out of stack space");
}

// What a runtime scope restores may meet a value the script set meanwhile:
// a saved a.b whose a has become a number is passed over, and a is removed
// as a name the scope brought in.
TEST_F(CalData, EndingAScopeGoesPastPathsThroughValuesThatTakeNoMembers)
{
    Write(u"runtime.html-template"_s, u"#set($.a.b = inner)\n"_s);
    m_context->SetSourcePath(m_dir.filePath(u"x"_s));
    const QString result = RunTest(uR"js(!!Script
function Test(c) {
    c.loadRuntime("runtime.html-template");
    var seen = c.data.a.b;
    c.setValueEx(".a", 7);
    c.unloadRuntime(0);
    return seen + "," + typeof c.data.a;
}
!!/Script
)js"_s);
    EXPECT_EQ(result.toStdString(), "inner,undefined");
}

// A resource program runs on the first look into its object, which may be
// in the middle of a store or of the end of a scope; what it does to the
// scopes then (ending the one being stored into or restored) must leave the
// context whole.
TEST_F(CalData, AResourceThatEndsScopesWhileTheyAreUsedLeavesTheContextWhole)
{
    Write(u"runtime.html-template"_s, u"#set($.r.x = 1)\n"_s);
    Write(
        u"ender.cal-resource"_s, u"#{ ${gContext.unloadRuntime(0)} }\n#{ ${gContext.unloadRuntime(0)} }\n"_s);
    m_context->SetSourcePath(m_dir.filePath(u"x"_s));
    const QString result = RunTest(uR"js(!!Script
function Test(c) {
    c.loadRuntime("runtime.html-template");
    c.loadRuntime("runtime.html-template");
    c.data.res = c.loadResource("ender");
    c.setValueEx(".res.inner.value", 2);
    c.loadRuntime("runtime.html-template");
    c.data.again = c.loadResource("ender");
    c.setValueEx(".again.y", 3);
    c.unloadRuntime(0);
    c.unloadRuntime(0);
    c.loadRuntime("runtime.html-template");
    c.loadRuntime("runtime.html-template");
    c.setValueEx(".later.k.m", 1);
    c.data.later = c.loadResource("ender");
    c.unloadRuntime(0);
    c.unloadRuntime(0);
    c.setValueEx(".after", 4);
    return c.data.after + "," + c.data.res.inner.value;
}
!!/Script
)js"_s);
    EXPECT_EQ(result.toStdString(), "4,2");
}

// A text destination that stores into the data names its place by a path:
// one through a number is an error, and the text is not stored.
TEST_F(CalData, OutputStoredThroughANumberIsAScriptError)
{
    const QString result = RunTest(uR"js(!!Script
function Test(c) {
    c.setValueEx(".a", 1);
    c.openOutput("a.b", 8);
    c.appendOutput("text", -1);
    try { c.closeOutput(); return "closed"; }
    catch (e) { return e.description + "|" + c.data.a; }
}
!!/Script
)js"_s);
    EXPECT_EQ(result.toStdString(), "Cannot set \"a.b\": \"a\" holds a value that cannot take members|1");
}

TEST_F(CalData, ApplyScopeRestoresValuesEvenWhenTheProgramThrows)
{
    m_context->SetValueEx(u".top"_s, Variant(u"before"_s));
    m_context->SetValueEx(u".a.b"_s, Variant(u"old"_s));
    const QString setting = Write(u"sets.html-template"_s,
        u"#set($.top = changed)\n#set($.a.b = new)\n#set($.fresh = 1)\n#set($..kept = yes)\n"_s);
    const QString throwing
        = Write(u"throws.html-template"_s, u"#set($.a.b = newer)\n#{ ${throw 'boom'} }\n"_s);
    for (const QString& path : { setting, throwing }) {
        DispatchRef<CXList> list(new CXList);
        list->AddTailString(path);
        EXPECT_TRUE(m_context->Apply(Variant(DispatchPtr(list)), Variant(), Variant()));
        // A top-level name is removed at the end of the scope, a nested one gets its old value back.
        EXPECT_EQ(Data(u"top"_s).toStdString(), "");
        EXPECT_EQ(m_context->DataObject().Value(u"a").DispatchValue() != nullptr, true);
        EXPECT_EQ(
            RunTest(
                u"!!Script\nfunction Test(c) { return c.data.a.b + ',' + typeof c.data.fresh; }\n!!/Script\n"_s)
                .toStdString(),
            "old,undefined");
    }
    EXPECT_NE(m_environment.OutputText().indexOf(u"Exception thrown"_s), -1);
    EXPECT_EQ(
        RunTest(u"!!Script\nfunction Test(c) { return c.data.__global.kept; }\n!!/Script\n"_s).toStdString(),
        "yes");
}

// An apply whose template cannot be had drops, unwritten, the destination
// it opened itself: the caller's own destination is the newest again, and
// the caller's one closeOutput stores the caller's text.
TEST_F(CalData, AFailedApplyLeavesTheCallersOwnOutputOnTop)
{
    m_context->SetSourcePath(m_dir.filePath(u"x"_s));
    const QString result = RunTest(uR"js(!!Script
function Test(c) {
    c.openOutput("mine", 8);
    c.appendOutput("own text", -1);
    var applied = c.apply(["missing.html-template"], "x.txt");
    var closed = c.closeOutput();
    return [applied, typeof closed, c.data.mine].join("|");
}
!!/Script
)js"_s);
    EXPECT_EQ(result.toStdString(), "false|undefined|own text");
    const QString output = m_environment.OutputText();
    EXPECT_TRUE(output.contains(u"missing.html-template"_s)) << output.toStdString();
    EXPECT_FALSE(output.contains(u"was not written"_s)) << output.toStdString();
    EXPECT_FALSE(QFile::exists(m_dir.filePath(u"x.txt"_s)));
}

TEST_F(CalData, GetPropertiesCollectsBothPropertyFilesIntoOneObject)
{
    Write(u"one.properties"_s, u".title = First\n.shared = one\n"_s);
    Write(u"two.properties"_s, u".count = 2\n..global = g\n"_s);
    m_context->SetSourcePath(m_dir.filePath(u"x"_s));
    const QString result = RunTest(uR"js(!!Script
function Test(context) {
    var p = context.getProperties(["one.properties", "two.properties"]);
    return [p.title, p.shared, p.count, typeof context.data.title, context.data.__global.global].join(",");
}
!!/Script
)js"_s);
    EXPECT_EQ(result.toStdString(), "First,one,2,undefined,g");
}

TEST_F(CalData, AResourceRunsItsProgramOnceOnFirstLookup)
{
    Write(u"page.cal-resource"_s, u"...title = From resource\n.seen = ${$.seen + 1}\n"_s);
    m_context->SetSourcePath(m_dir.filePath(u"x"_s));
    const QString result = RunTest(uR"js(!!Script
function Test(context) {
    context.data.seen = 0;
    var r = context.loadResource("page");
    var first = r.title;
    var again = r.title;
    return [first, again, context.data.seen].join(",");
}
!!/Script
)js"_s);
    EXPECT_EQ(result.toStdString(), "From resource,From resource,1");
}

} // namespace
