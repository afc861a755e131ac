#include "text/CaselessByteSearch.h"

#include <QChar>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

constexpr auto None = std::string_view::npos;

// The plain definition: fold the text, then search it. Latin-1 letters
// fold as Unicode has them (À to Þ onto à to þ, but for ×).
std::size_t FoldThenFind(
    std::string_view haystack, std::size_t from, std::string_view lowerNeedle, ByteFolding folding)
{
    if (from > haystack.size())
        return None;
    std::string folded(haystack);
    std::transform(folded.begin(), folded.end(), folded.begin(), [folding](char c) {
        const auto byte = static_cast<unsigned char>(c);
        if (folding == ByteFolding::Latin1 && byte >= 0x80)
            return char(QChar::toLower(char16_t(byte)));
        return byte >= 'A' && byte <= 'Z' ? char(byte | 0x20) : c;
    });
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
// the sixteen-place blocks and matches fall on every block boundary and in
// the last places of short and long texts; with Latin-1 letters and signs
// that differ from letters in bit 5 only. Some needles are long, so that the
// end of a text is also tested place by place.
TEST(CCaselessByteSearch, AgreesWithFoldingFirst)
{
    std::mt19937 random(7);
    const std::string_view alphabet = "abAB_@`\xE9\xC9\xD7\xF7\xDF\xFF";
    const std::string_view lowerLetters = "ab_`\xE9\xF7\xDF\xFF";
    for (const ByteFolding folding : { ByteFolding::Ascii, ByteFolding::Latin1 }) {
        for (int round = 0; round < 20'000; ++round) {
            const bool longNeedle = round % 10 == 0;
            std::string needle(longNeedle ? 45 + random() % 10 : 1 + random() % 5, ' ');
            for (char& c : needle)
                c = lowerLetters[random() % lowerLetters.size()];
            std::string haystack(random() % 70, ' ');
            for (char& c : haystack)
                c = alphabet[random() % alphabet.size()];
            if (longNeedle)
                haystack.insert(random() % (haystack.size() + 1), needle);
            const std::size_t from = random() % (haystack.size() + 2);
            ASSERT_EQ(CCaselessByteSearch(needle, folding).Find(haystack, from),
                FoldThenFind(haystack, from, needle, folding))
                << int(folding) << " " << haystack << " / " << needle << " from " << from;
        }
    }
}
