#pragma once

#include "workspace/tree/TreeTarget.h"

#include <QIcon>
#include <QTreeWidgetItem>
#include <cstddef>
#include <memory>

class CItemSlots;

// A tree item of the workspace trees and the record it stands for; the
// record goes with the item. The label and the picture are held as members
// instead of the item's list of role values, which costs several
// allocations per item: a tab of 10^5 files makes its items noticeably
// faster and smaller so. The items live in slots of their own, which also
// tell which handles still name an item. User-interface thread.
class CRecordItem final : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    // Never destroyed: the toolkit may delete items until the very end.
    static CItemSlots& Slots();
    static void* operator new(std::size_t bytes);
    static void operator delete(void* item) noexcept;

    CRecordItem(std::shared_ptr<CTreeItemRecord> record, QString label, QIcon icon);
    const std::shared_ptr<CTreeItemRecord>& Record() const noexcept { return m_record; }

    // Whether the item shows its record, label and picture and nothing else
    // of its own (no children, no children button), so what it shows may
    // move to another such item.
    bool ShowsOnlyItsRecord() const noexcept;
    // Shows what `other` showed; `other` shows nothing until it is given
    // something. Neither tells the view: the caller has it painted again.
    void TakeShown(CRecordItem& other) noexcept;
    void Show(std::shared_ptr<CTreeItemRecord> record, QString label, QIcon icon) noexcept;

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

private:
    std::shared_ptr<CTreeItemRecord> m_record;
    QString m_label;
    QIcon m_icon;
};
