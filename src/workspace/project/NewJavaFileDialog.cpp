/*
 * Asks the user for a new Java class and writes its file. AskForNewJavaFile gathers the project's
 * packages, the template names and a starting folder, runs the dialog and returns a plain answer;
 * CreateNewJavaFile later turns that answer into text, from a template script or a built-in class,
 * and puts it on the disk. Inside the dialog the path and package are recomputed from the package
 * entry, the folder and the class name at each change, and the caller reads them once the dialog
 * has closed. The template position last used is shared through one variable of the program.
 */
#include "workspace/project/NewJavaFileDialog.h"

#include "base/BaseLinks.h"
#include "base/FileChoosers.h"
#include "base/FolderLayout.h"
#include "base/FolderSearch.h"
#include "documents/SafeSaveFile.h"
#include "platform/MessageBox.h"
#include "platform/PathHelpers.h"
#include "platform/TextCodec.h"
#include "scripthost/EventScripts.h"
#include "workspace/project/JavaPackageName.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceDoc.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Both are texts for the package list only: ComputePath goes by the entry's index, so they never
// end up in a package statement.
constexpr QStringView NoPackage = u"<no package>";
constexpr QStringView DefaultPackage = u"<default package>";

constexpr QStringView TemplatesInTools = u"EventHandlers/Java file/Templates";
constexpr QStringView TemplatesInData = u"File Templates/Java file/Templates";
constexpr QStringView TemplatesReadMe = u"_ReadMe.info";

// A position in the list as the dialog sorts it, not a name. The dialog takes the first template
// when the position is out of range.
int g_rememberedTemplate = 0;

QString Dotted(QString path)
{
    path.replace(u'\\', u'.');
    path.replace(u'/', u'.');
    return path;
}

bool IsSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// The part of `path` below `root` (and the separator after it).
QString Below(const QString& root, const QString& path)
{
    // Cuts by length alone, so the path must start with the root. Root "/p/src" and path
    // "/p/src/com/acme" give "com/acme"; a path equal to the root gives an empty string.
    qsizetype from = root.size();
    while (from < path.size() && IsSeparator(path[from]))
        ++from;
    return path.mid(from);
}

void AddOnce(std::vector<CJavaPackageChoice>& choices, CJavaPackageChoice choice)
{
    // Name and folder must both be equal, so two folders that give the same package name both stay
    // in the list.
    if (std::find(choices.begin(), choices.end(), choice) == choices.end())
        choices.push_back(std::move(choice));
}

// Lists each folder before the ones below it. The root is passed down unchanged because names are
// measured from it and not from the folder being listed: under root /p/src, /p/src/com/acme/util
// becomes com.acme.util.
void AddFoldersBelow(std::vector<CJavaPackageChoice>& choices, const QString& root, const QString& folder)
{
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot;
    if (!IsIgnoreHiddenFolders())
        filters |= QDir::Hidden;
    const QFileInfoList entries = QDir(folder).entryInfoList(filters, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        AddOnce(choices, { Dotted(Below(root, entry.filePath())), entry.filePath() });
        AddFoldersBelow(choices, root, entry.filePath());
    }
}

// A class name is a Java identifier, so that the name can never lead the
// file's path out of the chosen folder.
bool IsJavaIdentifier(const QString& name)
{
    // The first character may not be a digit, so "Shape2" passes and "2Shape" does not. The empty
    // test comes first because name[0] needs a character.
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_' || name[0] == u'$'))
        return false;
    return std::all_of(
        name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; });
}

// A folder on the disk named by an absolute path, so that a new file
// never lands in whatever folder the program was started from.
bool IsAbsoluteFolder(const QString& path)
{
    const QFileInfo folder(path);
    return folder.isAbsolute() && folder.isDir();
}

// Adds no second separator: "/" and "A.java" give "/A.java", "/src" and "A.java" give
// "/src/A.java". With an empty folder the bare name comes back, which is a relative path.
QString InFolder(const QString& folder, const QString& name)
{
    return folder.isEmpty() || IsSeparator(folder.back()) ? folder + name : folder + u'/' + name;
}

} // namespace

std::vector<CJavaPackageChoice> ProjectJavaPackages(const CWorkspaceDoc* project)
{
    std::vector<CJavaPackageChoice> choices;
    if (!project)
        return choices;
    for (const auto& package : project->Packages()) {
        if (package->GetPackageTypeText().compare(u"Java"_s, Qt::CaseInsensitive) != 0)
            continue;
        const QString root = package->GetClassPathRoot();
        const QString folder = package->GetSourcePath();
        // Sources that start at the class-path root are in the unnamed
        // package: a name made of the root's path would be declared by no
        // class there and compile nowhere.
        if (folder.size() > root.size())
            AddOnce(choices, { Dotted(Below(root, folder)), folder });
        else
            AddOnce(choices, { QString(), root });
        // Runs for the unnamed package too, so folders below the class-path root are offered under
        // their own dotted names.
        AddFoldersBelow(choices, root, folder);
    }
    return choices;
}

QStringList JavaFileTemplateNames(const QString& toolsFolder, const QString& dataFolder)
{
    QStringList names;
    for (const QString& folder : { platform::PathHelpers::Join(toolsFolder, TemplatesInTools),
             platform::PathHelpers::Join(dataFolder, TemplatesInData) }) {
        // A templates folder that is not found adds no names and does not end the list.
        const std::optional<QString> found = platform::PathHelpers::FindProgramFile(folder);
        if (!found)
            continue;
        // A template the user keeps under a shipped one's name takes its place.
        for (const QFileInfo& file : QDir(*found).entryInfoList({ u"*.script"_s }, QDir::Files, QDir::Name)) {
            // The complete base name drops only the last suffix, so "Main.Window.script" is listed
            // as "Main.Window"; JavaFileTemplateScript appends ".script" to get back to the file.
            if (!names.contains(file.completeBaseName()))
                names << file.completeBaseName();
        }
    }
    return names;
}

// For com.acme and Shape the text is "package com.acme;", two blank lines, then "class Shape {".
// Without a package the text starts with a blank line. It ends at the closing brace, with no line
// break after it.
QByteArray NewJavaFileText(const QString& packageName, const QString& className)
{
    QString text;
    if (!packageName.isEmpty())
        text = u"package "_s + packageName + u";\n\n"_s;
    text += u"\nclass "_s + className + u" {\n\n\n}"_s;
    return text.toUtf8();
}

platform::FileResult WriteNewJavaFile(const QString& path, const QByteArray& text, ExistingJavaFile existing)
{
    // The name is taken from the path itself, so this holds whatever class name the caller had in
    // mind. "A.b.java" has the base name "A.b" and is refused.
    const QString name = QFileInfo(path).completeBaseName();
    if (!IsJavaIdentifier(name))
        return platform::FileResult::Failure(u"\"%1\" is no Java class name."_s.arg(name));
    // Agreement to replace matters only while there is a file. When it has gone since the user was
    // asked, the file is made as a new one below.
    if (existing == ExistingJavaFile::Replace && QFileInfo::exists(path)) {
        // The old text stays whole until the new one is on the disk.
        CSafeSaveFile file;
        platform::FileResult result = file.OpenForSave(path, text.size(), CSafeSaveFile::Mode::Safe);
        if (result)
            result = file.Write(text);
        // Close can still fail, and its result then goes back as it is, without the "cannot be
        // replaced" wording.
        if (result)
            return file.Close();
        file.Abort();
        return platform::FileResult::Failure(
            u"The file \"%1\" cannot be replaced: %2"_s.arg(path, result.message));
    }
    QFile file(path);
    // NewOnly: the file is made here or not at all, so no file that exists
    // (or appears meanwhile) is ever truncated.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // Looking for the file after the open has failed only picks the message; the open itself
        // decided whether a file could be made.
        return platform::FileResult::Failure(QFileInfo::exists(path)
                ? u"The file \"%1\" exists already; it was left as it is."_s.arg(path)
                : u"The file \"%1\" cannot be created: %2"_s.arg(path, file.errorString()));
    }
    if (file.write(text) != text.size())
        return platform::FileResult::Failure(
            u"The file \"%1\" cannot be written: %2"_s.arg(path, file.errorString()));
    return platform::FileResult::Success();
}

platform::FileResult WriteNewJavaFile(
    const QString& path, const QString& packageName, const QString& className)
{
    // The class name goes into the text, while the other overload checks the name in the path, so
    // each is tested where it is used.
    if (!IsJavaIdentifier(className))
        return platform::FileResult::Failure(u"\"%1\" is no Java class name."_s.arg(className));
    return WriteNewJavaFile(path, NewJavaFileText(packageName, className));
}

std::optional<QString> JavaFileTemplateScript(const QString& templateName)
{
    // A name with a separator would lead out of the two template folders. An empty name means that
    // no template was chosen, and CreateNewJavaFile then keeps its plain class.
    if (templateName.isEmpty() || templateName.contains(u'/') || templateName.contains(u'\\'))
        return std::nullopt;
    const QString file = templateName + u".script"_s;
    // The order is the reverse of JavaFileTemplateNames, which only collects names. Here it
    // counts: for a name in both folders the data folder's script runs.
    for (const QString& folder : { platform::PathHelpers::Join(GetDataFolder(), TemplatesInData),
             platform::PathHelpers::Join(GetToolsFolder(), TemplatesInTools) }) {
        // A folder that happens to be called like the script is passed over, and the search goes
        // on to the next place.
        if (const std::optional<QString> found
            = platform::PathHelpers::FindProgramFile(platform::PathHelpers::Join(folder, file));
            found && QFileInfo(*found).isFile())
            return found;
    }
    return std::nullopt;
}

CJavaFileText JavaTemplateText(const QString& script, const QString& packageName, const QString& className)
{
    // The arguments are named variables because the call takes their addresses.
    const platform::Variant package(packageName);
    const platform::Variant name(className);
    platform::Variant result;
    if (!RunScriptFunction(u"JavaFileText"_s, script, &result, &package, &name)) {
        return { std::nullopt,
            u"The template \"%1\" makes no Java file: its script has no function JavaFileText(packageName, className) that runs. _ReadMe.info beside the templates says how a template is written."_s
                .arg(QFileInfo(script).completeBaseName()) };
    }
    // The type is tested on the resolved value, and only a string is taken: a number or a missing
    // return value is reported and not converted to text.
    const platform::Variant& text = result.Resolved();
    if (text.Type() != platform::VT_BSTR)
        return { std::nullopt,
            u"The template \"%1\" gave no text for the file: its function JavaFileText returned no string."_s
                .arg(QFileInfo(script).completeBaseName()) };
    return { text.ToText().value, {} };
}

platform::FileResult CreateNewJavaFile(const CNewJavaFileAnswer& answer)
{
    // Tested before the template is looked up, so no script runs for a class name that would be
    // refused at the end anyway.
    if (!IsJavaIdentifier(answer.className))
        return platform::FileResult::Failure(u"\"%1\" is no Java class name."_s.arg(answer.className));
    QByteArray text = NewJavaFileText(answer.packageName, answer.className);
    // The plain class stands unless a script is found. Once one is found, its failure ends the
    // whole call with nothing written, and the plain class does not step in.
    if (const std::optional<QString> script = JavaFileTemplateScript(answer.templateName)) {
        const CJavaFileText made = JavaTemplateText(*script, answer.packageName, answer.className);
        if (!made.text)
            return platform::FileResult::Failure(made.message);
        text = made.text->toUtf8();
    }
    return WriteNewJavaFile(
        answer.fullPath, text, answer.replace ? ExistingJavaFile::Replace : ExistingJavaFile::Keep);
}

namespace {

// The id serves as the object name, so 1223 becomes "1223". For "Create Untitled" the same number
// is also the dialog's result code.
QPushButton* Button(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

// A window in front of the modal dialog that shows a text to read while the
// dialog stays open: as the dialog's own child, the dialog's modality
// leaves it free to scroll, select and close. It goes with the dialog.
QDialog* ShowReadMeWindow(QDialog* dialog, const QString& title, const QString& text)
{
    auto* window = new QDialog(dialog);
    window->setObjectName(u"ReadMe"_s);
    window->setWindowTitle(title);
    // Closing deletes the window, which clears the dialog's QPointer to it, and the next click on
    // "?" then makes a new one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* view = new QPlainTextEdit(window);
    view->setReadOnly(true);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setPlainText(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    // The standard Close button has the reject role, so rejected is the signal it raises.
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(view);
    layout->addWidget(buttons);
    window->resize(640, 480);
    window->show();
    return window;
}

} // namespace

// The parameter rememberedTemplate hides the member of that name, hence this-> in the body. The
// packages have been moved into m_packages, so the body must read them there.
CNewJavaFileDialog::CNewJavaFileDialog(std::vector<CJavaPackageChoice> packages, QStringList templates,
    QString initialFolder, QWidget* parent, QString presetTemplate, int rememberedTemplate)
    : QDialog(parent)
    , folder(std::move(initialFolder))
    , rememberedTemplate(rememberedTemplate)
    , m_packages(std::move(packages))
    , m_package(new QComboBox(this))
    , m_template(new QComboBox(this))
    , m_className(new QLineEdit(this))
    , m_fullPath(new QLineEdit(this))
    , m_browse(Button(this, 1223, u"..."_s))
    , m_readMe(Button(this, 1224, u"?"_s))
    , m_create(Button(this, 1, u"Create File"_s))
    , m_createUntitled(Button(this, CreateUntitled, u"Create Untitled"_s))
{
    setObjectName(u"171"_s);
    setWindowTitle(u"New Java File"_s);
    m_package->setObjectName(u"1108"_s);
    m_template->setObjectName(u"1360"_s);
    m_className->setObjectName(u"1109"_s);
    m_fullPath->setObjectName(u"1222"_s);
    m_fullPath->setReadOnly(true);

    // Entry 0 stands for no package, which puts m_packages[i] at entry i + 1; ComputePath takes
    // the 1 off again.
    m_package->addItem(NoPackage.toString());
    for (const CJavaPackageChoice& choice : m_packages)
        m_package->addItem(
            choice.name.isEmpty() ? DefaultPackage.toString() + u' ' + choice.folder : choice.name);
    m_package->setEnabled(!m_packages.empty());

    // Sorting comes before a position is used, since the remembered one counts in the sorted list.
    // A preset template that is not among the names goes in front, so the indexOf below finds it
    // in any case.
    templates.sort(Qt::CaseInsensitive);
    if (!presetTemplate.isEmpty() && !templates.contains(presetTemplate)) {
        templates.prepend(presetTemplate);
        this->rememberedTemplate = 0;
    }
    m_template->addItems(templates);
    m_template->setEnabled(!templates.isEmpty());
    if (!presetTemplate.isEmpty())
        m_template->setCurrentIndex(int(templates.indexOf(presetTemplate)));
    else if (!templates.isEmpty())
        m_template->setCurrentIndex(
            this->rememberedTemplate >= 0 && this->rememberedTemplate < templates.size()
                ? this->rememberedTemplate
                : 0);

    QPushButton* cancel = Button(this, 2, u"Cancel"_s);
    m_create->setDefault(true);
    m_create->setEnabled(false);
    // className is set first because both the button's state and ComputePath depend on it. While
    // the name is no identifier the path is still shown, but "Create File" stays off.
    connect(m_className, &QLineEdit::textChanged, this, [this] {
        className = m_className->text();
        m_create->setEnabled(IsJavaIdentifier(className));
        ComputePath();
    });
    // Connected after the list is filled: the first addItem moves the index from -1 to 0 and would
    // otherwise call PackageChosen on a half-built dialog.
    connect(m_package, &QComboBox::currentIndexChanged, this, &CNewJavaFileDialog::PackageChosen);
    connect(m_browse, &QPushButton::clicked, this, &CNewJavaFileDialog::ChooseFolder);
    connect(m_readMe, &QPushButton::clicked, this, &CNewJavaFileDialog::OpenTemplatesReadMe);
    // QDialog::accept is virtual, so the click reaches this class's accept and its question about
    // an existing file.
    connect(m_create, &QPushButton::clicked, this, &QDialog::accept);
    // Goes round accept, so neither the class name nor an existing file holds it up. The fields
    // are filled before done, because the caller reads them as soon as exec returns.
    connect(m_createUntitled, &QPushButton::clicked, this, [this] {
        TakeTemplate();
        ComputePath();
        done(CreateUntitled);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(u"Package:"_s, this), 0, 0);
    layout->addWidget(m_package, 0, 1, 1, 2);
    layout->addWidget(new QLabel(u"Template to insert:"_s, this), 1, 0);
    layout->addWidget(m_template, 1, 1);
    layout->addWidget(m_readMe, 1, 2);
    layout->addWidget(new QLabel(u"Class name:"_s, this), 2, 0);
    layout->addWidget(m_className, 2, 1, 1, 2);
    layout->addWidget(new QLabel(u"Full path:"_s, this), 3, 0);
    layout->addWidget(m_fullPath, 3, 1);
    layout->addWidget(m_browse, 3, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_createUntitled);
    buttons->addWidget(m_create);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 4, 0, 1, 3);
    // Until the first ComputePath the path field shows the folder alone.
    m_fullPath->setText(folder);
    m_template->setFocus();
}

void CNewJavaFileDialog::HideCreateUntitled()
{
    m_createUntitled->hide();
}

// Keeps fullPath, packageName and the path field in step, and must run after each change to the
// class name, folder or package. With folder /home/u, class Shape and entry 0 it gives
// /home/u/Shape.java and no package; entry 2 uses m_packages[1].
void CNewJavaFileDialog::ComputePath()
{
    const int index = m_package->currentIndex();
    if (index < 0)
        return;
    if (index == 0) {
        fullPath = InFolder(folder, className + u".java"_s);
        packageName.clear();
    } else {
        const CJavaPackageChoice& choice = m_packages[std::size_t(index - 1)];
        fullPath = InFolder(choice.folder, className + u".java"_s);
        packageName = choice.name;
    }
    m_fullPath->setText(fullPath);
}

void CNewJavaFileDialog::PackageChosen()
{
    m_create->setEnabled(IsJavaIdentifier(className));
    // A package brings its own folder, so browsing makes sense only without one. The browsed
    // folder is kept meanwhile and comes back when entry 0 is chosen again.
    m_browse->setEnabled(m_package->currentIndex() == 0);
    ComputePath();
    m_className->setFocus();
}

void CNewJavaFileDialog::ChooseFolder()
{
    QString chosen;
    // Cancelling leaves both the folder and the path as they were.
    if (!BrowseForFolder(this, u"Select a folder for your new Java file"_s, chosen, folder)
        || chosen.isEmpty())
        return;
    folder = chosen;
    ComputePath();
}

void CNewJavaFileDialog::TakeTemplate()
{
    // With no templates the index is -1: templateName stays empty, which leads to the plain class,
    // and the remembered position is not overwritten.
    if (m_template->currentIndex() < 0)
        return;
    rememberedTemplate = m_template->currentIndex();
    templateName = m_template->currentText();
}

bool CNewJavaFileDialog::MayCreateAtPath()
{
    // Cleared first, so that a yes counts only for the path asked about now.
    replaceExisting = false;
    const QFileInfo file(fullPath);
    if (!file.exists())
        return true;
    if (file.isDir()) {
        platform::DoMessageBox(u"\"%1\" is a folder: choose another class name."_s.arg(fullPath),
            platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    // The second button, No, is the default, so pressing Enter does not agree to replace the file.
    if (platform::DoMessageBox(u"%1 exists already.\nDo you want to replace it?"_s.arg(fullPath),
            platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2)
        != platform::IDYES)
        return false;
    replaceExisting = true;
    return true;
}

void CNewJavaFileDialog::OpenTemplatesReadMe()
{
    if (m_readMeWindow) {
        m_readMeWindow->raise();
        m_readMeWindow->activateWindow();
        return;
    }
    QString path = platform::PathHelpers::Join(
        platform::PathHelpers::Join(GetToolsFolder(), TemplatesInTools), TemplatesReadMe);
    // When the file is not found the joined path stays, so that the message below can name the
    // place that was tried.
    if (const std::optional<QString> found = platform::PathHelpers::FindProgramFile(path))
        path = *found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        platform::DoMessageBox(
            u"The templates' read-me \"%1\" cannot be read: %2"_s.arg(path, file.errorString()),
            platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    m_readMeWindow = ShowReadMeWindow(
        this, QFileInfo(path).fileName(), platform::TextCodec::Decode(file.readAll()).text);
}

void CNewJavaFileDialog::accept()
{
    // The path has to be current before the question, which names it. On a refusal the base class
    // is not called, so the dialog stays open and the template is not taken yet.
    ComputePath();
    if (!MayCreateAtPath())
        return;
    TakeTemplate();
    QDialog::accept();
}

int RememberedJavaTemplate()
{
    return g_rememberedTemplate;
}

void SetRememberedJavaTemplate(int position)
{
    // Stored unchecked; the dialog's constructor deals with a position outside the list.
    g_rememberedTemplate = position;
}

QString NewJavaFileFolder(
    const QString& activeFile, const QString& folderForNewFiles, const QString& projectsFolder)
{
    // The active file must be on the disk: an empty path or a document not saved yet passes on to
    // the folder for new files.
    if (const QFileInfo file(activeFile); file.isAbsolute() && file.isFile())
        return file.absolutePath();
    if (IsAbsoluteFolder(folderForNewFiles))
        return QFileInfo(folderForNewFiles).absoluteFilePath();
    if (IsAbsoluteFolder(projectsFolder))
        return QFileInfo(projectsFolder).absoluteFilePath();
    return QDir::homePath();
}

std::optional<CNewJavaFileAnswer> AskForNewJavaFile(QWidget* owner, const QString& presetTemplate)
{
    // The default-directory script decides first; a folder it names that is
    // not on the disk could hold no new file, and the others decide then.
    QString folder;
    if (!GetScriptDefaultFolder(folder, u"new file"_s, u".java"_s) || !IsAbsoluteFolder(folder)) {
        QString folderForNewFiles;
        GetDialogInitialFolder(u".java"_s, folderForNewFiles, QString());
        // The link is a callable that may be unset; without it the active file counts as none.
        const auto activeDocument = BaseLinks().activeDocumentPath;
        folder = NewJavaFileFolder(
            activeDocument ? activeDocument() : QString(), folderForNewFiles, GetMyProjectsFolder());
    }
    CNewJavaFileDialog dialog(ProjectJavaPackages(g_currentProject),
        JavaFileTemplateNames(GetToolsFolder(), GetDataFolder()), folder, owner, presetTemplate,
        g_rememberedTemplate);
    const int result = dialog.exec();
    // Any other result is a cancel, which returns before the remembered template changes.
    if (result != QDialog::Accepted && result != CNewJavaFileDialog::CreateUntitled)
        return std::nullopt;
    g_rememberedTemplate = dialog.rememberedTemplate;
    // A class made with no package in a folder of a package's sources takes
    // that package, so that it compiles beside them.
    QString packageName = dialog.packageName;
    // The default package's entry has an empty name too, so it also comes here. For
    // /src/com/acme/Shape.java beside a source that declares com.acme, the class gets com.acme. An
    // untitled class is left out, since it is not written to that folder.
    if (packageName.isEmpty() && result == QDialog::Accepted) {
        if (const std::optional<CDefaultJavaPackage> implied
            = GetDefaultJavaPackage(QFileInfo(dialog.fullPath).path()))
            packageName = implied->name;
    }
    const bool untitled = result == CNewJavaFileDialog::CreateUntitled;
    return CNewJavaFileAnswer { untitled, dialog.fullPath, dialog.className, packageName, dialog.templateName,
        !untitled && dialog.replaceExisting };
}
