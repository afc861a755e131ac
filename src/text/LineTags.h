#pragma once

#include "text/SyntaxTag.h"

#include <cstddef>
#include <iterator>

// The syntax tags that start on one line, in column order. They are not
// stored as a list: the tag chain keeps document order, so a line's tags
// follow one another in it, and the line keeps only the first of them. A
// coloured page has a few tags on nearly every line; a list per line cost
// more memory than the tags that were on it. A view: valid until the line's
// tags change. UI thread only.
class CLineTags {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CSyntaxTag*;
        using difference_type = std::ptrdiff_t;
        using pointer = CSyntaxTag* const*;
        using reference = CSyntaxTag* const&;

        iterator() = default;
        explicit iterator(CSyntaxTag* tag) noexcept
            : m_tag(tag)
        {
        }
        reference operator*() const noexcept { return m_tag; }
        iterator& operator++() noexcept
        {
            m_tag = CLineTags::After(m_tag);
            return *this;
        }
        iterator operator++(int) noexcept
        {
            iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const iterator&, const iterator&) = default;

    private:
        CSyntaxTag* m_tag = nullptr;
    };
    using const_iterator = iterator;

    explicit CLineTags(CSyntaxTag* first) noexcept
        : m_first(first)
    {
    }

    iterator begin() const noexcept { return iterator(m_first); }
    iterator end() const noexcept { return iterator(); }
    bool empty() const noexcept { return !m_first; }
    std::size_t size() const noexcept;
    // Both null when the line has no tags.
    CSyntaxTag* front() const noexcept { return m_first; }
    CSyntaxTag* back() const noexcept;

    // The next and the previous tag on the same line as `tag`; null at the line's ends.
    static CSyntaxTag* After(const CSyntaxTag* tag) noexcept
    {
        CSyntaxTag* next = tag->m_next;
        return next && next->m_line == tag->m_line ? next : nullptr;
    }
    static CSyntaxTag* Before(const CSyntaxTag* tag) noexcept
    {
        CSyntaxTag* previous = tag->m_prev;
        return previous && previous->m_line == tag->m_line ? previous : nullptr;
    }

private:
    CSyntaxTag* m_first;
};
