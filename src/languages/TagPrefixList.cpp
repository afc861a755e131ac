#include "languages/TagPrefixList.h"

#include "text/ScanContext.h"

CTagPrefixList::CTagPrefixList(QStringList entries)
    : m_entries(std::move(entries))
{
    for (const QString& entry : std::as_const(m_entries))
        ++m_groupStart[GroupOf(entry) + 1];
    for (int group = 1; group < int(m_groupStart.size()); ++group)
        m_groupStart[group] += m_groupStart[group - 1];
    m_byGroup.resize(m_entries.size());
    std::array<quint32, OtherGroup + 1> filled {};
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const int group = GroupOf(m_entries[i]);
        m_byGroup[m_groupStart[group] + filled[group]++] = i;
    }
}

int CTagPrefixList::GroupOf(QStringView text) noexcept
{
    // A slash after the "<" matches only a slash, so end tags ("</P>")
    // group by the unit after it, where they would all share one group.
    const qsizetype key = text.size() > 1 && text[1] == u'/' ? 2 : 1;
    if (text.size() <= key || text[key].unicode() >= 0x80)
        return OtherGroup;
    const char16_t unit = text[key].unicode();
    return unit >= u'a' && unit <= u'z' ? unit - 0x20 : unit;
}

bool CTagPrefixList::AnyStartsText(int from, int to, QStringView text) const noexcept
{
    for (quint32 at = m_groupStart[from]; at < m_groupStart[to]; ++at) {
        if (StartsWithCaseless(text, m_entries[m_byGroup[at]]))
            return true;
    }
    return false;
}

bool CTagPrefixList::StartsWithEntry(QStringView text) const noexcept
{
    const int group = GroupOf(text);
    // An entry of another group can start the text only when the text has a
    // second unit outside ASCII (a caseless match of a letter beyond ASCII)
    // or when the entry's own second unit is missing or outside ASCII.
    if (group == OtherGroup)
        return AnyStartsText(0, OtherGroup + 1, text);
    return AnyStartsText(group, group + 1, text) || AnyStartsText(OtherGroup, OtherGroup + 1, text);
}
