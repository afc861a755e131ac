/*
 * Checks a text builder that works in a buffer owned by the caller and can pass a full buffer on
 * to a file descriptor. The tests cover UTF-16 conversion across calls, number formats, overflow
 * without a descriptor and long output through a pipe.
 */
#include "platform/SignalSafeText.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The UTF-8 of UTF-16 given in pieces, each piece one call.
std::string Utf8Of(const std::vector<std::u16string>& pieces)
{
    char buffer[256];
    platform::SignalSafeText text(buffer, sizeof buffer);
    // One object takes all the pieces, so a high surrogate ending one call can be joined with the
    // low one that starts the next.
    for (const std::u16string& piece : pieces)
        text.Utf16(piece.data(), piece.size());
    return text.CString();
}

} // namespace

TEST(SignalSafeText, Utf16BecomesUtf8AsQtWritesIt)
{
    // EF BF BD is the UTF-8 of U+FFFD, the replacement character. Some literals are split because
    // a hex escape would otherwise take the following letter b or c as another digit.
    const struct {
        const char* name;
        std::vector<std::u16string> pieces;
        std::string expected;
    } cases[] = {
        { "ascii", { u"plain" }, "plain" },
        { "two and three bytes", { u"äß €" }, QString::fromUtf16(u"äß €").toStdString() },
        { "a pair in one piece", { u"a\U0001D11Eb" }, QString::fromUtf16(u"a\U0001D11Eb").toStdString() },
        { "a pair split between pieces",
            { u"a\xD834",
                u"\xDD1E"
                "b" },
            QString::fromUtf16(u"a\U0001D11Eb").toStdString() },
        { "a lone high surrogate at the end", { u"a\xD834" }, "a\xEF\xBF\xBD" },
        { "a lone high surrogate before a letter", { u"\xD834", u"b" },
            "\xEF\xBF\xBD"
            "b" },
        { "a lone low surrogate",
            { u"\xDD1E"
              "c" },
            "\xEF\xBF\xBD"
            "c" },
    };
    for (const auto& test : cases)
        EXPECT_EQ(Utf8Of(test.pieces), test.expected) << test.name;
}

TEST(SignalSafeText, NumbersLatin1AndBytes)
{
    char buffer[128];
    platform::SignalSafeText text(buffer, sizeof buffer);
    // The second argument is the least number of digits, so 7 becomes "07". The long number is the
    // largest 64-bit value.
    text.Decimal(0).Text(" ").Decimal(7, 2).Text(" ").Decimal(18446744073709551615ull).Text(" ");
    text.Hex(0).Text(" ").Hex(0x7f00beef).Text(" ").Latin1("\xE4\xDF", 2).Bytes("\0z", 2);
    // The length is passed because the text holds a zero byte, where a plain C string would end.
    EXPECT_EQ(std::string(text.CString(), text.Size()),
        std::string("0 07 18446744073709551615 0x0 0x7f00beef \xC3\xA4\xC3\x9F") + std::string("\0z", 2));
    EXPECT_TRUE(text.Ok());
}

// Without a file descriptor the buffer is all there is: text past it marks
// the text as failed; cutting back gives room again.
TEST(SignalSafeText, ABufferWithoutAFileOverflowsAndCanBeCutBack)
{
    char buffer[8];
    platform::SignalSafeText text(buffer, sizeof buffer);
    text.Text("/root");
    const std::size_t root = text.Size();
    text.Text("/too long");
    EXPECT_FALSE(text.Ok());
    // Eight bytes hold seven characters and the final zero: "/root" takes five, so two characters
    // of the next piece still fit.
    EXPECT_EQ(std::string(text.CString()), "/root/t");
    text.Truncate(root);
    EXPECT_EQ(std::string(text.CString()), "/root");
}

// With a file descriptor a full buffer is written out and the text goes on.
TEST(SignalSafeText, AFileGetsTextLongerThanTheBuffer)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::string expected;
    {
        // The numbers and commas take 10 * 2 + 90 * 3 = 290 bytes, far more than the buffer, yet
        // few enough for a pipe to hold before anyone reads.
        char buffer[16];
        platform::SignalSafeText text(buffer, sizeof buffer, pipeEnds[1]);
        for (int i = 0; i < 100; ++i) {
            text.Decimal(unsigned(i)).Text(",");
            expected += std::to_string(i) + ",";
        }
        text.Utf16(u"\xD834", 1);
        text.Utf16(u"\xDD1E", 1);
        expected += QString::fromUtf16(u"\U0001D11E").toStdString();
        EXPECT_TRUE(text.Flush());
    }
    ::close(pipeEnds[1]);
    std::string written;
    char chunk[256];
    // The read returns 0 only once the write end is closed, so that close has to come before this
    // loop.
    for (ssize_t got; (got = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        written.append(chunk, std::size_t(got));
    ::close(pipeEnds[0]);
    EXPECT_EQ(written, expected);
}
