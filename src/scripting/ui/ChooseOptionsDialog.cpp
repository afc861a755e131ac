/*
 * Shows a script list as check box rows, with one index shared throughout: row 2 shows item 2,
 * starts from check 2, asks handler 2 and fills answer 2. A user's change reaches CheckChanged()
 * through the list's signal or the event filter, and a handler's answer may then replace the item
 * in the script's own list. That replacement happens at once and outlives Cancel, while the checks
 * are handed over only by accept().
 */
#include "scripting/ui/ChooseOptionsDialog.h"

#include "base/ScriptArguments.h"
#include "controls/DialogResizer.h"
#include "controls/PropertyControls.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/ui/ScriptChoosers.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// A caption of "Pick" gives "Dialog:ChooseOptionsPick", so dialogs with different captions keep
// separate placements. Loading and saving must both pass the setup's caption, not the window
// title, which has a fallback text when the caption is empty.
QString PlacementSection(const QString& caption)
{
    return u"Dialog:ChooseOptions"_s + caption;
}

// An association shows its key, anything else its own text.
QString OptionText(const Variant& value)
{
    if (auto* association = VariantToObjectOf<CXAssociation>(value, CXAssociation::classCXAssociation))
        return VariantToText(QString(), association->GetKey());
    return VariantToText(QString(), value);
}

// Decides whether a handler's result replaces the item. A function that returns nothing, null or
// an error value leaves the row alone, but false, 0 and an empty string count as answers.
bool IsAnswer(const Variant& value)
{
    const VarType type = value.Resolved().Type();
    return type != VT_EMPTY && type != VT_NULL && type != VT_ERROR;
}

} // namespace

// The setup is copied, but its lists and functions are plain pointers, so the caller must keep
// them alive as long as the dialog. The item list must not be null; the check and handler lists
// may be.
CChooseOptionsDialog::CChooseOptionsDialog(QWidget* owner, const Setup& setup)
    : QDialog(owner)
    , m_setup(setup)
    , m_list(new CNotifyCheckListBox(this))
    , m_resizer(new CDialogResizer(*this, CDialogResizer::NoGripper))
{
    setObjectName(u"ChooseOptions"_s);
    setWindowTitle(setup.caption.isEmpty() ? u"Choose Options"_s : setup.caption);
    m_list->setObjectName(u"Options"_s);
    const std::vector<Variant> items = setup.items->Values();
    const std::vector<Variant> checks = setup.checks ? setup.checks->Values() : std::vector<Variant>();
    // The check list may be shorter than the items: with five items and two checks, rows 2 to 4
    // start clear.
    for (std::size_t row = 0; row < items.size(); ++row)
        m_list->AddRow(OptionText(items[row]), row < checks.size() && VariantToBool(checks[row], false));
    // Key presses go to the focused list, not to the dialog, so the space bar has to be caught by
    // a filter.
    m_list->installEventFilter(this);
    connect(m_list, &CNotifyCheckListBox::checkChanged, this, &CChooseOptionsDialog::CheckChanged);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* checkAll = buttons->addButton(u"Check All"_s, QDialogButtonBox::ActionRole);
    auto* clearAll = buttons->addButton(u"Clear All"_s, QDialogButtonBox::ActionRole);
    auto* aux = buttons->addButton(setup.auxLabel, QDialogButtonBox::ActionRole);
    checkAll->setObjectName(u"CheckAll"_s);
    clearAll->setObjectName(u"ClearAll"_s);
    aux->setObjectName(u"Aux"_s);
    aux->setVisible(!setup.auxLabel.isEmpty() && setup.auxHandler);
    connect(checkAll, &QPushButton::clicked, this, [this] { SetAll(true); });
    connect(clearAll, &QPushButton::clicked, this, [this] { SetAll(false); });
    connect(aux, &QPushButton::clicked, this, [this] {
        if (m_setup.auxHandler)
            CallDefaultMember(*m_setup.auxHandler);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(setup.prompt, this));
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(380, 320);
    m_resizer->Initialize();
    // Comes after resize(), which would otherwise put 380 by 320 over a stored size.
    m_resizer->LoadPlacement(PlacementSection(setup.caption));
}

CChooseOptionsDialog::~CChooseOptionsDialog() = default;

bool CChooseOptionsDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The space bar toggles the current row as a click would.
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && m_list->currentRow() >= 0) {
        const int row = m_list->currentRow();
        m_list->SetChecked(row, !m_list->IsChecked(row));
        CheckChanged(row);
        // Swallows the key press, so that the list does not act on it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Runs after the check has changed in either direction, so a handler is also called when a row is
// cleared. It is passed the row and the item, not the new state.
void CChooseOptionsDialog::CheckChanged(int row)
{
    if (!m_setup.several && m_list->IsChecked(row)) {
        for (int other = 0; other < m_list->count(); ++other) {
            if (other != row)
                m_list->SetChecked(other, false);
        }
    }
    Variant handler;
    Variant item;
    // The item is read from the script's list on each change, so the handler sees a value that an
    // earlier answer put there.
    if (!m_setup.handlers || !m_setup.handlers->ValueAt(row, handler) || !m_setup.items->ValueAt(row, item))
        return;
    Dispatch* function = FunctionArgument(handler);
    if (!function)
        return;
    const InvokeOutcome outcome = CallDefaultMember(*function, { Variant(std::int32_t(row)), item });
    if (!outcome.Succeeded() || !IsAnswer(outcome.value))
        return;
    // If row 1 shows "Other" and its handler answers "Blue", item 1 and the row's text become
    // "Blue" and the check is taken off, so the user has to tick the new value to choose it.
    m_setup.items->SetValueAt(row, outcome.value);
    m_list->item(row)->setText(OptionText(outcome.value));
    m_list->SetChecked(row, false);
}

void CChooseOptionsDialog::SetAll(bool checked)
{
    for (int row = 0; row < m_list->count(); ++row)
        m_list->SetChecked(row, checked);
}

void CChooseOptionsDialog::accept()
{
    // Each row adds one value, checked or not: with B ticked among A, B and C the result is false,
    // true, false. Until this runs, Checks() is empty.
    m_result.clear();
    for (int row = 0; row < m_list->count(); ++row)
        m_result.push_back(m_list->IsChecked(row));
    m_resizer->SavePlacement(PlacementSection(m_setup.caption));
    QDialog::accept();
}
