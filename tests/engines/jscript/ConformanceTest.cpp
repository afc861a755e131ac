// JScript's documented behaviour where Qt's engine differs, group by group:
// each snippet runs in a fresh engine (see JsHarness.h).

#include "JsHarness.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Each test runs small scripts and compares everything they print with an exact expected string.
// The first five tests hand ExpectSnippets a table of script and expected output, while the last
// builds its scripts from a number and calls RunSnippet itself. In an expected string a space
// separates the arguments of one print, '|' separates one print from the next, and 'error N'
// stands for an error that no script code caught. Rows share no state, so a row must declare
// whatever it uses.
TEST(JScriptConformance, CaughtErrorsCarryJScriptsNumbers)
{
    ExpectSnippets({
        { u"try { missing_name; } catch (e) { print(e.number, e.description, e.message, e.name, e instanceof "
          u"TypeError); }",
            u"-2146823279 'missing_name' is undefined 'missing_name' is undefined TypeError true" },
        { u"print(new Error(123).number, '[' + new Error(123).description + ']', new Error().number)",
            u"123 [] 0" },
        { u"var e = new Error(5, 'told'); print(e.number, e.description, e.message, new "
          u"Error('text').number)",
            u"5 told told 0" },
        { u"var e = new TypeError('t'); print(e.number, e.message, e instanceof TypeError, e instanceof "
          u"Error)",
            u"0 t true true" },
        { u"function r() { r(); } try { r(); } catch (e) { print(e.number, e.description, e.name, e "
          u"instanceof RangeError); }",
            u"-2146828260 Out of stack space Error false" },
        { u"print(failure(function () { var o = null; o.x; }))", u"5007 Object expected TypeError" },
        { u"print(failure(function () { ({}).nothing(); }))",
            u"438 Object doesn't support this property or method TypeError" },
        { u"print(failure(function () { var n = 1; n(); }))", u"5002 Function expected TypeError" },
        { u"print(failure(function () { (1).toFixed(25); }))",
            u"5026 The number of fractional digits is out of range RangeError" },
        { u"print(failure(function () { (1).toPrecision(0); }))",
            u"5027 The precision is out of range RangeError" },
        { u"print(failure(function () { decodeURI('%'); }))",
            u"5025 The URI to be decoded is not a valid encoding URIError" },
        { u"print(failure(function () { encodeURI('\\uD800'); }))",
            u"5024 The URI to be encoded contains an invalid character URIError" },
        { u"print(failure(function () { new RegExp('('); }))",
            u"5017 Syntax error in regular expression SyntaxError" },
        { u"print(failure(function () { eval('1 +'); }))", u"1002 Syntax error SyntaxError" },
        { u"print(failure(function () { eval('L: { break; }'); }))",
            u"1019 Can't have 'break' outside of loop SyntaxError" },
        { u"print(failure(function () { Date.prototype.getYear.call({}); }), failure(function () { "
          u"Date.prototype.toString.call(1); }))",
            u"5006 Date object expected TypeError 5006 Date object expected TypeError" },
        { u"print(failure(function () { Number.prototype.toString.call('x'); }))",
            u"5001 Number expected TypeError" },
        { u"print(failure(function () { (function () {}).apply(null, 5); }))",
            u"5028 Array or arguments object expected TypeError" },
        { u"print(failure(function () { Function.prototype.call.call(5); }))",
            u"5002 Function expected TypeError" },
        // A caught error keeps what it got; number and description are there
        // even where no catch translated it.
        { u"try { undefinedName; } catch (e) { e.number = 7; print(e.number, e.description); }",
            u"7 'undefinedName' is undefined" },
        { u"var kept; try { null.x; } catch (e) { kept = e; } print(kept.number & 0xFFFF)", u"5007" },
    });
}

// Uncaught errors show the short code, 5009 for an undefined name, where a catch block would see
// the full negative number.
TEST(JScriptConformance, ErrorsReachTheSiteWithTheirNumbers)
{
    // What was printed before a runtime error is kept, hence '1|error 5009'. A thrown value that
    // is not an Error object is reported as 5022, and a thrown Error keeps its own number, 42. The
    // remaining rows are syntax errors, each with a code for its cause: break outside a loop is
    // 1019, continue outside one is 1020, and break to an unknown label is 1026. The last row has
    // a line break after throw, which ends the statement before its operand.
    ExpectSnippets({
        { u"print(1);\nundefinedThing;", u"1|error 5009" },
        { u"throw 'plain';", u"error 5022" },
        { u"throw new Error(42, 'mine');", u"error 42" },
        { u"var = 3;", u"error 1010" },
        { u"if (x {}", u"error 1006" },
        { u"return 1;", u"error 1018" },
        { u"L: { break; }", u"error 1019" },
        { u"if (1) continue;", u"error 1020" },
        { u"while (1) { break nowhere; }", u"error 1026" },
        { u"x = 'abc;", u"error 1015" },
        { u"x = 1; /* open", u"error 1016" },
        { u"throw\n1;", u"error 1035" },
    });
}

TEST(JScriptConformance, JScriptOnlyBuiltIns)
{
    // The RegExp properties belong to the constructor, so they carry over from one match to the
    // next within a snippet, and a failed exec leaves them alone: after /(x)/ fails on 'zzz', $1
    // is still 'c' and $_ still 'abc'. In the 'abcabc' row the last match starts at 3 and ends at
    // 5, which leaves 'abc' on its left and 'c' on its right. '$3' stays literal text when the
    // pattern has no such group. getYear subtracts 1900 for 1999 but gives 2005 and 1850 in full.
    ExpectSnippets({
        { u"print(ScriptEngine(), ScriptEngineMajorVersion(), ScriptEngineMinorVersion(), "
          u"ScriptEngineBuildVersion())",
            u"JScript 5 8 1" },
        { u"print(GetObject('', 'CXTestHost').type, failure(function () { GetObject('c:\\\\x.doc'); }))",
            u"TestHost 429 Automation server can't create object Error" },
        { u"print(CollectGarbage(), typeof CollectGarbage)", u"undefined function" },
        { u"print(Enumerator.length, VBArray.length, Enumerator.prototype.atEnd.length, "
          u"VBArray.prototype.getItem.length)",
            u"7 1 0 1" },
        { u"var e = new Enumerator([1, 2]); e.moveNext(); print(e.item(), e.atEnd()); e.moveNext(); "
          u"print(e.atEnd(), e.item())",
            u"2 false|true undefined" },
        { u"print(failure(function () { new VBArray([1]); }), failure(function () { "
          u"Enumerator.prototype.item.call({}); }))",
            u"5013 VBArray expected TypeError 5015 Enumerator object expected TypeError" },
        { u"print(failure(function () { new Enumerator({}); }))",
            u"438 Object doesn't support this property or method TypeError" },
        { u"/b(c)/.exec('abcd'); print(RegExp.leftContext, RegExp.rightContext, RegExp.lastMatch, "
          u"RegExp.lastParen, "
          u"RegExp.input, RegExp.$1, '[' + RegExp.$2 + ']')",
            u"a d bc c abcd c []" },
        { u"/(c)/.test('abc'); /(x)/.exec('zzz'); print(RegExp.$1, RegExp['$_'])", u"c abc" },
        // A replace's own matches are there once it ends, not in its function.
        { u"/(z)/.exec('z'); print('a1b2'.replace(/(\\d)/g, function () { return '[' + RegExp.$1 + ']'; }), "
          u"RegExp.lastMatch, RegExp.leftContext)",
            u"a[z]b[z] 2 a1b" },
        { u"print('john smith'.replace(/(\\w+)\\s(\\w+)/, '$2, $1'), 'abc'.replace(/b/, "
          u"\"[$`|$&|$'|$$|$3]\"))",
            u"smith, john a[a|b|c|$|$3]c" },
        { u"'x1y22z'.match(/\\d+/g); print(RegExp.lastMatch, RegExp.rightContext); 'hello'.search(/l+/);"
          u" print(RegExp.lastMatch, RegExp.leftContext)",
            u"22 z|ll he" },
        // A global match leaves the properties at its last match, found
        // without regard to case.
        { u"print('abcabc'.match(/Ab/gi), RegExp.leftContext, RegExp.rightContext, RegExp.lastMatch, "
          u"RegExp.index, RegExp.lastIndex)",
            u"ab,ab abc c ab 3 5" },
        { u"print('a'.anchor('n'), 'a'.big(), 'a'.blink(), 'a'.bold(), 'a'.fixed(), 'a'.fontcolor('red'))",
            u"<A NAME=\"n\">a</A> <BIG>a</BIG> <BLINK>a</BLINK> <B>a</B> <TT>a</TT> <FONT "
            u"COLOR=\"red\">a</FONT>" },
        { u"print('a'.fontsize(7), 'a'.italics(), 'a'.link('u'), 'a'.small(), 'a'.strike(), 'a'.sub(), "
          u"'a'.sup())",
            u"<FONT SIZE=\"7\">a</FONT> <I>a</I> <A HREF=\"u\">a</A> <SMALL>a</SMALL> <STRIKE>a</STRIKE> "
            u"<SUB>a</SUB> "
            u"<SUP>a</SUP>" },
        { u"print(new Date(1999, 0, 1).getYear(), new Date(2005, 0, 1).getYear(), new Date(1850, 0, "
          u"1).getYear())",
            u"99 2005 1850" },
        { u"function f(a, b) { return f.arguments.length + ':' + f.arguments[1]; } print(f(1, 2, 3), "
          u"f.arguments)",
            u"3:2 null" },
    });
}

// Old forms must be accepted in program text and equally in text compiled by eval and new
// Function.
TEST(JScriptConformance, LegacySyntax)
{
    // A leading zero means octal only while the digits allow it: 010 is 8, but 080 is 80 and 09.5
    // is 9.5. Octal escapes work the same way, '\052' being character 42, '*', while '\8' is just
    // '8'. The word let is an ordinary variable name, and a function statement without a name is
    // accepted but its body does not run. In the new Function row the backslashes are unescaped
    // twice, by C++ and by the outer script string, so the compiled body holds "\101", which is
    // 'A'.
    ExpectSnippets({
        { u"print(010, 080, 0x10, 00, 09.5, \"\\052\", '\\101\\102', '\\8')", u"8 80 16 0 9.5 * AB 8" },
        { u"var let = 1; let = let + 1; print(let)", u"2" },
        { u"function () { print('never'); }\nprint('ok')", u"ok" },
        { u"print(eval('010 + 1'), new Function('return \"\\\\101\"')())", u"9 A" },
        { u"function f() { return 010; }\nprint(f())", u"8" },
        // Lines keep their numbers after a rewrite.
        { u"var a = 010;\nvar let = 2;\nmissing;", u"error 5009" },
    });
}

// Expected values must not depend on the time zone of the machine. Rows that use local time
// therefore compare with a Date built from the same local fields, or cut the zone offset out of
// the text before printing it.
TEST(JScriptConformance, DatesAndNumbersAsJScriptWritesThem)
{
    // Month names may be shortened, 'Ju' meaning July, and text in parentheses is skipped. Offsets
    // are subtracted: 10:00 at UTC+0100 is 09:00 UTC, so 1232409600000 + 32400000 gives
    // 1232442000000. '23:15 PM' and a second month name give NaN. Number rounding works on the
    // shortest decimal digits, with halves going away from zero: 1.005 is stored slightly below
    // its written value, yet toFixed(2) gives 1.01, and -1.5 gives -2. Extra places are filled
    // with zeros, so (0.1).toFixed(20) does not show the digits of the binary value.
    ExpectSnippets({
        { u"print(Date.parse('Jan 20 2009 UTC'), Date.parse('12Au91 UTC'), Date.UTC(1991, 7, 12))",
            u"1232409600000 681955200000 681955200000" },
        { u"print(Date.parse('Tue Jan 20 10:00:00 UTC+0100 2009'), Date.parse('Jan 20 2009 10:00 GMT-0130'))",
            u"1232442000000 1232451000000" },
        { u"print(Date.parse('1/20/2009') === new Date(2009, 0, 20).getTime(), Date.parse('20 January, 2009 "
          u"(a comment) 3:04 PM')"
          u" === new Date(2009, 0, 20, 15, 4).getTime())",
            u"true true" },
        { u"print(Date.parse('Ju 4 1999 EST') === Date.UTC(1999, 6, 4, 5), Date.parse('garbage'), "
          u"Date.parse('23:15 PM Jan 1 2000'),"
          u" Date.parse('Jan 1 Feb 2000'))",
            u"true NaN NaN NaN" },
        { u"print(Date.parse('2009-01-20T00:00:00Z'), new Date('Jan 20 2009 UTC').getTime())",
            u"1232409600000 1232409600000" },
        { u"var d = new Date(2009, 0, 20, 10, 5, 6); print(d.toString().replace(/UTC[+-]?\\d*/, 'Z'), "
          u"Date.parse(d.toString()) === d.getTime())",
            u"Tue Jan 20 10:05:06 Z 2009 true" },
        { u"var d = new Date(Date.UTC(2009, 0, 6, 9, 0, 0)); print(d.toUTCString(), "
          u"Date.parse(d.toUTCString()) === d.getTime())",
            u"Tue, 6 Jan 2009 09:00:00 UTC true" },
        { u"var d = new Date(2009, 0, 20, 15, 4, 5); print(d.toLocaleString(), '/', d.toDateString(), '/', "
          u"String(new Date(NaN)))",
            u"Tuesday, January 20, 2009 3:04:05 PM / Tue Jan 20 2009 / NaN" },
        { u"print((0.95).toFixed(1), (1.005).toFixed(2), (1.5).toFixed(0), (2.5).toFixed(), "
          u"(-1.5).toFixed(0), (999.99).toFixed(1))",
            u"1.0 1.01 2 3 -2 1000.0" },
        { u"print((0.1).toFixed(20), (1).toFixed(20), (0.0005).toFixed(3), (0.0004).toFixed(3), "
          u"(0).toFixed(2), (1e21).toFixed(2))",
            u"0.10000000000000000000 1.00000000000000000000 0.001 0.000 0.00 1e+21" },
        { u"print((1.1).toExponential(20), (123456).toExponential(2), (0.00015).toExponential(1), "
          u"(9.99).toExponential(1))",
            u"1.10000000000000000000e+0 1.23e+5 1.5e-4 1.0e+1" },
        { u"print((5).toExponential(), (-0.5).toExponential(0), (0).toExponential(2), "
          u"(1.25).toExponential(1), NaN.toFixed(2))",
            u"5e+0 -5e-1 0.00e+0 1.3e+0 NaN" },
    });
}

// A number becomes the same text on every path a script takes: String(), a
// `+` with text on either side, a chain appended to a local and to a global
// variable, `+=`, and a property name. The first word is String(x).
TEST(JScriptConformance, NumbersBecomeTheSameTextOnEveryPath)
{
    // The for loop has an empty body because it only serves to read the single property name back
    // into key. All the comparisons are joined with &&, so one path that differs turns the printed
    // true into false. The variable g is declared outside the function so that its chain works on
    // a global, while s runs the same chain on a local.
    const QString forms
        = u"var g;\n"
          u"function forms(x) {\n"
          u"  var plain = String(x), s = '<', t = 'p', o = {}, key;\n"
          u"  s = s + x + '|' + x; t += x; g = '<'; g = g + x + '|' + x; o[x] = 1;\n"
          u"  for (key in o) ;\n"
          u"  print(plain, ('' + x) === plain && (x + '') === plain && s === '<' + plain + '|' + plain\n"
          u"    && g === s && t === 'p' + plain && key === plain);\n"
          u"}\n"_s;
    struct Case {
        // Script source, not a value: it is pasted between the parentheses of the forms call,
        // which is why '0.1 + 0.2' and '1 / 3' are allowed.
        const char16_t* number;
        const char16_t* text;
    };
    // The values sit on both sides of points where a conversion may change method: nine and ten
    // digits, the ends of the signed 32-bit range, and the limit of exact integers.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it reads back as
    // 9007199254740992. Exponent form begins at 1e21 for large numbers, and for small ones
    // 0.000001 is still written out while 1e-7 is not. The smallest and largest positive doubles
    // are included too.
    const Case cases[] = {
        { u"0", u"0" },
        { u"-0", u"0" },
        { u"7", u"7" },
        { u"-7", u"-7" },
        { u"999999999", u"999999999" },
        { u"1000000000", u"1000000000" },
        { u"2147483647", u"2147483647" },
        { u"2147483648", u"2147483648" },
        { u"-2147483648", u"-2147483648" },
        { u"-2147483649", u"-2147483649" },
        { u"4294967296", u"4294967296" },
        { u"9007199254740991", u"9007199254740991" },
        { u"9007199254740993", u"9007199254740992" },
        { u"-9007199254740992", u"-9007199254740992" },
        { u"123456789012345680000", u"123456789012345680000" },
        { u"1e21", u"1e+21" },
        { u"-1e21", u"-1e+21" },
        { u"1.5e300", u"1.5e+300" },
        { u"0.000001", u"0.000001" },
        { u"0.0000015", u"0.0000015" },
        { u"1e-7", u"1e-7" },
        { u"-1.5e-7", u"-1.5e-7" },
        { u"0.1 + 0.2", u"0.30000000000000004" },
        { u"1 / 3", u"0.3333333333333333" },
        { u"-2.5", u"-2.5" },
        { u"100.25", u"100.25" },
        { u"5e-324", u"5e-324" },
        { u"1.7976931348623157e308", u"1.7976931348623157e+308" },
        { u"NaN", u"NaN" },
        { u"Infinity", u"Infinity" },
        { u"-Infinity", u"-Infinity" },
    };
    for (const Case& c : cases) {
        const QString number = QString::fromUtf16(c.number);
        // Both parts of the output are checked at once: the text of String(x), then true for all
        // other paths agreeing with it. The number is added to the failure message because every
        // case fails on this same line.
        EXPECT_EQ(RunSnippet(forms + u"forms("_s + number + u")"_s), QString::fromUtf16(c.text) + u" true"_s)
            << qPrintable(number);
    }
}
