#pragma once

#include "platform/automation/DispatchRef.h"

#include <QDialog>
#include <QString>
#include <vector>

class CDialogResizer;
class CNotifyCheckListBox;
class CXList;
class QLabel;
class QPushButton;
namespace platform {
class Dispatch;
}

// "Choose Options": a script list shown as check boxes in list order (an
// association shows its key). A row whose check the user changes (mouse or
// space bar) asks the row's handler, when the handler list has one, with
// the row number and the item; a value it answers replaces the item in the
// script's list and the row, which comes back unchecked. Without several
// choices, checking a row clears the others; "Check All" and "Clear All"
// ask no handler. The auxiliary button, shown only with its text and
// function, calls the function. OK answers one boolean per row and keeps
// the placement under "Dialog:ChooseOptions" and the caption.
// User-interface thread; the script functions are called there.
class CChooseOptionsDialog final : public QDialog {
public:
    struct Setup {
        QString caption;
        QString prompt;
        CXList* items = nullptr; // required
        CXList* checks = nullptr;
        CXList* handlers = nullptr;
        bool several = true;
        QString auxLabel;
        platform::Dispatch* auxHandler = nullptr;
    };

    CChooseOptionsDialog(QWidget* owner, const Setup& setup);
    ~CChooseOptionsDialog() override;

    // One check state per row, after OK.
    const std::vector<bool>& Checks() const noexcept { return m_result; }
    CNotifyCheckListBox* List() const noexcept { return m_list; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CheckChanged(int row);
    void SetAll(bool checked);

    Setup m_setup;
    CNotifyCheckListBox* m_list;
    CDialogResizer* m_resizer;
    std::vector<bool> m_result;
};
