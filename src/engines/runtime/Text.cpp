#include "engines/runtime/Text.h"

#include <QHashFunctions>
#include <algorithm>
#include <cstring>
#include <new>

namespace engines {

// The characters behind one or more Texts. Either a QString's data taken as
// it is (never written: m_capacity == m_used), or storage of its own with
// spare room at the end, written only past m_used. Characters below m_used
// never change, which is what lets every Text read its prefix without a
// lock and lets m_copy, once made, stay right for the prefix it covers.
class TextBuffer {
public:
    static TextBuffer* Wrap(const QString& text)
    {
        auto* buffer = new (::operator new(sizeof(TextBuffer))) TextBuffer;
        buffer->m_copy = text;
        buffer->m_characters = reinterpret_cast<const char16_t*>(buffer->m_copy.constData());
        buffer->m_used = buffer->m_capacity = text.size();
        return buffer;
    }

    // Own storage for `capacity` characters; nothing written yet.
    static TextBuffer* Allocate(qsizetype capacity)
    {
        void* memory
            = ::operator new(sizeof(TextBuffer) + static_cast<std::size_t>(capacity) * sizeof(char16_t));
        auto* buffer = new (memory) TextBuffer;
        buffer->m_own = true;
        buffer->m_capacity = capacity;
        buffer->m_characters = buffer->Storage();
        return buffer;
    }

    void AddRef() noexcept { m_references.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept
    {
        if (m_references.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        this->~TextBuffer();
        ::operator delete(static_cast<void*>(this));
    }

    const char16_t* Characters() const noexcept { return m_characters; }
    qsizetype Used() const noexcept { return m_used; }
    qsizetype Room() const noexcept { return m_capacity - m_used; }

    void Write(QStringView tail) noexcept
    {
        Q_ASSERT(m_own && tail.size() <= Room());
        std::copy_n(tail.utf16(), tail.size(), Storage() + m_used);
        m_used += tail.size();
    }

    QString Prefix(qsizetype size)
    {
        if (m_copy.size() == size)
            return m_copy;
        if (size == m_used) {
            m_copy = QString(reinterpret_cast<const QChar*>(m_characters), size);
            return m_copy;
        }
        return QString(reinterpret_cast<const QChar*>(m_characters), size);
    }

private:
    TextBuffer() = default;
    ~TextBuffer() = default;
    char16_t* Storage() noexcept { return reinterpret_cast<char16_t*>(this + 1); }

    std::atomic<int> m_references { 0 };
    bool m_own = false;
    qsizetype m_used = 0;
    qsizetype m_capacity = 0;
    const char16_t* m_characters = nullptr;
    // A QString of the first m_copy.size() characters: the storage itself for
    // a wrapped QString, else a copy made when the whole text was asked for.
    QString m_copy;
};

static_assert(alignof(TextBuffer) >= alignof(char16_t));

void Text::AddReference(TextBuffer* buffer) noexcept
{
    if (buffer)
        buffer->AddRef();
}

void Text::DropReference(TextBuffer* buffer) noexcept
{
    if (buffer)
        buffer->Release();
}

void RequireTextLength(std::int64_t length)
{
    if (length > MaxTextLength)
        throw TextTooLong();
}

Text::Text(TextBuffer* buffer, qsizetype size) noexcept
    : m_buffer(buffer)
    , m_size(size)
{
    if (m_buffer)
        m_buffer->AddRef();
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

const char16_t* Text::DataOf(const TextBuffer* buffer) noexcept
{
    static const char16_t nothing = 0;
    return buffer ? buffer->Characters() : &nothing;
}

const char16_t* Text::data() const noexcept
{
    return DataOf(m_buffer);
}

QString Text::ToQString() const
{
    return m_buffer ? m_buffer->Prefix(m_size) : QString();
}

Text Text::Mid(qsizetype position, qsizetype count) const
{
    position = std::clamp<qsizetype>(position, 0, m_size);
    const qsizetype available = m_size - position;
    count = count < 0 ? available : std::min(count, available);
    if (count == 0)
        return {};
    if (position == 0)
        return Text(m_buffer, count);
    return FromUtf16(data() + position, count);
}

Text Text::Concat(const Text& a, QStringView b)
{
    if (b.isEmpty())
        return a;
    if (a.isEmpty())
        return Text(b);
    const qsizetype total = a.m_size + b.size();
    RequireTextLength(total);
    TextBuffer* buffer = a.m_buffer;
    if (buffer->Used() == a.m_size && buffer->Room() >= b.size()) {
        buffer->Write(b);
        return Text(buffer, total);
    }
    // Room for as much again, so a string grown piece by piece is copied a
    // logarithmic number of times.
    const qsizetype capacity = std::min<qsizetype>(std::max<qsizetype>(total * 2, 16), MaxTextLength);
    TextBuffer* grown = TextBuffer::Allocate(capacity);
    grown->Write(a.view());
    grown->Write(b);
    return Text(grown, total);
}

Text Text::Concat(const Text& a, const Text& b)
{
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
    return a.m_size == b.m_size && (a.m_buffer == b.m_buffer || a.view() == b.view());
}

std::size_t Text::Hash() const noexcept
{
    return qHash(view());
}

} // namespace engines
