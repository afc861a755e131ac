/*
 * Lets a parse script add outline nodes to a tree through a builder it shares with the tree's
 * side, and open the parsed file in an editor. The script never sees tree handles: nodes are
 * numbered by their place in m_items, and those numbers come back as parents of later nodes. Both
 * add members end in Add, which does nothing once the link has no builder. The editor is opened on
 * first request and kept for later ones.
 */
#include "scripting/objects/documents/ContainerView.h"

#include "base/DocumentRequestRecords.h"
#include "base/ScriptArguments.h"
#include "platform/MessageHub.h"
#include "scripting/objects/documents/File.h"
#include "scripting/objects/editor/Editor.h"
#include "workspace/classview/ClassTreeBuilder.h"

using namespace platform;

const RuntimeClass CXContainerView::classCXContainerView { "CXContainerView", 1,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXContainerView> };
static const RegisterRuntimeClass registerContainerView(CXContainerView::classCXContainerView);

const MemberTable& CXContainerView::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXContainerView::GetType>(u"type"),
        Method<&CXContainerView::GetEditor>(u"getEditor"),
        Method<&CXContainerView::AddItem>(u"addItem"),
        Method<&CXContainerView::GetLabel>(u"getLabel"),
        Method<&CXContainerView::GetParentItem>(u"getParentItem"),
        Method<&CXContainerView::GetNextItem>(u"getNextItem"),
        Method<&CXContainerView::GetFirstChildItem>(u"getFirstChildItem"),
        Method<&CXContainerView::GetLastItem>(u"getLastItem"),
        Method<&CXContainerView::GetEditorLineNumber>(u"getEditorLineNumber"),
        Method<&CXContainerView::AddItemSpecial>(u"addItemSpecial"),
    };
    return table;
}

CXContainerView::CXContainerView(std::shared_ptr<CClassOutlineLink> link)
    : m_link(std::move(link))
{
}

CXContainerView::CXContainerView() = default;
CXContainerView::~CXContainerView() = default;

// The script counts lines from 0, the tree from 1.
Variant CXContainerView::AddItem(QString label, std::int32_t number, Variant parent, Variant image)
{
    return Add(label, number + 1, parent, image);
}

Variant CXContainerView::AddItemSpecial(QString label, std::int32_t number, Variant parent, Variant image)
{
    return Add(label, number, parent, image);
}

Variant CXContainerView::Add(const QString& label, int line, const Variant& parent, const Variant& image)
{
    // The atomic pointer is loaded once, so the test and the call below use the same value.
    // Without a builder or a file node the script gets an empty value, not 0.
    IClassOutlineBuilder* builder = m_link ? m_link->builder.load() : nullptr;
    if (!builder || m_link->parent == NoTreeItem)
        return {};
    // Only a node this object added may be a parent: a number the script
    // made up never reaches the tree.
    const int parentNumber = parent.IsMissing() ? 0 : VariantToInt(parent, 0);
    // With three nodes added, parent 2 selects m_items[1], while 0, -1 and 4 all fall back to the
    // file's node. The test for a positive number must come before the cast to an unsigned size,
    // which would turn -1 into a huge value.
    const TreeItemHandle parentItem = parentNumber > 0 && std::size_t(parentNumber) <= m_items.size()
        ? m_items[std::size_t(parentNumber) - 1]
        : m_link->parent;
    const int picture = image.IsMissing() ? 0 : VariantToInt(image, 0);
    const TreeItemHandle item = builder->AddLeafNode(parentItem, line, picture, label, QString());
    // 0 is never the number of a node, so a script that passes it back as a parent reaches the
    // file's node.
    if (item == NoTreeItem)
        return std::int32_t { 0 };
    // The builder may answer with a node it gave before. Returning its first number keeps one
    // number per node and m_items free of duplicates. Entries are never removed or moved, so
    // numbers already handed out stay right.
    const auto known = std::find(m_items.begin(), m_items.end(), item);
    if (known != m_items.end())
        return std::int32_t(known - m_items.begin() + 1);
    m_items.push_back(item);
    return std::int32_t(m_items.size());
}

// The file opens in an editor once; later calls hand out the same editor,
// bound again when its window was closed meanwhile.
Variant CXContainerView::GetEditor()
{
    if (!m_link)
        return {};
    if (!m_editor) {
        // When no editor comes back, m_editor stays null, the script gets an empty value, and the
        // next call tries to open the file again.
        const Variant editor = OpenFileInEditor(m_link->path, COpenOptions {});
        m_editor = DispatchRef<CXEditor>(VariantToObjectOf<CXEditor>(editor, CXEditor::classCXEditor));
    } else if (!m_editor->IsBound()) {
        m_editor->Open();
    }
    return m_editor ? Variant(DispatchPtr(m_editor)) : Variant();
}
