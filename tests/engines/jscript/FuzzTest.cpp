// Mutated source text (fixed seeds) must give a syntax error or run, never
// crash or hang: the parser bounds its nesting, the interpreter its depth,
// and a watchdog interrupts whatever runs too long.

#include "JsHarness.h"
#include "TestHostObject.h"
#include "engines/jscript/JScriptEngine.h"
#include "engines/jscript/Parser.h"
#include "support/ScriptWatchdog.h"

#include <gtest/gtest.h>
#include <random>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// Starting texts for two randomised tests, one that only compiles the mutated text and one that
// runs it in a complete engine with a site and a host object. Both walk this list in turn, 15
// entries, so 600 runs use each seed 40 times. Mutate draws its edits from a generator with a
// fixed start value, which makes a failure repeatable. Adding or reordering entries here or in
// Pieces changes the generated texts, and with them the count of rejected ones.
const char16_t* const Seeds[] = {
    u"var a = 1 + 2 * 3 % 2, b = [1, , 3], o = { x: 'y', 2: 010 };\nprint(a, b.length, o.x + o[2]);",
    u"function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\nprint(fib(10));",
    u"for (var i = 0; i < 10; i++) { if (i & 1) continue; L: while (true) { break L; } }",
    u"var s = ''; for (var k in { a: 1, b: 2 }) s += k; do { s += '.'; } while (s.length < 5); print(s);",
    u"try { throw new Error(5, 'x'); } catch (e) { print(e.number, e.description); } finally { print('f'); }",
    u"var o = { v: 1 }; with (o) { v = 2; } print(o.v, typeof undefinedName);",
    u"print('a1b2'.replace(/(\\d)/g, function (m, d) { return '<' + d + '>'; }), RegExp.$1, "
    u"/x/gi.test('X'));",
    u"var d = new Date(2000, 0, 1); print(d.getYear(), Date.parse('Jan 1 2000'), d.toUTCString());",
    u"print(eval('1 + 2'), new Function('a', 'return a * 2')(4), (function () { return arguments.length; "
    u"})(1, 2));",
    u"switch (typeof x) { case 'undefined': print('u'); break; default: print('d'); }",
    u"var a = [3, 1, 2]; a.sort(function (x, y) { return x - y; }); print(a.join('-'), a.reverse(), "
    u"a.slice(1));",
    u"/*@cc_on @if (@_jscript_version >= 5) print('cc'); @end @*/ print(Math.max(1, 2), parseInt('0x10'));",
    u"var e = new Enumerator([1, 2]); for (; !e.atEnd(); e.moveNext()) print(e.item()); "
    u"print(ScriptEngine());",
    u"var f = function g(n) { return n ? g(n - 1) : 'done'; }; print(f(3), String(f).length);",
    u"print(escape('a b'), encodeURIComponent('é'), (12.345).toFixed(1), (255).toString(16));",
};

// Mostly fragments that leave something open or out of place, such as a lone quote, an unclosed
// bracket or ten nested parentheses. '/(a+)+/' invites heavy backtracking, and 1e999 is beyond the
// range of a double.
const char16_t* const Pieces[] = {
    u"function ",
    u"(",
    u")",
    u"{",
    u"}",
    u"[",
    u"]",
    u";",
    u"\n",
    u",",
    u".",
    u"=",
    u"==",
    u"+",
    u"-",
    u"*",
    u"/",
    u"/(a+)+/",
    u"'",
    u"\"",
    u"\\",
    u"var ",
    u"if ",
    u"else ",
    u"for (",
    u"while (",
    u"do ",
    u"return ",
    u"break ",
    u"continue ",
    u"throw ",
    u"try ",
    u"catch (e) ",
    u"finally ",
    u"with (",
    u"switch (",
    u"case ",
    u"default:",
    u"new ",
    u"delete ",
    u"typeof ",
    u"this",
    u"arguments",
    u"eval('",
    u"@cc_on ",
    u"/*@",
    u"@*/",
    u"0x",
    u"010",
    u"1e999",
    u"((((((((((",
    u"L:",
    u"?",
    u":",
    u"++",
    u"--",
    u"\u00E9",
    u"\t",
};

// Applies one to four edits in a row, each to the result of the one before. It advances the
// caller's generator, so every text depends on all the calls made earlier.
QString Mutate(const QString& seed, std::mt19937& rng)
{
    QString s = seed;
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < steps; ++i) {
        const int size = static_cast<int>(s.size());
        // The position may equal the size, which lets an insertion append; an empty string always
        // uses 0.
        const int at = size ? static_cast<int>(rng() % static_cast<unsigned>(size + 1)) : 0;
        switch (rng() % 4) {
        case 0:
            s.remove(at, static_cast<int>(rng() % 8));
            break;
        case 1:
            s.insert(at, QString::fromUtf16(Pieces[rng() % std::size(Pieces)]));
            break;
        case 2: {
            // Copied before the target position is drawn, which fixes the order of the two draws;
            // C++ leaves the order of function arguments open.
            const QString part = s.mid(at, static_cast<int>(rng() % 24));
            s.insert(static_cast<int>(rng() % static_cast<unsigned>(s.size() + 1)), part);
            break;
        }
        default:
            // A position at the very end has no character to overwrite, so this edit then does
            // nothing.
            if (at < s.size())
                s[at] = QChar(static_cast<char16_t>(rng() % 128));
            break;
        }
    }
    return s;
}

} // namespace

TEST(JScriptFuzz, MutatedTextNeverCrashesTheParser)
{
    std::mt19937 rng(20261214);
    int rejected = 0;
    for (int i = 0; i < 4000; ++i) {
        const QString text = Mutate(QString::fromUtf16(Seeds[i % std::size(Seeds)]), rng);
        try {
            // Only SyntaxError is an accepted refusal; an exception of another type leaves the
            // loop and fails the test.
            engines::jscript::Parser::Compile(text, engines::jscript::CodeKind::Program);
        } catch (const engines::jscript::SyntaxError& e) {
            ++rejected;
            EXPECT_GT(static_cast<int>(e.error), 1000);
            EXPECT_GE(e.line, 0);
        }
    }
    // More than a tenth of the texts must be refused and at least one must compile, so the run
    // covers both outcomes.
    EXPECT_GT(rejected, 400);
    EXPECT_LT(rejected, 4000);
}

TEST(JScriptFuzz, MutatedScriptsRunOrReportThroughTheEngine)
{
    CScriptWatchdog watchdog(std::chrono::milliseconds(30));
    std::mt19937 rng(778);
    for (int i = 0; i < 600; ++i) {
        const QString text = Mutate(QString::fromUtf16(Seeds[i % std::size(Seeds)]), rng);
        // Declared before the engine, so it is destroyed after the engine that was given its
        // address.
        TestSite site;
        engines::JScriptEngine engine;
        engine.SetScriptSite(&site);
        engine.AddNamedItem(u"Host"_s, ScriptItemIsVisible | ScriptItemGlobalMembers);
        watchdog.Watch(&engine);
        // The empty print lets the seeds' calls resolve without producing output. Its line break
        // keeps it apart from the mutated text.
        engine.ParseScriptText(u"function print() {}\n"_s + text, 0, MakeScriptLineNumber(1, 1));
        engine.SetScriptState(ScriptState::Connected);
        // Ends the watch before the engine is closed and goes out of scope, since the watchdog
        // outlives each engine.
        watchdog.Watch(nullptr);
        engine.Close();
        for (const ScriptError& e : site.errors)
            EXPECT_FALSE(e.description.isEmpty()) << text.toStdString();
        // Checked after Close, when the engine must have given back every reference it or the
        // script took on the host, leaving just one.
        EXPECT_EQ(site.host->ReferenceCount(), 1u) << text.toStdString();
    }
}
