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

// The characters behind one or more Texts. Either a QString's data taken as
// it is (never written: m_capacity == m_used), or storage of its own with
// spare room at the end, written only past m_used. Characters below m_used
// never change, which is what lets every Text read its prefix without a
// lock and lets m_copy, once made, stay right for the prefix it covers.
// Own storage starts right after the buffer; a buffer that one text alone
// holds may move it to a larger block of its own (Grow), since no other
// text, on any thread, can be reading it then. Only Text uses it.
class TextBuffer {
public:
    static TextBuffer* Wrap(const QString& text);
    // Own storage for `capacity` characters; nothing written yet.
    static TextBuffer* Allocate(qsizetype capacity);
    // The buffer of a one-character text, shared for the first 256 characters.
    static TextBuffer* OfCharacter(char16_t c);

    // A permanent buffer (a shared one-character text) is never counted: it
    // outlives every text, and strings built a character at a time would
    // otherwise pay two atomic operations, on a line every thread shares,
    // for each piece.
    void AddRef() noexcept
    {
        if (!m_permanent)
            m_references.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() noexcept
    {
        if (!m_permanent && m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            Destroy();
    }
    // Whether the caller's reference is the only one: then the caller's
    // text is the only reader of the characters.
    bool HeldOnce() const noexcept { return HeldBy(1); }
    bool HeldBy(int holders) const noexcept
    {
        return !m_permanent && m_references.load(std::memory_order_acquire) == holders;
    }

    const char16_t* Characters() const noexcept { return m_characters; }
    qsizetype Used() const noexcept { return m_used; }
    qsizetype Room() const noexcept { return m_capacity - m_used; }
    bool IsOwn() const noexcept { return m_own; }
    void Write(QStringView tail) noexcept;
    // Moves own characters to storage of `capacity` characters, more than
    // there are; only while no other thread can read them (see HeldOnce,
    // Text::AppendAtEndBesideOne).
    void Grow(qsizetype capacity);
    QString Prefix(qsizetype size);

private:
    TextBuffer() = default;
    ~TextBuffer() = default;
    void Destroy() noexcept;
    char16_t* InlineStorage() noexcept { return reinterpret_cast<char16_t*>(this + 1); }

    std::atomic<int> m_references { 0 };
    bool m_own = false;
    bool m_permanent = false;
    // Own characters live in a block of their own (from Grow), not inline.
    bool m_moved = false;
    qsizetype m_used = 0;
    qsizetype m_capacity = 0;
    // Written only when m_own, past m_used.
    char16_t* m_characters = nullptr;
    // A QString of the first m_copy.size() characters: the storage itself for
    // a wrapped QString, else a copy made when the whole text was asked for.
    QString m_copy;
};

// An immutable script string: the first `size()` characters of a shared
// buffer. Appending to a text that ends where its buffer's written part ends
// writes into the buffer's spare room instead of copying, so a string built
// piece by piece (`s = s & x`, `s += x`) costs time in proportion to its final
// length. Texts sharing a buffer never see each other's later characters: a
// text only reads its own prefix, and only the text at the written end may
// grow in place; a text that holds its buffer alone may move the characters
// when it appends. Copies are cheap (a reference). The count is atomic,
// since a value may be dropped on another thread; one buffer is written by
// one thread, the engine's.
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
    // The characters, contiguous and not terminated; valid while this text
    // lives and is not appended to.
    const char16_t* data() const noexcept { return DataOf(m_buffer); }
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
    Text& Append(const Text& tail) { return isEmpty() ? *this = tail : Append(tail.view()); }
    Text& Append(QStringView tail)
    {
        if (AppendAtEnd(Parts { m_buffer, m_size }, tail))
            m_size += tail.size();
        else
            *this = Concat(*this, tail);
        return *this;
    }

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
    static void AddReference(TextBuffer* buffer) noexcept
    {
        if (buffer)
            buffer->AddRef();
    }
    static void DropReference(TextBuffer* buffer) noexcept
    {
        if (buffer)
            buffer->Release();
    }
    static const char16_t* DataOf(const TextBuffer* buffer) noexcept
    {
        return buffer ? buffer->Characters() : &Nothing;
    }
    // a + b where `a` is borrowed (the caller keeps it alive meanwhile).
    static Text Concat(Parts a, QStringView b);
    // Writes `tail` into the spare room of the buffer of a text that ends
    // where its buffer was last written, without a new reference; the text
    // then owns `tail` more characters. False, with nothing written, when
    // that is not so (the caller concatenates instead).
    static bool WriteAtEnd(Parts text, QStringView tail) noexcept
    {
        return text.buffer && !tail.isEmpty() && text.buffer->Used() == text.size
            && text.buffer->Room() >= tail.size() && text.size + tail.size() <= MaxTextLength
            && (text.buffer->Write(tail), true);
    }
    // WriteAtEnd, or, when the text's reference is its buffer's only one and
    // the room is too small, the buffer grown first (its characters move,
    // the buffer stays): a string built piece by piece by its one holder is
    // then copied by the allocator's reallocation, not by a new buffer each
    // time. `tail` may lie in the buffer itself.
    static bool AppendAtEnd(Parts text, QStringView tail)
    {
        return WriteAtEnd(text, tail) || GrowAtEnd(text, tail, 1);
    }
    // AppendAtEnd for a text whose buffer has exactly one holder besides
    // it, which the caller vouches for: a text only this thread reaches and
    // that is read through the buffer, holding no view of the characters
    // meanwhile (the variable of a running function this text is about to
    // be stored in). The buffer may then grow as if held once: the other
    // text follows its characters.
    static bool AppendAtEndBesideOne(Parts text, QStringView tail)
    {
        return WriteAtEnd(text, tail) || GrowAtEnd(text, tail, 2);
    }
    // A text of one character, shared for the first 256.
    static Text OfCharacter(char16_t c);
    friend bool operator==(const Text& a, const Text& b) noexcept;
    friend bool operator!=(const Text& a, const Text& b) noexcept { return !(a == b); }
    std::size_t Hash() const noexcept;

private:
    Text(TextBuffer* buffer, qsizetype size) noexcept
        : m_buffer(buffer)
        , m_size(size)
    {
        if (m_buffer)
            m_buffer->AddRef();
    }
    static bool GrowAtEnd(Parts text, QStringView tail, int holders);
    static const char16_t Nothing;

    TextBuffer* m_buffer = nullptr; // null for the empty text
    qsizetype m_size = 0;
};

} // namespace engines
