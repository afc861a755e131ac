// The records a Files tab takes for a merge, closed in runs of any size as
// they come, come out in order with none lost or doubled.

#include "workspace/panel/LabelRuns.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;

namespace {

bool KeyBefore(const CKeyedRecord& a, const CKeyedRecord& b)
{
    return a.key < b.key;
}

TEST(CLabelRuns, RunsOfAnySizeComeOutInOrder)
{
    // Run sizes: one run; equal runs (merged as they come); growing and
    // falling runs; empty runs between; single records.
    const std::vector<std::vector<int>> cases { { 700 }, { 64, 64, 64, 64, 64 }, { 1, 2, 4, 8, 16, 300 },
        { 300, 0, 100, 0, 0, 30, 1 }, { 1, 1, 1, 1, 1, 1, 1 }, { 0 } };
    std::mt19937 random(5);
    for (const std::vector<int>& sizes : cases) {
        CLabelRuns runs(KeyBefore);
        QStringList expected;
        for (const int size : sizes) {
            for (int i = 0; i < size; ++i) {
                // Few distinct labels, so equal ones meet across runs.
                const QString label = u"L%1"_s.arg(random() % 97, 2, 10, QChar(u'0'));
                auto record = std::make_shared<CTreeItemRecord>();
                record->label = label;
                runs.Add({ CLabelKey(label), std::move(record) });
                expected << label;
            }
            runs.CloseRun();
        }
        EXPECT_EQ(runs.Size(), std::size_t(expected.size()));
        expected.sort();
        QStringList taken;
        for (const CKeyedRecord& entry : runs.Take())
            taken << entry.record->label;
        EXPECT_EQ(taken, expected);
        EXPECT_EQ(runs.Size(), 0u);
    }
}

} // namespace
