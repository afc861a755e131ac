// Mutated source text (fixed seeds) must give a syntax error or run, never
// crash or hang: the parser bounds its nesting, the interpreter its depth,
// and a watchdog interrupts whatever runs too long.

#include "VbsHarness.h"
#include "engines/vbscript/InputBox.h"
#include "engines/vbscript/Parser.h"
#include "platform/MessageBox.h"
#include "support/ScriptWatchdog.h"

#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Starting texts, each built around a different group of language features, so a few small edits
// still leave something close to real code. Adjacent literals without a comma between them join
// into one seed. The tests go through the list in turn by index.
const char16_t* const Seeds[] = {
    u"Option Explicit\nDim a, b(3)\na = 1 + 2 * 3 ^ 2 \\ 4 Mod 5\nb(1) = a & \"x\"\nPrint a, b(1)",
    u"Function Fib(n)\n  If n < 2 Then Fib = n Else Fib = Fib(n - 1) + Fib(n - 2)\nEnd Function\nPrint "
    u"Fib(10)",
    u"Class C\n  Private m\n  Public Property Get V : V = m : End Property\n  Public Property Let V(x) : m = "
    u"x : End Property\n"
    u"  Sub Class_Initialize : m = 1 : End Sub\nEnd Class\nSet o = New C : o.V = 5 : Print o.V",
    u"For i = 1 To 10 Step 2\n  Select Case i\n    Case 1, 3 : Print \"a\"\n    Case Else : Print \"b\"\n  "
    u"End Select\nNext",
    u"Do While x < 5\n  x = x + 1\n  If x = 3 Then Exit Do\nLoop\nWhile y < 2 : y = y + 1 : Wend",
    u"On Error Resume Next\nErr.Raise 5\nPrint Err.Number : Err.Clear\nx = 1 / 0\nOn Error GoTo 0",
    u"With Out\n  .Print \"w\"\n  .Value = Array(1, 2)\nEnd With\nFor Each v In Out.Value : Print v : Next",
    u"s = Replace(Mid(\"hello world\", 2, 5), \"l\", \"L\")\nPrint UCase(s), InStr(s, \"L\"), Split(\"a,b\", "
    u"\",\")(1)",
    u"Set r = New RegExp\nr.Pattern = \"(\\d+)\"\nr.Global = True\nPrint r.Replace(\"a1b22\", \"<$1>\")",
    u"Execute \"z = 3\"\nPrint Eval(\"z * 2\")\nExecuteGlobal \"Sub G : Print 1 : End Sub\"\nG",
    u"d = #1/2/2003 4:05 PM#\nPrint DateAdd(\"m\", 1, d), FormatDateTime(d, 1), FormatNumber(1234.5, 1)",
    u"ReDim a(2) : a(0) = \"x\" : ReDim Preserve a(4) : Print UBound(a) : Erase a",
    u"Sub S(ByVal a, ByRef b) : b = a & b : End Sub\nx = \"1\" : S \"2\", x : Call S(3, x) : Print x",
    u"If a Then b = 1 Else c = 2 : d = 3\nx = &HFF + &O7 - 1.5E2 : y = Not x Or x And x Xor x Eqv x Imp x",
    u"Const K = \"k\" : Print K & vbCrLf & Chr(65) : x = _\n  1 + _\n  2",
};

// Pieces that mutations insert: keywords that open and close blocks,
// operators, quotes, continuations, separators.
const char16_t* const Pieces[] = {
    u"If ",
    u" Then ",
    u"End If",
    u"End ",
    u"Sub ",
    u"Function ",
    u"Class ",
    u"Do ",
    u"Loop ",
    u"For ",
    u" To ",
    u"Next",
    u"While ",
    u"Wend",
    u"Select Case ",
    u"Case ",
    u"With ",
    u".",
    u"(",
    u")",
    u"\"",
    u"#",
    u"&H",
    u"_\n",
    u":",
    u"\n",
    u",",
    u"=",
    u"<>",
    u"Not ",
    u"New ",
    u"Set ",
    u"Me",
    u"'",
    u"Rem ",
    u"[",
    u"]",
    u"Exit ",
    u"Property Get ",
    u"ReDim Preserve ",
    u"On Error Resume Next\n",
    u"Execute \"",
    u"Eval(\"",
    u"((((((((((",
    u"-",
    u"^",
    u"1E999",
    u"&",
    u"\u00E9",
    u"\t",
};

// Makes one to four random edits to a copy of the seed. Its choices come from `rng` alone, so a
// fixed start value gives the same texts again. Adding, removing or reordering a draw changes the
// texts that follow it.
QString Mutate(const QString& seed, std::mt19937& rng)
{
    QString s = seed;
    const int steps = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < steps; ++i) {
        const int size = static_cast<int>(s.size());
        // The position runs from 0 to size inclusive, where size means the end of the text, so an
        // insertion can also append.
        const int at = size ? static_cast<int>(rng() % static_cast<unsigned>(size + 1)) : 0;
        switch (rng() % 4) {
        case 0: // delete a range
            // Takes out 0 to 7 characters. QString clips a range that runs past the end.
            s.remove(at, static_cast<int>(rng() % 8));
            break;
        case 1: // insert a piece
            s.insert(at, QString::fromUtf16(Pieces[rng() % std::size(Pieces)]));
            break;
        case 2: { // duplicate a range
            // Copies up to 23 characters before inserting them at a second random place, which may
            // lie inside the original range.
            const QString part = s.mid(at, static_cast<int>(rng() % 24));
            s.insert(static_cast<int>(rng() % static_cast<unsigned>(s.size() + 1)), part);
            break;
        }
        default: // replace one character with a random one
            // The position may be the end of the text, where there is no character to replace. The
            // new one can be any ASCII code, control characters and NUL included.
            if (at < s.size())
                s[at] = QChar(static_cast<char16_t>(rng() % 128));
            break;
        }
    }
    return s;
}

} // namespace

TEST(VBScriptFuzz, MutatedTextNeverCrashesTheParser)
{
    std::mt19937 rng(20261213);
    int rejected = 0;
    for (int i = 0; i < 4000; ++i) {
        const QString text = Mutate(QString::fromUtf16(Seeds[i % std::size(Seeds)]), rng);
        try {
            // The parsed result is dropped; only the way it ends matters. ParseError is the one
            // accepted failure, so an exception of another type fails the test. An accepted error
            // must still carry a positive number and a line counted from 1.
            engines::vbscript::Parser::ParseUnit(text);
        } catch (const engines::vbscript::ParseError& e) {
            ++rejected;
            EXPECT_GT(e.number, 0);
            EXPECT_GE(e.line, 1);
        }
    }
    // Most mutations break the text; some keep it valid.
    EXPECT_GT(rejected, 400);
    // The bounds also catch a parser that accepts nearly everything or rejects everything, which
    // the loop alone would let through.
    EXPECT_LT(rejected, 4000);
}

TEST(VBScriptFuzz, MutatedScriptsRunOrReportThroughTheEngine)
{
    // These answers keep a mutated script from waiting for a user: message boxes get OK and input
    // boxes are cancelled.
    platform::ScopedMessageBoxAnswerer boxes(
        [](const QString&, unsigned, const QString&) { return platform::IDOK; });
    const auto previous = engines::SetInputBoxAnswerer(
        [](const QString&, const QString&, const QString&) -> std::optional<QString> {
            return std::nullopt;
        });
    // Declared outside the loop, so one watchdog serves all sessions and outlives them. With its
    // 30 ms limit, endless loops made by a mutation cost little.
    CScriptWatchdog watchdog(std::chrono::milliseconds(30));
    std::mt19937 rng(777);
    for (int i = 0; i < 600; ++i) {
        const QString text = Mutate(QString::fromUtf16(Seeds[i % std::size(Seeds)]), rng);
        VbsSession session;
        watchdog.Watch(session.engine.get());
        session.Parse(text);
        session.Connect();
        // The session is destroyed at the end of this pass, so the watchdog has to let go of its
        // engine first.
        watchdog.Watch(nullptr);
        // A script may run without errors, so no count is expected. Errors that are reported must
        // have a text and a line counted from 1.
        for (const auto& e : session.site.errors) {
            EXPECT_FALSE(e.description.isEmpty()) << text.toStdString();
            EXPECT_GE(e.line, 1u) << text.toStdString();
        }
    }
    engines::SetInputBoxAnswerer(previous);
}

TEST(VBScriptFuzz, HostileNestingIsASyntaxErrorNotACrash)
{
    // The parentheses, If and Do are never closed, so they are wrong at any depth; the question is
    // whether the parser gets to say so before its stack runs out. The repeated minus, Not and +
    // are wrong only by their length, so a limit has to reject them. The last two rows don't nest
    // in the text at all, but build long chains of calls and operators.
    const QString deep[] = {
        QString(100000, u'(') + u"1"_s,
        u"x = "_s + QString(5000, u'-') + u"1"_s,
        u"x = "_s + QStringLiteral("Not ").repeated(5000) + u"1"_s,
        QStringLiteral("If x Then\n").repeated(3000),
        QStringLiteral("Do\n").repeated(3000),
        u"x = a"_s + QStringLiteral("(1)").repeated(20000),
        u"x = 1"_s + QStringLiteral(" + 1").repeated(50000),
    };
    for (const QString& text : deep) {
        VbsSession session;
        session.Parse(text);
        session.Connect();
        EXPECT_FALSE(session.site.errors.empty());
    }
}
