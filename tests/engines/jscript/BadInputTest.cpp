// Scripts that try to end or hang the program: each ends in a script error,
// a stop, or its objects freed, never in a crash. The runaway ones run in a
// child process under a time limit (see JsHarness.h), so losing a guard
// fails the test instead of the suite.

#include "JsHarness.h"
#include "TestHostObject.h"
#include "engines/jscript/JScriptEngine.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;
using namespace Qt::StringLiterals;

// A space parts the arguments of one print in the expected text, and failure gives the error's
// number, message and name. The doubling string stops at 134217728 characters, which is 2 to the
// 27th: the next doubling fails before the assignment, so s keeps its last good value. Sorting or
// reversing the huge array fails too, and its length stays 2147483648.
TEST(JScriptBadInput, RunawayScriptsEndInScriptErrors)
{
    // Joining n + 1 empty elements repeats the separator n times, so the long eval text has
    // 2000000 statements, the string literal 10000000 characters and the nested expression 50000
    // parentheses. The first two must succeed, and just the nesting runs out of stack. 4294967294
    // is the highest array index, which makes the length 4294967295. The plain object with a
    // length is refused for its type, not for its size.
    ExpectSnippets(
        {
            { u"function r(n) { return n == 0 ? 0 : r(n - 1) + 1; } print(failure(function () { r(100000); "
              u"}))",
                u"28 Out of stack space Error" },
            { u"var o = { toString: function () { return String(this); } }; print(failure(function () { '' + "
              u"o; "
              u"}))",
                u"28 Out of stack space Error" },
            { u"var s = 'x'; print(failure(function () { while (true) s += s; }), s.length)",
                u"7 Out of memory Error 134217728" },
            { u"print(failure(function () { new Array(Math.pow(2, 31)).join('x'); }))",
                u"7 Out of memory Error" },
            { u"var a = []; a.length = Math.pow(2, 31); print(failure(function () { a.sort(); }), "
              u"failure(function () { a.reverse(); }), a.length)",
                u"7 Out of memory Error 7 Out of memory Error 2147483648" },
            { u"var a = [1]; a[4294967294] = 2; print(a.length, a[4294967294])", u"4294967295 2" },
            { u"var a = []; a.length = 4294967295; print(failure(function () { Math.max.apply(null, a); }), "
              u"failure(function () { String.fromCharCode.apply(null, { length: 4294967295 }); }))",
                u"7 Out of memory Error 5028 Array or arguments object expected TypeError" },
            { u"var a = []; a[0] = a; print(failure(function () { a.join(); }))",
                u"28 Out of stack space Error" },
            { u"eval(new Array(2000001).join('x = 1;\\n')); print(x)", u"1" },
            { u"print(eval('\"' + new Array(5000001).join('ab') + '\"').length)", u"10000000" },
            { u"print(failure(function () { eval(new Array(50001).join('(') + '1' + new "
              u"Array(50001).join(')')); "
              u"}))",
                u"28 Out of stack space Error" },
        },
        RunSnippetInChild);
}

// The euro sign grows to nine characters in encodeURIComponent and to six in escape, so 33554432
// of them would need 301989888 or 201326592 characters, both past the 134217728 reached above. For
// anchor, the name and the text add up to exactly 134217728, and the tags around them push the
// result over.
TEST(JScriptBadInput, LongWorkInsideOneCallEndsInScriptErrors)
{
    // In the Enumerator loop the first round is at its end after moveNext, and each later one
    // reads element 1, whose value is 1, so n ends at 99999. Copying the array for each Enumerator
    // would move about five billion elements. The last Enumerator shows that a hole counts as a
    // position: its item is undefined, but it isn't the end.
    ExpectSnippets(
        {
            // A pattern compiled where the stack is nearly full: out of stack
            // space, not a syntax error in the pattern.
            { u"var deep = new Array(301).join('(') + 'a' + new Array(301).join(')');\n"
              u"function viaNew() { new RegExp(deep); return viaNew(); }\n"
              u"eval('function viaLiteral() { /' + deep + '/; return viaLiteral(); }');\n"
              u"print(failure(viaNew), failure(viaLiteral))",
                u"28 Out of stack space Error 28 Out of stack space Error" },
            // Texts that would grow past the longest string stop before they
            // take the memory.
            { u"var s = '\\u20ac'; while (s.length < 33554432) s += s;\n"
              u"print(failure(function () { encodeURIComponent(s); }), failure(function () { escape(s); }), "
              u"failure(function () { s.anchor(s + s + s); }))",
                u"7 Out of memory Error 7 Out of memory Error 7 Out of memory Error" },
            // An Enumerator per element of a growing array.
            { u"var a = [], n = 0; for (var i = 0; i < 100000; i++) { a.push(i); var e = new Enumerator(a); "
              u"e.moveNext(); n += e.atEnd() ? 0 : e.item(); } e = new Enumerator([1, , 3]); e.moveNext(); "
              u"print(n, e.item(), e.atEnd())",
                u"99999 undefined false" },
        },
        RunSnippetInChild);
}

namespace {

// A started engine with "Host" (a CXTestHost) as a global-members item.
struct Session {
    // The site and the named item are in place before the text is parsed, and the engine is
    // connected last, so a test can call the script's functions as soon as the constructor
    // returns.
    explicit Session(const QString& text)
    {
        engine.SetScriptSite(&site);
        engine.AddNamedItem(u"Host"_s, ScriptItemIsVisible | ScriptItemGlobalMembers);
        engine.ParseScriptText(text, 0, MakeScriptLineNumber(1, 1));
        engine.SetScriptState(ScriptState::Connected);
    }
    // Looks the function up by name on each call. A name the engine doesn't know gives UnknownName
    // without any call, so a misspelt name shows up in the status the test compares.
    ScriptCallStatus Call(const QString& name, Variant* result = nullptr, std::vector<Variant> args = {})
    {
        const std::optional<ScriptFunctionId> id = engine.GetFunctionId(name);
        return id ? engine.CallFunction(*id, args, result) : ScriptCallStatus::UnknownName;
    }

    // Declared before the engine, so it is destroyed after it: the engine was given this object's
    // address.
    TestSite site;
    engines::JScriptEngine engine;
};

} // namespace

// The text has no b, so the nested a+ groups try every way of dividing the letters, and the number
// of ways doubles with each letter more. The match can't finish in useful time, and the stop has
// to be noticed inside the matcher.
TEST(JScriptBadInput, ARegularExpressionThatBacktracksForEverStopsOnRequest)
{
    Session s(u"function Spin() { return /(a+)+b/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'); }\n"
              u"function Fine() { return /a+b/.test('aab'); }\n"_s);
    std::atomic<bool> done { false };
    // Asks again every 50 milliseconds until the call is over, because a single request could come
    // before Spin has begun and be lost.
    std::thread stopper([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            s.engine.Interrupt();
        }
    });
    EXPECT_EQ(s.Call(u"Spin"_s), ScriptCallStatus::Interrupted);
    done = true;
    // The thread must be gone before Fine runs, or a late request could end that call as well.
    // Fine then shows that the same engine still works after a stop.
    stopper.join();
    Variant result;
    EXPECT_EQ(s.Call(u"Fine"_s, &result), ScriptCallStatus::Ok);
    EXPECT_TRUE(result.BoolValue());
}

// Each of the 8388608 spaces becomes the three characters %20. The result of 25165824 stays well
// below the longest string, so the call can't end in an out of memory error instead of the stop.
TEST(JScriptBadInput, AStopEndsALongEncodingInsideItsCall)
{
    Session s(u"var s = ' '; while (s.length < 8388608) s += s;\n"
              u"function Encode(f) { return this[f](s).length; }\n"_s);
    for (const QString& function : { u"encodeURIComponent"_s, u"escape"_s }) {
        std::atomic<bool> done { false };
        // The pause is shorter than in the test above because an encoding ends by itself: the stop
        // has to arrive while it is still working.
        std::thread stopper([&] {
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                s.engine.Interrupt();
            }
        });
        EXPECT_EQ(s.Call(u"Encode"_s, nullptr, { Variant(function) }), ScriptCallStatus::Interrupted)
            << function.toStdString();
        done = true;
        stopper.join();
    }
}

TEST(JScriptBadInput, AScriptThatClosesItsOwnEngineFromACallbackEndsCleanly)
{
    Session s(
        u"var kept = []; function Run() { for (var i = 0; i < 1000; i++) kept.push({ i: i, h: Host });\n"
        u"  Host.stop(); kept.push('after'); return kept.length; }\n"_s);
    // Runs inside Host.stop, while Run is still on the stack and kept holds 1000 objects that
    // refer to Host. The call must come back as Interrupted with the engine already closed, and no
    // error may reach the site.
    s.site.host->onStop = [&] {
        s.engine.Interrupt();
        s.engine.Close();
    };
    EXPECT_EQ(s.Call(u"Run"_s), ScriptCallStatus::Interrupted);
    EXPECT_EQ(s.engine.GetScriptState(), ScriptState::Closed);
    // The one reference left is the site's own host pointer.
    EXPECT_EQ(s.site.host->ReferenceCount(), 1u) << "the objects the script held are gone";
    EXPECT_TRUE(s.site.errors.empty());
}

// Cycle leaves two kinds of loop behind: objects that point at each other and at themselves, and a
// function that holds itself through its own scope. Counting references alone would free neither.
// Keep stores its loop in a global, so a collection has to spare it.
TEST(JScriptBadInput, CyclesOfObjectsAreFreedByCollectionAndAtTheEnd)
{
    // Each call wraps the object anew, so the wrappers' references count
    // the cycles that hold them.
    Session s(u"function Cycle(o) { var a = { h: o }, b = { a: a }; a.b = b; a.self = a;\n"
              u"  var f = function () { return f; }; f.h = o; }\n"
              u"function Keep(o) { kept = { h: o }; kept.me = kept; }\n"
              u"function Collect() { CollectGarbage(); }\n"
              u"var kept;\n"_s);
    DispatchRef<CXTestHost> object(new CXTestHost);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(s.Call(u"Cycle"_s, nullptr, { Variant(object) }), ScriptCallStatus::Ok);
    s.Call(u"Keep"_s, nullptr, { Variant(object) });
    EXPECT_GT(object->ReferenceCount(), 100u) << "the cycles still hold the program object";
    s.Call(u"Collect"_s);
    // The two are the local variable and the wrapper in kept, which is still reachable from the
    // script.
    EXPECT_EQ(object->ReferenceCount(), 2u) << "a collection frees what only cycles keep";
    s.engine.Close();
    EXPECT_EQ(object->ReferenceCount(), 1u) << "the end frees the cycles the script kept";
}

// Here the engine lives on the worker thread and the stop comes from the main one. Run holds the
// object twice in a local array when it is stopped, so the local variables of an ended call have
// to be released too.
TEST(JScriptBadInput, AScriptThreadStoppedWhileItHoldsAProgramObjectLetsItGo)
{
    DispatchRef<CXTestHost> shared(new CXTestHost);
    std::atomic<engines::JScriptEngine*> running { nullptr };
    std::atomic<bool> finished { false };
    std::thread worker([&] {
        TestSite site;
        site.host = shared;
        engines::JScriptEngine engine;
        engine.SetScriptSite(&site);
        engine.AddNamedItem(u"Host"_s, ScriptItemIsVisible | ScriptItemGlobalMembers);
        engine.ParseScriptText(
            u"function Run() { var held = [Host, Host]; while (true) held.push(Host.type); }"_s, 0,
            MakeScriptLineNumber(1, 1));
        engine.SetScriptState(ScriptState::Connected);
        // Published once the engine is connected; until then the main loop reads null and just
        // sleeps.
        running = &engine;
        const std::optional<ScriptFunctionId> id = engine.GetFunctionId(u"Run"_s);
        EXPECT_EQ(engine.CallFunction(*id, {}, nullptr), ScriptCallStatus::Interrupted);
        finished = true;
        engine.Close();
        // Gives up the site's reference, so that shared holds the one that is counted after the
        // join.
        site.host = nullptr;
    });
    // Stops until the call ends: a stop before the call began does not count.
    while (!finished) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (engines::JScriptEngine* engine = running.load(); engine && !finished)
            engine->Interrupt();
    }
    worker.join();
    EXPECT_EQ(shared->ReferenceCount(), 1u);
}
