/*
 * Collects keypad digits one key at a time and turns them into a single character. OfferKey picks
 * the base from the first key and stores digit values; Finish combines them and resets the entry,
 * so the next key starts afresh.
 */
#include "editor/KeypadEntry.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <span>

using namespace Qt::StringLiterals;

namespace {

// The keypad digits as virtual keys: with Num Lock off, then on; the
// hexadecimal alphabet adds the operators, Enter and Delete or Decimal.
constexpr int DecimalAlphabet[] = { 0x2D, 0x23, 0x28, 0x22, 0x25, 0x0C, 0x27, 0x24, 0x26, 0x21, 0x60, 0x61,
    0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69 };
// The position modulo 16 is the digit, so the order matters and both halves must stay 16 long:
// 0x6A stands at 11 and 27, and both give 11.
constexpr int HexAlphabet[]
    = { 0x2D, 0x23, 0x28, 0x22, 0x25, 0x0C, 0x27, 0x24, 0x26, 0x21, 0x6F, 0x6A, 0x6D, 0x6B, 0x0D, 0x2E, 0x60,
          0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6F, 0x6A, 0x6D, 0x6B, 0x0D, 0x6E };

int IndexIn(std::span<const int> alphabet, int virtualKey)
{
    const auto found = std::find(alphabet.begin(), alphabet.end(), virtualKey);
    return found == alphabet.end() ? -1 : int(found - alphabet.begin());
}

} // namespace

QString CKeypadEntry::Preference()
{
    return u"Enter UNICODE text using the number pad"_s;
}

bool CKeypadEntry::OfferKey(int virtualKey)
{
    if (IndexIn(HexAlphabet, virtualKey) < 0 || m_count >= 10)
        return false;
    if (!m_active) {
        *this = CKeypadEntry();
        m_active = true;
        // A leading zero only settles the base and is not stored, so on its own it makes Finish
        // return nothing.
        if (virtualKey == 0x60 || virtualKey == 0x2D) {
            m_base = 10;
            return true;
        }
        if (virtualKey == 0x2E || virtualKey == 0x6E) {
            m_base = 16;
            return true;
        }
        m_base = 10;
    }
    const std::span<const int> alphabet
        = m_base == 16 ? std::span<const int>(HexAlphabet) : std::span<const int>(DecimalAlphabet);
    const int index = IndexIn(alphabet, virtualKey);
    // A key outside the decimal alphabet, such as 0x6F, ends the entry; the next accepted key then
    // clears the digits.
    if (index < 0) {
        m_active = false;
        return false;
    }
    m_digits[std::size_t(m_count++)] = quint8(index % m_base);
    return true;
}

std::optional<QString> CKeypadEntry::Finish()
{
    const CKeypadEntry entry = std::exchange(*this, CKeypadEntry());
    if (entry.m_count == 0)
        return std::nullopt;
    // Ten digits can overflow, but unsigned wrapping leaves the low eight bits right. Digits 3, 2,
    // 1 make 321, which is 0x141, and the byte 0x41 gives "A".
    unsigned value = 0;
    for (int i = 0; i < entry.m_count; ++i)
        value = value * unsigned(entry.m_base) + unsigned(entry.m_digits[std::size_t(i)]);
    const char byte = char(value & 0xFF);
    return platform::TextCodec::DecodeWindows1252(QByteArrayView(&byte, 1));
}
