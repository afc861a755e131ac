/*
 * Feeds older script forms to LegacySyntax::Rewrite and compares the new text, the reported
 * problem and the column mapping with hand-written results. The rewriting tests go through
 * ExpectRewrites, which also demands that no problem is reported and that the number of newlines
 * stays the same. A replacement shorter than the old text is padded with spaces so that what
 * follows keeps its column. Where a rewrite makes a line longer, OriginalColumn leads back to the
 * source column, which a test of its own covers.
 */
#include "engines/jscript/LegacySyntax.h"

#include "support/QtPrinters.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using engines::JsError;
using engines::LegacySyntax;
using engines::RewrittenSource;

namespace {

struct Case {
    const char16_t* source;
    const char16_t* rewritten; // nullptr: unchanged
};

void ExpectRewrites(std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        const QString source = QString::fromUtf16(c.source);
        const RewrittenSource result = LegacySyntax::Rewrite(source);
        // A null expectation stands for the source itself, so such a row fails on a single added
        // or lost space.
        const QString expected = c.rewritten ? QString::fromUtf16(c.rewritten) : source;
        EXPECT_EQ(result.text, expected) << qPrintable(source);
        EXPECT_FALSE(result.problem.has_value()) << qPrintable(source);
        // Lines never move.
        EXPECT_EQ(result.text.count(u'\n'), source.count(u'\n')) << qPrintable(source);
    }
}

} // namespace

TEST(LegacySyntax, LeadingZeroNumbersAndOctalEscapes)
{
    // 0777 becomes 511 (7*64 + 7*8 + 7), but 080 holds a digit that is not octal and is read as
    // decimal 80. The number before .toString() gets parentheses because "8.toString" would take
    // the dot as a decimal point. An octal escape ends before its value passes 255: \400 is \40
    // (hex 20) followed by a plain 0.
    ExpectRewrites({
        { u"x = 010;", u"x =   8;" },
        { u"x = 080 + 0777;", u"x =  80 +  511;" },
        { u"x = 09.5, y = 0.5, z = 0x1F, w = 0;", u"x =  9.5, y = 0.5, z = 0x1F, w = 0;" },
        { u"x = 010.toString();", u"x = (8).toString();" },
        { u"x = 07.5;", u"x =  7.5;" },
        { u"s = \"\\052\\101\";", u"s = \"\\x2a\\x41\";" },
        { u"s = '\\0', t = '\\08', u = '\\8\\9';", u"s = '\\0', t = '\\x008', u =   '89';" },
        { u"s = '\\400';", u"s = '\\x200';" },
        { u"s = 'a\\\\052';", nullptr },
        { u"r = /\\052/;", nullptr },
        { u"o = {'\\101': 010};", u"o = {'\\x41':   8};" },
    });
}

TEST(LegacySyntax, LetAsANameAndFunctionExpressionStatements)
{
    // The name let is respelled with the Cyrillic letter U+0435 in place of e, which keeps its
    // length. A let that declares, or that names a property, stays. A nameless function statement
    // is wrapped in parentheses, and these close before a following call so that the call still
    // applies to the function.
    ExpectRewrites({
        { u"var let = 1; let += let;", u"var l\u0435t = 1; l\u0435t += l\u0435t;" },
        { u"let x = 1; for (let i in o) {}", nullptr },
        { u"o.let = {let: 1};", nullptr },
        { u"function (a) { return a; }\nx();", u"(function (a) { return a; })\nx();" },
        { u"function(){ }();", u"(function(){ })();" },
        { u"var f = function () {};", nullptr },
        { u"function named() {}", nullptr },
    });
}

TEST(LegacySyntax, UnlabelledBreakInsideALabelLeavesItsLoop)
{
    // The label a break gets is the one its loop already has, such as outer, or else a generated
    // __jscriptLoop1. A function body starts afresh: the break inside f belongs to f's own loop,
    // not to the label around f.
    ExpectRewrites({
        // A label nothing names goes, so the break leaves the loop.
        { u"while (true) { some_label: break; }", u"while (true) {             break; }" },
        { u"do { a: b: { if (x) break; } } while (y);", u"do {       { if (x) break; } } while (y);" },
        // A named label stays; the break names its loop instead.
        { u"for (;;) { L: { if (a) break L; break; } }",
            u"__jscriptLoop1: for (;;) { L: { if (a) break L; break __jscriptLoop1; } }" },
        { u"outer: while (1) { L: { break L; } L2: { break L2; break; } }",
            u"outer: while (1) { L: { break L; } L2: { break L2; break outer; } }" },
        { u"switch (x) { case 1: L: { break L; break; } }",
            u"__jscriptLoop1: switch (x) { case 1: L: { break L; break __jscriptLoop1; } }" },
        // Breaks that need nothing.
        { u"L: { break L; }", nullptr },
        { u"L: for (;;) { break; }", nullptr },
        { u"while (1) { L: for (;;) { break; } }", nullptr },
        { u"while (1) { L: { function f() { while (1) break; } } }", nullptr },
    });
}

TEST(LegacySyntax, CatchAndEvalGoThroughTheHelpers)
{
    // The catch variable passes through its helper before the first statement of the block can
    // read it. Only a plain eval call is changed, not a method named eval. f.arguments becomes
    // arguments only directly inside f; in a nested function the bare word would mean that
    // function's own arguments.
    ExpectRewrites({
        { u"try { f(); } catch (e) { g(e); }", u"try { f(); } catch (e) {e=__jscriptCaught(e); g(e); }" },
        { u"try {} catch (let) {}", u"try {} catch (l\u0435t) {l\u0435t=__jscriptCaught(l\u0435t);}" },
        { u"eval('1'); x.eval('2'); eval();",
            u"eval(__jscriptSource('1')); x.eval('2'); eval(__jscriptSource());" },
        { u"function f(a) { return f.arguments.length + g.arguments; }",
            u"function f(a) { return   arguments.length + g.arguments; }" },
        { u"function f() { return function () { return f.arguments; }; }", nullptr },
    });
}

TEST(LegacySyntax, RegularExpressionsAndDivisionAreToldApart)
{
    // A slash after a value divides; after an operator or the closing parenthesis of an if it
    // opens an expression literal. Taking one for the other would rewrite the digits in /010/, or
    // let the quote in /'/ open a string that swallows the 010 after it.
    ExpectRewrites({
        { u"x = a / 010 / b;", u"x = a /   8 / b;" },
        { u"x = /010/.test(s) ? 010 : 0;", u"x = /010/.test(s) ?   8 : 0;" },
        { u"if (a) /'/.test(s); y = 010;", u"if (a) /'/.test(s); y =   8;" },
        { u"x = (a) / 2; y = '\\101';", u"x = (a) / 2; y = '\\x41';" },
        { u"x = {} / 1; y = 010", u"x = {} / 1; y =   8" },
        { u"x = y\n/010/g.exec(s)", u"x = y\n/  8/g.exec(s)" }, // a division, as the language reads it
        { u"return_ = a++ / 2 / 010;", u"return_ = a++ / 2 /   8;" },
    });
}

TEST(LegacySyntax, ReportsWhatJScriptRefuses)
{
    struct Problem {
        const char16_t* source;
        JsError error;
        // Counted from the start of the whole text, newlines included: the return in the first row
        // sits at 7, after six characters and a newline.
        qsizetype offset;
    };
    const Problem problems[] = {
        { u"x = 1;\nreturn x;", JsError::ReturnOutsideFunction, 7 },
        { u"L: { break; }", JsError::BreakOutsideLoop, 5 },
        { u"if (a) continue;", JsError::ContinueOutsideLoop, 7 },
        { u"while (1) { break nowhere; }", JsError::LabelNotFound, 18 },
        { u"function f() { L: while (1) {} function g() { break L; } }", JsError::LabelNotFound, 52 },
        { u"throw\n1;", JsError::ThrowWithoutExpression, 0 },
        { u"x = 'abc;", JsError::UnterminatedString, 4 },
        { u"x = 1; /* never closed", JsError::UnterminatedComment, 7 },
    };
    for (const Problem& p : problems) {
        const RewrittenSource result = LegacySyntax::Rewrite(QString::fromUtf16(p.source));
        // Ends the test here when nothing was reported, since the next checks read through the
        // optional.
        ASSERT_TRUE(result.problem.has_value()) << qPrintable(QString::fromUtf16(p.source));
        EXPECT_EQ(result.problem->error, p.error) << qPrintable(QString::fromUtf16(p.source));
        EXPECT_EQ(result.problem->offset, p.offset) << qPrintable(QString::fromUtf16(p.source));
    }
    // A return is also legal in arrow functions, methods and getters, so these must not be taken
    // for code outside a function.
    EXPECT_FALSE(LegacySyntax::Rewrite(u"function f() { return 1; }\nvar g = () => { return 2; };\n"
                                       u"var o = { m() { return 3; }, get p() { return 4; } };"_s)
                     .problem.has_value());
}

TEST(LegacySyntax, ColumnsMapBackToTheAuthorsText)
{
    // The first line grows by the 21 characters of "e=__jscriptCaught(e);", which moves x from
    // column 19 to 40. The second line gains parentheses and has an escape replaced, so its
    // columns shift for different reasons.
    const QString source = u"try {} catch (e) { x = 010; }\nfunction () {} ; y = 'a\\8' + ;"_s;
    const RewrittenSource result = LegacySyntax::Rewrite(source);
    // The `;` after "+" on the second line, wherever it now stands, is the author's column.
    const QStringList lines = result.text.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    // The line holds two semicolons, and the last one has all of the line's rewrites before it.
    const int rewrittenColumn = static_cast<int>(lines[1].lastIndexOf(u';'));
    EXPECT_EQ(result.OriginalColumn(source, 1, rewrittenColumn), source.split(u'\n')[1].lastIndexOf(u';'));
    const int xColumn = static_cast<int>(lines[0].indexOf(u'x'));
    EXPECT_EQ(result.OriginalColumn(source, 0, xColumn), 19);
}

TEST(LegacySyntax, DeepOrBrokenTextNeverStallsTheScan)
{
    // The brackets are balanced, so depth is the only difficulty. This text needs only a result
    // that is not empty, while the nested blocks below must come back unchanged.
    const QString deep = QString(100000, u'(') + u"010"_s + QString(100000, u')');
    EXPECT_FALSE(LegacySyntax::Rewrite(deep).text.isEmpty());
    const QString deepBlocks = QString(50000, u'{') + QString(50000, u'}');
    EXPECT_EQ(LegacySyntax::Rewrite(deepBlocks).text, deepBlocks);
    // No result is compared here: a broken text passes once Rewrite returns, whatever it answers.
    for (const char16_t* broken : { u"}}}) ) ] ; case : default", u"for (", u"function", u"try catch (",
             u"x = {a:", u"switch (x) { case", u"L: L:", u"`${", u"a ? b : c : d", u"/", u"'\\" })
        LegacySyntax::Rewrite(QString::fromUtf16(broken));
}
