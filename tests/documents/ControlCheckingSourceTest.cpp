#include "documents/ControlCheckingSource.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A source of given pieces, to see what passes through and across pieces.
class CPiecesSource final : public CByteSource {
public:
    explicit CPiecesSource(std::vector<QByteArray> pieces)
        : m_pieces(std::move(pieces))
    {
    }
    qint64 Size() const override
    {
        qint64 size = 0;
        for (const QByteArray& piece : m_pieces)
            size += piece.size();
        return size;
    }
    QByteArrayView Next() override
    {
        return m_next < m_pieces.size() ? m_pieces[m_next++] : QByteArrayView();
    }
    void Rewind() override { m_next = 0; }

private:
    std::vector<QByteArray> m_pieces;
    std::size_t m_next = 0;
};

bool SawBadControl(const std::vector<QByteArray>& pieces, bool allControls)
{
    CPiecesSource source(pieces);
    CControlCheckingSource checked(source);
    while (!checked.Next().isEmpty()) { }
    return checked.SawBadControl(allControls);
}

QByteArray TextWith(qsizetype size, qsizetype at, char byte)
{
    QByteArray text(size, 'x');
    text[at] = byte;
    return text;
}

} // namespace

TEST(CControlCheckingSource, SeesEveryBadControlByteWhereverItLies)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> pieces;
        bool badAmongAllControls;
        bool badAsNul;
    };
    const std::vector<Case> cases = {
        { "text, TAB and breaks", { "plain text\tand\r\nbreaks\n" }, false, false },
        { "controls that stay",
            { "a\x0b"
              "b\x0c"
              "c\x1a" },
            false, false },
        { "bytes beyond ASCII", { "caf\xc3\xa9 \xe9\x80\x9f\xff" }, false, false },
        { "a control", { "a\x01" }, true, false },
        { "DEL", { "\x7f" }, true, false },
        { "NUL", { QByteArray(1, '\0') }, true, true },
        { "UTF-16 text", { QByteArray("a\0b\0", 4) }, true, true },
        { "first byte of a block", { TextWith(200, 0, '\x02') }, true, false },
        { "last byte of a block", { TextWith(200, 63, '\x1f') }, true, false },
        { "first byte of the second block", { TextWith(200, 64, '\x7f') }, true, false },
        { "last byte of a short tail", { TextWith(200, 199, '\x03') }, true, false },
        { "NUL in a later piece", { TextWith(100, 5, 'y'), TextWith(300, 250, '\0') }, true, true },
        { "empty", {}, false, false },
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(SawBadControl(testCase.pieces, true), testCase.badAmongAllControls) << testCase.name;
        EXPECT_EQ(SawBadControl(testCase.pieces, false), testCase.badAsNul) << testCase.name;
    }
}

TEST(CControlCheckingSource, PassesThePiecesOnUnchangedAndRewindsTheSource)
{
    CPiecesSource source({ "one\x01", "two" });
    CControlCheckingSource checked(source);
    EXPECT_EQ(checked.Size(), 7);
    EXPECT_EQ(checked.Next(), QByteArrayView("one\x01"));
    EXPECT_EQ(checked.Next(), QByteArrayView("two"));
    EXPECT_TRUE(checked.Next().isEmpty());
    checked.Rewind();
    EXPECT_EQ(checked.Next(), QByteArrayView("one\x01"));
    EXPECT_TRUE(checked.SawBadControl(true));
}
