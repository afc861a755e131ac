#include "text/CaselessByteSearch.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

constexpr auto None = std::string_view::npos;

// The plain definition: fold the text, then search it.
std::size_t FoldThenFind(std::string_view haystack, std::size_t from, std::string_view lowerNeedle)
{
    if (from > haystack.size())
        return None;
    std::string folded(haystack);
    std::transform(folded.begin(), folded.end(), folded.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; });
    return folded.find(lowerNeedle, from);
}

} // namespace

TEST(FindBytesFoldingCase, Cases)
{
    struct Case {
        const char* name;
        std::string_view haystack;
        std::size_t from;
        std::string_view needle;
        std::size_t expected;
    };
    const Case cases[] = {
        { "either case of a letter", "xxSTRuct", 0, "struct", 2 },
        { "bit 5 folds only letters: '@' is no '`'", "@b `b", 0, "`b", 3 },
        { "non-letters compare as they are", "a[1] A{1}", 0, "a{1}", 5 },
        { "bytes beyond ASCII are not folded", "\xC9t\xE9", 0, "\xE9", 2 },
        { "from skips an earlier match", "ab ab", 1, "ab", 3 },
        { "a match ending at the last byte", "0123456789abcdefghijKLM", 0, "klm", 20 },
        { "a needle longer than the text", "ab", 0, "abc", None },
        { "from past the end", "ab", 3, "a", None },
        { "the empty needle is found at from", "ab", 1, "", 1 },
        { "the first place when several fit in one block", "aaaaaaaaaaaaaaaaaaaa", 0, "aa", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindBytesFoldingCase(c.haystack, c.from, c.needle), c.expected) << c.name;
}

// Random texts over a few letters in both cases, so that candidates crowd
// the sixteen-place blocks and matches fall on every block boundary.
TEST(FindBytesFoldingCase, AgreesWithFoldingFirst)
{
    std::mt19937 random(7);
    const std::string_view alphabet = "abAB_@`";
    for (int round = 0; round < 20'000; ++round) {
        std::string haystack(random() % 70, ' ');
        for (char& c : haystack)
            c = alphabet[random() % alphabet.size()];
        std::string needle(1 + random() % 5, ' ');
        for (char& c : needle)
            c = "ab_`"[random() % 4];
        const std::size_t from = random() % (haystack.size() + 2);
        ASSERT_EQ(FindBytesFoldingCase(haystack, from, needle), FoldThenFind(haystack, from, needle))
            << haystack << " / " << needle << " from " << from;
    }
}
