#pragma once

#include "engines/runtime/Text.h"

#include <QStringView>
#include <cstdint>
#include <optional>

namespace engines::jscript {

// A property name as objects look it up: an array index (0 to 2^32 - 2,
// written canonically) or any other text, with its hash computed once.
// Index keys make their text only when an object keeps them by name.
class PropertyKey {
public:
    static constexpr std::uint32_t NotIndex = 0xFFFFFFFFu;

    PropertyKey() = default;
    explicit PropertyKey(Text name);
    explicit PropertyKey(const QString& name)
        : PropertyKey(Text(name))
    {
    }
    static PropertyKey FromIndex(std::uint32_t index) noexcept
    {
        PropertyKey key;
        key.m_index = index;
        return key;
    }
    // A number that is an array index is one; any other becomes its text.
    static std::optional<std::uint32_t> IndexOf(double number) noexcept
    {
        if (number >= 0 && number < 4294967295.0) {
            const auto index = static_cast<std::uint32_t>(number);
            if (index == number)
                return index;
        }
        return std::nullopt;
    }

    bool IsIndex() const noexcept { return m_index != NotIndex; }
    std::uint32_t Index() const noexcept { return m_index; }
    const Text& Name() const;
    QStringView View() const { return Name().view(); }
    std::uint32_t Hash() const;

private:
    std::uint32_t m_index = NotIndex;
    mutable std::uint32_t m_hash = 0;
    mutable bool m_hashed = false;
    mutable Text m_name;
};

// The canonical array index a text spells ("0", "17"; not "017" or "1.0").
std::optional<std::uint32_t> ArrayIndexOf(QStringView text) noexcept;
std::uint32_t HashName(QStringView name) noexcept;

} // namespace engines::jscript
