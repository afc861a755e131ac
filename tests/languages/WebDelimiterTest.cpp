#include "WebTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The bracket searches of the HTML and VRML editors: "<" with ">" counted
// as texts with the excluded tags left out, server blocks inside a tag
// balancing themselves; VRML's braces and brackets skipping strings and
// "#" comments.

namespace {

class WebDelimiterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { webtest::LoadShippedKeywords(); }
    void TearDown() override { SetExcludedTags(m_open, m_close); }

    QStringList m_open = ExcludedOpenTags();
    QStringList m_close = ExcludedCloseTags();
};

} // namespace

TEST_F(WebDelimiterTest, HtmlMatchesAStartTagAcrossServerBlocksAndLines)
{
    SetExcludedTags({}, {});
    CColoredDocument document({ u"<p title=\"<%= a %>\""_s, u"   class=\"x\">text</p>"_s },
        webtest::HtmlRoot(), webtest::HtmlColoring());
    CLanguageSite& site = webtest::SiteOf(document);
    CTextPos out(-1, -1);
    ASSERT_TRUE(site.FindMatchingDelimiter(document.Index(), u'<', CTextPos(0, 0), out, 1));
    EXPECT_EQ(out, CTextPos(1, 13)); // just after the ">" that closes the start tag
    // Backwards from that ">" to the "<" that opened the tag.
    ASSERT_TRUE(site.FindMatchingDelimiter(document.Index(), u'>', CTextPos(1, 12), out, 1));
    EXPECT_EQ(out, CTextPos(0, 0));
    // Braces pair as well; a character of neither set matches nothing.
    CColoredDocument braces({ u"<% if (a) { b(); } %>"_s }, webtest::HtmlRoot(), webtest::HtmlColoring());
    ASSERT_TRUE(webtest::SiteOf(braces).FindMatchingDelimiter(braces.Index(), u'{', CTextPos(0, 10), out, 1));
    EXPECT_EQ(out, CTextPos(0, 18));
    EXPECT_FALSE(webtest::SiteOf(braces).FindMatchingDelimiter(braces.Index(), u'(', CTextPos(0, 6), out, 1));
}

TEST_F(WebDelimiterTest, ExcludedTagsAreLeftOutOfTheCount)
{
    const QStringList line = { u"<b <br> x>"_s };
    CTextPos out(-1, -1);
    SetExcludedTags({}, {});
    CColoredDocument counted(line, webtest::HtmlRoot(), webtest::HtmlColoring());
    ASSERT_TRUE(
        webtest::SiteOf(counted).FindMatchingDelimiter(counted.Index(), u'<', CTextPos(0, 0), out, 1));
    EXPECT_EQ(out, CTextPos(0, 10));

    SetExcludedTags({ u"<BR"_s }, {});
    CColoredDocument excluded(line, webtest::HtmlRoot(), webtest::HtmlColoring());
    ASSERT_TRUE(
        webtest::SiteOf(excluded).FindMatchingDelimiter(excluded.Index(), u'<', CTextPos(0, 0), out, 1));
    EXPECT_EQ(out, CTextPos(0, 7));
    // With XML rules nothing is excluded but "<!" and "<?" tags.
    EXPECT_TRUE(IsExcludedOpenTagText(u"<!DOCTYPE html>", 1));
    EXPECT_FALSE(IsExcludedOpenTagText(u"<br>", 1));
    EXPECT_TRUE(IsExcludedOpenTagText(u"<br>", 0));
    EXPECT_FALSE(IsExcludedCloseTagText(u"</br>", 1));
}

TEST_F(WebDelimiterTest, VrmlBracketsSkipStringsAndComments)
{
    CColoredDocument document({ u"Group { info \"}\" # }"_s, u"  children [ ]"_s, u"}"_s },
        webtest::VrmlRoot(), webtest::VrmlColoring());
    CLanguageSite& site = webtest::SiteOf(document);
    CTextPos out(-1, -1);
    int counter = 1;
    ASSERT_TRUE(site.FindOpenDelimiter(document.Index(), u"{[", u"}]", out, CTextPos(2, 0), counter, true));
    EXPECT_EQ(out, CTextPos(0, 6));
}
