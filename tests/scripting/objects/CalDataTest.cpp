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
