#pragma once

#include "platform/automation/DispatchRef.h"
#include "scripting/objects/values/List.h"
#include "scripting/ui/FocusedCommands.h"

#include <QComboBox>

// The editable text box of the Index and Search panes with its history,
// kept in HelpEngine.map: choosing an item moves it to the top; leaving the
// box with a text puts the text at the top (the first item that begins with
// it, case aside, is dropped from the box first). While its text has the
// focus it takes the main window's edit commands: Delete, Copy and Cut act on
// the selection, Paste and Select All on the text; the editor's own commands
// (find, undo, indenting, folding …) are greyed.
class CHistoryComboBox final : public QComboBox, public IFocusedCommandTarget {
    Q_OBJECT

public:
    CHistoryComboBox(const QString& historyKey, QWidget* parent = nullptr);
    ~CHistoryComboBox() override;

    // Stores the text typed so far in the history; false when it is empty.
    bool CommitText();

    bool RunCommand(int id) override;
    std::optional<bool> CommandEnabled(int id) override;

signals:
    // An item was chosen from the history (after it moved to the top).
    void HistoryChosen(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void MoveToTop(const QString& text);

    platform::DispatchRef<CXList> m_history;
};
