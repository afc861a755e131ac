/*
 * Answers the view's questions about an item's text and picture from members of the item, and
 * leaves other columns and roles to QTreeWidgetItem. Memory for the items comes from one shared
 * slot pool, reached through the class's own new and delete.
 */
#include "workspace/tree/RecordItem.h"

#include "workspace/tree/ItemSlots.h"

CItemSlots& CRecordItem::Slots()
{
    // The slot size is settled on the first call; the class is final, so no larger derived object
    // can ask for a slot.
    static CItemSlots* const itemSlots = new CItemSlots(sizeof(CRecordItem));
    return *itemSlots;
}

void* CRecordItem::operator new(std::size_t bytes)
{
    Q_ASSERT(bytes == sizeof(CRecordItem));
    Q_UNUSED(bytes);
    return Slots().Allocate();
}

void CRecordItem::operator delete(void* item) noexcept
{
    Slots().Free(item);
}

CRecordItem::CRecordItem(std::shared_ptr<CTreeItemRecord> record, QString label, QIcon icon)
    : QTreeWidgetItem(Type)
    , m_record(std::move(record))
    , m_label(std::move(label))
    , m_icon(std::move(icon))
{
}

bool CRecordItem::ShowsOnlyItsRecord() const noexcept
{
    // An item forced to show its button fails this test even while it has no children.
    return childCount() == 0 && childIndicatorPolicy() == QTreeWidgetItem::DontShowIndicatorWhenChildless;
}

void CRecordItem::TakeShown(CRecordItem& other) noexcept
{
    m_record = std::move(other.m_record);
    m_label = std::move(other.m_label);
    m_icon = std::move(other.m_icon);
}

void CRecordItem::Show(std::shared_ptr<CTreeItemRecord> record, QString label, QIcon icon) noexcept
{
    m_record = std::move(record);
    m_label = std::move(label);
    m_icon = std::move(icon);
}

QVariant CRecordItem::data(int column, int role) const
{
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        return m_label;
    if (column == 0 && role == Qt::DecorationRole)
        return m_icon;
    return QTreeWidgetItem::data(column, role);
}

void CRecordItem::setData(int column, int role, const QVariant& value)
{
    // Both roles write the one label, and the change is announced here because the base class's
    // setData is bypassed.
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        m_label = value.toString();
        emitDataChanged();
    } else if (column == 0 && role == Qt::DecorationRole) {
        m_icon = value.value<QIcon>();
        emitDataChanged();
    } else {
        QTreeWidgetItem::setData(column, role, value);
    }
}
