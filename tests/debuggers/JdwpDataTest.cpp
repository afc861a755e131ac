/*
 * Checks the parts of the JDWP debugger that work on plain data, without a running VM: error
 * names, ids, packet bytes, the command queue, jdb command text, signatures, frame lists and
 * launch options. Most cases feed a literal input to one function and compare the result.
 * Identifier sizes and the counter of command ids are shared by the whole program, so the tests
 * that depend on them set them back first. Only the last test looks for an installed JDK, and it
 * skips that part when there is none.
 */
#include "debuggers/jdwp/JPDAClassReference.h"
#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDAEventRequests.h"
#include "debuggers/jdwp/JPDALaunchOptions.h"
#include "debuggers/jdwp/JPDASessionCommands.h"
#include "debuggers/jdwp/JPDAStackFrames.h"
#include "debuggers/jdwp/JdbCommandText.h"
#include "debuggers/jdwp/JdwpErrors.h"
#include "debuggers/jdwp/JdwpIds.h"
#include "debuggers/jdwp/JdwpPacket.h"
#include "debuggers/jdwp/JdwpSignatureText.h"
#include "java/JavaTestSupport.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::Bytes;

namespace {

TEST(JdwpErrors, NamesTheProtocolsCodesAndNoOthers)
{
    // The last four rows are numbers without a name, among them gaps between known codes and a
    // negative one. They must come back with the number in the text, not as a neighbour's name.
    const std::pair<int, QString> cases[] = {
        { 0, u"NONE"_s },
        { 35, u"INVALID_SLOT"_s },
        { 101, u"ABSENT_INFORMATION"_s },
        { 115, u"UNATTACHED_THREAD"_s },
        { 512, u"INVALID_COUNT"_s },
        { 15, u"Unknown error 15"_s },
        { 66, u"Unknown error 66"_s },
        { 501, u"Unknown error 501"_s },
        { -1, u"Unknown error -1"_s },
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(GetErrorName(code), name) << code;
}

TEST(JdwpIds, IdentifierTextIsUpperCaseHexInFourByteGroups)
{
    // Each byte gives two digits and leading zeros stay, so 4 bytes make 8 digits and 8 bytes make
    // 16, with nothing between the groups.
    EXPECT_EQ(IdentifierText(Bytes({ 0, 0, 0xAB, 0xCD })), u"0000ABCD"_s);
    EXPECT_EQ(IdentifierText(Bytes({ 0, 0, 0, 0, 0, 0, 0, 0xAB })), u"00000000000000AB"_s);
}

TEST(JdwpIds, AnIdentifierKeepsTheSizeItWasMadeWith)
{
    // The sizes are global, so an earlier test may have left others behind; the default checked
    // below is 8 bytes.
    ResetJdwpIdSizes();
    const CJPDAObjectID before;
    SetJdwpIdSizes(4, 4, 4, 4, 4);
    const CJPDAObjectID after;
    // Set back before the checks on purpose: an id that looked up the current size would now
    // report 8 for both, and the expected 4 would fail.
    ResetJdwpIdSizes();
    EXPECT_EQ(before.GetSize(), 8);
    EXPECT_EQ(after.GetSize(), 4);
    // An id that was never read from a packet counts as null.
    EXPECT_TRUE(before.IsNull());
}

TEST(JdwpPacket, ReadsPastThePacketGiveZeroAndMarkTheReaderFailed)
{
    // The length word promises 5 bytes but only 2 follow. The reader must return nothing rather
    // than the 2 bytes it has.
    const QByteArray packet = Bytes({ 0, 0, 0, 5, 'a', 'b' });
    CJdwpReader shortString(packet, 0);
    EXPECT_TRUE(shortString.StringBytes().isEmpty());
    EXPECT_TRUE(shortString.Failed());

    // As a signed 32-bit number this length is negative, so a check that only asks whether it
    // exceeds the bytes left would let it through.
    const QByteArray huge = Bytes({ 0x80, 0, 0, 0 });
    CJdwpReader negative(huge, 0);
    negative.StringBytes();
    EXPECT_TRUE(negative.Failed());

    // The same bytes read within bounds: four for the number, one for 'a'. That leaves one byte,
    // so the next I32 comes up short, gives 0 and sets the failed mark, which was still clear just
    // before.
    CJdwpReader exact(packet, 0);
    EXPECT_EQ(exact.I32(), 5);
    EXPECT_EQ(exact.U8(), 'a');
    EXPECT_FALSE(exact.Failed());
    EXPECT_EQ(exact.I32(), 0);
    EXPECT_TRUE(exact.Failed());
}

TEST(JdwpPacket, ModifiedUtf8CarriesNulAndSurrogatesBothWays)
{
    // One character for each encoded length: ASCII, an embedded NUL, two-byte and three-byte
    // characters, and one outside the 16-bit range that QString stores as a surrogate pair.
    const QString text = u"a\0b\u00e9\u20ac"_s + QString::fromUcs4(U"\U0001F600");
    const QByteArray encoded = ToModifiedUtf8(text);
    // NUL is written as the two bytes C0 80, so encoded text never holds a zero byte.
    EXPECT_FALSE(encoded.contains('\0'));
    // In order: a, NUL, b, é, €, and the surrogate pair, whose halves take three bytes each where
    // standard UTF-8 would use four for the whole character. The sum is 15.
    EXPECT_EQ(encoded.size(), 1 + 2 + 1 + 2 + 3 + 6);
    EXPECT_EQ(FromModifiedUtf8(encoded), text);
    // A three-byte character cut off after two bytes: each stray byte becomes one replacement
    // character.
    EXPECT_EQ(FromModifiedUtf8(Bytes({ 0xE2, 0x82 })), u"\uFFFD\uFFFD"_s);
}

TEST(JdwpPacket, FramesARequestWithItsLengthAndId)
{
    const CJPDAPacket packet { 1, 7, Bytes({ 9 }) };
    // The length counts the 11 header bytes plus 1 data byte, giving 12. Then come the id 1000000,
    // which is 0x000F4240, a zero flags byte, command set 1, command 7 and the data. Numbers are
    // big-endian.
    EXPECT_EQ(packet.Frame(1000000), Bytes({ 0, 0, 0, 12, 0, 0x0F, 0x42, 0x40, 0, 1, 7, 9 }));
}

// A new connection starts with a hold count of one, so nothing can be taken until LowerHold is
// called once.
TEST(JPDAConnection, HoldsEveryCommandUntilTheVmStartsAndDrainsNewBeforeQueued)
{
    CJPDAConnection connection;
    const platform::CountedRef<CJPDACommand> queued(new CJPDAResumeVMCommand(false));
    const platform::CountedRef<CJPDACommand> first(new CJPDAIDSizesCommand);
    const platform::CountedRef<CJPDACommand> second(new CJPDAVersionVMCommand);
    // Queued before the two new commands are added, yet it must come out after them.
    ASSERT_TRUE(connection.AddQueued(queued.get(), DuplicateTest::Check));
    connection.AddNew(first.get());
    connection.AddNew(second.get());
    const auto always = [] { return true; };
    EXPECT_FALSE(connection.TakeNext(always));
    connection.LowerHold();
    EXPECT_EQ(connection.TakeNext(always).get(), first.get());
    EXPECT_EQ(connection.TakeNext(always).get(), second.get());
    // The predicate decides whether a queued command may go now. A refusal leaves it in the queue,
    // and the next call still gets it.
    EXPECT_FALSE(connection.TakeNext([] { return false; }));
    EXPECT_EQ(connection.TakeNext(always).get(), queued.get());
    // Lowering at zero stays at zero. If the count went to -1, the RaiseHold below would only
    // bring it back to 0 and the command would not be held.
    connection.LowerHold();
    EXPECT_EQ(connection.HoldCount(), 0);
    connection.RaiseHold();
    connection.AddNew(first.get());
    EXPECT_FALSE(connection.TakeNext(always));
}

TEST(JPDAConnection, RefusesASecondQueuedCommandOfTheSameClassWhenAsked)
{
    CJPDAConnection connection;
    const platform::CountedRef<CJPDACommand> first(new CJPDAResumeVMCommand(false));
    // Built with another argument than the first: the duplicate test goes by class alone, so it is
    // refused all the same.
    const platform::CountedRef<CJPDACommand> second(new CJPDAResumeVMCommand(true));
    ASSERT_TRUE(connection.AddQueued(first.get(), DuplicateTest::Check));
    EXPECT_FALSE(connection.DuplicateEvent().IsSet());
    EXPECT_FALSE(connection.AddQueued(second.get(), DuplicateTest::Check));
    EXPECT_TRUE(connection.DuplicateEvent().IsSet());
    // With Skip the test is not made, and the same command that was just refused is accepted.
    EXPECT_TRUE(connection.AddQueued(second.get(), DuplicateTest::Skip));
}

TEST(JPDACommand, IdsOfASessionStartAtOneMillionAndNeverRepeat)
{
    // Other tests draw ids from the same counter, so the exact numbers below hold only after a
    // reset.
    CJPDACommand::ResetRequestIDs();
    const platform::CountedRef<CJPDACommand> first(new CJPDAIDSizesCommand);
    const platform::CountedRef<CJPDACommand> second(new CJPDAIDSizesCommand);
    EXPECT_EQ(first->CommandID(), 1000000);
    EXPECT_EQ(second->CommandID(), 1000001);
}

} // namespace

namespace {

TEST(JPDAClassReference, LineOfCodeIndexGivesTheLineHoldingTheIndex)
{
    CJPDAClassReference owner;
    CJPDAMethod method(owner);
    method.startIndex = 0;
    method.endIndex = 20;
    // Not sorted by code index, as a VM may send it.
    method.lines = { { 12, 5 }, { 0, 3 }, { 5, 4 } };
    const std::pair<qint64, int> cases[]
        = { { 0, 3 }, { 4, 3 }, { 5, 4 }, { 7, 4 }, { 12, 5 }, { 20, 5 }, { 21, -1 }, { -1, -1 } };
    for (const auto& [index, line] : cases)
        EXPECT_EQ(LineOfCodeIndex(method, index), line) << index;
    EXPECT_EQ(CodeIndexOfLine(method, 4), 5);
    EXPECT_FALSE(CodeIndexOfLine(method, 6));
    // Without a line table even an index inside the method has no line.
    method.lines.clear();
    EXPECT_EQ(LineOfCodeIndex(method, 3), -1);
}

TEST(JPDAClassReference, SignaturesAndDottedNamesConvertBothWays)
{
    EXPECT_EQ(SignatureOfClassName(u"a.b.C"_s), u"La/b/C;"_s);
    // Text that is already a signature passes unchanged, so a caller may convert twice.
    EXPECT_EQ(SignatureOfClassName(u"La/b/C;"_s), u"La/b/C;"_s);
    EXPECT_EQ(ClassNameOfSignature(u"La/b/C$D;"_s), u"a.b.C$D"_s);
    // An array signature has no dotted class name and comes back as it was.
    EXPECT_EQ(ClassNameOfSignature(u"[I"_s), u"[I"_s);
}

// The command the text queued, once the VM has started.
platform::CountedRef<CJPDACommand> Queued(const QString& text)
{
    // Each call gets a connection of its own, so no earlier command can count as a duplicate. The
    // result is null when the text was not accepted.
    CJPDAConnection connection;
    connection.LowerHold();
    if (!QueueJdbCommand(connection, text))
        return {};
    // The counted reference keeps the command alive after the local connection is destroyed on
    // return.
    return connection.TakeNext([] { return true; });
}

// False as well when nothing was queued, because the cast of a null pointer is null. A method
// breakpoint is matched with line -1, a line breakpoint with an empty method name.
bool QueuedBreakpoint(const QString& text, const QString& className, int line, const QString& method = {})
{
    const platform::CountedRef<CJPDACommand> command = Queued(text);
    auto* breakpoint = dynamic_cast<CJPDABreakpointCommand*>(command.get());
    return breakpoint && breakpoint->Matches(className, line, method);
}

TEST(JdbCommandText, TranslatesJdbCommandsByTheirStart)
{
    EXPECT_TRUE(QueuedBreakpoint(u"stop at Foo:12\n"_s, u"Foo"_s, 12));
    // Spaces around the class name are dropped.
    EXPECT_TRUE(QueuedBreakpoint(u"stop at  Foo :12\n"_s, u"Foo"_s, 12));
    // The last dot separates the method: "a.b.C.main" becomes class a.b.C and method main.
    EXPECT_TRUE(QueuedBreakpoint(u"stop in a.b.C.main\n"_s, u"a.b.C"_s, -1, u"main"_s));
    EXPECT_FALSE(QueuedBreakpoint(u"stop in a.b.C.main\n"_s, u"a.b.C"_s, -1, u"other"_s));
    // "stepper" is accepted as a step because only the start of the text is compared.
    const std::pair<QString, QString> classes[] = {
        { u"run\n"_s, u"CJPDAResumeVMCommand"_s },
        { u"cont\n"_s, u"CJPDAResumeVMCommand"_s },
        { u"step up\n"_s, u"CJPDAStepCommand"_s },
        { u"stepper\n"_s, u"CJPDAStepCommand"_s },
        { u"next\n"_s, u"CJPDAStepCommand"_s },
        { u"clear Foo:12\n"_s, u"CJPDAClearBreakpointCommand"_s },
    };
    for (const auto& [text, className] : classes) {
        const platform::CountedRef<CJPDACommand> command = Queued(text);
        // Ends the test here if nothing was queued, since the next line uses the command.
        ASSERT_TRUE(command) << text.toStdString();
        EXPECT_EQ(command->GetClassName(), className) << text.toStdString();
    }
    // A line breakpoint without a line, a method breakpoint without a class and a command that is
    // not translated all queue nothing.
    for (const QString& text : { u"stop at Foo\n"_s, u"stop in main\n"_s, u"where\n"_s })
        EXPECT_FALSE(Queued(text)) << text.toStdString();
}

TEST(JdbCommandText, ASecondContWhileTheFirstIsQueuedIsDropped)
{
    CJPDAConnection connection;
    connection.LowerHold();
    ASSERT_TRUE(QueueJdbCommand(connection, u"cont\n"_s));
    // Still returns true, because the text was understood; only the event and the single command
    // taken below show that it was dropped.
    ASSERT_TRUE(QueueJdbCommand(connection, u"cont\n"_s));
    EXPECT_TRUE(connection.DuplicateEvent().IsSet());
    EXPECT_TRUE(connection.TakeNext([] { return true; }));
    EXPECT_FALSE(connection.TakeNext([] { return true; }));
}

} // namespace

namespace {

TEST(JdwpSignatureText, NamesTypesAndMethodSignaturesTheJavaWay)
{
    // Two array marks give two pairs of brackets after the element name. "IJ" shows that names are
    // appended one after another with nothing between them, and a lone "s" stands for String.
    const std::pair<QString, QString> types[] = {
        { u"[[Ljava/lang/String;"_s, u"java.lang.String[][]"_s },
        { u"s"_s, u"java.lang.String"_s },
        { u"IJ"_s, u"intlong"_s },
        { u"[Z"_s, u"boolean[]"_s },
    };
    for (const auto& [signature, name] : types) {
        QString out;
        TypeNameOfSignature(signature, out);
        EXPECT_EQ(out, name) << signature.toStdString();
    }
    QString out;
    // The return value tells the two apart: true for an object class, false for an array of int.
    EXPECT_TRUE(TypeNameOfSignature(u"Ljava/lang/Object;"_s, out));
    EXPECT_FALSE(TypeNameOfSignature(u"[I"_s, out));
    // A void return type is left out, while any other follows the closing bracket directly, as in
    // the next line.
    EXPECT_EQ(MethodSignatureText(u"(I[Ljava/lang/String;)V"_s), u"(int, java.lang.String[])"_s);
    EXPECT_EQ(MethodSignatureText(u"(J)Ljava/lang/Object;"_s), u"(long)java.lang.Object"_s);
    EXPECT_EQ(MethodDisplayName(u"run"_s, u"()V"_s), u"run()"_s);
}

// Builds a frame whose ids are all zero but for the last byte. It needs 8-byte class and method
// ids, since the packet holds exactly 16 bytes; the test below resets the sizes for that reason.
std::unique_ptr<CJPDAFrame> FrameIn(int classByte, int methodByte, int index)
{
    auto frame = std::make_unique<CJPDAFrame>();
    QByteArray classBytes(8, '\0');
    classBytes[7] = char(classByte);
    QByteArray methodBytes(8, '\0');
    methodBytes[7] = char(methodByte);
    QByteArray packet = classBytes + methodBytes;
    CJdwpReader reader(packet, 0);
    // The reader moves on with each read, so the class id has to be read before the method id, in
    // the order they were joined.
    frame->location.classID.ReadFrom(reader);
    frame->location.methodID.ReadFrom(reader);
    frame->location.index = quint64(index);
    return frame;
}

TEST(JPDAFrameList, AStopInTheSameOuterFramesKeepsTheirRecords)
{
    ResetJdwpIdSizes();
    CJPDAFrameList list;
    std::vector<std::unique_ptr<CJPDAFrame>> first;
    // Position 0 is the innermost frame, so main comes last.
    first.push_back(FrameIn(2, 2, 5)); // inner
    first.push_back(FrameIn(1, 1, 9)); // main
    list.Merge(std::move(first));
    // Kept to compare addresses: the test is about the record itself surviving, not an equal copy
    // of it.
    const CJPDAFrame* outer = list.frames[1].get();
    std::vector<std::unique_ptr<CJPDAFrame>> second;
    second.push_back(FrameIn(3, 3, 1));
    second.push_back(FrameIn(1, 1, 12));
    // Main matches by class and method although its index moved from 9 to 12, so its record stays
    // and takes the new index. The inner frame is another method and is replaced.
    list.Merge(std::move(second));
    ASSERT_EQ(list.frames.size(), 2u);
    EXPECT_EQ(list.frames[1].get(), outer);
    EXPECT_EQ(outer->location.index, 12u);
    EXPECT_EQ(list.frames[0]->location.index, 1u);
    std::vector<std::unique_ptr<CJPDAFrame>> third;
    third.push_back(FrameIn(1, 1, 14));
    // Now main is the only frame and moves from position 1 to 0, yet keeps its record: frames are
    // matched from the outer end, not by position.
    list.Merge(std::move(third));
    ASSERT_EQ(list.frames.size(), 1u);
    EXPECT_EQ(list.frames[0].get(), outer);
}

} // namespace

namespace {

TEST(JPDALaunchOptions, ReadsTransportDirectionAndAddressFromTheAgentOptions)
{
    // With server=y the VM waits for a connection, so the debugger is the side that connects.
    const CJPDALaunchOptions connect = CJPDALaunchOptions::Parse(
        u"-agentlib:jdwp=transport=dt_socket,server=y,suspend=y,address=myhost:9000"_s, u"/jdk/bin/java"_s,
        u"java Hello"_s);
    EXPECT_EQ(connect.transport, u"dt_socket"_s);
    EXPECT_FALSE(connect.listen);
    EXPECT_EQ(connect.host, u"myhost"_s);
    EXPECT_EQ(connect.port, 9000);

    // Without server=y the roles swap and the debugger listens. The agent prefix may be missing,
    // and an address without a colon is a port alone.
    const CJPDALaunchOptions listen = CJPDALaunchOptions::Parse(
        u"transport=dt_socket,address=9000"_s, u"/jdk/bin/java"_s, u"java Hello"_s);
    EXPECT_TRUE(listen.listen);
    EXPECT_TRUE(listen.host.isEmpty());
    EXPECT_EQ(listen.port, 9000);
}

TEST(JPDALaunchOptions, RunsJavaBesideJdbWithTheOptionsAndTheProgramsArguments)
{
    const QString options = u"transport=dt_socket,server=y,address=8000"_s;
    // The first word, quoted or not, gives way to the quoted java path. One space follows the
    // options and the rest keeps its own leading space, hence two before the arguments but only
    // one after a bare "jdb".
    const std::pair<QString, QString> cases[] = {
        { u"jdb -classpath . Hello"_s, u"\"/opt/my jdk/bin/java\" "_s + options + u"  -classpath . Hello"_s },
        { u"\"/opt/my jdk/bin/jdb\" Hello"_s, u"\"/opt/my jdk/bin/java\" "_s + options + u"  Hello"_s },
        { u"jdb"_s, u"\"/opt/my jdk/bin/java\" "_s + options + u" "_s },
    };
    for (const auto& [commandLine, expected] : cases) {
        // The java path comes from the second argument, not from the command line, so a bare "jdb"
        // still gives the full path.
        const CJPDALaunchOptions launch
            = CJPDALaunchOptions::Parse(options, u"/opt/my jdk/bin/jdb"_s, commandLine);
        EXPECT_EQ(launch.executable, u"/opt/my jdk/bin/java"_s);
        EXPECT_EQ(launch.commandLine, expected) << commandLine.toStdString();
    }
}

TEST(JPDALaunchOptions, FindsTheTransportLibraryOfTheInstalledJdk)
{
    // Worked out from the text of the path alone: up from bin to lib, then the transport's name
    // between "lib" and ".so". No such file has to exist.
    EXPECT_EQ(TransportLibraryPath(u"/usr/lib/jvm/x/bin/jdb"_s, u"dt_socket"_s),
        u"/usr/lib/jvm/x/lib/libdt_socket.so"_s);
    const QString jdb = javatest::JdkTool(u"jdb"_s);
    if (jdb.isEmpty())
        GTEST_SKIP() << "no JDK";
    EXPECT_TRUE(QFileInfo::exists(TransportLibraryPath(jdb, u"dt_socket"_s)));
    // A path is built for an unknown transport too, so a caller has to check that the file is
    // there.
    EXPECT_FALSE(QFileInfo::exists(TransportLibraryPath(jdb, u"dt_nothing"_s)));
}

} // namespace
