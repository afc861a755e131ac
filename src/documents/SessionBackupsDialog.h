#pragma once

#include "documents/SessionBackups.h"

#include <QDialog>
#include <functional>
#include <vector>

class QPushButton;
class QTreeWidget;

// The list of copies of unsaved changes that earlier sessions left (see
// CSessionBackups), shown at start-up: the user opens a copy (its text goes
// into an editor, and the copy goes once the running session keeps a copy
// of that text), discards it after a confirmation, or keeps it for the next
// start, which is what closing the dialog does with the ones left. Modal;
// UI thread only.
class CSessionBackupsDialog : public QDialog {
    Q_OBJECT

public:
    // What putting a copy's text into an editor came to.
    enum class Opened {
        // No editor took it: the copy stays listed.
        No,
        // An editor holds it, but no newer copy of it is on disk: the copy stays for the next start.
        Unguarded,
        // An editor holds it and the running session keeps a copy of it: the copy goes.
        Guarded,
    };
    using OpenCopy = std::function<Opened(const CSessionBackup& backup)>;

    CSessionBackupsDialog(const CSessionBackups& store, std::vector<CSessionBackup> backups, OpenCopy open,
        QWidget* parent = nullptr);

    // A line above the explanation, such as why the last session ended.
    void ShowNotice(const QString& text);
    // The copies still listed.
    const std::vector<CSessionBackup>& Listed() const noexcept { return m_backups; }

private:
    void OpenSelected();
    void DiscardSelected();
    // The selected rows, last first, so that removing one keeps the others' numbers.
    std::vector<int> SelectedRows() const;
    void RemoveRow(int row);
    void UpdateButtons();

    const CSessionBackups& m_store;
    std::vector<CSessionBackup> m_backups; // row i of the list is m_backups[i]
    OpenCopy m_open;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_discardButton = nullptr;
};
