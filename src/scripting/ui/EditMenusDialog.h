#pragma once

#include "platform/automation/DispatchRef.h"
#include "scripting/objects/values/List.h"

#include <QDialog>
#include <QString>
#include <vector>

class CXAssociation;
class QComboBox;
class QListWidget;
class QPushButton;

// A script's menu tree: a list of associations whose key is the label (a tab
// before the shortcut text) and whose value is a list (a folder, holding its
// entries the same way), a command (an item) or nothing (a separator, with
// an empty label). Elements that are not associations are not entries.

// A separate copy of a menu tree: folders copied through, items as new
// commands with the path, description and asynchronous flag (no name,
// shortcut, tool tip or data), anything else as an entry without value;
// elements that are not associations are left out.
platform::DispatchRef<CXList> CopyMenuTree(const CXList& tree);

// "Edit Menus": the user picks a menu of a working copy of the tree (the
// "Menu:" chooser lists the root name, then each folder as its path joined
// by colons) and adds, edits (double click), moves and removes its entries;
// a double click on a folder opens it. OK hands the working copy over; the
// script's tree is never changed. User-interface thread.
class CEditMenusDialog final : public QDialog {
public:
    CEditMenusDialog(QWidget* owner, const QString& rootName, const CXList& tree);
    ~CEditMenusDialog() override;

    // The working copy after OK, else null.
    platform::DispatchRef<CXList> Result() const { return m_result; }

    QComboBox* Menus() const noexcept { return m_menus; }
    QListWidget* Items() const noexcept { return m_items; }

    void accept() override;

private:
    CXAssociation* EntryAt(int row) const;
    // Refills the chooser from the tree and selects the current menu again.
    void FillMenus();
    void AddFolderLines(const CXList& list, const QString& path);
    void FillItems();
    void UpdateButtons();
    void Add();
    void Open(int row);
    void Move(int step);
    void Remove();
    // Appends an entry to the current menu and its line, selected.
    void Append(CXAssociation* entry);

    QString m_rootName;
    platform::DispatchRef<CXList> m_tree;
    CXList* m_current;
    std::vector<CXList*> m_menuLists; // one per chooser line
    platform::DispatchRef<CXList> m_result;
    QComboBox* m_menus;
    QListWidget* m_items;
    QPushButton* m_moveUp;
    QPushButton* m_moveDown;
    QPushButton* m_edit;
    QPushButton* m_remove;
};
