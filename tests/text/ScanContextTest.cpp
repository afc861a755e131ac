#include "text/ScanContext.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Units whose case folding has surprises: every ASCII unit (the fast path
// folds by bit arithmetic, under which '@' and '`' or '[' and '{' look alike),
// and units outside ASCII that fold onto ASCII letters (the Kelvin sign, the
// long s) or onto each other.
std::vector<char16_t> ProbeUnits()
{
    std::vector<char16_t> units;
    for (char16_t unit = 0; unit < 0x80; ++unit)
        units.push_back(unit);
    for (char16_t unit :
        { u'\u00C9', u'\u00E9', u'\u0130', u'\u0131', u'\u017F', u'\u212A', char16_t(0xD83D) })
        units.push_back(unit);
    return units;
}

TEST(StartsWithCaseless, AgreesWithQtsCaselessComparisonOnEveryPairOfUnits)
{
    const std::vector<char16_t> units = ProbeUnits();
    for (char16_t a : units) {
        for (char16_t b : units) {
            // The pair stands after a common start and before a common end,
            // so that the unit compared first is not always the one that decides.
            const QString text = u"<s"_s + QChar(a) + u"cript"_s;
            const QString prefix = u"<S"_s + QChar(b) + u"CRI"_s;
            const bool expected
                = QStringView(text).first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
            EXPECT_EQ(StartsWithCaseless(text, prefix), expected) << int(a) << " " << int(b);
        }
    }
}

TEST(StartsWithCaseless, PrefixLongerThanTheTextOrEmpty)
{
    struct Case {
        QString text;
        QString prefix;
        bool starts;
    };
    const Case cases[] = {
        { u"<ScRiPt type"_s, u"<script"_s, true },
        { u"<scrip"_s, u"<script"_s, false },
        { u""_s, u""_s, true },
        { u"%>"_s, u""_s, true },
        { u"</STYLE>"_s, u"</style>"_s, true },
        { u"</styl\u00C9>"_s, u"</styl\u00E9"_s, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartsWithCaseless(c.text, c.prefix), c.starts) << c.text.toStdString();
}

} // namespace
