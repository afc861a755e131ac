/*
 * Lets the user edit the list of named folders in a property list of name and path. The
 * constructor fills the rows from the defined aliases, Create and Remove change only the rows, and
 * accept replaces the program's definitions with what the rows hold, so leaving the dialog any
 * other way changes no definition. m_removable runs parallel to the rows and must grow and shrink
 * with them.
 */
#include "workspace/places/ManageNamedFolders.h"

#include "base/FileChoosers.h"
#include "base/HelperPreferences.h"
#include "base/MainFrameRequests.h"
#include "base/NamedFolders.h"
#include "base/PromptRequest.h"
#include "platform/MessageBox.h"
#include "platform/PathHelpers.h"
#include "scripthost/EventScripts.h"

#include <QFileInfo>
#include <QPushButton>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct NamedFolder {
    QString name; // with its '@'
    QString folder;
};

// The program's named folders sorted by their "@name?folder" text without
// regard to case; texts of another form are skipped.
std::vector<NamedFolder> SortedNamedFolders()
{
    QStringList entries = ListFolderAliasEntries();
    std::sort(entries.begin(), entries.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    std::vector<NamedFolder> folders;
    for (const QString& entry : entries) {
        // For "@Doc?C:/Work" the mark is at 4, giving the name "@Doc" and the folder "C:/Work";
        // any later '?' stays in the folder.
        const qsizetype mark = entry.indexOf(u'?');
        if (entry.startsWith(u'@') && mark > 0)
            folders.push_back({ entry.left(mark), entry.mid(mark + 1) });
    }
    return folders;
}

bool IsApplicationName(const QStringList& applicationNames, const QString& name)
{
    return applicationNames.contains(name, Qt::CaseInsensitive);
}

// A folder a name may stand for: one that exists, or a document-set text.
bool CanName(const QString& folder)
{
    // A text starting with '$' is accepted as it stands, with no look at the disk.
    return folder.startsWith(u'$')
        || (!folder.isEmpty() && QFileInfo::exists(platform::PathHelpers::NormalizeSeparators(folder)));
}

// A name the list can keep: "@name?folder" is split at the first '?', and a
// separator would make it a path.
bool IsValidName(const QString& name)
{
    // The name already carries its '@', so a size of one means nothing was typed after it.
    return name.size() > 1 && !name.contains(u'?') && !name.contains(u'/') && !name.contains(u'\\');
}

} // namespace

CManageNamedFolders::CManageNamedFolders(QWidget* owner)
    : CPropertyListDialog(
        owner, u"Manage Named Directories"_s, u"Manage Named Directories"_s, u"Name"_s, u"Path"_s, {})
{
    setObjectName(u"ManageNamedFolders"_s);
    const QStringList applicationNames = ListRememberedFolderAliases();
    // Each row gets its flag at the same index; names the application itself remembers are shown
    // but cannot be removed.
    for (const NamedFolder& folder : SortedNamedFolders()) {
        AppendRow(FolderRow(folder.name, folder.folder));
        m_removable.push_back(!IsApplicationName(applicationNames, folder.name));
    }
    CreateButton()->show();
    RemoveButton()->show();
    HelpButton()->show();
    connect(CreateButton(), &QPushButton::clicked, this, &CManageNamedFolders::Create);
    connect(RemoveButton(), &QPushButton::clicked, this, &CManageNamedFolders::Remove);
    connect(HelpButton(), &QPushButton::clicked, this,
        [] { ShowHelpTopic(u"manageNamedDirectoriesDialog.html"_s); });
    SelectRow(0);
    // Called outright so that the Remove button is also right for an empty list, where there is no
    // row to select.
    OnSelectionChanged();
}

CPropertyListDialog::Row CManageNamedFolders::FolderRow(const QString& name, const QString& folder)
{
    Row row { name, folder, {}, {} };
    // Captures the dialog, so a row must not outlive it. An empty result stands for a cancelled
    // choice.
    row.action = [this](const QString& text, const QString&) -> ActionResult {
        QString chosen;
        if (BrowseForFolder(this, u"Choose a new directory"_s, chosen, text))
            return { chosen, {} };
        return {};
    };
    return row;
}

int CManageNamedFolders::exec()
{
    // The question comes back at each opening while the option is off; answering No still opens
    // the dialog.
    if (!AreNamedDirectoriesEnabled()
        && platform::DoMessageBox(
               u"Managed Named Directories is not enabled. Would you like to enable this option?"_s,
               platform::MB_YESNO | platform::MB_ICONQUESTION)
            == platform::IDYES)
        SetNamedDirectoriesEnabled(true);
    return CPropertyListDialog::exec();
}

void CManageNamedFolders::OnSelectionChanged()
{
    const int row = SelectedRow();
    // The row is tested first, since -1 for no selection must not reach the vector.
    RemoveButton()->setEnabled(row >= 0 && m_removable[std::size_t(row)]);
}

void CManageNamedFolders::Create()
{
    const QString label = u"Enter a name for the new named directory link"_s;
    // The request keeps the address of the label, which therefore has to live until Prompt
    // returns.
    CPromptRequest request { &label, QString() };
    if (!MainFrameRequests().Prompt(request))
        return;
    // Trimmed before the '@' is added, so " Work " becomes "@Work", and blank input becomes a bare
    // "@" that IsValidName refuses.
    QString name = request.text.trimmed();
    if (!name.startsWith(u'@'))
        name.prepend(u'@');
    if (!IsValidName(name)) {
        platform::DoMessageBox(u"A named directory needs a name without '?', '/' or '\\'."_s,
            platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    // The new row starts with the placeholder path; accept keeps it only if its value passes
    // CanName by then.
    AppendRow(FolderRow(name, QString::fromUtf16(UnsetPath)));
    m_removable.push_back(true);
}

void CManageNamedFolders::Remove()
{
    const int row = SelectedRow();
    if (row < 0 || !m_removable[std::size_t(row)])
        return;
    RemoveRow(row);
    // Erased at the same index as the row, or the flags after it would belong to the wrong names.
    m_removable.erase(m_removable.begin() + row);
    // Selects the row that moved up into the gap. Removing the last of three rows gives min(2, 1)
    // = 1, and removing the only row gives -1.
    SelectRow(std::min(row, RowCount() - 1));
    OnSelectionChanged();
}

void CManageNamedFolders::accept()
{
    // The selected name becomes the chosen alias only if its folder can be named; otherwise
    // m_chosenAlias is left untouched.
    const int selected = SelectedRow();
    if (selected >= 0 && CanName(ValueAt(selected)))
        m_chosenAlias = NameAt(selected);
    std::vector<NamedFolder> kept;
    for (int row = 0; row < RowCount(); ++row) {
        // A row whose folder does not exist is left out here and so loses its definition, even if
        // the user never touched it.
        if (CanName(ValueAt(row)))
            kept.push_back({ NameAt(row), ValueAt(row) });
    }
    // Defining a name drops every definition that begins with it: shorter
    // names go first, so "@Doc" cannot take "@Documents" with it.
    std::stable_sort(kept.begin(), kept.end(),
        [](const NamedFolder& a, const NamedFolder& b) { return a.name.size() < b.name.size(); });
    // The old definitions go first, so names removed from the list do not survive. The kept rows
    // are complete by now, as they are all that is defined again.
    RemoveFolderAliasDefinitions();
    for (const NamedFolder& folder : kept)
        DefineFolderAlias(folder.name, folder.folder, false);
    CPropertyListDialog::accept();
}
