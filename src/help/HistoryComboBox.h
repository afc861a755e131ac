#pragma once

#include "platform/automation/DispatchRef.h"
#include "scripting/objects/List.h"

#include <QComboBox>

// The editable text box of the Index and Search panes with its history,
// kept in HelpEngine.map: choosing an item moves it to the top; leaving the
// box with a text puts the text at the top (the first item that begins with
// it, case aside, is dropped from the box first).
class CHistoryComboBox final : public QComboBox {
    Q_OBJECT

public:
    CHistoryComboBox(const QString& historyKey, QWidget* parent = nullptr);

    // Stores the text typed so far in the history; false when it is empty.
    bool CommitText();

signals:
    // An item was chosen from the history (after it moved to the top).
    void HistoryChosen(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void MoveToTop(const QString& text);

    platform::DispatchRef<CXList> m_history;
};
