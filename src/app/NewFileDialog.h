#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class CDialogResizer;
class CMultiDocTemplate;
class QListWidget;
class QPushButton;

// The "New File" dialog of File New: one row per kind of file that may be
// made (the kinds switched on in "ActiveFileTypes.map"), each followed by the
// file-template scripts of the kind's "Templates" folders, listed as kind,
// sub-folders and " - " and the script's name ("Html/Forms - Login"). Other
// kinds (the project kind) are listed by name only. The last chosen row is
// remembered for the next time, and the dialog's placement in the settings
// profile ("Dialog:NewFile") by each choice but Cancel. UI thread only.
class CNewFileDialog : public QDialog {
    Q_OBJECT

public:
    // What exec() answers besides Accepted and Rejected: no rows, or "Types...".
    static constexpr int NothingToChoose = -1;

    CNewFileDialog(const std::vector<CMultiDocTemplate*>& kinds, QWidget* parent = nullptr);
    ~CNewFileDialog() override;

    // Accepted at once, without showing, when there is exactly one row;
    // NothingToChoose without rows or after "Types...".
    int exec() override;

    CMultiDocTemplate* ChosenTemplate() const noexcept { return m_chosenTemplate; }
    const QString& ChosenText() const noexcept { return m_chosenText; }
    int RowCount() const;
    QString RowText(int row) const;
    CMultiDocTemplate* RowTemplate(int row) const;

    // The row chosen last, kept for the program's run.
    static int RememberedRow();
    static void SetRememberedRow(int row);

protected:
    void accept() override;

private:
    void AddRow(const QString& text, CMultiDocTemplate* docTemplate);
    void UpdateCalTemplateButton();
    void ChooseCalTemplate();
    void AddTemplateScripts(const QString& folder, const QString& prefix, CMultiDocTemplate* docTemplate);
    void ChooseTypes();

    QListWidget* m_list;
    QPushButton* m_calTemplate;
    CDialogResizer* m_resizer; // a child of the dialog
    CMultiDocTemplate* m_chosenTemplate = nullptr;
    QString m_chosenText;
};
