// The built-in objects as JScript 5.8 gives them, where the later editions of
// the language answer differently; each snippet runs in a fresh engine (see
// JsHarness.h).

#include "JsHarness.h"

#include <gtest/gtest.h>

// A null or undefined comparer counts as none, but a second argument that isn't an object fails
// even beside a good comparer. The methods called on null or undefined fail with 5007 instead of
// taking the global object as this, and the array's text methods refuse other objects and strings.
TEST(JScriptClassicBuiltIns, ArraySortAndThisChecks)
{
    ExpectSnippets({
        { u"print([3, 1, 2].sort(null), [3, 1, 2].sort(undefined))", u"1,2,3 1,2,3" },
        { u"print(failure(function () { [2, 1].sort(function (a, b) { return a - b; }, 1); }))",
            u"5014 JScript object expected TypeError" },
        { u"print(failure(function () { Array.prototype.sort.call(null); }), failure(function () { "
          u"Array.prototype.sort.call(undefined); }))",
            u"5007 Object expected TypeError 5007 Object expected TypeError" },
        { u"print(failure(function () { Object.prototype.hasOwnProperty.call(null, 'x'); }), "
          u"failure(function () "
          u"{ Object.prototype.hasOwnProperty.call(undefined, 'x'); }))",
            u"5007 Object expected TypeError 5007 Object expected TypeError" },
        { u"print(failure(function () { Array.prototype.toString.call({}); }), failure(function () { "
          u"Array.prototype.toLocaleString.call('ab'); }))",
            u"5031 Array object expected TypeError 5031 Array object expected TypeError" },
    });
}

// The brackets around the source make an empty text visible in the output. The function text is
// compared inside the script because it begins and ends with a line break.
TEST(JScriptClassicBuiltIns, PrototypesOwnTheirClassicMembers)
{
    ExpectSnippets({
        { u"print('[' + RegExp.prototype.source + ']', RegExp.prototype.lastIndex, "
          u"RegExp.prototype.hasOwnProperty('source'), RegExp.prototype.hasOwnProperty('lastIndex'))",
            u"[] 0 true true" },
        { u"print(String.prototype.length, String.prototype.hasOwnProperty('length'))", u"0 true" },
        { u"print(Function.prototype.toString() == '\\nfunction prototype() {\\n    [native code]\\n}\\n')",
            u"true" },
    });
}

// These are the lengths scripts can read, not the number of arguments a method accepts: replace
// reports 1 and search 0, though both are called with more elsewhere in these tests.
TEST(JScriptClassicBuiltIns, FunctionLengths)
{
    ExpectSnippets({
        { u"var s = String.prototype; print(s.indexOf.length, s.lastIndexOf.length, s.replace.length, "
          u"s.search.length, s.slice.length, Enumerator.length)",
            u"2 2 1 0 0 7" },
        { u"print(Error.length, TypeError.length, RangeError.length, SyntaxError.length, "
          u"ReferenceError.length, "
          u"EvalError.length, URIError.length, RegExpError.length)",
            u"1 1 1 1 1 1 1 1" },
    });
}

// An undefined separator is turned into the text "undefined" and cuts there, which leaves a and b.
// Splitting an empty text gives one empty piece. With either pattern, global or not, split leaves
// lastIndex behind the last separator: the second comma is at 3, so both read 4.
TEST(JScriptClassicBuiltIns, SplitAsJScriptCutsText)
{
    ExpectSnippets({
        { u"var r = 'aundefinedb'.split(undefined); print(r.length, r)", u"2 a,b" },
        { u"var r = ''.split(/a/); print(r.length, '[' + r[0] + ']')", u"1 []" },
        { u"var g = /,/g, p = /,/; 'a,b,c'.split(g); 'a,b,c'.split(p); print(g.lastIndex, p.lastIndex)",
            u"4 4" },
    });
}

// "Se" is enough for September and 001 is its day, which gives 1 September 1970. 31 February 2000
// becomes 2 March, as that February has 29 days. In 23/71/2000 month 23 is November 2001, and its
// day 71 is 10 January 2002.
TEST(JScriptClassicBuiltIns, DateMembersAndLooseParsing)
{
    // The doubled colons give 10:20:30, which is 37230 seconds after midnight. 2 BC equals year -1
    // in Date.UTC, since year 0 stands for 1 BC.
    ExpectSnippets({
        { u"print(Date.prototype.getTime())", u"0" },
        { u"print(failure(function () { new Date().setTime(); }), failure(function () { new "
          u"Date().setYear(); "
          u"}))",
            u"449 Argument not optional TypeError 449 Argument not optional TypeError" },
        // A month's abbreviation may run into the digits that follow it.
        { u"print(Date.parse('Jan30 2009 UTC') == Date.parse('Jan 30 2009 UTC'), Date.parse('Jan 30 2009 "
          u"UTC'))",
            u"true 1233273600000" },
        // A time and an era may come before the month.
        { u"print(Date.parse('12:30 BC Jan 30 2009 UTC') == Date.parse('Jan 30 2009 BC 12:30 UTC'), "
          u"Date.parse('12:30 BC Jan 30 2009 UTC') < 0)",
            u"true true" },
        // Doubled colons are read as one.
        { u"print(Date.parse('Jan 1 2009 10::20 UTC') == Date.parse('Jan 1 2009 10:20 UTC'), "
          u"Date.parse('Jan 1 2009 10::20::30 UTC') - Date.parse('Jan 1 2009 UTC'))",
            u"true 37230000" },
        // A number run into a month's name is its day, however many digits
        // it has; a day or month past its range rolls over into the next.
        { u"print(Date.parse('Se001   70 12:31:17 UTC'), Date.parse('February 31   UTC, 2000 12:31:17 PM'))",
            u"21040277000 952000277000" },
        { u"print(Date.parse('23/71/2000 11::32::UTC'), Date.parse('13/1/2009 UTC') == Date.UTC(2010, 0, 1))",
            u"1010662320000 true" },
        // A year before Christ is taken as written, even in two digits.
        { u"print(Date.parse('71 11:32AM Dec 12 UTC BC '), Date.parse('Jan 1 2 BC UTC') == Date.UTC(-1, 0, "
          u"1))",
            u"-64346358480000 true" },
    });
}

// An explicit undefined isn't read as a missing argument: as a radix it fails just like 1, and as
// a precision it is out of range. slice turns a null or undefined this into its text, so it cuts
// "nu" from "null" and "nde" from "undefined".
TEST(JScriptClassicBuiltIns, NumberAndStringArguments)
{
    ExpectSnippets({
        { u"print(failure(function () { (5).toString(undefined); }), failure(function () { (5).toString(1); "
          u"}))",
            u"5 Invalid procedure call or argument TypeError 5 Invalid procedure call or argument "
            u"TypeError" },
        { u"print(failure(function () { (5).toPrecision(undefined); }))",
            u"5027 The precision is out of range RangeError" },
        { u"print(String.prototype.slice.call(null, 0, 2), String.prototype.slice.call(undefined, 1, 4))",
            u"nu nde" },
    });
}

// A missing argument is matched as the text "undefined", and search without one gives null when
// nothing is found, not -1. After a global match the array describes the last hit: 22 starts at 3
// and ends at 5. replace and search move lastIndex as well: the last b of 'abcbd' is at 3, which
// leaves 4, and a search that finds nothing resets it to 0.
TEST(JScriptClassicBuiltIns, RegularExpressionState)
{
    // With a plain string as the pattern, the $ codes in the replacement are ordinary text. An
    // object in lastIndex isn't asked for its value: 'read' isn't printed and the match starts at
    // 0. In the '[1] [2]' case the three spaces before the 2 are the one that ends leftContext and
    // the two separators around an empty rightContext.
    ExpectSnippets({
        { u"print(/undefined/.test(), 'abc'.search(), 'abc'.match(), 'an undefined'.match())",
            u"true null null undefined" },
        { u"var m = 'a1b22'.match(/\\d+/g); print(m, m.index, m.input, m.lastIndex)", u"1,22 3 a1b22 5" },
        { u"var re = /b/g; 'abcbd'.replace(re, 'x'); print(re.lastIndex)", u"4" },
        { u"var re = /c/; 'abcd'.search(re); var none = /z/; none.lastIndex = 3; 'abc'.search(none); "
          u"print(re.lastIndex, none.lastIndex)",
            u"3 0" },
        // A replace's matches reach RegExp's properties when it ends: its
        // function sees those of the match before it.
        { u"/b/.exec('xbz'); print('abcd'.replace(/c/, function () { print(RegExp.leftContext, "
          u"RegExp.rightContext, RegExp.$1); return 'x'; }), RegExp.leftContext, RegExp.rightContext)",
            u"x z |abxd ab d" },
        { u"/(b)/.exec('xbz'); print('[1] [2]'.replace(/\\[(\\d)\\]/g, function (m) { return m + "
          u"RegExp.leftContext + RegExp.rightContext + RegExp.lastMatch + RegExp.$1; }), RegExp.leftContext, "
          u"RegExp.rightContext, RegExp.$1)",
            u"[1]xzbb [2]xzbb [1]   2" },
        { u"print('abc'.replace('b', '[$&]'), 'abc'.replace('b', \"[$']\"))", u"a[$&]c a[$']c" },
        { u"var re = /a/g; re.lastIndex = { valueOf: function () { print('read'); return 2; } }; "
          u"print(re.exec('aaa').index)",
            u"0" },
        { u"print(String(/a/gim), String(new RegExp('a', 'mgi')), new RegExp('a', 'mg').toString())",
            u"/a/igm /a/igm /a/gm" },
    });
}
