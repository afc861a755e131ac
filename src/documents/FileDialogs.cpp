/*
 * Builds the program's file dialogs on QFileDialog: a base with a menu of named folders, an Open
 * and Save dialog that manages extensions, and a folder chooser. The base constructor runs first
 * in each and prepares the dialog, because later steps look up Qt's inner widgets by object name.
 * Those lookups may find nothing, so their results are tested before use. Folder changes from the
 * menu go through GoToFolder, which decides what becomes of the typed name.
 */
#include "documents/FileDialogs.h"

#include "base/FileChoosers.h"
#include "base/HelperPreferences.h"
#include "base/NamedFolders.h"
#include "documents/DocManager.h"
#include "documents/Document.h"
#include "documents/DocumentTexts.h"
#include "documents/FileState.h"
#include "platform/MessageBox.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The box layout, at any depth below `layout`, that holds the widget.
QBoxLayout* LayoutHolding(QLayout* layout, QWidget* widget)
{
    // Also ends the recursion for items that are widgets or spacers, whose layout() is null.
    if (!layout)
        return nullptr;
    // indexOf sees only the layout's direct items, hence the search through nested layouts below.
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(widget) >= 0)
        return box;
    for (int i = 0; i < layout->count(); ++i) {
        if (QBoxLayout* found = LayoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    }
    return nullptr;
}

} // namespace

CXFileDialog::CXFileDialog(bool openDialog, const QString& fileName, QWidget* parent)
    : QFileDialog(parent)
    , m_openDialog(openDialog)
{
    // Must come before the lookup of "detailModeButton" below, which needs Qt's own widgets to
    // exist.
    PrepareFileDialog(*this);
    setAcceptMode(openDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (!fileName.isEmpty())
        selectFile(fileName);
    // The button stands after the dialog's own navigation buttons.
    m_namedFolders = new QToolButton(this);
    m_namedFolders->setObjectName(QString::number(NamedFoldersCommand));
    m_namedFolders->setToolTip(u"Named Directories"_s);
    m_namedFolders->setText(u"@"_s);
    m_namedFolders->setIcon(QIcon::fromTheme(u"folder-bookmark"_s, QIcon::fromTheme(u"user-bookmarks"_s)));
    m_namedFolders->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(m_namedFolders);
    m_namedFolders->setMenu(m_menu);
    // Rebuilt at each opening, so folders named elsewhere in the meantime are listed too.
    connect(m_menu, &QMenu::aboutToShow, this, &CXFileDialog::RebuildNamedFolderMenu);
    QToolButton* last = findChild<QToolButton*>(u"detailModeButton"_s);
    if (QBoxLayout* row = last ? LayoutHolding(layout(), last) : nullptr)
        row->insertWidget(row->indexOf(last) + 1, m_namedFolders);
    else if (layout())
        layout()->addWidget(m_namedFolders);
    RebuildNamedFolderMenu();
}

QLineEdit* CXFileDialog::FileNameEdit() const
{
    return findChild<QLineEdit*>(u"fileNameEdit"_s);
}

void CXFileDialog::SetStoredFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // Labels and patterns alternate, and the first empty label ends the list. "Text
    // Files|*.txt;*.text|All|*.*||" gives "Text Files (*.txt *.text)" and "All (*.*)". A last
    // label without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2)
        filters << parts[i] + u" ("_s + QString(parts[i + 1]).replace(u';', u' ') + u')';
    setNameFilters(filters);
}

void CXFileDialog::RebuildNamedFolderMenu()
{
    // Deletes the old actions, which the menu owns, and their connections with them.
    m_menu->clear();
    QStringList aliases;
    ListFolderAliases(aliases);
    int id = 30001;
    for (const QString& alias : aliases) {
        QAction* action = m_menu->addAction(alias);
        action->setData(id++);
        // The alias is captured by value because the list ends with this method. It is expanded
        // only when chosen, so the definition of that moment counts, and a folder that does not
        // exist is ignored.
        connect(action, &QAction::triggered, this, [this, alias] {
            const QString folder = ExpandFolderAlias(alias, false);
            if (::IsExistingFolder(folder))
                GoToFolder(folder);
        });
    }
    QAction* quickAdd = m_menu->addAction(u"<Quick Add>"_s);
    quickAdd->setData(30000);
    connect(quickAdd, &QAction::triggered, this, &CXFileDialog::QuickAddFolder);
}

void CXFileDialog::GoToFolder(const QString& folder)
{
    QLineEdit* edit = FileNameEdit();
    // Read before the directory changes, so the text put back does not depend on what the change
    // does to the box.
    const QString typed = edit ? edit->text() : QString();
    setDirectory(folder);
    if (edit)
        edit->setText(m_openDialog ? QString() : typed);
}

void CXFileDialog::QuickAddFolder()
{
    QString folder = directory().absolutePath();
    // "/work/src/" becomes "/work/src" and is named "src"; the size test keeps a lone "/" from
    // becoming empty.
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    QString name = QFileInfo(folder).fileName();
    if (name.isEmpty())
        name = u"Root"_s; // the file system's root has no last component
    DefineFolderAlias(name, folder, true);
    RebuildNamedFolderMenu();
}

// ---- the editors' dialog ----

CEditorFileDialog::CEditorFileDialog(bool openDialog, const QString& defaultExtension,
    const QString& fileName, QWidget* parent, const QString& okCaption)
    : CXFileDialog(openDialog, fileName, parent)
{
    if (!okCaption.isEmpty())
        setLabelText(QFileDialog::Accept, okCaption);
    if (!openDialog) {
        QString extension = defaultExtension;
        // Both ".txt" and "txt" end up as the suffix "txt".
        if (extension.startsWith(u'.'))
            extension.remove(0, 1);
        setDefaultSuffix(extension);
        connect(this, &QFileDialog::filterSelected, this, &CEditorFileDialog::OnTypeChange);
    }
}

QString CEditorFileDialog::PatternExtension(const QString& filter)
{
    // The patterns stand in the last bracket of the filter text.
    const qsizetype open = filter.lastIndexOf(u'(');
    // Text without a bracket is taken as patterns as a whole, and a closing bracket is cut only
    // when it is there.
    QString patterns = open >= 0 ? filter.mid(open + 1).chopped(filter.endsWith(u')') ? 1 : 0) : filter;
    const qsizetype dot = patterns.indexOf(u'.');
    if (dot < 0)
        return {};
    // Everything after the first dot counts, up to a separator: "Web (*.html *.htm)" gives "html",
    // and "*.tar.gz" gives "tar.gz".
    QString pattern = patterns.mid(dot + 1);
    for (const QChar separator : { u';', u' ' }) {
        if (const qsizetype end = pattern.indexOf(separator); end >= 0)
            pattern.truncate(end);
    }
    // A wildcard or path character means there is no fixed extension to give: "*.*" leaves "*"
    // here and so answers empty.
    for (const QChar bad : QStringView(u" #%/\\*")) {
        if (pattern.contains(bad))
            return {};
    }
    return pattern;
}

QString CEditorFileDialog::ReplaceFileNameExtension(const QString& name, const QString& extension)
{
    if (extension == u".")
        return name;
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const qsizetype dot = name.lastIndexOf(u'.');
    // The dot must lie beyond the first character of the last component. "a.txt" with "html"
    // becomes "a.html", but ".profile" keeps its whole name and "src.d/readme" keeps the dot of
    // its folder.
    const QString stem = dot > slash + 1 ? name.left(dot) : name;
    return extension.isEmpty() ? stem : stem + u'.' + extension;
}

void CEditorFileDialog::accept()
{
    if (!IsOpenDialog()) {
        // value(0) gives an empty string when nothing is selected, where indexing would be out of
        // range.
        const QString chosen = selectedFiles().value(0);
        if (IsExistingFile(chosen) && IsReadOnlyFile(chosen)) {
            platform::DoMessageBox(doctext::ReadOnlySaveRefused.toString().arg(chosen));
            return;
        }
    }
    CXFileDialog::accept();
}

void CEditorFileDialog::OnTypeChange(const QString& filter)
{
    const QString extension = PatternExtension(filter);
    // The suffix follows the type as well, for a name typed later without an extension. Choosing
    // "All (*.*)" clears it and turns a typed "page.txt" into "page".
    setDefaultSuffix(extension);
    if (QLineEdit* edit = FileNameEdit(); edit && !edit->text().isEmpty())
        edit->setText(ReplaceFileNameExtension(edit->text(), extension));
}

// ---- the folder chooser ----

CFolderDialog::CFolderDialog(const QString& caption, const QString& initialFolder, QWidget* parent)
    : CXFileDialog(true, QString(), parent)
{
    setWindowTitle(caption.isEmpty() ? u"Select Folder"_s : caption);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    setLabelText(QFileDialog::Accept, u"Select"_s);
    QString start = initialFolder;
    if (start.isEmpty() && IsUseActiveEditorFolderEnabled()) {
        if (CDocument* active = CLanternDocManager::ActiveDocument();
            active && !active->GetPathName().isEmpty())
            start = QFileInfo(active->GetPathName()).absolutePath();
    }
    // A given folder that does not exist leads straight here: the active document's folder is
    // tried only when none was given.
    if (start.isEmpty() || !::IsExistingFolder(start))
        start = GetCurrentUserDirectory();
    // If there is no user directory either, the dialog keeps the directory it already has.
    if (!start.isEmpty())
        setDirectory(start);
}

QString CFolderDialog::ChosenFolder() const
{
    const QStringList chosen = selectedFiles();
    return chosen.isEmpty() ? directory().absolutePath() : chosen.constFirst();
}
