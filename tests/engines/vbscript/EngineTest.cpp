// The engine behind the script-engine interface: deferred top-level code,
// functions by name, line numbers and error reports, values crossing to the
// program, interrupts from another thread, and closing.

#include "VbsHarness.h"
#include "engines/vbscript/InputBox.h"
#include "platform/MessageBox.h"
#include "platform/automation/SafeArray.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// Looks the name up and calls it in one step. An unknown name marks the test as failed but doesn't
// end it: no call is made, the status is UnknownName and the returned value is still a default
// Variant. Pass `status` when the test has to tell a failed call from one that gave no value.
Variant Call(
    VbsSession& s, const QString& name, std::vector<Variant> args, ScriptCallStatus* status = nullptr)
{
    Variant result;
    const auto id = s.engine->GetFunctionId(name);
    EXPECT_TRUE(id.has_value()) << name.toStdString();
    const ScriptCallStatus st
        = id ? s.engine->CallFunction(*id, args, &result) : ScriptCallStatus::UnknownName;
    if (status)
        *status = st;
    return result;
}

} // namespace

TEST(VBScriptEngine, TopLevelCodeWaitsForTheStartAndLaterTextRunsAtOnce)
{
    VbsSession s;
    EXPECT_TRUE(s.Parse(u"Print \"first\""_s));
    EXPECT_TRUE(s.Parse(u"Print \"second\""_s));
    // Parsing alone must print nothing. Both texts are kept and run in the order they were parsed
    // once Connect is called.
    EXPECT_TRUE(s.out->lines.isEmpty());
    s.Connect();
    EXPECT_EQ(s.out->lines, (QStringList { u"first"_s, u"second"_s }));
    EXPECT_EQ(s.engine->GetScriptState(), ScriptState::Connected);
    // This one is an ASSERT because back() on an empty list in the next check would be undefined.
    ASSERT_FALSE(s.site.states.empty());
    EXPECT_EQ(s.site.states.back(), ScriptState::Connected);
    EXPECT_TRUE(s.Parse(u"Print \"third\""_s));
    EXPECT_EQ(s.out->lines.size(), 3);
}

TEST(VBScriptEngine, FunctionsAreCalledByNameWithoutRegardToCase)
{
    VbsSession s;
    s.Parse(u"Function Add(a, b)\n Add = a + b\nEnd Function\nSub Note(x) : Print TypeName(x) : End Sub"_s);
    s.Connect();
    EXPECT_EQ(Call(s, u"ADD"_s, { Variant(2), Variant(3.5) }).DoubleValue(), 5.5);
    EXPECT_EQ(Call(s, u"add"_s, { Variant(u"a"_s), Variant(u"b"_s) }).StringValue(), u"ab"_s);
    // FromI2 makes a 16-bit value, which VBScript calls Integer; a plain C++ int would arrive as a
    // Long. The call after it leaves the argument out, which is allowed: x then holds an error
    // value, so TypeName gives "Error".
    Call(s, u"Note"_s, { Variant::FromI2(1) });
    Call(s, u"Note"_s, {});
    EXPECT_EQ(s.out->lines, (QStringList { u"Integer"_s, u"Error"_s }));
    EXPECT_FALSE(s.engine->GetFunctionId(u"Missing"_s).has_value());
    // Later text may redefine a function; its id then calls the new one.
    s.Parse(u"Function Add(a, b) : Add = a - b : End Function"_s);
    // The new body gives 5 - 3 = 2; the replaced one would have given 8.
    EXPECT_EQ(Call(s, u"Add"_s, { Variant(5), Variant(3) }).IntValue(), 2);
    ScriptCallStatus status;
    // Too many arguments are refused, unlike too few. Three values for two parameters give error
    // 450, and the call ends with Exception.
    Call(s, u"Add"_s, { Variant(1), Variant(2), Variant(3) }, &status);
    EXPECT_EQ(status, ScriptCallStatus::Exception);
    EXPECT_EQ(s.FirstError(), 450);
}

// The Subs and Functions a script defines, as it spells them: not its
// variables or classes; none once closed.
TEST(VBScriptEngine, ListsTheScriptsOwnProcedures)
{
    VbsSession s;
    s.Parse(
        u"Dim count\nSub onEvent() : End Sub\nClass Thing : End Class\nFunction Twice(x) : Twice = 2 * x : End Function"_s);
    s.Connect();
    // The names come in the order of the text and with its capitals, so onEvent keeps its small o
    // although lookups ignore case. The variable count and the class Thing must not appear.
    EXPECT_EQ(s.engine->FunctionNames(), (QStringList { u"onEvent"_s, u"Twice"_s }));
    s.engine->Close();
    EXPECT_TRUE(s.engine->FunctionNames().isEmpty());
}

TEST(VBScriptEngine, ArgumentsTheProgramPassesByReferenceComeBackChanged)
{
    VbsSession s;
    s.Parse(u"Sub Grow(x, ByVal y) : x = x & \"+\" : y = 0 : End Sub"_s);
    s.Connect();
    Variant text(u"a"_s);
    Variant number(5);
    // VBScript parameters are by reference unless marked ByVal. The assignment to x therefore
    // writes "a+" back into `text`, while y = 0 changes only the Sub's own copy and `number` stays
    // 5, even though the program offered a reference to it.
    Call(s, u"Grow"_s, { Variant::RefTo(&text), Variant::RefTo(&number) });
    EXPECT_EQ(text.StringValue(), u"a+"_s);
    EXPECT_EQ(number.IntValue(), 5);
}

TEST(VBScriptEngine, FunctionObjectsCalledFromAnotherThreadRunOnTheEngineThread)
{
    VbsSession s;
    s.Parse(u"Function Tag(x) : Tag = \"<\" & x & \">\" : End Function\n"
            u"Function Ref : Set Ref = GetRef(\"Tag\") : End Function"_s);
    s.Connect();
    const Variant ref = Call(s, u"Ref"_s, {});
    ASSERT_NE(ref.DispatchValue(), nullptr);
    // `outcome` is a plain variable written by the other thread. It is set before `done` and read
    // here only after the join, so the two threads never touch it at once.
    std::atomic<bool> done { false };
    InvokeOutcome outcome;
    std::thread caller([&] {
        outcome = CallDefaultMember(*ref.DispatchValue(), { Variant(u"t"_s) });
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    // The call made on the other thread is carried out on this one, so this thread has to keep
    // handling events while it waits. Joining at once would leave both threads waiting for each
    // other. The 5000 ms limit ends the pumping when no answer comes.
    while (!done && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    caller.join();
    EXPECT_TRUE(outcome.Succeeded());
    EXPECT_EQ(outcome.value.StringValue(), u"<t>"_s);
}

TEST(VBScriptEngine, ErrorsInCallbacksAreReportedOnce)
{
    VbsSession s;
    s.Parse(u"Function Bad(x) : Bad = x / 0 : End Function\n"
            u"Function Ref : Set Ref = GetRef(\"Bad\") : End Function\n"
            u"Sub Nested : Hold GetRef(\"Bad\") : x = CallHeld(1) : End Sub"_s);
    s.Connect();
    // Called by the program on its own: the engine reports it.
    const Variant ref = Call(s, u"Ref"_s, {});
    // Bad divides 1 by 0. No script call is running at this point, so there is no outer call to
    // carry the error: the caller gets DISP_E_EXCEPTION and the site gets the report.
    const InvokeOutcome outcome = CallDefaultMember(*ref.DispatchValue(), { Variant(1) });
    EXPECT_EQ(outcome.code, DISP_E_EXCEPTION);
    ASSERT_EQ(s.site.errors.size(), 1u);
    // The mask keeps the low 16 bits of a number such as 0x800A000B, which leaves 11, division by
    // zero.
    EXPECT_EQ(s.site.errors[0].number & 0xFFFF, 11);
    // Called back while a script call runs: the error comes back through it.
    s.site.errors.clear();
    ScriptCallStatus status;
    // Bad fails inside CallHeld, which Nested called. The error passes through both and ends the
    // outer call. A count of one shows that the inner callback didn't report it as well.
    Call(s, u"Nested"_s, {}, &status);
    EXPECT_EQ(status, ScriptCallStatus::Exception);
    EXPECT_EQ(s.site.errors.size(), 1u);
}

TEST(VBScriptEngine, CallsBeforeTheStartAndAfterCloseAreRefused)
{
    VbsSession s;
    s.Parse(u"Sub F : End Sub"_s);
    // An id can be fetched as soon as the text is parsed, before the engine is connected. The same
    // id is used below in all three states, and only the connected one accepts it.
    const auto id = s.engine->GetFunctionId(u"F"_s);
    ASSERT_TRUE(id);
    EXPECT_EQ(s.engine->CallFunction(*id, {}, nullptr), ScriptCallStatus::NotConnected);
    s.Connect();
    EXPECT_EQ(s.engine->CallFunction(*id, {}, nullptr), ScriptCallStatus::Ok);
    s.engine->Close();
    EXPECT_EQ(s.engine->CallFunction(*id, {}, nullptr), ScriptCallStatus::NotConnected);
    EXPECT_FALSE(s.Parse(u"Print 1"_s));
}

TEST(VBScriptEngine, ErrorsCarryTheLanguageNumberLineColumnAndSourceLine)
{
    // Lines and columns count from 0 here: lineOffset is added to the starting line, and column is
    // a position within lineText.
    struct Row {
        const char16_t* text;
        int number;
        std::uint32_t lineOffset;
        int column;
        const char16_t* lineText;
        const char16_t* source;
    };
    // Columns point at the failing statement or condition, not at the division sign. In "  y = 1 /
    // 0" column 2 is the y, after two spaces. In "Sub Inner : z = ..." it is the z at 12, and for
    // ElseIf and Loop Until it is the first character of the condition, at 7 and 11. The
    // unfinished "  Print 1 +" is 11 characters long, so its column 11 lies just past the end,
    // where an operand was expected.
    const Row rows[] = {
        { u"x = 1\n  y = 1 / 0\n", 11, 1, 2, u"  y = 1 / 0", u"Microsoft VBScript runtime error" },
        { u"Sub F\n  Print 1 +\nEnd Sub", 1023, 1, 11, u"  Print 1 +",
            u"Microsoft VBScript compilation error" },
        { u"Sub Inner : z = CLng(\"q\") : End Sub\nInner", 13, 0, 12,
            u"Sub Inner : z = CLng(\"q\") : End Sub", u"Microsoft VBScript runtime error" },
        { u"x = 2\nIf x = 1 Then\nElseIf x / 0 Then\nEnd If", 11, 2, 7, u"ElseIf x / 0 Then",
            u"Microsoft VBScript runtime error" },
        { u"Do\n  n = n + 1\nLoop Until n / 0", 11, 2, 11, u"Loop Until n / 0",
            u"Microsoft VBScript runtime error" },
    };
    for (const Row& row : rows) {
        VbsSession s;
        const std::uint32_t start = MakeScriptLineNumber(2, 10);
        s.engine->ParseScriptText(QString::fromUtf16(row.text), 77, start);
        s.Connect();
        ASSERT_EQ(s.site.errors.size(), 1u) << QString::fromUtf16(row.text).toStdString();
        const ScriptError& e = s.site.errors[0];
        // Language errors leave code at 0 and use number instead. Division by zero, 11, becomes
        // 0x800A000B. Errors raised by the host are told apart by a code of their own.
        EXPECT_EQ(e.code, 0);
        EXPECT_EQ(static_cast<std::uint32_t>(e.number), 0x800A0000u | static_cast<std::uint32_t>(row.number));
        EXPECT_EQ(e.line, start + row.lineOffset);
        EXPECT_EQ(ScriptLinePart(e.line), 2);
        EXPECT_EQ(e.column, row.column);
        EXPECT_EQ(e.lineText, QString::fromUtf16(row.lineText));
        EXPECT_EQ(e.sourceContext, 77u);
        EXPECT_EQ(e.source, QString::fromUtf16(row.source));
    }
}

TEST(VBScriptEngine, ReportsNameWhatFailedWhileErrDescriptionStaysPlain)
{
    VbsSession s;
    // The same failing call is made twice. The first is passed over by Resume Next and only fills
    // Err; after GoTo 0 the second one reaches the site. One report is therefore expected, and it
    // alone carries the member's name.
    s.Parse(u"On Error Resume Next : Out.NoSuch : Print Err.Description : On Error GoTo 0 : Out.NoSuch"_s);
    s.Connect();
    EXPECT_EQ(s.out->lines, QStringList { u"Object doesn't support this property or method"_s });
    ASSERT_EQ(s.site.errors.size(), 1u);
    EXPECT_EQ(s.site.errors[0].description, u"Object doesn't support this property or method: 'NoSuch'"_s);
}

TEST(VBScriptEngine, HostErrorsArriveWithTheirCodeAndText)
{
    VbsSession s;
    s.Parse(u"Sub Go : Fail \"no disk\" : End Sub"_s);
    s.Connect();
    ScriptCallStatus status;
    Call(s, u"Go"_s, {}, &status);
    EXPECT_EQ(status, ScriptCallStatus::Exception);
    ASSERT_EQ(s.site.errors.size(), 1u);
    EXPECT_EQ(s.site.errors[0].code, 1000);
    EXPECT_EQ(s.site.errors[0].description, u"no disk"_s);
}

TEST(VBScriptEngine, ValuesCrossToTheProgramWithTheirKinds)
{
    VbsSession s;
    // Twice gets x by reference and changes the script's variable, so 4 is printed as 8.
    s.Parse(u"x = 4 : Twice x : Print x\n"
            u"Print ArgType(5), ArgType(CLng(5)), ArgType(x), ArgType(\"s\"), ArgType(True), ArgType(Null)\n"
            u"Out.Value = Array(1, \"b\") : v = Out.Value : Print UBound(v), v(1)\n"
            u"Class C : Public Name : End Class\n"
            u"Set o = New C : o.Name = \"n\" : Set Out.Value = o : Print Out.Value.Name, Out.Value Is o\n"
            u"Out.Value = #1/2/2003# : Print TypeName(Out.Value), ArgType(CCur(1)), ArgType(CByte(1))"_s);
    s.Connect();
    EXPECT_EQ(s.FirstError(), 0);
    // The numbers are automation type codes: 2 is a 16-bit integer, 3 a 32-bit one, 8 a string, 11
    // a Boolean, 1 Null, 6 currency and 17 a byte. A variable is passed as a reference to a
    // variant, 0x4000 + 12 = 16396, whereas literals and conversion results are passed as plain
    // values.
    EXPECT_EQ(
        s.out->lines, (QStringList { u"8"_s, u"2 3 16396 8 11 1"_s, u"1 b"_s, u"n True"_s, u"Date 6 17"_s }));
}

TEST(VBScriptEngine, ArraysAndFunctionsReturnToTheProgram)
{
    VbsSession s;
    s.Parse(u"Function Items : Items = Array(1, 2, 3) : End Function\n"
            u"Function Square(x) : Square = x * x : End Function\n"
            u"Function Ref : Set Ref = GetRef(\"Square\") : End Function"_s);
    s.Connect();
    const Variant items = Call(s, u"Items"_s, {});
    ASSERT_TRUE(items.IsArray());
    EXPECT_EQ(items.ArrayValue().ElementCount(), 3u);
    const Variant ref = Call(s, u"Ref"_s, {});
    ASSERT_NE(ref.DispatchValue(), nullptr);
    const InvokeOutcome outcome = CallDefaultMember(*ref.DispatchValue(), { Variant(7) });
    EXPECT_TRUE(outcome.Succeeded());
    // 7 * 7 = 49. ToInt32 converts the value, so the check doesn't depend on which integer type
    // the script's multiplication chose.
    EXPECT_EQ(outcome.value.ToInt32().value, 49);
    s.engine->Close();
    // The function object outlives the engine and refuses calls safely.
    const InvokeOutcome late = CallDefaultMember(*ref.DispatchValue(), { Variant(7) });
    EXPECT_FALSE(late.Succeeded());
}

TEST(VBScriptEngine, InterruptFromAnotherThreadStopsARunawayLoop)
{
    // Each Sub runs without end in its own way. The For loop sets i back to 1, so Next only ever
    // raises it to 2 and never past the limit. The division loop raises an error on every pass,
    // which Resume Next swallows; the interrupt must not be swallowed with it, and has to end the
    // calling Spin as well. In the last one, 46 letters without a "b" keep the matcher trying
    // splits inside one built-in call, so a check between statements alone would come too late.
    const QString loops[] = { u"Sub Spin : Do : Loop : End Sub"_s,
        u"Sub Spin : While True : x = x + 1 : Wend : End Sub"_s,
        u"Sub Spin : For i = 1 To 2 : i = 1 : Next : End Sub"_s,
        u"Sub Spin : Spin2 : End Sub : Sub Spin2 : On Error Resume Next : Do : x = 1 / 0 : Loop : End Sub"_s,
        // A regular expression that backtracks for ever, under On Error Resume Next.
        u"Sub Spin : On Error Resume Next : Set r = New RegExp : r.Pattern = \"(a+)+b\"\n"
        u"  x = r.Test(String(46, \"a\")) : End Sub"_s };
    for (const QString& loop : loops) {
        VbsSession s;
        s.Parse(loop);
        s.Connect();
        ScriptEngine* engine = s.engine.get();
        // The pause lets Spin begin first. A call that begins clears an earlier stop, so an
        // interrupt sent too soon would be lost and the loop would go on.
        std::thread stopper([engine] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            engine->Interrupt();
        });
        QElapsedTimer timer;
        timer.start();
        ScriptCallStatus status;
        Call(s, u"Spin"_s, {}, &status);
        // The thread uses a bare engine pointer, so it has to finish before the session is
        // destroyed at the end of this pass.
        stopper.join();
        EXPECT_EQ(status, ScriptCallStatus::Interrupted) << loop.toStdString();
        EXPECT_LT(timer.elapsed(), 5000);
        // An interrupt shows only in the call's status; it isn't reported to the site as a script
        // error.
        EXPECT_TRUE(s.site.errors.empty());
        // The stop holds only until the next call begins.
        s.Parse(u"Sub Quick : Print \"ok\" : End Sub"_s);
        Call(s, u"Quick"_s, {}, &status);
        EXPECT_EQ(status, ScriptCallStatus::Ok);
    }
}

TEST(VBScriptEngine, DeepRecursionStopsWithOutOfStackSpace)
{
    VbsSession s;
    // Three ways to recurse: a plain function call, a Sub that goes through Eval, and a method
    // calling itself through Me. None has an end condition, so only the engine's own limit can
    // stop them.
    s.Parse(u"Function Down(n) : Down = Down(n + 1) + 1 : End Function\n"
            u"Sub Viaeval(n) : x = Eval(\"Viaeval(n + 1)\") : End Sub\n"
            u"Class K : Function Go(n) : Go = Me.Go(n + 1) : End Function : End Class"_s);
    s.Connect();
    // The texts run at once because the engine is already connected. One session serves all three,
    // so it must be able to run again after error 28 has unwound the stack.
    for (const QString& call : { u"x = Down(1)"_s, u"Viaeval 1"_s, u"Set k = New K : k.Go 1"_s }) {
        s.site.errors.clear();
        s.Parse(call);
        EXPECT_EQ(s.FirstError(), 28) << call.toStdString();
    }
}

TEST(VBScriptEngine, RecursionOnASmallStackStopsBeforeTheStackEnds)
{
    // The value -1 means the thread never got as far as storing a result, since FirstError gives 0
    // when there was no error. It is read only after wait(), so it needs no lock.
    int error = -1;
    QThread* thread = QThread::create([&error] {
        VbsSession s;
        s.Parse(u"Function Down(n) : Down = Eval(\"Down(n + 1)\") + 1 : End Function\nx = Down(1)"_s);
        s.Connect();
        error = s.FirstError();
    });
    // The stack size must be set before start() to have an effect. With 1 MiB and an Eval in every
    // step, the limit has to be reached before the native stack runs out.
    thread->setStackSize(1024 * 1024);
    thread->start();
    thread->wait();
    delete thread;
    EXPECT_EQ(error, 28);
}

TEST(VBScriptEngine, ClosingDropsObjectsAndRunsTheirTerminators)
{
    VbsSession s;
    s.Parse(u"Class C : Sub Class_Terminate : Print \"bye\" : End Sub : End Class : Set keep = New C"_s);
    s.Connect();
    EXPECT_TRUE(s.out->lines.isEmpty());
    // The script's variable `keep` is what holds the object. Close lets go of it, and
    // Class_Terminate must still be able to run and print at that moment. The state is Closed
    // afterwards.
    s.engine->Close();
    EXPECT_EQ(s.out->lines, QStringList { u"bye"_s });
    EXPECT_EQ(s.engine->GetScriptState(), ScriptState::Closed);
}

TEST(VBScriptEngine, NamedItemsAreCheckedAndGlobalMembersAreOptional)
{
    VbsSession s;
    // The name differs only in case from the Out object that scripts already have, so it is
    // refused as a duplicate. The empty name on the next line is refused too.
    EXPECT_FALSE(s.engine->AddNamedItem(u"out"_s, ScriptItemIsVisible));
    EXPECT_FALSE(s.engine->AddNamedItem(QString(), ScriptItemIsVisible));
    s.site.items[u"PLAIN"_s] = DispatchPtr(new Recorder());
    EXPECT_TRUE(s.engine->AddNamedItem(u"Plain"_s, ScriptItemIsVisible));
    s.Parse(u"Plain.Print \"via item\" : Print TypeName(Plain)"_s);
    s.Connect();
    // Plain was added as visible only, so its members aren't global names. The bare Print still
    // goes to the session's own recorder, while Plain.Print lands in the new one, checked below.
    EXPECT_EQ(s.out->lines, QStringList { u"Object"_s });
    EXPECT_EQ(static_cast<Recorder*>(s.site.items[u"PLAIN"_s].get())->lines, QStringList { u"via item"_s });
}

TEST(VBScriptEngine, MsgBoxAndInputBoxAreAnsweredWithoutDialogs)
{
    // The type also carries icon and default-button bits, so MB_TYPEMASK picks out the button set
    // before it is compared. Other boxes are answered with OK.
    ScopedMessageBoxAnswerer boxes([](const QString& text, unsigned type, const QString&) {
        return text == u"Save?"_s && (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    });
    // Returning nullopt stands for Cancel, which the script sees as an empty string and prints as
    // []. Any other prompt gets its default with "!" added, so "abc" comes back as "abc!". The
    // previous answerer is kept because this one, unlike the message box one, must be put back by
    // hand.
    const engines::InputBoxAnswerer previous = engines::SetInputBoxAnswerer(
        [](const QString& prompt, const QString&, const QString& def) -> std::optional<QString> {
            if (prompt == u"Cancel me"_s)
                return std::nullopt;
            return def + u"!"_s;
        });
    EXPECT_EQ(RunSnippet(u"Print MsgBox(\"Save?\", vbYesNo) = vbNo, InputBox(\"Name\", \"T\", \"abc\"), "
                         u"\"[\" & InputBox(\"Cancel me\") & \"]\""_s),
        u"True abc! []"_s);
    engines::SetInputBoxAnswerer(previous);
}

TEST(VBScriptEngine, MsgBoxShowsItsTitleAndTypeAsGiven)
{
    QStringList boxes;
    // The type arrives as the sum of its flags: vbOKCancel 1 + vbInformation 64 = 65. With no
    // title given, the caption is the program's own.
    ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned type, const QString& caption) {
        boxes << u"%1|%2|%3"_s.arg(text).arg(type).arg(caption);
        return IDOK;
    });
    RunSnippet(u"MsgBox \"plain\" : MsgBox \"titled\", vbOKCancel + vbInformation, \"My Title\""_s);
    EXPECT_EQ(
        boxes, (QStringList { u"plain|0|"_s + platform::MessageBoxCaption(), u"titled|65|My Title"_s }));
}

// Each pass adds two characters, so 100000 passes give 200000, and t, copied after pass 49999, has
// 100000. The last passes, 99998 and 99999, leave remainders 2 and 3 by 26, hence C-D-; for 49998
// and 49999 they are 0 and 1, hence A-B-. Z is written in pass 25, at position 25 * 2 + 1 = 51.
TEST(VBScriptEngine, StringsBuiltFromManyPiecesKeepEveryPieceInOrder)
{
    // Each form appends to the variable's own text: a call on the right, two
    // pieces at once, and a copy taken half way that must not see later pieces.
    EXPECT_EQ(RunSnippet(u"Dim s, t, i\n"
                         u"For i = 0 To 99999\n"
                         u"  s = s & Chr(65 + i Mod 26) & \"-\"\n"
                         u"  If i = 49999 Then t = s\n"
                         u"Next\n"
                         u"Print Len(s) & \" \" & Len(t) & \" \" & Mid(s, 199997) & \" \" & Right(t, 4)\n"
                         u"Print Left(s, 6) & \" \" & (InStr(s, \"Z-A-\") = 51)"_s),
        u"200000 100000 C-D- A-B-|A-B-C- True"_s);
}
