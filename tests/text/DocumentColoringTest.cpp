// The pending lines of a document's colouring: when it has no scanner (no
// root tag), a scan up to a line marks every line up to it as scanned at once
// and the lines after it stay as they were; when its lines are scanned
// alone, a line is scanned without the lines above it, and no line whose
// colours are out of date ever counts as scanned.

#include "text/DocumentColoring.h"

#include "TextStoreTestSupport.h"

#include <gtest/gtest.h>
#include <random>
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

namespace {

// A colouring whose lines are scanned alone, over `lines` lines.
struct CLinesAlone {
    explicit CLinesAlone(int lines)
    {
        QStringList texts;
        for (int n = 0; n < lines; ++n)
            texts += u"line %1"_s.arg(n);
        FillIndex(index, texts);
        coloring.SetScansLinesAlone(true);
    }
    ~CLinesAlone() { index.FreeAllLines(); }
    void Show(int first, int last)
    {
        for (int n = first; n <= last; ++n)
            coloring.RecolorLineReach(*index.GetLine(n), 0);
    }

    CLineIndex index;
    CDocumentColoring coloring { index };
};

} // namespace

TEST(CDocumentColoring, LinesScannedAloneAreTheLinesShown)
{
    constexpr int Lines = 200;
    CLinesAlone text(Lines);
    // A tab that follows its output shows the end: only those lines are scanned.
    text.Show(180, 199);
    EXPECT_EQ(PendingLines(text.coloring, Lines), LinesFrom(0, 180));
    EXPECT_EQ(text.coloring.RescanCount(), 20);
    // An edit leaves its line pending, and nothing is scanned for it.
    text.coloring.WidenScanRange(199);
    EXPECT_TRUE(text.coloring.IsPending(199));
    text.Show(199, 199);
    EXPECT_EQ(PendingLines(text.coloring, Lines), LinesFrom(0, 180));
    EXPECT_EQ(text.coloring.RescanCount(), 21);
    // Shown from the top in order, the lines passed over leave the range one by one.
    text.Show(0, 179);
    EXPECT_TRUE(PendingLines(text.coloring, Lines).empty());
}

TEST(CDocumentColoring, NoLineScannedAloneHidesAChangeFromItsNextShowing)
{
    constexpr int Lines = 60;
    CLinesAlone text(Lines);
    // The model: the lines whose colours are out of date.
    std::set<int> stale = LinesFrom(0, Lines);
    std::mt19937 random(99);
    for (int step = 0; step < 3000; ++step) {
        const int line = int(random() % Lines);
        if (random() % 3 == 0) {
            text.coloring.WidenScanRange(line);
            stale.insert(line);
        } else {
            const int last = std::min(Lines - 1, line + int(random() % 8));
            text.Show(line, last);
            for (int n = line; n <= last; ++n)
                stale.erase(n);
        }
        for (const int n : stale)
            ASSERT_TRUE(text.coloring.IsPending(n)) << "step " << step << ", line " << n;
    }
    text.Show(0, Lines - 1);
    EXPECT_TRUE(PendingLines(text.coloring, Lines).empty());
}
