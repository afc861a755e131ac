/*
 * Drives the New File dialog through its rows, buttons, remembered row and window placement. The
 * fixture points the published folder layout at a scratch tree, and tests add kinds and template
 * scripts there before they build a dialog. Because exec blocks, the clicks are queued with a zero
 * timer that fires once the dialog's own event loop runs. Widgets are found by object name, which
 * here is a number. The folder layout, the remembered row and the settings profile outlive a
 * dialog, so they are set or put back around the tests.
 */
#include "app/NewFileDialog.h"

#include "base/FolderLayout.h"
#include "base/SettingsProfile.h"
#include "documents/DocManager.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/TemplateKinds.h"
#include "platform/Profile.h"
#include "support/HelpTopicWatch.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Kinds with their event folders in a scratch Tools tree, and the data folder
// (where the "File Templates" of the kinds live) beside it.
class NewFileFixture : public ::testing::Test {
protected:
    NewFileFixture()
    {
        CFolderLayout layout = CFolderLayout::Current();
        // The published layout is shared by the whole process, so it is kept here and the
        // destructor publishes it again for the tests that follow.
        m_previous = layout;
        layout.data = m_dir.filePath(u"Data"_s);
        layout.tools = m_dir.filePath(u"Tools"_s);
        CFolderLayout::Publish(layout);
        // The remembered row is not held by a dialog object, so a choice made in an earlier test
        // would otherwise decide which row is offered first.
        CNewFileDialog::SetRememberedRow(0);
    }
    ~NewFileFixture() override { CFolderLayout::Publish(m_previous); }

    // The fixture owns the kind and the caller gets a plain pointer that is good until the test
    // ends. Dialogs are locals of the tests, so they are gone before the kinds they point to.
    CEditorMultiDocTemplate* Kind(const QString& name)
    {
        auto kind = std::make_unique<CEditorMultiDocTemplate>(
            CEditorMultiDocTemplate::ExplicitForm { 280, u"CSourceDoc"_s, u"CSlateFrame"_s, u"CGenericEdit"_s,
                name, name, name + u" files"_s, u".x"_s, true, name });
        kind->SetEventFolder(m_dir.filePath(u"Tools/EventHandlers/"_s + name));
        // Taken before the move, which leaves kind empty.
        CEditorMultiDocTemplate* made = kind.get();
        m_kinds.push_back(std::move(kind));
        return made;
    }
    void Script(const QString& relative)
    {
        // The script does nothing; these tests use only its place and name.
        testsupport::WriteFile(m_dir.filePath(relative), "!!script\n!!/script\n");
    }

    static QStringList Rows(const CNewFileDialog& dialog)
    {
        QStringList rows;
        for (int i = 0; i < dialog.RowCount(); ++i)
            rows << dialog.RowText(i);
        return rows;
    }

    QTemporaryDir m_dir;
    CFolderLayout m_previous;
    std::vector<std::unique_ptr<CMultiDocTemplate>> m_kinds;
};

} // namespace

TEST_F(NewFileFixture, KindsAreListedWithTheScriptsOfTheirTemplatesFolders)
{
    CEditorMultiDocTemplate* html = Kind(u"Html"_s);
    CEditorMultiDocTemplate* text = Kind(u"Text"_s);
    CEditorMultiDocTemplate* hidden = Kind(u"Hidden"_s);
    // A kind that is not public must be left out together with its scripts, so Never.script gets
    // no row either.
    hidden->isPublic = false;
    Script(u"Tools/EventHandlers/Html/Templates/Forms/Sub/Login.script"_s);
    // A file ending in .DSCRIPT is listed as a template as well, while the readme.txt beside it is
    // not.
    Script(u"Tools/EventHandlers/Html/Templates/Page.DSCRIPT"_s);
    testsupport::WriteFile(
        m_dir.filePath(u"Tools/EventHandlers/Html/Templates/readme.txt"_s), "not a template");
    // Templates are gathered from the data folder as well as from the kind's event folder.
    Script(u"Data/File Templates/Text/Templates/Letter.script"_s);
    Script(u"Tools/EventHandlers/Hidden/Templates/Never.script"_s);
    auto project = std::make_unique<CWorkspaceTemplate>();
    const CNewFileDialog dialog({ html, text, hidden, project.get() });
    const QStringList rows = Rows(dialog);
    // Five rows are certain: Html with two scripts and Text with one. The project template adds a
    // sixth only if its kind has a name.
    ASSERT_EQ(rows.size(), 5 + (project->KindName().isEmpty() ? 0 : 1)) << rows.join(u" | "_s).toStdString();
    EXPECT_EQ(rows[0], u"Html"_s);
    // The order of the two Html scripts is left open, so both are looked for in rows 1 and 2.
    // Folders below Templates join the kind name: Forms/Sub/Login.script becomes Html/Forms/Sub -
    // Login.
    EXPECT_TRUE(rows.mid(1, 2).contains(u"Html/Forms/Sub - Login"_s));
    EXPECT_TRUE(rows.mid(1, 2).contains(u"Html - Page"_s));
    EXPECT_EQ(rows.mid(3, 2), (QStringList { u"Text"_s, u"Text - Letter"_s }));
    // A script row leads to the kind it belongs to, so rows 1 and 4 give Html and Text although
    // neither is the row of the kind itself.
    EXPECT_EQ(dialog.RowTemplate(1), html);
    EXPECT_EQ(dialog.RowTemplate(4), text);
}

TEST_F(NewFileFixture, OneRowIsChosenWithoutShowingAndNoRowsChooseNothing)
{
    CNewFileDialog none({});
    EXPECT_EQ(none.exec(), CNewFileDialog::NothingToChoose);
    CEditorMultiDocTemplate* text = Kind(u"Text"_s);
    CNewFileDialog one({ text });
    // No timer presses a button here, so exec would block for good if a single row still brought
    // up the dialog.
    EXPECT_EQ(one.exec(), QDialog::Accepted);
    EXPECT_EQ(one.ChosenTemplate(), text);
    EXPECT_TRUE(one.ChosenText().isEmpty());
}

TEST_F(NewFileFixture, TheLastChosenRowIsOfferedAgainAndAStaleOneFallsBackToTheFirst)
{
    CEditorMultiDocTemplate* html = Kind(u"Html"_s);
    CEditorMultiDocTemplate* text = Kind(u"Text"_s);
    Script(u"Tools/EventHandlers/Text/Templates/Memo.script"_s);
    // Opens a new dialog, notes which row it offers, selects another unless row is negative, and
    // accepts. The result pairs the offered row with the chosen text.
    const auto choose = [&](int row) {
        CNewFileDialog dialog({ html, text });
        int offered = -1;
        QTimer::singleShot(0, [&] {
            auto* list = dialog.findChild<QListWidget*>(u"1355"_s);
            offered = list->currentRow();
            if (row >= 0)
                list->setCurrentRow(row);
            dialog.findChild<QPushButton*>(u"1"_s)->click();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        return std::pair { offered, dialog.ChosenText() };
    };
    // The rows are Html, Text and Text - Memo, numbered from 0, so row 2 is the script.
    EXPECT_EQ(choose(2), (std::pair { 0, u"Text - Memo"_s }));
    EXPECT_EQ(CNewFileDialog::RememberedRow(), 2);
    EXPECT_EQ(choose(-1).first, 2) << "offered again";
    // With three rows the last valid one is 2, so 7 stands for a list that has become shorter
    // since the choice.
    CNewFileDialog::SetRememberedRow(7);
    EXPECT_EQ(choose(-1), (std::pair { 0, u"Html"_s })) << "a row past the list falls back to the first";
}

TEST_F(NewFileFixture, CalTemplateChoosesTheKindsCompanionAndOnlyForEditorKinds)
{
    CLanternDocManager manager;
    CEditorMultiDocTemplate* html = Kind(u"Html"_s);
    html->filterExtension = u".html"_s;
    CEditorMultiDocTemplate* custom = Kind(u"Custom"_s);
    // Marks the kind as custom, which must be enough to disable the button on its row.
    custom->customKind = true;
    auto project = std::make_unique<CWorkspaceTemplate>();
    CNewFileDialog dialog({ html, custom, project.get() });
    auto* list = dialog.findChild<QListWidget*>(u"1355"_s);
    auto* button = dialog.findChild<QPushButton*>(u"1450"_s);
    ASSERT_TRUE(list && button);
    // The dialog has not been shown yet, so isVisible would be false in any case; isHidden tells
    // whether the button itself was hidden.
    EXPECT_FALSE(button->isHidden());
    for (int row = 0; row < dialog.RowCount(); ++row) {
        list->setCurrentRow(row);
        EXPECT_EQ(button->isEnabled(), dialog.RowTemplate(row) == html) << dialog.RowText(row).toStdString();
    }
    QTimer::singleShot(0, [&] {
        // The loop above left the last row selected, where the button is disabled and a click
        // would do nothing.
        list->setCurrentRow(0);
        button->click();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    ASSERT_NE(dialog.ChosenTemplate(), nullptr);
    // The chosen template is not the Html kind itself but its companion, whose extension is .html
    // with -template added.
    EXPECT_EQ(dialog.ChosenTemplate()->FilterExtension().toStdString(), ".html-template");
}

// Help shows the dialog's page in the help view.
TEST_F(NewFileFixture, HelpShowsTheDialogsPage)
{
    // Set up before the click so that it is there to record the topic the button asks for.
    CHelpTopicWatch help;
    CEditorMultiDocTemplate* html = Kind(u"Html"_s);
    CEditorMultiDocTemplate* text = Kind(u"Text"_s);
    CNewFileDialog dialog({ html, text });
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* button = dialog.findChild<QPushButton*>(u"1451"_s);
        ASSERT_NE(button, nullptr);
        // Read while the dialog is up, since a closed dialog's buttons no longer count as visible.
        shown = button->isVisible();
        button->click();
        // Help leaves the dialog open, so the test has to close it for exec to return.
        dialog.reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_TRUE(shown);
    EXPECT_EQ(help.Topics(), QStringList { u"newFileDialog.html"_s });
}

// The dialog comes back where and as large as Create, CAL Template or
// Types... left it; Cancel keeps no placement.
TEST_F(NewFileFixture, ThePlacementIsKeptByItsChoicesAndComesBack)
{
    platform::Profile profile;
    SetSettingsProfile(&profile);
    CEditorMultiDocTemplate* html = Kind(u"Html"_s);
    CEditorMultiDocTemplate* text = Kind(u"Text"_s);
    // Shows the dialog, places it, then presses the button; where it came up.
    const auto run = [&](const QRect& place, const QString& button) {
        CNewFileDialog dialog({ html, text });
        QRect cameUp;
        QTimer::singleShot(0, [&] {
            cameUp = dialog.geometry();
            dialog.setGeometry(place);
            if (button.isEmpty())
                dialog.reject();
            else
                dialog.findChild<QPushButton*>(button)->click();
        });
        dialog.exec();
        return cameUp;
    };
    // The three rectangles differ in both position and size, so a returned one tells which run
    // stored it.
    const QRect first(140, 110, 430, 310);
    const QRect second(180, 130, 470, 340);
    const QRect third(160, 120, 450, 320);
    run(first, QString());
    EXPECT_FALSE(profile.GetBinary(u"Dialog:NewFile"_s, u"WindowPlacement"_s).has_value());
    run(first, u"1"_s);
    EXPECT_TRUE(profile.GetBinary(u"Dialog:NewFile"_s, u"WindowPlacement"_s).has_value());
    // Comes up where button 1 left it and is then left at second by the CAL Template button; the
    // next line does the same with button 1432 and third.
    EXPECT_EQ(run(second, u"1450"_s), first);
    EXPECT_EQ(run(third, u"1432"_s), second);
    EXPECT_EQ(run(first, QString()), third);
    EXPECT_EQ(run(first, QString()), third) << "Cancel kept nothing";
    // The profile is a local of this test, so the registered pointer has to be cleared before it
    // goes out of scope.
    SetSettingsProfile(nullptr);
}
