#pragma once

#include <QString>
#include <QStringView>
#include <atomic>
#include <cstdint>
#include <exception>
#include <utility>

namespace engines {

// Most characters one script string may hold: 2^27, a quarter of a gigabyte.
// A longer result raises the language's "Out of memory" (7) before it is
// built, so one statement cannot take the machine's memory.
inline constexpr qsizetype MaxTextLength = qsizetype(1) << 27;

// Thrown by Text when a result would pass MaxTextLength; the engines turn it
// into their "Out of memory" error.
class TextTooLong : public std::exception {
public:
    const char* what() const noexcept override { return "script text too long"; }
};

// Raises TextTooLong for a length past MaxTextLength.
void RequireTextLength(std::int64_t length);

class TextBuffer;

// An immutable script string: the first `size()` characters of a shared
// buffer. Appending to a text that ends where its buffer's written part ends
// writes into the buffer's spare room instead of copying, so a string built
// piece by piece (`s = s & x`, `s += x`) costs time in proportion to its final
// length. Texts sharing a buffer never see each other's later characters: a
// text only reads its own prefix, and only the text at the written end may
// grow in place. Copies are cheap (a reference). The count is atomic, since a
// value may be dropped on another thread; one buffer is written by one
// thread, the engine's.
class Text {
public:
    Text() noexcept = default;
    Text(const QString& text);
    explicit Text(QStringView text);
    // Copies, moves and the end of a text are inline: every script value
    // holds a text, mostly the empty one, and interpreters copy values all
    // the time.
    Text(const Text& other) noexcept
        : m_buffer(other.m_buffer)
        , m_size(other.m_size)
    {
        if (m_buffer)
            AddReference(m_buffer);
    }
    Text(Text&& other) noexcept
        : m_buffer(std::exchange(other.m_buffer, nullptr))
        , m_size(std::exchange(other.m_size, 0))
    {
    }
    Text& operator=(const Text& other) noexcept
    {
        Text copy(other);
        std::swap(m_buffer, copy.m_buffer);
        std::swap(m_size, copy.m_size);
        return *this;
    }
    Text& operator=(Text&& other) noexcept
    {
        Text taken(std::move(other));
        std::swap(m_buffer, taken.m_buffer);
        std::swap(m_size, taken.m_size);
        return *this;
    }
    ~Text()
    {
        if (m_buffer)
            DropReference(m_buffer);
    }

    static Text FromUtf16(const char16_t* characters, qsizetype count);
    static Text FromLatin1(const char* characters);
    static Text Repeated(QChar c, qsizetype count);

    qsizetype size() const noexcept { return m_size; }
    bool isEmpty() const noexcept { return m_size == 0; }
    // The characters, contiguous and not terminated; valid while this text lives.
    const char16_t* data() const noexcept;
    char16_t at(qsizetype i) const noexcept { return data()[i]; }
    QStringView view() const noexcept { return QStringView(data(), m_size); }
    // The text as a QString. The first request for a buffer's whole written
    // part copies it once; later requests share that copy.
    QString ToQString() const;
    // The characters from `position`, at most `count` of them (all with -1).
    // A prefix shares the buffer; anything else is copied.
    Text Mid(qsizetype position, qsizetype count = -1) const;

    // a + b, written into a's buffer when a ends where it was last written.
    static Text Concat(const Text& a, const Text& b);
    static Text Concat(const Text& a, QStringView b);
    Text& Append(const Text& tail) { return *this = Concat(*this, tail); }
    Text& Append(QStringView tail) { return *this = Concat(*this, tail); }

    int Compare(const Text& other) const noexcept;

    // For values that keep a text in a union: the buffer with its reference
    // handed over, and a Text made from one (taking the reference over).
    struct Parts {
        TextBuffer* buffer;
        qsizetype size;
    };
    Parts Detach() && noexcept
    {
        Parts parts { m_buffer, m_size };
        m_buffer = nullptr;
        m_size = 0;
        return parts;
    }
    static Text Adopt(Parts parts) noexcept
    {
        Text t;
        t.m_buffer = parts.buffer;
        t.m_size = parts.size;
        return t;
    }
    // A copy of the reference a Parts holds, for copying a value in a union.
    static void AddReference(TextBuffer* buffer) noexcept;
    static void DropReference(TextBuffer* buffer) noexcept;
    static const char16_t* DataOf(const TextBuffer* buffer) noexcept;
    friend bool operator==(const Text& a, const Text& b) noexcept;
    friend bool operator!=(const Text& a, const Text& b) noexcept { return !(a == b); }
    std::size_t Hash() const noexcept;

private:
    Text(TextBuffer* buffer, qsizetype size) noexcept;

    TextBuffer* m_buffer = nullptr; // null for the empty text
    qsizetype m_size = 0;
};

} // namespace engines
