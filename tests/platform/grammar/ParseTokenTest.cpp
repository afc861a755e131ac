#include "platform/grammar/ParseToken.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A scanned token over `source`, as the scanners leave it: position only.
CParseToken Scanned(const std::string& source, int line, int column)
{
    CParseToken token;
    token.rawText = source.data();
    token.rawLength = int32_t(source.size());
    token.line = line;
    token.column = column;
    return token;
}

} // namespace

// A name is a token's text as it stands when it fits; a longer one keeps the
// bytes that fit, never cut inside a character, and never an earlier text.
TEST(ParseToken, AssignKeepsTheBytesThatFitOfAnyName)
{
    constexpr int Room = CParseToken::MaxTextBytes - 1;
    const std::string twoByte = "\xC3\xA9"; // é
    const struct {
        const char* what;
        std::string source;
        std::string text;
    } cases[] = {
        { "empty", "", "" },
        { "short", "Main", "Main" },
        { "just fits", std::string(Room, 'S'), std::string(Room, 'S') },
        { "one byte too long", std::string(Room + 1, 'S'), std::string(Room, 'S') },
        { "far too long", std::string(3 * Room, 'S'), std::string(Room, 'S') },
        { "a character across the end", std::string(Room - 1, 'S') + twoByte + "T",
            std::string(Room - 1, 'S') },
        { "a character ending at the end", std::string(Room - 2, 'S') + twoByte + "T",
            std::string(Room - 2, 'S') + twoByte },
        { "a stray continuation byte at the end", std::string(Room - 1, 'S') + "\x80\x80",
            std::string(Room - 1, 'S') + "\x80" },
    };
    for (const auto& each : cases) {
        CParseToken token;
        token.AppendText("earlier");
        token.line = 1;
        token.Assign(Scanned(each.source, 7, 3));
        EXPECT_EQ(std::string(token.Text()), each.text) << each.what;
        EXPECT_EQ(token.text[token.textLength], '\0') << each.what;
        EXPECT_EQ(token.line, 7) << each.what;
        EXPECT_EQ(token.column, 3) << each.what;
    }
}
