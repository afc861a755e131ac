#pragma once

#include "mainframe/WindowMenu.h"

#include <QDialog>
#include <vector>

class CDialogResizer;
class CTypeAheadListCtrl;
class QPushButton;

// "Windows": every open document window of the window list by file name
// and path, sorted by name; the user activates one, or saves or closes
// several. Rows stand for the entries' keys, and each action reads the list
// afresh, so a row whose window went meanwhile (a frame that held two views)
// is never acted on. Keys typed while a button has the focus still pick rows
// by their beginnings. The placement is kept under "Dialog:WindowList" when
// the dialog is cancelled. User-interface thread.
class CWindowListDialog final : public QDialog {
public:
    CWindowListDialog(QWidget* owner, WindowListSource source);
    ~CWindowListDialog() override;

    CTypeAheadListCtrl* List() const noexcept { return m_list; }
    // The name a row shows: the file's name (the title of a document without
    // a path), "(n)" for a document's second and later views, "*" while it
    // has unsaved changes.
    static QString RowName(const CWindowListEntry& entry);

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    void UpdateButtons();
    void Activate();
    void SaveChosen();
    void CloseChosen();
    std::vector<int> SelectedRows() const;
    // The entry of the list as it is now that stands for a row; null when
    // its window is gone.
    const CWindowListEntry* CurrentEntry(const std::vector<CWindowListEntry>& entries, int row) const;

    WindowListSource m_source;
    CTypeAheadListCtrl* m_list;
    QPushButton* m_activate;
    QPushButton* m_save;
    QPushButton* m_close;
    CDialogResizer* m_resizer;
};
