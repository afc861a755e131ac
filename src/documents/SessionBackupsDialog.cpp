/*
 * Lists the backed-up copies in rows that run parallel to m_backups and lets the user open,
 * discard or keep them. Opening and discarding both take their rows from SelectedRows, bottom row
 * first, and finish each row in RemoveRow, which shortens the list and the vector together and
 * accepts the dialog once nothing is left. The caller's callback puts a copy's text into an
 * editor, and its answer decides whether the store deletes the copy. Rejecting the dialog touches
 * no file, so the rows still listed stay on disk.
 */
#include "documents/SessionBackupsDialog.h"

#include "base/Product.h"
#include "platform/MessageBox.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView Title = u"Backed-up Documents";
constexpr QStringView Explanation
    = u"These documents had changes that were not saved when an earlier session of %1 ended. "
      u"Their text was kept as a copy.\n\nOpen a copy to go on with it in an editor, discard it, or keep "
      u"it: the copies kept are offered again at the next start.";
constexpr QStringView ConfirmDiscardOne
    = u"Discard the selected copy? The unsaved changes it holds cannot be brought back.";
constexpr QStringView ConfirmDiscardMany
    = u"Discard the %1 selected copies? The unsaved changes they hold cannot be brought back.";
constexpr QStringView CannotOpen = u"The copy \"%1\" could not be opened; it is kept.";
constexpr QStringView OpenedButKept
    = u"The copy \"%1\" is open in an editor, but no new copy of its text could be written; the copy is "
      u"kept and offered again at the next start.";
constexpr QStringView CannotDiscard = u"The copy \"%1\" could not be deleted.";

} // namespace

// The store is kept by reference and must outlive the dialog; the copies and the callback are
// moved in.
CSessionBackupsDialog::CSessionBackupsDialog(
    const CSessionBackups& store, std::vector<CSessionBackup> backups, OpenCopy open, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_backups(std::move(backups))
    , m_open(std::move(open))
{
    setWindowTitle(Title.toString());
    auto* layout = new QVBoxLayout(this);
    auto* explanation = new QLabel(Explanation.toString().arg(ProductName.toString()), this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"copies"_s);
    m_list->setHeaderLabels({ u"Document"_s, u"Backed up"_s });
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Items are appended in the order of m_backups and the list is not sorted, which keeps row i
    // and m_backups[i] the same copy.
    for (const CSessionBackup& backup : m_backups) {
        auto* item
            = new QTreeWidgetItem({ backup.name, QLocale().toString(backup.backedUp, QLocale::ShortFormat) });
        item->setToolTip(0, backup.copy);
        m_list->addTopLevelItem(item);
    }
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Everything starts selected, so Enter alone opens all the copies.
    m_list->selectAll();
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    m_openButton = buttons->addButton(u"&Open"_s, QDialogButtonBox::ActionRole);
    m_openButton->setObjectName(u"open"_s);
    // Enter opens: the safe choice, as nothing is lost by it.
    m_openButton->setDefault(true);
    m_discardButton = buttons->addButton(u"&Discard..."_s, QDialogButtonBox::DestructiveRole);
    m_discardButton->setObjectName(u"discard"_s);
    // An auto-default button becomes the dialog's default while it has the focus, and Enter would
    // then discard.
    m_discardButton->setAutoDefault(false);
    QPushButton* keep = buttons->addButton(u"&Keep"_s, QDialogButtonBox::RejectRole);
    keep->setObjectName(u"keep"_s);
    layout->addWidget(buttons);
    connect(m_openButton, &QPushButton::clicked, this, &CSessionBackupsDialog::OpenSelected);
    connect(m_discardButton, &QPushButton::clicked, this, &CSessionBackupsDialog::DiscardSelected);
    connect(keep, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CSessionBackupsDialog::UpdateButtons);
    // The slot ignores the item clicked and works on the whole selection.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CSessionBackupsDialog::OpenSelected);
    // The selection was made before its signal was connected, so the buttons need one update by
    // hand.
    UpdateButtons();
    resize(640, 320);
}

std::vector<int> CSessionBackupsDialog::SelectedRows() const
{
    std::vector<int> rows;
    for (QTreeWidgetItem* item : m_list->selectedItems())
        rows.push_back(m_list->indexOfTopLevelItem(item));
    // Sorting through reverse iterators gives descending order: rows 0, 5, 2 become 5, 2, 0.
    std::sort(rows.rbegin(), rows.rend());
    return rows;
}

void CSessionBackupsDialog::RemoveRow(int row)
{
    // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
    delete m_list->takeTopLevelItem(row);
    m_backups.erase(m_backups.begin() + row);
    // Callers may still be in their loop here, but the row just removed was the last one, so no
    // further number is used.
    if (m_backups.empty())
        accept();
}

void CSessionBackupsDialog::ShowNotice(const QString& text)
{
    auto* notice = new QLabel(text, this);
    notice->setObjectName(u"notice"_s);
    notice->setWordWrap(true);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, notice);
}

void CSessionBackupsDialog::OpenSelected()
{
    for (const int row : SelectedRows()) {
        // Copied rather than referenced, so the entry stays valid whatever happens to m_backups
        // while the callback or a message box runs.
        const CSessionBackup backup = m_backups[size_t(row)];
        const Opened opened = m_open ? m_open(backup) : Opened::No;
        if (opened == Opened::No) {
            platform::DoMessageBox(
                CannotOpen.toString().arg(backup.name), platform::MB_OK | platform::MB_ICONSTOP);
            // The row stays listed. The rows still to come have smaller numbers, so skipping this
            // one does not shift them.
            continue;
        }
        // The copy goes only once a newer one holds its text: a crash right
        // after Open must still leave the text on disk.
        if (opened == Opened::Guarded)
            m_store.Discard(backup);
        else
            platform::DoMessageBox(
                OpenedButKept.toString().arg(backup.name), platform::MB_OK | platform::MB_ICONWARNING);
        RemoveRow(row);
    }
}

void CSessionBackupsDialog::DiscardSelected()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // One question covers the whole selection, and the second button, No, is the default.
    const QString question
        = rows.size() == 1 ? ConfirmDiscardOne.toString() : ConfirmDiscardMany.toString().arg(rows.size());
    if (platform::DoMessageBox(
            question, platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2)
        != platform::IDYES)
        return;
    for (const int row : rows) {
        const CSessionBackup backup = m_backups[size_t(row)];
        if (!m_store.Discard(backup)) {
            platform::DoMessageBox(
                CannotDiscard.toString().arg(backup.copy), platform::MB_OK | platform::MB_ICONSTOP);
            // A copy that could not be deleted stays listed, and the rest are still tried.
            continue;
        }
        RemoveRow(row);
    }
}

void CSessionBackupsDialog::UpdateButtons()
{
    const bool any = !m_list->selectedItems().isEmpty();
    m_openButton->setEnabled(any);
    m_discardButton->setEnabled(any);
}
