/*
 * Lets the user divide items between two sorted lists and hands back the ids on both sides. The
 * constructor gives the items to m_dualList and then attaches the two list widgets and four
 * buttons to it. On OK, accept reads the ids back from the rows themselves, so the result is what
 * the lists show at that moment. Cancel collects no ids and saves no placement.
 */
#include "controls/DualListDialog.h"

#include "controls/DialogResizer.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Each caption has a section of its own, apart from those of the other dialogs.
QString PlacementSection(const QString& caption)
{
    return u"Dialog:DualList"_s + caption;
}

QListWidget* SortedList(QWidget* parent, const QString& name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    // With sorting on, QListWidget puts an inserted item at its sorted position, so ids read by
    // row come in text order and not in the order they were added.
    list->setSortingEnabled(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

// Relies on the id being in the Qt::UserRole data of the row; a row without a number there gives
// 0.
std::vector<CDualListHelper::Id> IdsInRowOrder(const QListWidget& list)
{
    std::vector<CDualListHelper::Id> ids;
    for (int row = 0; row < list.count(); ++row)
        ids.push_back(list.item(row)->data(Qt::UserRole).toUInt());
    return ids;
}

} // namespace

CDualListDialog::CDualListDialog(
    QWidget* owner, const Labels& labels, const std::vector<Item>& available, const std::vector<Item>& chosen)
    : QDialog(owner)
    , m_caption(labels.caption)
    , m_availableList(SortedList(this, u"Available"_s))
    , m_chosenList(SortedList(this, u"Chosen"_s))
    , m_resizer(new CDialogResizer(*this, CDialogResizer::NoGripper))
{
    setObjectName(u"DualList"_s);
    setWindowTitle(labels.caption.isEmpty() ? u"Move Items"_s : labels.caption);
    for (const Item& item : available)
        m_dualList.AddAvailable(item.id, item.text);
    for (const Item& item : chosen)
        m_dualList.AddChosen(item.id, item.text);

    auto* add = new QPushButton(u"Add >>"_s, this);
    auto* addAll = new QPushButton(u"Add All"_s, this);
    auto* remove = new QPushButton(u"<< Remove"_s, this);
    auto* removeAll = new QPushButton(u"Remove All"_s, this);
    add->setObjectName(u"Add"_s);
    addAll->setObjectName(u"AddAll"_s);
    remove->setObjectName(u"Remove"_s);
    removeAll->setObjectName(u"RemoveAll"_s);
    // Made without a parent: addLayout passes it to the grid, and the grid goes to the dialog's
    // layout, which then owns both.
    auto* middle = new QVBoxLayout;
    for (QPushButton* button : { add, addAll, remove, removeAll })
        middle->addWidget(button);
    middle->addStretch(1);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(labels.available, this), 0, 0);
    grid->addWidget(new QLabel(labels.chosen, this), 0, 2);
    grid->addWidget(m_availableList, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(m_chosenList, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(new QLabel(labels.text, this));
    layout->addWidget(buttons);

    // The last two button places stay empty because this dialog offers just four.
    m_dualList.Attach(m_availableList, m_chosenList, { add, addAll, remove, removeAll, nullptr, nullptr });
    resize(460, 320);
    // Comes after resize so that 460 by 320 becomes the smallest size. No control is registered
    // with the resizer, so the Qt layout alone arranges them.
    m_resizer->Initialize();
    m_resizer->LoadPlacement(PlacementSection(m_caption));
}

CDualListDialog::~CDualListDialog() = default;

void CDualListDialog::accept()
{
    m_resizer->SavePlacement(PlacementSection(m_caption));
    // Copied into members so that the ids no longer depend on the list widgets once the dialog has
    // closed.
    m_availableIds = IdsInRowOrder(*m_availableList);
    m_chosenIds = IdsInRowOrder(*m_chosenList);
    QDialog::accept();
}
