#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDASessionCommands.h"
#include "debuggers/jdwp/JdwpErrors.h"
#include "debuggers/jdwp/JdwpIds.h"
#include "debuggers/jdwp/JdwpPacket.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::Bytes;

namespace {

TEST(JdwpErrors, NamesTheProtocolsCodesAndNoOthers)
{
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
    EXPECT_EQ(IdentifierText(Bytes({ 0, 0, 0xAB, 0xCD })), u"0000ABCD"_s);
    EXPECT_EQ(IdentifierText(Bytes({ 0, 0, 0, 0, 0, 0, 0, 0xAB })), u"00000000000000AB"_s);
}

TEST(JdwpIds, AnIdentifierKeepsTheSizeItWasMadeWith)
{
    ResetJdwpIdSizes();
    const CJPDAObjectID before;
    SetJdwpIdSizes(4, 4, 4, 4, 4);
    const CJPDAObjectID after;
    ResetJdwpIdSizes();
    EXPECT_EQ(before.GetSize(), 8);
    EXPECT_EQ(after.GetSize(), 4);
    EXPECT_TRUE(before.IsNull());
}

TEST(JdwpPacket, ReadsPastThePacketGiveZeroAndMarkTheReaderFailed)
{
    const QByteArray packet = Bytes({ 0, 0, 0, 5, 'a', 'b' });
    CJdwpReader shortString(packet, 0);
    EXPECT_TRUE(shortString.StringBytes().isEmpty());
    EXPECT_TRUE(shortString.Failed());

    const QByteArray huge = Bytes({ 0x80, 0, 0, 0 });
    CJdwpReader negative(huge, 0);
    negative.StringBytes();
    EXPECT_TRUE(negative.Failed());

    CJdwpReader exact(packet, 0);
    EXPECT_EQ(exact.I32(), 5);
    EXPECT_EQ(exact.U8(), 'a');
    EXPECT_FALSE(exact.Failed());
    EXPECT_EQ(exact.I32(), 0);
    EXPECT_TRUE(exact.Failed());
}

TEST(JdwpPacket, ModifiedUtf8CarriesNulAndSurrogatesBothWays)
{
    const QString text = u"a\0b\u00e9\u20ac"_s + QString::fromUcs4(U"\U0001F600");
    const QByteArray encoded = ToModifiedUtf8(text);
    EXPECT_FALSE(encoded.contains('\0'));
    EXPECT_EQ(encoded.size(), 1 + 2 + 1 + 2 + 3 + 6);
    EXPECT_EQ(FromModifiedUtf8(encoded), text);
    EXPECT_EQ(FromModifiedUtf8(Bytes({ 0xE2, 0x82 })), u"\uFFFD\uFFFD"_s);
}

TEST(JdwpPacket, FramesARequestWithItsLengthAndId)
{
    const CJPDAPacket packet { 1, 7, Bytes({ 9 }) };
    EXPECT_EQ(packet.Frame(1000000), Bytes({ 0, 0, 0, 12, 0, 0x0F, 0x42, 0x40, 0, 1, 7, 9 }));
}

TEST(JPDAConnection, HoldsEveryCommandUntilTheVmStartsAndDrainsNewBeforeQueued)
{
    CJPDAConnection connection;
    const CJPDARef<CJPDACommand> queued(new CJPDAResumeVMCommand(false));
    const CJPDARef<CJPDACommand> first(new CJPDAIDSizesCommand);
    const CJPDARef<CJPDACommand> second(new CJPDAVersionVMCommand);
    ASSERT_TRUE(connection.AddQueued(queued.get(), DuplicateTest::Check));
    connection.AddNew(first.get());
    connection.AddNew(second.get());
    const auto always = [] { return true; };
    EXPECT_FALSE(connection.TakeNext(always));
    connection.LowerHold();
    EXPECT_EQ(connection.TakeNext(always).get(), first.get());
    EXPECT_EQ(connection.TakeNext(always).get(), second.get());
    EXPECT_FALSE(connection.TakeNext([] { return false; }));
    EXPECT_EQ(connection.TakeNext(always).get(), queued.get());
    connection.LowerHold();
    EXPECT_EQ(connection.HoldCount(), 0);
    connection.RaiseHold();
    connection.AddNew(first.get());
    EXPECT_FALSE(connection.TakeNext(always));
}

TEST(JPDAConnection, RefusesASecondQueuedCommandOfTheSameClassWhenAsked)
{
    CJPDAConnection connection;
    const CJPDARef<CJPDACommand> first(new CJPDAResumeVMCommand(false));
    const CJPDARef<CJPDACommand> second(new CJPDAResumeVMCommand(true));
    ASSERT_TRUE(connection.AddQueued(first.get(), DuplicateTest::Check));
    EXPECT_FALSE(connection.DuplicateEvent().IsSet());
    EXPECT_FALSE(connection.AddQueued(second.get(), DuplicateTest::Check));
    EXPECT_TRUE(connection.DuplicateEvent().IsSet());
    EXPECT_TRUE(connection.AddQueued(second.get(), DuplicateTest::Skip));
}

TEST(JPDACommand, IdsOfASessionStartAtOneMillionAndNeverRepeat)
{
    CJPDACommand::ResetRequestIDs();
    const CJPDARef<CJPDACommand> first(new CJPDAIDSizesCommand);
    const CJPDARef<CJPDACommand> second(new CJPDAIDSizesCommand);
    EXPECT_EQ(first->CommandID(), 1000000);
    EXPECT_EQ(second->CommandID(), 1000001);
}

} // namespace
