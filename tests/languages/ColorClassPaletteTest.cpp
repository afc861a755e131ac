#include "languages/ColorClassPalette.h"

#include "languages/ColorClassTable.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The editor paints with the colour classes: the built-in classes for the
// margin, the window and the text, a run's own class for its colour, the
// table's selection colours.
TEST(CColorClassPalette, TheEditorsColoursAreTheClassesColours)
{
    CColorClassTable& table = ColorClassTable();
    const CBuiltInClasses& classes = BuiltInColorClasses();
    const ColorRef plain = classes.plainText->m_color;
    const ColorRef margin = classes.backgroundMargin->m_color;
    classes.plainText->m_color = MakeColorRef(1, 2, 3);
    classes.backgroundMargin->m_color = MakeColorRef(200, 201, 202);
    const CColorClassPalette palette;
    EXPECT_EQ(palette.Color(EditorColor::PlainText), QColor(1, 2, 3));
    EXPECT_EQ(palette.Color(EditorColor::BackgroundMargin), QColor(200, 201, 202));
    EXPECT_EQ(palette.Color(EditorColor::SelectionBackground), ToQColor(table.m_highlightColor));
    CColorClass* keyword = table.DefineColorClass(0, u"palette test keyword"_s, u""_s);
    ASSERT_NE(keyword, nullptr);
    keyword->m_color = MakeColorRef(10, 20, 30);
    EXPECT_EQ(palette.RunTextColor(keyword->Id()), QColor(10, 20, 30));
    // A number no class has falls back to the plain text colour.
    EXPECT_EQ(palette.RunTextColor(ColorClassId(65000)), QColor(1, 2, 3));
    classes.plainText->m_color = plain;
    classes.backgroundMargin->m_color = margin;
}
