#include "workspace/panel/LabelRuns.h"

#include <QtGlobal>
#include <algorithm>
#include <iterator>
#include <utility>

void CLabelRuns::CloseRun()
{
    if (m_records.size() == m_closedEnd)
        return;
    std::sort(m_records.begin() + qsizetype(m_closedEnd), m_records.end(), m_before);
    m_runStarts.push_back(m_closedEnd);
    m_closedEnd = m_records.size();
    // Like a binary counter, runs of one size merge into one of twice it:
    // every record takes part in a merge about once per doubling.
    const auto runSize = [this](std::size_t fromLast) {
        const std::size_t run = m_runStarts.size() - 1 - fromLast;
        const std::size_t end = run + 1 < m_runStarts.size() ? m_runStarts[run + 1] : m_closedEnd;
        return end - m_runStarts[run];
    };
    while (m_runStarts.size() >= 2 && runSize(1) <= runSize(0))
        MergeLastTwoRuns();
}

BulkVector<CKeyedRecord> CLabelRuns::Take()
{
    CloseRun();
    while (m_runStarts.size() >= 2)
        MergeLastTwoRuns();
    m_runStarts.clear();
    m_closedEnd = 0;
    return std::exchange(m_records, {});
}

// The last run is moved aside and the two are merged from their ends, so
// the run before it moves only once.
void CLabelRuns::MergeLastTwoRuns()
{
    Q_ASSERT(m_closedEnd == m_records.size() && m_runStarts.size() >= 2);
    const auto first = m_records.begin() + qsizetype(m_runStarts[m_runStarts.size() - 2]);
    auto left = m_records.begin() + qsizetype(m_runStarts.back());
    auto out = m_records.end();
    m_scratch.assign(std::make_move_iterator(left), std::make_move_iterator(out));
    auto right = m_scratch.end();
    while (right != m_scratch.begin() && left != first) {
        if (m_before(*(right - 1), *(left - 1)))
            *--out = std::move(*--left);
        else
            *--out = std::move(*--right);
    }
    std::move_backward(m_scratch.begin(), right, out);
    m_scratch.clear();
    m_runStarts.pop_back();
}
