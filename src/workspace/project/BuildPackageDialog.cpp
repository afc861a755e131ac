/*
 * Collects the settings of a build package in a dialog and creates the package in the current
 * project, or replaces the one being edited. The chosen type drives the form: TypeChanged() fills
 * in file types, paths and view types from the built-in table or the added types. Create, Advanced
 * and Configure share one path: Gather() reads the widgets into m_values, then MakeOrUpdate()
 * builds a package from them and keeps it in m_package. EditPackage() loads an existing package
 * into the finished dialog, and from then on a change of type leaves paths and view types alone.
 */
#include "workspace/project/BuildPackageDialog.h"

#include "base/FileChoosers.h"
#include "base/FileNames.h"
#include "base/FileUtilities.h"
#include "base/FolderLayout.h"
#include "base/ParameterMacros.h"
#include "documents/DocumentKindRequests.h"
#include "documents/DocumentLinks.h"
#include "platform/MessageBox.h"
#include "platform/PathHelpers.h"
#include "scripthost/EventScripts.h"
#include "workspace/project/JavaPackageName.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceDoc.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Shown as the destination when none is given; Gather() expands it, so the destination follows the
// source field until then.
constexpr QStringView SourcePathMacro = u"$(Source Path)";

// One row of the type table: the name in the list and the texts TypeChanged() puts into the
// file-type and view-type fields.
struct BuiltInType {
    QStringView name;
    QStringView sourceType;
    QStringView destinationType;
    QStringView extraViewTypes;
};
// "Custom" has no file types of its own here, because TypeChanged() puts back what the user last
// typed for it.
constexpr BuiltInType BuiltInTypes[] = {
    { u"Custom", u"", u"", u".*" },
    { u"Generic", u".*", u".*", u".*" },
    { u"Java", u".java", u".class", u".properties" },
    { u"HTML", u".html", u".html", u".htm" },
    { u"HTM", u".htm", u".htm", u".html" },
    { u"VRML", u".wrl", u".wrl", u".*" },
};

// The match is exact, including case. Null sends TypeChanged() on to the added types, so a
// built-in name wins over an added type of the same name.
const BuiltInType* FindBuiltIn(const QString& name)
{
    for (const BuiltInType& type : BuiltInTypes)
        if (type.name == name)
            return &type;
    return nullptr;
}

bool IsJava(const QString& type)
{
    // Case is ignored, so an added type called "JAVA" gets the package box too.
    return type.compare(u"Java"_s, Qt::CaseInsensitive) == 0;
}

bool AskYesNo(const QString& text)
{
    return DoMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Whether an editor kind opens files of the extension (".txt"); the project
// type counts. Asked afresh each time: the warning tells the user to add or
// enable the type, and the next Create must see that they did.
bool IsOpenedType(const QString& extension)
{
    // Lower case makes ".TXT" and ".txt" the same type; the lookup takes a pointer, so the key
    // needs a variable of its own.
    const QString key = extension.toLower();
    return key == u".pxv"_s || FindEditorTemplate(0, &key) != nullptr;
}

} // namespace

// The fields are filled before the signals are connected, so filling them runs no handler.
// FillTypes() calls TypeChanged() directly to bring the form into line with the opening type.
CCreateBuildPackageDialog::CCreateBuildPackageDialog(
    CBuildPackageValues values, std::vector<CPackageTypeChoice> addedTypes, QWidget* parent)
    : QDialog(parent)
    , m_values(std::move(values))
    , m_addedTypes(std::move(addedTypes))
    , m_types(new QListWidget(this))
    , m_source(new QLineEdit(this))
    , m_destination(new QLineEdit(this))
    , m_sourceType(new QLineEdit(this))
    , m_destinationType(new QLineEdit(this))
    , m_extraView(new QLineEdit(this))
    , m_title(new QLineEdit(this))
    , m_javaPackage(new QComboBox(this))
    , m_sourceControl(new QComboBox(this))
    , m_autoInclude(new QCheckBox(u"Auto include files"_s, this))
    , m_includeSubdirectories(new QCheckBox(u"Include Subdirectories"_s, this))
    , m_includeInBuild(new QCheckBox(u"Include in build"_s, this))
    , m_browseSource(new QPushButton(u"..."_s, this))
    , m_browseDestination(new QPushButton(u"..."_s, this))
{
    setWindowTitle(m_values.caption.isEmpty() ? u"Create Build Package"_s : m_values.caption);
    const std::pair<QWidget*, QStringView> ids[] = { { m_types, u"1023" }, { m_source, u"1107" },
        { m_destination, u"1108" }, { m_sourceType, u"1290" }, { m_destinationType, u"1291" },
        { m_extraView, u"1344" }, { m_title, u"1282" }, { m_javaPackage, u"1109" },
        { m_sourceControl, u"1349" }, { m_autoInclude, u"1224" }, { m_includeSubdirectories, u"1300" },
        { m_includeInBuild, u"1121" }, { m_browseSource, u"1119" }, { m_browseDestination, u"1120" } };
    for (const auto& [widget, id] : ids)
        widget->setObjectName(id.toString());
    auto* buttons = new QDialogButtonBox(this);
    // The button's own clicked signal is connected, to Create(), and the box's accepted signal is
    // not, so the dialog can stay open when no package could be made.
    m_create = buttons->addButton(u"Create"_s, QDialogButtonBox::AcceptRole);
    m_create->setObjectName(u"1"_s);
    buttons->addButton(QDialogButtonBox::Cancel);
    m_advanced = new QPushButton(u"Advanced..."_s, this);
    m_advanced->setObjectName(u"1370"_s);
    m_configure = new QPushButton(u"Configure..."_s, this);
    m_configure->setObjectName(u"1369"_s);

    auto* layout = new QGridLayout(this);
    int row = 0;
    // Puts a label on one grid row and its field on the next, with the browse button beside the
    // field if there is one. It advances the shared row counter, so the order of the calls is the
    // order on screen.
    const auto labelled = [&](const QString& label, QWidget* widget, QPushButton* browse = nullptr) {
        layout->addWidget(new QLabel(label, this), row++, 0, 1, 2);
        if (!browse) {
            layout->addWidget(widget, row++, 0, 1, 2);
            return;
        }
        browse->setFixedWidth(28);
        auto* line = new QHBoxLayout;
        line->addWidget(widget, 1);
        line->addWidget(browse);
        layout->addLayout(line, row++, 0, 1, 2);
    };
    labelled(u"Build type:"_s, m_types);
    labelled(u"Source path:"_s, m_source, m_browseSource);
    labelled(u"Destination path:"_s, m_destination, m_browseDestination);
    labelled(u"Source file type:"_s, m_sourceType);
    labelled(u"Destination file type:"_s, m_destinationType);
    labelled(u"Extra view file types to show in the project views"_s, m_extraView);
    labelled(u"Title:"_s, m_title);
    labelled(u"Java package relative to the source path"_s, m_javaPackage);
    labelled(u"Source Control:"_s, m_sourceControl);
    layout->addWidget(m_configure, row++, 1);
    // The row counter stays put here and advances with the next widget, which puts the two side by
    // side.
    layout->addWidget(m_autoInclude, row, 0);
    layout->addWidget(m_includeSubdirectories, row++, 1);
    layout->addWidget(m_includeInBuild, row, 0);
    layout->addWidget(m_advanced, row++, 1);
    layout->addWidget(buttons, row, 0, 1, 2);

    // The fallback is stored in the values as well, so BrowseSource() has a folder to start from
    // after the user clears the field.
    if (m_values.sourcePath.isEmpty())
        m_values.sourcePath = QDir::currentPath();
    m_source->setText(m_values.sourcePath);
    m_destination->setText(
        m_values.destinationPath.isEmpty() ? SourcePathMacro.toString() : m_values.destinationPath);
    m_title->setText(m_values.title);
    m_extraView->setText(m_values.extraViewTypes);
    m_autoInclude->setChecked(m_values.autoInclude);
    m_includeSubdirectories->setChecked(m_values.includeSubdirectories);
    m_includeInBuild->setChecked(m_values.includeInBuild);
    // TypeChanged() puts these texts back when a built-in type is picked after an added type
    // brought its own paths. They must be set before FillTypes(), which already runs
    // TypeChanged().
    m_openingSource = m_source->text();
    m_openingDestination = m_destination->text();
    m_sourceControl->addItem(u"<none>"_s);
    // The folders found here are the systems on offer; Configure() builds the path of a system's
    // script from the same folder name.
    const QDir systems(GetToolsFolder() + u"/Source Control"_s);
    for (const QString& name : systems.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        m_sourceControl->addItem(name);
    if (!m_values.sourceControl.isEmpty())
        if (const int found = m_sourceControl->findText(m_values.sourceControl, Qt::MatchStartsWith);
            found >= 0)
            m_sourceControl->setCurrentIndex(found);
    m_configure->setEnabled(!m_values.sourceControl.isEmpty());
    FillTypes();

    connect(m_types, &QListWidget::currentRowChanged, this, &CCreateBuildPackageDialog::TypeChanged);
    connect(m_autoInclude, &QCheckBox::toggled, this, &CCreateBuildPackageDialog::AutoIncludeChanged);
    // clicked comes from the user and not from setChecked(), so the remembered value is changed
    // here only by a real choice.
    connect(m_includeSubdirectories, &QCheckBox::clicked, this,
        [this](bool checked) { m_values.includeSubdirectories = checked; });
    connect(m_source, &QLineEdit::textChanged, this, &CCreateBuildPackageDialog::FillJavaPackages);
    // activated is likewise sent only for the user's choice, so filling the box or selecting an
    // entry from code raises no question.
    connect(m_javaPackage, &QComboBox::activated, this, &CCreateBuildPackageDialog::JavaPackageChosen);
    connect(m_sourceControl, &QComboBox::currentIndexChanged, this,
        [this](int index) { m_configure->setEnabled(index > 0); });
    connect(m_configure, &QPushButton::clicked, this, &CCreateBuildPackageDialog::Configure);
    connect(m_browseSource, &QPushButton::clicked, this, &CCreateBuildPackageDialog::BrowseSource);
    connect(m_browseDestination, &QPushButton::clicked, this, &CCreateBuildPackageDialog::BrowseDestination);
    connect(m_create, &QPushButton::clicked, this, &CCreateBuildPackageDialog::Create);
    connect(m_advanced, &QPushButton::clicked, this, &CCreateBuildPackageDialog::Advanced);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    AutoIncludeChanged();
}

CCreateBuildPackageDialog::~CCreateBuildPackageDialog() = default;

void CCreateBuildPackageDialog::BrowseSource()
{
    const QString start = m_source->text().isEmpty() ? m_values.sourcePath : m_source->text();
    QString folder;
    // Setting the text also refills the Java packages through textChanged, if their box is
    // enabled.
    if (BrowseForFolder(this, u"Select a folder for your source files"_s, folder, start))
        m_source->setText(folder);
}

void CCreateBuildPackageDialog::BrowseDestination()
{
    // The bare macro is no folder a chooser could start in, so the source folder is used in its
    // place.
    const bool fromSource = m_destination->text().compare(SourcePathMacro, Qt::CaseInsensitive) == 0;
    QString folder;
    if (BrowseForFolder(this, u"Select a folder for your destination files"_s, folder,
            fromSource ? m_source->text() : m_destination->text()))
        m_destination->setText(folder);
}

void CCreateBuildPackageDialog::FillTypes()
{
    QStringList names;
    for (const BuiltInType& type : BuiltInTypes)
        names << type.name.toString();
    for (const CPackageTypeChoice& type : m_addedTypes)
        names << type.name;
    names.sort();
    m_types->addItems(names);
    const QList<QListWidgetItem*> chosen = m_types->findItems(m_values.buildType, Qt::MatchExactly);
    // TypeChanged() is called directly below, whether or not the current row changes; the block
    // keeps the signal from running it a second time.
    QSignalBlocker block(m_types);
    // An unknown or empty build type selects the first name in sorted order, not the first in the
    // table; with the built-in types alone that is "Custom".
    m_types->setCurrentItem(chosen.isEmpty() ? m_types->item(0) : chosen.first());
    TypeChanged();
}

// The result points into m_addedTypes, so it holds only while that vector is left unchanged. Of
// two types with the same name the first is found.
const CPackageTypeChoice* CCreateBuildPackageDialog::AddedType(const QString& name) const
{
    for (const CPackageTypeChoice& type : m_addedTypes)
        if (type.name == name)
            return &type;
    return nullptr;
}

// The file types, their edits and (outside edit mode) the paths and extra
// view types follow the chosen type; the types typed for "Custom" come back.
void CCreateBuildPackageDialog::TypeChanged()
{
    const QString type = m_types->currentItem() ? m_types->currentItem()->text() : QString();
    // Cleared first, so that a type without a handler leaves the Advanced button disabled at the
    // end.
    m_advancedHandler.clear();
    // The typed file types must be saved before the fields are overwritten below. On the first
    // call the previous type is empty and nothing is saved.
    if (m_previousType == u"Custom"_s) {
        m_customSource = m_sourceType->text();
        m_customDestination = m_destinationType->text();
    }
    m_previousType = type;
    m_values.buildType = type;
    const bool custom = type == u"Custom"_s;
    m_sourceType->setReadOnly(!custom);
    m_destinationType->setReadOnly(!custom);
    if (const BuiltInType* builtIn = FindBuiltIn(type)) {
        m_sourceType->setText(custom ? m_customSource : builtIn->sourceType.toString());
        m_destinationType->setText(custom ? m_customDestination : builtIn->destinationType.toString());
        // In edit mode the paths and view types are those of the package, and choosing another
        // type must not replace them.
        if (!m_editMode) {
            m_extraView->setText(builtIn->extraViewTypes.toString());
            m_source->setText(m_openingSource);
            m_destination->setText(m_openingDestination);
        }
    } else if (const CPackageTypeChoice* added = AddedType(type)) {
        m_sourceType->setText(added->sourceType);
        m_destinationType->setText(added->destinationType);
        m_advancedHandler = added->advancedHandler;
        if (!m_editMode) {
            m_extraView->setText(added->extraViewTypes);
            m_source->setText(added->sourcePath);
            m_destination->setText(added->destinationPath);
        }
    }
    // The box must be enabled before the fill, because FillJavaPackages() returns at once while it
    // is disabled.
    m_javaPackage->setEnabled(IsJava(type));
    if (IsJava(type))
        FillJavaPackages();
    m_advanced->setEnabled(!m_advancedHandler.isEmpty());
    AutoIncludeChanged();
}

void CCreateBuildPackageDialog::AutoIncludeChanged()
{
    const bool autoInclude = m_autoInclude->isChecked();
    m_includeSubdirectories->setEnabled(autoInclude);
    if (autoInclude) {
        // Shows the remembered choice, which is false once auto-include has been switched off:
        // ticking it again leaves subdirectories unticked until the user ticks them.
        m_includeSubdirectories->setChecked(m_values.includeSubdirectories);
    } else {
        m_values.includeSubdirectories = false;
        m_includeSubdirectories->setChecked(false);
    }
}

// "<empty>", then the source path's last folders joined by '.', growing
// upwards; then the package the folder's sources declare is chosen, with a
// warning when the path cannot hold it.
void CCreateBuildPackageDialog::FillJavaPackages()
{
    if (!m_javaPackage->isEnabled())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_javaPackage->clear();
    m_javaPackage->addItem(u"<empty>"_s);
    const QString source = PathHelpers::NormalizeSeparators(m_source->text());
    const QStringList folders = source.split(u'/', Qt::SkipEmptyParts);
    QString name;
    // Works from the last folder up: "/src/com/app" gives "app", "com.app" and "src.com.app".
    for (qsizetype i = folders.size() - 1; i >= 0; --i) {
        name = name.isEmpty() ? folders[i] : folders[i] + u'.' + name;
        m_javaPackage->addItem(name);
    }
    const std::optional<CDefaultJavaPackage> found = GetDefaultJavaPackage(source);
    // The wait cursor goes before the warning below can open, so the message box is not shown
    // under it.
    QApplication::restoreOverrideCursor();
    if (!found) {
        const int current = m_javaPackage->findText(m_values.javaPackage, Qt::MatchExactly);
        // With no declared package the one in the values is tried; if it is not listed, findText()
        // gives -1 and max() turns that into 0, "<empty>".
        m_javaPackage->setCurrentIndex(std::max(current, 0));
    } else if (const int entry = m_javaPackage->findText(found->name, Qt::MatchExactly); entry > 0) {
        m_javaPackage->setCurrentIndex(entry);
    } else {
        // The declared package is not a tail of the path: for "com.app" in "/src/other" the
        // entries are only "other" and "src.other".
        m_javaPackage->setCurrentIndex(0);
        DoMessageBox(u"Warning: source directory \""_s + m_source->text()
            + u"\"\nis not a valid source directory for the source file \""_s + found->sourceFile
            + u"\"\nwith the package name: "_s + found->name);
    }
}

// A package other than the one the folder's sources declare may be a slip:
// the default is offered, never forced.
void CCreateBuildPackageDialog::JavaPackageChosen(int index)
{
    if (!IsJava(m_values.buildType))
        return;
    // Index 0 is "<empty>", which the values hold as an empty name.
    m_values.javaPackage = index > 0 ? m_javaPackage->itemText(index) : QString();
    const std::optional<CDefaultJavaPackage> found
        = GetDefaultJavaPackage(PathHelpers::NormalizeSeparators(m_source->text()));
    const QString defaultName = found ? found->name : QString();
    // The question comes only when the choice differs from the default. No keeps the choice; Yes
    // goes on to replace it.
    if (defaultName == m_values.javaPackage
        || !AskYesNo(u"Warning: Package name: \""_s + m_values.javaPackage
            + u"\"\ndoes not appear to be a valid package name"_s
            + u"\"\nDo you want to choose the default package name?"_s))
        return;
    m_values.javaPackage = defaultName;
    SelectJavaPackage(defaultName);
}

void CCreateBuildPackageDialog::SelectJavaPackage(const QString& name)
{
    // An empty name, or one that no entry begins with, selects "<empty>".
    const int entry = name.isEmpty() ? 0 : m_javaPackage->findText(name, Qt::MatchStartsWith);
    m_javaPackage->setCurrentIndex(std::max(entry, 0));
}

bool CCreateBuildPackageDialog::ExtraViewTypesAccepted()
{
    const QString types = m_extraView->text();
    // The wildcard names no particular type, so there is nothing to look up.
    if (types == u".*"_s)
        return true;
    // The types are written one after another: ".htm.html" splits into "htm" and "html", and each
    // gets its dot back before the lookup. The first No ends the check.
    for (const QString& piece : types.split(u'.', Qt::SkipEmptyParts)) {
        const QString type = u'.' + piece;
        if (IsOpenedType(type))
            continue;
        if (!AskYesNo(u"Warning: Extra view type \""_s + type + u"\" is not active/defined.\n"_s
                + u"Before this type will be shown you will need to add/activate\n"_s
                + u"this type. If it is not active you can use View/Enable file types...\n"_s
                + u"to activate it. Otherwise you will need to add the document type.\n"_s
                + u"See Documents/IDE/How to/Add a new document type for details.\n"_s
                + u"Do you want to continue?"_s))
            return false;
    }
    return true;
}

// Reads the dialog into the values; false when the user declined to go on.
bool CCreateBuildPackageDialog::Gather()
{
    // The values are written field by field as the reading goes on. After a No some of them are
    // already new, while the source and destination paths are still the earlier ones.
    m_values.sourceControl = m_sourceControl->currentIndex() > 0 ? m_sourceControl->currentText() : QString();
    m_values.sourceFileType = m_sourceType->text();
    m_values.destinationFileType = m_destinationType->text();
    m_values.title = m_title->text();
    m_values.javaPackage = IsJava(m_values.buildType) && m_javaPackage->currentIndex() > 0
        ? m_javaPackage->currentText()
        : QString();
    QString source = PathHelpers::NormalizeSeparators(m_source->text());
    // A lone "/" is the root and must stay; stripping it would leave no path.
    if (source.size() > 1)
        source = PathHelpers::StripTrailingSeparators(source);
    // A missing folder is only asked about here; MakePackage() tries to create it.
    if (!QFileInfo(source).isDir()
        && !AskYesNo(u"Warning: source directory \""_s + source
            + u"\"\ndoes not exist. \nDo you want to create this Package?"_s))
        return false;
    m_values.extraViewTypes = m_extraView->text();
    if (!ExtraViewTypesAccepted())
        return false;
    m_values.sourcePath = source;
    QString name = u"source path"_s;
    // The macro is set just for this expansion and removed right after it. With the source
    // "/src/app", "$(Source Path)/out" becomes "/src/app/out".
    SetParameterMacro(name, &source);
    QString destination;
    ExpandParameterMacros(destination, m_destination->text());
    RemoveParameterMacro(name);
    m_values.destinationPath = destination;
    // The field now shows the expanded path, so after Advanced or Configure the destination no
    // longer follows a change of the source.
    m_destination->setText(destination);
    m_values.autoInclude = m_autoInclude->isChecked();
    m_values.includeSubdirectories = m_includeSubdirectories->isChecked();
    m_values.includeInBuild = m_includeInBuild->isChecked();
    return true;
}

// Makes the folders, then the package, and adds it to the current project if there is one. The
// result is empty when the source folder does not exist and cannot be created.
DispatchRef<CXPackage> CCreateBuildPackageDialog::MakePackage(const CBuildPackageValues& values)
{
    QString destination = values.destinationPath;
    if (!QFileInfo(values.sourcePath).isDir())
        CreateDirectoryPath(values.sourcePath);
    if (!destination.isEmpty() && !QFileInfo(destination).isDir())
        CreateDirectoryPath(destination);
    // An empty destination, or one that could not be created, falls back to the source folder;
    // only a missing source folder stops the package.
    if (!QFileInfo(destination).isDir())
        destination = values.sourcePath;
    if (!QFileInfo(values.sourcePath).isDir())
        return {};
    // The two file types are stored as one text, ".java" and ".class" as ".java.class";
    // EditPackage() takes them apart again.
    DispatchRef<CXPackage> package(
        new CXPackage({ values.buildType, values.sourceFileType + values.destinationFileType,
            values.sourcePath, destination, values.javaPackage, values.extraViewTypes }));
    package->SetAutoInclude(values.autoInclude);
    package->SetIncludeSubdirectories(values.includeSubdirectories);
    package->SetIncludeInBuild(values.includeInBuild);
    // Source control is set on the project, not on the package, so the choice made here applies to
    // the project as a whole.
    if (g_currentProject)
        g_currentProject->SetSourceControl(values.sourceControl);
    package->SetTitle(values.title);
    // Added last, so the project receives the package with its settings and title in place.
    if (g_currentProject)
        g_currentProject->AddPackage(package.get());
    return package;
}

// A package held already is replaced, keeping its properties. When the new
// one cannot be made (its folders cannot be created) the old one stays as
// it was, so nothing the user had is lost. False when nothing was made.
bool CCreateBuildPackageDialog::MakeOrUpdate()
{
    // The local reference keeps the old package alive while it is out of the project, so it can be
    // put back or its properties copied.
    const DispatchRef<CXPackage> old = std::exchange(m_package, {});
    if (old && g_currentProject)
        g_currentProject->RemovePackage(old.get());
    m_package = MakePackage(m_values);
    if (!m_package) {
        if (old && g_currentProject)
            g_currentProject->AddPackage(old.get());
        m_package = old;
        return false;
    }
    // The new package starts without the old one's properties, so they are copied over one by one.
    if (old)
        for (const auto& [name, value] : old->Properties().Entries())
            m_package->SetProperty(name, value);
    return true;
}

// A package whose folders cannot be made is said so, and the dialog stays
// open for another path; a question answered No closes it as it stands.
void CCreateBuildPackageDialog::Create()
{
    if (Gather() && !MakeOrUpdate()) {
        DoMessageBox(u"The source folder \""_s + m_values.sourcePath
                + u"\" could not be created.\nNo package was made."_s,
            MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A No in Gather() leads here too, with m_package as it was before.
    accept();
}

void CCreateBuildPackageDialog::Advanced()
{
    // The handler is given a real package, so one is made and added to the project before Create
    // is pressed; a later Create replaces it.
    if (!Gather() || !MakeOrUpdate())
        return;
    const Variant argument { DispatchPtr(m_package) };
    RunScriptOnEventBool(m_advancedHandler, &argument);
    // The script may have changed the package. Its values go back into the fields, because the
    // next Gather() reads the fields and would otherwise undo those changes.
    m_destination->setText(m_package->GetDestinationPath());
    m_source->setText(m_package->GetSourcePath());
    m_includeInBuild->setChecked(m_package->GetIncludeInBuild());
    // Set before the subdirectories box, because a change here runs AutoIncludeChanged(), which
    // sets that box from the remembered value.
    m_autoInclude->setChecked(m_package->GetAutoInclude());
    m_includeSubdirectories->setChecked(m_package->GetIncludeSubdirectories());
}

// The package is made (or replaced) first, as for "Create"; the dialog stays open.
void CCreateBuildPackageDialog::Configure()
{
    if (m_sourceControl->currentIndex() <= 0 || !Gather() || !MakeOrUpdate())
        return;
    const QString system = m_sourceControl->currentText();
    const QString page = GetToolsFolder() + u"/Source Control/"_s + system + u"/configure.dscript"_s;
    if (!QFileInfo(page).isFile()) {
        DoMessageBox(u"Configure.dscript is not defined for the %1 source control system.\n"_s
                     u"See Tools/Source Control/_readMe for more information."_s.arg(system));
        return;
    }
    // The link may be unset; then the package has been made but no page opens.
    if (DocumentLinks().openScriptDialog)
        DocumentLinks().openScriptDialog(page);
}

// Call this on a constructed dialog, before it is shown. The order of the steps matters, since
// several of them set off the handlers connected in the constructor.
void CCreateBuildPackageDialog::EditPackage(CXPackage& package, bool locked)
{
    // Must come before the type is selected below, or TypeChanged() would replace the package's
    // paths and view types.
    m_editMode = true;
    // Holding the package here is what makes MakeOrUpdate() replace it and not add a second one.
    m_package = DispatchRef<CXPackage>(&package);
    m_create->setText(u"Update"_s);
    // Locked fixes the source folder and the type; the destination, title and the rest can still
    // be edited.
    m_source->setEnabled(!locked);
    m_browseSource->setEnabled(!locked);
    m_types->setEnabled(!locked);
    m_source->setText(package.GetSourcePath());
    m_destination->setText(package.GetDestinationPath());
    m_title->setText(package.GetTitle());
    m_extraView->setText(package.GetExtraViewFileTypes());
    m_values.javaPackage = package.GetName();
    // Stored in the values before the auto-include box is set, since its handler copies this value
    // into the subdirectories box.
    m_values.includeSubdirectories = package.GetIncludeSubdirectories();
    m_autoInclude->setChecked(package.GetAutoInclude());
    m_includeInBuild->setChecked(package.GetIncludeInBuild());
    const QList<QListWidgetItem*> type = m_types->findItems(package.GetPackageTypeText(), Qt::MatchExactly);
    // Selecting the type runs TypeChanged(), which overwrites the file types, so the package's own
    // are set after it.
    if (!type.isEmpty())
        m_types->setCurrentItem(type.first());
    // The stored file types split at their last '.' into source and destination.
    const QString fileTypes = package.GetFileTypes();
    // ".java.class" splits at index 5 into ".java" and ".class". A single type such as ".txt" has
    // its last dot at 0 and serves as both source and destination; so does a text without a dot.
    const qsizetype split = fileTypes.lastIndexOf(u'.');
    m_sourceType->setText(split > 0 ? fileTypes.left(split) : fileTypes);
    m_destinationType->setText(split > 0 ? fileTypes.mid(split) : fileTypes);
    // Needed when the auto-include box already had the right state: setChecked() then sends no
    // signal, and the subdirectories box would not be brought up to date.
    AutoIncludeChanged();
}
