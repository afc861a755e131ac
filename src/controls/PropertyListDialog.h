#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class CDialogResizer;
class CPropertyDropList;
class CPropertyEdit;
class CPropertyListCtrl;
class QLabel;
class QPushButton;
class QToolButton;

// "Property List": rows of a name and a value the user edits in place. A
// click on a row's value edits it (the row edited before keeps its text);
// a row can offer its choices through a drop button, or a "..." button whose
// action proposes a new text. The values come back after OK; Cancel changes
// nothing. Dialogs built on it (the named folders) show its "Create...",
// "Remove..." and "Help" buttons, add and remove rows and hear when the
// selection changes; the edited row is the selected one. The placement is
// kept under "Dialog:PropertyList" and the caption. User-interface thread.
class CPropertyListDialog : public QDialog {
    Q_OBJECT

public:
    struct Choice {
        QString text; // shown in the drop list
        QString value; // put into the edit when picked
    };
    // What the "..." button's action answers: a new text, nothing (the
    // value stays), or an error that ends the dialog.
    struct ActionResult {
        std::optional<QString> text;
        QString error;
    };
    struct Row {
        QString name;
        QString value;
        // The choices a drop button offers (asked each time it drops); none: no drop button.
        std::function<std::vector<Choice>()> choices;
        // The "..." button's action, given the edit's text and the row's name; none: no button.
        std::function<ActionResult(const QString& text, const QString& name)> action;
    };

    CPropertyListDialog(QWidget* owner, const QString& caption, const QString& label,
        const QString& nameTitle, const QString& valueTitle, std::vector<Row> rows);
    ~CPropertyListDialog() override;

    // The value texts by row (final after OK).
    const std::vector<QString>& Values() const noexcept { return m_values; }
    int RowCount() const noexcept { return int(m_rows.size()); }
    const QString& NameAt(int row) const { return m_rows[std::size_t(row)].name; }
    // The row's value as it stands (the editor's text while it edits the row).
    QString ValueAt(int row) const;
    void SetValueAt(int row, const QString& text);
    // The selected row; -1 when none.
    int SelectedRow() const;
    void SelectRow(int row);
    void AppendRow(Row row);
    // Removes the row and its value (an edit of it ends first, unsaved).
    void RemoveRow(int row);
    // Hidden until a dialog built on this one shows them.
    QPushButton* CreateButton() const noexcept { return m_create; }
    QPushButton* RemoveButton() const noexcept { return m_remove; }
    QPushButton* HelpButton() const noexcept { return m_help; }
    // The error an action ended the dialog with; empty when none did.
    const QString& Error() const noexcept { return m_error; }
    int EditRow() const noexcept { return m_editRow; }
    CPropertyListCtrl* List() const noexcept { return m_list; }
    CPropertyEdit* Editor() const noexcept { return m_edit; }

    void accept() override;

protected:
    // After an edit starts and after it ends.
    virtual void OnEditRowChanged() { }
    virtual void OnSelectionChanged() { }
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Hover(QPoint point);
    void StartEdit(int row, QPoint point);
    void EndEdit();
    void PlaceEditor();
    void RunAction();
    void DropChoices();
    void Picked();
    void FitColumns();

    QString m_caption;
    std::vector<Row> m_rows;
    std::vector<QString> m_values; // one per row
    QString m_error;
    int m_editRow = -1;
    bool m_columnsFitted = false; // once the list has its shown width
    QLabel* m_label;
    CPropertyListCtrl* m_list;
    CPropertyEdit* m_edit;
    QToolButton* m_actionButton; // "..."
    QToolButton* m_dropButton;
    CPropertyDropList* m_dropList;
    QPushButton* m_create; // "Create..."
    QPushButton* m_remove; // "Remove..."
    QPushButton* m_help;
    CDialogResizer* m_resizer;
};
