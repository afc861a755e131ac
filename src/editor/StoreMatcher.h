#pragma once

#include "editor/SearchLiteralFilter.h"
#include "editor/SearchMatcher.h"
#include "editor/SearchText.h"

#include <boost/regex/icu.hpp>

#include <optional>
#include <vector>

// The whole match (element 0) and the groups of one match, as positions.
using CSearchGroups = std::vector<std::optional<CSearchRange>>;

// A random-access iterator over one line stored as Latin-1, for searches
// that stay inside a line: code points straight from the bytes, with the
// line break on either side of the line readable (index -1 and the length),
// so that "^", "$" and word boundaries see what they would see in the whole
// text. Counts its reads against the search's clock like CTextBufferIterator.
class CLatin1LineIterator
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::int32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = value_type;

    CLatin1LineIterator() = default;
    CLatin1LineIterator(CSearchText& text, const void* data, int length, int index)
        : m_text(&text), m_data(static_cast<const unsigned char*>(data)), m_length(length), m_index(index)
    {
    }

    value_type operator*() const
    {
        m_text->CountRead();
        return m_index < 0 || m_index >= m_length ? value_type(u'\n') : value_type(m_data[m_index]);
    }
    value_type operator[](difference_type n) const { return *(*this + n); }
    CLatin1LineIterator& operator++() noexcept { return ++m_index, *this; }
    CLatin1LineIterator& operator--() noexcept { return --m_index, *this; }
    CLatin1LineIterator operator++(int) noexcept { return Moved(m_index++); }
    CLatin1LineIterator operator--(int) noexcept { return Moved(m_index--); }
    CLatin1LineIterator& operator+=(difference_type n) noexcept { return m_index += int(n), *this; }
    CLatin1LineIterator& operator-=(difference_type n) noexcept { return m_index -= int(n), *this; }
    CLatin1LineIterator operator+(difference_type n) const noexcept { return Moved(m_index + int(n)); }
    CLatin1LineIterator operator-(difference_type n) const noexcept { return Moved(m_index - int(n)); }
    friend CLatin1LineIterator operator+(difference_type n, const CLatin1LineIterator& it) noexcept { return it + n; }
    difference_type operator-(const CLatin1LineIterator& other) const noexcept { return m_index - other.m_index; }
    bool operator==(const CLatin1LineIterator& other) const noexcept { return m_index == other.m_index; }
    auto operator<=>(const CLatin1LineIterator& other) const noexcept { return m_index <=> other.m_index; }

    int Index() const noexcept { return m_index; }

private:
    CLatin1LineIterator Moved(int index) const noexcept
    {
        CLatin1LineIterator moved = *this;
        moved.m_index = index;
        return moved;
    }

    CSearchText* m_text = nullptr;
    const unsigned char* m_data = nullptr;
    int m_length = 0;
    int m_index = 0;
};

// Runs one compiled Unicode expression over a CSearchText. When the pattern
// keeps its matches inside lines and names a literal they contain, only lines
// holding the literal are searched (see CSearchLiteralFilter), and those
// stored as Latin-1 through the cheaper CLatin1LineIterator; otherwise the
// whole range is searched through CTextBufferIterator. Either way the answer
// is the one a search of the whole range would give. Owned by one search
// object; used by one thread at a time.
class CStoreMatcher
{
public:
    CStoreMatcher(boost::u32regex expression, CSearchLiteralFilter filter);

    const boost::u32regex& Expression() const noexcept { return m_expression; }

    // The first match in [first, last), its groups in `groups`. Throws what
    // the engine throws, and CSearchTimeout.
    bool Search(CSearchText& text, const CTextBufferIterator& first, const CTextBufferIterator& last,
                boost::regex_constants::match_flag_type flags, CSearchGroups& groups);

private:
    bool SearchLine(CSearchText& text, const CTextBufferIterator& line, int from, int to,
                    boost::regex_constants::match_flag_type flags, CSearchGroups& groups);
    bool SearchAtLiterals(CSearchText& text, const CTextBufferIterator& line, int from, int to,
                          const CTextPos& rangeStart, boost::regex_constants::match_flag_type flags,
                          CSearchGroups& groups);

    boost::u32regex m_expression;
    CSearchLiteralFilter m_filter;
    // Reused so that a warm search allocates nothing.
    boost::match_results<CTextBufferIterator> m_storeResults;
    boost::match_results<CLatin1LineIterator> m_lineResults;
};
