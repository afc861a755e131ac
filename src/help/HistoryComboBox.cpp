#include "help/HistoryComboBox.h"

#include "help/HelpEngineMap.h"
#include "scripting/objects/List.h"

#include <QLineEdit>

CHistoryComboBox::CHistoryComboBox(const QString& historyKey, QWidget* parent)
    : QComboBox(parent)
    , m_history(HelpEngineList(historyKey))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    addItems(m_history->GetStrings());
    setCurrentIndex(count() > 0 ? 0 : -1);
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QString text = itemText(index);
        MoveToTop(text);
        emit HistoryChosen(text);
    });
}

bool CHistoryComboBox::CommitText()
{
    const QString text = currentText();
    if (text.isEmpty())
        return false;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            removeItem(i);
            break;
        }
    }
    MoveToTop(text);
    return true;
}

void CHistoryComboBox::MoveToTop(const QString& text)
{
    const QSignalBlocker quiet(this);
    if (const int at = findText(text, Qt::MatchExactly); at >= 0)
        removeItem(at);
    insertItem(0, text);
    setCurrentIndex(0);
    AddToHistory(*m_history, text, SearchHistoryLimit);
}

void CHistoryComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    CommitText();
}
