// The language's documented behaviour, feature by feature: each snippet runs
// in a fresh engine; "Print" (a global member of the "Out" item) records its
// arguments as CStr shows them, and a reported error reads "error N".

#include "VbsHarness.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One row of a table: a script and the text its run must give. Arguments of one Print are joined
// by a space and successive Prints by "|", so "1|2" means two calls. An error that ends the script
// stands alone as "error N", whatever was printed before it; a row that needs to see earlier
// output must catch the error with On Error Resume Next.
struct Case {
    const char16_t* source;
    const char16_t* expected;
};

// Runs the rows in order, each through its own RunSnippet call, so variables, classes and Err
// state from one row cannot help or harm the next.
void RunTable(std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        const QString source = QString::fromUtf16(c.source);
        // EXPECT lets the rest of the table run after a mismatch, and the script is printed with
        // it because rows carry no names.
        EXPECT_EQ(RunSnippet(source), QString::fromUtf16(c.expected)) << qPrintable(source);
    }
}

} // namespace

// The width of a hexadecimal literal decides its sign: &HFFFF fills a 16-bit Integer and is -1, a
// trailing & makes the same digits the Long 65535, and &H10000 no longer fits 16 bits, so it is a
// Long without the suffix.
TEST(VBScriptConformance, LiteralsAndLexing)
{
    // "Rem" starts a comment just as a whole word, so Remark stays an ordinary variable. An &
    // written right against a digit, as in "a"&1&x, is still concatenation. A date at midnight
    // prints without a time, and Stop does nothing when no debugger is there to take it.
    RunTable({
        { u"Print &HFF, &HFFFF, &H10000, &O17, &HFFFF&", u"255 -1 65536 15 65535" },
        { u"Print 1.5E3, .5, 1e-7", u"1500 0.5 1E-07" },
        { u"Print \"a\"\"b\"", u"a\"b" },
        { u"Print #1/2/2003#, #2003-01-02 13:04#", u"1/2/2003 1/2/2003 1:04:00 PM" },
        { u"x = 1 + _\n  2 : Print x", u"3" },
        { u"Print 1 ' comment\nRem whole line\nPrint 2 : Rem trailing", u"1|2" },
        { u"Remark = 5 : Print Remark", u"5" },
        { u"Dim [my var] : [my var] = 4 : Print [my var]", u"4" },
        { u"PRINT 1 : print 2 : pRiNt 3", u"1|2|3" },
        { u"Print 1 : Stop : Print 2", u"1|2" },
        { u"x = 2 : Print \"a\"&1&x, \"b\" &x", u"a12 b2" },
    });
}

// IsNumeric, IsDate and VarType look through an object to its default member, while TypeName names
// the class. With a default property answering "12", VarType is 8 for a string and IsNumeric is
// True, yet TypeName still says C.
TEST(VBScriptConformance, SubtypesAndTypeName)
{
    // VarType of an array adds 8192 to the type of its elements: 8192 + 12 for Variant gives 8204.
    // An object without a default member answers 9, as Nothing does, and counts as neither number
    // nor date.
    RunTable({
        { u"Print TypeName(1), TypeName(40000), TypeName(1.5), TypeName(\"\")",
            u"Integer Long Double String" },
        { u"Print TypeName(Empty), TypeName(Null), TypeName(True), TypeName(#1/1/2000#)",
            u"Empty Null Boolean Date" },
        { u"Print TypeName(CCur(1)), TypeName(CByte(1)), TypeName(CSng(1)), TypeName(Array())",
            u"Currency Byte Single Variant()" },
        { u"Print TypeName(Nothing), VarType(Array(1)), VarType(\"s\"), VarType(Null)", u"Nothing 8204 8 1" },
        { u"Class C : End Class : Print TypeName(New C)", u"C" },
        { u"Class C : Public Default Property Get V : V = \"12\" : End Property : End Class\n"
          u"Set o = New C : Print IsNumeric(o), VarType(o), TypeName(o), IsDate(o)",
            u"True 8 C False" },
        { u"Class C : Public Default Function F : F = #1/2/2000# : End Function : End Class\n"
          u"Set o = New C : Print IsDate(o), VarType(o), IsNumeric(o)",
            u"True 7 False" },
        { u"Class C : End Class : Print IsNumeric(New C), IsDate(New C), VarType(New C), VarType(Nothing), "
          u"IsNumeric(Nothing)",
            u"False False 9 9 False" },
    });
}

TEST(VBScriptConformance, ArithmeticAndPrecedence)
{
    RunTable({
        { u"Print 2 + 3 * 4, (2 + 3) * 4, 2 ^ 3 ^ 2, -2 ^ 2", u"14 20 64 4" },
        { u"Print 7 \\ 2, -7 \\ 2, 7 Mod 3, -7 Mod 3, 7.5 Mod 2", u"3 -3 1 -1 0" },
        { u"Print 10 / 4, 1 & 2, \"1\" + 2, \"1\" + \"2\"", u"2.5 12 3 12" },
        { u"Print 2 + 3 & \"x\", 1 + 2 = 3, 2 * 3 Mod 4", u"5x True 2" },
        { u"Print TypeName(32767 + 1), TypeName(2147483647 + 1), TypeName(1 + 1)", u"Long Double Integer" },
        { u"Print TypeName(CByte(200) + CByte(100)), TypeName(10 / 2), TypeName(5 \\ 2)",
            u"Integer Double Integer" },
        { u"Print #1/1/2000# + 1, TypeName(#1/1/2000# + 1), #1/3/2000# - #1/1/2000#", u"1/2/2000 Date 2" },
        { u"Print True + True, -True, CCur(1.5) * 2, TypeName(CCur(1.5) * 2)", u"-2 1 3 Currency" },
        { u"Print 0.1 + 0.2, 1 / 3, 1E+20 * 10", u"0.3 0.333333333333333 1E+21" },
        { u"Print 1E308 * 10", u"error 6" },
        { u"x = CLng(-2147483647) - 1 : Print x \\ -1", u"error 6" },
        { u"x = -32767 - 1 : Print x \\ -1, TypeName(x \\ -1), x Mod -1", u"32768 Long 0" },
        { u"x = -1E308 : Print x - 1E308", u"error 6" },
        { u"Print 1E308 / 0.1", u"error 6" },
        { u"Print 1 / 0", u"error 11" },
        { u"Print 0 / 0", u"error 6" },
        { u"Print 1 \\ 0", u"error 11" },
        { u"Print 5 Mod 0", u"error 11" },
        { u"Print \"a\" + 1", u"error 13" },
        { u"Print 2147483647 \\ 1 + CLng(2147483647) * 1", u"4294967294" },
        { u"s = \"a\" : For i = 1 To 3 : s = s & i : Next : s = s & Null : Print s", u"a123" },
        { u"s = 5 : s = s & \"x\" : Print s, TypeName(s)", u"5x String" },
        { u"Function F : s = \"zz\" : F = \"!\" : End Function : s = \"a\" : s = s & F() : Print s", u"a!" },
        { u"s = \"a\" : t = s : s = s & \"b\" : Print s, t", u"ab a" },
    });
}

// "s = s & x" on a procedure's local appends in place, and a statement run
// again takes that path without checking its operands again: each case runs
// its statement more than once, with what it appends or appends to changed
// between the runs.
TEST(VBScriptConformance, AppendingToALocalRunAgain)
{
    // Doubling "ab" three times gives 2 * 2^3 = 16 characters. With the copy t taken before each
    // append, t ends at the 8 characters s had when the last round began, so an append in place
    // must not show through t. In the ByRef row F sets s to "zz" on both runs, yet the results are
    // "a!" and then "a!!", because the left operand was read before the call.
    RunTable({
        // The text appended to itself, and a copy of it that shares its characters.
        { u"Function F\n  Dim s, i\n  s = \"ab\"\n  For i = 1 To 3 : s = s & s : Next\n  F = s\nEnd "
          u"Function\n"
          u"Print F()",
            u"abababababababab" },
        { u"Sub P\n  Dim s, t, i\n  s = \"ab\"\n  For i = 1 To 3 : t = s : s = s & t : Next\n"
          u"  Print Len(s), Len(t), Right(s, 3)\nEnd Sub\nP",
            u"16 8 bab" },
        // The local is not text on some runs: Empty first, then a number.
        { u"Sub P\n  Dim s, i\n  For i = 1 To 3\n    s = s & \"x\"\n    If i = 2 Then s = 5\n  Next\n"
          u"  Print s, TypeName(s)\nEnd Sub\nP",
            u"5x String" },
        // What is appended changes kind: a number, Null, then an object.
        { u"Class C : End Class\nSub P\n  Dim s, t, i\n  s = \"a\" : t = 1\n"
          u"  For i = 1 To 3\n    s = s & t\n    If i = 1 Then t = Null Else Set t = New C\n  Next\nEnd Sub\n"
          u"On Error Resume Next\nP\nPrint Err.Number",
            u"13" },
        { u"Sub P\n  Dim s, t, i\n  s = \"a\" : t = 1\n  For i = 1 To 3 : s = s & t : t = Null : Next\n"
          u"  Print s\nEnd Sub\nP",
            u"a1" },
        // A call on the right may change the local (here through ByRef): the
        // text it had before the call is what is appended to.
        { u"Function F(x) : x = \"zz\" : F = \"!\" : End Function\n"
          u"Sub P\n  Dim s, i\n  s = \"a\"\n  For i = 1 To 2 : s = s & F(s) : Next\n  Print s\nEnd Sub\nP",
            u"a!!" },
    });
}

// "s = s & a & b …" appends its operands in place when none can run script:
// each case reads or changes s on the right, or appends what is not text.
TEST(VBScriptConformance, AppendingAChainToALocal)
{
    // Operands that read s must see it as it was before the statement: Len(s) gives 2 for "ab",
    // not the length of the half-built chain. F(s) & s shows the order from left to right, with
    // the old "a", then "!", then the "zz" that F left behind. When a later operand fails, s must
    // be unchanged, so after error 438 it is still "<" and not "<x".
    RunTable({
        { u"Sub P\n  Dim s\n  s = \"ab\"\n  s = s & \"-\" & s & Len(s)\n  Print s\nEnd Sub\nP", u"ab-ab2" },
        { u"Dim g\ng = \"ab\"\ng = g & \"-\" & g & UCase(g)\nPrint g", u"ab-abAB" },
        // A function on the right may change s: the text s had before it ran
        // is what is appended to.
        { u"Function F(x) : x = \"zz\" : F = \"!\" : End Function\n"
          u"Sub P\n  Dim s\n  s = \"a\"\n  s = s & F(s) & s\n  Print s\nEnd Sub\nP",
            u"a!zz" },
        // Null adds nothing; other kinds add their text.
        { u"Sub P\n  Dim s\n  s = \"<\"\n  s = s & Null & True & Empty & #1/2/2003# & 1.5 & CCur(2)\n  Print "
          u"s\nEnd Sub\nP",
            u"<True1/2/20031.52" },
        // An object is read through its default member.
        { u"Class C\n  Public Default Property Get V : V = \"d\" : End Property\nEnd Class\n"
          u"Sub P\n  Dim s, o\n  Set o = New C\n  s = \"<\"\n  s = s & o & \"x\"\n  Print s\nEnd Sub\nP",
            u"<dx" },
        { u"Class C : End Class\nSub P\n  Dim s, o\n  Set o = New C\n  s = \"<\"\n  On Error Resume Next\n"
          u"  s = s & \"x\" & o\n  Print Err.Number, s\nEnd Sub\nP",
            u"438 <" },
        // More operands than are appended at once.
        { u"Sub P\n  Dim s\n  s = \"\"\n  s = s & 1 & 2 & 3 & 4 & 5 & 6 & 7 & 8 & 9 & 10\n  Print s\nEnd "
          u"Sub\nP",
            u"12345678910" },
    });
}

// On numbers the operators work bit by bit: 6 And 3 is 110 And 011 = 2, Or gives 7 and Xor gives
// 5. Not 0 sets all bits, hence -1, which is also the number that True converts to.
TEST(VBScriptConformance, LogicalOperators)
{
    // Comparisons bind before Not and And, so Not 1 = 2 negates the comparison and is True;
    // negating 1 first would compare -2 with 2. Two Booleans give a Boolean, but one number among
    // the operands makes the result a number. Imp is False just for True Imp False.
    RunTable({
        { u"Print Not True, Not 0, 6 And 3, 6 Or 3, 6 Xor 3", u"False -1 2 7 5" },
        { u"Print True Eqv False, False Imp True, True Imp False", u"False True False" },
        { u"Print 1 < 2 And 3 > 2, Not 1 = 2", u"True True" },
        { u"Print TypeName(True And 1), TypeName(True And True)", u"Integer Boolean" },
    });
}

// Null spreads through arithmetic and comparison, since an unknown operand makes the result
// unknown. Logic is the exception where the other side settles it: Null And False is False and
// Null Or True is True, while Null And True stays Null.
TEST(VBScriptConformance, NullAndEmpty)
{
    // "&" treats a single Null as empty text and answers Null when both sides are Null. A Null
    // condition takes the Else branch without an error. An unassigned variable is Empty, which
    // equals both 0 and "", but it is not Null.
    RunTable({
        { u"Print Null + 1, \"a\" & Null, IsNull(Null & Null), Empty + 1, Empty & \"x\"",
            u"Null a True 1 x" },
        { u"Print Len(Null), Null = Null, Null And False, Null Or True, Null And True",
            u"Null Null False True Null" },
        { u"If Null Then Print 1 Else Print 2", u"2" },
        { u"Print IsEmpty(x), IsNull(x), x = 0, x = \"\"", u"True False True True" },
        { u"Print CStr(Null)", u"error 94" },
        { u"Print IsNull(Null), IsEmpty(Empty), IsNull(Empty)", u"True True False" },
    });
}

// How a number compares with a string depends on which side is written as a literal. With two
// variables no conversion takes place and the number sorts below the string, so 5 and "5" are
// unequal and 5 < "5" is True. That holds whatever the digits: x < y for 5 and "10" is True too.
TEST(VBScriptConformance, Comparisons)
{
    // A variable against a string literal compares as text, so 2 > "10" is True and 5 = "05" is
    // False. A numeric literal makes the comparison numeric instead: 10 > "9" is True, and a
    // variable holding "5" is below 10. Booleans and dates turn into their printed text, so True
    // equals "True" but not "-1". Plain string order goes by character code, which puts "B" before
    // "a".
    RunTable({
        { u"Print \"abc\" < \"abd\", \"B\" < \"a\", 5 = 5.0, 10 > 9", u"True True True True" },
        { u"x = 5 : Print x = \"5\", \"5\" = x, x = \"05\"", u"True True False" },
        { u"x = 2 : Print x > \"10\", x < \"10\", 10 > \"9\", x = \"\"", u"True False True False" },
        { u"x = True : d = #1/2/2003# : Print x = \"True\", d = \"1/2/2003\", x = \"-1\"",
            u"True True False" },
        { u"x = 5 : Select Case x : Case \"5\" : Print \"text\" : Case Else : Print \"else\" : End Select",
            u"text" },
        { u"x = 5 : y = \"5\" : Print x = y, x < y", u"False True" },
        { u"s = \"5\" : Print s = 5, s < 10", u"True True" },
        { u"x = 5 : y = \"10\" : Print x < y", u"True" },
        { u"Print StrComp(\"a\", \"A\", 1), StrComp(\"a\", \"B\"), StrComp(\"a\", \"a\")", u"0 1 0" },
        { u"Set a = New RegExp : Set b = a : Print a Is b, a Is Nothing, Nothing Is Nothing",
            u"True False True" },
        { u"Print 1 Is 2", u"error 424" },
    });
}

// In the one-line form the colon does not end the If: the statements after Then, or after Else, up
// to the line's end belong to that branch. With x = 3 both "big" and "yes" print, and with x = 1
// both "small" and "no" do.
TEST(VBScriptConformance, IfAndSelect)
{
    // An Else belongs to the nearest If, so the nested one-line form prints 2 from the inner test.
    // Select Case runs the first branch with a matching value and no other; of 1, 4 and 7, the
    // last matches no list and falls to Case Else. Matching is case sensitive, so "B" skips the
    // branch for "b".
    RunTable({
        { u"x = 2\nIf x = 1 Then\n Print \"one\"\nElseIf x = 2 Then\n Print \"two\"\nElse\n Print "
          u"\"other\"\nEnd If",
            u"two" },
        { u"x = 3 : If x > 2 Then Print \"big\" : Print \"yes\" Else Print \"small\"", u"big|yes" },
        { u"x = 1 : If x > 2 Then Print \"big\" Else Print \"small\" : Print \"no\"", u"small|no" },
        { u"If True Then If False Then Print 1 Else Print 2", u"2" },
        { u"For Each v In Array(1, 4, 7)\nSelect Case v\nCase 1, 2 : Print \"a\"\nCase 3, 4, 5\n"
          u"Print \"b\"\nCase Else\nPrint \"d\"\nEnd Select\nNext",
            u"a|b|d" },
        { u"Select Case \"x\"\nCase \"a\" : Print 1\nCase \"w\", \"x\" : Print 2\nEnd Select", u"2" },
        { u"Select Case \"B\"\nCase \"a\", \"b\"\nPrint 1\nEnd Select\nPrint 2", u"2" },
    });
}

// A For loop tests its counter before each round and leaves it one step past the end: 3 To 1 by -1
// finishes with 0. The body may change the counter, and the step is added to the changed value, so
// 1 To 5 with an extra i = i + 1 prints 2, 4 and 6.
TEST(VBScriptConformance, Loops)
{
    // A condition after Loop is tested once the body has run, so n = 5 still becomes 6. Exit
    // leaves the nearest loop of the kind it names: Exit For ends the inner For and the outer one
    // goes on, while Exit Do inside a For leaves both the For and the Do around it, with i still
    // 2. The items a, b and c come from the harness's Out object.
    RunTable({
        { u"For i = 1 To 3 : Print i : Next", u"1|2|3" },
        { u"For i = 3 To 1 Step -1 : Print i : Next : Print i", u"3|2|1|0" },
        { u"For i = 0 To 1 Step 0.25 : Print i : Next", u"0|0.25|0.5|0.75|1" },
        { u"For i = 1 To 0 : Print i : Next : Print \"done\"", u"done" },
        { u"For i = 1 To 10 : If i = 3 Then Exit For\nNext : Print i", u"3" },
        { u"For i = 1 To 5 : i = i + 1 : Print i : Next", u"2|4|6" },
        { u"n = 0 : Do While n < 3 : n = n + 1 : Loop : Print n", u"3" },
        { u"n = 0 : Do Until n = 3 : n = n + 1 : Loop : Print n", u"3" },
        { u"n = 5 : Do : n = n + 1 : Loop While n < 3 : Print n", u"6" },
        { u"n = 0 : Do : n = n + 1 : Loop Until n >= 4 : Print n", u"4" },
        { u"n = 0 : Do : n = n + 1 : If n = 7 Then Exit Do\nLoop : Print n", u"7" },
        { u"n = 0 : While n < 2 : n = n + 1 : Wend : Print n", u"2" },
        { u"For Each x In Array(\"a\", \"b\") : Print x : Next", u"a|b" },
        { u"For Each x In Out : Print x : Next", u"a|b|c" },
        { u"For Each x In Array() : Print x : Next : Print \"none\"", u"none" },
        { u"For i = 1 To 2 : For j = 1 To 3 : If j = 2 Then Exit For\nPrint i & j : Next : Next", u"11|21" },
        { u"Do : For i = 1 To 3 : If i = 2 Then Exit Do\nNext : Loop : Print i", u"2" },
        { u"For Each x In 5 : Next", u"error 451" },
    });
}

// Arguments go by reference unless the parameter says ByVal, but parentheses around an argument
// turn it into an expression whose value is passed. So Inc a changes a and Inc (a) does not, while
// the parentheses of Call Inc(a) belong to the call and keep the reference.
TEST(VBScriptConformance, ProceduresAndArguments)
{
    // An array element passed by reference needs care. Swapping a(0) and a(1) must leave the
    // earlier copy b alone, and in Shrink the array is replaced during the call, so the later
    // write to x must not land in the new a(0). Endless recursion has to end as error 28 instead
    // of exhausting the process's stack. In x + F(x) the left x is read as 1 before F sets it to
    // 10, giving 2; turned round, F(x) + x gives 1 + 10 = 11.
    RunTable({
        { u"Sub Inc(x) : x = x + 1 : End Sub : a = 1 : Inc a : Print a", u"2" },
        { u"Sub Inc(x) : x = x + 1 : End Sub : a = 1 : Inc (a) : Print a", u"1" },
        { u"Sub Inc(x) : x = x + 1 : End Sub : a = 1 : Call Inc(a) : Print a", u"2" },
        { u"Sub Inc(ByVal x) : x = x + 1 : End Sub : a = 1 : Inc a : Print a", u"1" },
        { u"Function Fib(n)\nIf n < 2 Then Fib = n : Exit Function\nFib = Fib(n - 1) + Fib(n - 2)\nEnd "
          u"Function\n"
          u"Print Fib(15)",
            u"610" },
        { u"Function F() : F = 1 : F = F + 1 : End Function : Print F()", u"2" },
        { u"Function Sq(x) : Sq = x * x : End Function : Print Sq(3) + Sq(4)", u"25" },
        { u"Sub S : Print \"in\" : Exit Sub : Print \"no\" : End Sub : S : Call S()", u"in|in" },
        { u"Sub Swap(a, b) : t = a : a = b : b = t : End Sub : x = 1 : y = 2 : Swap x, y : Print x, y",
            u"2 1" },
        { u"Sub Fill(arr) : arr(0) = 9 : End Sub : Dim a(1) : Fill a : Print a(0)", u"9" },
        { u"Sub Swap(x, y) : t = x : x = y : y = t : End Sub : a = Array(1, 2) : b = a : Swap a(0), a(1) : "
          u"Print a(0), a(1), b(0)",
            u"2 1 1" },
        { u"Sub Shrink(x) : ReDim a(0) : x = 5 : End Sub : ReDim a(3) : Shrink a(2) : Print UBound(a), "
          u"IsEmpty(a(0))",
            u"0 True" },
        { u"Print Later(2) : Function Later(x) : Later = x * 10 : End Function", u"20" },
        { u"Sub S(a, b) : End Sub : S 1", u"error 450" },
        { u"NoSuchThing 1", u"error 13" },
        { u"Function R(n) : R = R(n + 1) : End Function : R 1", u"error 28" },
        { u"Sub Both(a, b) : Print a & \"/\" & b : End Sub : Both 1, 2 : Call Both(3, 4)", u"1/2|3/4" },
        { u"Sub S(x) : End Sub : S(1, 2)", u"error 1044" },
        { u"Sub Both(a, b) : Print a + b : End Sub : Call Both (1, 2) : Both (3), 4", u"3|7" },
        // An array element passed to a parameter the callee changes, however it changes it.
        { u"Sub Run(x) : Execute \"x = 5\" : End Sub : Dim a(0) : Run a(0) : Print a(0)", u"5" },
        { u"Sub Inner(y) : y = 3 : End Sub : Sub Outer(x) : Inner x : End Sub : Dim a(0) : Outer a(0) : "
          u"Print a(0)",
            u"3" },
        { u"Sub L(x) : For x = 1 To 4 : Next : End Sub : Dim a(0) : L a(0) : Print a(0)", u"5" },
        // A parameter the callee only reads: the callee's own write to the element stands.
        { u"Dim g(1) : Sub S(x) : g(0) = 7 : y = x : End Sub : S g(0) : Print g(0)", u"7" },
        // An operand is read before the operand after it runs code that changes it.
        { u"Function F(v) : v = 10 : F = 1 : End Function : x = 1 : Print x + F(x), x", u"2 10" },
        { u"Function F(v) : v = 10 : F = 1 : End Function\nSub P\n  Dim x : x = 1 : Print x + F(x), x, 3 * x "
          u"- F(x)\n"
          u"End Sub\nP",
            u"2 10 29" },
        { u"Function F(v) : v = 10 : F = 1 : End Function : x = 1 : Print F(x) + x", u"11" },
    });
}

// Option Explicit also covers names inside procedures, and a Dim outside the procedure is enough
// to satisfy it there.
TEST(VBScriptConformance, OptionExplicitAndScope)
{
    // Assigning to an undeclared name in a procedure reaches the script-level variable if one
    // exists, so x becomes 2. A Dim in the procedure makes a separate local and the outer x stays
    // 1. Writing to a constant is error 501.
    RunTable({
        { u"Option Explicit\nx = 1", u"error 500" },
        { u"Option Explicit\nDim x : x = 1 : Print x", u"1" },
        { u"Option Explicit\nSub S : y = 2 : End Sub : S", u"error 500" },
        { u"Option Explicit\nDim g : Sub S : g = 3 : End Sub : S : Print g", u"3" },
        { u"x = 1 : Sub S : x = 2 : End Sub : S : Print x", u"2" },
        { u"Sub S : Dim x : x = 5 : End Sub : x = 1 : S : Print x", u"1" },
        { u"Const A = 3, B = \"b\" : Print A & B", u"3b" },
        { u"Const A = 3 : A = 4", u"error 501" },
    });
}

// The number in a declaration is the highest index, not the count, so Dim a(2) has three elements,
// 0 to 2. Assigning an array copies its elements: changing b(0) leaves a(0) as it was.
TEST(VBScriptConformance, Arrays)
{
    // Arrays declared with bounds are fixed and ReDim refuses them with error 10. Erase empties
    // their elements but keeps the bounds, whereas an array made by Array() loses its storage and
    // UBound then raises 9. ReDim Preserve may change the last dimension alone. With Preserve, a
    // bound that is not a number is reported as 13 ahead of the fixed size; a plain ReDim reports
    // the fixed size first.
    RunTable({
        { u"Dim a(2) : a(0) = 1 : a(2) = 3 : Print UBound(a), LBound(a), a(0) + a(2), IsEmpty(a(1))",
            u"2 0 4 True" },
        { u"Dim a() : ReDim a(3) : a(3) = \"x\" : ReDim Preserve a(5) : Print UBound(a), a(3)", u"5 x" },
        { u"ReDim a(2) : a(0) = 1 : ReDim a(4) : Print IsEmpty(a(0))", u"True" },
        { u"Dim m(1, 2) : m(1, 2) = 7 : Print UBound(m), UBound(m, 2), m(1, 2)", u"1 2 7" },
        { u"a = Array(1, 2) : b = a : b(0) = 9 : Print a(0), b(0)", u"1 9" },
        { u"a = Array(1, 2) : b = Array(3) : Erase a, b : On Error Resume Next : x = UBound(b) : Print "
          u"IsArray(a), Err.Number",
            u"True 9" },
        { u"Dim a(1) : a(0) = 5 : Erase a : Print IsEmpty(a(0)), UBound(a)", u"True 1" },
        { u"Dim a(2) : a(5) = 1", u"error 9" },
        { u"Dim a(2) : ReDim a(5)", u"error 10" },
        { u"Dim a(2) : ReDim Preserve a(\"x\")", u"error 13" },
        { u"a = Array(Array(1, 2), Array(3, 4)) : Print a(1)(0)", u"3" },
        { u"a = Array(3, 1, 2) : Print Join(a, \",\"), UBound(Array())", u"3,1,2 -1" },
        { u"x = 5 : Print x(0)", u"error 13" },
        { u"ReDim a(1, 1) : ReDim Preserve a(1, 3) : a(1, 3) = 2 : Print UBound(a, 2), a(1, 3)", u"3 2" },
        { u"ReDim a(1, 1) : ReDim Preserve a(2, 1)", u"error 9" },
    });
}

// An object's life ends with its last reference, so Class_Terminate runs inside Set c = Nothing,
// before the next statement prints "after". Assigning without Set reads the default member, so x =
// c stores "t", and a class without such a member fails with 438.
TEST(VBScriptConformance, Classes)
{
    // C1 and C2 declare A and B in opposite orders while one statement, o.B = "b", meets both in
    // turn. A member position remembered from the first object would write into A of the second,
    // which would show between the brackets. The failures differ by cause: Set with a plain value
    // is 424, assigning Nothing without Set is 91, and a private or unknown member is 438.
    RunTable({
        { u"Class P\nPrivate m_n\nPublic Property Get N : N = m_n : End Property\n"
          u"Public Property Let N(v) : m_n = v * 2 : End Property\nEnd Class\n"
          u"Set p = New P : p.N = 4 : Print p.N",
            u"8" },
        { u"Class C\nSub Class_Initialize : Print \"init\" : End Sub\nSub Class_Terminate : Print \"term\" : "
          u"End Sub\n"
          u"End Class\nSet c = New C : Set c = Nothing : Print \"after\"",
            u"init|term|after" },
        { u"Class C\nPublic V\nFunction Twice : Twice = Me.V * 2 : End Function\nEnd Class\n"
          u"Set c = New C : c.V = 21 : Print c.Twice()",
            u"42" },
        { u"Class C\nPrivate hidden\nEnd Class\nSet c = New C : Print c.hidden", u"error 438" },
        { u"Class C\nPublic Default Function Item(i) : Item = i * 3 : End Function\nEnd Class\n"
          u"Set c = New C : Print c(2), c.Item(3)",
            u"6 9" },
        { u"Class C\nPublic Default Property Get Text : Text = \"t\" : End Property\nEnd Class\n"
          u"Set c = New C : x = c : Print x & c",
            u"tt" },
        { u"Class C : End Class : x = New C", u"error 438" },
        { u"Class Node\nPublic NextNode, Value\nEnd Class\n"
          u"Set a = New Node : Set a.NextNode = New Node : a.NextNode.Value = 5 : Print a.NextNode.Value",
            u"5" },
        { u"Class C\nPublic Items(2)\nEnd Class\nSet c = New C : c.Items(1) = \"x\" : Print c.Items(1), "
          u"UBound(c.Items)",
            u"x 2" },
        { u"Class C\nPrivate v\nProperty Set Obj(o) : Set v = o : End Property\n"
          u"Property Get Obj : Set Obj = v : End Property\nEnd Class\n"
          u"Set c = New C : Set c.Obj = New RegExp : Print TypeName(c.Obj)",
            u"IRegExp2" },
        { u"Class C1 : Public A, B : End Class : Class C2 : Public B, A : End Class\n"
          u"For Each o In Array(New C1, New C2, New C1) : o.B = \"b\" : Print \"[\" & o.A & \"]\" & o.B : "
          u"Next",
            u"[]b|[]b|[]b" },
        { u"Set x = New Missing", u"error 506" },
        { u"Set x = 5", u"error 424" },
        { u"x = Nothing", u"error 91" },
        { u"Dim o : o.Foo", u"error 424" },
        { u"Out.NoSuch", u"error 438" },
        { u"Class C\nSub Go : With Me : .Show : End With : End Sub\nSub Show : Print \"shown\" : End "
          u"Sub\nEnd Class\n"
          u"Set c = New C : c.Go",
            u"shown" },
    });
}

// On Error Resume Next belongs to the procedure that runs it. An error in a procedure without its
// own handler leaves that procedure at once, and the caller goes on after the call, so F never
// prints "no". A handler inside S lets S itself continue with "inside".
TEST(VBScriptConformance, ErrorHandling)
{
    // On Error GoTo 0 turns handling off again, so the second division ends the script. An error
    // raised by the host through Fail arrives as 1000 with the host's text and can be caught like
    // the language's own. Err on its own stands for its number, which is why "" & Err gives 6.
    RunTable({
        { u"On Error Resume Next : x = 1 / 0 : Print Err.Number, Err.Description", u"11 Division by zero" },
        { u"On Error Resume Next : x = 1 / 0 : Err.Clear : Print Err.Number", u"0" },
        { u"On Error Resume Next : Err.Raise 5 : Print Err.Number, Err.Description",
            u"5 Invalid procedure call or argument" },
        { u"On Error Resume Next : Err.Raise 1234, \"src\", \"desc\" : Print Err.Number, Err.Source, "
          u"Err.Description",
            u"1234 src desc" },
        { u"On Error Resume Next : x = 1 / 0 : On Error GoTo 0 : Print Err.Number : y = 1 / 0 : Print \"no\"",
            u"error 11" },
        { u"Sub F : x = 1 / 0 : Print \"no\" : End Sub : On Error Resume Next : F : Print Err.Number",
            u"11" },
        { u"On Error Resume Next : Fail \"boom\" : Print Err.Number & \" \" & Err.Description",
            u"1000 boom" },
        { u"Fail \"boom\"", u"error 1000" },
        { u"Err.Raise 9999", u"error 9999" },
        { u"On Error Resume Next : Print 1 : Err.Raise 6 : Print 2 : Print \"\" & Err", u"1|2|6" },
        { u"Sub S : On Error Resume Next : x = 1 / 0 : Print \"inside\" : End Sub : S : Print \"outside\"",
            u"inside|outside" },
    });
}

// The two evaluators read "=" differently: Eval takes an expression, so "3 = 3" compares and gives
// True, while Execute takes statements, so "y = 7" assigns.
TEST(VBScriptConformance, ExecuteEvalGetRef)
{
    // Text run inside a procedure sees that procedure's locals, for reading through Eval and for
    // writing through Execute. GetRef makes an object that can be called through a variable or
    // handed to the host and called back from there. A syntax error in such text is raised in the
    // running script, so On Error Resume Next catches it as 1023.
    RunTable({
        { u"Print Eval(\"1 + 2\"), Eval(\"3 = 3\")", u"3 True" },
        { u"x = 5 : Print Eval(\"x * 2\")", u"10" },
        { u"Execute \"y = 7\" : Print y", u"7" },
        { u"ExecuteGlobal \"Function G : G = 3 : End Function\" : Print G()", u"3" },
        { u"Function F : Dim a : a = 2 : F = Eval(\"a + 1\") : End Function : Print F()", u"3" },
        { u"Sub S : Dim a : Execute \"a = 4\" : Print a : End Sub : S", u"4" },
        { u"Function Add(a, b) : Add = a + b : End Function : Set f = GetRef(\"Add\") : Print f(2, 3)",
            u"5" },
        { u"Function Add(a, b) : Add = a + b : End Function : Hold GetRef(\"Add\") : Print CallHeld(4, 5)",
            u"9" },
        { u"Set f = GetRef(\"Nope\")", u"error 5" },
        { u"Execute \"If\"", u"error 1023" },
        { u"On Error Resume Next : Eval \"1 +\" : Print Err.Number", u"1023" },
    });
}

// Positions count from 1 and 0 means not found; an empty search text is found at the start
// position. Chr and Asc go through Windows-1252, so Chr(128) is the euro sign with AscW 8364, and
// a character the code page lacks gives 63, the question mark.
TEST(VBScriptConformance, StringFunctions)
{
    // Replace with a start position returns the text from there on, not the whole: starting at 3,
    // "abcabc" gives "caXc". Split with a limit of 2 leaves the rest unsplit as "b,c", and
    // splitting an empty text gives an array whose upper bound is -1. Hex follows the operand's
    // width, so -1 is FFFF as an Integer and FFFFFFFF as a Long. Changing case keeps the length,
    // so "ß" stays one character.
    RunTable({
        { u"Print Len(\"abc\"), Left(\"abc\", 2), Right(\"abc\", 2), Mid(\"abcdef\", 2, 3), Mid(\"abc\", 2)",
            u"3 ab bc bcd bc" },
        { u"Print InStr(\"abcabc\", \"c\"), InStr(4, \"abcabc\", \"c\"), InStr(\"abc\", \"C\"), InStr(1, "
          u"\"abc\", \"C\", 1)",
            u"3 6 0 3" },
        { u"Print InStrRev(\"abcabc\", \"b\"), InStr(\"abc\", \"\"), InStr(5, \"abc\", \"a\")", u"5 1 0" },
        { u"Print Replace(\"aaa\", \"a\", \"b\"), Replace(\"abcabc\", \"b\", \"X\", 3), Replace(\"aAa\", "
          u"\"a\", \"x\", 1, -1, 1)",
            u"bbb caXc xxx" },
        { u"Print Replace(\"abab\", \"b\", \"\", 1, 1)", u"aab" },
        { u"Print Replace(Null, \"a\", \"b\")", u"error 94" },
        { u"Print Replace(\"abc\", Null, \"b\")", u"error 94" },
        { u"Print Replace(\"abc\", \"b\", Null)", u"error 94" },
        { u"a = Split(\"a,b,c\", \",\") : Print UBound(a), a(1), UBound(Split(\"\")), Split(\"x y\")(1)",
            u"2 b -1 y" },
        { u"a = Split(\"a,b,c\", \",\", 2) : Print UBound(a), a(1)", u"1 b,c" },
        { u"Print \"[\" & Trim(\"  a  \") & \"]\" & LTrim(\" b \") & \"]\" & RTrim(\" c \") & \"]\"",
            u"[a]b ] c]" },
        { u"Print UCase(\"aBc\"), LCase(\"AbC\"), String(3, \"x\"), String(2, 65), \"[\" & Space(2) & \"]\"",
            u"ABC abc xxx AA [  ]" },
        { u"Print Asc(\"A\"), Chr(65), ChrW(8364), AscW(ChrW(8364)), Chr(128)", u"65 A € 8364 €" },
        { u"Print Asc(Chr(128)), Asc(Chr(159)), Asc(\"é\"), Asc(ChrW(12354)), AscW(Chr(128))",
            u"128 159 233 63 8364" },
        { u"Print StrReverse(\"abc\"), Hex(255), Hex(-1), Hex(CLng(-1)), Oct(8)",
            u"cba FF FFFF FFFFFFFF 10" },
        { u"Print Join(Filter(Array(\"ab\", \"cd\", \"abc\"), \"ab\"), \",\"), Join(Filter(Array(\"ab\", "
          u"\"cd\"), \"ab\", False))",
            u"ab,abc cd" },
        { u"Print Left(\"abc\", -1)", u"error 5" },
        { u"Print Mid(\"abc\", 0)", u"error 5" },
        { u"Print Len(12345), Len(\"\")", u"5 0" },
        // Two strings sharing the characters of one built in place, and a
        // string passed by reference.
        { u"s = \"ab\" : t = s : s = s & \"cd\" : Print Len(s), Len(t), Len(Left(s, 3))", u"4 2 3" },
        { u"Sub P(ByRef x)\n  Print Len(x)\nEnd Sub\ns = \"abc\" : s = s & \"d\" : P s", u"4" },
        { u"Print InStrRev(\"aXbxc\", \"x\", -1, 1), InStrRev(\"abc\", \"c\", 2), "
          u"Join(Filter(Array(\"Ab\", \"cd\"), \"ab\", True, 1), \",\")",
            u"4 0 Ab" },
        { u"Print Space(-1)", u"error 5" },
        { u"Print UCase(\"straße\"), Len(UCase(\"ß\")), LCase(\"ÄX\"), Len(LCase(\"İ\"))", u"STRAßE 1 äx 1" },
    });
}

// Conversions to whole numbers round halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A
// value outside the target's range is error 6, and text that is no number is error 13.
TEST(VBScriptConformance, ConversionFunctions)
{
    // Currency is a 64-bit integer counting ten-thousandths, so 1.23456 becomes 1.2346 and the
    // largest value is 922337203685477.5807; adding 1 to 922337203685477 therefore overflows. Day
    // 0 of a date is 12/30/1899, which makes CDate(1) the 31st. IsNumeric accepts Empty but not an
    // empty string.
    RunTable({
        { u"Print CStr(1.5), CInt(2.5), CInt(3.5), CInt(-2.5), CLng(\"12\"), CDbl(\"1.25\")",
            u"1.5 2 4 -2 12 1.25" },
        { u"Print CBool(\"true\"), CBool(0), CBool(-3), CByte(255), CCur(1.23456)",
            u"True False True 255 1.2346" },
        { u"Print CDate(\"2020-01-31\"), CDate(\"1/2/2003 4:05:06\"), CDate(1)",
            u"1/31/2020 1/2/2003 4:05:06 AM 12/31/1899" },
        { u"Print IsNumeric(\"12\"), IsNumeric(\" 1.5e3 \"), IsNumeric(\"abc\"), IsNumeric(\"\"), "
          u"IsNumeric(Empty)",
            u"True True False False True" },
        { u"Print IsDate(\"1/1/2000\"), IsDate(\"x\"), IsArray(Array()), IsObject(Out), IsObject(1)",
            u"True False True True False" },
        { u"Print CByte(256)", u"error 6" },
        { u"Print CInt(40000)", u"error 6" },
        { u"Print CLng(\"x\")", u"error 13" },
        { u"Print CBool(\"maybe\")", u"error 13" },
        { u"Print CLng(\"&H10\"), CDbl(\"1,000.5\")", u"16 1000.5" },
        { u"Print CCur(922337203685477), CCur(-922337203685477)", u"922337203685477 -922337203685477" },
        { u"Print CCur(1E15)", u"error 6" },
        { u"Print CCur(922337203685477) + 1", u"error 6" },
    });
}

// Int goes down and Fix goes toward zero, so -2.5 gives -3 and -2. Both keep the operand's type,
// as Int(2.7) is still a Double. Round takes halves to even: 0.125 to two places is 0.12.
TEST(VBScriptConformance, MathFunctions)
{
    // Currency must be rounded on its exact integer form, since a Double cannot hold its largest
    // values with all four decimals. The lowest value, -922337203685477.5808, has no positive
    // counterpart, so negating it or taking Abs is error 6, and so is Int of -922337203685477.5,
    // which would need one whole unit more. Rnd with a negative argument restarts the sequence
    // from that number, and Rnd(0) repeats the last result.
    RunTable({
        { u"Print Abs(-3), Abs(-2.5), Int(-2.5), Fix(-2.5), Int(2.7), TypeName(Int(2.7))",
            u"3 2.5 -3 -2 2 Double" },
        { u"Print Round(2.5), Round(3.5), Round(-2.5), Round(2.567, 2), Round(1.005, 1)", u"2 4 -2 2.57 1" },
        { u"Print Round(1.5), Round(0.125, 2), CLng(0.5), CLng(1.5), CInt(-1.5)", u"2 0.12 0 2 -2" },
        { u"Print Sqr(16), Sgn(-5), Sgn(0), Exp(0), Log(1), Atn(1) * 4", u"4 -1 0 1 0 3.14159265358979" },
        { u"Print Round(CCur(922337203685477)), Round(CCur(-2.5)), Round(CCur(1.2345), 3), "
          u"Round(CCur(-1.2355), 3), "
          u"Round(CCur(0.5)), Round(CCur(1.23), 6), TypeName(Round(CCur(1)))",
            u"922337203685477 -2 1.234 -1.236 0 1.23 Currency" },
        { u"c = CCur(-922337203685476.5) : Print Int(c), Fix(c), Int(CCur(2.5)), Int(CCur(-0.0001)), "
          u"Fix(CCur(-0.9999))",
            u"-922337203685477 -922337203685476 2 -1 0" },
        { u"Print Int(CCur(-922337203685477.5))", u"error 6" },
        { u"c = CCur(-922337203685477) - CCur(0.5808) : Print c : Print -c", u"error 6" },
        { u"c = CCur(-922337203685477) - CCur(0.5808) : Print Abs(c)", u"error 6" },
        { u"Print Sqr(-1)", u"error 5" },
        { u"Print Log(0)", u"error 5" },
        { u"x = Rnd : Print x >= 0 And x < 1", u"True" },
        { u"x = Rnd(-3) : y = Rnd : z = Rnd(-3) : Print x = z, Rnd(0) = z", u"True True" },
        { u"Randomize : Randomize 10 : Print TypeName(Rnd)", u"Single" },
    });
}

// DateSerial lets parts run over: month 13 is January of the next year and day 0 the last day of
// the month before. DateAdd by months or years stays in the target month instead, so January 31
// plus one month is February 29, 2000. DateDiff counts boundaries crossed, not elapsed time: from
// 10:59 to 11:01 is one hour.
TEST(VBScriptConformance, DateFunctions)
{
    // Before day 0 the fraction of a date still counts forward from midnight, so 12/29/1899 6:00
    // is stored as -1.25. Taking a day from 0.25 by plain subtraction gives -0.75, which reads as
    // 18:00 on the 30th; DateAdd and DateDiff must convert first. The week rules can place a day
    // in a neighbouring year: 1/1/2000 falls in week 52 and 12/31/2002 in week 1. Extreme
    // arguments must end in error 5 and not wrap around to some valid date.
    RunTable({
        { u"Print DateSerial(2020, 13, 1), DateSerial(2020, 3, 0), DateSerial(99, 1, 1)",
            u"1/1/2021 2/29/2020 1/1/1999" },
        { u"d = #2/29/2020 1:30:15 PM# : Print Year(d), Month(d), Day(d), Hour(d), Minute(d), Second(d)",
            u"2020 2 29 13 30 15" },
        { u"Print Weekday(#1/1/2000#), Weekday(#1/1/2000#, 2), WeekdayName(1), MonthName(2), MonthName(2, "
          u"True)",
            u"7 6 Sunday February Feb" },
        { u"Print DateAdd(\"m\", 1, #1/31/2000#), DateAdd(\"d\", -1, #3/1/2000#), DateAdd(\"yyyy\", 1, "
          u"#2/29/2000#)",
            u"2/29/2000 2/29/2000 2/28/2001" },
        { u"Print DateAdd(\"h\", 25, #1/1/2000#), DateAdd(\"ww\", 1, #1/1/2000#)",
            u"1/2/2000 1:00:00 AM 1/8/2000" },
        { u"Print DateDiff(\"d\", #1/1/2000#, #3/1/2000#), DateDiff(\"m\", #1/31/2000#, #2/1/2000#), "
          u"DateDiff(\"yyyy\", #12/31/1999#, #1/1/2000#)",
            u"60 1 1" },
        { u"Print DateDiff(\"h\", #1/1/2000 10:59#, #1/1/2000 11:01#), DateDiff(\"s\", #1/1/2000#, #1/1/2000 "
          u"0:01#)",
            u"1 60" },
        { u"Print DatePart(\"q\", #5/5/2000#), DatePart(\"y\", #2/1/2000#), DatePart(\"ww\", #1/8/2000#)",
            u"2 32 2" },
        { u"Print TimeSerial(13, 30, 0), TimeSerial(0, 90, 0), DateValue(\"3/4/2005 10:00\"), "
          u"TimeValue(\"10:20:30 PM\")",
            u"1:30:00 PM 1:30:00 AM 3/4/2005 10:20:30 PM" },
        { u"Print IsDate(Now), TypeName(Date), TypeName(Time), Date <= Now", u"True Date Date True" },
        { u"Print Weekday(#1/2/2000#, vbMonday), WeekdayName(1, True, vbMonday), DatePart(\"w\", #1/2/2000#, "
          u"2)",
            u"7 Mon 7" },
        { u"Print TimeSerial(-1, 0, 0), DateSerial(2000, 1, 1) + TimeSerial(12, 0, 0)",
            u"12/29/1899 11:00:00 PM 1/1/2000 12:00:00 PM" },
        { u"Print CDate(\"31 December 2020\"), CDate(\"Dec 31, 2020\"), IsDate(\"2020-02-30\")",
            u"12/31/2020 12/31/2020 False" },
        { u"Print DateAdd(\"d\", -1, #12/30/1899 6:00#), DateAdd(\"h\", -12, #12/30/1899 6:00#)",
            u"12/29/1899 6:00:00 AM 12/29/1899 6:00:00 PM" },
        { u"Print DateDiff(\"d\", #12/29/1899 18:00#, #12/30/1899 6:00#), DateDiff(\"h\", #12/29/1899 "
          u"18:00#, #12/30/1899 6:00#)",
            u"1 12" },
        { u"Print DatePart(\"ww\", #1/1/2000#, vbMonday, vbFirstFourDays), DatePart(\"ww\", #1/3/2000#, 2, "
          u"2), "
          u"DatePart(\"ww\", #12/31/2002#, 2, 2), DatePart(\"ww\", #12/31/2004#, 2, 2)",
            u"52 1 1 53" },
        { u"Print DatePart(\"ww\", #1/1/2000#, 1, vbFirstFullWeek), DatePart(\"ww\", #1/2/2000#, 1, 3), "
          u"DatePart(\"ww\", #1/8/2000#, 1, 3), DatePart(\"ww\", #1/9/2000#, 1, 3), DatePart(\"ww\", "
          u"#1/9/2000#, 1, 0)",
            u"52 1 1 2 3" },
        { u"Print DatePart(\"ww\", Now, 1, 4)", u"error 5" },
        { u"Print TimeSerial(2147483647, 0, 0)", u"error 5" },
        { u"Print DateAdd(\"yyyy\", 2147483647, Now)", u"error 5" },
        { u"Print DateSerial(2000, -2147483647 - 1, 1)", u"error 5" },
        { u"Print DateSerial(2147483647, 1, 1)", u"error 5" },
        { u"Print DateSerial(2000, 1, -2147483647 - 1)", u"error 5" },
        { u"Print DateAdd(\"m\", 1199, #1/31/1900#), DateSerial(2000, 1200, 1)", u"12/31/1999 12/1/2099" },
        { u"Print CDate(0), TimeSerial(0, 0, 0), CStr(#12/30/1899#), FormatDateTime(0), CDate(\"0:00\") = 0",
            u"12:00:00 AM 12:00:00 AM 12:00:00 AM 12:00:00 AM True" },
        { u"Print DateAdd(\"x\", 1, Now)", u"error 5" },
    });
}

// FormatNumber's optional arguments follow the value in this order: digits, leading zero,
// parentheses for negatives, grouping. A 0 for the leading zero turns -0.50 into -.50, and -1 for
// the parentheses turns -1234.5 into (1,234.5).
TEST(VBScriptConformance, FormatFunctions)
{
    // -1E300 with 15 decimals needs 301 digits, 100 commas, a sign, a point and the decimals, 418
    // characters in total, so a short fixed buffer would not do. FormatPercent multiplies by 100
    // first, which takes 1E307 past the range of a Double and gives error 6. In the last row the
    // numbers 2, 4, 3 and 1 choose short date, short time, long time and long date.
    RunTable({
        { u"Print FormatNumber(1234.567), FormatNumber(1234.567, 1), FormatNumber(-0.5, 2, 0)",
            u"1,234.57 1,234.6 -.50" },
        { u"Print FormatNumber(1234, 0, , , 0), FormatNumber(-1234.5, 1, , -1)", u"1234 (1,234.5)" },
        { u"s = FormatNumber(-1E300, 15) : Print InStr(s, \"inf\"), Len(s) > 400, Right(s, 16)",
            u"0 True .000000000000000" },
        { u"Print FormatPercent(1E307)", u"error 6" },
        { u"Print FormatCurrency(1234.5), FormatCurrency(-5), FormatPercent(0.256)",
            u"$1,234.50 ($5.00) 25.60%" },
        { u"d = #1/2/2003 4:05:06 PM# : Print FormatDateTime(d, 2) & \"|\" & FormatDateTime(d, 4) & \"|\" & "
          u"FormatDateTime(d, 3) & \"|\" & FormatDateTime(d, 1) & \"|\" & FormatDateTime(d)",
            u"1/2/2003|16:05|4:05:06 PM|Thursday, January 2, 2003|1/2/2003 4:05:06 PM" },
    });
}

// FirstIndex and the index of SubMatches count from 0, unlike the language's string functions, so
// SubMatches(1) is the second group. Unless Global is set, Replace changes the first match alone
// and "30-40" stays as it was.
TEST(VBScriptConformance, RegExp)
{
    RunTable({
        { u"Set r = New RegExp : r.Pattern = \"b+\" : Print r.Test(\"abbc\"), r.Test(\"ac\")",
            u"True False" },
        { u"Set r = New RegExp : r.Pattern = \"(\\w)(\\d)\" : r.Global = True\n"
          u"Set ms = r.Execute(\"a1 b2 c3\") : Print ms.Count\n"
          u"For Each m In ms : Print m.Value & \"@\" & m.FirstIndex & \":\" & m.SubMatches(1) : Next",
            u"3|a1@0:1|b2@3:2|c3@6:3" },
        { u"Set r = New RegExp : r.Pattern = \"(\\d+)-(\\d+)\" : Print r.Replace(\"10-20 30-40\", \"$2-$1\")",
            u"20-10 30-40" },
        { u"Set r = CreateObject(\"VBScript.RegExp\") : r.Pattern = \"o\" : r.Global = True : "
          u"Print r.Replace(\"foo\", \"0\"), r.Execute(\"foo\").Item(1).FirstIndex",
            u"f00 2" },
        { u"Set r = New RegExp : r.Pattern = \"^b$\" : r.MultiLine = True : Print r.Test(\"a\" & vbLf & "
          u"\"b\")",
            u"True" },
        { u"Set r = New RegExp : r.Pattern = \"^(\\w+)$\" : r.MultiLine = True : r.Global = True\n"
          u"Set ms = r.Execute(\"ab\" & vbCrLf & \"cd\" & vbCr & \"ef\") : Print ms.Count, ms(1).Value, "
          u"ms(2).FirstIndex\n"
          u"r.MultiLine = False : Print r.Test(\"ab\" & vbCrLf), r.Test(\"ab\")",
            u"3 cd 7|False True" },
        { u"Set r = New RegExp : r.Pattern = \"^b$\" : Print r.Test(\"a\" & vbLf & \"b\"), r.Test(\"b\" & "
          u"vbLf)",
            u"False False" },
        { u"Set r = New RegExp : r.Pattern = \"ABC\" : r.IgnoreCase = True : Print r.Test(\"xabcx\")",
            u"True" },
        { u"Set r = New RegExp : r.Pattern = \"\\u0042[\\u0061-\\u0063]\\x41\\u\" : Print r.Test(\"xBbAu\"), "
          u"r.Test(\"BdAu\")",
            u"True False" },
        { u"Set r = New RegExp : r.Pattern = \"(\" : Print r.Test(\"x\")", u"error 5017" },
    });
}

// The minor version is checked by type alone, so the number itself may change without breaking the
// row.
TEST(VBScriptConformance, EngineInformation)
{
    // vbObjectError is &H80040000 read as a signed Long: 2147745792 - 4294967296 = -2147221504.
    RunTable({
        { u"Print ScriptEngine, ScriptEngineMajorVersion, TypeName(ScriptEngineMinorVersion)",
            u"VBScript 5 Long" },
        { u"Print vbCrLf = Chr(13) & Chr(10), vbTab = Chr(9), vbYesNo, vbObjectError",
            u"True True 4 -2147221504" },
    });
}

// A leading dot refers to the innermost With. Inside With Out the outer object r has to be named
// in full, and after the inner End With the dot means r again, so .Global sets the expression's
// property.
TEST(VBScriptConformance, WithBlocks)
{
    // The subject must be an object, and a number is refused with 424 even though the block is
    // empty.
    RunTable({
        { u"With Out : .Print \"w\" : .Value = 3 : Print .Value : End With", u"w|3" },
        { u"Set r = New RegExp\nWith r\n.Pattern = \"x\"\nWith Out\n.Print r.Pattern\nEnd With\n.Global = "
          u"True\n"
          u"Print .Global\nEnd With",
            u"x|True" },
        { u"With 5 : End With", u"error 424" },
    });
}

// The error number tells what the parser was waiting for when it met the wrong token, so similar
// mistakes differ: an If left open at the end of the text is 1014, while one closed by End Sub is
// 1012. Moving a check earlier or later in the parser can change these numbers.
TEST(VBScriptConformance, SyntaxErrors)
{
    // A missing operand is 1023 both after "x =" and after "1 +", a line that starts with "=" is
    // 1024, and a token left over after a complete statement is 1025. Loops have their own
    // numbers, 1019 for an open Do and 1018 for an open While. A date literal with month 13 is
    // refused while reading the text, not when the statement runs.
    RunTable({
        { u"If x Then\nPrint 1", u"error 1014" },
        { u"If x Then\nPrint 1\nEnd Sub", u"error 1012" },
        { u"Print (1", u"error 1006" },
        { u"x =", u"error 1023" },
        { u"For i = 1 Print i", u"error 1013" },
        { u"Do\nPrint 1", u"error 1019" },
        { u"x = \"abc", u"error 1033" },
        { u"x = 1 2", u"error 1025" },
        { u"Exit For", u"error 1039" },
        { u"Class C\nPublic x", u"error 1014" },
        { u"Function F\nEnd Sub", u"error 1015" },
        { u"Select Case x\nCase 1\nEnd If", u"error 1022" },
        { u"x = @", u"error 1032" },
        { u"Loop", u"error 1038" },
        { u"Next", u"error 1055" },
        { u"While True\nPrint 1", u"error 1018" },
        { u"With Out\n.Print 1", u"error 1014" },
        { u"Sub A(x, x) : End Sub", u"error 1041" },
        { u"Print 1 +", u"error 1023" },
        { u"x = #13/45/2000#", u"error 1002" },
        { u"Dim 5", u"error 1010" },
        { u"On Error Goto 1", u"error 1002" },
        { u"= 5", u"error 1024" },
    });
}

// Constructs where a reading of the documentation alone goes wrong; each
// answer is what the language's own engine gives.
TEST(VBScriptConformance, LexerAndParserCorners)
{
    // Hex digits end at the first letter that is not one, so &h01or&h02 reads as 1 Or 2 = 3, and
    // "x" &hi is "x" joined to the unset variable hi. Procedures are declared wherever they stand,
    // even in a branch that is never taken, so Late can be called before its block. Property,
    // Default and Explicit are keywords just where the grammar expects them and names elsewhere.
    // In Show (1) + 2 the parentheses start an expression and do not enclose the arguments, so 3
    // is passed.
    RunTable({
        { u"Print 1e-94938484, &h01or&h02, \"x\" &hi", u"0 3 x" },
        { u"Print 2 => 1, 2 =< 1, 2 >< 2, 1 =>1", u"True False False True" },
        { u"If False Then :\nPrint \"after\"", u"after" },
        { u"If True Then\nSub Early : Print \"early\" : End Sub\nEnd If\nEarly : Late\n"
          u"If False Then\nFunction Late : Print \"late\" : End Function\nEnd If",
            u"early|late" },
        { u"For i = 1 To 1 : Sub InLoop : Print \"loop\" : End Sub : Next : InLoop", u"loop" },
        { u"Sub f() Print \"f\" End Sub\nFunction g(x) g = x * 2 End Function\nf : Print g(2)", u"f|4" },
        { u"x = 0\nSub s\nx = 1 End Sub\ns : Print x", u"1" },
        { u"Class C\nPublic x End Class\nSet c = New C : c.x = 2 : Print c.x", u"2" },
        { u"Class C\nProperty Get P : P = 3 End Property\nFunction F() : F = 4 End Function\nEnd Class\n"
          u"Set c = New C : Print c.P, c.F",
            u"3 4" },
        { u"Dim Property, Default, Explicit : Property = 1 : Default = 2 : Explicit = 3 : "
          u"Print Property + Default + Explicit",
            u"6" },
        { u"Sub Explicit(Property, Default) : Print Property & Default : End Sub : Explicit 1, 2", u"12" },
        { u"Function Property(Explicit) : Property = Explicit + 1 : End Function : Print Property(1)", u"2" },
        { u"Class Default\nPublic Property Get Property : Property = \"p\" : End Property\nEnd Class\n"
          u"Set o = New Default : Print o.Property, TypeName(o)",
            u"p Default" },
        { u"For Property = 1 To 2 : Print Property : Next : For Each Explicit In Array(3) : Print Explicit : "
          u"Next",
            u"1|2|3" },
        { u"Class C : Public [rem] : End Class : Set o = New C : o.rem = 7 : Print o.rem", u"7" },
        { u"Class C : Public [rem] : End Class : Set o = New C : With o : .rem = 8 : Print .rem : End With",
            u"8" },
        { u"Sub p(x) : Print x : End Sub : call (((p))) ((3))", u"3" },
        { u"Class C : Sub m : Print \"m\" : End Sub : End Class : Call (New C).m()", u"m" },
        { u"Function f(x) : f = x * 2 : End Function : y = (f)(4) : Print y, ((f))(5)", u"8 10" },
        { u"Dim arr(1) : arr (0) = 2 xor -2 : arr (1) = 1 : Print arr(0), arr(1)", u"-4 1" },
        { u"Sub Show(x) : Print x : End Sub : Show (1) + 2", u"3" },
    });
}

// The minus sign binds tighter than the power on either side: -3^2 is 9, 2 * -3 ^ 2 is 18, and
// -(3^2) is needed for -9. Chained comparisons go from left to right, so "" = true = false first
// gives False and then compares that with False.
TEST(VBScriptConformance, CoercionAndOperatorCorners)
{
    // Comparing a Single with a Double takes place in Single precision, so CSng(0.1) = 0.1 is True
    // in either order and "less than" is False. CByte(True) keeps the low eight bits of -1, which
    // is 255. A hex literal whose value fits 16 bits is an Integer even with a trailing &, so
    // &h10& and &hffFFffFF& are Integers, but &HFFFF& is 65535 and stays a Long. A Case of another
    // kind that cannot match is passed over without an error.
    RunTable({
        { u"Print -3^2, -2^-1, 2^-2, 2 * -3 ^ 2, -(3^2)", u"9 -0.5 0.25 18 -9" },
        { u"Print \"true\" <> true, \"\" = true = false, \"True\" = True", u"True True True" },
        { u"b = True : s = \"True\" : Print b = \"True\", s = True, s = b", u"True True True" },
        { u"Select Case 3 : Case \"test\" : Print \"match\" : Case Else : Print \"else\" : End Select",
            u"else" },
        { u"Select Case 3 : Case \"3\" : Print \"match\" : End Select", u"match" },
        { u"If \"#TRUE#\" Then Print Not \"#FALSE#\", CBool(\"#TRUE#\"), CBool(\"#FALSE#\"), Not \"#TRUE#\"",
            u"True True False False" },
        { u"Print CByte(True), CByte(False), TypeName(Round(True)), Round(True)", u"255 0 Boolean True" },
        { u"Print CSng(0.1) = 0.1, CSng(0.001 * 0.001) = 0.000001, 0.1 = CSng(0.1), CSng(0.1) < 0.1",
            u"True True True False" },
        { u"For x = 1 To \"2\" : Print x : Next : For y = \"1\" To 2 : Print y : Next", u"1|2|1|2" },
        { u"For x = \"3\" To \"1\" Step \"-1\" : Print x : Next", u"3|2|1" },
        { u"Print TypeName(&h10&), &h10&, TypeName(&hffFFffFF&), &hffFFffFF&, TypeName(&HFFFF&), "
          u"TypeName(&hffFFffFF)",
            u"Integer 16 Integer -1 Long Integer" },
    });
}

// Constants are set up before the code runs: one declared in a branch that is never taken still
// has its value, even on a line above the declaration.
TEST(VBScriptConformance, DeclarationAndCallCorners)
{
    // ReDim itself declares a name, so it satisfies Option Explicit at script level and makes a
    // local inside a procedure, but it resizes an outer variable already declared with Dim. Among
    // the conversion functions tried with Call, CStr and CBool are allowed and the numeric and
    // date ones give 458. Randomize has no result to assign, hence 13. A script class named RegExp
    // does not replace the built-in one, as TypeName shows.
    RunTable({
        { u"If False Then Const c = \"str\"\nPrint c", u"str" },
        { u"Print k : If False Then\nConst k = -5\nEnd If", u"-5" },
        { u"Sub S\nIf False Then Const k = 5\nPrint k\nEnd Sub\nS", u"5" },
        { u"Option Explicit\nReDim undeclared(3) : undeclared(3) = 1 : Print UBound(undeclared), "
          u"undeclared(3)",
            u"3 1" },
        { u"Option Explicit\nSub S : ReDim loc(2) : loc(1) = 4 : Print loc(1) : End Sub : S", u"4" },
        { u"Dim g() : Sub S : ReDim g(2) : End Sub : S : Print UBound(g)", u"2" },
        { u"Dim fixedArr(2) : ReDim fixedArr(\"abc\")", u"error 10" },
        { u"Print Len(\"a\", \"b\")", u"error 450" },
        { u"x = Chr()", u"error 450" },
        { u"Call CByte(1)", u"error 458" },
        { u"Call CCur(1)", u"error 458" },
        { u"Call CDate(1)", u"error 458" },
        { u"Call CDbl(1)", u"error 458" },
        { u"Call CLng(1)", u"error 458" },
        { u"Call CInt(1)", u"error 458" },
        { u"Call CSng(1)", u"error 458" },
        { u"Call CStr(1) : Call CBool(1) : Print \"ok\"", u"ok" },
        { u"x = Randomize(0)", u"error 13" },
        { u"Randomize 0 : Call Randomize(1) : Print \"ok\"", u"ok" },
        { u"Class RegExp : End Class : Set r = New RegExp : Print TypeName(r)", u"IRegExp2" },
        { u"Print vbUseSystem, vbMsgBoxHelpButton, vbMsgBoxSetForeground, vbMsgBoxRight, vbMsgBoxRtlReading",
            u"0 16384 65536 524288 1048576" },
    });
}

// Err.Raise fills in just the fields it is given. With nothing set before, source and description
// come from the error number; after an earlier Raise with its own texts, a second Raise with a
// number alone keeps them, until Err.Clear resets them.
TEST(VBScriptConformance, ErrObject)
{
    // Zero and numbers from 65536 up to the failure codes are not valid errors and become 5. A
    // system failure code with a counterpart in the language is translated, so &h8007000E, the
    // platform's out-of-memory code, becomes 7. Codes based on vbObjectError stay as they are:
    // -2147221504 + 1 = -2147221503.
    RunTable({
        { u"On Error Resume Next : x = 1 / 0 : Print Err.Source", u"Microsoft VBScript runtime error" },
        { u"On Error Resume Next : Err.Raise 6 : Print Err.Source", u"Microsoft VBScript runtime error" },
        { u"Sub S(a) : End Sub : On Error Resume Next : S : Print Err.Number, Err.Description",
            u"450 Wrong number of arguments or invalid property assignment" },
        { u"On Error Resume Next : Out.NoSuch : Print Err.Number, Err.Description",
            u"438 Object doesn't support this property or method" },
        { u"On Error Resume Next : Err.Raise 0 : Print Err.Number : Err.Clear : Err.Raise &h10000& : Print "
          u"Err.Number",
            u"5|5" },
        { u"On Error Resume Next : Err.Raise &h8007000E& : Print Err.Number, Err.Description",
            u"7 Out of memory" },
        { u"On Error Resume Next : Err.Raise vbObjectError + 1 : Print Err.Number", u"-2147221503" },
        { u"On Error Resume Next : Err.Raise 1, \"src\", \"desc\", \"file.hlp\", 42 : Print Err.HelpFile, "
          u"Err.HelpContext\n"
          u"Err.Raise 2 : Print Err.Number, Err.Source, Err.Description, Err.HelpFile, Err.HelpContext",
            u"file.hlp 42|2 src desc file.hlp 42" },
        { u"On Error Resume Next : Err.Raise 1, \"src\", \"desc\" : Err.Clear : Err.Raise 9 : Print "
          u"Err.Source, Err.Description",
            u"Microsoft VBScript runtime error Subscript out of range" },
    });
}

// When several arguments are wrong, the error shows which is checked first. Mid("test", -1, Null)
// gives 94, so a Null length is found before the negative start, while Mid(Null, -1, -1) gives 5,
// so bad positions are found before the Null text can make the result Null. Changing the order of
// checks changes what a script sees.
TEST(VBScriptConformance, FunctionLibraryCorners)
{
    // The compare argument takes 0 for binary and 1 for text; the other values tried here are
    // error 5. Rnd(0) in a fresh engine repeats a fixed starting value, so the row can name it
    // exactly. Replace on a regular expression turns a Boolean into its number, hence "b-1b" for
    // True, where CStr would give "True".
    RunTable({
        { u"Print InStr(1, \"a\", \"a\", 2)", u"error 5" },
        { u"Print InStrRev(\"a\", \"a\", 1, 3)", u"error 5" },
        { u"Print Split(\"a\", \",\", -1, 5)(0)", u"error 5" },
        { u"Print Replace(\"a\", \"a\", \"b\", 1, -1, 7)", u"error 5" },
        { u"Print InStr(1, \"aA\", \"A\", vbTextCompare), InStr(1, \"aA\", \"A\", vbBinaryCompare)", u"1 2" },
        { u"Print InStrRev(Null, \"a\")", u"error 94" },
        { u"Print InStrRev(\"abc\", Null)", u"error 94" },
        { u"Print Split(Null)(0)", u"error 94" },
        { u"Print Sgn(Null)", u"error 94" },
        { u"Print Mid(\"test\", \"a\")", u"error 13" },
        { u"Print Mid(\"test\", -1)", u"error 5" },
        { u"Print Mid(\"test\", 1, Null)", u"error 94" },
        { u"Print Mid(\"test\", -1, Null)", u"error 94" },
        { u"Print Mid(Null, -1, -1)", u"error 5" },
        { u"Print Right(Null, -1)", u"error 5" },
        { u"Print Mid(Null, 1, 1), Right(Null, 1)", u"Null Null" },
        { u"Print Join(Null)", u"error 94" },
        { u"Set o = New RegExp : Print Join(o)", u"error 438" },
        { u"Print Join(Array(1, Null))", u"error 13" },
        { u"Dim m(1, 1) : Print Join(m)", u"error 13" },
        { u"Print Weekday(Null, -1)", u"error 5" },
        { u"Print Weekday(Null, Null)", u"error 94" },
        { u"Print Weekday(Null, \"a\")", u"error 13" },
        { u"Print MonthName(\"a\", Null)", u"error 94" },
        { u"Print IsNull(DateAdd(\"q\", 1, Null))", u"True" },
        { u"Print Rnd(0), Rnd(0)", u"0.01953125 0.01953125" },
        { u"Set re = New RegExp : re.Pattern = \"a\" : re.Global = True : Print re.Replace(\"bab\", True), "
          u"re.Replace(\"a\", False), re.Replace(\"a\", 1.5)",
            u"b-1b 0 1.5" },
    });
}

// Text results past the documented cap (2^27 characters) raise "Out of
// memory" before anything is allocated, as arrays past their cap do.
TEST(VBScriptConformance, TextResultsAreCapped)
{
    // 134217729 is one past 2^27. The combined rows pass the cap through a product of small parts:
    // 1024 * 131073 = 134218752, reached by Replace, by joining 1024 long elements and by 1024
    // long separators between 1025 empty ones. In the regular expression row the match at position
    // i inserts the preceding text twice, which adds up to 19999 * 20000 = 399980000 characters. A
    // failed assignment leaves x Empty, so the error must come before the store.
    RunTable({
        { u"Print Len(Space(134217729))", u"error 7" },
        { u"Print Len(String(134217729, \"x\")), Len(String(2, \"x\"))", u"error 7" },
        { u"Print Len(String(2147483647, 65))", u"error 7" },
        { u"Print Len(Replace(Space(1024), \" \", Space(131073)))", u"error 7" },
        { u"Print Len(Replace(Space(1024), \" \", Space(1000))), Len(Replace(\"abc\", \"b\", \"\"))",
            u"1024000 2" },
        { u"ReDim a(1023) : s = Space(131073) : For i = 0 To 1023 : a(i) = s : Next : Print Len(Join(a, "
          u"\"\"))",
            u"error 7" },
        { u"ReDim a(1024) : Print Len(Join(a, Space(131073)))", u"error 7" },
        { u"Set r = New RegExp : r.Global = True : r.Pattern = \".\" : Print Len(r.Replace(Space(20000), "
          u"\"$`$`\"))",
            u"error 7" },
        { u"On Error Resume Next : x = Space(134217729) : Print Err.Number, Err.Description, IsEmpty(x)",
            u"7 Out of memory True" },
    });
}

// A number becomes the same text on every path a script takes: CStr, "&"
// with text on either side, a chain appended to a local and to a global
// variable. The first word is CStr(x).
TEST(VBScriptConformance, NumbersBecomeTheSameTextOnEveryPath)
{
    // Forms prints CStr(x) and then one Boolean that joins the other paths with And, so a single
    // path that differs turns "True" into "False". The locals s and t and the global g are each
    // built by a statement that appends to the variable itself, because such statements may take a
    // separate path to the number's text.
    const QString forms
        = u"Dim g\n"
          u"Sub Forms(x)\n"
          u"  Dim plain, s, t\n"
          u"  plain = CStr(x)\n"
          u"  s = \"<\" : s = s & x & \"|\" & x\n"
          u"  t = \"p\" : t = t & x\n"
          u"  g = \"<\" : g = g & x & \"|\" & x\n"
          u"  Print plain, x & \"\" = plain And \"\" & x = plain And s = \"<\" & plain & \"|\" & "
          u"plain And t = \"p\" & plain And g = s\n"
          u"End Sub\n"_s;
    struct Case {
        // Script source and not a value, so the engine under test decides the subtype by its own
        // literal rules and conversions.
        const char16_t* number;
        const char16_t* text;
    };
    // A Double shows up to 15 significant digits and a Single up to 7, so 2 ^ 53 becomes
    // 9.00719925474099E+15 and CSng(12345678) becomes 1.234568E+07. Up to 15 digits before the
    // point are written out: 1E14 is plain and 1E15 takes an exponent. Among small values, 0.0001
    // is plain and 0.00001 is 1E-05. The rows on both sides of these borders, and of the Integer
    // and Long ranges, guard against one path switching form earlier than another.
    const Case cases[] = {
        { u"0", u"0" },
        { u"-0", u"0" },
        { u"CDbl(-0)", u"0" },
        { u"7", u"7" },
        { u"-7", u"-7" },
        { u"32767", u"32767" },
        { u"-32768", u"-32768" },
        { u"32768", u"32768" },
        { u"2147483647", u"2147483647" },
        { u"CLng(\"-2147483648\")", u"-2147483648" },
        { u"2147483648", u"2147483648" },
        { u"-2147483649", u"-2147483649" },
        { u"2 ^ 31", u"2147483648" },
        { u"2 ^ 53", u"9.00719925474099E+15" },
        { u"123456789012345", u"123456789012345" },
        { u"1234567890123456", u"1.23456789012346E+15" },
        { u"1E14", u"100000000000000" },
        { u"1E15", u"1E+15" },
        { u"1E21", u"1E+21" },
        { u"-1E21", u"-1E+21" },
        { u"1.5E300", u"1.5E+300" },
        { u"0.0001", u"0.0001" },
        { u"0.00001", u"1E-05" },
        { u"1E-7", u"1E-07" },
        { u"-1.5E-7", u"-1.5E-07" },
        { u"0.1 + 0.2", u"0.3" },
        { u"1 / 3", u"0.333333333333333" },
        { u"-2.5", u"-2.5" },
        { u"100.25", u"100.25" },
        { u"4.94065645841247E-324", u"4.94065645841247E-324" },
        { u"1.79769313486231E+308", u"1.79769313486231E+308" },
        { u"CSng(1.1)", u"1.1" },
        { u"CSng(1234567)", u"1234567" },
        { u"CSng(12345678)", u"1.234568E+07" },
        { u"999999999999999", u"999999999999999" },
        { u"-999999999999999", u"-999999999999999" },
        { u"CSng(1) / 3", u"0.3333333" },
        { u"CByte(255)", u"255" },
        { u"CCur(-1.5)", u"-1.5" },
        { u"CCur(0.0001)", u"0.0001" },
    };
    for (const Case& c : cases) {
        const QString number = QString::fromUtf16(c.number);
        // The expression follows the procedure's name as its argument without parentheses, so "2 ^
        // 31" or "1 / 3" is worked out before the call and x receives the result.
        EXPECT_EQ(RunSnippet(forms + u"Forms "_s + number), QString::fromUtf16(c.text) + u" True"_s)
            << qPrintable(number);
    }
}
