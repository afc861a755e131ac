/*
 * Keeps a tree of items in a flat value table keyed by keypath. Links are keypath strings too: a
 * parent names its first child, and a child names its next sibling. The script's add members go
 * through AddItem, which finds the parent and appends to its chain, while Remove closes the gap
 * and uses RemoveChain for the descendants. The table is the tree's own or belongs to a map file,
 * which is marked modified and notified after a change. Relinking is serialized by one mutex
 * shared by all trees, and an item's fields by a mutex of its own.
 */
#include "scripting/ui/PropertyTree.h"

#include "base/ScriptArguments.h"
#include "base/ValueTable.h"
#include "platform/Archive.h"
#include "stores/MapFile.h"

using namespace Qt::StringLiterals;
using namespace platform;

// Items have a schema number because they can be written to an archive; the tree itself cannot,
// and its contents persist as the items in the table.
const RuntimeClass CXPropertyTreeItem::classCXPropertyTreeItem { "CXPropertyTreeItem", 1,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXPropertyTreeItem> };
const RuntimeClass CXPropertyTree::classCXPropertyTree { "CXPropertyTree", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXPropertyTree> };
static const RegisterRuntimeClass registerPropertyTreeItem(CXPropertyTreeItem::classCXPropertyTreeItem);
static const RegisterRuntimeClass registerPropertyTree(CXPropertyTree::classCXPropertyTree);

namespace {

// Links between items change under this lock, so that two trees over one
// map file, or two threads, never interleave a chain's relinking. Notify
// scripts run outside it.
std::mutex& LinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Gives an empty reference for a missing entry, so callers test one thing whether a lookup failed
// or a chain ended.
DispatchRef<CXPropertyTreeItem> ItemOf(const std::optional<Variant>& value)
{
    if (!value)
        return {};
    return DispatchRef<CXPropertyTreeItem>(
        VariantToObjectOf<CXPropertyTreeItem>(*value, CXPropertyTreeItem::classCXPropertyTreeItem));
}

// An empty reference becomes an empty Variant, which is what a script receives for an unknown
// keypath.
Variant ItemValue(const DispatchRef<CXPropertyTreeItem>& item)
{
    return item ? Variant(DispatchPtr(item)) : Variant();
}

} // namespace

// ---- items ----

CXPropertyTreeItem::CXPropertyTreeItem(
    Kind kind, const QString& keypath, const QString& label, const QString& info)
    : m_kind(kind)
    , m_keypath(keypath)
    , m_label(label)
    , m_info(info)
{
}

const MemberTable& CXPropertyTreeItem::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXPropertyTreeItem::GetLabel, &CXPropertyTreeItem::SetLabel>(u"label"),
        Property<&CXPropertyTreeItem::GetInfo, &CXPropertyTreeItem::SetInfo>(u"info"),
        ReadOnlyProperty<&CXPropertyTreeItem::GetKeypath>(u"keypath"),
        ReadOnlyProperty<&CXPropertyTreeItem::GetNextKeypath>(u"nextKeypath"),
        ReadOnlyProperty<&CXPropertyTreeItem::GetChildKeypath>(u"childKeypath"),
    };
    return table;
}

// Reading must follow the writing order exactly: five strings, one byte for the kind, then the
// expansion bits as a double word. A field added or moved on one side has to change on the other
// as well.
void CXPropertyTreeItem::Serialize(Archive& archive)
{
    std::lock_guard lock(m_mutex);
    if (archive.IsStoring()) {
        for (const QString* text : { &m_keypath, &m_nextKeypath, &m_childKeypath, &m_label, &m_info })
            archive.WriteString(*text);
        archive.WriteByte(m_kind);
        archive.WriteDword(m_expansionBits);
        return;
    }
    for (QString* text : { &m_keypath, &m_nextKeypath, &m_childKeypath, &m_label, &m_info })
        *text = archive.ReadString();
    m_kind = Kind(archive.ReadByte());
    m_expansionBits = archive.ReadDword();
    // The checked state is not part of the archive, so a loaded item starts unchecked.
    m_checked = false;
}

// The text is returned as a copy taken under the item's lock, so a setter on another thread cannot
// change it halfway through.
QString CXPropertyTreeItem::GetLabel() const
{
    std::lock_guard lock(m_mutex);
    return m_label;
}

void CXPropertyTreeItem::SetLabel(QString label)
{
    std::lock_guard lock(m_mutex);
    m_label = std::move(label);
}

QString CXPropertyTreeItem::GetInfo() const
{
    std::lock_guard lock(m_mutex);
    return m_info;
}

void CXPropertyTreeItem::SetInfo(QString info)
{
    std::lock_guard lock(m_mutex);
    m_info = std::move(info);
}

QString CXPropertyTreeItem::GetKeypath() const
{
    std::lock_guard lock(m_mutex);
    return m_keypath;
}

QString CXPropertyTreeItem::GetNextKeypath() const
{
    std::lock_guard lock(m_mutex);
    return m_nextKeypath;
}

QString CXPropertyTreeItem::GetChildKeypath() const
{
    std::lock_guard lock(m_mutex);
    return m_childKeypath;
}

CXPropertyTreeItem::Kind CXPropertyTreeItem::ItemKind() const
{
    std::lock_guard lock(m_mutex);
    return m_kind;
}

bool CXPropertyTreeItem::Checked() const
{
    std::lock_guard lock(m_mutex);
    return m_checked;
}

void CXPropertyTreeItem::SetChecked(bool checked)
{
    std::lock_guard lock(m_mutex);
    m_checked = checked;
}

void CXPropertyTreeItem::SetNextKeypath(const QString& keypath)
{
    std::lock_guard lock(m_mutex);
    m_nextKeypath = keypath;
}

void CXPropertyTreeItem::SetChildKeypath(const QString& keypath)
{
    std::lock_guard lock(m_mutex);
    m_childKeypath = keypath;
}

std::uint32_t CXPropertyTreeItem::ExpansionBits() const
{
    std::lock_guard lock(m_mutex);
    return m_expansionBits;
}

void CXPropertyTreeItem::SetExpansionBits(std::uint32_t bits)
{
    std::lock_guard lock(m_mutex);
    m_expansionBits = bits;
}

// ---- the tree ----

CXPropertyTree::CXPropertyTree()
    : m_ownValues(std::make_shared<CValueTable>())
    , m_values(m_ownValues.get())
{
}

CXPropertyTree::~CXPropertyTree() = default;

// Switches the table the tree works on; items in the old table are not carried over. m_values is a
// plain pointer, kept valid by whichever owner is set, m_mapFile or m_ownValues, so it has to be
// moved together with them. A null file gives the tree a new, empty table of its own.
void CXPropertyTree::AttachValues(std::shared_ptr<CMapFile> mapFile)
{
    m_mapFile = std::move(mapFile);
    if (m_mapFile) {
        m_ownValues.reset();
        m_values = &m_mapFile->Table();
    } else {
        m_ownValues = std::make_shared<CValueTable>();
        m_values = m_ownValues.get();
    }
}

const MemberTable& CXPropertyTree::DispatchMembers() const
{
    static const MemberTable table {
        Method<&CXPropertyTree::GetValue>(u"getValue"),
        Method<&CXPropertyTree::GetItem>(u"getItem"),
        Method<&CXPropertyTree::Notify>(u"notify"),
        Method<&CXPropertyTree::AddLabelItem>(u"addLabelItem"),
        Method<&CXPropertyTree::RemoveAll>(u"removeAll"),
        Method<&CXPropertyTree::Remove>(u"remove"),
        Method<&CXPropertyTree::AddRadioGroupItem>(u"addRadioGroupItem"),
        Method<&CXPropertyTree::AddRadioButtonItem>(u"addRadioButtonItem"),
        Method<&CXPropertyTree::AddCheckboxItem>(u"addCheckboxItem"),
    };
    return table;
}

DispatchRef<CXPropertyTreeItem> CXPropertyTree::Item(const QString& keypath) const
{
    return ItemOf(m_values->Lookup(keypath));
}

Variant CXPropertyTree::GetItem(QString keypath)
{
    return ItemValue(Item(keypath));
}

Variant CXPropertyTree::GetValue(QString keypath)
{
    // What an item stands for: the state of a check box or radio button, the
    // text of any other item.
    const DispatchRef<CXPropertyTreeItem> item = Item(keypath);
    if (!item)
        return {};
    const CXPropertyTreeItem::Kind kind = item->ItemKind();
    if (kind == CXPropertyTreeItem::CheckBox || kind == CXPropertyTreeItem::RadioButton)
        return Variant(item->Checked());
    return Variant(item->GetLabel());
}

// Cuts the keypath at its last slash, so "a/b/c" has the parent "a/b", which must already exist or
// a script error is thrown. A keypath without a slash belongs to the root item, which is made and
// stored on first need. Because it may add to the table, AddItem and Remove call it with the link
// mutex held.
DispatchRef<CXPropertyTreeItem> CXPropertyTree::ParentItem(const QString& keypath)
{
    const qsizetype slash = keypath.lastIndexOf(u'/');
    if (slash >= 0) {
        const QString parentKeypath = keypath.left(slash);
        DispatchRef<CXPropertyTreeItem> parent = parentKeypath.isEmpty() ? nullptr : Item(parentKeypath);
        if (!parent)
            ThrowScriptError(u"The parent keypath \""_s + parentKeypath + u"\" for the child keypath \""_s
                + keypath
                + u"\" does not exist. The parent keypath must be defined before you can insert a child "
                  "item into the PropertyTree."_s);
        return parent;
    }
    if (DispatchRef<CXPropertyTreeItem> root = Item(RootKey.toString()))
        return root;
    DispatchRef<CXPropertyTreeItem> root(
        new CXPropertyTreeItem(CXPropertyTreeItem::Root, RootKey.toString(), QString(), QString()));
    m_values->Add(RootKey.toString(), ItemValue(root));
    return root;
}

// Adding a keypath that exists creates nothing: a check box or radio button request updates the
// checked state, the old label and info stay, and the script gets an empty value with no
// notification. For a new keypath the parent is resolved first, so a missing parent throws before
// any link or entry has changed.
Variant CXPropertyTree::AddItem(CXPropertyTreeItem::Kind kind, const QString& keypath, const QString& label,
    const QString& info, bool checked)
{
    DispatchRef<CXPropertyTreeItem> item;
    {
        std::lock_guard lock(LinkMutex());
        if (const DispatchRef<CXPropertyTreeItem> existing = Item(keypath)) {
            if (kind == CXPropertyTreeItem::CheckBox || kind == CXPropertyTreeItem::RadioButton)
                existing->SetChecked(checked);
            return {};
        }
        const DispatchRef<CXPropertyTreeItem> parent = ParentItem(keypath);
        item = DispatchRef<CXPropertyTreeItem>(new CXPropertyTreeItem(kind, keypath, label, info));
        item->SetChecked(checked);
        // The new item goes at the end of its parent's chain of children.
        DispatchRef<CXPropertyTreeItem> last;
        // The table's count bounds the walk, since a chain cannot hold more distinct items than
        // the table; links that loop in a damaged file therefore end it. With children "a/b" and
        // "a/c", adding "a/d" stops at "a/c" and sets its next link to "a/d". If a link names a
        // missing item, the last reachable one is relinked to the new item.
        int steps = m_values->Count();
        for (DispatchRef<CXPropertyTreeItem> each = Item(parent->GetChildKeypath()); each && steps-- > 0;
             each = Item(each->GetNextKeypath()))
            last = each;
        if (last)
            last->SetNextKeypath(keypath);
        else
            parent->SetChildKeypath(keypath);
        m_values->Add(keypath, ItemValue(item));
    }
    Changed();
    return ItemValue(item);
}

Variant CXPropertyTree::AddLabelItem(QString keypath, QString label, QString info, Variant, Variant)
{
    return AddItem(CXPropertyTreeItem::Label, keypath, label, info, false);
}

Variant CXPropertyTree::AddRadioGroupItem(QString keypath, QString label, QString info, Variant)
{
    return AddItem(CXPropertyTreeItem::RadioGroup, keypath, label, info, false);
}

Variant CXPropertyTree::AddRadioButtonItem(
    QString keypath, QString label, QString info, bool checked, Variant, Variant)
{
    return AddItem(CXPropertyTreeItem::RadioButton, keypath, label, info, checked);
}

Variant CXPropertyTree::AddCheckboxItem(
    QString keypath, QString label, QString info, bool checked, Variant, Variant)
{
    return AddItem(CXPropertyTreeItem::CheckBox, keypath, label, info, checked);
}

// Removes the item at the keypath, the siblings after it and all their descendants. Siblings are
// handled by the loop and children by recursion, so the call depth follows the depth of the tree,
// not the length of a chain. The caller holds the link mutex.
void CXPropertyTree::RemoveChain(const QString& keypath)
{
    // A keypath missing from the map ends the walk (a broken chain); each
    // item leaves the map before its children are walked, so a chain that
    // loops back (a damaged file) ends too.
    QString key = keypath;
    while (const DispatchRef<CXPropertyTreeItem> item = Item(key)) {
        // The local reference keeps the item alive after it leaves the table, so its child and
        // next links can still be read.
        m_values->Remove(key);
        if (const QString child = item->GetChildKeypath(); !child.isEmpty())
            RemoveChain(child);
        key = item->GetNextKeypath();
    }
}

void CXPropertyTree::Remove(QString keypath)
{
    {
        std::lock_guard lock(LinkMutex());
        const DispatchRef<CXPropertyTreeItem> item = Item(keypath);
        // An unknown keypath is no error and sends no notification.
        if (!item)
            return;
        if (const QString child = item->GetChildKeypath(); !child.isEmpty())
            RemoveChain(child);
        const DispatchRef<CXPropertyTreeItem> parent = ParentItem(keypath);
        const QString next = item->GetNextKeypath();
        // A first child is named by the parent, so the parent's link moves on to the next sibling;
        // for an only child that link becomes empty.
        if (parent->GetChildKeypath() == keypath) {
            parent->SetChildKeypath(next);
        } else {
            // Otherwise the sibling before it has to be found. In the chain "a/b", "a/c", "a/d",
            // removing "a/c" makes "a/b" point to "a/d". The walk is bounded by the table's count
            // as in AddItem, and when no predecessor turns up the item still leaves the table.
            int steps = m_values->Count();
            for (DispatchRef<CXPropertyTreeItem> each = Item(parent->GetChildKeypath()); each && steps-- > 0;
                 each = Item(each->GetNextKeypath())) {
                if (each->GetNextKeypath() == keypath) {
                    each->SetNextKeypath(next);
                    break;
                }
            }
        }
        m_values->Remove(keypath);
    }
    Changed();
}

// Empties the whole table, root item included; ParentItem makes a new root when the next top-level
// item is added.
void CXPropertyTree::RemoveAll()
{
    {
        std::lock_guard lock(LinkMutex());
        m_values->RemoveAll();
    }
    Changed();
}

// Call this after the link mutex is released: the mutex is not recursive, so a notify script that
// adds or removes an item would otherwise block on it. A tree on its own table has no file to mark
// and nothing to notify.
void CXPropertyTree::Changed()
{
    if (!m_mapFile)
        return;
    // Marked before the notification, so a handler that looks at the file finds it already
    // modified.
    m_mapFile->SetModified(true);
    m_mapFile->FireNotify();
}
