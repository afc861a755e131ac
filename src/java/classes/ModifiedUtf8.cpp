/*
 * Converts between the modified UTF-8 bytes and QString, one UTF-16 unit at a time in both
 * directions. Surrogates are never paired up, so each half passes through the three-byte form on
 * its own. Both functions keep no state between calls.
 */
#include "java/classes/ModifiedUtf8.h"

#include <algorithm>

QString FromModifiedUtf8(QByteArrayView bytes)
{
    // Names of classes and members are nearly always ASCII.
    if (std::all_of(bytes.begin(), bytes.end(), [](char byte) { return quint8(byte) < 0x80; }))
        return QString::fromLatin1(bytes);
    QString text;
    text.reserve(bytes.size());
    // Reading past the end gives 0, which is no continuation byte, so a sequence cut off at the
    // end falls through to the replacement character instead of reading beyond the view.
    const auto at = [&](qsizetype i) { return i < bytes.size() ? quint8(bytes[i]) : 0u; };
    const auto isContinuation = [](quint32 byte) { return (byte & 0xC0) == 0x80; };
    for (qsizetype i = 0; i < bytes.size();) {
        const quint32 first = at(i);
        if (first < 0x80) {
            text += QChar(char16_t(first));
            i += 1;
        } else if ((first & 0xE0) == 0xC0 && isContinuation(at(i + 1))) {
            // C3 A9 gives (3 << 6) | 0x29 = 0xE9, and C0 80 gives 0.
            text += QChar(char16_t(((first & 0x1F) << 6) | (at(i + 1) & 0x3F)));
            i += 2;
        } else if ((first & 0xF0) == 0xE0 && isContinuation(at(i + 1)) && isContinuation(at(i + 2))) {
            text += QChar(char16_t(((first & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F)));
            i += 3;
        } else {
            text += QChar::ReplacementCharacter;
            i += 1;
        }
    }
    return text;
}

QByteArray ToModifiedUtf8(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        // Zero is kept out of the one-byte form and takes the next branch, which writes it as C0
        // 80.
        if (unit != 0 && unit < 0x80) {
            bytes.append(char(unit));
        } else if (unit < 0x800) {
            bytes.append(char(0xC0 | (unit >> 6)));
            bytes.append(char(0x80 | (unit & 0x3F)));
        } else {
            bytes.append(char(0xE0 | (unit >> 12)));
            bytes.append(char(0x80 | ((unit >> 6) & 0x3F)));
            bytes.append(char(0x80 | (unit & 0x3F)));
        }
    }
    return bytes;
}
