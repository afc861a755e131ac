/*
 * Keeps an editable combo box and a stored history list in step and registers the box as the
 * target of edit commands while it has the focus. A choice from the drop-down and a typed text
 * both end in MoveToTop, which updates the box and the stored list together. A choice also emits
 * HistoryChosen; leaving the box stores its text without that signal.
 */
#include "help/HistoryComboBox.h"

#include "help/HelpEngineMap.h"
#include "scripting/objects/values/List.h"

#include <QEvent>
#include <QLineEdit>
#include <algorithm>

namespace {

// Find, Find Next and Find Previous, greyed here besides the editor's commands
// that toolbar text boxes grey.
constexpr int FindCommands[] = { 57636, 40066, 40067 };

bool IsGreyedHere(int id)
{
    return std::ranges::find(editcmd::Disabled, id) != std::end(editcmd::Disabled)
        || std::ranges::find(FindCommands, id) != std::end(FindCommands);
}

} // namespace

CHistoryComboBox::CHistoryComboBox(const QString& historyKey, QWidget* parent)
    : QComboBox(parent)
    , m_history(HelpEngineList(historyKey))
{
    setEditable(true);
    // Otherwise Qt would insert a typed text itself on Enter, past the stored list.
    setInsertPolicy(QComboBox::NoInsert);
    addItems(m_history->GetStrings());
    setCurrentIndex(count() > 0 ? 0 : -1);
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // The text is taken first, since MoveToTop renumbers the items and the index would then
        // name another one.
        const QString text = itemText(index);
        MoveToTop(text);
        emit HistoryChosen(text);
    });
}

CHistoryComboBox::~CHistoryComboBox()
{
    // A box destroyed while it has the focus must not stay behind as the command target.
    ClearFocusedCommandTarget(this);
}

bool CHistoryComboBox::RunCommand(int id)
{
    QLineEdit* edit = lineEdit();
    switch (id) {
    case editcmd::Clear:
        edit->del();
        return true;
    case editcmd::Copy:
        edit->copy();
        return true;
    case editcmd::Cut:
        edit->cut();
        return true;
    case editcmd::Paste:
        edit->paste();
        return true;
    case editcmd::SelectAll:
        edit->selectAll();
        return true;
    default:
        return IsGreyedHere(id);
    }
}

std::optional<bool> CHistoryComboBox::CommandEnabled(int id)
{
    switch (id) {
    case editcmd::Clear:
    case editcmd::Copy:
    case editcmd::Cut:
        return lineEdit()->hasSelectedText();
    case editcmd::Paste:
    case editcmd::SelectAll:
        return true;
    default:
        // A greyed id gives a definite false; an empty result leaves an id this box does not know
        // undecided.
        return IsGreyedHere(id) ? std::optional<bool>(false) : std::nullopt;
    }
}

bool CHistoryComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::FocusIn)
            SetFocusedCommandTarget(this);
        else if (event->type() == QEvent::FocusOut)
            ClearFocusedCommandTarget(this);
    }
    return QComboBox::eventFilter(watched, event);
}

void CHistoryComboBox::focusInEvent(QFocusEvent* event)
{
    SetFocusedCommandTarget(this);
    QComboBox::focusInEvent(event);
}

bool CHistoryComboBox::CommitText()
{
    const QString text = currentText();
    if (text.isEmpty())
        return false;
    // Typing "ind" drops an item "Index list" from the box. The text was copied beforehand,
    // because removing the current item can change what the box shows.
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
    // Removing and inserting items changes the edit text for a moment, and listeners to
    // editTextChanged must not follow that.
    const QSignalBlocker quiet(this);
    if (const int at = findText(text, Qt::MatchExactly); at >= 0)
        removeItem(at);
    insertItem(0, text);
    setCurrentIndex(0);
    AddToHistory(*m_history, text, SearchHistoryLimit);
}

void CHistoryComboBox::focusOutEvent(QFocusEvent* event)
{
    ClearFocusedCommandTarget(this);
    QComboBox::focusOutEvent(event);
    CommitText();
}
