// The JScript compiler on its own: which texts it refuses, with which of
// JScript's numbers and where, and which of the language's older forms it
// takes.

#include "engines/jscript/Parser.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace engines::jscript;
using engines::JsError;
using namespace Qt::StringLiterals;

namespace {

struct Refusal {
    const char16_t* source;
    JsError error;
    int line;
    int column;
};

// Turns the compiler's exception into a value, with nullopt for a text it accepts. Only
// SyntaxError is caught; another exception leaves this function and fails the test that called it.
// The default kind is a whole program, which is why a bare return is refused.
std::optional<SyntaxError> ErrorOf(const QString& source, CodeKind kind = CodeKind::Program)
{
    try {
        // The compiled script is dropped at once, so this also runs the cleanup of whatever was
        // built.
        Parser::Compile(source, kind);
    } catch (const SyntaxError& e) {
        return e;
    }
    return std::nullopt;
}

} // namespace

TEST(JScriptParser, RefusesWithJScriptsNumberAndPosition)
{
    // The position is mostly the start of the token that does not fit, or the end of the text when
    // something is still due: "if" gives column 2. Misplaced statements such as return and throw
    // are reported at their own keyword, but an unusable label at the label. In "L: { while (1)
    // continue L; }" the label exists but marks a block, so the error is ContinueOutsideLoop at
    // 24, not LabelNotFound.
    const Refusal cases[] = {
        { u"var = 3;", JsError::ExpectedIdentifier, 0, 4 },
        { u"var a = 1;\n\tvar b = ;", JsError::Syntax, 1, 9 },
        { u"if (x {}", JsError::ExpectedCloseParen, 0, 6 },
        { u"if", JsError::ExpectedOpenParen, 0, 2 },
        { u"return 1;", JsError::ReturnOutsideFunction, 0, 0 },
        { u"L: { break; }", JsError::BreakOutsideLoop, 0, 5 },
        { u"if (1) continue;", JsError::ContinueOutsideLoop, 0, 7 },
        { u"while (1) { break nowhere; }", JsError::LabelNotFound, 0, 18 },
        { u"L: { while (1) continue L; }", JsError::ContinueOutsideLoop, 0, 24 },
        { u"function f() { L: while (1) {} function g() { break L; } }", JsError::LabelNotFound, 0, 52 },
        { u"L: L: ;", JsError::LabelRedefined, 0, 3 },
        { u"x = 'abc;", JsError::UnterminatedString, 0, 4 },
        { u"x = 1; /* open", JsError::UnterminatedComment, 0, 7 },
        { u"throw\n1;", JsError::ThrowWithoutExpression, 0, 0 },
        { u"x = {a: 1,};", JsError::ExpectedPropertyName, 0, 10 },
        { u"x = {default: 1};", JsError::ExpectedPropertyName, 0, 5 },
        { u"x = a.default;", JsError::ExpectedIdentifier, 0, 6 },
        { u"const x = 1;", JsError::Syntax, 0, 0 },
        { u"var class = 1;", JsError::ExpectedIdentifier, 0, 4 },
        { u"switch (x) { default: case 1: default: }", JsError::DuplicateDefault, 0, 30 },
        { u"try {}", JsError::ExpectedCatch, 0, 6 },
        { u"do x++; while", JsError::ExpectedOpenParen, 0, 13 },
        { u"a b", JsError::ExpectedSemicolon, 0, 2 },
        { u"x = #;", JsError::InvalidCharacter, 0, 4 },
        { u"x = 0x;", JsError::ExpectedHexDigit, 0, 6 },
        { u"x = /abc", JsError::ExpectedSlash, 0, 8 },
        { u"function (a, 1) {}", JsError::ExpectedIdentifier, 0, 13 },
        { u"f(1, 2;", JsError::ExpectedCloseParen, 0, 6 },
        { u"x = [1, 2;", JsError::ExpectedCloseBracket, 0, 9 },
        { u"{ x = 1;", JsError::ExpectedCloseBrace, 0, 8 },
        { u"x = a ? b;", JsError::ExpectedColon, 0, 9 },
        { u"@if (1) x = 1; @end", JsError::CcTurnedOff, 0, 0 },
        { u"/*@cc_on @if (1) x = 1; @*/", JsError::ExpectedCcEnd, 0, 27 },
        { u"@cc_on @if (@x == ) @end", JsError::ExpectedConstant, 0, 18 },
        { u"@cc_on @set x = 1", JsError::ExpectedAt, 0, 12 },
    };
    for (const Refusal& c : cases) {
        const QString source = QString::fromUtf16(c.source);
        const std::optional<SyntaxError> error = ErrorOf(source);
        // Stops the whole test at the first text that is wrongly accepted, because the checks
        // below read the error.
        ASSERT_TRUE(error.has_value()) << qPrintable(source);
        EXPECT_EQ(error->error, c.error) << qPrintable(source);
        EXPECT_EQ(error->line, c.line) << qPrintable(source);
        EXPECT_EQ(error->column, c.column) << qPrintable(source);
    }
}

TEST(JScriptParser, TakesJScriptsOwnForms)
{
    for (const char16_t* source : {
             u"x = 010 + 080 + 09.5 + 0x1F + '\\052\\8' + '\\v';",
             u"var let = 1; let = let + 1;",
             u"function () { x(); }\nfunction(){ }();",
             u"if (a) function f() {} else function f() {}",
             u"var f = function g() { return g; };",
             u"x = [1,]; y = [,]; z = [,,1,,];",
             u"L1: L2: for (;;) { continue L1; break L2; }",
             u"while (true) { some_label: break; }",
             u"do x++; while (x < 3) y = 1;",
             u"a = b\n++c",
             u"return_ = a++ / 2 / 010;",
             u"x = y\n/010/g.exec(s)",
             u"if (a) /'/.test(s); y = 010;",
             u"try { f(); } catch (e) { g(e); } finally { h(); }",
             u"with (o) { x = y; }",
             u"switch (x) { case 1: case 2: break; default: }",
             u"debugger;",
             u"x = 'a\\\nb';",
             u"/*@cc_on @set @v = 2 @if (@v > 1 && @_jscript) x = @_jscript_version; @else x = 0; @end @*/",
             u"//@cc_on\n//@if (@_win32) x = 1;\n//@end",
             u"x = 1; /*@ not code while compilation is off @*/",
             u"new new F()(); new F; new F.G().h;",
             u"for (var i = 0, n = a.length; i < n; i++) {} for (var k in o) {} for (k in o);",
         }) {
        const std::optional<SyntaxError> error = ErrorOf(QString::fromUtf16(source));
        // The message must test the optional itself, since its operands are written for the
        // failing case only and a passing one has no error to read.
        EXPECT_FALSE(error.has_value())
            << qPrintable(QString::fromUtf16(source)) << " refused with "
            << (error ? static_cast<int>(error->error) : 0) << " at column " << (error ? error->column : 0);
    }
}

TEST(JScriptParser, ResolvesNamesToSlotsScopesAndGlobals)
{
    // The FunctionCode pointers below are all reached through script, so it has to stay in scope
    // until the last check.
    const ScriptPtr script = Parser::Compile(u"var g;\n"
                                             u"function outer(a) {\n"
                                             u"  var b;\n"
                                             u"  function inner() { return a + b + g + arguments.length; }\n"
                                             u"  function plain(c) { return c + g; }\n"
                                             u"  with (a) { b = 1; }\n"
                                             u"  return inner;\n"
                                             u"}\n"_s,
        CodeKind::Program);
    const FunctionCode* program = script->Program();
    // Declarations list functions, not variables: g is missing here and b is missing from outer's
    // list. Checking the size first also keeps the indexing below within bounds.
    ASSERT_EQ(program->declarations.size(), 1u);
    const FunctionCode* outer = program->declarations[0].code;
    EXPECT_TRUE(outer->needsScope) << "inner functions reach its names";
    EXPECT_TRUE(outer->hasWith);
    ASSERT_EQ(outer->declarations.size(), 2u);
    // The order follows the source, inner before plain.
    const FunctionCode* inner = outer->declarations[0].code;
    const FunctionCode* plain = outer->declarations[1].code;
    // Reading a and b from outside does not make inner need a scope. It has no functions of its
    // own that could reach its names.
    EXPECT_FALSE(inner->needsScope);
    // A slot of 0 or more means that one was given; inner gets it because its body names
    // arguments.
    EXPECT_GE(inner->argumentsSlot, 0) << "arguments gets a slot of its own";
    EXPECT_FALSE(plain->needsScope);
    // The single slot is the parameter c. The global g is used in the body but takes no slot.
    EXPECT_EQ(plain->slotCount, 1u);
    EXPECT_EQ(outer->slotNames.size(), 4u) << "a, b and the two inner names";
}

TEST(JScriptParser, DeepNestingIsRefusedNotOverflowed)
{
    // The text is valid apart from its depth, so a refusal can only come from the nesting. It has
    // to arrive as an ordinary SyntaxError that ErrorOf can catch, not as a real stack overflow
    // that would end the test process.
    const QString deep = QString(100000, u'(') + u"1"_s + QString(100000, u')');
    const std::optional<SyntaxError> error = ErrorOf(deep);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->error, JsError::OutOfStack);
    // A long flat chain is fine to read and to drop.
    QString chain = u"x = 1"_s;
    // The chain has 5000 additions but no brackets, so its length must not be counted as nesting
    // depth. ErrorOf also discards the result, which covers taking down what such a chain builds.
    for (int i = 0; i < 5000; ++i)
        chain += u" + 1"_s;
    EXPECT_FALSE(ErrorOf(chain).has_value());
    // Each of these must be refused, but the error number is left open because several faults
    // compete in some of them. The last three end inside conditional compilation, where the text
    // stops before a condition or its @end.
    for (const char16_t* broken : { u"}}}) ) ] ; case : default", u"for (", u"function", u"try catch (",
             u"x = {a:", u"switch (x) { case", u"L: L:", u"`${", u"a ? b : c : d", u"/", u"'\\", u"@",
             u"/*@cc_on @if (", u"@cc_on @if (1" })
        EXPECT_TRUE(ErrorOf(QString::fromUtf16(broken)).has_value())
            << qPrintable(QString::fromUtf16(broken));
}
