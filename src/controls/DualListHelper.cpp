#include "controls/DualListHelper.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QWidget>
#include <algorithm>
#include <unordered_set>

namespace {

constexpr int IdRole = Qt::UserRole;

CDualListHelper::Id RowId(const QListWidget* list, int row)
{
    return list->item(row)->data(IdRole).toUInt();
}

bool SingleSelection(const QListWidget* list)
{
    return list->selectionMode() == QAbstractItemView::SingleSelection;
}

} // namespace

void CDualListHelper::AddAvailable(Id id, const QString& text)
{
    m_available.push_back(id);
    m_texts.insert(id, text);
}

void CDualListHelper::AddChosen(Id id, const QString& text)
{
    m_chosen.push_back(id);
    m_texts.insert(id, text);
}

void CDualListHelper::Attach(QListWidget* available, QListWidget* chosen, const Buttons& buttons)
{
    m_availableList = available;
    m_chosenList = chosen;
    m_buttons = buttons;
    Refill();
    SelectRow(available, 0);
    SelectRow(chosen, 0);
    UpdateButtons();
    const auto connectButton = [](QAbstractButton* button, auto action) {
        if (button)
            QObject::connect(button, &QAbstractButton::clicked, button, action);
    };
    connectButton(buttons.add, [this] { Add(); });
    connectButton(buttons.addAll, [this] { AddAll(); });
    connectButton(buttons.remove, [this] { Remove(); });
    connectButton(buttons.removeAll, [this] { RemoveAll(); });
    connectButton(buttons.moveUp, [this] { MoveUp(); });
    connectButton(buttons.moveDown, [this] { MoveDown(); });
    QObject::connect(available, &QListWidget::itemDoubleClicked, available, [this] { Add(); });
    QObject::connect(chosen, &QListWidget::itemDoubleClicked, chosen, [this] { Remove(); });
    QObject::connect(available, &QListWidget::itemSelectionChanged, available, [this] { UpdateButtons(); });
    QObject::connect(chosen, &QListWidget::itemSelectionChanged, chosen, [this] { UpdateButtons(); });
}

QListWidget* CDualListHelper::List(Side side) const
{
    return side == Side::Available ? m_availableList.data() : m_chosenList.data();
}

std::vector<CDualListHelper::Id>& CDualListHelper::Array(Side side)
{
    return side == Side::Available ? m_available : m_chosen;
}

void CDualListHelper::Refill(const std::vector<Id>& moved, Side side)
{
    for (const Side each : { Side::Available, Side::Chosen }) {
        QListWidget* list = List(each);
        if (!list)
            continue;
        const QSignalBlocker blocker(list);
        list->clear();
        for (const Id id : Array(each)) {
            auto* item = new QListWidgetItem(m_texts.value(id));
            item->setData(IdRole, id);
            list->addItem(item);
        }
    }
    // A moved row is found by its id, so that of two rows with one text the
    // one that moved is selected.
    QListWidget* list = List(side);
    if (!list)
        return;
    for (const Id id : moved) {
        for (int row = 0; row < list->count(); ++row) {
            if (RowId(list, row) == id) {
                SelectRow(list, row);
                break;
            }
        }
    }
}

void CDualListHelper::SelectRow(QListWidget* list, int row)
{
    if (!list)
        return;
    if (SingleSelection(list)) {
        if (row < 0 || row >= list->count())
            list->clearSelection();
        list->setCurrentRow(row);
    } else if (QListWidgetItem* item = list->item(row)) {
        item->setSelected(true);
        list->setCurrentItem(item, QItemSelectionModel::Current);
    }
}

bool CDualListHelper::HasSelection(const QListWidget* list)
{
    return list && !list->selectedItems().isEmpty();
}

std::vector<int> CDualListHelper::SelectedRows(const QListWidget* list)
{
    std::vector<int> rows;
    for (int row = 0; list && row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            rows.push_back(row);
    }
    return rows;
}

void CDualListHelper::MoveSelected(Side from)
{
    const Side to = from == Side::Available ? Side::Chosen : Side::Available;
    QListWidget* source = List(from);
    const std::vector<int> rows = SelectedRows(source);
    std::vector<Id> moved;
    for (const int row : rows) {
        const Id id = RowId(source, row);
        moved.push_back(id);
        Array(to).push_back(id);
        std::vector<Id>& array = Array(from);
        if (const auto at = std::find(array.begin(), array.end(), id); at != array.end())
            array.erase(at);
    }
    Refill(moved, to);
    if (!rows.empty())
        SelectRow(source, std::min(rows.front(), source->count() - 1));
    UpdateButtons();
}

void CDualListHelper::MoveAll(Side from)
{
    const Side to = from == Side::Available ? Side::Chosen : Side::Available;
    QListWidget* source = List(from);
    for (int row = 0; source && row < source->count(); ++row)
        Array(to).push_back(RowId(source, row));
    Array(from).clear();
    Refill();
    SelectRow(List(to), 0);
    UpdateButtons();
}

void CDualListHelper::MoveWithinChosen(int step)
{
    QListWidget* list = m_chosenList;
    if (!list)
        return;
    const int count = list->count();
    std::vector<Id> moved;
    bool metUnselected = false;
    for (int i = 0; i < count; ++i) {
        const int row = step < 0 ? i : count - 1 - i;
        if (!list->item(row)->isSelected()) {
            metUnselected = true;
            continue;
        }
        const Id id = RowId(list, row);
        moved.push_back(id);
        if (!metUnselected)
            continue;
        const auto at = std::find(m_chosen.begin(), m_chosen.end(), id);
        if (at == m_chosen.end())
            continue;
        const int index = int(at - m_chosen.begin());
        m_chosen.erase(at);
        const int target = std::clamp(index + step, 0, int(m_chosen.size()));
        m_chosen.insert(m_chosen.begin() + target, id);
    }
    Refill(moved, Side::Chosen);
    UpdateButtons();
}

void CDualListHelper::Add()
{
    MoveSelected(Side::Available);
}

void CDualListHelper::AddAll()
{
    MoveAll(Side::Available);
}

void CDualListHelper::Remove()
{
    MoveSelected(Side::Chosen);
}

void CDualListHelper::RemoveAll()
{
    MoveAll(Side::Chosen);
}

void CDualListHelper::MoveUp()
{
    MoveWithinChosen(-1);
}

void CDualListHelper::MoveDown()
{
    MoveWithinChosen(+1);
}

void CDualListHelper::SetEnabled(QAbstractButton* button, bool enabled)
{
    if (!button)
        return;
    // A button about to be disabled hands the focus on first.
    if (!enabled && button->hasFocus()) {
        if (QWidget* next = button->nextInFocusChain(); next && next != button)
            next->setFocus(Qt::TabFocusReason);
    }
    button->setEnabled(enabled);
}

void CDualListHelper::UpdateButtons()
{
    QListWidget* available = m_availableList;
    QListWidget* chosen = m_chosenList;
    SetEnabled(m_buttons.add, HasSelection(available));
    SetEnabled(m_buttons.addAll, available && available->count() > 0);
    SetEnabled(m_buttons.remove, HasSelection(chosen));
    SetEnabled(m_buttons.removeAll, chosen && chosen->count() > 0);
    const std::vector<int> rows = SelectedRows(chosen);
    const int count = chosen ? chosen->count() : 0;
    const bool atTop = !rows.empty() && rows.front() == 0 && int(rows.size()) == rows.back() + 1;
    const bool contiguous = !rows.empty() && rows.back() - rows.front() + 1 == int(rows.size());
    const bool atBottom = contiguous && rows.back() == count - 1;
    SetEnabled(m_buttons.moveUp, !rows.empty() && !atTop);
    SetEnabled(m_buttons.moveDown, !rows.empty() && !atBottom);
}

bool CDualListHelper::check() const
{
    std::unordered_set<Id> seen;
    for (const std::vector<Id>* array : { &m_available, &m_chosen }) {
        for (const Id id : *array) {
            if (!m_texts.contains(id) || !seen.insert(id).second)
                return false;
        }
    }
    for (const Side side : { Side::Available, Side::Chosen }) {
        const QListWidget* list = List(side);
        if (!list)
            continue;
        const std::vector<Id>& array = side == Side::Available ? m_available : m_chosen;
        if (list->count() != int(array.size()))
            return false;
        std::vector<Id> shown;
        for (int row = 0; row < list->count(); ++row)
            shown.push_back(RowId(list, row));
        if (list->isSortingEnabled()) {
            std::vector<Id> sortedArray = array;
            std::sort(sortedArray.begin(), sortedArray.end());
            std::sort(shown.begin(), shown.end());
            if (shown != sortedArray)
                return false;
        } else if (shown != array) {
            return false;
        }
    }
    return true;
}
