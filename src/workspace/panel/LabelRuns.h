#pragma once

#include "workspace/panel/LabelKey.h"
#include "workspace/tree/BulkAllocator.h"
#include "workspace/tree/TreeTarget.h"

#include <cstddef>
#include <memory>
#include <vector>

// A record of a Files tab with the key of its label.
struct CKeyedRecord {
    CLabelKey key;
    std::shared_ptr<CTreeItemRecord> record;
};

// The records a Files tab's builder takes for its next merge, kept in label
// order as they come: each handful is sorted as its run is closed and
// merged with the runs before it of no greater size (so the runs' sizes
// fall), which sorts a batch while the walk still reads folders and leaves
// only a few runs to merge when the batch is due. Where a whole batch was
// sorted at once after the walk, most of the wait after it was the sort.
// Equal records come in no set order. Builder thread.
class CLabelRuns {
public:
    using Before = bool (*)(const CKeyedRecord& a, const CKeyedRecord& b);

    explicit CLabelRuns(Before before) noexcept
        : m_before(before)
    {
    }

    // Adds a record to the open run.
    void Add(CKeyedRecord record) { m_records.push_back(std::move(record)); }
    // Sorts the open run and merges it with the runs before it as they come due.
    void CloseRun();
    std::size_t Size() const noexcept { return m_records.size(); }
    // Every record added, in order; none are left.
    BulkVector<CKeyedRecord> Take();

private:
    void MergeLastTwoRuns();

    Before m_before;
    BulkVector<CKeyedRecord> m_records; // the closed runs end to end, then the open run
    std::vector<std::size_t> m_runStarts; // of the closed runs, whose sizes fall
    std::size_t m_closedEnd = 0; // where the open run starts
    std::vector<CKeyedRecord> m_scratch; // the last run while it is merged (reused)
};
