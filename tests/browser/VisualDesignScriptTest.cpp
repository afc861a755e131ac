/*
 * Runs the visual editor's snap function in a QJSEngine and checks which edges of a rectangle move
 * for each corner number. Snapped wraps the call, converting the rectangle to a script array and
 * back.
 */
#include "browser/VisualDesignScript.h"

#include <QJSEngine>
#include <array>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Rect = std::array<int, 4>; // left, top, right, bottom

// The parentheses make the function source an expression, so evaluating it yields a callable
// value.
Rect Snapped(const Rect& rect, int corner, int grid = 36, bool enabled = true)
{
    QJSEngine engine;
    QJSValue snap = engine.evaluate(u"("_s + visualdesign::SnapFunction().toString() + u")"_s);
    QJSValue given = engine.newArray(4);
    for (quint32 i = 0; i < 4; ++i)
        given.setProperty(i, rect[i]);
    const QJSValue result = snap.call({ given, corner, grid, enabled });
    EXPECT_FALSE(result.isError()) << result.toString().toStdString();
    return { result.property(0).toInt(), result.property(1).toInt(), result.property(2).toInt(),
        result.property(3).toInt() };
}

} // namespace

TEST(SnapFunction, EdgesLandOnTheGridAsTheTableSays)
{
    struct Case {
        Rect rect;
        int corner;
        Rect expected;
    };
    // On a grid of 36, left and top land 2 before a multiple and right and bottom 1 after it: 100
    // is nearest to 108 and becomes 109. A top of 18 rounds up to 36 and gives 34, while 17 rounds
    // down to 0 and gives -2. Moving shifts the far edges along: left 50 to 34 takes right from
    // 150 to 134.
    const Case cases[] = {
        { { 50, 20, 150, 80 }, 0, { 34, 34, 134, 94 } }, // moved: the size stays
        { { 10, 18, 90, 100 }, 1, { 10, 34, 90, 100 } }, // halfway goes up
        { { 10, 17, 90, 100 }, 1, { 10, -2, 90, 100 } },
        { { 10, -30, 90, 100 }, 1, { 10, -2, 90, 100 } }, // negative values move toward zero
        { { 50, 10, 90, 100 }, 2, { 34, 10, 90, 100 } }, { { 10, 10, 90, 100 }, 3, { 10, 10, 90, 109 } },
        { { 10, 10, 100, 50 }, 4, { 10, 10, 109, 50 } }, // a right edge dragged to 100
        { { 50, 20, 100, 50 }, 5, { 34, 34, 100, 50 } }, { { 50, 20, 100, 50 }, 6, { 50, 34, 109, 50 } },
        { { 50, 20, 100, 50 }, 7, { 34, 20, 100, 37 } }, { { 50, 20, 100, 50 }, 8, { 50, 20, 109, 37 } },
        { { 50, 20, 100, 50 }, 9, { 50, 20, 100, 50 } }, // no such corner
    };
    for (const Case& c : cases)
        EXPECT_EQ(Snapped(c.rect, c.corner), c.expected) << "corner " << c.corner;
}

TEST(SnapFunction, NothingMovesWithSnappingOffOrWithoutAGrid)
{
    // None of these edges is where snapping would put it, so any snapping would show.
    const Rect rect { 50, 20, 101, 77 };
    for (int corner = 0; corner <= 8; ++corner) {
        EXPECT_EQ(Snapped(rect, corner, 36, false), rect);
        EXPECT_EQ(Snapped(rect, corner, 0, true), rect);
    }
}
