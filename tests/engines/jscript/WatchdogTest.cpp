// Scripts that crashed or hung the engine underneath: each runs in a child
// process under a time limit, so that losing a guard fails the test instead
// of the suite.

#include "JsHarness.h"

#include <gtest/gtest.h>

TEST(JScriptWatchdog, CallAndApplyWithoutArgumentsAnswerAsJScript)
{
    // The engine underneath dereferences a missing `this` for its own
    // functions; JScript passes the global object.
    ExpectSnippets(
        {
            { u"print(Object.prototype.toString.call())", u"[object Object]" },
            { u"print(Object.prototype.toString.apply())", u"[object Object]" },
            { u"print(failure(function () { Object.prototype.hasOwnProperty.call(null, 'nothing'); }), "
              u"Object.prototype.valueOf.call() === this)",
                u"5007 Object expected TypeError true" },
            { u"print(Function.prototype.call.call(Object.prototype.toString))", u"[object Object]" },
            { u"print(Reflect.apply(Function.prototype.call, Object.prototype.toString, []))",
                u"[object Object]" },
            { u"var f = Object.prototype.toString.call; print(f.bind(Object.prototype.toString)())",
                u"[object Object]" },
            { u"print(Object.prototype.toString.call(null), Object.prototype.toString.call(1))",
                u"[object Object] [object Number]" },
        },
        RunSnippetInChild);
}

TEST(JScriptWatchdog, UnlabelledBreakInsideALabelEndsTheLoop)
{
    ExpectSnippets(
        {
            { u"var n = 0; while (true) { n++; some_label: break; } print(n)", u"1" },
            { u"var n = 0; for (;;) { n++; a: b: if (n > 0) break; } print(n)", u"1" },
            { u"var n = 0; do { n++; L: { if (n > 5) break L; break; } } while (true); print(n)", u"1" },
            { u"var n = 0; sw: switch (1) { case 1: while (true) { n++; L: { if (!n) break L; break; } } n "
              u"+= 10; } print(n)",
                u"11" },
            { u"var n = 0; eval('while (true) { n++; a: break; }'); print(n)", u"1" },
            { u"print(new Function('var n = 0; while (true) { n++; a: { break; } } return n;')())", u"1" },
            { u"L: { break; }", u"error 1019" },
        },
        RunSnippetInChild);
}

TEST(JScriptWatchdog, ShortLivedEnumeratorsAndVBArraysSurviveCollections)
{
    // Their state once lived in the engine's weak maps, which read freed
    // keys after a collection and ended the program.
    ExpectSnippets(
        {
            { u"for (var i = 0; i < 10000; i++) new Enumerator().atEnd(); print('ok')", u"ok" },
            { u"var n = 0; for (var i = 0; i < 10000; i++) { var e = new Enumerator([i]); n += e.item(); "
              u"CollectGarbage(); } print(n)",
                u"49995000" },
            { u"for (var i = 0; i < 10000; i++) try { new VBArray(i); } catch (e) {} print('ok')", u"ok" },
        },
        RunSnippetInChild);
}

TEST(JScriptWatchdog, WeakMapAndWeakSetAreNotOffered)
{
    // JScript has neither; the engine's own crashed when used often.
    ExpectSnippets(
        {
            { u"print(typeof WeakMap, typeof WeakSet, typeof this.WeakMap)",
                u"undefined undefined undefined" },
            { u"for (var i = 0; i < 10000; i++) new WeakMap().set({}, i);", u"error 5009" },
            { u"for (var i = 0; i < 10000; i++) new WeakSet().add({});", u"error 5009" },
            { u"var n = 0; for (var i = 0; i < 10000; i++) try { new WeakMap(); } catch (e) { n++; } "
              u"print(n)",
                u"10000" },
        },
        RunSnippetInChild);
}
