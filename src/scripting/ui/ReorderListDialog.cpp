/*
 * Lets the user edit rows made from a script list and builds the new list on OK. Values are
 * appended to m_values and never taken out, while each row carries the index of its value, so rows
 * can move or go without renumbering. The constructor fills the rows through AddValue; later
 * values come from script handlers through CallAndAdd and EditRow. Code that changes the rows
 * calls UpdateButtons afterwards, since the allowed moves depend on the row count as well as the
 * selection.
 */
#include "scripting/ui/ReorderListDialog.h"

#include "base/ScriptArguments.h"
#include "controls/DialogResizer.h"
#include "scripting/objects/values/List.h"
#include "scripting/ui/ScriptChoosers.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Takes the raw caption, so an untitled dialog uses "Dialog:ReorderList" and not its shown title
// "List Manager".
QString PlacementSection(const QString& caption)
{
    return u"Dialog:ReorderList"_s + caption;
}

} // namespace

CReorderListDialog::CReorderListDialog(QWidget* owner, const Setup& setup)
    : QDialog(owner)
    , m_setup(setup)
    , m_list(new QListWidget(this))
    , m_resizer(new CDialogResizer(*this, CDialogResizer::NoGripper))
{
    setObjectName(u"ReorderList"_s);
    setWindowTitle(setup.caption.isEmpty() ? u"List Manager"_s : setup.caption);
    m_list->setObjectName(u"Rows"_s);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* buttons = new QVBoxLayout;
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    buttons->addWidget(box);
    // The visible buttons stack below Cancel in this order.
    QPushButton* add = AddButton(u"Add"_s, u"Add..."_s);
    QPushButton* special1 = AddButton(u"Special1"_s, setup.special1Label);
    QPushButton* special2 = AddButton(u"Special2"_s, setup.special2Label);
    m_remove = AddButton(u"Remove"_s, u"Remove"_s);
    QPushButton* removeAll = AddButton(u"RemoveAll"_s, u"Remove All"_s);
    m_moveDown = AddButton(u"MoveDown"_s, u"Move down"_s);
    m_moveUp = AddButton(u"MoveUp"_s, u"Move up"_s);
    QPushButton* help = AddButton(u"Help"_s, u"Help"_s);
    // The order here sets the order on screen. Hidden buttons take no room in a Qt layout, so all
    // are added and visibility is decided below.
    for (QPushButton* button : { add, special1, special2, m_remove, removeAll, m_moveDown, m_moveUp, help })
        buttons->addWidget(button);
    buttons->addStretch(1);

    add->setVisible(setup.addHandler);
    special1->setVisible(setup.special1Handler);
    special2->setVisible(setup.special2Handler);
    help->setVisible(setup.helpHandler);
    m_remove->setVisible(!setup.noRemove);
    removeAll->setVisible(!setup.noRemove);
    m_moveUp->setVisible(!setup.sorted);
    m_moveDown->setVisible(!setup.sorted);
    // The lambdas read m_setup, because the setup reference may be gone once the constructor has
    // returned.
    connect(add, &QPushButton::clicked, this, [this] { CallAndAdd(m_setup.addHandler); });
    connect(special1, &QPushButton::clicked, this, [this] { CallAndAdd(m_setup.special1Handler); });
    connect(special2, &QPushButton::clicked, this, [this] { CallAndAdd(m_setup.special2Handler); });
    connect(help, &QPushButton::clicked, this, [this] {
        if (m_setup.helpHandler)
            CallDefaultMember(*m_setup.helpHandler);
    });
    // takeItem hands the item over to the caller, so it must be deleted here. Without a selection
    // it returns null, and deleting null does nothing.
    connect(m_remove, &QPushButton::clicked, this, [this] {
        delete m_list->takeItem(SelectedRow());
        UpdateButtons();
    });
    connect(removeAll, &QPushButton::clicked, this, [this] {
        m_list->clear();
        UpdateButtons();
    });
    connect(m_moveUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(m_moveDown, &QPushButton::clicked, this, [this] { Move(1); });
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CReorderListDialog::UpdateButtons);
    connect(m_list, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { EditRow(m_list->row(item)); });

    // Missing entries are skipped before a row text is asked for, so the display function is not
    // called for them.
    for (const Variant& value : setup.source->Values()) {
        if (!value.IsMissing())
            AddValue(value);
    }
    // Starting without a current row leaves Remove and both move buttons disabled until the user
    // selects something.
    m_list->setCurrentRow(-1);
    UpdateButtons();

    auto* rows = new QVBoxLayout;
    rows->addWidget(new QLabel(setup.prompt, this));
    rows->addWidget(m_list, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(rows, 1);
    layout->addLayout(buttons);
    resize(420, 320);
    m_resizer->Initialize();
    m_resizer->LoadPlacement(PlacementSection(setup.caption));
}

CReorderListDialog::~CReorderListDialog() = default;

// The caller puts the button into a layout. Push buttons in a QDialog are auto-default; switching
// that off keeps Enter from pressing one of these just because it has the focus.
QPushButton* CReorderListDialog::AddButton(const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QString CReorderListDialog::RowText(const Variant& value) const
{
    return ScriptRowText(value, m_setup.displayFunction);
}

// The item is made without a list so that it can go in at a chosen row; insertItem then makes the
// list its owner.
void CReorderListDialog::InsertRow(int row, const QString& text, int valueIndex)
{
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, valueIndex);
    m_list->insertItem(row, item);
}

// A value without a text returns before m_values grows. When sorted, adding "pear" to "apple",
// "Pear" passes both rows, as case is ignored and equal texts are passed, and lands at row 2.
void CReorderListDialog::AddValue(const Variant& value)
{
    const QString text = RowText(value);
    if (text.isEmpty())
        return;
    int row = m_list->count();
    if (m_setup.sorted) {
        // After the rows whose text sorts before it or equal to it.
        row = 0;
        while (row < m_list->count() && m_list->item(row)->text().compare(text, Qt::CaseInsensitive) <= 0)
            ++row;
    }
    m_values.push_back(value);
    InsertRow(row, text, int(m_values.size() - 1));
}

// The text is tried first, so a list for which the display function gives a text becomes one row
// and is not unpacked. The row text is worked out again in AddValue, so the display function runs
// twice for such an answer.
void CReorderListDialog::AddAnswer(const Variant& answer)
{
    if (!RowText(answer).isEmpty()) {
        AddValue(answer);
        return;
    }
    AddItemsOf(answer);
}

// Unpacks one level: a list inside the list is treated as a single value. An answer that is not a
// list adds nothing.
void CReorderListDialog::AddItemsOf(const Variant& answer)
{
    if (const auto* list = VariantToObjectOf<CXList>(answer, CXList::classCXList)) {
        for (const Variant& value : list->Values())
            AddValue(value);
    }
}

// The handler gets an empty string here, where EditRow passes the row's text, so a script can tell
// adding from editing. A failed call adds no row.
void CReorderListDialog::CallAndAdd(Dispatch* handler)
{
    if (!handler)
        return;
    const InvokeOutcome outcome = CallDefaultMember(*handler, { Variant(QString()) });
    if (outcome.Succeeded())
        AddAnswer(outcome.value);
    UpdateButtons();
}

// Editing uses the add handler, so without one a double click does nothing. A failed call leaves
// the row as it was.
void CReorderListDialog::EditRow(int row)
{
    if (!m_setup.addHandler || row < 0)
        return;
    const InvokeOutcome outcome
        = CallDefaultMember(*m_setup.addHandler, { Variant(m_list->item(row)->text()) });
    if (!outcome.Succeeded())
        return;
    const QString text = RowText(outcome.value);
    if (text.isEmpty()) {
        AddItemsOf(outcome.value); // the clicked row stays
    } else {
        // The old row goes first, so the new one takes the same position. The old value stays in
        // m_values, but no row refers to it.
        delete m_list->takeItem(row);
        m_values.push_back(outcome.value);
        InsertRow(row, text, int(m_values.size() - 1));
        m_list->setCurrentRow(row);
    }
    UpdateButtons();
}

int CReorderListDialog::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->row(selected.front());
}

// Taking the row out first makes the target index right in both directions: moving B down in A, B,
// C leaves A, C, and inserting at 2 gives A, C, B. Row 0 with step -1 gives target -1 and returns.
void CReorderListDialog::Move(int step)
{
    const int row = SelectedRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_list->count())
        return;
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(target, item);
    m_list->setCurrentRow(target);
    UpdateButtons();
}

// With three rows, row 0 can only move down and row 2 only up; with no selection (-1) all three
// buttons are disabled.
void CReorderListDialog::UpdateButtons()
{
    const int row = SelectedRow();
    m_moveDown->setEnabled(row >= 0 && row < m_list->count() - 1);
    m_moveUp->setEnabled(row > 0);
    m_remove->setEnabled(row >= 0);
}

// Rows are read from top to bottom and looked up by their stored index: if m_values is x, y, z, y
// was removed and z moved up, the indexes 2, 0 give z, x.
void CReorderListDialog::accept()
{
    m_result.clear();
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem* item = m_list->item(row);
        if (m_setup.keepValues)
            m_result.push_back(m_values[std::size_t(item->data(Qt::UserRole).toInt())]);
        else
            m_result.emplace_back(item->text());
    }
    m_resizer->SavePlacement(PlacementSection(m_setup.caption));
    QDialog::accept();
}
