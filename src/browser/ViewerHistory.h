#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The viewer's own list of visited addresses, oldest first, each as it was
// shown (fragment included), and the entry shown now. Going back and forth
// moves through the list; visiting a new address from an earlier entry drops
// the entries after it, so that visiting A, B and C, going back to A and then
// visiting D leaves A, D. UI thread only.
class CViewerHistory {
public:
    // A page completed showing this address (the one asked for, or the one
    // the page ended at when nothing was asked).
    void Completed(const QString& entry);
    // The entry before or after the one shown; none at the ends.
    std::optional<QString> Back() const;
    std::optional<QString> Forward() const;
    void Clear();

    const QStringList& Entries() const noexcept { return m_entries; }
    const QString& Current() const noexcept { return m_current; }

private:
    QStringList m_entries;
    QString m_current;
};
