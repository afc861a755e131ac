/*
 * Fills the debugger window's variable tree from a stack frame and passes the value controls'
 * signals to the item behind the current entry. FillFromFrame hands the frame's fields to
 * InsertFields, which refreshes the entry a field already has or makes a new one with an item for
 * its kind; expanding an entry asks its item to list the children. m_items leads from an entry to
 * its item and m_fieldItems from a field to its entry, so both have to follow changes to the tree.
 * For a refresh the order is NextEvent, refill, then DeleteStaleItems, which drops entries whose
 * serial is not the current one.
 */
#include "debuggers/msj/MSJVariableTree.h"

#include "debuggers/msj/MSJValueItems.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// A name's position is its type's code minus one, so the order must match VmPrimitiveType: "int"
// is at 5 and Int is 6.
constexpr std::array<QStringView, VmPrimitiveTypeCount> PrimitiveNames
    = { u"boolean", u"byte", u"char", u"double", u"float", u"int", u"long", u"short" };

// Every entry below the parent (the whole tree for none), children before
// their parent.
void CollectPostOrder(QTreeWidget& tree, QTreeWidgetItem* parent, std::vector<QTreeWidgetItem*>& entries)
{
    const int count = parent ? parent->childCount() : tree.topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* child = parent ? parent->child(i) : tree.topLevelItem(i);
        CollectPostOrder(tree, child, entries);
        entries.push_back(child);
    }
}

} // namespace

CMSJVariableTree::CMSJVariableTree(const CMSJValueControls& controls, QObject* parent)
    : QObject(parent)
    , m_controls(controls)
{
    QTreeWidget* tree = m_controls.tree;
    connect(tree, &QTreeWidget::itemSelectionChanged, this, &CMSJVariableTree::OnSelectionChanged);
    connect(tree, &QTreeWidget::itemExpanded, this, &CMSJVariableTree::OnExpanded);
    // The buttons and the box report clicked, which Qt emits for user actions but not for
    // setChecked, so code may set them freely. The spin's valueChanged also fires for setValue,
    // hence the signal blockers wherever the spin is set.
    connect(m_controls.chr, &QRadioButton::clicked, this, [this] { OnModeClicked(MSJDisplayMode::Chr); });
    connect(m_controls.dec, &QRadioButton::clicked, this, [this] { OnModeClicked(MSJDisplayMode::Dec); });
    connect(m_controls.hex, &QRadioButton::clicked, this, [this] { OnModeClicked(MSJDisplayMode::Hex); });
    connect(m_controls.multiple, &QCheckBox::clicked, this, &CMSJVariableTree::OnMultipleClicked);
    connect(m_controls.spin, &QSpinBox::valueChanged, this, &CMSJVariableTree::OnSpinMoved);
}

// Defined here because the header only forward declares CMSJValueItem, and destroying the
// unique_ptrs in m_items needs the complete type.
CMSJVariableTree::~CMSJVariableTree() = default;

CMSJValueItem* CMSJVariableTree::ItemOf(QTreeWidgetItem* entry) const
{
    const auto found = m_items.find(entry);
    return found == m_items.end() ? nullptr : found->second.get();
}

void CMSJVariableTree::DisableValueControlsWithoutSelection()
{
    if (!m_controls.tree->selectedItems().isEmpty())
        return;
    for (QWidget* control : std::initializer_list<QWidget*> { m_controls.chr, m_controls.dec, m_controls.hex,
             m_controls.multiple, m_controls.spin, m_controls.index })
        control->setEnabled(false);
}

VmPrimitiveType CMSJVariableTree::PrimitiveTypeCode(const VmFieldPtr& typeField)
{
    if (!typeField)
        return VmPrimitiveType::None;
    for (std::size_t i = 0; i < m_typeCache.size(); ++i) {
        // A name is compared only while the slot is empty; once filled, the slot matches by
        // pointer alone. The first field named "int" fills slot 5 and gives code 6, and later
        // lookups of that same field match by identity.
        if (!m_typeCache[i] && typeField->Name() == PrimitiveNames[i].toString())
            m_typeCache[i] = typeField;
        if (m_typeCache[i] == typeField)
            return VmPrimitiveType(i + 1);
    }
    return VmPrimitiveType::None;
}

void CMSJVariableTree::ResetTypeCache()
{
    m_typeCache = {};
}

void CMSJVariableTree::FillFromFrame(IVmStackFrame& frame)
{
    const std::shared_ptr<IVmContainerObject> methodObject = frame.MethodObject();
    // The cast of a null type gives null, so a frame without a method object, or one whose type
    // holds no fields, adds nothing to the tree.
    const auto method
        = std::dynamic_pointer_cast<IVmContainerField>(methodObject ? methodObject->Type() : nullptr);
    const std::shared_ptr<VmFieldEnumerator> fields
        = method ? method->Fields(VmFieldKind::FrameVariables, 0, QString()) : nullptr;
    if (fields)
        InsertFields(nullptr, *methodObject, *fields);
}

void CMSJVariableTree::InsertFields(
    QTreeWidgetItem* parent, IVmContainerObject& container, VmFieldEnumerator& fields)
{
    for (std::vector<VmFieldPtr> next = fields.Next(1); !next.empty(); next = fields.Next(1)) {
        const VmFieldPtr& field = next.front();
        // A field without a value is skipped even if it has an entry; that entry keeps its old
        // serial and goes with the next DeleteStaleItems.
        const VmObjectPtr object = field ? container.FieldObject(field) : nullptr;
        if (!object)
            continue;
        if (const auto known = m_fieldItems.find(field.get()); known != m_fieldItems.end()) {
            QTreeWidgetItem* entry = known->second.second;
            if (CMSJValueItem* item = ItemOf(entry)) {
                item->Update(m_eventSerial, object, *this, entry);
                // An expanded entry lists its children again so that they are refreshed by this
                // event too, instead of being left with an old serial.
                if (entry->isExpanded())
                    item->Expand(*this, entry);
            }
            continue;
        }
        auto* entry = new QTreeWidgetItem(QStringList(field->Name().value_or(QString())));
        if (parent)
            parent->addChild(entry);
        else
            m_controls.tree->addTopLevelItem(entry);
        // The map keeps the shared pointer beside the raw key, so the field stays alive and its
        // address cannot be reused by another field while it is mapped.
        m_fieldItems[field.get()] = { field, entry };
        const unsigned kind = field->Kind();
        std::unique_ptr<CMSJValueItem> item;
        if (kind & VmFieldKind::Primitive) {
            item = std::make_unique<CMSJPrimitiveItem>(m_eventSerial, object, field);
        } else if (kind & VmFieldKind::Object) {
            item = std::make_unique<CMSJObjectItem>(m_eventSerial, object, field);
        } else if (kind & VmFieldKind::Array) {
            item = std::make_unique<CMSJArrayItem>(m_eventSerial, object, field);
        }
        // Asked first: an array learns its element type and dimensions here,
        // which its label shows.
        if (item && item->HasChildren(*this))
            entry->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        if (auto* array = dynamic_cast<CMSJArrayItem*>(item.get())) {
            array->labelled = true;
            array->Label(entry);
        }
        if (item)
            m_items[entry] = std::move(item);
    }
}

void CMSJVariableTree::DeleteEntry(QTreeWidgetItem* entry)
{
    // Children go through DeleteEntry themselves: deleting the parent alone would free their tree
    // entries but leave their pointers as keys in m_items.
    while (entry->childCount() > 0)
        DeleteEntry(entry->child(entry->childCount() - 1));
    if (const auto found = m_items.find(entry); found != m_items.end()) {
        const VmFieldPtr field = found->second->Field();
        // Items without a field, such as an array's object elements, have no mapping to erase.
        if (const auto mapped = m_fieldItems.find(field.get()); field && mapped != m_fieldItems.end())
            m_fieldItems.erase(mapped);
        m_items.erase(found);
    }
    delete entry; // a tree entry is owned by its tree, which takes it out on deletion
}

void CMSJVariableTree::DeleteAllItems()
{
    SetValueText(u"<no item selected>"_s);
    while (m_controls.tree->topLevelItemCount() > 0)
        DeleteEntry(m_controls.tree->topLevelItem(m_controls.tree->topLevelItemCount() - 1));
    m_fieldItems.clear();
}

void CMSJVariableTree::DeleteStaleItems()
{
    std::vector<QTreeWidgetItem*> entries;
    // The list is taken before anything is deleted, as deletion shifts child indices. With
    // children first, deleting an entry frees only entries the loop has already passed.
    CollectPostOrder(*m_controls.tree, nullptr, entries);
    std::set<QTreeWidgetItem*> deleted;
    for (QTreeWidgetItem* entry : entries) {
        if (deleted.count(entry))
            continue;
        const CMSJValueItem* item = ItemOf(entry);
        // With the event serial at 5, an item still at 4 is stale, and so is an entry without an
        // item. A stale entry takes its whole subtree along, including refreshed children.
        if (item && item->serial == m_eventSerial)
            continue;
        std::vector<QTreeWidgetItem*> gone;
        CollectPostOrder(*m_controls.tree, entry, gone);
        deleted.insert(gone.begin(), gone.end());
        DeleteEntry(entry);
    }
}

void CMSJVariableTree::ShowSelected()
{
    QTreeWidgetItem* entry = m_controls.tree->currentItem();
    // The current entry can stay current after it is deselected, so both are checked before its
    // value is shown.
    if (CMSJValueItem* item = entry && entry->isSelected() ? ItemOf(entry) : nullptr)
        item->Show(*this);
}

void CMSJVariableTree::SetValueText(const QString& text)
{
    m_controls.value->setPlainText(text);
}

void CMSJVariableTree::SetModeButtons(bool chr, bool dec, bool hex, MSJDisplayMode checked)
{
    const std::array<std::pair<QRadioButton*, bool>, 3> buttons { { { m_controls.chr, chr },
        { m_controls.dec, dec }, { m_controls.hex, hex } } };
    const std::array<MSJDisplayMode, 3> modes { MSJDisplayMode::Chr, MSJDisplayMode::Dec,
        MSJDisplayMode::Hex };
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        QRadioButton* button = buttons[i].first;
        button->setEnabled(buttons[i].second);
        // An auto-exclusive radio button that is checked cannot be unchecked by setChecked(false).
        // Lifting exclusivity for the change lets a mode that matches no button, such as
        // NotChosen, leave all three unchecked.
        button->setAutoExclusive(false);
        button->setChecked(modes[i] == checked);
        button->setAutoExclusive(true);
    }
}

void CMSJVariableTree::SetMultipleBox(bool enabled, bool checked)
{
    m_controls.multiple->setEnabled(enabled);
    m_controls.multiple->setChecked(checked);
}

void CMSJVariableTree::SetIndexControls(bool enabled, const QString& text, int position)
{
    m_controls.index->setEnabled(enabled);
    m_controls.spin->setEnabled(enabled);
    m_controls.index->setText(text);
    const QSignalBlocker blocker(m_controls.spin);
    m_controls.spin->setValue(position);
    // Read back because the spin clamps to its range: with a maximum of 99, position 120 gives 99,
    // and the next step must be measured from there.
    m_spinPosition = m_controls.spin->value();
}

void CMSJVariableTree::OnSelectionChanged()
{
    m_controls.status->clear();
    ShowSelected();
}

void CMSJVariableTree::OnExpanded(QTreeWidgetItem* entry)
{
    m_controls.status->clear();
    if (CMSJValueItem* item = ItemOf(entry))
        item->Expand(*this, entry);
    // Children are made only on expansion, so the expand indicator may have promised some that the
    // item could not supply.
    if (entry->childCount() == 0)
        m_controls.status->setText(u"No values are available to expand this item."_s);
}

void CMSJVariableTree::OnModeClicked(MSJDisplayMode mode)
{
    QTreeWidgetItem* entry = m_controls.tree->currentItem();
    CMSJValueItem* item = entry ? ItemOf(entry) : nullptr;
    if (!item)
        return;
    // The mode is stored before Show runs, so the item writes its value in the newly chosen mode.
    item->SetDisplayMode(mode);
    SetModeButtons(
        m_controls.chr->isEnabled(), m_controls.dec->isEnabled(), m_controls.hex->isEnabled(), mode);
    item->Show(*this);
}

void CMSJVariableTree::OnMultipleClicked(bool on)
{
    QTreeWidgetItem* entry = m_controls.tree->currentItem();
    if (CMSJValueItem* item = entry ? ItemOf(entry) : nullptr)
        item->SetMultiple(on, *this);
}

void CMSJVariableTree::OnSpinMoved(int value)
{
    // The spin reports a step; where the index goes is the item's to say,
    // and its Show puts the spin there.
    const int delta = value - m_spinPosition;
    QTreeWidgetItem* entry = m_controls.tree->currentItem();
    CMSJValueItem* item = entry ? ItemOf(entry) : nullptr;
    // MoveIndex runs only if CanMoveIndex accepts the step. From 3 to 4 the delta is 1; if either
    // refuses, the spin returns to 3, with signals blocked so that this does not call the handler
    // again.
    if (!item || !item->CanMoveIndex(delta) || !item->MoveIndex(*this, delta, entry)) {
        const QSignalBlocker blocker(m_controls.spin);
        m_controls.spin->setValue(m_spinPosition);
    }
}
