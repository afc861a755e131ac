/*
 * Runs small JScript texts through the engine and checks what the program sees of them: return
 * values, errors delivered to the site, and effects on a host object. Apart from the first test,
 * which takes the start-up apart, the tests build a Started, which attaches the site, adds Host,
 * parses the text and then connects. They then go through Call, which looks a function up by name,
 * runs it and compares the call status. Scripts reach host members by name or as globals, and the
 * results and recorded errors are compared afterwards. Two small Dispatch classes stand for
 * objects that refuse a read or change their members while a script holds them.
 */
#include "engines/jscript/JScriptEngine.h"

#include "TestHostObject.h"
#include "platform/automation/SafeArray.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;
using engines::JScriptEngine;

namespace {

// A started engine with "Host" as a global-members item and the given text
// parsed as part 1 starting at file line `firstLine`.
struct Started {
    // The steps run in a fixed order: the site and Host are in place before the text is parsed,
    // and connecting comes last because that is when top-level code runs. A failed parse does not
    // stop the constructor; it shows in `parsed` and in the site's errors, so a test about bad
    // text can still look at both.
    explicit Started(const QString& text, int firstLine = 1)
    {
        engine.SetScriptSite(&site);
        engine.AddNamedItem(QStringLiteral("Host"),
            ScriptItemIsVisible | ScriptItemIsSource | ScriptItemGlobalMembers | ScriptItemIsPersistent);
        // 0x51 is a marker for the source context; the syntax error test expects to find it again
        // in the reported error. The line number packs the part with the file line, so errors can
        // be compared as part 1, line n.
        parsed = engine.ParseScriptText(text, 0x51, MakeScriptLineNumber(1, firstLine));
        engine.SetScriptState(ScriptState::Connected);
    }

    // A name the engine does not know records a test failure and gives back an empty Variant
    // instead of dereferencing a missing id, so the rest of the test still runs. A call that is
    // meant to fail must pass its status as `expected`, since Ok is assumed.
    Variant Call(
        const QString& name, std::vector<Variant> args = {}, ScriptCallStatus expected = ScriptCallStatus::Ok)
    {
        Variant result;
        const std::optional<ScriptFunctionId> id = engine.GetFunctionId(name);
        EXPECT_TRUE(id.has_value()) << name.toStdString();
        if (id) {
            EXPECT_EQ(engine.CallFunction(*id, args, &result), expected) << name.toStdString();
        }
        return result;
    }

    // Declared before the engine, which is given its address: members are destroyed in reverse
    // order, so the site outlives the engine.
    TestSite site;
    JScriptEngine engine;
    bool parsed = false;
};

// A value that has no text form turns into a marker string, so a comparison fails with a readable
// message.
QString Text(const Variant& value)
{
    return value.ToText().ValueOr(QStringLiteral("<not text>"));
}

} // namespace

// Covers the two phases of a script. Before Connected the text is merely held; after it, functions
// can be looked up and further text takes effect within the parse call itself.
TEST(JScriptEngine, TopLevelCodeWaitsForTheStartThenFunctionsAnswer)
{
    TestSite site;
    JScriptEngine engine;
    engine.SetScriptSite(&site);
    engine.AddNamedItem(QStringLiteral("Host"), ScriptItemIsVisible | ScriptItemGlobalMembers);
    ASSERT_TRUE(
        engine.ParseScriptText(QStringLiteral("Host.count = 7;\nfunction Twice(x) { return x * 2; }\n"), 1,
            MakeScriptLineNumber(1, 1)));
    // The parse succeeded, yet neither the assignment to Host.count nor the function declaration
    // has had an effect.
    EXPECT_EQ(site.host->GetCount(), 0);
    EXPECT_FALSE(engine.GetFunctionId(QStringLiteral("Twice")).has_value());

    engine.SetScriptState(ScriptState::Connected);
    EXPECT_EQ(site.host->GetCount(), 7);
    // One change of state must bring exactly one notice to the site.
    ASSERT_EQ(site.states.size(), 1u);
    EXPECT_EQ(site.states.front(), ScriptState::Connected);

    Variant result;
    const auto id = engine.GetFunctionId(QStringLiteral("Twice"));
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(engine.CallFunction(*id, { Variant(21) }, &result), ScriptCallStatus::Ok);
    // The product 21 * 2 fits a 32-bit integer and must come back as one, not as a double.
    EXPECT_EQ(result.Type(), VT_I4);
    EXPECT_EQ(result.IntValue(), 42);
    EXPECT_FALSE(engine.GetFunctionId(QStringLiteral("twice")).has_value())
        << "JScript names keep their case";

    // Text given after the start runs at once.
    EXPECT_TRUE(engine.ParseScriptText(QStringLiteral("Host.count = 9;"), 0, MakeScriptLineNumber(2, 1)));
    EXPECT_EQ(site.host->GetCount(), 9);
    EXPECT_TRUE(site.errors.empty());
}

// The functions a script defines, as it spells them and in their order:
// not its variables, the built-ins or the named items; none once closed.
TEST(JScriptEngine, ListsTheScriptsOwnFunctions)
{
    // A function counts by its value and not by its syntax, so `later` is listed although it is a
    // variable. Declarations are set up before the assignment to `later` runs, yet it is expected
    // between the two of them, so the order is that of the text. onEvent and OnEvent differ in
    // case and stay separate entries.
    Started s(QStringLiteral("var count = 1;\nfunction onEvent() {}\nvar later = function () {};\n"
                             "function OnEvent() {}\nvar text = 'x';\n"));
    ASSERT_TRUE(s.parsed);
    EXPECT_EQ(s.engine.FunctionNames(),
        (QStringList { QStringLiteral("onEvent"), QStringLiteral("later"), QStringLiteral("OnEvent") }));
    s.engine.Close();
    EXPECT_TRUE(s.engine.FunctionNames().isEmpty());
}

TEST(JScriptEngine, SyntaxErrorNamesLineColumnAndText)
{
    Started s(QStringLiteral("var a = 1;\n\tvar b = ;\n"), 5);
    EXPECT_FALSE(s.parsed);
    ASSERT_EQ(s.site.errors.size(), 1u);
    const ScriptError& error = s.site.errors.front();
    EXPECT_EQ(error.line, MakeScriptLineNumber(1, 6));
    EXPECT_EQ(error.column, 9);
    EXPECT_EQ(error.lineText, QStringLiteral("\tvar b = ;"));
    EXPECT_EQ(error.sourceContext, 0x51u);
    EXPECT_EQ(error.code, 0);
    EXPECT_FALSE(error.description.isEmpty());
}

TEST(JScriptEngine, SyntaxErrorOnTheFirstLineKeepsItsColumn)
{
    Started s(QStringLiteral("var = 3;"), 2);
    ASSERT_EQ(s.site.errors.size(), 1u);
    EXPECT_EQ(s.site.errors.front().line, MakeScriptLineNumber(1, 2));
    EXPECT_EQ(s.site.errors.front().column, 4);
}

TEST(JScriptEngine, RuntimeErrorsReportLineAndTextAndHostErrorsTheirCode)
{
    Started s(QStringLiteral("function Bad() {\n  return missing + 1;\n}\n"
                             "function HostFails() {\n  fail('no such file');\n}\n"
                             "function Caught() {\n  try { Host.fail('x'); } catch (e) { return e.number + "
                             "'|' + e.description; }\n}\n"
                             "function Throws() { throw 'plain'; }\n"),
        10);
    s.Call(QStringLiteral("Bad"), {}, ScriptCallStatus::Exception);
    s.Call(QStringLiteral("HostFails"), {}, ScriptCallStatus::Exception);
    s.Call(QStringLiteral("Throws"), {}, ScriptCallStatus::Exception);
    ASSERT_EQ(s.site.errors.size(), 3u);

    EXPECT_EQ(s.site.errors[0].line, MakeScriptLineNumber(1, 11));
    EXPECT_EQ(s.site.errors[0].lineText, QStringLiteral("  return missing + 1;"));
    EXPECT_EQ(s.site.errors[0].code, 0);

    EXPECT_EQ(s.site.errors[1].line, MakeScriptLineNumber(1, 14));
    // The host's own code arrives unchanged here, while the engine's error above has code 0.
    EXPECT_EQ(s.site.errors[1].code, 1000);
    EXPECT_EQ(s.site.errors[1].description, QStringLiteral("no such file"));

    // The thrown string is no Error object, so the site gets this fixed description and the text
    // 'plain' does not appear in it.
    EXPECT_EQ(s.site.errors[2].description, QStringLiteral("Exception thrown and not caught"));
    EXPECT_EQ(s.site.errors[2].line, MakeScriptLineNumber(1, 19));
    EXPECT_EQ(s.site.errors[2].lineText, QStringLiteral("function Throws() { throw 'plain'; }"));

    // A script that catches a host error sees the code inside a 32-bit error number: 0x800A0000 is
    // -2146828288, and adding 1000 gives -2146827288.
    EXPECT_EQ(Text(s.Call(QStringLiteral("Caught"))), QStringLiteral("-2146827288|x"));
}

TEST(JScriptEngine, RuntimeErrorsNameTheColumnOfTheExpressionThatFailed)
{
    // Each function fails once; line and column (0-based) of what failed.
    struct Case {
        const char* function;
        int line;
        int column;
    };
    const Case cases[] = {
        { "Undefined", 2, 27 }, // the identifier, not its statement
        { "NoMember", 3, 22 }, // the call, from its start
        { "Builtin", 4, 25 }, // raised inside a built-in: its call
        { "AfterACall", 5, 42 }, // a call that returned does not keep the position
        { "NullBase", 6, 40 }, // the member whose base is null
        { "LoopUpdate", 7, 47 }, // the loop's update, not its body's line
        { "Constructor", 9, 29 }, // raised by a constructor: its `new`
        { "ThrowStatement", 10, 28 }, // a thrown error: its statement
        { "InEval", 11, 20 }, // eval's code: the eval call
    };
    Started s(QStringLiteral("var o = {};\n"
                             "function Undefined() { o = missing; }\n"
                             "function NoMember() { o.f(); }\n"
                             "function Builtin() { o = Math.max.apply(null, 5); }\n"
                             "function AfterACall() { o = Math.abs(1) + missing; }\n"
                             "function NullBase() { var n = null; o = n.x; }\n"
                             "function LoopUpdate() { for (var i = 0; i < 2; bad())\n    o = 1; }\n"
                             "function Constructor() { o = new Array(-1); }\n"
                             "function ThrowStatement() { throw new Error('x'); }\n"
                             "function InEval() { eval('o = missing;'); }\n"),
        1);
    for (const Case& c : cases) {
        // Errors pile up in the site across calls, so they are cleared to let the check for
        // exactly one hold in each round.
        s.site.errors.clear();
        s.Call(QString::fromLatin1(c.function), {}, ScriptCallStatus::Exception);
        ASSERT_EQ(s.site.errors.size(), 1u) << c.function;
        EXPECT_EQ(s.site.errors.front().line, MakeScriptLineNumber(1, c.line)) << c.function;
        EXPECT_EQ(s.site.errors.front().column, c.column) << c.function;
    }
}

TEST(JScriptEngine, HostMembersByNameWithoutRegardToCaseAndAsGlobals)
{
    // Host members match in any case and are also reachable without the `Host.` prefix, for
    // reading, writing and calling.
    Started s(QStringLiteral("function Run() {\n"
                             "  Host.Count = 3; count = count + 1; Host.NAME = 'n';\n"
                             "  return [Host.type, Host.ADD(2, 3) + add(0, 0), Host.count, item(4), '' + "
                             "Host, typeof Host].join(',');\n"
                             "}\n"
                             "function Unknown() { return Host.nothing; }\n"));
    // Traced: Host.Count = 3 followed by `count = count + 1` leaves 4; Host.ADD(2, 3) + add(0, 0)
    // is 5; item(4) answers item4; and Host joined to a string gives its name, n.
    EXPECT_EQ(Text(s.Call(QStringLiteral("Run"))), QStringLiteral("TestHost,5,4,item4,n,object"));
    for (const ScriptError& error : s.site.errors)
        ADD_FAILURE() << error.description.toStdString() << " line " << error.line;
    s.site.errors.clear();
    s.Call(QStringLiteral("Unknown"), {}, ScriptCallStatus::Exception);
    // Unlike a plain script object, which answers undefined for an unknown property, a host object
    // must raise an error.
    ASSERT_EQ(s.site.errors.size(), 1u);
    EXPECT_EQ(
        s.site.errors.front().description, QStringLiteral("Object doesn't support this property or method"));
}

TEST(JScriptEngine, NamesTheScriptDeclaresHideGlobalMembers)
{
    // "type" is read-only on the host, "name" writable; "output" a method.
    Started s(
        QStringLiteral("var type = 'mine';\nvar name = 'own';\nfunction output(x) { return 'script ' + x; }\n"
                       "count = 6;\n"
                       "function Run() { return [type, name, output(1), Host.type, Host.name, count, add(1, "
                       "1)].join(','); }\n"));
    // Checked before the call, so that errors raised while the top-level assignments ran are
    // shown, such as a `var` that wrongly ended up as a write to the read-only member.
    for (const ScriptError& error : s.site.errors)
        ADD_FAILURE() << error.description.toStdString() << " line " << error.line;
    EXPECT_EQ(Text(s.Call(QStringLiteral("Run"))), QStringLiteral("mine,own,script 1,TestHost,,6,2"));
    // `count` has no `var`, so the assignment falls through to the global member of Host instead
    // of creating a script variable.
    EXPECT_EQ(s.site.host->GetCount(), 6) << "an undeclared member name still reaches the host";
    // The script's own output function ran in place of the host's, which therefore recorded
    // nothing.
    EXPECT_TRUE(s.site.host->outputs.isEmpty());
}

TEST(JScriptEngine, ValuesCrossTheBoundaryBothWays)
{
    // The first half sends script values out and asks the host which variant type arrived; the
    // second half sends variants in and asks the script what it sees.
    Started s(
        QStringLiteral("function Kind(v) { return kindOf(v); }\n"
                       "function Back(v) { return v; }\n"
                       "function TypeOf(v) { return typeof v + (v instanceof Date ? ':date' : ''); }\n"));
    struct Case {
        const char* expression;
        VarType type;
    };
    // Numbers go out as VT_I4 when they are whole and fit 32 bits. 5 does, 2.5 is not whole, and
    // 4294967296 is 2 to the power 32 and too large, so both of these arrive as VT_R8.
    const Case toProgram[]
        = { { "undefined", VT_EMPTY }, { "null", VT_NULL }, { "true", VT_BOOL }, { "5", VT_I4 },
              { "2.5", VT_R8 }, { "4294967296", VT_R8 }, { "'s'", VT_BSTR }, { "new Date(0)", VT_DATE },
              { "[1,2]", VT_DISPATCH }, { "function(){}", VT_DISPATCH }, { "Host", VT_DISPATCH } };
    for (const Case& c : toProgram) {
        // The engine is already connected, so this text runs at once and `probe` is overwritten in
        // each round with the type number for the expression.
        ASSERT_TRUE(s.engine.ParseScriptText(
            QStringLiteral("var probe = kindOf(%1);").arg(QString::fromLatin1(c.expression)), 0,
            MakeScriptLineNumber(2, 1)));
        EXPECT_EQ(
            Text(s.Call(QStringLiteral("Back"), { Variant(QStringLiteral("x")) })), QStringLiteral("x"));
        Variant probe;
        // Reads `probe` back through a function, because Call can reach functions but not
        // variables.
        s.engine.ParseScriptText(
            QStringLiteral("function Probe() { return probe; }"), 0, MakeScriptLineNumber(3, 1));
        EXPECT_EQ(Text(s.Call(QStringLiteral("Probe"))), QString::number(c.type)) << c.expression;
    }

    const QDateTime when(QDate(2004, 8, 1), QTime(12, 30));
    struct Back {
        Variant value;
        QString typeOf;
    };
    // A missing argument looks like undefined to the script, the same as an empty variant. Null
    // has the type 'object', as JavaScript's typeof says of null. Currency is a number scaled by
    // 10000, so 125000 stands for 12.5, and the script sees a plain number.
    const Back toScript[] = { { Variant(), QStringLiteral("undefined") },
        { Variant::Null(), QStringLiteral("object") }, { Variant::Missing(), QStringLiteral("undefined") },
        { Variant::FromI2(3), QStringLiteral("number") },
        { Variant::FromCurrency(125000), QStringLiteral("number") },
        { Variant::FromDateTime(when), QStringLiteral("object:date") },
        { Variant(QStringLiteral("t")), QStringLiteral("string") },
        { Variant(SafeArray::FromVector({ Variant(1), Variant(2) })), QStringLiteral("object") } };
    for (const Back& c : toScript)
        EXPECT_EQ(Text(s.Call(QStringLiteral("TypeOf"), { c.value })), c.typeOf) << c.typeOf.toStdString();

    const Variant date = s.Call(QStringLiteral("Back"), { Variant::FromDateTime(when) });
    ASSERT_EQ(date.Type(), VT_DATE);
    EXPECT_EQ(DateTimeFromOleDate(date.DoubleValue()), when);
    EXPECT_DOUBLE_EQ(
        s.Call(QStringLiteral("Back"), { Variant::FromCurrency(125000) }).ToDouble().value, 12.5);
    Variant object = s.Call(QStringLiteral("Back"), { Variant(s.site.host) });
    // Comparing pointers shows that the object was unwrapped on the way back and not returned
    // inside a second wrapper.
    EXPECT_EQ(object.DispatchValue(), s.site.host.get()) << "a program object comes back as itself";
}

TEST(JScriptEngine, ScriptFunctionsAndArraysReachTheProgram)
{
    // callBack hands the script function to the host, which calls it with 21 while Run is still
    // active, giving 42; sum adds the array's elements to 10.
    Started s(QStringLiteral("function Run() {\n"
                             "  var doubled = callBack(function (x) { return x * 2; }, 21);\n"
                             "  return doubled + ':' + sum([1, 2, 3, 4]);\n"
                             "}\n"
                             "function Keep() { keep(function (a, b) { return a + '-' + b; }); }\n"));
    EXPECT_EQ(Text(s.Call(QStringLiteral("Run"))), QStringLiteral("42:10"));

    s.Call(QStringLiteral("Keep"));
    // The function outlives the script call that made it: Keep has returned, yet the host's
    // reference still runs it as a default member.
    Variant kept = s.site.host->Kept();
    ASSERT_EQ(kept.Type(), VT_DISPATCH);
    InvokeOutcome outcome
        = CallDefaultMember(*kept.DispatchValue(), { Variant(1), Variant(QStringLiteral("b")) });
    ASSERT_TRUE(outcome.Succeeded());
    EXPECT_EQ(Text(outcome.value), QStringLiteral("1-b"));

    // Another thread must not run the engine; after Close the value answers a failure.
    std::thread other([&] {
        EXPECT_FALSE(CallDefaultMember(*kept.DispatchValue(), { Variant(1), Variant(2) }).Succeeded());
    });
    // Joined before Close, so the refusal seen on the other thread comes from the thread rule and
    // not from a closed engine.
    other.join();
    s.engine.Close();
    EXPECT_FALSE(CallDefaultMember(*kept.DispatchValue(), { Variant(1), Variant(2) }).Succeeded());
}

TEST(JScriptEngine, ExpandoObjectsAreExtendedAndEnumeratedByScript)
{
    // The names are collected before `method` is assigned, so the list holds just given and added.
    // `this` inside the method must be the same expando object: added is 4 + 1 = 5, and method(10)
    // answers 5 + 10 = 15.
    Started s(QStringLiteral(
        "function Fill(o) { o.added = o.given + 1; var names = []; for (var k in o) names.push(k);"
        " o.method = function (x) { return this.added + x; }; return names.join(','); }\n"));
    DispatchPtr object = s.engine.NewExpandoObject();
    ASSERT_TRUE(object);
    ASSERT_TRUE(PutProperty(*object, u"given", Variant(4)).Succeeded());
    EXPECT_EQ(Text(s.Call(QStringLiteral("Fill"), { Variant(object) })), QStringLiteral("given,added"));
    EXPECT_EQ(InvokeMember(*object, u"added", DISPATCH_PROPERTYGET).value.ToInt32().value, 5);
    EXPECT_EQ(InvokeMember(*object, u"method", DISPATCH_METHOD, { Variant(10) }).value.ToInt32().value, 15);
    // A property that was never set reads as empty, as it would in script.
    EXPECT_TRUE(InvokeMember(*object, u"absent", DISPATCH_PROPERTYGET).value.IsEmpty());

    // The script's global object answers name lookups for the program too, and an unknown name
    // must give no id.
    DispatchPtr global = s.engine.GetScriptDispatch();
    ASSERT_TRUE(global);
    EXPECT_TRUE(global->GetIdOfName(u"Fill").has_value());
    EXPECT_FALSE(global->GetIdOfName(u"NoSuchFunction").has_value());
}

TEST(JScriptEngine, ActiveXObjectMakesOnlyRegisteredProgramClasses)
{
    // CXTestHost is a class of the program and can be created by name. Any other name must fail
    // even if the system knows it; `& 0xFFFF` keeps the low part of the error number, so
    // 0x800A01AD becomes 0x1AD, which is 429.
    Started s(QStringLiteral("function Make() { return new ActiveXObject('CXTestHost').type; }\n"
                             "function Foreign() { try { new ActiveXObject('Scripting.FileSystemObject'); }"
                             " catch (e) { return e.number & 0xFFFF; } }\n"));
    EXPECT_EQ(Text(s.Call(QStringLiteral("Make"))), QStringLiteral("TestHost"));
    EXPECT_EQ(s.Call(QStringLiteral("Foreign")).ToInt32().value, 429);
}

TEST(JScriptEngine, EndlessLoopStopsWhenInterruptedFromAnotherThread)
{
    // Spin catches whatever is thrown inside its inner loop and starts again, so the test can end
    // only if an interrupt cannot be caught by script.
    Started s(QStringLiteral("function Spin() { while (true) { try { while (true) {} } catch (e) {} } }\n"
                             "function Fine() { return 1; }\n"));
    std::atomic<bool> returned { false };
    // The stop is repeated because one that arrives while nothing is running has no lasting
    // effect; a single early call could be lost and Spin would then run forever.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        while (!returned) {
            s.engine.Interrupt();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    s.Call(QStringLiteral("Spin"), {}, ScriptCallStatus::Interrupted);
    // Must be set before the join, since the stopper thread loops until it sees the flag.
    returned = true;
    stopper.join();
    EXPECT_TRUE(s.site.errors.empty()) << "a stop is not an error";
    // The stopper has ended by now, so no late stop can hit this call. One that arrived after Spin
    // had returned must not carry over either.
    EXPECT_EQ(s.Call(QStringLiteral("Fine")).ToInt32().value, 1) << "the next call runs again";
}

TEST(JScriptEngine, StopOfAnIdleScriptDoesNotRefuseTheNextText)
{
    // Connecting has already finished, so the interrupt below finds no script to stop. Both the
    // top-level assignment and a later call must then run normally.
    Started s(QStringLiteral("function Fine() { return 1; }\n"));
    s.engine.Interrupt();
    EXPECT_TRUE(s.engine.ParseScriptText(
        QStringLiteral("Host.count = 4;\nfunction Later() { return 2; }\n"), 0, MakeScriptLineNumber(2, 1)));
    EXPECT_EQ(s.site.host->GetCount(), 4);
    EXPECT_EQ(s.Call(QStringLiteral("Later")).ToInt32().value, 2);
    EXPECT_TRUE(s.site.errors.empty()) << "a stop that found nothing running is not an error";
}

TEST(JScriptEngine, InterruptFromInsideAHostCallEndsTheScript)
{
    Started s(
        QStringLiteral("function Run() { Host.count = 1; Host.stop(); Host.count = 2; for (;;) {} }\n"));
    // Runs on the engine's own thread, in the middle of Host.stop(), so the engine is interrupted
    // while it waits for a host call to return.
    s.site.host->onStop = [&] {
        EXPECT_EQ(ScriptEngine::RunningOnThisThread(), &s.engine) << "host code can find the calling engine";
        s.engine.Interrupt();
    };
    s.Call(QStringLiteral("Run"), {}, ScriptCallStatus::Interrupted);
    // The script ends as the host call returns: `Host.count = 2` is never reached and the value
    // stays 1.
    EXPECT_EQ(s.site.host->GetCount(), 1);
    EXPECT_TRUE(s.site.errors.empty());
    // The record of the running engine is cleared once the outermost call is over, also when that
    // call was interrupted.
    EXPECT_EQ(ScriptEngine::RunningOnThisThread(), nullptr);
}

TEST(JScriptEngine, EnumeratorAndVBArrayShims)
{
    // The enumerator adds 1 + 2 + 3 = 6. An array made from a vector starts at index 0, so three
    // elements give the upper bound 2, and the sum is 8.
    Started s(QStringLiteral(
        "function Run(a) { var total = 0; for (var e = new Enumerator(a); !e.atEnd(); e.moveNext())"
        " total += e.item(); return total + new VBArray(a).ubound(); }\n"));
    EXPECT_EQ(s.Call(QStringLiteral("Run"),
                   { Variant(SafeArray::FromVector({ Variant(1), Variant(2), Variant(3) })) })
                  .ToInt32()
                  .value,
        8);
}

TEST(JScriptEngine, ProgramArraysStayArraysThroughScript)
{
    Started s(QStringLiteral(
        "function Back(v) { return v; }\n"
        "function IsJsArray(v) { return v instanceof Array; }\n"
        "function Shape(v) { var a = new VBArray(v);\n"
        "  return [a.dimensions(), a.lbound(), a.ubound(), a.lbound(2), a.ubound(2), a.getItem(2, 6),"
        " a.toArray().join('')].join(','); }\n"
        "function Outside(v) { try { new VBArray(v).ubound(3); } catch (e) { return e.number & 0xFFFF; } "
        "}\n"));
    // A program array handed back keeps its kind, its bounds and its elements.
    SafeArray grid({ ArrayBound { 1, 2 }, ArrayBound { 5, 2 } });
    // An ArrayBound is a lower bound and a count, so the grid runs from 1 to 2 in the first
    // dimension and from 5 to 6 in the second. Bounds that do not start at 0 show whether they
    // survive the trip.
    const char* letters[] = { "a", "b", "c", "d" };
    for (int i = 0; i < 4; ++i)
        grid.Elements()[static_cast<std::size_t>(i)] = Variant(QString::fromLatin1(letters[i]));
    const Variant back = s.Call(QStringLiteral("Back"), { Variant(grid) });
    ASSERT_TRUE(back.IsArray());
    EXPECT_EQ(back.ArrayValue().Bounds(), grid.Bounds());
    EXPECT_EQ(Text(back.ArrayValue().Elements()[3]), QStringLiteral("d"));

    // The script gets an opaque value, not a copy as a JScript array, which is what lets the same
    // array go back with its bounds.
    EXPECT_FALSE(s.Call(QStringLiteral("IsJsArray"), { Variant(grid) }).BoolValue())
        << "read through VBArray";
    // In order: 2 dimensions, bounds 1 to 2 and 5 to 6, the element at (2, 6), which is the last
    // one, and then all four elements flattened.
    EXPECT_EQ(Text(s.Call(QStringLiteral("Shape"), { Variant(grid) })), QStringLiteral("2,1,2,5,6,d,abcd"));
    // The grid has two dimensions, so asking for the third raises JScript's error 9, subscript out
    // of range.
    EXPECT_EQ(s.Call(QStringLiteral("Outside"), { Variant(grid) }).ToInt32().value, 9);
    EXPECT_TRUE(s.site.errors.empty());
}

TEST(JScriptEngine, OnlyHostErrorsCarryACodeToTheSite)
{
    // `number` holds the full JScript error number, while `code` is filled just for errors that
    // the host raised. 0x800A01B6 is number 438 and 0x800A01AD is 429, both with code 0; the
    // host's failure carries 1000.
    Started s(QStringLiteral("function Unknown() { return Host.nothing; }\n"
                             "function Foreign() { new ActiveXObject('No.Such.Thing'); }\n"
                             "function HostFails() { Host.fail('gone'); }\n"));
    s.Call(QStringLiteral("Unknown"), {}, ScriptCallStatus::Exception);
    s.Call(QStringLiteral("Foreign"), {}, ScriptCallStatus::Exception);
    s.Call(QStringLiteral("HostFails"), {}, ScriptCallStatus::Exception);
    ASSERT_EQ(s.site.errors.size(), 3u);
    EXPECT_EQ(s.site.errors[0].code, 0) << "the engine's own error has no code";
    EXPECT_EQ(s.site.errors[0].number, static_cast<std::int32_t>(0x800A01B6));
    EXPECT_EQ(s.site.errors[1].code, 0);
    EXPECT_EQ(s.site.errors[1].number, static_cast<std::int32_t>(0x800A01AD));
    EXPECT_EQ(s.site.errors[1].description, QStringLiteral("Automation server can't create object"));
    EXPECT_EQ(s.site.errors[2].code, 1000);
    EXPECT_EQ(s.site.errors[2].description, QStringLiteral("gone"));
}

namespace {

// An object from outside the program's own classes (no member table) whose
// only property refuses to be read, counting the attempts.
class RefusingObject final : public Dispatch {
public:
    // Matches in any case, as Automation names do, and gives the one property the id 1.
    std::optional<DispId> GetIdOfName(QStringView name) override
    {
        return name.compare(u"value", Qt::CaseInsensitive) == 0 ? std::optional<DispId>(1) : std::nullopt;
    }
    // Counts the attempt first, then fills the exception if the caller passed one;
    // DISP_E_EXCEPTION tells the caller to look there for the details.
    HResult Invoke(DispId, InvokeFlags, DispParams&, Variant*, ExcepInfo* exception) override
    {
        ++reads;
        if (exception) {
            exception->code = 1000;
            exception->description = QStringLiteral("refused");
        }
        return DISP_E_EXCEPTION;
    }
    int reads = 0;
};

} // namespace

TEST(JScriptEngine, AFailingReadOfAForeignObjectRunsOnceAndKeepsItsError)
{
    // The engine may try several ways to read a member of an unknown object, but a read that
    // raised an exception is final: a second attempt would repeat side effects and could replace
    // the first error. The number is 0x800A0000 + 1000, as for a host error.
    Started s(QStringLiteral("function Read(o) { try { return o.value; } catch (e) { return e.number + '|' + "
                             "e.description; } }\n"));
    DispatchRef<RefusingObject> object(new RefusingObject);
    EXPECT_EQ(Text(s.Call(QStringLiteral("Read"), { Variant(DispatchPtr(object.get())) })),
        QStringLiteral("-2146827288|refused"));
    EXPECT_EQ(object->reads, 1);
}

TEST(JScriptEngine, ErrorTakesJScriptsNumberAndDescription)
{
    // With two arguments, the first is the number and the second the text, which appears as both
    // `description` and `message`. With a lone string the number is 0, and calling Error without
    // `new` works the same way.
    Started s(QStringLiteral(
        "function Own() { try { throw new Error(42, 'bad input'); }"
        " catch (e) { return [e.number, e.description, e.message, e instanceof Error].join('|'); } }\n"
        "function Plain() { var e = Error('just text'); return [e.number, e.message, "
        "e.description].join('|'); }\n"
        "function Uncaught() {\n"
        "  throw new Error(7, 'told');\n"
        "}\n"));
    EXPECT_EQ(Text(s.Call(QStringLiteral("Own"))), QStringLiteral("42|bad input|bad input|true"));
    EXPECT_EQ(Text(s.Call(QStringLiteral("Plain"))), QStringLiteral("0|just text|just text"));
    s.Call(QStringLiteral("Uncaught"), {}, ScriptCallStatus::Exception);
    ASSERT_EQ(s.site.errors.size(), 1u);
    EXPECT_EQ(s.site.errors[0].description, QStringLiteral("told"));
    // The script's own number 7 reaches the site, but `code` stays 0 because the host did not
    // raise the error.
    EXPECT_EQ(s.site.errors[0].number, 7);
    EXPECT_EQ(s.site.errors[0].code, 0);
    EXPECT_EQ(s.site.errors[0].line, MakeScriptLineNumber(1, 4));
    EXPECT_EQ(s.site.errors[0].lineText, QStringLiteral("  throw new Error(7, 'told');"));
}

TEST(JScriptEngine, AScriptErrorKeepsItsNumberOnTheWayToTheProgram)
{
    // Here the program calls the script function directly, so the error has to travel back in the
    // invoke outcome. `| 0` turns 0x800A0005 into the signed 32-bit number -2146828283, which is
    // what the scode is compared with.
    Started s(QStringLiteral(
        "function Keep() { keep(function () { throw new Error(0x800A0005 | 0, 'bad call'); }); }\n"
        "function KeepPlain() { keep(function () { throw new Error('plain'); }); }\n"));
    s.Call(QStringLiteral("Keep"));
    InvokeOutcome outcome = CallDefaultMember(*s.site.host->Kept().DispatchValue(), {});
    EXPECT_FALSE(outcome.Succeeded());
    EXPECT_EQ(outcome.exception.scode, static_cast<std::int32_t>(0x800A0005));
    EXPECT_EQ(outcome.exception.code, 0);
    EXPECT_EQ(outcome.exception.description, QStringLiteral("bad call"));

    // Replaces the function the host kept, so the next call runs the one that throws without a
    // number.
    s.Call(QStringLiteral("KeepPlain"));
    outcome = CallDefaultMember(*s.site.host->Kept().DispatchValue(), {});
    EXPECT_EQ(outcome.exception.scode, E_FAIL) << "an error without a number fails plainly";
}

TEST(JScriptEngine, RefusedCallsRaiseJScriptsNumbers)
{
    // Try returns the low 16 bits of the number with the description. 'many' cannot become a
    // number, giving 13, and add without arguments gives 450; both refusals must become exceptions
    // that a script can catch.
    Started s(QStringLiteral("function Try(f) { try { f(); return 'no error'; } catch (e) { return (e.number "
                             "& 0xFFFF) + '|' + e.description; } }\n"
                             "function Mismatch() { return Try(function () { Host.add('many', 1); }); }\n"
                             "function TooFew() { return Try(function () { Host.add(); }); }\n"));
    EXPECT_EQ(Text(s.Call(QStringLiteral("Mismatch"))), QStringLiteral("13|Type mismatch"));
    EXPECT_EQ(Text(s.Call(QStringLiteral("TooFew"))),
        QStringLiteral("450|Wrong number of arguments or invalid property assignment"));
}

TEST(JScriptEngine, AFailingMemberReadByTheProgramFailsAndLeavesTheEngineClean)
{
    Started s(QStringLiteral("function Arm(o) { Object.defineProperty(o, 'bad', { get: function () { throw "
                             "new Error('no read'); } });"
                             " o.method = function () { throw new Error('no call'); }; }\n"
                             "function Fine() { return 1; }\n"));
    // The object's getter and method throw when the program uses them while no script call is
    // active, so no script frame is there to catch the exception.
    DispatchPtr object = s.engine.NewExpandoObject();
    s.Call(QStringLiteral("Arm"), { Variant(object) });
    const InvokeOutcome read = InvokeMember(*object, u"bad", DISPATCH_PROPERTYGET);
    EXPECT_EQ(read.code, DISP_E_EXCEPTION);
    EXPECT_EQ(read.exception.description, QStringLiteral("no read"));
    // An exception left pending in the engine would surface in the next unrelated call, so an
    // ordinary function is run after the failed read and again after the failed method call.
    EXPECT_EQ(s.Call(QStringLiteral("Fine")).ToInt32().value, 1) << "the failed read stays with its caller";
    const InvokeOutcome call = InvokeMember(*object, u"method", DISPATCH_METHOD);
    EXPECT_EQ(call.code, DISP_E_EXCEPTION);
    EXPECT_EQ(call.exception.description, QStringLiteral("no call"));
    EXPECT_EQ(s.Call(QStringLiteral("Fine")).ToInt32().value, 1);
}

namespace {

// An object from outside the program's own classes whose one method, "run",
// can be taken away while a script holds it.
class ShrinkingObject final : public Dispatch {
public:
    // The answer depends on hasRun at the moment of asking, so a test can take the member away or
    // add it between two script calls.
    std::optional<DispId> GetIdOfName(QStringView name) override
    {
        return hasRun && name.compare(u"run", Qt::CaseInsensitive) == 0 ? std::optional<DispId>(1)
                                                                        : std::nullopt;
    }
    // Does not look at hasRun: a caller that kept an old id would still get "ran". That is what
    // makes a stale lookup in the engine visible. A call without arguments is refused like a plain
    // read, so the scripts call run(1).
    HResult Invoke(DispId, InvokeFlags flags, DispParams& params, Variant* result, ExcepInfo*) override
    {
        if (!(flags & DISPATCH_METHOD) || params.Count() == 0)
            return DISP_E_MEMBERNOTFOUND; // a plain read is refused: "run" is a method
        if (result)
            *result = Variant(QStringLiteral("ran"));
        return S_OK;
    }
    bool hasRun = true;
};

} // namespace

TEST(JScriptEngine, MethodsReadOnceKeepAnsweringAndCountTheirArguments)
{
    // A method handed out once is the same function on every read, and a
    // call passes exactly the arguments written: none is a missing argument
    // (VT_ERROR), an explicit undefined an empty one.
    Started s(QStringLiteral(
        "function Run() {\n"
        "  var f = Host.kindOf, g = Host.KINDOF;\n"
        "  return [f(), f(undefined), f('s'), g(2.5), Host.kindOf === f, Host.add(2, 3)].join(',');\n"
        "}\n"
        "var held, heldRun;\n"
        "function Hold(o) { held = o; heldRun = o.run; return heldRun(1); }\n"
        "function ReadAgain() { try { return typeof held.run; } catch (e) { return 'error ' + e.number; } }\n"
        "function CallHeld() { try { return heldRun(1); } catch (e) { return 'error ' + e.number; } }\n"));
    // The host answers variant type numbers: f() is 10 for a missing argument, f(undefined) is 0,
    // f('s') is 8 and g(2.5) is 5. The `true` shows that a later read of kindOf gives the same
    // function object.
    EXPECT_EQ(Text(s.Call(QStringLiteral("Run"))), QStringLiteral("10,0,8,5,true,5"));
    for (const ScriptError& error : s.site.errors)
        ADD_FAILURE() << error.description.toStdString();

    // An object without a member table may lose a member: reading it again
    // then fails as the member would, instead of answering from a stale
    // lookup, and so does a call of the method held from before.
    DispatchRef<ShrinkingObject> object(new ShrinkingObject);
    const Variant argument(DispatchPtr(object.get()));
    // heldRun is called without its object in front, so the function has to remember which object
    // it was read from.
    EXPECT_EQ(Text(s.Call(QStringLiteral("Hold"), { argument })), QStringLiteral("ran"));
    // The object refuses a plain read of "run", and the engine must take this as the sign of a
    // method and answer a function instead of raising an error.
    EXPECT_EQ(Text(s.Call(QStringLiteral("ReadAgain"))), QStringLiteral("function"));
    object->hasRun = false;
    // The number is 0x800A0000 + 438, that is -2146828288 + 438, the error for a member the object
    // does not support.
    EXPECT_EQ(Text(s.Call(QStringLiteral("ReadAgain"))), QStringLiteral("error -2146827850"));
    EXPECT_EQ(Text(s.Call(QStringLiteral("CallHeld"))), QStringLiteral("error -2146827850"));
}

TEST(JScriptEngine, AProgramObjectReadThroughAPropertyIsOneObjectAndFollowsThePropertysChanges)
{
    // Each step reads the property afresh: the same program object is the
    // same object to the script, and a changed property answers its new value.
    Started s(QStringLiteral(
        "function Same() { var a = Host.partner; return String(a === Host.partner && a == Host.partner); }\n"
        "function Count() { return Host.partner === null ? 'null' : Host.partner.count; }\n"
        "function Nested() { return Host.partner.partner.count; }\n"));
    DispatchRef<CXTestHost> first(new CXTestHost);
    DispatchRef<CXTestHost> second(new CXTestHost);
    first->SetCount(7);
    second->SetCount(9);
    // Links second to first, so that Nested can later read through two properties in a row.
    second->SetPartner(Variant(DispatchPtr(first.get())));
    struct Step {
        CXTestHost* partner;
        const char* count;
    };
    // The steps cover an unchanged partner read twice, a change to another object, a change to
    // null and a return to the first object, which must not answer with what was remembered in
    // between.
    const Step steps[] = { { first.get(), "7" }, { first.get(), "7" }, { second.get(), "9" },
        { nullptr, "null" }, { first.get(), "7" } };
    for (const Step& step : steps) {
        s.site.host->SetPartner(step.partner ? Variant(DispatchPtr(step.partner)) : Variant::Null());
        EXPECT_EQ(Text(s.Call(QStringLiteral("Count"))), QString::fromLatin1(step.count)) << step.count;
        // Skipped for null, where there is no object whose identity could be compared.
        if (step.partner)
            EXPECT_EQ(Text(s.Call(QStringLiteral("Same"))), QStringLiteral("true")) << step.count;
    }
    s.site.host->SetPartner(Variant(DispatchPtr(second.get())));
    EXPECT_EQ(Text(s.Call(QStringLiteral("Nested"))), QStringLiteral("7"));
    // The property still answers the same object, but that object's count has changed, so keeping
    // the wrapper must not mean keeping its values.
    first->SetCount(8);
    EXPECT_EQ(Text(s.Call(QStringLiteral("Nested"))), QStringLiteral("8"));
    for (const ScriptError& error : s.site.errors)
        ADD_FAILURE() << error.description.toStdString();
}

TEST(JScriptEngine, AProgramObjectTheScriptLetGoOfIsReleased)
{
    // Reading a method ties the object's wrapper and the method's function
    // to each other; a property keeps the wrapper of what it answered. Once
    // the script holds none of them, a collection lets the program's
    // objects go.
    Started s(QStringLiteral("function Use(o) { var add = o.add; return add(1, 2) + o.partner.count; }\n"
                             "function Collect() { CollectGarbage(); }\n"));
    // The test's own references keep both objects alive, so their counts can be read after the
    // script has let go.
    DispatchRef<CXTestHost> used(new CXTestHost);
    DispatchRef<CXTestHost> partner(new CXTestHost);
    partner->SetCount(4);
    used->SetPartner(Variant(DispatchPtr(partner.get())));
    // add(1, 2) is 3 and the partner's count is 4, which makes 7. It also makes the script read a
    // method and an object property, the two reads that leave references behind.
    EXPECT_EQ(Text(s.Call(QStringLiteral("Use"), { Variant(DispatchPtr(used.get())) })), QStringLiteral("7"));
    s.Call(QStringLiteral("Collect"));
    // Just the test's own reference is left; a higher count would mean that the engine still holds
    // the object after the collection.
    EXPECT_EQ(used->ReferenceCount(), 1u);
    // The property itself holds a reference to the partner and has to be emptied first, so that
    // the count below shows what the engine kept.
    used->SetPartner(Variant());
    EXPECT_EQ(partner->ReferenceCount(), 1u);
}

TEST(JScriptEngine, AScriptRunDuringAPropertyReadMayReadTheSameObject)
{
    // The getter calls back into script, which reads members of the same
    // object not read before; the outer read still answers its own value.
    Started s(QStringLiteral("var seen = '';\n"
                             "function During() { seen = [Host.type, Host.count, Host.name].join(','); }\n"
                             "function Run() { Host.onPartnerRead(During); var p = Host.partner;\n"
                             "  return p.count + ':' + Host.partner.count + ':' + seen; }\n"));
    DispatchRef<CXTestHost> partner(new CXTestHost);
    partner->SetCount(3);
    s.site.host->SetCount(2);
    s.site.host->SetName(QStringLiteral("host"));
    s.site.host->SetPartner(Variant(DispatchPtr(partner.get())));
    // Both reads of the partner give its count 3, and `seen` holds the values During found on
    // Host: its type, the count 2 and the name.
    EXPECT_EQ(Text(s.Call(QStringLiteral("Run"))), QStringLiteral("3:3:TestHost,2,host"));
    for (const ScriptError& error : s.site.errors)
        ADD_FAILURE() << error.description.toStdString();
}

TEST(JScriptEngine, AMemberAnObjectWithoutATableGainsLaterIsFound)
{
    // The reverse of losing a member: the first Read fails with 438 in the low part of its number,
    // and that failed lookup must not be remembered, or the second Read would fail as well.
    Started s(QStringLiteral(
        "var held;\n"
        "function Hold(o) { held = o; }\n"
        "function Read() { try { return held.run(1); } catch (e) { return 'error ' + e.number; } }\n"));
    DispatchRef<ShrinkingObject> object(new ShrinkingObject);
    object->hasRun = false;
    s.Call(QStringLiteral("Hold"), { Variant(DispatchPtr(object.get())) });
    EXPECT_EQ(Text(s.Call(QStringLiteral("Read"))), QStringLiteral("error -2146827850"));
    object->hasRun = true;
    EXPECT_EQ(Text(s.Call(QStringLiteral("Read"))), QStringLiteral("ran"));
}
