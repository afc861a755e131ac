#pragma once

#include <QStringView>
#include <cstdint>

namespace engines {

// A number's text written into the object itself: the engines turn numbers
// into text for every `+`, `&` and string conversion, and text that lives on
// the stack is appended to a string without allocating anything. Holds the
// longest text either engine writes for a number (25 characters).
class NumberChars {
public:
    static constexpr qsizetype Capacity = 32;

    QStringView view() const noexcept { return QStringView(m_chars, m_size); }
    void Append(char16_t c) noexcept { m_chars[m_size++] = c; }
    void Append(QStringView text) noexcept
    {
        for (const QChar c : text)
            Append(c.unicode());
    }
    // The decimal digits of `value`, with '-' before a negative one.
    void AppendInteger(std::int64_t value) noexcept
    {
        std::uint64_t magnitude
            = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        if (value < 0)
            Append(u'-');
        char16_t digits[20];
        int count = 0;
        do {
            digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (count > 0)
            Append(digits[--count]);
    }

private:
    char16_t m_chars[Capacity];
    qsizetype m_size = 0;
};

// `value` in decimal (as QString::number writes an integer).
inline NumberChars IntegerChars(std::int64_t value) noexcept
{
    NumberChars chars;
    chars.AppendInteger(value);
    return chars;
}

} // namespace engines
