#pragma once

#include "platform/automation/Variant.h"

#include <QDialog>
#include <QString>
#include <vector>

class CDialogResizer;
class CXList;
class QListWidget;
class QPushButton;
namespace platform {
class Dispatch;
}

// "List Manager": edits a copy of a script list. Rows are the values whose
// row text (the display function's answer, else the value's own text) is not
// empty. "Add..." (and a double click on a row), the two special buttons and
// "Help" call the script's functions; an answer with a text becomes a row
// (a double click replaces the clicked row in place), a list answer adds its
// items. Without sorting the user moves rows up and down. OK makes a new
// list: copies of the rows' values when values are kept, else the row texts;
// it keeps the placement under "Dialog:ReorderList" and the caption. The
// script's list is never changed. User-interface thread; the script
// functions are called there.
class CReorderListDialog final : public QDialog {
public:
    struct Setup {
        QString caption;
        QString prompt;
        const CXList* source = nullptr; // required
        bool keepValues = false;
        bool noRemove = false;
        bool sorted = true;
        platform::Dispatch* displayFunction = nullptr;
        platform::Dispatch* addHandler = nullptr;
        platform::Dispatch* helpHandler = nullptr;
        platform::Dispatch* special1Handler = nullptr;
        QString special1Label;
        platform::Dispatch* special2Handler = nullptr;
        QString special2Label;
    };

    CReorderListDialog(QWidget* owner, const Setup& setup);
    ~CReorderListDialog() override;

    // After OK, the new list's items in row order: copies of the rows'
    // values when values are kept, else the row texts.
    const std::vector<platform::Variant>& Result() const noexcept { return m_result; }
    QListWidget* List() const noexcept { return m_list; }

    void accept() override;

private:
    QPushButton* AddButton(const QString& name, const QString& text);
    QString RowText(const platform::Variant& value) const;
    // Adds the value as a row when it has a text (sorted in, or appended).
    void AddValue(const platform::Variant& value);
    // A handler's answer: one row when it has a text, else a list's items.
    void AddAnswer(const platform::Variant& answer);
    // The items of a list answer, each as a value.
    void AddItemsOf(const platform::Variant& answer);
    void CallAndAdd(platform::Dispatch* handler);
    void EditRow(int row);
    void InsertRow(int row, const QString& text, int valueIndex);
    // The selected row (the list's current row in the user's eyes), or -1.
    int SelectedRow() const;
    void Move(int step);
    void UpdateButtons();

    Setup m_setup;
    QListWidget* m_list;
    QPushButton* m_moveUp = nullptr;
    QPushButton* m_moveDown = nullptr;
    QPushButton* m_remove = nullptr;
    CDialogResizer* m_resizer;
    // The values of the rows (a row keeps its index as item data); entries of
    // removed rows stay until the dialog ends.
    std::vector<platform::Variant> m_values;
    std::vector<platform::Variant> m_result;
};
