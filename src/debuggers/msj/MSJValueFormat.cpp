/*
 * Formats a primitive value by visiting its variant with CFormatter, whose overload for the
 * value's type picks a printf format by the mode. FormatMSJValues builds on this for runs of
 * values, except that bytes and chars in Chr mode become one text. DefaultMSJDisplayMode and
 * OffersChr hold the rules by which items pick and offer modes.
 */
#include "debuggers/msj/MSJValueFormat.h"

#include <QStringList>
#include <bit>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

template <class... Args> QString Printf(const char* format, Args... args)
{
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, format, args...);
    // snprintf returns the length the full text needs, or a negative number on failure; the bounds
    // keep the read within the 63 characters the buffer can hold.
    return QString::fromLatin1(buffer, qBound(0, length, int(sizeof buffer) - 1));
}

QString Character(QChar character)
{
    return u'"' + QString(character) + u'"';
}

// Hex of a value widened with its sign to 32 bits.
QString WidenedHex(int value)
{
    // So 5 gives 0x05, -1 gives 0xffffffff and 0 gives 00, as # adds no prefix to zero.
    return Printf("%#.2x", unsigned(value));
}

struct CFormatter {
    MSJDisplayMode mode;

    QString operator()(std::monostate) const { return {}; }
    QString operator()(bool value) const
    {
        if (mode == MSJDisplayMode::Dec)
            return Printf("%u", unsigned(value));
        if (mode == MSJDisplayMode::Hex)
            return Printf("%#.2x", unsigned(value));
        return value ? u"true"_s : u"false"_s;
    }
    QString operator()(std::int8_t value) const
    {
        // Goes through uchar first, so that the byte -23 becomes the character 0xe9 and not,
        // sign-extended, 0xffe9.
        if (mode == MSJDisplayMode::Chr)
            return Character(QChar(char16_t(uchar(value))));
        return mode == MSJDisplayMode::Dec ? Printf("%i", int(value)) : WidenedHex(value);
    }
    QString operator()(char16_t value) const
    {
        if (mode == MSJDisplayMode::Chr)
            return Character(QChar(value));
        return mode == MSJDisplayMode::Dec ? Printf("%u", unsigned(value)) : Printf("%#.4x", unsigned(value));
    }
    QString operator()(double value) const
    {
        if (mode == MSJDisplayMode::Dec)
            return Printf("%.12g", value);
        // Shows the bits, not the number: 1.0 gives 0x3ff0000000000000.
        if (mode == MSJDisplayMode::Hex)
            return Printf("%#.16llx", std::bit_cast<unsigned long long>(value));
        return {};
    }
    QString operator()(float value) const
    {
        if (mode == MSJDisplayMode::Dec)
            return Printf("%.6g", double(value));
        if (mode == MSJDisplayMode::Hex)
            return Printf("%#.8x", std::bit_cast<unsigned>(value));
        return {};
    }
    QString operator()(std::int32_t value) const
    {
        if (mode == MSJDisplayMode::Dec)
            return Printf("%i", value);
        if (mode == MSJDisplayMode::Hex)
            return Printf("%#.8x", unsigned(value));
        return {};
    }
    QString operator()(std::int64_t value) const
    {
        // Every digit of the value: a double would round those past 2^53.
        if (mode == MSJDisplayMode::Dec)
            return Printf("%lld", static_cast<long long>(value));
        if (mode == MSJDisplayMode::Hex)
            return Printf("%#.16llx", static_cast<unsigned long long>(value));
        return {};
    }
    QString operator()(std::int16_t value) const
    {
        if (mode == MSJDisplayMode::Dec)
            return Printf("%i", int(value));
        return mode == MSJDisplayMode::Hex ? WidenedHex(value) : QString();
    }
};

} // namespace

QString FormatMSJValue(const VmPrimitive& value, MSJDisplayMode mode)
{
    return std::visit(CFormatter { mode }, value);
}

QString FormatMSJValues(const std::vector<VmPrimitive>& values, MSJDisplayMode mode)
{
    // The first value decides for the whole run. An empty run does not count as characters and so
    // gives an empty text, not a pair of quotes.
    const bool characters = !values.empty() && mode == MSJDisplayMode::Chr
        && (TypeOf(values.front()) == VmPrimitiveType::Byte
            || TypeOf(values.front()) == VmPrimitiveType::Char);
    QString text;
    // In Chr mode the chars a and b give one "ab"; in Dec mode they give 97, 98.
    if (characters) {
        for (const VmPrimitive& value : values) {
            if (const auto* byte = std::get_if<std::int8_t>(&value))
                text += QChar(char16_t(uchar(*byte)));
            else if (const auto* character = std::get_if<char16_t>(&value))
                text += QChar(*character);
        }
        return u'"' + text + u'"';
    }
    QStringList parts;
    for (const VmPrimitive& value : values)
        parts.append(FormatMSJValue(value, mode));
    return parts.join(u", "_s);
}

// Booleans start as words and a char array as text, but a single char as its number, so A shows
// 65.
MSJDisplayMode DefaultMSJDisplayMode(VmPrimitiveType type, bool arrayElements)
{
    if (type == VmPrimitiveType::Boolean)
        return MSJDisplayMode::Chr;
    if (type == VmPrimitiveType::Char && arrayElements)
        return MSJDisplayMode::Chr;
    return MSJDisplayMode::Dec;
}

// Has to agree with CFormatter, which gives the other types no text in Chr mode.
bool OffersChr(VmPrimitiveType type)
{
    return type == VmPrimitiveType::Boolean || type == VmPrimitiveType::Byte || type == VmPrimitiveType::Char;
}
