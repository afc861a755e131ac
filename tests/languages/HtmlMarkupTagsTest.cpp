#include "languages/html/HtmlMarkupTags.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

// Start tags keep their page's directive characters after the string they
// were given is gone; tags of pages with the same characters share one copy.
TEST(CHtmlTag, KeepsItsPagesDirectiveCharacters)
{
    const auto make = [](const QString& chars) {
        return std::make_unique<CHtmlTag>(nullptr, 0, 1, nullptr, 0, 0, chars);
    };
    const std::unique_ptr<CHtmlTag> none = make(QString());
    const std::unique_ptr<CHtmlTag> velocity = make(QString(u'#') + u'$');
    const std::unique_ptr<CHtmlTag> companion = make(u"#$\\"_s);
    const std::unique_ptr<CHtmlTag> again = make(QStringView(u"x#$").sliced(1).toString());
    EXPECT_TRUE(none->GetDirectiveChars().isEmpty());
    EXPECT_EQ(velocity->GetDirectiveChars(), u"#$"_s);
    EXPECT_EQ(companion->GetDirectiveChars(), u"#$\\"_s);
    EXPECT_EQ(again->GetDirectiveChars(), u"#$"_s);
    EXPECT_EQ(&again->m_directiveChars.Text(), &velocity->m_directiveChars.Text());
    EXPECT_NE(&companion->m_directiveChars.Text(), &velocity->m_directiveChars.Text());
}

// A region's end tag made from a piece of its line keeps the text once the
// line is gone, and shares one copy with every other end of that text.
TEST(CRegionEndTag, KeepsItsEndTextAfterTheLinePieceItCameFrom)
{
    auto line = std::make_unique<QString>(u"x = 1 %> y"_s);
    const CRegionEndTag fromLine(0, nullptr, QStringView(*line).sliced(6, 2), nullptr, 6);
    line.reset();
    const CRegionEndTag fromLiteral(0, nullptr, u"%>"_s, nullptr, 0);
    const CRegionEndTag other(0, nullptr, u"?>"_s, nullptr, 0);
    const CRegionEndTag none(0, nullptr, QString(), nullptr, 0);
    EXPECT_EQ(fromLine.GetEndText(), u"%>"_s);
    EXPECT_EQ(&fromLine.m_endText.Text(), &fromLiteral.m_endText.Text());
    EXPECT_EQ(other.GetEndText(), u"?>"_s);
    EXPECT_TRUE(none.GetEndText().isEmpty());
    EXPECT_EQ(none.m_endText.size(), 0);
}
