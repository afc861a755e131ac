/*
 * Checks how a RequestTable turns a message id, two integers and an optional record into a typed
 * call, and the function's return value into the message result. One constant table serves all the
 * tests, while each test passes in its own recorder. Most calls go through Ask, which also demands
 * that the id has an entry. The recorder's log grows over a whole test, so the expected strings
 * depend on the order of the calls. The last test reaches the same table through a hub and a
 * target, once by sending and once by posting.
 */
#include "platform/RequestTable.h"

#include <QObject>
#include <QString>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

struct CPoint {
    int x = 0;
    int y = 0;
};

// Two flags packed into the halves of one parameter, as some senders pass them.
struct CHalves {
    bool low = false;
    bool high = false;
    static CHalves FromMessageParam(std::intptr_t value)
    {
        // The low 16 bits decide the first flag and everything above them the second: 0x10001 sets
        // both, 0x10000 only the second.
        return { (value & 0xFFFF) != 0, (value >> 16) != 0 };
    }
};

enum class Mode { First, Second, Third };

// A handler that writes down what its typed functions were given.
class CRecorder {
public:
    void SetText(const QString& text) { log += u"text:"_s + text; }
    bool MoveTo(int line, const CPoint& point)
    {
        log += u"move:%1,%2,%3"_s.arg(line).arg(point.x).arg(point.y);
        return line > 0;
    }
    CPoint* Shift(CPoint& point, bool twice)
    {
        // The point is changed in place and its own address returned, so a test can tell the
        // sender's object from a copy.
        point.x += twice ? 2 : 1;
        return &point;
    }
    int Flags(CHalves halves, Mode mode) const
    {
        // Each input keeps its own place in the sum: both flags with Mode::Third give 1 + 2 + 20 =
        // 23.
        return (halves.low ? 1 : 0) + (halves.high ? 2 : 0) + 10 * int(mode);
    }
    // -1 shows that the function ran with a null pointer; a refused request would answer 0.
    int Optional(const CPoint* point) const { return point ? point->x : -1; }
    void Posted(bool flag, const CPoint& point) { log += u"posted:%1,%2"_s.arg(flag).arg(point.x); }
    void Either(const CPoint& point) { log += u"either:%1"_s.arg(point.x); }
    void Text(const QString& text) { log += u"posted text:"_s + text; }
    void Keep(RecordPtr record) { kept = std::move(record); }
    void Fail() { throw std::runtime_error("failed"); }

    QString log;
    RecordPtr kept;
};

int Twice(int value)
{
    return 2 * value;
}

using Table = RequestTable<CRecorder>;

const Table& Requests()
{
    // The parts are listed in the order of the function's parameters, not of the message: Shift
    // takes its point from L and its flag from W.
    static const Table table {
        Table::On<&CRecorder::SetText, Arg::L>(1),
        Table::On<&CRecorder::MoveTo, Arg::W, Arg::L>(2),
        Table::On<&CRecorder::Shift, Arg::L, Arg::W>(3),
        Table::On<&CRecorder::Flags, Arg::L, Arg::W>(4),
        Table::On<&CRecorder::Optional, Arg::L>(5),
        Table::On<&CRecorder::Posted, Arg::W, Arg::Posted>(6),
        Table::On<&CRecorder::Either, Arg::PostedOrL>(7),
        Table::On<&CRecorder::Text, Arg::Posted>(8),
        Table::On<&CRecorder::Keep, Arg::Posted>(9),
        Table::On<&CRecorder::Fail>(10),
        Table::On<&Twice, Arg::W>(11),
    };
    return table;
}

MessageResult Ask(CRecorder& recorder, MessageId id, WParam w = 0, LParam l = 0, RecordPtr record = nullptr)
{
    std::optional<MessageResult> result = Requests().Dispatch(recorder, id, w, l, record);
    EXPECT_TRUE(result.has_value());
    // -99 is a result no test expects, so a missing entry cannot pass for an answer.
    return result.value_or(-99);
}

template <class T> LParam Address(T& value)
{
    // Only the address travels, so the object must outlive the dispatch.
    return reinterpret_cast<LParam>(&value);
}

} // namespace

TEST(RequestTable, ReadsEachParameterFromItsPart)
{
    CRecorder recorder;
    QString text = u"hello"_s;
    EXPECT_EQ(Ask(recorder, 1, 0, Address(text)), 0);
    EXPECT_EQ(Ask(recorder, 1, 0, 0), 0); // no address: an empty text
    CPoint point { 3, 4 };
    EXPECT_EQ(Ask(recorder, 2, 7, Address(point)), 1);
    EXPECT_EQ(Ask(recorder, 2, 0, Address(point)), 0);
    EXPECT_EQ(recorder.log, u"text:hellotext:move:7,3,4move:0,3,4"_s);

    // An in-and-out record is the sender's object; a pointer answer is its address.
    EXPECT_EQ(Ask(recorder, 3, 1, Address(point)), Address(point));
    // W was 1, so the flag was true and 3 became 5 in the sender's own point.
    EXPECT_EQ(point.x, 5);

    // Packed flags, enums, integers and free functions.
    EXPECT_EQ(Ask(recorder, 4, WParam(Mode::Third), 0x10001), 23);
    EXPECT_EQ(Ask(recorder, 4, WParam(Mode::First), 0x10000), 2);
    EXPECT_EQ(Ask(recorder, 11, 21), 42);
}

TEST(RequestTable, AMissingObjectRefusesTheRequestButAMissingPointerIsPassed)
{
    CRecorder recorder;
    EXPECT_EQ(Ask(recorder, 2, 7, 0), 0);
    EXPECT_EQ(Ask(recorder, 3, 1, 0), 0);
    EXPECT_TRUE(recorder.log.isEmpty()); // neither function ran
    EXPECT_EQ(Ask(recorder, 5, 0, 0), -1);
    CPoint point { 9, 0 };
    EXPECT_EQ(Ask(recorder, 5, 0, Address(point)), 9);
}

TEST(RequestTable, PostedRecordsAreReadAndHandedOver)
{
    CRecorder recorder;
    EXPECT_EQ(Ask(recorder, 6, 1, 0, MakeRecord(CPoint { 5, 0 })), 0);
    EXPECT_EQ(Ask(recorder, 6, 1, 0, MakeRecord(u"not a point"_s)), 0); // a record of another kind
    CPoint sent { 8, 0 };
    EXPECT_EQ(Ask(recorder, 6, 1, Address(sent)), 0); // a post never reads an address
    EXPECT_EQ(Ask(recorder, 7, 0, 0, MakeRecord(CPoint { 6, 0 })), 0);
    EXPECT_EQ(Ask(recorder, 7, 0, Address(sent)), 0); // a send of the same request
    EXPECT_EQ(Ask(recorder, 8, 0, 0, MakeRecord(u"posted"_s)), 0);
    EXPECT_EQ(Ask(recorder, 8, 0, 0), 0);
    // Seven requests leave four entries: the record of another kind, the bare address given to id
    // 6 and the missing text record add nothing.
    EXPECT_EQ(recorder.log, u"posted:1,5either:6either:8posted text:posted"_s);

    EXPECT_EQ(Ask(recorder, 9, 0, 0, MakeRecord(CPoint { 7, 0 })), 0);
    // An assertion, because the next line dereferences the pointer.
    ASSERT_NE(RecordValue<CPoint>(recorder.kept), nullptr);
    EXPECT_EQ(RecordValue<CPoint>(recorder.kept)->x, 7);
}

TEST(RequestTable, UnknownIdsAreLeftToTheCallerAndFailuresPassThrough)
{
    CRecorder recorder;
    RecordPtr record = MakeRecord(1);
    EXPECT_FALSE(Requests().Dispatch(recorder, 99, 0, 0, record).has_value());
    EXPECT_NE(record, nullptr);
    EXPECT_FALSE(Requests().Answers(99));
    EXPECT_TRUE(Requests().Answers(10));
    EXPECT_THROW(Ask(recorder, 10), std::runtime_error);
}

TEST(RequestTable, ServesAMessageTarget)
{
    CRecorder recorder;
    QObject window;
    MessageHub hub;
    // The recorder, the window and the hub are declared before the target and so outlive it; the
    // callback holds the recorder by reference.
    MessageTarget target(
        &window,
        [&recorder](MessageId id, WParam w, LParam l, RecordPtr record) {
            // The callback returns a plain result, so an id without an entry is answered with 0
            // here.
            return Requests().Dispatch(recorder, id, w, l, record).value_or(0);
        },
        hub);
    CPoint point { 1, 2 };
    EXPECT_EQ(hub.Send(target.Handle(), 2, 3, Address(point)), 1);
    EXPECT_TRUE(hub.Post(target.Handle(), 8, 0, 0, MakeRecord(u"later"_s)));
    MessageHub::PumpPending();
    EXPECT_EQ(recorder.log, u"move:3,1,2posted text:later"_s);
}
