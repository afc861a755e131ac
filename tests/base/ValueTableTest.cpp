// The value table behind the map objects, used by several threads at once.

#include "base/ValueTable.h"

#include <QString>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using platform::Variant;

TEST(CValueTable, ATableUsedByManyThreadsStaysWhole)
{
    CValueTable table;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&table, t] {
            for (int i = 0; i < 5000; ++i) {
                // Each thread cycles through 100 keys of its own, k0_0 to k0_99 for the first, so
                // four threads leave at most 400 entries.
                const QString key = u"k%1_%2"_s.arg(t).arg(i % 100);
                table.Add(key, Variant(i));
                table.Lookup(key);
                if (i % 3 == 0)
                    table.Remove(key);
                // Other threads remove entries during the walk, so an id can be gone by the time
                // it is asked for; that ends the walk, and ten steps bound it otherwise.
                for (auto id = table.First(), steps = CValueTable::EntryId(0); id && steps < 10; ++steps) {
                    const auto entry = table.EntryAndNext(id);
                    id = entry ? entry->second : 0;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(table.Count(), int(table.Snapshot().size()));
    EXPECT_LE(table.Count(), 400);
}
