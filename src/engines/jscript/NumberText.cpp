#include "engines/jscript/NumberText.h"

#include <QLocale>
#include <cmath>

using namespace Qt::StringLiterals;

namespace engines {

namespace {

// The shortest digits that read back as |value|, and the power of ten of the
// first one: 0.095 is {"95", -2}.
struct Decimal {
    QString digits;
    int exponent = 0;
};

Decimal ShortestDecimal(double value)
{
    if (value == 0)
        return { u"0"_s, 0 };
    // "9.5e-02": mantissa digits, then the exponent.
    const QString text = QString::number(std::fabs(value), 'e', QLocale::FloatingPointShortest);
    const qsizetype e = text.indexOf(u'e');
    Decimal decimal;
    decimal.digits = text.left(e).remove(u'.');
    decimal.exponent = text.mid(e + 1).toInt();
    return decimal;
}

// Keeps the first `count` digits, rounding half away from zero on the next
// one; a carry out of the first digit raises the exponent. A count of 0 keeps
// one digit that is either 1 (rounded up) or 0.
Decimal RoundDigits(Decimal decimal, int count)
{
    if (count < 0)
        return { u"0"_s, decimal.exponent };
    if (decimal.digits.size() <= count) {
        decimal.digits.append(QString(count - decimal.digits.size(), u'0'));
        return decimal;
    }
    const bool up = decimal.digits.at(count) >= u'5';
    decimal.digits.truncate(count);
    if (!up) {
        if (decimal.digits.isEmpty())
            decimal.digits = u"0"_s;
        return decimal;
    }
    qsizetype i = decimal.digits.size() - 1;
    for (; i >= 0 && decimal.digits.at(i) == u'9'; --i)
        decimal.digits[i] = u'0';
    if (i >= 0) {
        decimal.digits[i] = QChar(decimal.digits.at(i).unicode() + 1);
    } else {
        decimal.digits.prepend(u'1');
        ++decimal.exponent;
        if (count > 0)
            decimal.digits.chop(1);
    }
    return decimal;
}

} // namespace

QString FixedText(double value, int digits)
{
    const Decimal shortest = ShortestDecimal(value);
    // Digits kept: those before the point and `digits` after it.
    const int kept = shortest.exponent + 1 + digits;
    QString units; // all kept digits as an integer count of 10^-digits
    if (kept < 0) {
        units = u"0"_s;
    } else if (kept == 0) {
        units = shortest.digits.at(0) >= u'5' ? u"1"_s : u"0"_s;
    } else {
        const Decimal rounded = RoundDigits(shortest, kept);
        units = rounded.digits;
        if (rounded.exponent > shortest.exponent)
            units.append(u'0');
    }
    if (units.size() <= digits)
        units.prepend(QString(digits + 1 - units.size(), u'0'));
    QString text = digits > 0 ? units.left(units.size() - digits) + u'.' + units.right(digits) : units;
    if (value < 0)
        text.prepend(u'-');
    return text;
}

QString ExponentialText(double value, int digits)
{
    Decimal decimal = ShortestDecimal(value);
    if (digits >= 0)
        decimal = RoundDigits(decimal, digits + 1);
    QString text = decimal.digits.left(1);
    if (decimal.digits.size() > 1)
        text += u'.' + decimal.digits.mid(1);
    text += decimal.exponent < 0 ? u"e-"_s : u"e+"_s;
    text += QString::number(std::abs(decimal.exponent));
    if (value < 0)
        text.prepend(u'-');
    return text;
}

} // namespace engines
