// The replacement escapes of the find settings and the settings' update rules.

#include "documents/FindSettings.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ExpandReplaceEscapes, ReadsEachEscapeLeftToRight)
{
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        { u"plain"_s, u"plain"_s },
        { u"a\\tb"_s, u"a\tb"_s },
        { u"a\\nb"_s, u"a\nb"_s },
        { u"a\\\\tb"_s, u"a\\tb"_s },
        { u"\\{41}\\{3b1}"_s, u"A\u03B1"_s },
        { u"\\{4g}"_s, u"\u0004"_s }, // read as far as the digits go
        { u"\\{}x"_s, QString(QChar(0)) + u"x"_s }, // no digits: the character 0
        { u"\\{12345}"_s, u"\\{12345}"_s }, // more than four characters
        { u"\\{12"_s, u"\\{12"_s }, // not closed
        { u"\\1 and $1"_s, u"\\1 and $1"_s }, // group references pass through
        { u"end\\"_s, u"end\\"_s },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandReplaceEscapes(c.in), c.out) << c.in.toStdString();
}

TEST(CFindSettings, SettersChangeOnlyWhatTheRulesAllow)
{
    CFindSettings settings;
    settings.SetFindWhat(u"x"_s);
    settings.SetFindWhat(QString()); // an empty text never replaces the find text
    EXPECT_EQ(settings.FindWhat(), u"x"_s);
    settings.AssignFindWhat(QString(), false);
    EXPECT_EQ(settings.FindWhat(), QString());
    settings.SetReplaceWith(u"a\\tb"_s);
    EXPECT_EQ(settings.ReplaceValue(), u"a\tb"_s);
    settings.SetReplaceWith(QString()); // an empty replacement is a replacement
    EXPECT_EQ(settings.ReplaceWith(), QString());
    settings.SetFileTypes(QString());
    settings.SetSearchPath(QString());
    EXPECT_EQ(settings.FileTypes(), QString());
    settings.UpdateHistory(true);
    EXPECT_TRUE(settings.Found());
    EXPECT_EQ(settings.FoundRange(), (std::array<int, 4> { -1, -1, -1, -1 }));
}
