// The New Project and Create Build Package dialogs driven through their
// controls: what enables OK, what the build types fill in, and the package
// a Create makes in the open project.

#include "base/FolderLayout.h"
#include "documents/DocManager.h"
#include "documents/DocumentLinks.h"
#include "documents/TemplateKinds.h"
#include "platform/MessageBox.h"
#include "support/MainFrameStandIn.h"
#include "support/TestSupport.h"
#include "workspace/project/BuildPackageDialog.h"
#include "workspace/project/NewProjectDialog.h"
#include "workspace/project/Package.h"
#include "workspace/project/SubPackageDialog.h"
#include "workspace/project/WorkspaceDoc.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Looks the child up by object name and by type at once, so a widget of another class under the
// same id is also reported as missing. EXPECT_NE only records the failure, naming the id in the
// output; the null pointer still goes back to the caller, whose own lines go on running.
template <class Widget> Widget* Control(const QWidget& dialog, const QString& id)
{
    auto* widget = dialog.findChild<Widget*>(id);
    EXPECT_NE(widget, nullptr) << id.toStdString();
    return widget;
}

// Selects the type through the list itself, so the dialog reacts as it does to a change of the
// current row. The text must match exactly one row. ASSERT_EQ leaves only this helper, so after a
// failed match the calling test continues with the old selection.
void ChooseType(const QWidget& dialog, const QString& type)
{
    auto* types = Control<QListWidget>(dialog, u"1023"_s);
    const QList<QListWidgetItem*> found = types->findItems(type, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    types->setCurrentItem(found.first());
}

// Presses the button; the folder chooser it opens shows where it starts and
// under which prompt, and picks `folder` (or is cancelled when it is empty).
struct FolderChooserSeen {
    QString prompt;
    QString start;
};
// The handler is queued before the click because click() does not return until the modal chooser
// is closed; the zero timer then fires inside the chooser's own event loop. That is also why the
// handler may capture `seen` and `folder` by reference.
FolderChooserSeen BrowseWith(QPushButton& button, const QString& folder)
{
    FolderChooserSeen seen;
    QTimer::singleShot(0, [&] {
        // The cast gives null when the active modal window is no file dialog. `seen` then stays
        // empty, and the caller's checks of the prompt and the start folder fail.
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        // Read before anything is changed below, since setDirectory would replace the start folder
        // the tests want to see.
        seen = { chooser->windowTitle(), chooser->directory().absolutePath() };
        if (folder.isEmpty()) {
            chooser->reject();
            return;
        }
        // The chooser is put in the parent and the folder is selected there, so for "/t/out" it
        // shows "/t" with "out" picked.
        chooser->setDirectory(QFileInfo(folder).absolutePath());
        chooser->selectFile(folder);
        // QFileDialog declares accept() protected while QDialog has it public. The cast only gets
        // past the access check; the call is virtual and still runs the file dialog's version.
        static_cast<QDialog*>(chooser)->accept();
    });
    button.click();
    return seen;
}

class ProjectDialogs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    // Takes relative names only: QTemporaryDir answers an absolute one with an empty string. An
    // empty name gives the folder itself, which the New Project test uses as an existing location.
    QString Path(const QString& relative) const { return m_folder.filePath(relative); }

    QTemporaryDir m_folder;
    CMainFrameStandIn m_frame;
};

// Changes one field at a time from a state that is otherwise acceptable, so each flip of OK can be
// put down to that one field.
TEST_F(ProjectDialogs, NewProjectNeedsANameAndAnExistingFolder)
{
    CNewProjectDialog dialog;
    auto* name = Control<QLineEdit>(dialog, u"1071"_s);
    auto* location = Control<QLineEdit>(dialog, u"1069"_s);
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    location->setText(Path(QString()));
    EXPECT_FALSE(ok->isEnabled());
    name->setText(u"demo"_s);
    EXPECT_TRUE(ok->isEnabled());
    // The dialog adds the extension: name "demo" in folder "/t" gives "/t/demo.pxv". Both sides go
    // through cleanPath so that a doubled separator makes no difference.
    EXPECT_EQ(QDir::cleanPath(dialog.ProjectPath()), QDir::cleanPath(Path(u"demo.pxv"_s)));
    // The location still exists here, so it is the name that turns OK off: it must stay a plain
    // name and not lead to another folder.
    name->setText(u"../elsewhere"_s);
    EXPECT_FALSE(ok->isEnabled());
    // The good name is put back first; otherwise OK would already be off and the missing folder
    // would prove nothing.
    name->setText(u"demo"_s);
    location->setText(Path(u"missing"_s));
    EXPECT_FALSE(ok->isEnabled());
}

// Moves between the types in one dialog: Custom lets the user type file types, a built-in type
// writes its own into the same fields and locks them, and a return to Custom must bring back what
// was typed.
TEST_F(ProjectDialogs, BuildTypesFillTheFileTypesAndCustomComesBack)
{
    // The second argument adds a type of the caller's to the list. Its entry carries the two file
    // types, the extra view type, and the source and destination folders that selecting it copies
    // into the controls.
    CCreateBuildPackageDialog dialog(
        {}, { { u"Site"_s, u".php"_s, u".html"_s, u".css"_s, Path(u"web"_s), Path(u"out"_s), QString() } });
    auto* sourceType = Control<QLineEdit>(dialog, u"1290"_s);
    auto* destinationType = Control<QLineEdit>(dialog, u"1291"_s);
    ChooseType(dialog, u"Custom"_s);
    EXPECT_FALSE(sourceType->isReadOnly());
    // These values must be entered before the switch to Java, which overwrites both fields; they
    // can only come back later if the dialog stored them on leaving Custom.
    sourceType->setText(u".in"_s);
    destinationType->setText(u".out"_s);
    ChooseType(dialog, u"Java"_s);
    EXPECT_EQ(sourceType->text(), u".java"_s);
    EXPECT_EQ(destinationType->text(), u".class"_s);
    EXPECT_TRUE(sourceType->isReadOnly());
    EXPECT_EQ(Control<QLineEdit>(dialog, u"1344"_s)->text(), u".properties"_s);
    ChooseType(dialog, u"Custom"_s);
    EXPECT_EQ(sourceType->text(), u".in"_s);
    EXPECT_EQ(destinationType->text(), u".out"_s);
    // An added type brings its own folders.
    ChooseType(dialog, u"Site"_s);
    EXPECT_EQ(Control<QLineEdit>(dialog, u"1107"_s)->text(), Path(u"web"_s));
    EXPECT_EQ(sourceType->text(), u".php"_s);
    // Without auto include, subdirectories are off and cannot be chosen.
    Control<QCheckBox>(dialog, u"1224"_s)->setChecked(false);
    // Clearing the first box does two things to the second: it is disabled, and its tick is
    // removed as well, so no ticked but unreachable option is left to be read on Create.
    EXPECT_FALSE(Control<QCheckBox>(dialog, u"1300"_s)->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(dialog, u"1300"_s)->isChecked());
}

// The warning tells the user to add or enable the type; once they have, the
// next Create must take it without asking again.
TEST_F(ProjectDialogs, AnExtraViewTypeAddedAfterItsWarningIsTakenWithoutTheWarning)
{
    CLanternDocManager manager;
    // The dialogs are never handed this document, yet their package is expected in it. A path is
    // set because the project is otherwise unnamed; no project file is written.
    CWorkspaceDoc project;
    project.SetPathName(Path(u"demo.pxv"_s));
    QDir().mkpath(Path(u"src"_s));
    QStringList boxes;
    // Records each box and answers No. The same answer holds for the whole test, so the second
    // Create can only succeed if no question is put at all.
    platform::ScopedMessageBoxAnswerer boxAnswers([&](const QString& text, unsigned, const QString&) {
        boxes << text;
        return platform::IDNO;
    });
    // Builds a new dialog on each call, so nothing remembered from the declined attempt can help
    // the second. Package() is turned into a bool before the dialog is destroyed.
    const auto create = [&] {
        CBuildPackageValues values;
        values.sourcePath = Path(u"src"_s);
        CCreateBuildPackageDialog dialog(values, {});
        ChooseType(dialog, u"Java"_s);
        EXPECT_EQ(Control<QLineEdit>(dialog, u"1344"_s)->text(), u".properties"_s);
        Control<QPushButton>(dialog, u"1"_s)->click();
        return dialog.Package() != nullptr;
    };
    EXPECT_FALSE(create()) << "declined at the warning";
    // Fatal on purpose, because takeFirst() needs an entry. Taking it also empties the list, so
    // the later isEmpty() check speaks of the second attempt alone.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(
        boxes.takeFirst().startsWith(u"Warning: Extra view type \".properties\" is not active/defined."_s));
    EXPECT_TRUE(project.Packages().empty());

    // The filter extension is what ties this definition to the package's ".properties"; once the
    // manager accepts it, the type counts as defined for the next Create.
    CDocTypeDefinition properties;
    properties.kindName = u"Properties"_s;
    properties.filterName = u"Properties Files (*.properties)"_s;
    properties.filterExtension = u".properties"_s;
    ASSERT_NE(manager.DefineDocumentType(properties), nullptr);
    EXPECT_TRUE(create());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(project.Packages().size(), 1u);
}

// Follows where each chooser opens as the path fields change, and checks that a pick reaches its
// own field while a cancel leaves the field alone.
TEST_F(ProjectDialogs, FolderButtonsStartAtTheirPathsAndTakeTheChosenFolder)
{
    for (const QString& folder : { u"src"_s, u"out"_s, u"other"_s })
        ASSERT_TRUE(QDir().mkpath(Path(folder)));
    CBuildPackageValues values;
    values.sourcePath = Path(u"src"_s);
    CCreateBuildPackageDialog dialog(values, {});
    auto* source = Control<QLineEdit>(dialog, u"1107"_s);
    auto* destination = Control<QLineEdit>(dialog, u"1108"_s);
    QPushButton* browseSource = Control<QPushButton>(dialog, u"1119"_s);
    QPushButton* browseDestination = Control<QPushButton>(dialog, u"1120"_s);
    ASSERT_TRUE(browseSource && browseDestination);

    // While the destination reads "$(Source Path)" its chooser starts at the source.
    FolderChooserSeen seen = BrowseWith(*browseDestination, Path(u"out"_s));
    EXPECT_EQ(seen.prompt, u"Select a folder for your destination files"_s);
    EXPECT_EQ(seen.start, Path(u"src"_s));
    EXPECT_EQ(QDir::cleanPath(destination->text()), Path(u"out"_s));
    // An empty folder means cancel. The start has moved from "src" to "out" because the
    // destination now holds a path of its own.
    seen = BrowseWith(*browseDestination, QString());
    EXPECT_EQ(seen.start, Path(u"out"_s));
    EXPECT_EQ(QDir::cleanPath(destination->text()), Path(u"out"_s)) << "a cancel keeps the path";

    seen = BrowseWith(*browseSource, Path(u"other"_s));
    EXPECT_EQ(seen.prompt, u"Select a folder for your source files"_s);
    EXPECT_EQ(seen.start, Path(u"src"_s));
    EXPECT_EQ(QDir::cleanPath(source->text()), Path(u"other"_s));
    // An emptied source path starts at the one the dialog was given.
    source->clear();
    // The start is "src", from the values given to the constructor, and not "other", the folder
    // picked last. The cancel must leave the field empty and not fill in that fallback.
    seen = BrowseWith(*browseSource, QString());
    EXPECT_EQ(seen.start, Path(u"src"_s));
    EXPECT_TRUE(source->text().isEmpty());
}

TEST_F(ProjectDialogs, CreateMakesTheFoldersAndAddsThePackage)
{
    CWorkspaceDoc project;
    project.SetPathName(Path(u"demo.pxv"_s));
    CBuildPackageValues values;
    // Only this source folder is made beforehand. No destination is set, which leaves the field on
    // its "$(Source Path)" default.
    values.sourcePath = Path(u"site/src"_s);
    QDir().mkpath(values.sourcePath);
    CCreateBuildPackageDialog dialog(values, {});
    ChooseType(dialog, u"HTM"_s);
    Control<QLineEdit>(dialog, u"1282"_s)->setText(u"My Site"_s);
    // The destination still reads "$(Source Path)": it becomes the source path.
    Control<QLineEdit>(dialog, u"1344"_s)->setText(u".*"_s);
    Control<QPushButton>(dialog, u"1"_s)->click();
    ASSERT_NE(dialog.Package(), nullptr);
    ASSERT_EQ(project.Packages().size(), 1u);
    CXPackage& package = *project.Packages().front();
    // Compares addresses: the project holds the very object the dialog reports, not a copy of it.
    EXPECT_EQ(&package, dialog.Package());
    EXPECT_EQ(package.GetSourcePath(), Path(u"site/src"_s));
    EXPECT_EQ(package.GetDestinationPath(), Path(u"site/src"_s));
    // The stored text is the source type followed by the destination type, here ".htm" and ".htm".
    // The edit dialog below splits it again and shows ".htm" as the source type.
    EXPECT_EQ(package.GetFileTypes(), u".htm.htm"_s);
    EXPECT_EQ(package.GetTitle(), u"My Site"_s);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Editing keeps the package's properties and shows "Update".
    package.SetProperty(u"kept"_s, platform::Variant(u"yes"_s));
    CCreateBuildPackageDialog edit({}, {});
    // The dialog is built from empty values, so whatever it shows from here on comes from the
    // package. With true as second argument the source path is fixed: both its field and its
    // folder button are disabled.
    edit.EditPackage(package, true);
    EXPECT_EQ(Control<QPushButton>(edit, u"1"_s)->text(), u"Update"_s);
    EXPECT_FALSE(Control<QLineEdit>(edit, u"1107"_s)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(edit, u"1119"_s)->isEnabled()) << "nor chosen";
    EXPECT_EQ(Control<QLineEdit>(edit, u"1290"_s)->text(), u".htm"_s);
    Control<QLineEdit>(edit, u"1282"_s)->setText(u"Renamed"_s);
    Control<QPushButton>(edit, u"1"_s)->click();
    ASSERT_EQ(project.Packages().size(), 1u);
    // The package is fetched from the project again after Update, so these checks hold whether the
    // dialog changed the object or put another in its place. The count above shows that nothing
    // was added beside it.
    EXPECT_EQ(project.Packages().front()->GetTitle(), u"Renamed"_s);
    EXPECT_EQ(
        project.Packages().front()->GetProperty(u"kept"_s, platform::Variant()).StringValue(), u"yes"_s);
}

TEST_F(ProjectDialogs, JavaPackageListTakesThePackageTheSourcesDeclareAndWarnsWhenThePathCannotHoldIt)
{
    testsupport::WriteFile(Path(u"src/com/acme/util/A.java"_s), "package com.acme.util;\n");
    testsupport::WriteFile(Path(u"other/B.java"_s), "package x.y;\n");
    QStringList boxes;
    // Captured by reference, so assigning to it later changes how the following boxes are
    // answered.
    int answer = platform::IDYES;
    platform::ScopedMessageBoxAnswerer boxAnswers([&](const QString& text, unsigned, const QString&) {
        boxes << text;
        return answer;
    });
    CBuildPackageValues values;
    // The source A.java lies in "util" below this folder and declares com.acme.util. Taking off
    // "util" leaves com.acme, which the path src/com/acme does end with, so it becomes the default
    // without a warning.
    values.sourcePath = Path(u"src/com/acme"_s);
    CCreateBuildPackageDialog dialog(values, {});
    ChooseType(dialog, u"Java"_s);
    auto* packages = Control<QComboBox>(dialog, u"1109"_s);
    auto* source = Control<QLineEdit>(dialog, u"1107"_s);
    ASSERT_TRUE(packages->isEnabled());
    EXPECT_EQ(packages->itemText(0), u"<empty>"_s);
    // The names offered are endings of the path, shortest first: "acme", then "com.acme".
    EXPECT_EQ(packages->itemText(1), u"acme"_s);
    EXPECT_EQ(packages->itemText(2), u"com.acme"_s);
    EXPECT_EQ(packages->currentText(), u"com.acme"_s);
    EXPECT_TRUE(boxes.isEmpty());

    // A folder whose source declares a package its path does not end with.
    source->setText(Path(u"other"_s));
    // B.java declares x.y, but the path ends in "other" and not in "x/y", so no name fits and the
    // list falls back to its empty entry.
    EXPECT_EQ(packages->currentText(), u"<empty>"_s);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.takeFirst(),
        u"Warning: source directory \""_s + Path(u"other"_s)
            + u"\"\nis not a valid source directory for the source file \""_s + Path(u"other/B.java"_s)
            + u"\"\nwith the package name: x.y"_s);

    // Choosing another package than the sources': No keeps it, Yes takes the default.
    source->setText(Path(u"src/com/acme"_s));
    // No comes first: it leaves "acme" selected, and the Yes pass then has to move the selection
    // back to "com.acme". One box per pass also shows that restoring the source path raised none.
    for (const int reply : { platform::IDNO, platform::IDYES }) {
        answer = reply;
        const int acme = packages->findText(u"acme"_s);
        packages->setCurrentIndex(acme);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the signal is sent by hand.
        emit packages->activated(acme);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.takeFirst(),
            u"Warning: Package name: \"acme\"\ndoes not appear to be a valid package name\"\n"_s
            u"Do you want to choose the default package name?"_s);
        EXPECT_EQ(packages->currentText(), reply == platform::IDYES ? u"com.acme"_s : u"acme"_s);
    }
    // The default itself is taken without a question.
    emit packages->activated(packages->currentIndex());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ProjectDialogs, ConfigureMakesThePackageAndOpensTheSystemsDialogOrSaysItHasNone)
{
    // The folder layout and the document links are shared by the whole process. Both are saved
    // here and put back at the end, so that later tests do not look into this test's folder.
    const CFolderLayout previous = CFolderLayout::Current();
    CFolderLayout layout = previous;
    layout.tools = Path(u"tools"_s);
    CFolderLayout::Publish(layout);
    // Each folder below "Source Control" is offered as a system under its own name. "Plain" has no
    // configure script and "Shared" has one, which gives the two outcomes of the button.
    ASSERT_TRUE(QDir().mkpath(Path(u"tools/Source Control/Plain"_s)));
    testsupport::WriteFile(Path(u"tools/Source Control/Shared/configure.dscript"_s), "<html></html>");
    QStringList opened;
    const CDocumentLinks previousLinks = DocumentLinks();
    CDocumentLinks links = previousLinks;
    // Records the path in place of opening a dialog. The other links are kept from the copy.
    links.openScriptDialog = [&](const QString& path) { opened << path; };
    SetDocumentLinks(links);
    QStringList boxes;
    platform::ScopedMessageBoxAnswerer boxAnswers([&](const QString& text, unsigned, const QString&) {
        boxes << text;
        return platform::IDOK;
    });
    CWorkspaceDoc project;
    project.SetPathName(Path(u"demo.pxv"_s));
    CBuildPackageValues values;
    values.sourcePath = Path(u"src"_s);
    QDir().mkpath(values.sourcePath);
    CCreateBuildPackageDialog dialog(values, {});
    ChooseType(dialog, u"Generic"_s);
    auto* systems = Control<QComboBox>(dialog, u"1349"_s);
    auto* configure = Control<QPushButton>(dialog, u"1369"_s);
    EXPECT_EQ(systems->currentText(), u"<none>"_s);
    EXPECT_FALSE(configure->isEnabled());

    systems->setCurrentIndex(systems->findText(u"Plain"_s));
    ASSERT_TRUE(configure->isEnabled());
    // Configure needs a package to work on, so it makes one and sets the project's source control,
    // but the dialog stays open: its result is not Accepted.
    configure->click();
    ASSERT_EQ(project.Packages().size(), 1u);
    EXPECT_EQ(project.SourceControl(), u"Plain"_s);
    EXPECT_EQ(boxes,
        QStringList { u"Configure.dscript is not defined for the Plain source control system.\n"
                      u"See Tools/Source Control/_readMe for more information."_s });
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    // A second press replaces the package it made.
    systems->setCurrentIndex(systems->findText(u"Shared"_s));
    configure->click();
    ASSERT_EQ(project.Packages().size(), 1u);
    EXPECT_EQ(project.Packages().front().get(), dialog.Package());
    EXPECT_EQ(opened, QStringList { Path(u"tools/Source Control/Shared/configure.dscript"_s) });
    // The replaced link refers to the local `opened`, so it must be gone before this test returns.
    SetDocumentLinks(previousLinks);
    CFolderLayout::Publish(previous);
}

TEST_F(ProjectDialogs, FoldersThatCannotBeMadeKeepTheDialogOpenAndTheEditedPackage)
{
    // A file stands where a folder would be needed, so "a file/src" cannot be created whatever the
    // answer to the question is. Yes is given to get past the question to the failing attempt.
    testsupport::WriteFile(Path(u"a file"_s), "not a folder");
    QStringList boxes;
    platform::ScopedMessageBoxAnswerer boxAnswers([&](const QString& text, unsigned, const QString&) {
        boxes << text;
        return platform::IDYES;
    });
    CWorkspaceDoc project;
    project.SetPathName(Path(u"demo.pxv"_s));
    const QString impossible = Path(u"a file/src"_s);
    CBuildPackageValues values;
    values.sourcePath = impossible;
    CCreateBuildPackageDialog dialog(values, {});
    ChooseType(dialog, u"Generic"_s);
    Control<QPushButton>(dialog, u"1"_s)->click();
    EXPECT_EQ(dialog.Package(), nullptr);
    EXPECT_TRUE(project.Packages().empty());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.size(), 2); // the missing folder's question, then why nothing was made
    EXPECT_EQ(boxes[1],
        u"The source folder \""_s + impossible + u"\" could not be created.\nNo package was made."_s);

    // Edited onto such a path, a package stays as it was, with its properties.
    QDir().mkpath(Path(u"src"_s));
    // This reference keeps the package alive whatever the project does with its own, so comparing
    // the addresses after the failed edit stays valid.
    platform::DispatchRef<CXPackage> package(
        new CXPackage({ u"Generic"_s, u".*.*"_s, Path(u"src"_s), Path(u"src"_s), QString(), QString() }));
    package->SetProperty(u"kept"_s, platform::Variant(u"yes"_s));
    project.AddPackage(package.get());
    CCreateBuildPackageDialog edit({}, {});
    edit.EditPackage(*package, false);
    Control<QLineEdit>(edit, u"1107"_s)->setText(impossible);
    Control<QPushButton>(edit, u"1"_s)->click();
    ASSERT_EQ(project.Packages().size(), 1u);
    // The same object must still be in the project: a failed edit may neither remove it nor leave
    // a new one in its place, and its path still reads "src", not the refused one.
    EXPECT_EQ(project.Packages().front().get(), package.get());
    EXPECT_EQ(package->GetSourcePath(), Path(u"src"_s));
    EXPECT_EQ(package->GetProperty(u"kept"_s, platform::Variant()).StringValue(), u"yes"_s);
    EXPECT_NE(edit.result(), QDialog::Accepted);
}

TEST_F(ProjectDialogs, SubPackageOffersTheFoldersBelowEachPackageOnceAndShowsTheNewFolder)
{
    for (const QString& folder : { u"src/com/acme/util/.hidden"_s, u"src/com/acme/io"_s })
        ASSERT_TRUE(QDir().mkpath(Path(folder)));
    CWorkspaceDoc project;
    project.SetPathName(Path(u"demo.pxv"_s));
    CPackageDefinition definition { u"Java"_s, u".java.class"_s, Path(u"src/com/acme"_s), QString(),
        u"com.acme"_s, QString() };
    // A second package over the same folder adds no entries of its own.
    project.AddPackage(new CXPackage(definition));
    project.AddPackage(new CXPackage(definition));
    CCreateSubPackageDirectoryDialog dialog(&project);
    auto* parents = Control<QComboBox>(dialog, u"1090"_s);
    auto* name = Control<QLineEdit>(dialog, u"1093"_s);
    auto* path = Control<QLineEdit>(dialog, u"1107"_s);
    auto* create = Control<QPushButton>(dialog, u"1"_s);
    QStringList names;
    for (int i = 0; i < parents->count(); ++i)
        names << parents->itemText(i);
    // The package's own name comes first, then one name per folder below it. ".hidden" is left out
    // although it lies under "util", and the second package repeats nothing.
    EXPECT_EQ(names, (QStringList { u"com.acme"_s, u"com.acme.io"_s, u"com.acme.util"_s }));
    EXPECT_EQ(path->text(), Path(u"src/com/acme"_s));
    EXPECT_FALSE(create->isEnabled());

    parents->setCurrentIndex(2);
    // Typed as key presses because setText does not emit textEdited, while real typing emits both
    // textEdited and textChanged.
    QTest::keyClicks(name, u"io"_s);
    EXPECT_TRUE(create->isEnabled());
    EXPECT_EQ(path->text(), Path(u"src/com/acme/util/io"_s));
    // An emptied name disables Create and leaves the separator.
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_FALSE(create->isEnabled());
    EXPECT_EQ(path->text(), Path(u"src/com/acme/util/"_s));
    QTest::keyClicks(name, u"net"_s);
    create->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SourcePath(), Path(u"src/com/acme/util/net"_s));

    // The typed null picks the constructor that takes a project. Without one there are no packages
    // to read, and the list is simply empty.
    CCreateSubPackageDirectoryDialog without(static_cast<const CWorkspaceDoc*>(nullptr));
    EXPECT_EQ(Control<QComboBox>(without, u"1090"_s)->count(), 0);
}

} // namespace
