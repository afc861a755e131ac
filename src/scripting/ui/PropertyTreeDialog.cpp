/*
 * Shows items of a property tree as rows of a QTreeWidget and, on OK, writes back which rows are
 * open and reports the check states. The constructor picks the start, then Build walks a sibling
 * chain while BuildItem makes one row and calls Build for its children. Each built item is paired
 * with its row in m_shown, which stops loops during building and is the list accept goes through.
 * m_levelBit has to be set before building, because BuildItem reads it to open rows.
 */
#include "scripting/ui/PropertyTreeDialog.h"

#include "controls/DialogResizer.h"
#include "scripting/ui/PropertyTree.h"

#include <QDialogButtonBox>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Uses the caption as passed, not the title shown, so an empty caption gives plain
// "Dialog:PropertyTree".
QString PlacementSection(const QString& caption)
{
    return u"Dialog:PropertyTree"_s + caption;
}

// The top row gets no data under this role and so reads as 0, which is neither checkable nor a
// radio button.
constexpr int KindRole = Qt::UserRole;

bool IsCheckable(int kind)
{
    return kind == CXPropertyTreeItem::CheckBox || kind == CXPropertyTreeItem::RadioButton;
}

} // namespace

CPropertyTreeDialog::CPropertyTreeDialog(QWidget* owner, const QString& caption, const QString& text,
    CXPropertyTree& tree, const QString& startKeypath, Report report)
    : QDialog(owner)
    , m_caption(caption)
    , m_tree(tree)
    , m_report(std::move(report))
    , m_view(new QTreeWidget(this))
    , m_resizer(new CDialogResizer(*this, CDialogResizer::NoGripper))
{
    setObjectName(u"PropertyTree"_s);
    setWindowTitle(caption.isEmpty() ? u"Properties"_s : caption);
    m_view->setObjectName(u"OptionTree"_s);
    m_view->setHeaderHidden(true);
    m_view->setColumnCount(1);
    auto* root = new QTreeWidgetItem(m_view, { caption });
    root->setToolTip(0, text);
    root->setExpanded(true);
    // The whole tree keeps level bit 1. A start of "a" has no slash and gets 1 << 1 = 2; "a/b" has
    // one and gets 1 << 2 = 4.
    if (startKeypath.isEmpty()) {
        if (const DispatchRef<CXPropertyTreeItem> top = tree.Item(CXPropertyTree::RootKey.toString()))
            Build(root, top->GetChildKeypath());
    } else {
        // Each level of the start item has a bit of its own: one more per keypath part.
        m_levelBit = 1u << (startKeypath.count(u'/') + 1);
        if (const DispatchRef<CXPropertyTreeItem> start = tree.Item(startKeypath))
            BuildItem(root, start);
    }
    // Connected after the rows are built, so setting the stored check states does not run
    // RadioChanged.
    connect(m_view, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row) { RadioChanged(row); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(buttons);
    resize(380, 420);
    m_resizer->Initialize();
    m_resizer->LoadPlacement(PlacementSection(m_caption));
}

CPropertyTreeDialog::~CPropertyTreeDialog() = default;

void CPropertyTreeDialog::Build(QTreeWidgetItem* parent, const QString& firstKeypath)
{
    // A missing child or sibling ends its chain; a chain that loops back
    // stops at an item already shown.
    for (DispatchRef<CXPropertyTreeItem> item = m_tree.Item(firstKeypath); item;
         item = m_tree.Item(item->GetNextKeypath())) {
        if (!BuildItem(parent, item))
            return;
    }
}

bool CPropertyTreeDialog::BuildItem(QTreeWidgetItem* parent, const DispatchRef<CXPropertyTreeItem>& item)
{
    if (std::any_of(m_shown.begin(), m_shown.end(), [&](const Shown& shown) { return shown.item == item; }))
        return false;
    const int kind = item->ItemKind();
    auto* row = new QTreeWidgetItem(parent, { item->GetLabel() });
    row->setToolTip(0, item->GetInfo());
    row->setData(0, KindRole, kind);
    // A new QTreeWidgetItem is user-checkable by default, so the flag is cleared first and given
    // back to checkable kinds.
    row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
    if (IsCheckable(kind)) {
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, item->Checked() ? Qt::Checked : Qt::Unchecked);
    } else if (kind == CXPropertyTreeItem::Edit) {
        row->setFlags(row->flags() | Qt::ItemIsEditable);
    }
    // Recorded before the children are built, so a child chain that leads back to this item finds
    // it and stops instead of recursing forever.
    m_shown.push_back({ item, row });
    Build(row, item->GetChildKeypath());
    row->setExpanded((item->ExpansionBits() & m_levelBit) != 0);
    return true;
}

void CPropertyTreeDialog::RadioChanged(QTreeWidgetItem* changed)
{
    if (changed->data(0, KindRole).toInt() != CXPropertyTreeItem::RadioButton
        || changed->checkState(0) != Qt::Checked)
        return;
    // One radio button of a parent is checked at a time.
    const QSignalBlocker blocker(m_view);
    // The group is the radio rows directly under one parent, even with other kinds between them.
    // Signals are blocked, so the unchecking sends no further itemChanged.
    QTreeWidgetItem* parent = changed->parent();
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        QTreeWidgetItem* sibling = parent->child(i);
        if (sibling != changed && sibling->data(0, KindRole).toInt() == CXPropertyTreeItem::RadioButton)
            sibling->setCheckState(0, Qt::Unchecked);
    }
}

// Changes this view's bit alone: with level bit 4, closing a row turns 0xFFFFFFFF into 0xFFFFFFFB
// and other views keep theirs. Reports come in build order, a parent before its children, and
// unchecked items are reported too.
void CPropertyTreeDialog::accept()
{
    for (const Shown& shown : m_shown) {
        const std::uint32_t bits = shown.item->ExpansionBits();
        shown.item->SetExpansionBits(shown.row->isExpanded() ? bits | m_levelBit : bits & ~m_levelBit);
        if (m_report && IsCheckable(shown.row->data(0, KindRole).toInt()))
            m_report(shown.item->GetLabel(), shown.row->checkState(0) == Qt::Checked);
    }
    m_resizer->SavePlacement(PlacementSection(m_caption));
    QDialog::accept();
}
