#include "browser/ViewerHistory.h"

void CViewerHistory::Completed(const QString& entry)
{
    if (entry == m_current)
        return;
    if (!m_entries.contains(entry)) {
        if (!m_current.isEmpty()) {
            // The entries from the tail up to the shown one go; the shown one
            // comes back as the last before the new entry.
            while (!m_entries.isEmpty()) {
                const QString dropped = m_entries.takeLast();
                if (dropped.compare(m_current, Qt::CaseInsensitive) == 0)
                    break;
            }
            m_entries.append(m_current);
        }
        m_entries.append(entry);
    }
    m_current = entry;
}

std::optional<QString> CViewerHistory::Back() const
{
    const qsizetype at = m_entries.indexOf(m_current);
    if (at <= 0)
        return std::nullopt;
    return m_entries[at - 1];
}

std::optional<QString> CViewerHistory::Forward() const
{
    const qsizetype at = m_entries.indexOf(m_current);
    if (at < 0 || at + 1 >= m_entries.size())
        return std::nullopt;
    return m_entries[at + 1];
}

void CViewerHistory::Clear()
{
    m_entries.clear();
    m_current.clear();
}
