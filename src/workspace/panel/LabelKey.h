#pragma once

#include <QStringView>
#include <algorithm>
#include <bit>
#include <cstdint>

// A label's first characters folded to lower case, a byte each, as far as
// they are ASCII (labels hold no NUL, so zero bytes are never characters):
// two keys that differ within both their lengths order two labels as
// CFilesTreeBuilder::LabelBefore does, without reading the labels. A run of
// characters every keyed label holds at the same place after the same start
// (a Files tab's root folder after each file's name) may be left out of
// the key, so the characters after it decide. Any thread.
struct CLabelKey {
    static constexpr int WordBytes = sizeof(std::uint64_t);
    static constexpr int Words = 4;
    static constexpr int Characters = Words * WordBytes;

    CLabelKey() = default;
    // The key of `label` without its characters [skipAt, skipAt + skipLength).
    explicit CLabelKey(QStringView label, qsizetype skipAt = 0, qsizetype skipLength = 0) noexcept
    {
        if (skipLength <= 0 || skipAt >= label.size()) {
            Append(label);
            return;
        }
        if (Append(label.first(skipAt)))
            Append(label.sliced(std::min(skipAt + skipLength, label.size())));
    }
    // Whether the keys decide the order: their first difference lies within both.
    static bool Decides(const CLabelKey& a, const CLabelKey& b) noexcept
    {
        for (int word = 0; word < Words; ++word)
            if (const std::uint64_t differ = a.words[word] ^ b.words[word])
                return word * WordBytes + std::countl_zero(differ) / 8 < std::min(a.length, b.length);
        return false;
    }
    bool operator<(const CLabelKey& other) const noexcept
    {
        for (int word = 0; word < Words; ++word)
            if (words[word] != other.words[word])
                return words[word] < other.words[word];
        return false;
    }

    std::uint64_t words[Words] = {};
    int length = 0; // characters in the key; 0: the key never decides

private:
    // Adds the characters while the key has room and they are ASCII; false
    // once it takes no more.
    bool Append(QStringView text) noexcept
    {
        const char16_t* at = text.utf16();
        const char16_t* const end = at + std::min<qsizetype>(text.size(), Characters - length);
        for (; at != end; ++at, ++length) {
            char16_t c = *at;
            if (c >= 0x80)
                return false;
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + (u'a' - u'A'));
            words[length / WordBytes] |= std::uint64_t(c) << (8 * (WordBytes - 1 - length % WordBytes));
        }
        return length < Characters;
    }
};
