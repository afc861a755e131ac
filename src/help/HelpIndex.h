#pragma once

#include "help/IndexMergeEntry.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// The joined keyword list of every loaded index file: the master words and
// the view of the active subset, with the merge entries the words point into.
//
// Entry word: the file number (1 to 255) in bits 31-24, the position in that
// file's "SortedKeywords" in bits 23-0. Word arrays start with HeaderWord and
// end with 0, so the entries of a view are words 1 to count. A copy shares
// the merge entries (read-only once built) and keeps its own view, so a
// search can read a copy while the user picks another subset.
class CHelpIndex {
public:
    static constexpr std::uint32_t HeaderWord = 0xFFFF0001;
    static constexpr std::uint32_t EndWord = 0;
    static std::uint32_t MakeWord(std::int32_t fileNumber, std::int32_t position)
    {
        return (std::uint32_t(fileNumber) << 24) + std::uint32_t(position);
    }

    using MergeEntries = std::vector<std::shared_ptr<CIndexMergeEntry>>;

    CHelpIndex();
    CHelpIndex(std::vector<std::uint32_t> masterWords, MergeEntries entries);

    std::int32_t FileCount() const noexcept { return std::int32_t(m_entries.size()); }
    const CIndexMergeEntry& Entry(std::int32_t fileNumber) const
    {
        return *m_entries[std::size_t(fileNumber - 1)];
    }
    const std::vector<std::uint32_t>& MasterWords() const noexcept { return m_master; }
    std::int32_t EntryCount() const noexcept { return std::int32_t(m_master.size()) - 2; }

    // The active subset: 0 for the entire collection, else one file number.
    std::int32_t ActiveSubset() const noexcept { return m_subset; }
    // Makes the view hold the master entries of one file (0: all of them), in
    // master order; false when the subset was already active or is unknown.
    bool SelectSubset(std::int32_t subset);
    const std::vector<std::uint32_t>& ViewWords() const noexcept { return m_subset ? m_view : m_master; }
    std::int32_t ViewCount() const noexcept { return std::int32_t(ViewWords().size()) - 2; }
    // The view's entry at a place from 1 to ViewCount().
    std::uint32_t ViewEntry(std::int32_t place) const { return ViewWords()[std::size_t(place)]; }

    bool IsEntry(std::uint32_t word) const noexcept;
    bool IsEntryInSubset(std::uint32_t word) const noexcept;
    // The keyword an entry word names; false when the word is no entry or its
    // keyword cannot be read.
    bool DecodeEntry(std::uint32_t word, QString& keyword, bool& inSubset) const;
    // The first place of the view (1 to ViewCount() + 1) whose keyword is
    // not less than the text.
    std::int32_t LowerBound(const QString& keyword) const;

private:
    std::vector<std::uint32_t> m_master;
    std::vector<std::uint32_t> m_view; // the subset's words; unused for the entire collection
    MergeEntries m_entries; // in title order
    std::int32_t m_subset = 0;
};
