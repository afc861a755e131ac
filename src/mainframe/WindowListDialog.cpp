/*
 * Lists the windows a source callback reports and activates, saves or closes the chosen ones. The
 * rows are filled once, in the constructor, and keep only each entry's key; every action calls the
 * source again and finds its entry by that key, because entries change as windows are saved and
 * closed. The selection drives the buttons: activating needs exactly one row, saving and closing
 * at least one. Activating closes the dialog, while saving and closing leave it open with its rows
 * brought up to date.
 */
#include "mainframe/WindowListDialog.h"

#include "base/NamedFolders.h"
#include "controls/DialogResizer.h"
#include "controls/TypeAheadListCtrl.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int KeyRole = Qt::UserRole;
const QString PlacementSection = u"Dialog:WindowList"_s;

// The key is only compared as a number, so a row can outlive its window without harm.
quintptr RowKey(const QTreeWidgetItem* item)
{
    return item->data(0, KeyRole).value<quintptr>();
}

void SetRowTexts(QTreeWidgetItem* item, const CWindowListEntry& entry)
{
    item->setText(0, CWindowListDialog::RowName(entry));
    item->setText(1, entry.path.isEmpty() ? QString() : ToFolderAliasPath(entry.path));
}

} // namespace

CWindowListDialog::CWindowListDialog(QWidget* owner, WindowListSource source)
    : QDialog(owner)
    , m_source(std::move(source))
    , m_list(new CTypeAheadListCtrl(this))
    , m_activate(new QPushButton(u"&Activate"_s, this))
    , m_save(new QPushButton(u"&Save"_s, this))
    , m_close(new QPushButton(u"&Close"_s, this))
    , m_resizer(new CDialogResizer(*this, CDialogResizer::NoGripper))
{
    setObjectName(u"WindowList"_s);
    setWindowTitle(u"Windows"_s);
    m_list->setObjectName(u"WindowListRows"_s);
    m_list->setHeaderLabels({ u"File"_s, u"Path"_s });
    m_list->setAllColumnsShowFocus(true);
    m_activate->setObjectName(u"Activate"_s);
    m_save->setObjectName(u"Save"_s);
    m_close->setObjectName(u"Close"_s);
    auto* cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(u"Cancel"_s);
    m_activate->setDefault(true);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : { cancel, m_activate, m_save, m_close })
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_activate, &QPushButton::clicked, this, &CWindowListDialog::Activate);
    connect(m_save, &QPushButton::clicked, this, &CWindowListDialog::SaveChosen);
    connect(m_close, &QPushButton::clicked, this, &CWindowListDialog::CloseChosen);
    connect(m_list, &CTypeAheadListCtrl::accepted, this, &CWindowListDialog::Activate);
    connect(m_list, &CTypeAheadListCtrl::selectionNotified, this, &CWindowListDialog::UpdateButtons);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CWindowListDialog::UpdateButtons);

    // The default size comes before LoadPlacement, so that a stored placement can replace it.
    resize(560, 320);
    Fill();
    m_resizer->Initialize();
    m_resizer->LoadPlacement(PlacementSection);
}

CWindowListDialog::~CWindowListDialog() = default;

// The view number comes before the mark: the second view of a modified C:/work/a.txt reads
// "a.txt(2)*".
QString CWindowListDialog::RowName(const CWindowListEntry& entry)
{
    QString name = entry.path.isEmpty() ? entry.title : QFileInfo(entry.path).fileName();
    if (name.isEmpty())
        name = u"Untitled"_s;
    if (entry.viewNumber > 1)
        name += u"(%1)"_s.arg(entry.viewNumber);
    if (entry.modified)
        name += u'*';
    return name;
}

void CWindowListDialog::Fill()
{
    QTreeWidgetItem* active = nullptr;
    for (const CWindowListEntry& entry : m_source ? m_source() : std::vector<CWindowListEntry>()) {
        auto* item = new QTreeWidgetItem(m_list);
        SetRowTexts(item, entry);
        item->setData(0, KeyRole, QVariant::fromValue(quintptr(entry.key)));
        if (entry.active)
            active = item;
    }
    if (active) {
        active->setSelected(true);
        // NoUpdate moves only the current item; the selection was made on the line before and
        // stays as it is.
        m_list->setCurrentItem(active, 0, QItemSelectionModel::NoUpdate);
    }
    UpdateButtons();
}

void CWindowListDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Worked out at show time, when the viewport has its laid-out width. The columns together take
    // two pixels less than that: a width of 400 gives 98 and 300.
    const int width = m_list->viewport()->width();
    m_list->setColumnWidth(0, width / 4 - 2);
    m_list->setColumnWidth(1, width - width / 4);
    if (QTreeWidgetItem* current = m_list->currentItem())
        m_list->scrollToItem(current);
    m_list->setFocus();
}

// Row numbers in rising order, which CloseChosen relies on when it removes rows from the back and
// takes the front one as the topmost.
std::vector<int> CWindowListDialog::SelectedRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        if (m_list->topLevelItem(row)->isSelected())
            rows.push_back(row);
    }
    return rows;
}

// The result points into the caller's vector, so callers keep the list in a named variable for as
// long as they use the entry.
const CWindowListEntry* CWindowListDialog::CurrentEntry(
    const std::vector<CWindowListEntry>& entries, int row) const
{
    const quintptr key = RowKey(m_list->topLevelItem(row));
    const auto found = std::find_if(entries.begin(), entries.end(),
        [key](const CWindowListEntry& entry) { return quintptr(entry.key) == key; });
    return found != entries.end() ? &*found : nullptr;
}

void CWindowListDialog::UpdateButtons()
{
    const size_t selected = SelectedRows().size();
    m_activate->setEnabled(selected == 1);
    m_save->setEnabled(selected > 0);
    m_close->setEnabled(selected > 0);
}

void CWindowListDialog::Activate()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.size() == 1) {
        // The window comes forward once the dialog has gone, so that it keeps
        // the focus.
        const quintptr key = RowKey(m_list->topLevelItem(rows.front()));
        // The timer captures copies of the source and the key, not the dialog, which may be gone
        // when it fires. The owner is the context object: if it is destroyed first, the call is
        // dropped. A key no longer in the list activates nothing.
        QTimer::singleShot(0, parentWidget(), [source = m_source, key] {
            for (const CWindowListEntry& entry : source()) {
                if (quintptr(entry.key) == key && entry.activate)
                    entry.activate();
            }
        });
    }
    accept();
}

void CWindowListDialog::SaveChosen()
{
    // The source is read again for each row, since the save before may have changed the list. A
    // save that returns false does not stop the later ones.
    for (const int row : SelectedRows()) {
        const std::vector<CWindowListEntry> entries = m_source();
        if (const CWindowListEntry* entry = CurrentEntry(entries, row); entry && entry->save)
            entry->save();
    }
    // A save may have given a document a new name and has cleared its mark.
    const std::vector<CWindowListEntry> entries = m_source();
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        if (const CWindowListEntry* entry = CurrentEntry(entries, row))
            SetRowTexts(m_list->topLevelItem(row), *entry);
    }
}

void CWindowListDialog::CloseChosen()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // Rows to take out, collected first so that the row numbers still fit the list during the
    // loop. An entry is saved before it is closed; if either step returns false the loop ends, and
    // that row and those after it stay, while the ones already closed are still removed.
    std::vector<int> gone;
    for (const int row : rows) {
        const std::vector<CWindowListEntry> entries = m_source();
        const CWindowListEntry* entry = CurrentEntry(entries, row);
        // A window that went with an earlier row's (two views in one frame)
        // only loses its row.
        if (entry && ((entry->save && !entry->save()) || (entry->close && !entry->close())))
            break;
        gone.push_back(row);
    }
    // From the back, so that a removal does not shift the rows still to go: for 1 and 3, row 3
    // goes first and row 1 keeps its number.
    for (auto row = gone.rbegin(); row != gone.rend(); ++row)
        delete m_list->takeTopLevelItem(*row);
    m_list->DeselectAll();
    const int count = m_list->topLevelItemCount();
    if (count > 0) {
        // Selects what now stands at the topmost chosen place, or the last row if the list has
        // become shorter. Closing rows 1 and 3 of five leaves three and selects row 1, formerly
        // row 2; closing only row 4 selects row 3.
        QTreeWidgetItem* next = m_list->topLevelItem(std::min(rows.front(), count - 1));
        next->setSelected(true);
        m_list->setCurrentItem(next, 0, QItemSelectionModel::NoUpdate);
    }
    UpdateButtons();
    m_list->setFocus();
}

void CWindowListDialog::keyPressEvent(QKeyEvent* event)
{
    // Keys a button leaves alone still search the list.
    if (m_list->OnTypedChar(event->key(), event->modifiers(), event->text()))
        return;
    // Keys the list does not take get the dialog's usual handling, such as Escape to cancel.
    QDialog::keyPressEvent(event);
}

// Escape and the title bar's close box end here too, so they store the placement as Cancel does;
// Activate goes through accept and does not.
void CWindowListDialog::reject()
{
    m_resizer->SavePlacement(PlacementSection);
    QDialog::reject();
}
