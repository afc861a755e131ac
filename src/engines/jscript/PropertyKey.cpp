/*
 * Tells array indexes from other property names and fills in a key's text and hash on first use.
 * Hash goes through View and Name, so hashing an index key also creates its text.
 */
#include "engines/jscript/PropertyKey.h"

#include <QHashFunctions>

namespace engines::jscript {

std::optional<std::uint32_t> ArrayIndexOf(QStringView text) noexcept
{
    if (text.isEmpty() || text.size() > 10 || (text.size() > 1 && text[0] == u'0'))
        return std::nullopt;
    std::uint64_t value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    // Ten digits fit in 64 bits, so one range check at the end is enough: 4294967294 passes, while
    // 4294967295 equals NotIndex and is refused.
    if (value >= PropertyKey::NotIndex)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::uint32_t HashName(QStringView name) noexcept
{
    return static_cast<std::uint32_t>(qHash(name));
}

PropertyKey::PropertyKey(Text name)
{
    if (const std::optional<std::uint32_t> index = ArrayIndexOf(name.view()))
        m_index = *index;
    m_name = std::move(name);
}

const Text& PropertyKey::Name() const
{
    if (m_name.isEmpty() && IsIndex())
        m_name = Text(QString::number(m_index));
    return m_name;
}

std::uint32_t PropertyKey::Hash() const
{
    if (!m_hashed) {
        m_hash = HashName(View());
        m_hashed = true;
    }
    return m_hash;
}

} // namespace engines::jscript
