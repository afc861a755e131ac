#pragma once

#include <QStringList>
#include <array>
#include <vector>

// A list of tag texts ("<BR", "<P>") that a tag's text is tested against by
// prefix, without regard to case. Every start and end tag of a page asks, so
// the entries are indexed by their unit after the "<", or after the "</" of
// an end tag (an ASCII letter in either case names one group): a test
// compares the few entries that can match instead of the whole list. Immutable once made; any thread may
// read.
class CTagPrefixList {
public:
    CTagPrefixList() = default;
    explicit CTagPrefixList(QStringList entries);

    const QStringList& Entries() const noexcept { return m_entries; }
    bool IsEmpty() const noexcept { return m_entries.isEmpty(); }
    // Whether the text starts with an entry, compared without regard to case
    // over the entry's length.
    bool StartsWithEntry(QStringView text) const noexcept;

private:
    // The group of an entry or a text by its second unit (its third after
    // "</"): ASCII units with letters upper-cased; everything else (no such
    // unit, a unit outside ASCII, which only the full caseless comparison can
    // judge) is OtherGroup.
    static constexpr int OtherGroup = 128;
    static int GroupOf(QStringView text) noexcept;
    bool AnyStartsText(int from, int to, QStringView text) const noexcept;

    QStringList m_entries;
    std::vector<qsizetype> m_byGroup; // indexes of the entries, grouped in the order of their groups
    // The entries of group g are m_byGroup[m_groupStart[g]] up to m_groupStart[g + 1].
    std::array<quint32, OtherGroup + 2> m_groupStart {};
};
