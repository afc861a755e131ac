/*
 * Runs the table geometry script in a bare QJSEngine, without a browser page, on tables described
 * as JavaScript objects. The fixture stores the script's value in the global `geometry` and adds
 * helpers that build cells and turn results into short texts. Every test is a list of expressions
 * handed to Run, whose answer is compared as text. The functions depend on each other in this
 * order: build lays cells out in slots, beginDrag finds the border under a press, clamp bounds the
 * movement, and commit lists the sizes to write.
 */
#include "browser/TableDesignScript.h"

#include <QJSEngine>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Tables written compactly, and the answers as short texts.
constexpr QStringView Helpers = uR"JS(
function cell(name, colSpan, rowSpan, rect, width, height) {
  return { name: name, colSpan: colSpan, rowSpan: rowSpan, rect: rect,
    size: { width: width === undefined ? null : width, height: height === undefined ? null : height } };
}
// Rows of cells 100 pixels wide and 50 high; `names` one string per row,
// a cell per letter, widths as written per name.
function plain(names, widths) {
  return names.map(function (row, r) {
    return row.split('').map(function (name, c) {
      return cell(name, 1, 1, [c * 100, r * 50, c * 100 + 100, r * 50 + 50], (widths || {})[name]);
    });
  });
}
// The slots by row ('|') and column (' '), '-' for an empty slot.
function slots(grid) {
  var rows = [];
  for (var r = 0; r < grid.rowCount; ++r) {
    var names = [];
    for (var c = 0; c < grid.columnCount; ++c)
      names.push(grid.cell(r, c) ? grid.cell(r, c).name : '-');
    rows.push(names.join(' '));
  }
  return rows.join('|');
}
function drag(d) {
  return d ? [d.row, d.column, d.min.join(','), d.max.join(',')].join(' ') : 'none';
}
function writes(list) {
  return list.map(function (w) { return w.cell.name + '.' + w.name + '=' + w.value; }).join(' ');
}
)JS";

class TableGeometry : public ::testing::Test {
protected:
    TableGeometry()
    {
        // The script has to evaluate to an object, because its value becomes `geometry`. The
        // helpers are function declarations, so evaluating them is enough to make them global.
        m_engine.globalObject().setProperty(
            u"geometry"_s, m_engine.evaluate(tabledesign::GeometryScript().toString()));
        m_engine.evaluate(Helpers.toString());
    }
    // Evaluates in the engine's global scope, so a `var` set by one call, such as `grid`, is there
    // for the next. A script error fails the test without ending it: the error's text is returned
    // and compared like a result.
    QString Run(const QString& code)
    {
        const QJSValue value = m_engine.evaluate(code);
        EXPECT_FALSE(value.isError()) << value.toString().toStdString() << " in " << code.toStdString();
        return value.toString();
    }

    QJSEngine m_engine;
};

struct Case {
    const char16_t* code;
    const char16_t* expected;
    const char* why;
};

} // namespace

TEST_F(TableGeometry, CellsTakeTheirSlotsAsABrowserLaysOutSpans)
{
    // `plain(['', 'BCD'])[1]` is a row starting at y 50, as the empty first string takes up a row.
    // In the edges case D ends at 300 but the spanning A at 290, and the last edge is 290. In the
    // clamping case A fills columns 0 to 999 of both rows, so B lands in column 1000, which makes
    // 1001.
    const Case cases[] = {
        { u"slots(geometry.build([[cell('A', 1, 2, [0, 0, 100, 100]), cell('B', 1, 1, [100, 0, 200, 50])],"
          u" [cell('C', 1, 1, [100, 50, 200, 100])]]))",
            u"A B|A C", "a cell spanning two rows pushes the next row's first cell right" },
        { u"slots(geometry.build([[cell('A', 3, 1, [0, 0, 300, 50])], plain(['', 'BCD'])[1]]))",
            u"A A A|B C D", "a spanning cell covers every slot" },
        { u"geometry.build([[cell('A', 3, 1, [0, 0, 290, 50])], plain(['', 'BCD'])[1]]).columnEdges.join()",
            u"100,200,290", "every column's edge takes the spanning cell into account" },
        { u"slots(geometry.build(plain(['ABC', 'D'])))", u"A B C|D - -", "a short row leaves empty slots" },
        { u"slots(geometry.build([[cell('A', 1, 0, [0, 0, 100, 150])], [], [cell('B', 1, 1, [100, 100, 200, "
          u"150])]]))",
            u"A -|A -|A B", "a row span of 0 reaches the last row" },
        { u"(function () { var g = geometry.build([[cell('A', 5000, 65534, [0, 0, 100, 100])],"
          u" [cell('B', 1, 1, [0, 0, 100, 100])]]); return g.rowCount + 'x' + g.columnCount; })()",
            u"2x1001", "spans clamped to 1000 columns and to the rows present" },
        { u"slots(geometry.build([]))", u"", "no rows, no slots" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(QString::fromUtf16(c.code)), QString::fromUtf16(c.expected)) << c.why;
}

TEST_F(TableGeometry, APointFindsTheCellWhoseEdgesItIsWithin)
{
    Run(u"var grid = geometry.build(plain(['AB', 'CD']));"_s);
    // The point (100, 50) touches all four cells and goes to A, so right and bottom edges count as
    // inside. A miss still returns an object; its `cell` is null.
    const Case cases[] = {
        { u"geometry.findCellAt(grid, 150, 75).cell.name", u"D", "inside the second row's second cell" },
        { u"geometry.findCellAt(grid, 100, 50).cell.name", u"A", "an edge belongs to the cell before it" },
        { u"(function () { var f = geometry.findCellAt(grid, 250, 10); return f.column + ' ' + f.cell; })()",
            u"2 null", "right of every column: the column count and no cell" },
        { u"String(geometry.findCellAt(grid, 10, 500).cell)", u"null", "below every row" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(QString::fromUtf16(c.code)), QString::fromUtf16(c.expected)) << c.why;
}

// Rows, columns and limits of a drag as "row column minX,minY maxX,maxY".
TEST_F(TableGeometry, ABorderDragIsBoundedByTheCellsOnItsTwoSides)
{
    Run(u"var grid = geometry.build(plain(['ABC', 'DEF']));"_s);
    // The limits are the outer edges of the two cells sharing the border: pressed at x 99, they
    // run from A's left edge, 0, to B's right edge, 200. Clamping then turns x 500 into 195 and y
    // -40 into 5.
    const Case cases[] = {
        { u"drag(geometry.beginDrag(grid, 2, 99, 25))", u"0 0 0,0 200,50",
            "a column border from its left cell" },
        { u"drag(geometry.beginDrag(grid, 2, 101, 25))", u"0 0 0,0 200,50",
            "one pixel into the next cell moves the same border" },
        { u"drag(geometry.beginDrag(grid, 1, 150, 49))", u"0 1 100,0 200,100", "a row border" },
        { u"drag(geometry.beginDrag(grid, 2, 299, 25))", u"0 2 200,0 299,50",
            "the last column's border: nothing beyond it, the press is the limit" },
        { u"drag(geometry.beginDrag(grid, 2, 1, 25))", u"none", "the table's own left edge is no border" },
        { u"drag(geometry.beginDrag(grid, 2, 350, 25))", u"none", "no cell under the press" },
        { u"drag(geometry.beginDrag(grid, 4, 99, 25))", u"none", "a cell selection is no drag" },
        { u"geometry.clamp(geometry.beginDrag(grid, 2, 99, 25), 500, -40).join()", u"195,5",
            "the guide keeps 5 pixels inside the limits" },
        { u"geometry.clamp(geometry.beginDrag(grid, 2, 99, 25), -20, 25).join()", u"5,25", "on both sides" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(QString::fromUtf16(c.code)), QString::fromUtf16(c.expected)) << c.why;
}

TEST_F(TableGeometry, AReleaseWritesEachCellOnBothSidesOnce)
{
    // '80' and ' 120 ' are usable as numbers, but '50%' is not, so D starts from its rendered 100,
    // as does E, which has no width. The column drag serves several commits, each measured from
    // the same press at x 99.
    Run(u"var grid = geometry.build(plain(['ABC', 'DEF'], { A: '80', D: '50%', B: ' 120 ' }));"
        u"var column = geometry.beginDrag(grid, 2, 99, 25);"
        u"var row = geometry.beginDrag(grid, 1, 150, 49);"_s);
    // The change is the clamped release minus the press. Released at 500, the guide stops at 195,
    // 96 past the press: A goes from 80 to 176 and E from 100 to 4. Cells of both rows are
    // written, not just those of the row pressed. Movement along the border does not count, so y
    // 25 to 40 writes nothing.
    const Case cases[] = {
        { u"writes(geometry.commit(grid, column, 119, 25))",
            u"A.width=100 D.width=120 B.width=100 E.width=80",
            "+20 on the left (the written width, else the rendered one), -20 on the right" },
        { u"writes(geometry.commit(grid, column, 500, 25))", u"A.width=176 D.width=196 B.width=24 E.width=4",
            "the release is held inside the limits: no cell collapses" },
        { u"writes(geometry.commit(grid, row, 150, 69))",
            u"A.height=70 B.height=70 C.height=70 D.height=30 "
            u"E.height=30 F.height=30",
            "a row border changes the heights" },
        { u"writes(geometry.commit(grid, column, 99, 40))", u"", "a press without a move writes nothing" },
        { u"(function () { var g = geometry.build([[cell('A', 2, 1, [0, 0, 200, 50]), cell('B', 1, 1, [200, "
          u"0, 300, 50])],"
          u" plain(['', 'CDE'])[1]]); return writes(geometry.commit(g, geometry.beginDrag(g, 1, 250, 49), "
          u"250, 59)); })()",
            u"A.height=60 B.height=60 C.height=40 D.height=40 E.height=40",
            "a spanning cell is written once" },
        { u"(function () { var g = geometry.build([[cell('A', 2, 1, [0, 0, 200, 50]), cell('B', 1, 1, [200, "
          u"0, 300, 50])],"
          u" plain(['', 'CDE'])[1]]); return writes(geometry.commit(g, geometry.beginDrag(g, 2, 99, 75), "
          u"109, 75)); })()",
            u"C.width=110 D.width=90", "a cell on both sides of the border stays as it is" },
        { u"(function () { var a = cell('A', 1, 1, [0, 0, 100, 50]); a.rendered = { width: 88, height: 38 };"
          u" var g = geometry.build([[a, cell('B', 1, 1, [100, 0, 200, 50])]]);"
          u" return writes(geometry.commit(g, geometry.beginDrag(g, 2, 99, 25), 109, 25)); })()",
            u"A.width=98 B.width=90", "the rendered size as an attribute would give it, when known" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(QString::fromUtf16(c.code)), QString::fromUtf16(c.expected)) << c.why;
}
