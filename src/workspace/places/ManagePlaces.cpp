/*
 * Lets the user edit the ordered list of search places in a modal dialog and stores it in the find
 * settings on OK. The list widget is the working copy: the constructor fills it from the settings,
 * the buttons change its rows, and accept() reads them back, so Cancel has no list to restore. A
 * folder from the chooser goes in at the top, while a named folder or document set that is listed
 * already is only selected. RunManagePlaces() wraps one run and hands back the place selected at
 * OK.
 */
#include "workspace/places/ManagePlaces.h"

#include "base/FileChoosers.h"
#include "base/FolderLayout.h"
#include "base/NamedFolders.h"
#include "controls/ChooseListDialog.h"
#include "controls/DialogResizer.h"
#include "documents/FindSettings.h"
#include "platform/ModalDialog.h"
#include "platform/automation/Dispatch.h"
#include "platform/automation/DispatchRef.h"
#include "scripthost/EventScripts.h"
#include "workspace/places/ManageNamedFolders.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString PlacementSection = u"Dialog:ManagePlaces"_s;
// Begins with '<', which is how AddDocumentSet() tells this filler row from a real name.
const QString NoDocumentSets = u"<no document sets defined>"_s;

QPushButton* Button(QWidget* owner, const QString& id, const QString& text)
{
    auto* button = new QPushButton(text, owner);
    button->setObjectName(id);
    // Qt makes push buttons in a dialog auto-default, so the one with the focus would take Enter;
    // switched off, Enter stays with the default button, OK.
    button->setAutoDefault(false);
    return button;
}

// The first item that begins with the text, without regard to case; -1 when none.
int FindPrefix(const QListWidget& list, const QString& text)
{
    for (int row = 0; row < list.count(); ++row) {
        // A longer row counts as a match: "@Lib" finds "@Library/x" if that comes first. An empty
        // text would match row 0, so the callers check for it beforehand.
        if (list.item(row)->text().startsWith(text, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

// The names the document-set script lists; empty when it is missing, fails
// or answers no collection.
QStringList DocumentSetNames()
{
    platform::Variant result;
    if (!RunScriptFunction(
            u"GetListOfDocumentSets"_s, u"\\Toolbars\\DocumentSet\\utilities.script"_s, &result))
        return {};
    const platform::Converted<platform::DispatchPtr> object = result.Resolved().ToDispatch();
    // The conversion can fail, or succeed with a null object; both must be ruled out before the
    // dereference below.
    if (!object || !object.value)
        return {};
    platform::DispatchRef<platform::EnumVariant> items = platform::GetEnumerator(*object.value);
    QStringList names;
    // Without an enumerator the loop does not run at all; otherwise it ends at the first Next()
    // that gives no item.
    while (items) {
        const std::optional<platform::Variant> item = items->Next();
        if (!item)
            break;
        const platform::Converted<QString> text = item->ToText();
        // An item with no text form keeps its place as an empty name, which AddDocumentSet()
        // refuses when it is chosen.
        names << (text ? text.value : QString());
    }
    return names;
}

} // namespace

CManagePlaces::CManagePlaces(CFindSettings& settings, const QString& selectedPlace, QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_selectedPlace(selectedPlace)
    , m_list(new QListWidget(this))
    , m_moveUp(Button(this, u"1279"_s, u"Move Up"_s))
    , m_moveDown(Button(this, u"1280"_s, u"Move Down"_s))
    , m_remove(Button(this, u"1257"_s, u"Remove"_s))
    , m_resizer(new CDialogResizer(*this, CDialogResizer::NoGripper))
{
    setObjectName(u"ManagePlaces"_s);
    setWindowTitle(u"Manage Places"_s);
    m_list->setObjectName(u"1023"_s);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->addItems(m_settings.SearchPlaces());

    auto* ok = Button(this, u"1"_s, u"OK"_s);
    ok->setDefault(true);
    auto* cancel = Button(this, u"2"_s, u"Cancel"_s);
    auto* directory = Button(this, u"1082"_s, u"Directory..."_s);
    auto* namedFolders = Button(this, u"1454"_s, u"Named Directories..."_s);
    auto* documentSets = Button(this, u"1453"_s, u"Document Sets..."_s);
    auto* removeAll = Button(this, u"1258"_s, u"Remove All"_s);
    auto* help = Button(this, u"1455"_s, u"Help"_s);
    auto* column = new QVBoxLayout;
    for (QPushButton* button :
        { ok, cancel, directory, namedFolders, documentSets, m_remove, removeAll, m_moveUp, m_moveDown })
        column->addWidget(button);
    // The stretch takes the spare height, so Help sits at the bottom and the other buttons stay
    // together at the top.
    column->addStretch(1);
    column->addWidget(help);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(column);

    connect(ok, &QPushButton::clicked, this, &CManagePlaces::accept);
    connect(cancel, &QPushButton::clicked, this, &CManagePlaces::reject);
    connect(directory, &QPushButton::clicked, this, &CManagePlaces::AddDirectory);
    connect(namedFolders, &QPushButton::clicked, this, &CManagePlaces::AddNamedFolder);
    connect(documentSets, &QPushButton::clicked, this, &CManagePlaces::AddDocumentSet);
    connect(m_remove, &QPushButton::clicked, this, &CManagePlaces::RemoveSelected);
    connect(removeAll, &QPushButton::clicked, this, &CManagePlaces::RemoveAll);
    connect(m_moveUp, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(m_moveDown, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(u"managePlacesDialog.html"_s); });
    // Rows can come, go or move around a selection that stays the same, so the editing methods
    // also call UpdateButtons() themselves.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CManagePlaces::UpdateButtons);

    // This comes after the list is filled, because SelectOrInsert() searches the rows already
    // there.
    const QString place = m_selectedPlace.isEmpty() ? m_settings.SearchPath() : m_selectedPlace;
    if (!place.isEmpty())
        SelectOrInsert(place);
    else if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    UpdateButtons();
    // The default size comes first, so that a stored placement, loaded last, can replace it.
    resize(460, 300);
    m_resizer->Initialize();
    m_resizer->LoadPlacement(PlacementSection);
}

CManagePlaces::~CManagePlaces() = default;

void CManagePlaces::SelectOrInsert(const QString& place)
{
    const int row = FindPrefix(*m_list, place);
    if (row < 0)
        InsertAtTop(place);
    else
        m_list->setCurrentRow(row);
}

void CManagePlaces::InsertAtTop(const QString& place)
{
    m_list->insertItem(0, place);
    m_list->setCurrentRow(0);
}

void CManagePlaces::UpdateButtons()
{
    // The current row can be one that is not selected, so the selection is asked first. Of three
    // rows, row 0 allows Remove and Move Down, row 2 Remove and Move Up; -1 disables all three
    // buttons.
    const int row = m_list->selectedItems().isEmpty() ? -1 : m_list->currentRow();
    m_remove->setEnabled(row >= 0);
    m_moveUp->setEnabled(row > 0);
    m_moveDown->setEnabled(row >= 0 && row < m_list->count() - 1);
}

void CManagePlaces::AddDirectory()
{
    const QListWidgetItem* selected = m_list->selectedItems().isEmpty() ? nullptr : m_list->currentItem();
    // The chooser starts at the selected place. A '@' path is expanded to its folder first; a '$'
    // document set is no folder, so the projects folder stands in.
    QString start = selected ? selected->text() : QString();
    if (start.startsWith(u'@'))
        start = ExpandFolderAlias(start, false);
    else if (start.startsWith(u'$'))
        start = GetMyProjectsFolder();
    QString chosen;
    if (!BrowseForFolder(this, u"Select a Directory to insert"_s, chosen, start))
        return;
    InsertAtTop(ToFolderAliasPath(chosen));
    UpdateButtons();
}

void CManagePlaces::AddNamedFolder()
{
    platform::ModalDialog<CManageNamedFolders> dialog(this);
    // The answer is fetched before the test for a vanished dialog. When it is gone, this object is
    // gone too, so not even UpdateButtons() may follow.
    const bool accepted = dialog.Accepted();
    if (!dialog)
        return; // gone with this one
    if (accepted && !dialog->GetChosenAlias().isEmpty())
        SelectOrInsert(dialog->GetChosenAlias());
    UpdateButtons();
}

void CManagePlaces::AddDocumentSet()
{
    QStringList names = DocumentSetNames();
    if (names.isEmpty())
        names << NoDocumentSets;
    std::vector<CChooseListDialog::Row> rows;
    // Each row carries its index as its value, so what Chosen() gives back leads straight into
    // names.
    for (int index = 0; index < names.size(); ++index)
        rows.push_back({ names[index], index });
    platform::ModalDialog<CChooseListDialog> dialog(this, CChooseListDialog::Mode::Simple, u"Document Sets"_s,
        u"To create a new document use the document sets toolbar (View/Toolbars)"_s, std::move(rows));
    if (!dialog.Accepted() || dialog->Chosen().empty())
        return;
    const QString chosen = names[dialog->Chosen().front()];
    if (!chosen.isEmpty() && !chosen.startsWith(u'<'))
        SelectOrInsert(chosen);
    UpdateButtons();
}

void CManagePlaces::RemoveSelected()
{
    if (m_list->selectedItems().isEmpty())
        return;
    const int row = m_list->currentRow();
    // takeItem() hands the item over to the caller, so it must be deleted here.
    delete m_list->takeItem(row);
    // The same row number now holds the next place. Removing row 3 of four leaves three, and
    // min(3, 2) selects the new last row.
    if (m_list->count() > 0)
        m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    UpdateButtons();
}

void CManagePlaces::RemoveAll()
{
    m_list->clear();
    UpdateButtons();
}

void CManagePlaces::MoveSelected(int step)
{
    const int row = m_list->selectedItems().isEmpty() ? -1 : m_list->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_list->count())
        return;
    // The item is taken out before the insertion, so target counts in the shortened list: moving B
    // down in A, B, C leaves A, C, and inserting at 2 gives A, C, B.
    m_list->insertItem(target, m_list->takeItem(row));
    m_list->setCurrentRow(target);
    UpdateButtons();
}

QStringList CManagePlaces::Places() const
{
    QStringList places;
    for (int row = 0; row < m_list->count(); ++row)
        places << m_list->item(row)->text();
    return places;
}

void CManagePlaces::accept()
{
    m_resizer->SavePlacement(PlacementSection);
    const QStringList places = Places();
    const QListWidgetItem* selected = m_list->selectedItems().isEmpty() ? nullptr : m_list->currentItem();
    if (selected)
        m_selectedPlace = selected->text();
    else
        m_selectedPlace = places.isEmpty() ? u"<edit>"_s : places.constFirst();
    // The list is stored before the current place, so whatever SetSearchPath() sets off finds the
    // new list.
    m_settings.ReplaceSearchPlaces(places);
    // The placeholder an empty list leaves is no place to search.
    if (!places.isEmpty() && m_selectedPlace != m_settings.SearchPath())
        m_settings.SetSearchPath(m_selectedPlace);
    QDialog::accept();
}

std::optional<QString> RunManagePlaces(QWidget* owner, const QString& place)
{
    CFindSettings* settings = CFindSettings::Instance();
    if (!settings)
        return std::nullopt;
    // The owner may be a dialog a script showed over a window that can go,
    // and this one, and any it opens, go with it.
    platform::ModalDialog<CManagePlaces> dialog(*settings, place, owner);
    if (!dialog.Accepted())
        return std::nullopt;
    return dialog->GetSelectedPlace();
}
