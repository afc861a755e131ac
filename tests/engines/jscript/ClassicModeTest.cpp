// JScript 5.8's own rules where later editions of the language read the same
// text differently, group by group; each snippet runs in a fresh engine (see
// JsHarness.h).

#include "JsHarness.h"

#include <gtest/gtest.h>

// A comma at the end of an array literal adds one more element, so [1,] has length 2 and [1,,2,]
// has 4; an object literal refuses it. Characters of a string can't be read by index, and an
// escape the language doesn't know, or an unfinished \x, leaves its letters without the backslash.
TEST(JScriptClassicMode, SyntaxAsJScriptReadsIt)
{
    // Faulty text is passed to eval so that its syntax error is raised while the snippet runs,
    // where failure can catch it; written directly, it would stop the whole snippet from
    // compiling. In the line break case the + joins the first two lines, while the ++ belongs to
    // the t after it, so t ends at 2.
    ExpectSnippets({
        { u"print([1,].length, [,].length, [1,,2,].length, [].length)", u"2 2 4 0" },
        { u"print('\\v' == 'v', '\\x4' == 'x4', '\\u00e9', '\\q')", u"true true é q" },
        { u"print('test'[0], 'test'.length, typeof 'test'[1])", u"undefined 4 undefined" },
        { u"print(typeof JSON, typeof Object.keys, typeof [].forEach, typeof ''.trim)",
            u"undefined undefined undefined undefined" },
        { u"print(failure(function () { eval('const x = 1;'); }))", u"1002 Syntax error SyntaxError" },
        { u"print(failure(function () { eval('var o = {a: 1,};'); }))",
            u"1028 Expected identifier, string or number SyntaxError" },
        { u"print(failure(function () { eval('if'); }), failure(function () { eval('x = y['); }))",
            u"1005 Expected '(' SyntaxError 1002 Syntax error SyntaxError" },
        { u"print(failure(function () { eval('o.default = 1'); }))",
            u"1010 Expected identifier SyntaxError" },
        { u"var s = 'a'\n+ 'b'\nvar t = 1\nt\n++\nt\nprint(s, t)", u"ab 2" },
        { u"function f() { return\n1; } print(f())", u"undefined" },
    });
}

// Declarations are made before the first statement runs, wherever they stand. That is why g is a
// function before its line, and why inner is one although outer returns ahead of it. f and g are
// two function objects made from the same text, so they are not equal.
TEST(JScriptClassicMode, DeclarationsAsJScriptMakesThem)
{
    // h gives 2 because its second declaration comes later in the text, not because the else
    // branch runs. A leading 0 means octal only if the digits allow it: 010 is 8 but 080 is 80. In
    // '\08' the escape ends before the 8, which leaves a zero character and an 8.
    ExpectSnippets({
        // A named function expression is also a declaration of the enclosing
        // code, made on entry, and a function of its own.
        { u"print(typeof g); var f = function g() { return 1; }; print(typeof g, f === g, g())",
            u"function|function false 1" },
        { u"function outer() { return typeof inner; var x = function inner() {}; } print(outer())",
            u"function" },
        // Declarations in blocks belong to the function; the last one wins.
        { u"if (false) { function h() { return 1; } } else { function h() { return 2; } } print(h())", u"2" },
        // A catch name is a variable of the enclosing function.
        { u"function k() { try { throw 7; } catch (inner) {} return inner; } print(k())", u"7" },
        { u"try { throw 'x'; } catch (e) {} print(e, typeof e)", u"x string" },
        { u"var let = 1, yield = 2, class_ = 3; print(let + yield + class_)", u"6" },
        { u"print(010, 080, 0x1F, 00, 09.5, '\\052', '\\08'.length, '\\08'.charCodeAt(0), '\\8')",
            u"8 80 31 0 9.5 * 2 0 8" },
    });
}

// A function's text is its source as written, comments included. In the first arguments case,
// writing arguments[0] changes a to 2, and then a = 3 shows in arguments[0], hence 2,3. Writing to
// a position that was not passed neither fills the parameter nor changes the length. Of two
// parameters with the same name the last one counts, so it is undefined when one argument is
// passed.
TEST(JScriptClassicMode, FunctionsArgumentsAndEval)
{
    // In the loop, bad throws after the 1 for f has been evaluated. The next call must not find
    // that leftover, so the sums stay 4, 5 and 6 between the caught 4s. eval gives the value of
    // the last statement that produced one: an if that runs nothing keeps the 2 before it, a var
    // statement gives undefined, and an argument that isn't a string comes back unchanged. A var
    // inside with belongs to the surrounding code, so o gets no w.
    ExpectSnippets({
        { u"function f(a, b) { return a + b; } print(f.toString())", u"function f(a, b) { return a + b; }" },
        { u"print(String(function (x) { /* kept */ return x; }))", u"function (x) { /* kept */ return x; }" },
        { u"print(Math.max.toString() == '\\nfunction max() {\\n    [native code]\\n}\\n')", u"true" },
        // While the call runs, arguments and parameters are one; after it
        // returns they part.
        { u"function f(a) { arguments[0] = 2; var b = a; a = 3; return [b, arguments[0]]; } print(f(1))",
            u"2,3" },
        { u"function f(a) { return [arguments, function () { return a; }]; } var r = f(1); r[0][0] = 5; "
          u"print(r[1](), r[0][0])",
            u"1 5" },
        { u"function f() { return arguments.length + ':' + arguments.callee.length; } print(f(1, 2, 3))",
            u"3:0" },
        // Fewer arguments than parameters, more, a name given twice, calls
        // inside the arguments (also of the function itself), and an error
        // while they are evaluated: the slots of every call stay its own.
        { u"function f(a, b) { arguments[1] = 9; return [arguments.length, typeof b, arguments[0]]; } "
          u"print(f(1))",
            u"1,undefined,1" },
        { u"function f(a) { return [a, arguments.length, arguments[2]]; } print(f(1, 2, 3))", u"1,3,3" },
        { u"function f(a, a) { return a + ':' + arguments.length; } print(f(1, 2), f(1))",
            u"2:2 undefined:1" },
        { u"function f(a, b) { return b ? a + '(' + b + ')' : a; } print(f(f('x', f('y')), f('z', 'w')))",
            u"x(y)(z(w))" },
        { u"function f(a, b) { var c = 3; return a + b + c; } function bad() { throw 4; } var r = []; "
          u"for (var i = 0; i < 3; i++) { try { f(1, bad()); } catch (e) { r.push(e); } r.push(f(i, 1)); } "
          u"print(r)",
            u"4,4,4,5,4,6" },
        // eval reached through any name runs in its caller's scope.
        { u"var e = eval; var v = 'global'; function h() { var v = 'local'; return e('v'); } print(h())",
            u"local" },
        { u"function h() { eval('var made = 4'); return made; } print(h(), typeof made)", u"4 undefined" },
        { u"var e = eval, q; function h(p) { var q; e('q = p * 2'); return q; } print(h(21), q)",
            u"42 undefined" },
        { u"print(eval('1; 2; if (false) 3;'), eval('var z = 5'), eval(7), typeof eval('(function () {})'))",
            u"2 undefined 7 function" },
        { u"function mk() { var n = 0; return function () { return ++n; }; } var c = mk(); c(); c(); "
          u"print(c())",
            u"3" },
        { u"var o = { v: 1 }; with (o) { v = 2; var w = v + 1; } print(o.v, w, typeof o.w)",
            u"2 3 undefined" },
        { u"function f() { return f.caller === g; } function g() { return f(); } print(g(), f.caller)",
            u"true null" },
        { u"print((function () { return this; })() === this, (function () { return typeof this; }).call(5))",
            u"true object" },
        { u"print(new Function('a', 'b', 'return a * b')(6, 7), new Function('return 010')())", u"42 8" },
    });
}

// Properties are listed in the order they were added, number-like names included: b is deleted and
// added again, so it moves behind 10. The characters of a string are not listed at all.
TEST(JScriptClassicMode, ObjectsAndEnumeration)
{
    // The counter is the last argument of its print, so it is read after both sums: valueOf has
    // run once for the addition and once for the product.
    ExpectSnippets({
        // An own property hiding a hidden one of a prototype stays hidden from for-in.
        { u"var o = { toString: 1, a: 2, valueOf: 3 }; var n = []; for (var p in o) n.push(p); print(n)",
            u"a" },
        { u"var n = 0; for (var i in 'test') n++; print(n)", u"0" },
        { u"var a = [1, 2]; a.x = 3; var n = []; for (var k in a) n.push(k); print(n)", u"0,1,x" },
        { u"var o = { b: 1, a: 2, 10: 3 }; delete o.b; o.b = 4; var n = []; for (var k in o) n.push(k); "
          u"print(n)",
            u"a,10,b" },
        { u"print(Object.prototype.toString.call([]), Object.prototype.toString.call(new Date(0)), "
          u"Object.prototype.toString.call(/x/), Object.prototype.toString.call(Math))",
            u"[object Array] [object Date] [object RegExp] [object Math]" },
        { u"function F() { this.x = 1; } F.prototype.y = 2; var f = new F(); print(f.x + f.y, f instanceof "
          u"F, "
          u"f.constructor === F, F.prototype.isPrototypeOf(f))",
            u"3 true true true" },
        { u"print(failure(function () { ({}) instanceof 5; }))", u"5002 Function expected TypeError" },
        { u"var c = 0; var o = { valueOf: function () { c++; return 2; } }; print(o + 1, o * 3, c)",
            u"3 6 2" },
    });
}

// unshift returns undefined instead of the new length, and splice with a start alone removes
// nothing: its empty result prints as nothing, so that expected text begins with a space. Without
// a comparer, sort goes by text, which puts 100 before 20 and 3. A comparer that answers at random
// may give any order, but sort has to end and keep all three elements.
TEST(JScriptClassicMode, ArraysAndStrings)
{
    // The long snippet runs one set of operations on a full array, on one with holes and on a
    // plain object. A shifted hole stays a hole, and splice doesn't copy the 'p' that is visible
    // just through the prototype. Splitting by a pattern drops empty pieces and leaves out
    // captured text, while splitting by a string keeps the empty ones. substr treats a negative
    // start as 0. For t += (t += 'r') the left value is read first, so 'q' and 'qr' give 'qqr'.
    ExpectSnippets({
        { u"var a = [1, 2, 3]; print(a.unshift(0), a)", u"undefined 0,1,2,3" },
        { u"var a = [1, 2, 3]; print(a.splice(1), a.length, a.splice(1, 1), a)", u" 3 2 1,3" },
        // Arrays whose elements are all there, with holes, with elements
        // from the prototype, and other objects: the same results.
        { u"var r = []; var a = [1, 2, 3, 4]; r.push(a.shift(), a.splice(1, 1, 7, 8, 9), a.unshift(0, 5), "
          u"a); "
          u"var h = [1, , 3]; r.push(h.shift(), 0 in h, h.length); Array.prototype[1] = 'p'; var g = [1, , "
          u"3]; "
          u"r.push(g.splice(0, 2), g.hasOwnProperty(1)); delete Array.prototype[1]; "
          u"var o = { 0: 'a', 1: 'b', length: 2 }; r.push([].shift.call(o), o[0], o.length); print(r.join(' "
          u"'))",
            u"1 3  0,5,2,7,8,9,4 1 false 2 1, false a b 1" },
        { u"print([3, 20, 100].sort(), [3, 20, 100].sort(function (x, y) { return x - y; }))",
            u"100,20,3 3,20,100" },
        { u"print([5, 1, 4].sort(function () { return Math.random() - 0.5; }).length)", u"3" },
        { u"var a = []; a[5] = 1; print(a.length, a.join('-'), [null, undefined, 1].join())",
            u"6 -----1 ,,1" },
        { u"var a = [1, 2, 3, 4]; a.length = 2; print(a, a[3], [1, 2].concat(3, [4, 5]), [1, 2, "
          u"3].slice(-2))",
            u"1,2 undefined 1,2,3,4,5 2,3" },
        { u"print(failure(function () { new Array(-1); }), failure(function () { [].length = 1.5; }))",
            u"5029 Array length must be a finite positive integer RangeError 5030 Array length must be "
            u"assigned "
            u"a finite positive number RangeError" },
        { u"print('abc'.substr(-1), 'abcdef'.substr(2, 2), 'abc'.slice(-2), 'abc'.substring(2, 0))",
            u"abc cd bc ab" },
        { u"print('a,b,,c'.split(','), '|', 'a,b,,c'.split(/,/), '|', 'a1b2c'.split(/(\\d)/), '|', "
          u"'abc'.split(''), '|', 'a b'.split(), '|', 'a,b,c'.split(',', 2))",
            u"a,b,,c | a,b,c | a,b,c | a,b,c | a b | a,b" },
        { u"print('Hello'.charAt(1), 'Hello'.charCodeAt(9), 'aXbXc'.lastIndexOf('X'), "
          u"String.fromCharCode(72, 105))",
            u"e NaN 3 Hi" },
        // += on a local grows the text in place; copies taken before keep what they had.
        { u"(function () { var s = 'ab', t = s; s += 'c'; t += 'd'; s += 'e'; var u = s; s += 'f'; "
          u"print(s, t, u); })()",
            u"abcef abd abce" },
        { u"(function () { var s = 'ab'; s += (s = 'xy', 'z'); var t = 'q'; t += (t += 'r'); print(s, t); "
          u"})()",
            u"abz qqr" },
    });
}

// The pattern x* matches the empty text at 0, 1, 2 and at the end, 3, so the loop counts 4; the
// limit of 10 keeps the snippet from hanging if lastIndex stood still. For 'foo' the two hits
// leave 2 and 3, and the miss after them sets lastIndex back to 0.
TEST(JScriptClassicMode, RegularExpressionsAsJScriptRunsThem)
{
    // RegExp.index is -1 until something matches, which holds here because the engine is new.
    // After a global match RegExp describes the last hit: 22 leaves "x1y" before it and "z" behind
    // it. Each of the four faulty patterns and flags has its own error number. The flags are
    // written in the order i, g, m, however the pattern gave them.
    ExpectSnippets({
        // Groups that took no part read as "".
        { u"var m = /(a)|(b)/.exec('b'); print(m.length, '[' + m[1] + ']', typeof m[1], m.index, "
          u"m.lastIndex)",
            u"3 [] string 0 1" },
        // lastIndex moves past an empty match, so a loop of exec ends.
        { u"var re = /x*/g, n = 0; while (re.exec('abc') && n < 10) n++; print(n)", u"4" },
        { u"var re = /o/g; re.exec('foo'); print(re.lastIndex); re.exec('foo'); print(re.lastIndex); "
          u"print(re.exec('foo'), re.lastIndex)",
            u"2|3|null 0" },
        { u"print(RegExp.index, RegExp.lastIndex); /b/.exec('abc'); print(RegExp.index, RegExp.lastIndex)",
            u"-1 -1|1 2" },
        { u"print('aaa'.replace(/a/g, '$&$&'), 'abc'.replace(/b/, '[$&]'), 'abc'.replace(/(x)?b/, '[$1]'))",
            u"aaaaaa a[b]c a[]c" },
        { u"print(/a/gim.toString(), new RegExp('a/b').source, /\\d/.test('x1'), RegExp('x', 'g').global)",
            u"/a/igm a/b true true" },
        { u"print(failure(function () { new RegExp('a', 'q'); }), failure(function () { new RegExp('a**'); "
          u"}), "
          u"failure(function () { new RegExp('[b-a]'); }), failure(function () { new RegExp('[a'); }))",
            u"5017 Syntax error in regular expression SyntaxError 5018 Unexpected quantifier SyntaxError "
            u"5021 "
            u"Invalid range in character set SyntaxError 5019 Expected ']' in regular expression "
            u"SyntaxError" },
        { u"print(failure(function () { RegExp.prototype.exec.call({}, 'x'); }))",
            u"5016 Regular Expression object expected TypeError" },
        { u"'x1y22z'.match(/\\d+/g); print(RegExp.leftContext, RegExp.rightContext, RegExp.$_)",
            u"x1y z x1y22z" },
    });
}

TEST(JScriptClassicMode, ConditionalCompilation)
{
    // In the //@ form, each line of the choice is a comment to an engine without this feature.
    // Here the version is 5.8, so the test for less than 5 fails and just the @else part runs.
    ExpectSnippets({
        { u"/*@cc_on print(@_jscript, @_jscript_version, @_win32, @_mac + ''); @*/ print('done')",
            u"true 5.8 true NaN|done" },
        { u"/*@ print('never, compilation is off'); @*/ print('off')", u"off" },
        { u"/*@cc_on @set @level = 2 @if (@level > 1) print('high'); @elif (@level == 1) print('one'); "
          u"@else print('low'); @end @*/",
            u"high" },
        { u"//@cc_on\n//@if (@_jscript_version < 5)\nprint('old');\n//@else\nprint('new');\n//@end", u"new" },
        { u"print(failure(function () { eval('@if (1) x = 1; @end'); }))",
            u"1030 Conditional compilation is turned off SyntaxError" },
    });
}

// 31 January moved to February 2009 becomes 31 February, which rolls over to 3 March because that
// month has 28 days; getMonth counts from 0 and gives 2. A year of two digits or fewer is taken
// from 1900, so setYear(5) means 1905, while 2005 is used as it is.
TEST(JScriptClassicMode, DatesAsJScriptKeepsThem)
{
    // One millisecond past 8.64e15 is outside the range a date can hold, so the time is NaN.
    // Subtracting midnight from noon gives twelve hours, 43200000 milliseconds. The local dates
    // are both set and read in local time, so the results don't depend on the machine's time zone.
    ExpectSnippets({
        { u"var d = new Date(2009, 0, 31); d.setMonth(1); print(d.getMonth(), d.getDate())", u"2 3" },
        { u"var d = new Date(99, 11, 31, 23, 59, 59, 999); print(d.getFullYear(), d.getYear(), "
          u"d.getMilliseconds())",
            u"1999 99 999" },
        { u"var d = new Date(2000, 0, 1); d.setYear(5); print(d.getFullYear()); d.setYear(2005); "
          u"print(d.getFullYear())",
            u"1905|2005" },
        { u"print(new Date(8.64e15 + 1).getTime(), isNaN(new Date('nonsense')), typeof Date(), "
          u"new Date(0).getTime())",
            u"NaN true string 0" },
        { u"print(failure(function () { Date.prototype.getTime.call(0); }), "
          u"failure(function () { Date.prototype.setTime.call({}, 1); }))",
            u"5006 Date object expected TypeError 5006 Date object expected TypeError" },
        { u"var d = new Date(Date.UTC(2009, 5, 15, 12)); print(d.toUTCString(), d.getUTCHours(), "
          u"d - new Date(Date.UTC(2009, 5, 15)))",
            u"Mon, 15 Jun 2009 12:00:00 UTC 12 43200000" },
    });
}

// A function statement without a name is accepted, and its body doesn't run.
TEST(JScriptClassicMode, StatementsJScriptAccepts)
{
    // A backslash at the end of a line joins the string to the next one. A carriage return and
    // line feed count as one line end, so neither may be left in the text.
    ExpectSnippets({
        { u"function () { print('never'); } print('ok')", u"ok" },
        { u"function f() { return 'ab\\\ncd'; } print(f())", u"abcd" },
        { u"function f() { return 'ab\\\r\ncd'; } print(f())", u"abcd" },
    });
}

// The prints inside the expressions record the order of evaluation, and a "|" in the expected text
// parts one print from the next. f()++ calls f once and then fails, as a call's result can't be
// assigned to.
TEST(JScriptClassicMode, ErrorsRaisedWhereJScriptRaisesThem)
{
    // Deleting something that is not a reference, such as a new object, a number or a
    // conditional's result, raises a TypeError. The continue case goes through eval because a
    // label on a block rather than a loop is found while compiling. new null fails the same way
    // with and without parentheses.
    ExpectSnippets({
        // An object key becomes its text before the value is worked out.
        { u"var o = {}, k = { toString: function () { print('key'); return 'k'; } }; o[k] = (print('value'), "
          u"1); "
          u"print(o.k)",
            u"key|value|1" },
        // A target that is no reference is still worked out, and the value
        // too, before the assignment fails.
        { u"function f() { print('target'); } print(failure(function () { f() = (print('value'), 1); }))",
            u"target|value|5008 Illegal assignment ReferenceError" },
        { u"function f() { print('target'); } print(failure(function () { f()++; }))",
            u"target|5008 Illegal assignment ReferenceError" },
        { u"function name(f) { try { f(); return 'no error'; } catch (e) { return e.name; } } "
          u"print(name(function () "
          u"{ delete new Object(); }), name(function () { delete 1; }), name(function () { delete (true ? 1 "
          u": 2); "
          u"}))",
            u"TypeError TypeError TypeError" },
        { u"print(failure(function () { eval('L: { while (true) { continue L; } }'); }))",
            u"1020 Can't have 'continue' outside of loop SyntaxError" },
        { u"print(failure(function () { new null; }), failure(function () { new null(); }))",
            u"5007 Object expected TypeError 5007 Object expected TypeError" },
    });
}

// An error's text doesn't show its name or message, and the method gives the same answer for a
// plain object or with no this at all. With two arguments the first is the error's number, and
// for-in lists just the message.
TEST(JScriptClassicMode, ErrorObjectsAsJScriptShowsThem)
{
    // Passing flags beside an existing pattern fails with 5017 as a RegExpError, whereas an
    // unknown flag letter gives the same number as a SyntaxError. Undefined flags are accepted,
    // and the new object keeps those of the pattern it was given.
    ExpectSnippets({
        { u"print(new Error('x').toString(), Error.prototype.toString.call({}), "
          u"Error.prototype.toString.call(), "
          u"new TypeError('t').toString())",
            u"[object Error] [object Error] [object Error] [object Error]" },
        { u"var names = []; for (var p in new Error(1, 'm')) names[names.length] = p; print(names)",
            u"message" },
        { u"print(typeof RegExpError, new RegExpError('m') instanceof Error, new RegExpError('m').name, "
          u"new RegExpError('m').message)",
            u"function true RegExpError m" },
        { u"print(failure(function () { RegExp(/a/, 'g'); }), failure(function () { new RegExp(/a/, 'g'); "
          u"}))",
            u"5017 Syntax error in regular expression RegExpError 5017 Syntax error in regular expression "
            u"RegExpError" },
        { u"print(RegExp(/a/g).global, new RegExp(/a/i, undefined).ignoreCase)", u"true true" },
    });
}
