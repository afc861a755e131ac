/*
 * Checks where a ruler draws its marks by rendering it to an image and reading one line of pixels
 * beside the page edge. The positions found are compared with an evenly spaced list, for both
 * directions, a scrolled origin and an empty lead.
 */
#include "browser/DesignRuler.h"

#include "editor/EditorPalette.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// The columns (rows of a vertical ruler) where the ruler's marks touch its page edge.
std::vector<int> MarksAlong(CDesignRuler& ruler)
{
    const QImage image = ruler.grab().toImage();
    const QColor ink = EditorPalette().Color(EditorColor::LineNumbers);
    const bool horizontal = ruler.Orientation() == Qt::Horizontal;
    const int length = horizontal ? image.width() : image.height();
    // Just inside the edge line, where only marks are drawn.
    const int across = horizontal ? image.height() - 2 : image.width() - 2;
    std::vector<int> marks;
    for (int at = 0; at < length; ++at) {
        const QColor pixel = horizontal ? image.pixelColor(at, across) : image.pixelColor(across, at);
        if (pixel == ink)
            marks.push_back(at);
    }
    return marks;
}

// The last value is included when a step lands on it: 5, 10, 195 gives 5, 15, up to 195.
std::vector<int> Every(int first, int step, int last)
{
    std::vector<int> values;
    for (int value = first; value <= last; value += step)
        values.push_back(value);
    return values;
}

} // namespace

TEST(DesignRuler, MarksStandEveryTenPagePixelsAndFollowTheScrolling)
{
    CDesignRuler ruler(Qt::Horizontal, 0);
    ruler.resize(205, CDesignRuler::Thickness());
    EXPECT_EQ(MarksAlong(ruler), Every(0, 10, 200));
    ruler.SetOrigin(25);
    // The last mark is page pixel 220, at 220 - 25 = 195; the next would be at 205, just outside
    // columns 0 to 204.
    EXPECT_EQ(MarksAlong(ruler), Every(5, 10, 195)) << "page pixel 30 stands 5 pixels in";
    const QImage image = ruler.grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 1), EditorPalette().Color(EditorColor::BackgroundMargin));
}

TEST(DesignRuler, AVerticalRulerReadsDownAndAHorizontalOneLeavesItsLeadEmpty)
{
    CDesignRuler vertical(Qt::Vertical, 0);
    vertical.resize(CDesignRuler::Thickness(), 105);
    vertical.SetOrigin(3);
    // Page pixel 10 stands at 10 - 3 = 7, and page pixel 100 at 97.
    EXPECT_EQ(MarksAlong(vertical), Every(7, 10, 97));

    CDesignRuler horizontal(Qt::Horizontal, 20);
    horizontal.resize(125, CDesignRuler::Thickness());
    EXPECT_EQ(MarksAlong(horizontal), Every(20, 10, 120)) << "page pixel 0 stands after the lead";
}
