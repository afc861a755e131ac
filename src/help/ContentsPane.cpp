/*
 * Shows the contents of the loaded index files as a tree that is filled one level at a time.
 * FillContents makes a top item for each file; ExpandItem makes an item's children once, either
 * when the tree reports an expansion or when ItemByPath walks through it. Items carry raw node
 * pointers and a file number in their data roles, so the index given to FillContents has to
 * outlive them. Opening a page collects its target into a list, runs the target-list script on it
 * and hands the result to the favorites history.
 */
#include "help/ContentsPane.h"

#include "controls/PanelColors.h"
#include "help/FavoritesPane.h"
#include "help/HelpIndex.h"
#include "help/HelpTargets.h"
#include "scripting/objects/values/List.h"
#include "stores/IndexFile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using platform::DispatchRef;

namespace {

// What each item keeps: the node it stands for (a list for an index or a
// book, the "Items" pair for a page; null for neither), its index file's
// number, and whether its children were made.
constexpr int NodeRole = Qt::UserRole;
// Counted from 1, as the index counts its files; an item without this role reads as 0 and fails
// the range checks.
constexpr int FileRole = Qt::UserRole + 1;
constexpr int FilledRole = Qt::UserRole + 2;
// True for pages only; OpenItem turns down every other item.
constexpr int PageRole = Qt::UserRole + 3;

// The address is kept as a plain integer and owns nothing; an item without the role gives null.
CIndexNode* NodeOf(const QTreeWidgetItem* item)
{
    return reinterpret_cast<CIndexNode*>(item->data(0, NodeRole).value<quintptr>());
}

QTreeWidgetItem* MakeItem(const QString& text, CIndexNode* node, int fileNumber, bool isPage)
{
    auto* item = new QTreeWidgetItem({ text });
    item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    item->setData(0, FileRole, fileNumber);
    item->setData(0, PageRole, isPage);
    // A book shows the indicator before it has children, as otherwise the user could not expand it
    // and so have it filled. ExpandItem takes the indicator away if nothing was made.
    item->setChildIndicatorPolicy(
        isPage ? QTreeWidgetItem::DontShowIndicator : QTreeWidgetItem::ShowIndicator);
    return item;
}

// A child of a contents list: a book (a pair of label and list) or a page (an
// item number); other elements give none.
QTreeWidgetItem* MakeChild(CIndexFile& file, CIndexNode* element, int fileNumber)
{
    if (!element)
        return nullptr;
    if (element->GetKind() == IndexKind::Pair) {
        auto* pair = static_cast<CIndexPairNode*>(element);
        const CIndexNode* label = file.ResolveNode(pair->First());
        if (!label || label->GetKind() != IndexKind::String)
            return nullptr;
        // A book whose second half is no list still gets its item, with a null node, and turns out
        // empty when expanded.
        CIndexNode* children = file.ResolveNode(pair->Second());
        const bool isList = children && children->GetKind() == IndexKind::List;
        return MakeItem(ExpandIndexLabel(static_cast<const CIndexStringNode*>(label)->Text(), file, false),
            isList ? children : nullptr, fileNumber, false);
    }
    if (element->GetKind() != IndexKind::Int)
        return nullptr;
    CIndexNode* items = file.GetProperty(u"Items"_s);
    const std::int32_t number = static_cast<const CIndexIntNode*>(element)->Value();
    // The number is an index from 0 into "Items": with 5 elements, 4 is the last that gives a
    // page. The test for negatives comes before the cast to an unsigned type, which would turn
    // them into huge values.
    if (!items || items->GetKind() != IndexKind::Array || number < 0
        || std::size_t(number) >= static_cast<CIndexSequenceNode*>(items)->Elements().size())
        return nullptr;
    CIndexNode* item
        = file.ResolveNode(static_cast<CIndexSequenceNode*>(items)->Elements()[std::size_t(number)].get());
    if (!item || item->GetKind() != IndexKind::Pair)
        return nullptr;
    const CIndexNode* label = file.ResolveNode(static_cast<CIndexPairNode*>(item)->First());
    if (!label || label->GetKind() != IndexKind::String)
        return nullptr;
    // A page keeps the whole pair as its node, not just the second half as a book does, because
    // OpenItem passes it to AddItemTarget.
    return MakeItem(ExpandIndexLabel(static_cast<const CIndexStringNode*>(label)->Text(), file, false), item,
        fileNumber, true);
}

// Enter and Alt+click open the current item as a double-click does.
class CContentsTree final : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // Has to be set before the tree gets input, since calling an empty std::function throws; the
    // pane's constructor does so.
    std::function<void(QTreeWidgetItem*)> open;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem())
            open(currentItem());
        else
            QTreeWidget::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // The base class goes first so that the clicked item is already the current one when it is
        // opened.
        QTreeWidget::mousePressEvent(event);
        if ((QApplication::keyboardModifiers() & Qt::AltModifier) && currentItem())
            open(currentItem());
    }
};

} // namespace

CInfoTabContentsPane::CInfoTabContentsPane(QWidget* parent)
    : QWidget(parent)
    , m_tree(new CContentsTree(this))
{
    setObjectName(u"ContentsTab"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_tree->setHeaderHidden(true);
    // Does not clash with the double-click handler below: books expand and OpenItem ignores them.
    m_tree->setExpandsOnDoubleClick(true);
    UsePanelColors(*m_tree);
    // Stands in until FillContents clears it. It has no roles, and with m_index still null neither
    // expanding nor opening does anything.
    m_tree->addTopLevelItem(new QTreeWidgetItem({ u"Preparing Content..."_s }));
    setFocusProxy(m_tree);
    static_cast<CContentsTree*>(m_tree)->open = [this](QTreeWidgetItem* item) { OpenItem(item); };
    connect(m_tree, &QTreeWidget::itemExpanded, this, &CInfoTabContentsPane::ExpandItem);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OpenItem(item); });
}

void CInfoTabContentsPane::FillContents(const CHelpIndex& index)
{
    // Only the address is kept, and m_index being set is what lets ExpandItem and OpenItem work.
    m_index = &index;
    m_tree->clear();
    for (std::int32_t fileNumber = 1; fileNumber <= index.FileCount(); ++fileNumber) {
        CIndexFile& file = index.Entry(fileNumber).File();
        CIndexNode* content = file.ResolveNode(file.GetProperty(u"Content"_s));
        const bool isList = content && content->GetKind() == IndexKind::List;
        // A file without a contents list is listed too, with a null node, so top items stay in
        // step with file numbers.
        m_tree->addTopLevelItem(MakeItem(file.title, isList ? content : nullptr, fileNumber, false));
    }
}

void CInfoTabContentsPane::ExpandItem(QTreeWidgetItem* item)
{
    if (!m_index || item->data(0, FilledRole).toBool())
        return;
    // Set before any child is made, so an item that yields none is not tried again.
    item->setData(0, FilledRole, true);
    const int fileNumber = item->data(0, FileRole).toInt();
    if (fileNumber < 1 || fileNumber > m_index->FileCount())
        return;
    CIndexFile& file = m_index->Entry(fileNumber).File();
    // A page's node is a pair, not a list, so it gets no children and a path leading beyond a page
    // finds nothing.
    if (CIndexNode* node = NodeOf(item); node && node->GetKind() == IndexKind::List) {
        for (const IndexNodePtr& element : static_cast<CIndexSequenceNode*>(node)->Elements()) {
            if (QTreeWidgetItem* child = MakeChild(file, file.ResolveNode(element.get()), fileNumber))
                item->addChild(child);
        }
    }
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

QTreeWidgetItem* CInfoTabContentsPane::ItemByPath(const QString& path)
{
    QTreeWidgetItem* item = nullptr;
    for (const QString& part : path.split(u'/')) {
        // Filled directly, without expanding the item on screen. For "Guide/Setup", "Guide" is
        // filled before "Setup" is looked up among its children; the last item found is not
        // filled.
        if (item)
            ExpandItem(item);
        const int count = item ? item->childCount() : m_tree->topLevelItemCount();
        QTreeWidgetItem* next = nullptr;
        // Stops at the first match, so of several siblings with the same label the topmost is
        // taken.
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem* candidate = item ? item->child(i) : m_tree->topLevelItem(i);
            if (candidate->text(0).compare(part, Qt::CaseInsensitive) == 0)
                next = candidate;
        }
        if (!next)
            return nullptr;
        item = next;
    }
    return item;
}

int CInfoTabContentsPane::SelectItemByPath(const QString& path)
{
    QTreeWidgetItem* item = ItemByPath(path);
    if (!item)
        return 0;
    // Scrolling to an item also expands its collapsed ancestors; these were filled during the
    // walk, so ExpandItem returns at once for them.
    m_tree->scrollToItem(item);
    m_tree->setCurrentItem(item);
    return 1;
}

int CInfoTabContentsPane::OpenItemByPath(const QString& path)
{
    QTreeWidgetItem* item = ItemByPath(path);
    if (!item)
        return 0;
    // Brings the item into view but leaves the current item and its own expansion alone.
    m_tree->scrollToItem(item);
    return 1;
}

int CInfoTabContentsPane::CloseItemByPath(const QString& path)
{
    QTreeWidgetItem* item = ItemByPath(path);
    if (!item)
        return 0;
    item->setExpanded(false);
    return 1;
}

bool CInfoTabContentsPane::OpenItem(QTreeWidgetItem* item)
{
    if (!m_index || !item || !item->data(0, PageRole).toBool())
        return false;
    const int fileNumber = item->data(0, FileRole).toInt();
    if (fileNumber < 1 || fileNumber > m_index->FileCount())
        return false;
    DispatchRef<CXList> targets(new CXList);
    // Without a target the script is not run and the history stays unchanged.
    if (!AddItemTarget(m_index->Entry(fileNumber).File(), NodeOf(item), *targets))
        return false;
    // The script's result, not the item, goes into the history; a result that is no association is
    // ignored there.
    AddToTargetHistory(RunTargetListScript(std::move(targets), item->text(0)));
    return true;
}
