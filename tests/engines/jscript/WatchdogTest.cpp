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
            { u"print(Object.prototype.hasOwnProperty.call(null, 'nothing'), Object.prototype.valueOf.call() "
              u"=== this)",
                u"false true" },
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
