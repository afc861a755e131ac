/*
 * Implements script strings as a length over a counted, shared character buffer. A buffer either
 * wraps a QString or has storage with possible spare room. Concat writes into that room when its
 * left side ends at the written end, and otherwise copies both sides into a roomier buffer;
 * GrowAtEnd enlarges the existing buffer instead when the holder count allows it. Empty results
 * carry no buffer.
 */
#include "engines/runtime/Text.h"

#include <QHashFunctions>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace engines {

// Inline characters start at this + 1, so the buffer's alignment has to satisfy theirs.
static_assert(alignof(TextBuffer) >= alignof(char16_t));

namespace {

// Room for as much again as a grown text holds, so a string grown piece by
// piece is copied a logarithmic number of times.
qsizetype GrownCapacity(qsizetype total)
{
    // A total of 5 gives 16 and 100 gives 200. The cap never falls below the total, because
    // callers check it against MaxTextLength first.
    return std::min<qsizetype>(std::max<qsizetype>(total * 2, 16), MaxTextLength);
}

} // namespace

TextBuffer* TextBuffer::Wrap(const QString& text)
{
    // Raw operator new, because Destroy frees both kinds of buffer with the matching raw delete.
    auto* buffer = new (::operator new(sizeof(TextBuffer))) TextBuffer;
    buffer->m_copy = text;
    // Never written: a wrapped buffer is not own.
    buffer->m_characters
        = const_cast<char16_t*>(reinterpret_cast<const char16_t*>(buffer->m_copy.constData()));
    buffer->m_used = buffer->m_capacity = text.size();
    return buffer;
}

TextBuffer* TextBuffer::Allocate(qsizetype capacity)
{
    // Header and characters share one block. The count starts at zero; the Text built on the
    // buffer takes the first reference.
    void* memory = ::operator new(sizeof(TextBuffer) + static_cast<std::size_t>(capacity) * sizeof(char16_t));
    auto* buffer = new (memory) TextBuffer;
    buffer->m_own = true;
    buffer->m_capacity = capacity;
    buffer->m_characters = buffer->InlineStorage();
    return buffer;
}

TextBuffer* TextBuffer::OfCharacter(char16_t c)
{
    // Wrapped, so the whole text is already a QString: a permanent buffer
    // is shared by every thread and must never be written after this.
    static const std::array<TextBuffer*, 256> permanent = [] {
        std::array<TextBuffer*, 256> buffers {};
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            buffers[i] = Wrap(QString(QChar(static_cast<char16_t>(i))));
            buffers[i]->m_permanent = true;
        }
        return buffers;
    }();
    return c < permanent.size() ? permanent[c] : nullptr;
}

void TextBuffer::Destroy() noexcept
{
    // Only Grow's storage comes from malloc; inline characters go with the block itself.
    if (m_moved)
        std::free(m_characters);
    this->~TextBuffer();
    ::operator delete(static_cast<void*>(this));
}

void TextBuffer::Write(QStringView tail) noexcept
{
    Q_ASSERT(m_own && tail.size() <= Room());
    // One character, the usual piece of a string built in a loop, without
    // a call to the library's copy.
    if (tail.size() == 1)
        m_characters[m_used] = tail.front().unicode();
    else
        std::copy_n(tail.utf16(), tail.size(), m_characters + m_used);
    m_used += tail.size();
}

void TextBuffer::Grow(qsizetype capacity)
{
    Q_ASSERT(m_own && capacity > m_capacity);
    const auto bytes = static_cast<std::size_t>(capacity) * sizeof(char16_t);
    // Moved storage is reallocated, which for a large block remaps its pages
    // instead of copying them; inline storage is copied out once.
    void* storage = m_moved ? std::realloc(m_characters, bytes) : std::malloc(bytes);
    // Nothing has changed yet, and a failed realloc keeps the old block, so the buffer stays valid
    // when this throws.
    if (!storage)
        throw std::bad_alloc();
    if (!m_moved)
        std::copy_n(m_characters, m_used, static_cast<char16_t*>(storage));
    m_characters = static_cast<char16_t*>(storage);
    m_moved = true;
    m_capacity = capacity;
}

QString TextBuffer::Prefix(qsizetype size)
{
    // A wrapped buffer's whole text always returns here, so the assignment below never replaces
    // the QString its characters live in.
    if (m_copy.size() == size)
        return m_copy;
    // Only the whole written part is cached: with 10 characters written, asking for 6 makes a
    // fresh copy each time.
    if (size == m_used) {
        m_copy = QString(reinterpret_cast<const QChar*>(m_characters), size);
        return m_copy;
    }
    return QString(reinterpret_cast<const QChar*>(m_characters), size);
}

void RequireTextLength(std::int64_t length)
{
    if (length > MaxTextLength)
        throw TextTooLong();
}

Text::Text(const QString& text)
{
    if (text.isEmpty())
        return;
    RequireTextLength(text.size());
    m_buffer = TextBuffer::Wrap(text);
    m_buffer->AddRef();
    m_size = text.size();
}

Text::Text(QStringView text)
    : Text(FromUtf16(text.utf16(), text.size()))
{
}

Text Text::FromUtf16(const char16_t* characters, qsizetype count)
{
    if (count <= 0)
        return {};
    RequireTextLength(count);
    TextBuffer* buffer = TextBuffer::Allocate(count);
    buffer->Write(QStringView(characters, count));
    return Text(buffer, count);
}

Text Text::FromLatin1(const char* characters)
{
    return Text(QString::fromLatin1(characters));
}

Text Text::Repeated(QChar c, qsizetype count)
{
    if (count <= 0)
        return {};
    return Text(QString(count, c));
}

const char16_t Text::Nothing = 0;

QString Text::ToQString() const
{
    return m_buffer ? m_buffer->Prefix(m_size) : QString();
}

Text Text::Mid(qsizetype position, qsizetype count) const
{
    // Out-of-range arguments are clamped: in a text of 5, position 3 with count 9 gives the last
    // two characters.
    position = std::clamp<qsizetype>(position, 0, m_size);
    const qsizetype available = m_size - position;
    count = count < 0 ? available : std::min(count, available);
    if (count == 0)
        return {};
    if (position == 0)
        return Text(m_buffer, count);
    return FromUtf16(data() + position, count);
}

Text Text::Concat(Parts a, QStringView b)
{
    if (b.isEmpty()) {
        // Adopt takes over a reference without counting it, so one is added for the result and the
        // caller keeps its own.
        AddReference(a.buffer);
        return Adopt(a);
    }
    // Must come before the buffer is used, since an empty text may have none.
    if (a.size == 0)
        return Text(b);
    const qsizetype total = a.size + b.size();
    RequireTextLength(total);
    TextBuffer* buffer = a.buffer;
    // If "abc" and "abcd" share a buffer, appending to "abc" fails this test and copies, as
    // writing would overwrite the "d".
    if (buffer->Used() == a.size && buffer->Room() >= b.size()) {
        buffer->Write(b);
        return Text(buffer, total);
    }
    TextBuffer* grown = TextBuffer::Allocate(GrownCapacity(total));
    grown->Write(QStringView(DataOf(a.buffer), a.size));
    grown->Write(b);
    return Text(grown, total);
}

bool Text::GrowAtEnd(Parts text, QStringView tail, int holders)
{
    TextBuffer* buffer = text.buffer;
    if (!buffer || tail.isEmpty() || !buffer->IsOwn() || buffer->Used() != text.size
        || text.size + tail.size() > MaxTextLength || !buffer->HeldBy(holders))
        return false;
    // `s += s`: the tail moves with the characters it is part of.
    const auto from = reinterpret_cast<std::uintptr_t>(tail.utf16());
    // Compared as integers, since the tail may point into unrelated memory. For a tail "cd" inside
    // "abcd" the difference is 4 bytes, giving offset 2.
    const auto start = reinterpret_cast<std::uintptr_t>(buffer->Characters());
    const bool inside
        = from >= start && from < start + static_cast<std::uintptr_t>(text.size) * sizeof(char16_t);
    const qsizetype offset = inside ? static_cast<qsizetype>((from - start) / sizeof(char16_t)) : 0;
    // Callers come here after WriteAtEnd found too little room, so the new total exceeds the old
    // capacity, as Grow requires.
    buffer->Grow(GrownCapacity(text.size + tail.size()));
    buffer->Write(inside ? QStringView(buffer->Characters() + offset, tail.size()) : tail);
    return true;
}

Text Text::Concat(const Text& a, QStringView b)
{
    return Concat(Parts { a.m_buffer, a.m_size }, b);
}

Text Text::OfCharacter(char16_t c)
{
    if (TextBuffer* shared = TextBuffer::OfCharacter(c))
        return Text(shared, 1);
    return FromUtf16(&c, 1);
}

Text Text::Concat(const Text& a, const Text& b)
{
    // Returning b shares its buffer, where the view overload would copy its characters.
    if (a.isEmpty())
        return b;
    return Concat(a, b.view());
}

int Text::Compare(const Text& other) const noexcept
{
    return view().compare(other.view());
}

bool operator==(const Text& a, const Text& b) noexcept
{
    // Equal sizes in one buffer mean the same prefix, so the characters need no comparing.
    return a.m_size == b.m_size && (a.m_buffer == b.m_buffer || a.view() == b.view());
}

std::size_t Text::Hash() const noexcept
{
    // Hashes the characters, not the buffer, so equal texts in different buffers hash alike.
    return qHash(view());
}

} // namespace engines
