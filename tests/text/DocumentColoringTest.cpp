// The pending lines of a document's colouring when it has no scanner (no
// root tag): a scan up to a line marks every line up to it as scanned at once
// and the lines after it stay as they were.

#include "text/DocumentColoring.h"

#include "TextStoreTestSupport.h"

#include <gtest/gtest.h>
#include <set>

using namespace Qt::StringLiterals;

namespace {

std::set<int> PendingLines(const CDocumentColoring& coloring, int lineCount)
{
    std::set<int> pending;
    for (int n = 0; n < lineCount; ++n) {
        if (coloring.IsPending(n))
            pending.insert(n);
    }
    return pending;
}

std::set<int> LinesFrom(int first, int end)
{
    std::set<int> lines;
    for (int n = first; n < end; ++n)
        lines.insert(n);
    return lines;
}

} // namespace

TEST(CDocumentColoring, WithoutAScannerAScanMarksTheLinesUpToItsEnd)
{
    constexpr int Lines = 20;
    CLineIndex index;
    QStringList texts;
    for (int n = 0; n < Lines; ++n)
        texts += u"line %1"_s.arg(n);
    FillIndex(index, texts);
    CDocumentColoring coloring(index);
    ASSERT_EQ(coloring.FirstTag(), nullptr);
    EXPECT_EQ(PendingLines(coloring, Lines), LinesFrom(0, Lines));

    coloring.ScanPendingUpTo(9);
    EXPECT_EQ(PendingLines(coloring, Lines), LinesFrom(10, Lines));
    // Lines changed above the scanned end: the range from the first to the
    // last of them is pending, and a scan into it takes only its first part.
    coloring.WidenScanRange(3);
    coloring.WidenScanRange(6);
    coloring.ScanPendingUpTo(4);
    std::set<int> expected = LinesFrom(10, Lines);
    expected.insert({ 5, 6 });
    EXPECT_EQ(PendingLines(coloring, Lines), expected);
    coloring.ScanPendingUpTo(12);
    EXPECT_EQ(PendingLines(coloring, Lines), LinesFrom(13, Lines));
    coloring.ScanAll();
    EXPECT_TRUE(PendingLines(coloring, Lines).empty());
    // No line was walked to mark it.
    EXPECT_EQ(coloring.RescanCount(), 0);
    index.FreeAllLines();
}
