#pragma once

#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

// A character entered as its number while Alt is held: the digits come from
// the numeric keypad (as virtual keys, with Num Lock on or off), in decimal,
// or in hexadecimal when the first key is the keypad's Delete or Decimal
// (the operators, Enter and Delete stand for the digits past 9); releasing
// Alt gives the character of the number's low eight bits as Windows-1252
// reads them. At most ten digits. One per view; UI thread only.
class CKeypadEntry {
public:
    // The named preference that turns this way of entering characters on.
    static QString Preference();

    // A keypad key pressed with Alt held; true when the entry took it.
    bool OfferKey(int virtualKey);
    bool IsActive() const noexcept { return m_active; }
    // Alt was released: the character entered, if any digit came; the entry starts over.
    std::optional<QString> Finish();

private:
    bool m_active = false;
    int m_base = 10;
    int m_count = 0;
    std::array<quint8, 10> m_digits {};
};
