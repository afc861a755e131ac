#pragma once

#include "controls/PropertyListDialog.h"

#include <QString>
#include <vector>

// "Manage Named Directories": every named folder (@name) with its folder, on
// the property-list dialog. The user adds names, changes their folders
// (typing, or "..." to choose one) and removes the names he defined; the
// application's own names cannot be removed. OK rebuilds the program's
// named-folder list from the rows whose folder exists; Cancel changes
// nothing. Modal, for one run; user-interface thread.
class CManageNamedFolders final : public CPropertyListDialog {
    Q_OBJECT

public:
    // The value of a row whose folder the user has not chosen yet.
    static constexpr const char16_t* UnsetPath = u"<edit to set path>";

    explicit CManageNamedFolders(QWidget* owner = nullptr);

    // The selected row's name when OK found its folder; empty otherwise.
    const QString& GetChosenAlias() const noexcept { return m_chosenAlias; }

    int exec() override;
    void accept() override;

protected:
    void OnSelectionChanged() override;

private:
    Row FolderRow(const QString& name, const QString& folder);
    void Create();
    void Remove();

    // Per row, in row order: whether the user may remove it (the names the
    // application defined itself may not).
    std::vector<bool> m_removable;
    QString m_chosenAlias;
};
