/*
 * Works on a private copy of the menu tree, so edits reach the caller only when accept() moves
 * that copy into the result. Two parallel structures tie the widgets to the tree: m_menuLists
 * holds the folder list behind each chooser line, and each row of the item list stands at the same
 * position in m_current, the open folder. Editing methods change m_current and its visible row
 * together, then call FillMenus wherever the set or order of folders may have changed. The
 * pointers in m_menuLists and m_current are borrowed from the tree and own nothing.
 */
#include "scripting/ui/EditMenusDialog.h"

#include "base/ScriptArguments.h"
#include "controls/MenuItemDialogs.h"
#include "scripting/objects/application/Command.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

using Kind = CMenuItemDialog::Kind;

// Null when the value is not a list, which is how callers tell folders from commands and
// separators. The pointer is borrowed: it lasts only as long as the entry keeps its value.
CXList* FolderOf(const CXAssociation& entry)
{
    return VariantToObjectOf<CXList>(entry.GetValue(), CXList::classCXList);
}

CXCommand* CommandOf(const CXAssociation& entry)
{
    return VariantToObjectOf<CXCommand>(entry.GetValue(), CXCommand::classCXCommand);
}

// The new entry has no holder yet, so the caller must put it in a DispatchPtr at once, as
// CopyMenuTree and Append do.
CXAssociation* NewEntry(const QString& label, const Variant& value)
{
    return new CXAssociation(Variant(label), value);
}

// A new command: the flag holds only for a ".script" path.
Variant NewCommand(const QString& path, const QString& description, bool runAsync)
{
    return Variant(DispatchPtr(new CXCommand(QString(), path, description, QString(), runAsync)));
}

// An empty label marks a separator, drawn as a row of dashes; other labels are shown in their
// editing form.
QString LineText(const CXAssociation& entry)
{
    const QString label = entry.KeyText();
    return label.isEmpty() ? QString(115, u'-') : MenuLabelForEditing(label);
}

} // namespace

// Recurses into each folder, so no list or command is shared with the source and later edits
// cannot reach it. A folder holding one command and one separator becomes a new list with a new
// command and an entry whose value stays empty.
DispatchRef<CXList> CopyMenuTree(const CXList& tree)
{
    DispatchRef<CXList> copy(new CXList);
    for (const Variant& element : tree.Values()) {
        const auto* entry = VariantToObjectOf<CXAssociation>(element, CXAssociation::classCXAssociation);
        // Dropping foreign elements here lets the dialog treat a row number as a list position:
        // EntryAt finds an association at every position, and FillItems does not stop early.
        if (!entry)
            continue;
        const QString label = entry->KeyText();
        Variant value;
        if (const CXList* folder = FolderOf(*entry))
            value = Variant(DispatchPtr(CopyMenuTree(*folder)));
        else if (const CXCommand* command = CommandOf(*entry))
            value = NewCommand(command->GetPath(), command->GetDescription(), command->GetRunAsync());
        copy->AddTailObject(DispatchPtr(NewEntry(label, value)));
    }
    return copy;
}

// The initializers depend on the member order in the class: m_tree must be made before m_current,
// which starts at the root of the copy.
CEditMenusDialog::CEditMenusDialog(QWidget* owner, const QString& rootName, const CXList& tree)
    : QDialog(owner)
    , m_rootName(rootName)
    , m_tree(CopyMenuTree(tree))
    , m_current(m_tree.get())
    , m_menus(new QComboBox(this))
    , m_items(new QListWidget(this))
    , m_moveUp(new QPushButton(u"Move Up"_s, this))
    , m_moveDown(new QPushButton(u"Move Down"_s, this))
    , m_edit(new QPushButton(u"Edit"_s, this))
    , m_remove(new QPushButton(u"Remove"_s, this))
{
    setObjectName(u"EditMenus"_s);
    setWindowTitle(u"Edit Menus"_s);
    m_menus->setObjectName(u"Menus"_s);
    m_items->setObjectName(u"Items"_s);
    m_moveUp->setObjectName(u"MoveUp"_s);
    m_moveDown->setObjectName(u"MoveDown"_s);
    m_edit->setObjectName(u"Edit"_s);
    m_remove->setObjectName(u"Remove"_s);
    auto* add = new QPushButton(u"Add"_s, this);
    add->setObjectName(u"Add"_s);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The activated signal comes only from a user's choice, not from setCurrentIndex, so FillMenus
    // can select a line without running this handler. The line number indexes m_menuLists
    // directly, so both must be filled in step.
    connect(m_menus, &QComboBox::activated, this, [this](int line) {
        m_current = m_menuLists[std::size_t(line)];
        FillItems();
    });
    connect(m_items, &QListWidget::itemSelectionChanged, this, &CEditMenusDialog::UpdateButtons);
    connect(m_items, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { Open(m_items->row(item)); });
    connect(add, &QPushButton::clicked, this, &CEditMenusDialog::Add);
    connect(m_moveUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(m_moveDown, &QPushButton::clicked, this, [this] { Move(1); });
    connect(m_remove, &QPushButton::clicked, this, &CEditMenusDialog::Remove);
    // Entries are edited by a double click; the button only shows that one is chosen.

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(box);
    for (QPushButton* button : { m_moveUp, m_moveDown, add, m_edit, m_remove }) {
        // Buttons in a dialog are auto-default unless told otherwise, and Enter could then press
        // one of these instead of OK.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* lists = new QVBoxLayout;
    lists->addWidget(new QLabel(u"Menu:"_s, this));
    lists->addWidget(m_menus);
    lists->addWidget(new QLabel(u"Items:"_s, this));
    lists->addWidget(m_items, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(520, 380);

    FillMenus();
    FillItems();
}

CEditMenusDialog::~CEditMenusDialog() = default;

// Null for a negative row or one past the end, which FillItems uses as its stop condition. The
// local Variant's reference ends on return, so the pointer stays valid only while the open list
// still holds the entry.
CXAssociation* CEditMenusDialog::EntryAt(int row) const
{
    Variant element;
    if (row < 0 || !m_current->ValueAt(row, element))
        return nullptr;
    return VariantToObjectOf<CXAssociation>(element, CXAssociation::classCXAssociation);
}

void CEditMenusDialog::FillMenus()
{
    m_menus->clear();
    m_menuLists.clear();
    m_menus->addItem(m_rootName);
    m_menuLists.push_back(m_tree.get());
    AddFolderLines(*m_tree, m_rootName);
    // Entries are only removed from the open menu, so it always has a line.
    const auto line = std::find(m_menuLists.begin(), m_menuLists.end(), m_current);
    m_menus->setCurrentIndex(int(line - m_menuLists.begin()));
}

// Walks depth first and adds a chooser line and a list pointer together, which keeps their indexes
// equal. With root "Main" holding folder "A", which holds folder "B", the lines are "Main",
// "Main:A" and "Main:A:B" at 0, 1 and 2.
void CEditMenusDialog::AddFolderLines(const CXList& list, const QString& path)
{
    for (const Variant& element : list.Values()) {
        const auto* entry = VariantToObjectOf<CXAssociation>(element, CXAssociation::classCXAssociation);
        CXList* folder = entry ? FolderOf(*entry) : nullptr;
        if (!folder)
            continue;
        const QString folderPath = path + u':' + entry->KeyText();
        m_menus->addItem(folderPath);
        m_menuLists.push_back(folder);
        AddFolderLines(*folder, folderPath);
    }
}

void CEditMenusDialog::FillItems()
{
    m_items->clear();
    for (int row = 0; const CXAssociation* entry = EntryAt(row); ++row)
        m_items->addItem(LineText(*entry));
    UpdateButtons();
}

// Row -1 stands for no selection and disables all four buttons. With three items, row 0 allows
// only Move Down (0 < 2) and row 2 only Move Up, so Move is not offered a target outside the list.
void CEditMenusDialog::UpdateButtons()
{
    const QList<QListWidgetItem*> selected = m_items->selectedItems();
    const int row = selected.isEmpty() ? -1 : m_items->row(selected.front());
    m_moveUp->setEnabled(row > 0);
    m_moveDown->setEnabled(row >= 0 && row < m_items->count() - 1);
    m_edit->setEnabled(row >= 0);
    m_remove->setEnabled(row >= 0);
}

// Takes over a fresh entry: the list's reference keeps it alive for the LineText call that
// follows. List and widget both grow at the end, so their positions still match.
void CEditMenusDialog::Append(CXAssociation* entry)
{
    m_current->AddTailObject(DispatchPtr(entry));
    m_items->addItem(LineText(*entry));
    m_items->setCurrentRow(m_items->count() - 1);
}

void CEditMenusDialog::Add()
{
    CMenuItemDialog dialog(this, std::nullopt);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CMenuItemDialog::Entry typed = dialog.Result();
    switch (typed.kind) {
    case Kind::Folder:
        Append(NewEntry(typed.label, Variant(DispatchPtr(new CXList))));
        // The new folder needs its own chooser line; separators and commands never have one, so
        // the other cases skip this.
        FillMenus();
        break;
    case Kind::Separator:
        Append(NewEntry(QString(), Variant()));
        break;
    case Kind::Item:
    case Kind::None:
        Append(NewEntry(MenuLabelFromEditing(typed.label),
            NewCommand(typed.scriptPath, typed.description, typed.runAsync)));
        break;
    }
}

// A folder becomes the open menu; any other entry is shown in the item dialog, and an accepted
// change is written into the existing entry and command rather than into new ones.
void CEditMenusDialog::Open(int row)
{
    CXAssociation* entry = EntryAt(row);
    if (!entry)
        return;
    if (CXList* folder = FolderOf(*entry)) {
        // Must be set before the two refills: FillMenus looks up m_current to select its line, and
        // FillItems reads its entries.
        m_current = folder;
        FillMenus();
        FillItems();
        return;
    }
    CXCommand* command = CommandOf(*entry);
    CMenuItemDialog::Entry shown;
    shown.kind = command ? Kind::Item : Kind::Separator;
    shown.label = entry->KeyText();
    if (command) {
        shown.scriptPath = command->GetPath();
        shown.description = command->GetDescription();
        shown.runAsync = command->GetRunAsync();
    }
    CMenuItemDialog dialog(this, shown);
    // An entry without a command has nowhere to store a path or description, so its dialog's
    // result is dropped even after OK.
    if (dialog.exec() != QDialog::Accepted || !command)
        return;
    const CMenuItemDialog::Entry typed = dialog.Result();
    entry->SetKey(Variant(MenuLabelFromEditing(typed.label)));
    command->SetPath(typed.scriptPath);
    command->SetDescription(typed.description);
    command->SetRunAsync(typed.runAsync);
    m_items->item(row)->setText(typed.label);
}

// Swaps the entry with its neighbour, step being -1 or 1. Both values are read before either is
// written, so the first SetValueAt cannot lose the one it overwrites.
void CEditMenusDialog::Move(int step)
{
    const int row = m_items->currentRow();
    const int target = row + step;
    Variant moving;
    Variant other;
    if (row < 0 || target < 0 || target >= m_items->count() || !m_current->ValueAt(row, moving)
        || !m_current->ValueAt(target, other))
        return;
    m_current->SetValueAt(row, other);
    m_current->SetValueAt(target, moving);
    // The item is taken out before it is inserted, so the target counts in the shortened list.
    // Moving A down in A, B, C leaves B, C, and inserting at 1 gives B, A, C, the same order as
    // the swap.
    m_items->insertItem(target, m_items->takeItem(row));
    m_items->setCurrentRow(target);
    // Swapping two folders also changes the order of their chooser lines.
    FillMenus();
}

void CEditMenusDialog::Remove()
{
    const int row = m_items->currentRow();
    if (row < 0 || !EntryAt(row))
        return;
    // takeItem hands ownership of the row to the caller, hence the delete. The saved row number is
    // still the entry's position in m_current, which is shortened next.
    delete m_items->takeItem(row);
    m_current->RemoveAt(m_current->GetPosition(row));
    UpdateButtons();
    // If the removed entry was a folder, m_menuLists still points to its list and to those below
    // it; the refill drops these pointers before the chooser can use them.
    FillMenus();
}

void CEditMenusDialog::accept()
{
    // Moves the reference out, leaving m_tree null, so nothing may refill the chooser afterwards.
    // On Cancel this does not run and Result() stays null.
    m_result = std::exchange(m_tree, {});
    QDialog::accept();
}
