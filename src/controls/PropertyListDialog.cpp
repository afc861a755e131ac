/*
 * Lets the user edit the values of a name and value list in place. One edit field, two buttons and
 * one drop-down serve all rows and are laid over the value cell of row m_editRow, which is -1 when
 * nothing is edited. Left presses reach Hover, which ends the running edit and starts the next;
 * scrolling, dragging a divider and OK end it too. Typed text lives only in the field until
 * EndEdit copies it into m_values and the tree. m_rows, m_values and the tree items share one
 * index and must grow and shrink together.
 */
#include "controls/PropertyListDialog.h"

#include "controls/DialogResizer.h"
#include "controls/PropertyControls.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QString PlacementSection(const QString& caption)
{
    // The caption is part of the key, so each caption has its own placement; loading and saving
    // must build the same key.
    return u"Dialog:PropertyList"_s + caption;
}

// The narrowest name column; wider names widen it to fit.
constexpr int NarrowestNameColumn = 50;

} // namespace

CPropertyListDialog::CPropertyListDialog(QWidget* owner, const QString& caption, const QString& label,
    const QString& nameTitle, const QString& valueTitle, std::vector<Row> rows)
    : QDialog(owner)
    , m_caption(caption)
    , m_rows(std::move(rows))
    , m_label(new QLabel(label, this))
    , m_list(new CPropertyListCtrl(this))
    , m_edit(new CPropertyEdit(m_list->viewport()))
    , m_actionButton(new QToolButton(m_list->viewport()))
    , m_dropButton(new QToolButton(m_list->viewport()))
    , m_dropList(new CPropertyDropList(m_list->viewport()))
    , m_create(new QPushButton(u"Create..."_s, this))
    , m_remove(new QPushButton(u"Remove..."_s, this))
    , m_help(new QPushButton(u"Help"_s, this))
    , m_resizer(new CDialogResizer(*this, CDialogResizer::NoGripper))
{
    setObjectName(u"PropertyList"_s);
    setWindowTitle(caption);
    m_list->setObjectName(u"Properties"_s);
    m_edit->setObjectName(u"PropertyEdit"_s);
    m_actionButton->setObjectName(u"PropertyAction"_s);
    m_actionButton->setText(u"..."_s);
    m_dropButton->setObjectName(u"PropertyDrop"_s);
    m_dropButton->setArrowType(Qt::DownArrow);
    m_dropList->setObjectName(u"PropertyChoices"_s);
    // These widgets are children of the list's viewport, so rectangles from visualRect fit them
    // without conversion.
    for (QWidget* hidden :
        std::initializer_list<QWidget*> { m_edit, m_actionButton, m_dropButton, m_dropList })
        hidden->hide();

    m_list->setColumnCount(2);
    m_list->setHeaderLabels({ nameTitle, valueTitle });
    for (const Row& row : m_rows) {
        // m_values holds the current text, while m_rows keeps the value the row came with.
        m_values.push_back(row.value);
        new QTreeWidgetItem(m_list, { row.name, row.value });
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    for (auto [button, id] : { std::pair { m_create, u"1024"_s }, std::pair { m_remove, u"1257"_s },
             std::pair { m_help, u"1455"_s } }) {
        button->setObjectName(id);
        // Keeps Enter from pressing one of these instead of OK.
        button->setAutoDefault(false);
        buttons->addButton(button, QDialogButtonBox::ActionRole);
        button->hide();
    }
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &CPropertyListCtrl::hover, this,
        [this](Qt::KeyboardModifiers, QPoint point) { Hover(point); });
    connect(m_list, &CPropertyListCtrl::hoverNothing, this, &CPropertyListDialog::EndEdit);
    connect(m_list, &CPropertyListCtrl::placeEditor, this, &CPropertyListDialog::EndEdit);
    connect(m_actionButton, &QToolButton::clicked, this, &CPropertyListDialog::RunAction);
    connect(m_dropButton, &QToolButton::clicked, this, &CPropertyListDialog::DropChoices);
    connect(m_dropList, &CPropertyDropList::picked, this, &CPropertyListDialog::Picked);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    // The default size comes first, so that it cannot override a loaded placement.
    resize(420, 320);
    m_resizer->Initialize();
    m_resizer->LoadPlacement(PlacementSection(m_caption));
}

CPropertyListDialog::~CPropertyListDialog() = default;

void CPropertyListDialog::FitColumns()
{
    const int width = m_list->viewport()->width();
    int nameWidth = width / 3;
    const QFontMetrics metrics(m_list->font());
    int widest = 0;
    for (const Row& row : m_rows)
        widest = std::max(widest, metrics.horizontalAdvance(row.name));
    // In a viewport 400 wide, a widest name of 80 gives columns of 90 and 310; one of 40 leaves
    // the third, 133 and 267.
    if (widest > NarrowestNameColumn)
        nameWidth = widest + 10;
    m_list->header()->resizeSection(0, nameWidth);
    m_list->header()->resizeSection(1, std::max(width - nameWidth, 0));
}

void CPropertyListDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Only the value column follows the dialog's width; the name column keeps the width it has.
    if (width() > 0 && height() > 0)
        m_list->header()->resizeSection(1, std::max(m_list->viewport()->width() - m_list->columnWidth(0), 0));
}

void CPropertyListDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The list has its real width only now.
    if (!m_columnsFitted) {
        // Fitting just once keeps widths the user dragged from being reset when the dialog is
        // shown again.
        m_columnsFitted = true;
        FitColumns();
    }
}

void CPropertyListDialog::Hover(QPoint point)
{
    // The call was posted, so the row may be gone by now; that ends the edit like a press on no
    // row.
    const int row = m_list->indexAt(QPoint(1, point.y())).row();
    if (row < 0) {
        EndEdit();
        return;
    }
    if (row == m_editRow)
        return;
    EndEdit();
    StartEdit(row, point);
}

QString CPropertyListDialog::ValueAt(int row) const
{
    // For the row being edited, m_values lags behind the field until EndEdit.
    return row == m_editRow ? m_edit->text() : m_values[std::size_t(row)];
}

void CPropertyListDialog::SetValueAt(int row, const QString& text)
{
    m_values[std::size_t(row)] = text;
    m_list->topLevelItem(row)->setText(1, text);
    // Without this, EndEdit would write the field's old text over the new value.
    if (row == m_editRow)
        m_edit->setText(text);
}

int CPropertyListDialog::SelectedRow() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void CPropertyListDialog::SelectRow(int row)
{
    if (row < 0 || row >= RowCount()) {
        m_list->clearSelection();
        return;
    }
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    m_list->setCurrentItem(item);
    item->setSelected(true);
}

void CPropertyListDialog::AppendRow(Row row)
{
    m_values.push_back(row.value);
    new QTreeWidgetItem(m_list, { row.name, row.value });
    m_rows.push_back(std::move(row));
}

void CPropertyListDialog::RemoveRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    // EndEdit needs the row still in all three places, so it runs before the erasing. An edit
    // further down moves up with its row: removing row 2 turns an edited row 4 into 3.
    if (row == m_editRow)
        EndEdit();
    else if (m_editRow > row)
        --m_editRow;
    m_rows.erase(m_rows.begin() + row);
    m_values.erase(m_values.begin() + row);
    // Deleting the item moves the selection; the caller chooses the next one.
    const QSignalBlocker quiet(m_list);
    delete m_list->takeTopLevelItem(row);
    if (m_editRow >= 0)
        PlaceEditor();
}

void CPropertyListDialog::StartEdit(int row, QPoint point)
{
    m_editRow = row;
    SelectRow(row);
    m_edit->setText(m_values[std::size_t(row)]);
    m_edit->setModified(false);
    PlaceEditor();
    m_edit->show();
    m_edit->setFocus();
    // Needs the geometry that PlaceEditor set. A press on the value puts the cursor there; one on
    // the name falls outside the field and selects the whole text.
    const QPoint inEdit = m_edit->mapFrom(m_list->viewport(), point);
    if (m_edit->rect().contains(inEdit))
        m_edit->setCursorPosition(m_edit->cursorPositionAt(inEdit));
    else
        m_edit->selectAll();
    OnEditRowChanged();
}

void CPropertyListDialog::PlaceEditor()
{
    const Row& row = m_rows[std::size_t(m_editRow)];
    QRect cell = m_list->visualRect(m_list->model()->index(m_editRow, 1));
    cell.setRight(std::min(cell.right(), m_list->viewport()->width() - 1));
    // A row with both choices and an action gets the drop-down button.
    QToolButton* button = row.choices ? m_dropButton : row.action ? m_actionButton : nullptr;
    if (!button) {
        m_edit->setGeometry(cell);
        return;
    }
    const int buttonWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // For a cell from x 100 to 299 and a button 16 wide, the field ends at 281 and the button
    // covers 284 to 299, leaving two pixels between them.
    m_edit->setGeometry(cell.adjusted(0, 0, -(buttonWidth + 2), 0));
    button->setGeometry(cell.right() - buttonWidth + 1, cell.top(), buttonWidth, cell.height());
    button->show();
    button->raise();
}

void CPropertyListDialog::EndEdit()
{
    if (m_editRow < 0)
        return;
    const int row = m_editRow;
    // Cleared before the widgets hide, so a call that comes back here meanwhile returns at once.
    m_editRow = -1;
    m_values[std::size_t(row)] = m_edit->text();
    m_list->topLevelItem(row)->setText(1, m_edit->text());
    for (QWidget* shown :
        std::initializer_list<QWidget*> { m_edit, m_actionButton, m_dropButton, m_dropList })
        shown->hide();
    OnEditRowChanged();
}

void CPropertyListDialog::RunAction()
{
    if (m_editRow < 0 || !m_rows[std::size_t(m_editRow)].action)
        return;
    const Row& row = m_rows[std::size_t(m_editRow)];
    const ActionResult result = row.action(m_edit->text(), row.name.left(255));
    // An error closes the whole dialog and leaves its text in m_error. Otherwise a returned text
    // goes into the field only and reaches m_values through EndEdit.
    if (!result.error.isEmpty()) {
        m_error = result.error;
        reject();
        return;
    }
    if (result.text)
        m_edit->setText(*result.text);
}

void CPropertyListDialog::DropChoices()
{
    if (m_editRow < 0 || !m_rows[std::size_t(m_editRow)].choices)
        return;
    m_dropList->clear();
    // The choices are asked for anew on each drop. The list shows the text, while Picked uses the
    // value stored with it.
    for (const Choice& choice : m_rows[std::size_t(m_editRow)].choices()) {
        auto* item = new QListWidgetItem(choice.text, m_dropList);
        item->setData(Qt::UserRole, choice.value);
    }
    const QRect cell = m_list->visualRect(m_list->model()->index(m_editRow, 1));
    m_dropList->setGeometry(cell.left(), cell.bottom() + 1, cell.width(), cell.height() * 4);
    m_dropList->show();
    m_dropList->raise();
    m_dropList->setFocus();
}

void CPropertyListDialog::Picked()
{
    const QListWidgetItem* current = m_dropList->currentItem();
    const QString value = current ? current->data(Qt::UserRole).toString() : QString();
    // With no current row or an empty value the field keeps its text.
    if (!value.isEmpty())
        m_edit->setText(value);
    m_edit->setFocus();
}

void CPropertyListDialog::accept()
{
    m_resizer->SavePlacement(PlacementSection(m_caption));
    // Text still in the field must reach m_values before the dialog closes with OK.
    EndEdit();
    QDialog::accept();
}
