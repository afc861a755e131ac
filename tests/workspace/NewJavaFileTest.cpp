// The New Java File dialog through its widgets, and the file it leads to.

#include "base/BaseLinks.h"
#include "base/FileChoosers.h"
#include "base/FolderLayout.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"
#include "workspace/project/NewJavaFileDialog.h"
#include "workspace/project/Package.h"
#include "workspace/project/WorkspaceDoc.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

template <class Widget> Widget* Control(QWidget& dialog, int id)
{
    return dialog.findChild<Widget*>(QString::number(id));
}

} // namespace

TEST(CNewJavaFileDialog, WithoutPackagesTheFolderAndClassNameMakeThePath)
{
    CNewJavaFileDialog dialog({}, { u"Class"_s, u"Applet"_s }, u"/work/src"_s);
    auto* package = Control<QComboBox>(dialog, 1108);
    auto* create = Control<QPushButton>(dialog, 1);
    ASSERT_NE(package, nullptr);
    EXPECT_FALSE(package->isEnabled());
    EXPECT_EQ(package->currentText(), u"<no package>"_s);
    EXPECT_FALSE(create->isEnabled()) << "no class name yet";
    // A name that is no Java identifier could lead the path elsewhere.
    for (const QString& bad : { u"../Escape"_s, u"1st"_s, u"a b"_s }) {
        Control<QLineEdit>(dialog, 1109)->setText(bad);
        EXPECT_FALSE(create->isEnabled()) << bad.toStdString();
    }
    Control<QLineEdit>(dialog, 1109)->setText(u"Main"_s);
    EXPECT_TRUE(create->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(dialog, 1222)->text(), u"/work/src/Main.java"_s);
    create->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.fullPath, u"/work/src/Main.java"_s);
    EXPECT_EQ(dialog.packageName, QString());
    EXPECT_EQ(dialog.templateName, u"Applet"_s) << "the sorted list's first entry";
}

TEST(CNewJavaFileDialog, APackageGivesItsFolderAndNameAndAPresetTemplateJoinsTheList)
{
    CNewJavaFileDialog dialog(
        { { u"com.acme"_s, u"/src/com/acme"_s }, { u"com.acme.util"_s, u"/src/com/acme/util"_s } },
        { u"Class"_s }, u"/tmp"_s, nullptr, u"Servlet"_s);
    auto* templates = Control<QComboBox>(dialog, 1360);
    EXPECT_EQ(templates->currentText(), u"Servlet"_s);
    EXPECT_EQ(templates->count(), 2);
    auto* package = Control<QComboBox>(dialog, 1108);
    ASSERT_TRUE(package->isEnabled());
    Control<QLineEdit>(dialog, 1109)->setText(u"Tool"_s);
    package->setCurrentIndex(2);
    EXPECT_FALSE(Control<QPushButton>(dialog, 1223)->isEnabled()) << "a package has its own folder";
    EXPECT_EQ(dialog.fullPath, u"/src/com/acme/util/Tool.java"_s);
    EXPECT_EQ(dialog.packageName, u"com.acme.util"_s);
    Control<QPushButton>(dialog, CNewJavaFileDialog::CreateUntitled)->click();
    EXPECT_EQ(dialog.result(), CNewJavaFileDialog::CreateUntitled);
    EXPECT_EQ(dialog.templateName, u"Servlet"_s);
}

// A package whose sources start at its class-path root lists that root as
// the unnamed package (its classes declare none), shown with its folder, not
// as a package named after the folder's whole path; the folders below it are
// named by their path below the root.
TEST(CNewJavaFileDialog, ASourceRootIsTheUnnamedPackageShownWithItsFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = folder.filePath(u"src"_s);
    ASSERT_TRUE(QDir().mkpath(root + u"/com/acme"_s));
    CWorkspaceDoc project;
    project.SetPathName(folder.filePath(u"demo.pxv"_s));
    project.AddPackage(new CXPackage({ u"Java"_s, u".java.class"_s, root, QString(), QString(), QString() }));
    const std::vector<CJavaPackageChoice> packages = ProjectJavaPackages(&project);
    QStringList listed;
    for (const CJavaPackageChoice& choice : packages)
        listed << choice.name + u" = "_s + choice.folder;
    EXPECT_EQ(listed.join(u'\n').toStdString(),
        QStringList(
            { u" = "_s + root, u"com = "_s + root + u"/com"_s, u"com.acme = "_s + root + u"/com/acme"_s })
            .join(u'\n')
            .toStdString());

    CNewJavaFileDialog dialog(packages, { u"Class"_s }, u"/tmp"_s);
    auto* package = Control<QComboBox>(dialog, 1108);
    ASSERT_EQ(package->count(), 4);
    EXPECT_EQ(package->itemText(1).toStdString(), (u"<default package> "_s + root).toStdString());
    Control<QLineEdit>(dialog, 1109)->setText(u"Main"_s);
    package->setCurrentIndex(1);
    EXPECT_EQ(dialog.fullPath.toStdString(), (root + u"/Main.java"_s).toStdString());
    EXPECT_TRUE(dialog.packageName.isEmpty()) << dialog.packageName.toStdString();
}

TEST(WriteNewJavaFile, WritesTheClassInItsPackageAndNeverOverwrites)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"Main.java"_s);
    ASSERT_TRUE(WriteNewJavaFile(path, u"com.acme"_s, u"Main"_s));
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("package com.acme;\n\n\nclass Main {\n\n\n}"));

    ASSERT_TRUE(testsupport::WriteFile(path, "// the user's work"));
    const platform::FileResult again = WriteNewJavaFile(path, QString(), u"Main"_s);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.message.contains(u"exists already"_s)) << again.message.toStdString();
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("// the user's work"));

    EXPECT_FALSE(WriteNewJavaFile(folder.filePath(u"x/../../Out.java"_s), QString(), u"../Out"_s).ok);
    EXPECT_FALSE(WriteNewJavaFile(folder.filePath(u"missing/A.java"_s), QString(), u"A"_s).ok);
    EXPECT_EQ(NewJavaFileText(QString(), u"A"_s), QByteArray("\nclass A {\n\n\n}"));
}

namespace {

// Runs the New Java File dialog as the command does, types the class name
// and ends it with "Create File"; what it answers.
std::optional<CNewJavaFileAnswer> AnswerForNewClass(const QString& className)
{
    QTimer::singleShot(0, [className] {
        auto* dialog = qobject_cast<CNewJavaFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        Control<QLineEdit>(*dialog, 1109)->setText(className);
        Control<QPushButton>(*dialog, 1)->click();
    });
    return AskForNewJavaFile(nullptr);
}

QString PathOfNewClass(const QString& className)
{
    const std::optional<CNewJavaFileAnswer> answer = AnswerForNewClass(className);
    return answer ? answer->fullPath : QString();
}

} // namespace

// Without a package the new class goes beside the active file, or with no
// file open to the user's projects folder; never into the folder the
// program happened to start in.
TEST(AskForNewJavaFile, ANewClassGoesBesideTheActiveFileElseIntoTheProjectsFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString active = folder.filePath(u"src/Open.java"_s);
    ASSERT_TRUE(testsupport::WriteFile(active, "class Open { }\n"));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(u"projects"_s)));
    const CFolderLayout layoutBefore = CFolderLayout::Current();
    CFolderLayout layout = layoutBefore;
    layout.myProjects = folder.filePath(u"projects"_s);
    CFolderLayout::Publish(layout);
    const CBaseLinks linksBefore = BaseLinks();
    QString activeDocument = active;
    CBaseLinks links = linksBefore;
    links.activeDocumentPath = [&activeDocument] { return activeDocument; };
    SetBaseLinks(links);

    EXPECT_EQ(PathOfNewClass(u"Greeter"_s), folder.filePath(u"src/Greeter.java"_s));
    EXPECT_EQ(AnswerForNewClass(u"Greeter"_s)->packageName, QString()) << "its sources declare none";

    // Beside a source of a package the new class declares that package,
    // else it would not compile there.
    activeDocument = folder.filePath(u"src/com/acme/Open.java"_s);
    ASSERT_TRUE(testsupport::WriteFile(activeDocument, "package com.acme;\nclass Open { }\n"));
    const std::optional<CNewJavaFileAnswer> inPackage = AnswerForNewClass(u"Greeter"_s);
    ASSERT_TRUE(inPackage);
    EXPECT_EQ(inPackage->fullPath, folder.filePath(u"src/com/acme/Greeter.java"_s));
    EXPECT_EQ(inPackage->packageName, u"com.acme"_s);
    for (const QString& none : { QString(), u"Untitled1"_s }) {
        activeDocument = none;
        EXPECT_EQ(PathOfNewClass(u"Greeter"_s), folder.filePath(u"projects/Greeter.java"_s))
            << none.toStdString();
    }

    SetBaseLinks(linksBefore);
    CFolderLayout::Publish(layoutBefore);
    // Without a projects folder on disk, the home folder; a relative name counts as none.
    EXPECT_EQ(NewJavaFileFolder(u"Open.java"_s, u"src"_s, folder.filePath(u"gone"_s)), QDir::homePath());
}

// The default-directory script's folder for "new file" comes first; the
// active file's folder only when the script names none, or names a folder
// that is not on the disk.
TEST(AskForNewJavaFile, TheDefaultDirectoryScriptNamesTheFolderBeforeTheActiveFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString active = folder.filePath(u"src/Open.java"_s);
    ASSERT_TRUE(testsupport::WriteFile(active, "class Open { }\n"));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(u"scripted"_s)));
    const CFolderLayout layoutBefore = CFolderLayout::Current();
    CFolderLayout layout = layoutBefore;
    layout.tools = folder.filePath(u"Tools"_s);
    CFolderLayout::Publish(layout);
    ASSERT_TRUE(testsupport::WriteFile(DefaultDirectoryScriptPath(), "function onEvent(key, path) { }\n"));
    const CBaseLinks linksBefore = BaseLinks();
    CBaseLinks links = linksBefore;
    links.activeDocumentPath = [&active] { return active; };
    std::optional<QString> answer;
    QStringList asked;
    links.defaultFolderEvent = [&](const QString&, const QString& key, const QString& path) {
        asked << key + u' ' + path;
        return answer;
    };
    SetBaseLinks(links);

    const struct {
        std::optional<QString> answer;
        QString path;
    } cases[] = {
        { folder.filePath(u"scripted"_s), folder.filePath(u"scripted/Greeter.java"_s) },
        { folder.filePath(u"scripted/Named.java"_s), folder.filePath(u"scripted/Greeter.java"_s) },
        { std::nullopt, folder.filePath(u"src/Greeter.java"_s) },
        { folder.filePath(u"missing/Named.java"_s), folder.filePath(u"src/Greeter.java"_s) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or(u"<none>"_s).toStdString());
        answer = c.answer;
        asked.clear();
        EXPECT_EQ(PathOfNewClass(u"Greeter"_s), c.path);
        EXPECT_EQ(asked, QStringList { u"new file .java"_s }) << "the script is asked once";
    }

    SetBaseLinks(linksBefore);
    CFolderLayout::Publish(layoutBefore);
}

namespace {

// Presses "?" twice in the open dialog and checks the one read-me window:
// in front, showing the text, and taking a click while the dialog is open.
void CheckReadMeWindow(CNewJavaFileDialog& dialog, const QString& readMe)
{
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    auto* question = Control<QPushButton>(dialog, 1224);
    question->click();
    question->click();
    const QList<QDialog*> windows = dialog.findChildren<QDialog*>(u"ReadMe"_s);
    ASSERT_EQ(windows.size(), 1) << "a second \"?\" shows the same window";
    QDialog* window = windows.first();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), u"_ReadMe.info"_s);
    auto* text = window->findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), readMe);
    EXPECT_TRUE(text->isReadOnly());
    // A click as the window system delivers it: a window the dialog blocked
    // would never see it.
    auto* close = window->findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    const QPointer<QDialog> alive(window);
    QTest::mouseClick(
        window->windowHandle(), Qt::LeftButton, {}, close->mapTo(window, close->rect().center()));
    EXPECT_TRUE(!alive || !alive->isVisible()) << "the window closed";
    EXPECT_TRUE(dialog.isVisible());
}

} // namespace

// "?" shows the templates' read-me in a window of its own in front of the
// dialog, which the dialog's modality leaves free: the user reads and
// closes it while the dialog stays open.
TEST(CNewJavaFileDialog, TheReadMeShowsInFrontAndCanBeUsedWhileTheDialogIsOpen)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const CFolderLayout layoutBefore = CFolderLayout::Current();
    CFolderLayout layout = layoutBefore;
    layout.tools = folder.filePath(u"Tools"_s);
    CFolderLayout::Publish(layout);
    const QByteArray readMe = "Java file templates\n\n    function JavaFileLines(className) { }\n";
    ASSERT_TRUE(
        testsupport::WriteFile(layout.tools + u"/EventHandlers/Java file/Templates/_ReadMe.info"_s, readMe));

    CNewJavaFileDialog dialog({}, { u"Class"_s }, folder.path());
    bool checked = false;
    QTimer::singleShot(0, [&] {
        CheckReadMeWindow(dialog, QString::fromUtf8(readMe));
        checked = true;
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(checked);
    CFolderLayout::Publish(layoutBefore);
}

// The templates of the Tools folder and those the user keeps in the data
// folder make one list: a name in both is offered once, as the data
// folder's copy takes the place of the shipped one.
TEST(JavaFileTemplateNames, ANameInBothFoldersIsOfferedOnce)
{
    QTemporaryDir tools;
    QTemporaryDir data;
    const QString shipped = tools.path() + u"/EventHandlers/Java file/Templates/"_s;
    const QString own = data.path() + u"/File Templates/Java file/Templates/"_s;
    ASSERT_TRUE(QDir().mkpath(shipped) && QDir().mkpath(own));
    for (const QString& file : { shipped + u"Class.script"_s, shipped + u"Enum.script"_s,
             own + u"Class.script"_s, own + u"Record.script"_s })
        testsupport::WriteFile(file, "!!script\n!!/script\n");
    EXPECT_EQ(JavaFileTemplateNames(tools.path(), data.path()),
        QStringList({ u"Class"_s, u"Enum"_s, u"Record"_s }));
}
