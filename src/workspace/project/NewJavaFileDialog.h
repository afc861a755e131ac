#pragma once

#include "platform/FileResult.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class CWorkspaceDoc;
class QComboBox;
class QLineEdit;
class QPushButton;

// A package the New Java File dialog offers: its dotted name and the folder
// that holds its sources.
struct CJavaPackageChoice {
    QString name;
    QString folder;
    friend bool operator==(const CJavaPackageChoice&, const CJavaPackageChoice&) = default;
};

// The packages of the project's Java packages: each package's own folder
// below its class-path root (the root itself, with an empty name for the
// unnamed package, when the two are one), then
// every folder below it, depth first, named by their path below the root
// with '.' between the parts. Equal entries are listed once; a folder that
// cannot be listed adds only its own entry. Reads the disk.
std::vector<CJavaPackageChoice> ProjectJavaPackages(const CWorkspaceDoc* project);

// The names (without ".script") of the Java file templates: the Tools
// folder's "EventHandlers/Java file/Templates", then the data folder's
// "File Templates/Java file/Templates", each name once.
QStringList JavaFileTemplateNames(const QString& toolsFolder, const QString& dataFolder);

// The text of a new class: its package statement when it has a package,
// then the class with an empty body.
QByteArray NewJavaFileText(const QString& packageName, const QString& className);

// What writing a new Java file does with a file of that name.
enum class ExistingJavaFile { Keep, Replace };
// Writes the text to a new file. A file that exists already is left as it
// is (the result says so) unless the user agreed to replace it, which is
// done so that it holds its old text or the whole new one; a file in a
// folder that does not exist is never made.
platform::FileResult WriteNewJavaFile(
    const QString& path, const QByteArray& text, ExistingJavaFile existing = ExistingJavaFile::Keep);
// The plain class of that name written new.
platform::FileResult WriteNewJavaFile(
    const QString& path, const QString& packageName, const QString& className);

// The script of the Java file template of that name: the data folder's
// "File Templates/Java file/Templates" before the Tools folder's
// "EventHandlers/Java file/Templates"; none when neither has it.
std::optional<QString> JavaFileTemplateScript(const QString& templateName);
// The text of a new Java file, or why there is none.
struct CJavaFileText {
    std::optional<QString> text;
    QString message; // without text
};
// The text a template script gives a new file through its function
// JavaFileText(packageName, className). Runs the script: user-interface
// thread.
CJavaFileText JavaTemplateText(const QString& script, const QString& packageName, const QString& className);

// "New Java File": asks for a new source's package (a project package, or
// no package and a folder), its class name and a template, and computes the
// file's full path from them. It ends with "Create File" (Accepted),
// "Create Untitled" (CreateUntitled) or Cancel. The caller reads fullPath,
// className, packageName and templateName afterwards. UI thread only.
class CNewJavaFileDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int CreateUntitled = 1125;

    CNewJavaFileDialog(std::vector<CJavaPackageChoice> packages, QStringList templates, QString initialFolder,
        QWidget* parent = nullptr, QString presetTemplate = {}, int rememberedTemplate = 0);

    QString className;
    QString fullPath;
    QString templateName;
    QString packageName; // dotted; empty for no package
    QString folder; // the folder used with no package
    int rememberedTemplate = 0; // the template position to offer next time
    bool replaceExisting = false; // the user agreed to replace the file at fullPath

    void HideCreateUntitled();
    void accept() override;

private:
    void ComputePath();
    void PackageChosen();
    void ChooseFolder();
    void TakeTemplate();
    // Asks whether a file at the full path is to be replaced, as Save As
    // does; false leaves the dialog open.
    bool MayCreateAtPath();
    // Shows the templates' read-me in a window in front of the dialog (one
    // at a time), which the user can read while the dialog stays open.
    void OpenTemplatesReadMe();

    std::vector<CJavaPackageChoice> m_packages;
    QComboBox* m_package;
    QComboBox* m_template;
    QLineEdit* m_className;
    QLineEdit* m_fullPath;
    QPushButton* m_browse;
    QPushButton* m_readMe;
    QPushButton* m_create;
    QPushButton* m_createUntitled;
    QPointer<QDialog> m_readMeWindow;
};

// What the user chose in the New Java File dialog.
struct CNewJavaFileAnswer {
    bool untitled = false; // "Create Untitled" rather than "Create File"
    QString fullPath;
    QString className;
    QString packageName;
    QString templateName;
    bool replace = false; // the user agreed to replace the file at fullPath
};

// "Create File": the chosen template's text, with the package and class
// name filled in, written to the file (a plain class when no template is
// chosen or no script of its name is found), never over a file that exists
// unless the user agreed to replace it. Runs the template's script:
// user-interface thread. The caller opens the file.
platform::FileResult CreateNewJavaFile(const CNewJavaFileAnswer& answer);

// The folder a class without a package goes to at first when the
// default-directory script names none for "new file": beside the active
// file, else the folder set for new files, else the user's projects folder
// (the home folder without one). Always absolute, so a new file never lands
// in whatever folder the program was started from.
QString NewJavaFileFolder(
    const QString& activeFile, const QString& folderForNewFiles, const QString& projectsFolder);

// Shows the New Java File dialog with the open project's Java packages, the
// Java file templates (presetTemplate chosen when not empty) and the folder
// new files start in (the default-directory script's for "new file", else
// NewJavaFileFolder); none when it was cancelled. The template chosen is
// remembered for the next time. UI thread only.
std::optional<CNewJavaFileAnswer> AskForNewJavaFile(QWidget* owner, const QString& presetTemplate = {});

// The template position the dialog offers first; the program keeps it in
// its settings.
int RememberedJavaTemplate();
void SetRememberedJavaTemplate(int position);
