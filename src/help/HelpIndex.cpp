/*
 * Answers which keywords the active subset holds and where a text would stand among them.
 * Selecting a file filters the master words into a second array with the same header and end, so a
 * search walks either array by the same places.
 */
#include "help/HelpIndex.h"

#include <algorithm>

CHelpIndex::CHelpIndex()
    : m_master { HeaderWord, EndWord }
{
}

CHelpIndex::CHelpIndex(std::vector<std::uint32_t> masterWords, CHelpIndex::MergeEntries entries)
    : m_master(std::move(masterWords))
    , m_entries(std::move(entries))
{
}

bool CHelpIndex::SelectSubset(std::int32_t subset)
{
    if (subset == m_subset || subset < 0 || subset > FileCount())
        return false;
    m_subset = subset;
    m_view.clear();
    if (subset == 0)
        return true;
    m_view.push_back(HeaderWord);
    for (std::int32_t place = 1; place <= EntryCount(); ++place) {
        const std::uint32_t word = m_master[std::size_t(place)];
        // The top byte is the file number: 0x02000005 is position 5 of file 2.
        if (IsEntry(word) && std::int32_t(word >> 24) == subset)
            m_view.push_back(word);
    }
    m_view.push_back(EndWord);
    return true;
}

bool CHelpIndex::IsEntry(std::uint32_t word) const noexcept
{
    const std::int32_t fileNumber = std::int32_t(word >> 24);
    // The header's top byte is 255, a valid file number once 255 files are loaded, so its upper
    // half is tested separately.
    return (word >> 16) != 0xFFFF && word != EndWord && fileNumber >= 1 && fileNumber <= FileCount();
}

bool CHelpIndex::IsEntryInSubset(std::uint32_t word) const noexcept
{
    return IsEntry(word) && (m_subset == 0 || std::int32_t(word >> 24) == m_subset);
}

bool CHelpIndex::DecodeEntry(std::uint32_t word, QString& keyword, bool& inSubset) const
{
    if (!IsEntry(word))
        return false;
    inSubset = IsEntryInSubset(word);
    return Entry(std::int32_t(word >> 24)).GetKeyword(std::int32_t(word & 0xFFFFFF), keyword);
}

std::int32_t CHelpIndex::LowerBound(const QString& keyword) const
{
    std::int32_t low = 1;
    // One past the last place, the answer when all keywords are smaller; an empty view gives 1.
    std::int32_t high = ViewCount() + 1;
    while (low < high) {
        const std::int32_t middle = low + (high - low) / 2;
        QString text;
        bool inSubset = false;
        DecodeEntry(ViewEntry(middle), text, inSubset);
        if (CompareKeywords(text, keyword) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}
