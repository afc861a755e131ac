/*
 * Turns the folder trees of a project's packages into a flat list of parent choices and builds the
 * new sub-package's path from the chosen parent and the typed name. ParentPackages walks the disk
 * once, in the constructor, and each folder travels as the item data of its combo box entry. The
 * two change handlers rebuild the shown path from m_sourcePath, which holds the parent's folder
 * until accept() replaces it with the complete path.
 */
#include "workspace/project/SubPackageDialog.h"

#include "base/FileChoosers.h"
#include "platform/PathHelpers.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceDoc.h"
#include "workspace/project/WorkspaceLinks.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The folder's path below the root, with its separators as dots.
QString DottedBelow(const QString& folder, const QString& root)
{
    // The + 1 skips the separator after the root: root "C:/src" and folder "C:/src/com/acme" give
    // "com.acme". The folder must lie below the root, and the root must not end in a separator.
    return folder.mid(root.size() + 1).replace(u'/', u'.');
}

void AddUnique(std::vector<CCreateSubPackageDirectoryDialog::CParentPackage>& parents, const QString& name,
    const QString& folder)
{
    // Both name and folder must match to count as a duplicate, so equal dotted names under two
    // different roots both stay in the list.
    for (const auto& known : parents)
        if (known.name.compare(name, Qt::CaseInsensitive) == 0 && known.folder == folder)
            return;
    parents.push_back({ name, folder });
}

// Every folder below `folder`, depth first, each after its parent.
void AddSubfolders(std::vector<CCreateSubPackageDirectoryDialog::CParentPackage>& parents,
    const QString& folder, const QString& root, bool ignoreHidden)
{
    // Without NoDotAndDotDot the recursion would enter "." and ".." and not end.
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
    if (!ignoreHidden)
        filters |= QDir::Hidden;
    for (const QString& name : QDir(folder).entryList(filters, QDir::Name)) {
        const QString below = folder + u'/' + name;
        AddUnique(parents, DottedBelow(below, root), below);
        AddSubfolders(parents, below, root, ignoreHidden);
    }
}

} // namespace

std::vector<CCreateSubPackageDirectoryDialog::CParentPackage>
CCreateSubPackageDirectoryDialog::ParentPackages(const CWorkspaceDoc& project)
{
    std::vector<CParentPackage> parents;
    const bool ignoreHidden = IgnoreHiddenFolders();
    for (const auto& package : project.Packages()) {
        const QString root = PathHelpers::NormalizeSeparators(package->GetClassPathRoot());
        const QString source = PathHelpers::NormalizeSeparators(package->GetSourcePath());
        // Only lengths are compared, on the assumption that the source path starts with the root.
        // For a source equal to the root "C:/src/java" the entry is named "src.java".
        if (source.size() > root.size())
            AddUnique(parents, DottedBelow(source, root), source);
        else // the root itself, named without its leading separator (or drive)
            AddUnique(parents, root.mid(root.indexOf(u'/') + 1).replace(u'/', u'.'), root);
        // A source path shorter than the root is not scanned, since DottedBelow could not name its
        // subfolders.
        if (source.size() >= root.size())
            AddSubfolders(parents, source, root, ignoreHidden);
    }
    return parents;
}

CCreateSubPackageDirectoryDialog::CCreateSubPackageDirectoryDialog(
    const CWorkspaceDoc* project, QWidget* parent)
    : QDialog(parent)
    , m_parents(new QComboBox(this))
    , m_name(new QLineEdit(this))
    , m_path(new QLineEdit(this))
{
    setWindowTitle(u"Create Directory for Sub-Package"_s);
    m_parents->setObjectName(u"1090"_s);
    m_name->setObjectName(u"1093"_s);
    m_path->setObjectName(u"1107"_s);
    m_path->setReadOnly(true);
    auto* form = new QFormLayout;
    form->addRow(u"Name of parent package:"_s, m_parents);
    form->addRow(u"Package name:"_s, m_name);
    form->addRow(u"Package source path:"_s, m_path);
    auto* buttons = new QDialogButtonBox(this);
    m_create = buttons->addButton(u"Create"_s, QDialogButtonBox::AcceptRole);
    m_create->setObjectName(u"1"_s);
    m_create->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(u"2"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // accept is virtual, so this reaches the override below.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    GetDialogInitialFolder(QString(), m_sourcePath, QString());
    m_path->setText(m_sourcePath);
    if (project)
        for (const CParentPackage& package : ParentPackages(*project))
            m_parents->addItem(package.name, package.folder);
    // Connected only after the list is filled, so adding the first item does not call the handler;
    // the explicit call below does that once. With an empty list the index is -1 and the initial
    // folder stays in the path field.
    connect(
        m_parents, &QComboBox::currentIndexChanged, this, &CCreateSubPackageDirectoryDialog::OnParentChosen);
    connect(m_name, &QLineEdit::textEdited, this, &CCreateSubPackageDirectoryDialog::OnNameEdited);
    OnParentChosen(m_parents->currentIndex());
    m_create->setEnabled(false);
    m_name->setFocus();
}

CCreateSubPackageDirectoryDialog::CCreateSubPackageDirectoryDialog(QWidget* parent)
    : CCreateSubPackageDirectoryDialog(g_currentProject, parent)
{
}

void CCreateSubPackageDirectoryDialog::OnParentChosen(int index)
{
    if (index < 0)
        return;
    // The typed name survives a change of parent: it is appended again to the new folder.
    m_sourcePath = m_parents->itemData(index).toString();
    const QString name = m_name->text();
    if (name.isEmpty())
        m_path->setText(m_sourcePath);
    else
        m_path->setText(m_sourcePath + (m_sourcePath.endsWith(u'/') ? QString() : u"/"_s) + name);
}

// The separator goes in whenever the name changes, also when it becomes empty.
void CCreateSubPackageDirectoryDialog::OnNameEdited(const QString& name)
{
    m_create->setEnabled(!name.isEmpty());
    m_path->setText(m_sourcePath + u'/' + name);
}

void CCreateSubPackageDirectoryDialog::accept()
{
    if (m_name->text().isEmpty())
        return;
    // Must come before QDialog::accept, so that SourcePath() already gives the complete folder
    // when the dialog reports its end. After a cancel it still gives the parent's folder.
    m_sourcePath = m_path->text();
    QDialog::accept();
}
