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
    EXPECT_EQ(again->m_directiveChars, velocity->m_directiveChars);
    EXPECT_NE(companion->m_directiveChars, velocity->m_directiveChars);
}
