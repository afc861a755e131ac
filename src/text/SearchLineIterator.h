#pragma once

#include "text/SearchText.h"

#include <cstdint>
#include <iterator>

// A random-access iterator over the stored text of one line, for searches
// that stay inside a line: each unit is one character (Latin-1 bytes, or
// UTF-16 units of a line without surrogates), read as a code point for the
// Unicode expressions or as a byte for the narrow ones that serve ASCII
// lines, with the line break on either side of the line readable (index -1
// and the length), so that "^", "$" and word boundaries see what they would
// see in the whole text. Counts its reads against the search's clock like
// CTextBufferIterator.
template <class Char, class Unit> class CSearchLineIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Char;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = value_type;

    CSearchLineIterator() = default;
    CSearchLineIterator(CSearchText& text, const void* data, int length, int index)
        : m_text(&text)
        , m_data(static_cast<const Unit*>(data))
        , m_length(length)
        , m_index(index)
    {
    }

    value_type operator*() const
    {
        m_text->CountRead();
        return m_index < 0 || m_index >= m_length ? value_type(u'\n') : value_type(m_data[m_index]);
    }
    value_type operator[](difference_type n) const { return *(*this + n); }
    CSearchLineIterator& operator++() noexcept { return ++m_index, *this; }
    CSearchLineIterator& operator--() noexcept { return --m_index, *this; }
    CSearchLineIterator operator++(int) noexcept { return Moved(m_index++); }
    CSearchLineIterator operator--(int) noexcept { return Moved(m_index--); }
    CSearchLineIterator& operator+=(difference_type n) noexcept { return m_index += int(n), *this; }
    CSearchLineIterator& operator-=(difference_type n) noexcept { return m_index -= int(n), *this; }
    CSearchLineIterator operator+(difference_type n) const noexcept { return Moved(m_index + int(n)); }
    CSearchLineIterator operator-(difference_type n) const noexcept { return Moved(m_index - int(n)); }
    friend CSearchLineIterator operator+(difference_type n, const CSearchLineIterator& it) noexcept
    {
        return it + n;
    }
    difference_type operator-(const CSearchLineIterator& other) const noexcept
    {
        return m_index - other.m_index;
    }
    bool operator==(const CSearchLineIterator& other) const noexcept { return m_index == other.m_index; }
    auto operator<=>(const CSearchLineIterator& other) const noexcept { return m_index <=> other.m_index; }

    int Index() const noexcept { return m_index; }

private:
    CSearchLineIterator Moved(int index) const noexcept
    {
        CSearchLineIterator moved = *this;
        moved.m_index = index;
        return moved;
    }

    CSearchText* m_text = nullptr;
    const Unit* m_data = nullptr;
    int m_length = 0;
    int m_index = 0;
};

using CLatin1LineIterator = CSearchLineIterator<std::int32_t, unsigned char>;
using CAsciiLineIterator = CSearchLineIterator<char, unsigned char>;
using CUtf16LineIterator = CSearchLineIterator<std::int32_t, char16_t>;
