#pragma once

#include "text/TextPos.h"

#include <QElapsedTimer>
#include <QString>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <stdexcept>

class CLineIndex;
class CTextLine;

// How a search numbers the text: by document lines (folded lines included) or
// by the rows of the document's CLineIndex (only shown lines).
enum class SearchUnits { Lines, Rows };

// Thrown from a read when a search has run longer than its time limit; the
// search catches it where it called the engine.
class CSearchTimeout : public std::runtime_error {
public:
    CSearchTimeout()
        : std::runtime_error("timeout")
    {
    }
};

// The text of one document as one search operation sees it: its lines in
// document or row order, and the clock of the operation's time limit. Every
// iterator of the operation refers to it, so it outlives them. Made on the
// stack of the search operation on the thread that owns the document.
class CSearchText {
public:
    static constexpr std::chrono::milliseconds DefaultTimeLimit { 10000 };

    CSearchText(const CLineIndex& index, SearchUnits units, std::chrono::milliseconds timeLimit);
    CSearchText(const CSearchText&) = delete;
    CSearchText& operator=(const CSearchText&) = delete;

    SearchUnits Units() const noexcept { return m_units; }
    // Number of lines (or rows).
    int Count() const noexcept { return m_count; }
    // The line of the number (line number or row); null outside the text.
    const CTextLine* LineAt(int number) const;
    // Stepping to a neighbour, cheaper than a lookup by number.
    const CTextLine* Next(const CTextLine* line, int nextNumber) const;
    const CTextLine* Previous(const CTextLine* line, int previousNumber) const;
    // The end of the text: the end of the last line (without its line break).
    CTextPos End() const;

    // Counts one read; every 1024th read checks the clock and throws
    // CSearchTimeout past the limit. Reads are counted, not timed, to keep
    // them cheap.
    void CountRead()
    {
        if ((++m_reads & 1023) == 0)
            CheckClock();
    }

private:
    void CheckClock();

    const CLineIndex& m_index;
    SearchUnits m_units;
    int m_count = 0;
    std::chrono::milliseconds m_timeLimit;
    // Started at the first check rather than at construction: most searches
    // end before that, and a thousand reads are far below the limit's grain.
    QElapsedTimer m_clock;
    quint64 m_reads = 0;
};

// A bidirectional iterator over the characters of a CSearchText: the code
// points of each line followed by a '\n' at its end, so that patterns can
// span lines. Positions are (number, UTF-16 offset); a surrogate pair is read
// as one code point. Past the last line it reads 0. Cheap to copy (the
// regular-expression engine copies iterators all the time): it caches the
// current line's text, which must not change while the iterator lives.
class CTextBufferIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = std::int32_t; // the code-point type of the Unicode regular expressions
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = value_type;

    CTextBufferIterator() = default;
    CTextBufferIterator(CSearchText& text, CTextPos position);
    CTextBufferIterator(CSearchText& text, const CTextLine* line, CTextPos position);

    value_type operator*() const
    {
        if (!m_line)
            return 0;
        m_text->CountRead();
        if (m_column >= m_length)
            return u'\n';
        if (m_latin1)
            return static_cast<const unsigned char*>(m_data)[m_column];
        const char16_t unit = static_cast<const char16_t*>(m_data)[m_column];
        if (IsHighSurrogate(unit) && m_column + 1 < m_length) {
            const char16_t low = static_cast<const char16_t*>(m_data)[m_column + 1];
            if (IsLowSurrogate(low))
                return value_type(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        }
        return unit;
    }
    CTextBufferIterator& operator++()
    {
        if (m_column < m_length)
            m_column += StepAt(m_column);
        else
            NextLine();
        return *this;
    }
    CTextBufferIterator operator++(int)
    {
        CTextBufferIterator before = *this;
        ++*this;
        return before;
    }
    CTextBufferIterator& operator--()
    {
        if (m_column > 0)
            m_column -= StepBefore(m_column);
        else
            PreviousLine();
        return *this;
    }
    CTextBufferIterator operator--(int)
    {
        CTextBufferIterator before = *this;
        --*this;
        return before;
    }
    bool operator==(const CTextBufferIterator& other) const noexcept
    {
        return m_number == other.m_number && m_column == other.m_column;
    }
    bool operator<(const CTextBufferIterator& other) const noexcept { return Position() < other.Position(); }

    // Moves to the start of the next line (past the end after the last).
    void ToNextLine()
    {
        m_column = m_length;
        NextLine();
    }

    CTextPos Position() const noexcept { return { m_number, m_column }; }
    const CTextLine* Line() const noexcept { return m_line; }
    int LineLength() const noexcept { return m_length; }
    // The current line's stored text: Latin-1 bytes or UTF-16 units.
    bool LineIsLatin1() const noexcept { return m_latin1; }
    const void* LineData() const noexcept { return m_data; }
    // The unit at an offset of the current line; 0 outside it.
    char16_t UnitAt(int column) const noexcept;

private:
    static bool IsHighSurrogate(char16_t unit) noexcept { return (unit & 0xFC00) == 0xD800; }
    static bool IsLowSurrogate(char16_t unit) noexcept { return (unit & 0xFC00) == 0xDC00; }
    int StepAt(int column) const noexcept
    {
        return !m_latin1 && IsHighSurrogate(UnitAt(column)) && IsLowSurrogate(UnitAt(column + 1)) ? 2 : 1;
    }
    int StepBefore(int column) const noexcept
    {
        return !m_latin1 && column >= 2 && IsLowSurrogate(UnitAt(column - 1))
                && IsHighSurrogate(UnitAt(column - 2))
            ? 2
            : 1;
    }
    void Load(const CTextLine* line);
    void NextLine();
    void PreviousLine();

    CSearchText* m_text = nullptr;
    const CTextLine* m_line = nullptr; // null past the end
    const void* m_data = nullptr; // the line's Latin-1 bytes or UTF-16 units
    qint32 m_number = 0;
    qint32 m_column = 0; // the line's length stands for its end ('\n')
    qint32 m_length = 0;
    bool m_latin1 = true;
};
