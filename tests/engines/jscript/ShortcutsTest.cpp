// The interpreter's shortcuts give the results of the general paths: `+=` on
// a local string appends without a copy of the old value, and `a.name`
// tries where it found the name last time. Each case is built to catch the
// shortcut answering from a stale state.

#include "JsHarness.h"

#include <gtest/gtest.h>

TEST(JScriptShortcuts, AppendingToALocalKeepsTheOldValueEvalMayReplace)
{
    ExpectSnippets({
        // eval given the frame's variables writes s while the right side runs:
        // the sum still starts from the value s had before. (A function that
        // names eval itself keeps its variables by name; `e` is eval under
        // another name, which runs in its caller's scope all the same.)
        { u"var e = eval; function f() { var s = 'ab'; s += e(\"s = 'x'; 'y'\"); return s; } print(f())",
            u"aby" },
        { u"var e = eval; function f() { var s = 'a', t = 'b'; s += (t += e(\"s = 'S'; t = 'T'; 'z'\")); "
          u"return s + ' ' + t; } print(f())",
            u"abz bz" },
        // A parameter is reachable through the arguments object of its call.
        { u"function f(s) { s += g(); return s; } function g() { f.arguments[0] = 'changed'; return '!'; } "
          u"print(f('p'))",
            u"p!" },
        // A text appended to itself, then grown far past its first room.
        { u"function f() { var s = 'ab'; for (var i = 0; i < 12; i++) s += s; return s.length + ' ' + "
          u"s.substr(4094, 4); } print(f())",
            u"8192 abab" },
        // A copy taken while the text grows keeps what it had.
        { u"function f() { var s = '', copies = []; for (var i = 0; i < 300; i++) { s += "
          u"String.fromCharCode(65 + i % 26); if (i % 100 == 0) copies[copies.length] = s; } "
          u"return s.length + ' ' + copies[1].length + ' ' + copies[2].substr(198, 3) + ' ' + s.substr(198, "
          u"3); "
          u"} print(f())",
            u"300 101 QRS QRS" },
        // A right side that fails leaves the variable as it was, and a later
        // eval of the same frame finds no assignment still pending.
        { u"var e = eval; function f() { var s = 'a'; try { s += nosuch; } catch (x) { } s += 'b'; e('s = s "
          u"+ "
          u"1'); "
          u"return s; } print(f())",
            u"ab1" },
        // Operands that are not strings, and a local that holds no string.
        { u"function f() { var s = 'n', o = { valueOf: function () { return 7; } }; s += 1; s += o; s += "
          u"null; "
          u"var n = 1; n += 2; return s + ' ' + n; } print(f())",
            u"n17null 3" },
    });
}

TEST(JScriptShortcuts, AMemberReadFollowsObjectsThatChange)
{
    ExpectSnippets({
        // One read site sees objects of other layouts, missing names and
        // names found on the prototype.
        { u"function get(o) { return o.x; } function P() { } P.prototype.x = 5; var a = { x: 1 }, b = { y: "
          u"2, x: "
          u"3 }, c = { y: 4 }, d = new P(); print(get(a), get(b), get(c), get(d), get(a), get(d))",
            u"1 3 undefined 5 1 5" },
        // An own property shadows the prototype's, then goes again; the
        // prototype's changes; a removed and added property moves.
        { u"function P() { } P.prototype.x = 5; var p = new P(); function get() { return p.x; } var r = "
          u"[get()]; "
          u"p.x = 6; r[1] = get(); delete p.x; r[2] = get(); P.prototype.x = 7; r[3] = get(); "
          u"var o = { x: 1, y: 2 }; function oy() { return o.y; } r[4] = oy(); delete o.y; r[5] = oy(); o.y "
          u"= 3; "
          u"r[6] = oy(); print(r)",
            u"5,6,5,7,2,,3" },
        // A getter runs on every read.
        { u"var n = 0, o = {}; Object.defineProperty(o, 'g', { get: function () { return ++n; } }); var t = "
          u"0; "
          u"for (var i = 0; i < 3; i++) t += o.g; print(t, n)",
            u"6 3" },
        // Methods of primitives, replaced while a site uses them.
        { u"function c(s) { return s.charAt(0); } var r = c('ab'); String.prototype.charAt = function () { "
          u"return "
          u"'!'; }; print(r, c('ab'), (5).toString(), true.toString())",
            u"a ! 5 true" },
        // Names some objects answer themselves.
        { u"function len(o) { return o.length; } function f(a, b) { } print(len([1, 2, 3]), len('abcd'), "
          u"len(f), "
          u"len({ length: 9 }), len(String.fromCharCode))",
            u"3 4 2 9 1" },
    });
}

TEST(JScriptShortcuts, AFunctionCalledWithoutThisGivesEvalTheGlobalObject)
{
    ExpectSnippets({
        // f names neither `this` nor eval, so its call keeps no `this` of its own.
        { u"var g = this, e = eval; function f() { return e('this') === g; } print(f(), typeof e('this'))",
            u"true object" },
        { u"var e = eval; function f() { return e('this.marker = 5; marker'); } print(f(), marker)", u"5 5" },
    });
}

TEST(JScriptShortcuts, AddingToItselfKeepsTheOrderOfTheLongForm)
{
    ExpectSnippets({
        // `s = s + t` reads s before t runs, as `s += t` does.
        { u"function f() { var s = 'x'; s = s + (s = 'y', 'z'); return s; } print(f())", u"xz" },
        { u"var e = eval; function f() { var s = 'ab'; s = s + e(\"s = 'x'; 'y'\"); return s; } print(f())",
            u"aby" },
        // Numbers still add; only the same name folds.
        { u"function f() { var n = 1, m = 5; n = n + 2; m = n + m; return n + ' ' + m; } print(f())",
            u"3 8" },
        { u"function f() { var s = 'a'; for (var i = 0; i < 5; i++) s = s + i; return s; } print(f())",
            u"a01234" },
    });
}

TEST(JScriptShortcuts, AddingAChainToItselfKeepsTheOrderOfTheLongForm)
{
    ExpectSnippets({
        // Operands that read or write the name see and replace the text it
        // had before the statement, in a local and in a global.
        { u"function f() { var s = 'ab'; s = s + '-' + s + (s = 'q') + s; return s; } print(f())",
            u"ab-abqq" },
        { u"var g = 'ab'; g = g + '-' + g + (g = 'q') + g; print(g)", u"ab-abqq" },
        // A parameter is reachable through the arguments object of its call.
        { u"function f(s) { s = s + 'x' + 'y'; return arguments[0]; } print(f('p'))", u"pxy" },
        { u"var e = eval; function f() { var s = 'ab'; s = s + e(\"s = 'x'; 'y'\") + s; return s; } "
          u"print(f())",
            u"abyx" },
        // Each operand is worked out and turned into text before the next
        // one runs.
        { u"var log = []; function o(n) { log[log.length] = 'e' + n; return { valueOf: function () { "
          u"log[log.length] = 'v' + n; return n; } }; } function f() { var s = '<'; s = s + o(1) + o(2); "
          u"return s; } print(f(), log)",
            u"<12 e1,v1,e2,v2" },
        // Until the sum is text, numbers add.
        { u"function f() { var n = 1, m = 1; n = n + 2 + 'x' + 2; m = m + null + true + 'u' + undefined; "
          u"return n + ' ' + m; } print(f())",
            u"3x2 2uundefined" },
        { u"function f() { var s = 'a'; s = s + null + true + undefined + 1.5; return s; } print(f())",
            u"anulltrueundefined1.5" },
        // An operand that fails leaves the name as it was.
        { u"function f() { var s = 'a'; try { s = s + 'b' + nosuch; } catch (x) { } return s + (s + 'c' + "
          u"'d'); } print(f())",
            u"aacd" },
        // Text appended to itself while it grows, and a copy taken meanwhile.
        { u"function f() { var s = 'ab', t; for (var i = 0; i < 12; i++) { t = s; s = s + s + ''; } return "
          u"s.length + ' ' + t.length + ' ' + s.substr(4094, 4); } print(f())",
            u"8192 4096 abab" },
        // More operands than the chain takes at once.
        { u"function f() { var s = ''; s = s + 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14 + "
          u"15 "
          u"+ 16 + 17 + 18; return s; } print(f())",
            u"123456789101112131415161718" },
    });
}

TEST(JScriptShortcuts, AppendingToAGlobalKeepsTheOldValueTheRightSideReplaces)
{
    ExpectSnippets({
        { u"var g = 'ab'; g += (g = 'q', 'z'); print(g)", u"abz" },
        { u"var g = 'ab'; g += eval(\"g = 'x'; 'y'\"); print(g)", u"aby" },
        // A copy taken while the text grows keeps what it had, and the text
        // appended to itself.
        { u"var g = 'ab', t; for (var i = 0; i < 12; i++) { t = g; g += g; } print(g.length, t.length, "
          u"g.substr(4094, 4))",
            u"8192 4096 abab" },
        // Numbers still add, and a name the engine defines takes text too.
        { u"var g = 1; g += 2; g += 'x'; NaN += 'x'; print(g, NaN, (NaN += 'y'))", u"3x NaNx NaNxy" },
        { u"var g = 'a'; try { g += nosuch; } catch (e) { } g += null; print(g)", u"anull" },
    });
}
