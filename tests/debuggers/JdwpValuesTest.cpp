/*
 * Checks how values read from a debugged Java VM over JDWP are fetched and turned into text. The
 * fixture tests launch a small Java program, stop it at a breakpoint and hand one piece of work to
 * the connection's thread, which reads locals, fields, arrays or strings. What comes back to the
 * test is plain text, compared with literals, and the program is then run to its end. The tests
 * without a fixture need no VM: they feed literal tags, bits, signatures and code ranges to the
 * functions that format values and lay out variables.
 */
#include "JdwpTestSupport.h"
#include "debuggers/jdwp/JPDAClassCommands.h"
#include "debuggers/jdwp/JPDAClassReference.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDAStackFrames.h"
#include "debuggers/jdwp/JPDATypeLoaders.h"
#include "debuggers/jdwp/JPDAValues.h"
#include "debuggers/jdwp/JdwpDumpText.h"
#include "support/TestSupport.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using jdwptest::OnConnectionThread;

namespace {

// Has to equal the repeat count of `huge` in ValuesSource, which is written out there; change both
// together.
constexpr int HugeStringLength = 10 * 1024 * 1024;
// Has to equal the length of `big` in ValuesSource. The last page and the read past the end are
// computed from it.
constexpr int BigArrayLength = 1000000;

// Tests find their breakpoint lines by searching this text, so lines may be added, but a searched
// fragment has to stay at its first occurrence. The locals cover edge cases: `wide` needs more
// than 32 bits, `small` is a negative byte, and `self.next` points back to its own object.
const QString ValuesSource = uR"java(public class Values {
    static int counter = 7;
    static String label = "static text";
    int number = 42;
    String name = "values";
    Values next;
    public String toString() { return "Values(" + number + ")"; }
    public static void main(String[] args) {
        Values self = new Values();
        self.next = self;
        int[] big = new int[1000000];
        for (int i = 0; i < big.length; i++) big[i] = i;
        char[] letters = "abc".toCharArray();
        String huge = "x".repeat(10 * 1024 * 1024);
        long wide = (1L << 32) + 2;
        double ratio = 0.5;
        byte small = (byte) 0x80;
        boolean flag = true;
        Object nothing = null;
        Bare.run(3, 4L, "p");
        self.stop(5);
    }
    void stop(int arg) {
        int local = arg + 1;
        System.out.println(local);
    }
}
)java"_s;

// Compiled without any debugging information.
const QString BareSource = uR"java(public class Bare {
    static void run(int a, long b, String c) { System.out.println(a); }
}
)java"_s;

int LineOf(const QString& marker)
{
    return int(ValuesSource.left(ValuesSource.indexOf(marker)).count(u'\n')) + 1;
}

// What a frame shows: each in-scope variable's name with its value text, a
// string's text in quotes.
using FrameTexts = QMap<QString, QString>;

// Fixture for the tests that need a live VM. The static helpers take the session and are meant to
// run inside OnSession.
class JdwpValues : public jdwptest::CDebuggeeSessionTest {
protected:
    // Values.java is in the group that keeps its variable tables, Bare.java in the one without;
    // the last argument is the class that is run.
    JdwpValues()
        : CDebuggeeSessionTest(
            { { u"Values.java"_s, ValuesSource } }, { { u"Bare.java"_s, BareSource } }, u"Values"_s)
    {
    }

    // Every stop here is read with its frames resolved to their methods.
    void ExpectStop(const QStringList& commands, const QString& stop)
    {
        CDebuggeeSessionTest::ExpectStop(commands, stop);
        // A fatal assertion in the base call returns from that call alone, so its failure has to
        // be looked up here before frames are asked for. TopFrame and VariablesInScope rely on the
        // methods that Frames resolves.
        if (!HasFatalFailure())
            Frames();
    }

    // T has to be named at the call, since it cannot be deduced from a lambda. Return copies such
    // as text, not pointers into the session. Callers turn an empty result into an empty list or
    // map, which then fails the comparison.
    template <class T> std::optional<T> OnSession(std::function<T(CJPDASession&)> work)
    {
        return OnConnectionThread<T>(m_session.Connection(), std::move(work));
    }

    // The innermost frame of the stop, with its method.
    static CJPDAFrame& TopFrame(CJPDASession& session)
    {
        // Needs a stopped thread with at least one frame; neither is checked here.
        return *session.ThreadFrames(session.CurrentThread()).frames.front();
    }

    // The pointers lead into the method's own variable table and hold as long as that table is
    // left unchanged.
    static std::vector<const CJPDAVariable*> VariablesInScope(CJPDASession& session)
    {
        CJPDAFrame& frame = TopFrame(session);
        LoadVariableTable(session, *frame.method);
        std::vector<const CJPDAVariable*> inScope;
        for (const CJPDAVariable& variable : frame.method->variables) {
            // Scope is judged by the frame's current code index, so the same method gives
            // different lists at different stops.
            if (IsVariableInScope(variable, qint64(frame.location.index)))
                inScope.push_back(&variable);
        }
        return inScope;
    }

    // A null string has no object to read and falls through to ValueText. A string whose text
    // cannot be read shows as "?" in quotes, so it stands out in a comparison.
    static QString Shown(CJPDASession& session, const CJPDAValue& value)
    {
        if (value.IsString() && !value.IsNullReference())
            return u"\""_s + StringValue(session, value.objectID).value_or(u"?"_s) + u"\""_s;
        return ValueText(value);
    }

    static FrameTexts TopFrameTexts(CJPDASession& session)
    {
        const auto variables = VariablesInScope(session);
        // One request covers all the variables; the value at an index belongs to the variable at
        // the same index.
        const auto values
            = FrameValues(session, session.CurrentThread(), TopFrame(session).frameID, variables);
        FrameTexts texts;
        // A failed read leaves the map empty. The map sorts by name, so the expected keys are
        // alphabetical and not in slot order.
        for (size_t i = 0; values && i < variables.size(); ++i)
            texts[variables[i]->name] = Shown(session, (*values)[i]);
        return texts;
    }

    // The frame's value of the named variable.
    static CJPDAValue Local(CJPDASession& session, const QString& name)
    {
        for (const CJPDAVariable* variable : VariablesInScope(session)) {
            if (variable->name == name) {
                const auto values
                    = FrameValues(session, session.CurrentThread(), TopFrame(session).frameID, { variable });
                return values && !values->empty() ? values->front() : CJPDAValue();
            }
        }
        // A name that is not in scope and a failed read both give a default value; callers notice
        // it by the wrong text it leads to.
        return {};
    }

    // A single cont has to reach the end, so no breakpoint may still be waiting to be hit.
    void ExpectRunToEnd() { ExpectVmDeath({ u"cont"_s }); }
};

TEST_F(JdwpValues, LocalsShowTheirValueTextsAndOnlyTheVariablesInScope)
{
    const int callLine = LineOf(u"Bare.run(3"_s);
    ExpectStop({ u"stop at Values:%1"_s.arg(callLine), u"run"_s }, u"Values:%1"_s.arg(callLine));
    const auto texts = OnSession<FrameTexts>(TopFrameTexts);
    // Stops the test here, since the lines below dereference the result.
    ASSERT_TRUE(texts);
    // The loop's counter went out of scope with the loop.
    EXPECT_EQ(texts->keys(),
        QStringList({ u"args"_s, u"big"_s, u"flag"_s, u"huge"_s, u"letters"_s, u"nothing"_s, u"ratio"_s,
            u"self"_s, u"small"_s, u"wide"_s }));
    // 2^32 + 2: reading just the low 32 bits would show 2.
    EXPECT_EQ(texts->value(u"wide"_s), u"4294967298"_s);
    EXPECT_EQ(texts->value(u"ratio"_s), u"5.000000e-01"_s);
    // The byte 0x80 is -128; sign extension to 32 bits gives 0xffffff80, while the character after
    // the dash comes from the low byte alone.
    EXPECT_EQ(texts->value(u"small"_s), u"0xffffff80 - "_s + QChar(0x80));
    EXPECT_EQ(texts->value(u"flag"_s), u"true"_s);
    EXPECT_EQ(texts->value(u"big"_s), u"[...]"_s);
    EXPECT_EQ(texts->value(u"self"_s), u"{...}"_s);
    // Null shows the same braces as a live object such as `self`.
    EXPECT_EQ(texts->value(u"nothing"_s), u"{...}"_s);
    ExpectRunToEnd();
}

TEST_F(JdwpValues, ObjectsShowTheirFieldsStaticsAndToStringAndMayReferToThemselves)
{
    const int callLine = LineOf(u"Bare.run(3"_s);
    ExpectStop({ u"stop at Values:%1"_s.arg(callLine), u"run"_s }, u"Values:%1"_s.arg(callLine));
    const auto shown = OnSession<QStringList>([](CJPDASession& session) {
        const CJPDAValue self = Local(session, u"self"_s);
        CJPDAClassReference* type = ObjectClass(session, self.objectID);
        if (!type)
            return QStringList { u"no class"_s };
        LoadFields(session, *type);
        QStringList lines { type->name };
        const auto fields = type->Fields(CJPDAClassReference::FieldKind::Instance);
        // Values come back in the order of the fields passed in, so one index serves both lists.
        const auto values = ObjectValues(session, self.objectID, fields);
        for (size_t i = 0; values && i < fields.size(); ++i) {
            const CJPDAValue& value = (*values)[i];
            // Compares object IDs, because the plain text {...} would fit every other object as
            // well.
            const bool itself = value.tag == JdwpTag::Object && value.objectID.Equals(self.objectID);
            lines << fields[i]->name + u" = "_s + (itself ? u"itself"_s : Shown(session, value));
        }
        const auto statics = type->Fields(CJPDAClassReference::FieldKind::Static);
        const std::vector<CJPDAValue>& staticValues = StaticValues(session, *type);
        // Bounded by both sizes, so a short or empty list of values drops lines and fails the
        // comparison instead of reading past the end.
        for (size_t i = 0; i < statics.size() && i < staticValues.size(); ++i)
            lines << u"static "_s + statics[i]->name + u" = "_s + Shown(session, staticValues[i]);
        // Runs the class's own toString in the debuggee on the stopped thread; "Values(42)" proves
        // the override ran with the field's value.
        lines << InvokeToString(session, self.objectID, session.CurrentThread()).value_or(u"no toString"_s);
        lines << ThreadName(session, session.CurrentThread()).value_or(u"?"_s);
        const auto group = ThreadGroupOf(session, session.CurrentThread());
        lines << (group ? ThreadGroupName(session, *group).value_or(u"?"_s) : u"no group"_s);
        lines << (HasFields(session, *type) ? u"has fields"_s : u"no fields"_s);
        return lines;
    });
    // The first "main" is the thread's name, the second its group's.
    EXPECT_EQ(shown.value_or(QStringList()),
        QStringList({ u"Values"_s, u"number = 42"_s, u"name = \"values\""_s, u"next = itself"_s,
            u"static counter = 7"_s, u"static label = \"static text\""_s, u"Values(42)"_s, u"main"_s,
            u"main"_s, u"has fields"_s }));
    ExpectRunToEnd();
}

TEST_F(JdwpValues, ArraysAreReadAPageAtATimeAndLongStringsWhole)
{
    const int callLine = LineOf(u"Bare.run(3"_s);
    ExpectStop({ u"stop at Values:%1"_s.arg(callLine), u"run"_s }, u"Values:%1"_s.arg(callLine));
    const auto shown = OnSession<QStringList>([](CJPDASession& session) {
        const CJPDAValue big = Local(session, u"big"_s);
        QStringList lines { QString::number(ArrayLength(session, big.objectID).value_or(-1)) };
        // Starts at 999997 and asks for three. Each element equals its index, so the page must
        // read 999997 to 999999, or 0xf423d to 0xf423f.
        const auto page = ArrayValues(session, big.objectID, BigArrayLength - 3, 3);
        for (const CJPDAValue& element : page.value_or(std::vector<CJPDAValue>()))
            lines << ArrayElementText(element);
        // Past the end the VM refuses; nothing is made up.
        lines << (ArrayValues(session, big.objectID, BigArrayLength - 1, 2) ? u"read"_s : u"refused"_s);
        const auto letters = ArrayValues(session, Local(session, u"letters"_s).objectID, 0, 3);
        for (const CJPDAValue& element : letters.value_or(std::vector<CJPDAValue>()))
            lines << ArrayElementText(element);
        const QString huge = StringValue(session, Local(session, u"huge"_s).objectID).value_or(QString());
        // The length shows that nothing was cut off, the count of x that the content arrived
        // intact.
        lines << QString::number(huge.size()) << QString::number(huge.count(u'x'));
        return lines;
    });
    EXPECT_EQ(shown.value_or(QStringList()),
        QStringList({ u"1000000"_s, u"0x   f423d - 999997"_s, u"0x   f423e - 999998"_s,
            u"0x   f423f - 999999"_s, u"refused"_s, u"0x61 - a"_s, u"0x62 - b"_s, u"0x63 - c"_s,
            QString::number(HugeStringLength), QString::number(HugeStringLength) }));
    // The refused read has to be reported too; either JDWP error name will do.
    EXPECT_TRUE(m_session.Messages().contains(u"INVALID_LENGTH"_s)
        || m_session.Messages().contains(u"INVALID_INDEX"_s))
        << m_session.Messages().toStdString();
    ExpectRunToEnd();
}

TEST_F(JdwpValues, AMethodWithoutVariableTableShowsThisAndNumberedParameters)
{
    // Bare has no line table either: the stop reports no line.
    ExpectStop({ u"stop in Bare.run"_s, u"run"_s }, u"Bare:-1"_s);
    const auto bare = OnSession<FrameTexts>(TopFrameTexts);
    // In a static method the numbers start at 0, with no `this` before them. They count
    // parameters, not slots: the long takes two slots, yet the string after it is param 2.
    EXPECT_EQ(bare.value_or(FrameTexts()),
        FrameTexts({ { u"param 0"_s, u"3"_s }, { u"param 1"_s, u"4"_s }, { u"param 2"_s, u"\"p\""_s } }));
    const int printLine = LineOf(u"System.out.println(local)"_s);
    ExpectStop({ u"stop at Values:%1"_s.arg(printLine), u"cont"_s }, u"Values:%1"_s.arg(printLine));
    const auto stop = OnSession<QStringList>([](CJPDASession& session) {
        const FrameTexts texts = TopFrameTexts(session);
        // Gets `this` in two ways, from the frame itself and through the variable table; both must
        // give the same object ID.
        const auto self = FrameThisObject(session, session.CurrentThread(), TopFrame(session).frameID);
        const CJPDAValue viaTable = Local(session, u"this"_s);
        return QStringList { texts.keys().join(u","_s), texts.value(u"local"_s),
            self && self->objectID.Equals(viaTable.objectID) ? u"same this"_s : u"other this"_s };
    });
    // stop(5) has already stored local = 5 + 1 when the print line is reached.
    EXPECT_EQ(stop.value_or(QStringList()), QStringList({ u"arg,local,this"_s, u"6"_s, u"same this"_s }));
    ExpectRunToEnd();
}

TEST(JdwpValueText, ShowsEachKindAsTheDebuggerPrintsIt)
{
    // The tag is the JDWP type letter and the bits are the raw value as read; elementText is the
    // longer form used for array elements.
    struct Case {
        char tag;
        quint64 bits;
        QString text;
        QString elementText;
    };
    // Floating-point bits are IEEE patterns: 0x3F800000 is 1.0f. As an element, a long prints its
    // high and low 32-bit words, each padded to eight places, so 2^32 + 2 gives 1 and 2.
    const QList<Case> cases {
        { 'F', 0x3F800000, u"1.000000"_s, u"1.000000"_s },
        { 'S', quint64(-1), u"-1"_s, u"0xffff - -1"_s },
        { 'C', 'A', u"0x41 - A"_s, u"0x41 - A"_s },
        { 'J', (quint64(1) << 32) + 2, u"4294967298"_s, u"0x       1       2 - 4294967298"_s },
        { 'I', 10, u"10"_s, u"0x       a - 10"_s },
        { 'Z', 0, u"false"_s, u"false"_s },
        { 'D', 0x4000000000000000, u"2.000000e+00"_s, u"2.000000e+00"_s },
    };
    for (const Case& entry : cases) {
        CJPDAValue value;
        value.tag = entry.tag;
        value.bits = entry.bits;
        EXPECT_EQ(ValueText(value), entry.text) << entry.tag;
        EXPECT_EQ(ArrayElementText(value), entry.elementText) << entry.tag;
    }
    CJPDAValue array;
    array.tag = '[';
    EXPECT_EQ(ValueText(array), u"[...]"_s);
    CJPDAValue thread;
    thread.tag = 't';
    EXPECT_EQ(ValueText(thread), u"{...}"_s);
}

TEST(ToStringDumpText, LaysOutNestedBracketsOneElementALine)
{
    // An opening bracket indents by one tab and a closing one takes it back. The space after a
    // comma in the input is kept, hence the line holding a lone space before the inner bracket and
    // the " c" after its tabs.
    EXPECT_EQ(ToStringDumpText(u"Head"_s, u"[a, [b, c], d]"_s),
        u"Head\r\n\r\n[\r\n\ta,\r\n\t \r\n\t[\r\n\t\tb,\r\n\t\t c,\r\n\t]\r\n\t d,\r\n]\r\n"_s);
    // Text without brackets is not split at its commas and gets no blank line after the heading.
    EXPECT_EQ(ToStringDumpText(u"Head"_s, u"plain, text"_s), u"Head\r\nplain, text\r\n"_s);
    // Closers without openers never take the level below the margin.
    EXPECT_EQ(ToStringDumpText(u"H"_s, u"[x]]]"_s), u"H\r\n\r\n[\r\n\tx,\r\n]\r\n]\r\n]\r\n"_s);
}

TEST(JdwpVariables, ParametersTakeSlotsByTheirWidthAndNumbersByThis)
{
    // `this` takes slot 0, the long slots 1 and 2, the array 3, the string 4 and the double starts
    // at 5. With `this` at the front, the parameter numbers start at 1.
    const auto instance = SignatureVariables(u"(J[ILjava/lang/String;D)V"_s, false, u"LA;"_s);
    QStringList shown;
    for (const CJPDAVariable& variable : instance)
        shown << u"%1 %2 %3"_s.arg(variable.name, variable.signature).arg(variable.slot);
    EXPECT_EQ(shown,
        QStringList({ u"this LA; 0"_s, u"param 1 J 1"_s, u"param 2 [I 3"_s, u"param 3 Ljava/lang/String; 4"_s,
            u"param 4 D 5"_s }));
    const auto statics = SignatureVariables(u"()V"_s, true, u"LA;"_s);
    EXPECT_TRUE(statics.empty());
    // Starts at code index 10 and covers 5, so the range is 10 to 14: the end, 15, is already
    // outside.
    const CJPDAVariable scoped { 10, u"v"_s, u"I"_s, 5, 0 };
    EXPECT_TRUE(IsVariableInScope(scoped, 10));
    EXPECT_TRUE(IsVariableInScope(scoped, 14));
    EXPECT_FALSE(IsVariableInScope(scoped, 15));
    EXPECT_FALSE(IsVariableInScope(scoped, 9));
}

} // namespace
