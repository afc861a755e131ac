// The Manage Named Directories and Manage Places dialogs driven through their
// controls over the program's real named folders and find settings, and the
// Find In Files dialog's "..." button that runs Manage Places.

#include "base/HelperPreferences.h"
#include "base/NamedFolders.h"
#include "base/PromptRequest.h"
#include "controls/ChooseListDialog.h"
#include "controls/PropertyControls.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/automation/DispatchRef.h"
#include "scripting/objects/editor/FindParameters.h"
#include "scripting/ui/FindInFilesSettings.h"
#include "support/MainFrameStandIn.h"
#include "support/TestSupport.h"
#include "tools/FindInFilesDialog.h"
#include "workspace/places/ManageNamedFolders.h"
#include "workspace/places/ManagePlaces.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The main window's text prompt, answered with the next queued text (none:
// Cancel); every question asked is kept.
class PromptAnswerer : public CMainFrameStandIn {
public:
    // Each call takes one answer off the front of the queue. On false the request's text is left
    // as it was.
    bool Prompt(CPromptRequest& request) override
    {
        // The question is kept before the answer is looked up, so cancelled prompts are recorded
        // too, and a missing label still takes its place as an empty string.
        asked << (request.label ? *request.label : QString());
        if (answers.empty())
            return false;
        const std::optional<QString> answer = answers.front();
        answers.erase(answers.begin());
        // An entry without a value means Cancel, which differs from an empty text that the user
        // confirmed.
        if (!answer)
            return false;
        request.text = *answer;
        return true;
    }

    std::vector<std::optional<QString>> answers;
    QStringList asked;
};

// Finds a button at any depth by its object name; in these dialogs that is a control number
// written as text.
QPushButton* Button(const QWidget& dialog, const QString& id)
{
    auto* button = dialog.findChild<QPushButton*>(id);
    EXPECT_NE(button, nullptr) << id.toStdString();
    return button;
}

// Answers the next modal dialog of the type once it shows.
template <class Dialog> void WhenShown(std::function<void(Dialog&)> answer)
{
    // The timer fires only once an event loop runs, which here is the loop of the modal dialog
    // itself. It must therefore be set up before the click that opens the dialog, as that click
    // does not return until the dialog closes. The answer is copied because it outlives this call.
    QTimer::singleShot(0, [answer] {
        if (auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget()))
            answer(*dialog);
    });
}

void ChooseFolder(const QString& folder)
{
    WhenShown<QFileDialog>([folder](QFileDialog& dialog) {
        dialog.setDirectory(QFileInfo(folder).absolutePath());
        dialog.selectFile(folder);
        // QFileDialog's own accept is protected. Called through QDialog it is public, and being
        // virtual it still runs the file dialog's version.
        static_cast<QDialog&>(dialog).accept();
    });
}

QStringList Items(const QListWidget& list)
{
    QStringList items;
    for (int row = 0; row < list.count(); ++row)
        items << list.item(row)->text();
    return items;
}

class PlacesDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // Doc is the beginning of Documents, so two named folders can be made of which one is a
        // prefix of the other.
        for (const QString& name : { u"alpha"_s, u"beta"_s, u"work"_s, u"Documents"_s, u"Doc"_s })
            ASSERT_TRUE(QDir(m_folder.path()).mkpath(name));
        // Named folders are program-wide state, so they are cleared before each test as well as
        // after it.
        ClearFolderAliases();
        SetNamedDirectoriesEnabled(true);
        // The last argument tells the two kinds apart: @Tools, defined with true, cannot be
        // removed in the dialog and is listed among the remembered names, while @beta, defined
        // with false, is the user's to remove.
        DefineFolderAlias(u"Tools"_s, Path(u"alpha"_s), true);
        DefineFolderAlias(u"beta"_s, Path(u"beta"_s), false);
    }
    void TearDown() override { ClearFolderAliases(); }

    QString Path(const QString& name) const { return m_folder.filePath(name); }
    QStringList Names() const
    {
        QStringList names;
        ListFolderAliases(names);
        // Sorted without regard to case, so the expected lists do not depend on the order of
        // definition.
        names.sort(Qt::CaseInsensitive);
        return names;
    }
    // A fresh settings object holding these places and this current place.
    platform::DispatchRef<CXFindParameters> Settings(const QStringList& places, const QString& current)
    {
        platform::DispatchRef<CXFindParameters> settings(new CXFindParameters);
        settings->ReplaceSearchPlaces(places);
        settings->AssignSearchPath(current);
        return settings;
    }

    QTemporaryDir m_folder;
    // No test passes this to a dialog; the dialogs' prompts reach it while the fixture lives.
    PromptAnswerer m_frame;
};

TEST_F(PlacesDialogs, NamedFoldersListSortedAndOnlyTheUsersNamesCanBeRemoved)
{
    CManageNamedFolders dialog;
    ASSERT_EQ(dialog.RowCount(), 2);
    // The dialog sorts without regard to case. By character code the capital T of @Tools would
    // come before the b of @beta.
    EXPECT_EQ(dialog.NameAt(0), u"@beta"_s);
    EXPECT_EQ(dialog.ValueAt(0), Path(u"beta"_s));
    EXPECT_EQ(dialog.NameAt(1), u"@Tools"_s);
    EXPECT_EQ(dialog.SelectedRow(), 0);
    QPushButton* remove = Button(dialog, u"1257"_s);
    EXPECT_TRUE(remove->isEnabled());
    dialog.SelectRow(1);
    EXPECT_FALSE(remove->isEnabled());
    // Qt ignores a click on a disabled button, so the row count must stay at 2.
    remove->click();
    EXPECT_EQ(dialog.RowCount(), 2);

    dialog.SelectRow(0);
    remove->click();
    ASSERT_EQ(dialog.RowCount(), 1);
    // The removed row was first: the row that followed takes the selection.
    EXPECT_EQ(dialog.SelectedRow(), 0);
    EXPECT_FALSE(remove->isEnabled());
    dialog.accept();
    // Accepting is what carries the removal of @beta over to the program's named folders.
    EXPECT_EQ(Names(), QStringList { u"@Tools"_s });
    EXPECT_EQ(dialog.GetChosenAlias(), u"@Tools"_s);
}

TEST_F(PlacesDialogs, CreatedNamesGetTheirAtSignAndNeedAnExistingFolder)
{
    // One answer for each of the six presses below: Work, @Doc and Documents each add a row to the
    // two already there, the second press is cancelled, and the last two texts are turned down
    // with a warning. An at sign already typed is not doubled.
    m_frame.answers = { u"Work"_s, std::nullopt, u"@Doc"_s, u"Documents"_s, u"bad?name"_s, u""_s };
    QStringList warnings;
    // Answers the warnings as they come up, so no message box waits for a user.
    platform::ScopedMessageBoxAnswerer boxes([&](const QString& text, unsigned, const QString&) {
        warnings << text;
        return platform::IDOK;
    });
    CManageNamedFolders dialog;
    QPushButton* create = Button(dialog, u"1024"_s);
    for (int press = 0; press < 6; ++press)
        create->click();
    EXPECT_EQ(m_frame.asked.value(0), u"Enter a name for the new named directory link"_s);
    // The cancelled prompt, the name with '?' and the empty one add no row.
    ASSERT_EQ(dialog.RowCount(), 5);
    // Only the two bad names warn; the cancelled prompt passes in silence.
    EXPECT_EQ(warnings.size(), 2);
    EXPECT_EQ(dialog.NameAt(2), u"@Work"_s);
    // A new row starts with a placeholder instead of a folder, and a row still holding it on OK is
    // not defined.
    EXPECT_EQ(dialog.ValueAt(2), u"<edit to set path>"_s);
    EXPECT_EQ(dialog.NameAt(3), u"@Doc"_s);
    EXPECT_EQ(dialog.NameAt(4), u"@Documents"_s);
    dialog.SetValueAt(3, Path(u"Doc"_s));
    dialog.SetValueAt(4, Path(u"Documents"_s));
    // New rows can be removed again.
    dialog.SelectRow(2);
    EXPECT_TRUE(Button(dialog, u"1257"_s)->isEnabled());

    // The choice is the row selected on OK, even though @Work, two rows above it, is dropped.
    dialog.SelectRow(4);
    dialog.accept();
    EXPECT_EQ(dialog.GetChosenAlias(), u"@Documents"_s);
    // "@Work" never got a folder; "@Doc" defined after "@Documents" keeps it.
    EXPECT_EQ(Names(), (QStringList { u"@beta"_s, u"@Doc"_s, u"@Documents"_s, u"@Tools"_s }));
    // Taking @Doc for a match here would give the Doc folder followed by the leftover letters, so
    // the whole name has to be compared.
    EXPECT_EQ(ExpandFolderAlias(u"@Documents"_s, false), Path(u"Documents"_s));
    EXPECT_TRUE(ListRememberedFolderAliases().contains(u"@Tools"_s));
    EXPECT_FALSE(ListRememberedFolderAliases().contains(u"@Doc"_s));
}

TEST_F(PlacesDialogs, NamedFolderRowsChooseTheirFolderAndCancelChangesNothing)
{
    CManageNamedFolders dialog;
    dialog.resize(500, 300);
    // The list needs to be laid out before a cell has a rectangle to click in, so the dialog is
    // really shown.
    dialog.show();
    auto* list = dialog.List();
    // Column 1 holds the folder; clicking there opens the row's editor, whose button brings up the
    // folder chooser.
    const QRect value = list->visualRect(list->model()->index(0, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, value.center());
    // The editor need not be open as soon as the click returns, so events are processed until it
    // is, for at most 5000 ms.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return dialog.EditRow() == 0; }, 5000));
    ChooseFolder(Path(u"work"_s));
    dialog.findChild<QToolButton*>(u"PropertyAction"_s)->click();
    EXPECT_EQ(dialog.ValueAt(0), Path(u"work"_s));
    dialog.reject();
    // The row already showed the work folder, but only OK writes rows back, so @beta still leads
    // to its old folder.
    EXPECT_EQ(ExpandFolderAlias(u"@beta"_s, false), Path(u"beta"_s));
}

TEST_F(PlacesDialogs, NamedFoldersOfferToTurnTheOptionOn)
{
    SetNamedDirectoriesEnabled(false);
    QString question;
    platform::ScopedMessageBoxAnswerer boxes([&](const QString& text, unsigned, const QString&) {
        question = text;
        return platform::IDYES;
    });
    CManageNamedFolders dialog;
    // Queued before exec, which does not return until the dialog closes.
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    dialog.exec();
    EXPECT_EQ(question, u"Managed Named Directories is not enabled. Would you like to enable this option?"_s);
    // The option stays on although the dialog itself was cancelled: the answer to the question
    // takes effect by itself.
    EXPECT_TRUE(AreNamedDirectoriesEnabled());
}

TEST_F(PlacesDialogs, OpeningSelectsThePlaceOrPutsItOnTop)
{
    // The second place is a named folder with a subfolder behind it, so a search for the bare name
    // can match it only as a prefix.
    const QStringList places { u"@Tools"_s, u"@beta\\src"_s, Path(u"work"_s) };
    struct Case {
        QString preset;
        QString stored;
        QStringList items;
        int selected;
    } cases[] = {
        { QString(), u"@BETA"_s, places, 1 }, // the stored place, found by its prefix
        { u"@tools"_s, u"@beta"_s, places, 0 },
        { u"/elsewhere"_s, u"@beta"_s, QStringList { u"/elsewhere"_s } + places, 0 },
        { QString(), QString(), places, 0 },
    };
    for (const Case& test : cases) {
        auto settings = Settings(places, test.stored);
        CManagePlaces dialog(*settings, test.preset);
        auto* list = dialog.findChild<QListWidget*>(u"1023"_s);
        EXPECT_EQ(Items(*list), test.items) << test.preset.toStdString();
        EXPECT_EQ(list->currentRow(), test.selected) << test.preset.toStdString();
    }
}

TEST_F(PlacesDialogs, PlacesMoveAndGoWithTheirButtonsEnabledWhereTheyCan)
{
    auto settings = Settings({ u"a"_s, u"b"_s, u"c"_s }, u"a"_s);
    CManagePlaces dialog(*settings);
    auto* list = dialog.findChild<QListWidget*>(u"1023"_s);
    QPushButton* up = Button(dialog, u"1279"_s);
    QPushButton* down = Button(dialog, u"1280"_s);
    QPushButton* remove = Button(dialog, u"1257"_s);
    const auto enabled = [&] {
        return std::tuple { up->isEnabled(), down->isEnabled(), remove->isEnabled() };
    };
    // The selection starts on a, the stored place and the top row, so it can only go down.
    EXPECT_EQ(enabled(), std::tuple(false, true, true));
    down->click();
    EXPECT_EQ(Items(*list), (QStringList { u"b"_s, u"a"_s, u"c"_s }));
    // The selection travels with the moved entry, so a second press moves the same entry on: a, b,
    // c becomes b, a, c and then b, c, a.
    EXPECT_EQ(list->currentRow(), 1);
    down->click();
    EXPECT_EQ(enabled(), std::tuple(true, false, true));
    up->click();
    EXPECT_EQ(Items(*list), (QStringList { u"b"_s, u"a"_s, u"c"_s }));
    list->setCurrentRow(2);
    remove->click();
    // The last one went: the new last one is selected.
    EXPECT_EQ(Items(*list), (QStringList { u"b"_s, u"a"_s }));
    EXPECT_EQ(list->currentRow(), 1);
    list->setCurrentRow(0);
    remove->click();
    // With b removed from the top, a moves up into row 0 and is selected. As the only row it can
    // be removed but not moved.
    EXPECT_EQ(list->currentItem()->text(), u"a"_s);
    EXPECT_EQ(enabled(), std::tuple(false, false, true));
    // This button empties the whole list, after which none of the three others has anything to act
    // on.
    Button(dialog, u"1258"_s)->click();
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(enabled(), std::tuple(false, false, false));
}

TEST_F(PlacesDialogs, OkStoresTheListAndThePlaceAndCancelNothing)
{
    auto settings = Settings({ u"a"_s, u"b"_s }, u"a"_s);
    {
        CManagePlaces dialog(*settings, u"b"_s);
        // Moves b above a in the dialog's list only; the reject that follows must leave the
        // settings in their old order.
        Button(dialog, u"1279"_s)->click();
        dialog.reject();
    }
    EXPECT_EQ(settings->SearchPlaces(), (QStringList { u"a"_s, u"b"_s }));
    {
        CManagePlaces dialog(*settings, u"b"_s);
        Button(dialog, u"1279"_s)->click();
        Button(dialog, u"1"_s)->click();
        // The dialog still answers the selected place after it has closed, which is how a caller
        // gets the choice.
        EXPECT_EQ(dialog.GetSelectedPlace(), u"b"_s);
    }
    EXPECT_EQ(settings->SearchPlaces(), (QStringList { u"b"_s, u"a"_s }));
    EXPECT_EQ(settings->SearchPath(), u"b"_s);
    {
        // An empty list answers the placeholder but stores no such place.
        CManagePlaces dialog(*settings);
        Button(dialog, u"1258"_s)->click();
        Button(dialog, u"1"_s)->click();
        EXPECT_EQ(dialog.GetSelectedPlace(), u"<edit>"_s);
    }
    EXPECT_TRUE(settings->SearchPlaces().isEmpty());
    // The stored place stays the b of the previous OK; emptying the list does not clear it.
    EXPECT_EQ(settings->SearchPath(), u"b"_s);
}

TEST_F(PlacesDialogs, AddedPlacesComeFromAFolderANamedFolderOrADocumentSet)
{
    auto settings = Settings({ u"@beta"_s }, u"@beta"_s);
    CManagePlaces dialog(*settings);
    auto* list = dialog.findChild<QListWidget*>(u"1023"_s);
    // A folder under a named folder goes in by its short form, always at the top.
    for (int twice = 0; twice < 2; ++twice) {
        // Each queued answer serves one dialog, so it is set up again for every press.
        ChooseFolder(Path(u"beta"_s));
        Button(dialog, u"1082"_s)->click();
    }
    // The chosen folder is exactly the one @beta stands for, so its path shrinks to the bare name.
    // Folders are added without looking for duplicates: one entry to begin with and two presses
    // make three.
    EXPECT_EQ(Items(*list), (QStringList { u"@beta"_s, u"@beta"_s, u"@beta"_s }));

    // A named folder already listed is selected, a new one goes on top.
    for (const QString& name : { u"@beta"_s, u"@Tools"_s }) {
        // The name is captured by value because the answer runs later, from the timer.
        WhenShown<CManageNamedFolders>([name](CManageNamedFolders& named) {
            for (int row = 0; row < named.RowCount(); ++row) {
                if (named.NameAt(row) == name)
                    named.SelectRow(row);
            }
            named.accept();
        });
        // Starting from the last row shows that the selection really moves to row 0 when @Tools is
        // put on top. The pass with @beta adds nothing, so four entries remain at the end.
        list->setCurrentRow(2);
        Button(dialog, u"1454"_s)->click();
    }
    EXPECT_EQ(Items(*list), (QStringList { u"@Tools"_s, u"@beta"_s, u"@beta"_s, u"@beta"_s }));
    EXPECT_EQ(list->currentRow(), 0);

    // Without the document-set script the only choice cannot be added.
    QStringList offered;
    // Capturing by reference works here because the click below returns only after the chooser has
    // closed.
    WhenShown<CChooseListDialog>([&](CChooseListDialog& sets) {
        offered = Items(*sets.List());
        sets.accept();
    });
    Button(dialog, u"1453"_s)->click();
    EXPECT_EQ(offered, QStringList { u"<no document sets defined>"_s });
    // The chooser was accepted with its only line, yet the count stays at 4: that line is a
    // notice, not a place.
    EXPECT_EQ(list->count(), 4);
}

TEST_F(PlacesDialogs, FindInFilesOffersThePlacesManagedFromItsBrowseButton)
{
    auto settings = Settings({ Path(u"work"_s), u"/no/such/place"_s }, Path(u"work"_s));
    // The dialogs reach the settings through this program-wide instance, so it must be set before
    // the browse button is pressed.
    CFindSettings::SetInstance(settings.get());
    CFindInFilesDialog find(FindInFilesValuesFromSettings(*settings, true));
    auto* place = find.findChild<QComboBox*>(u"1089"_s);
    // Two places are stored, but /no/such/place does not exist and is not offered.
    EXPECT_EQ(place->count(), 1);
    WhenShown<CManagePlaces>([this](CManagePlaces& places) {
        auto* list = places.findChild<QListWidget*>(u"1023"_s);
        EXPECT_EQ(list->currentItem()->text(), Path(u"work"_s));
        // Stands for the user adding a place on top; accepting stores the list and makes the
        // selected row the current place.
        list->insertItem(0, u"@beta"_s);
        list->setCurrentRow(0);
        places.accept();
    });
    Button(find, u"1082"_s)->click();
    // Taken back before the checks below: a fatal one leaves the test at once and would otherwise
    // leave the instance pointing at settings that go with this scope.
    CFindSettings::SetInstance(nullptr);
    EXPECT_EQ(place->currentText(), u"@beta"_s);
    // The stored list is offered again, with what cannot be searched left out.
    ASSERT_EQ(place->count(), 2);
    EXPECT_EQ(place->itemText(0), u"@beta"_s);
    EXPECT_EQ(settings->SearchPath(), u"@beta"_s);
}

TEST_F(PlacesDialogs, FindInFilesChoosersGoWithTheWindowUnderIt)
{
    // Find In Files as a script shows it stands over whichever window was
    // active; that window goes while a chooser its "..." opened is up: every
    // dialog goes with it, freed once.
    auto settings = Settings({ Path(u"work"_s) }, Path(u"work"_s));
    CFindSettings::SetInstance(settings.get());
    // The browse button opens Manage Places while the values carry a function for it, and a plain
    // folder chooser once that function is null.
    const struct {
        const char* name;
        bool managesPlaces;
        const char* chooser;
    } cases[] = {
        { "Manage Places", true, "CManagePlaces" },
        { "a folder", false, "QFileDialog" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The pointer turns null when the window is deleted, which both the timer's check and the
        // expectation below rely on.
        QPointer<QWidget> window = new QWidget;
        window->show();
        CFindInFilesValues values = FindInFilesValuesFromSettings(*settings, true);
        if (!test.managesPlaces)
            values.managePlaces = nullptr;
        platform::ModalDialog<CFindInFilesDialog> find(values, window.data());
        QString opened;
        QTimer closer;
        // Each tick looks for a modal dialog other than Find In Files itself, so nothing happens
        // until the chooser is up. Once the window is deleted its pointer is null, and further
        // ticks do nothing.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (window && modal && modal != find.get()) {
                // The class name is read before the window is deleted, since the chooser goes with
                // it.
                opened = QString::fromLatin1(modal->metaObject()->className());
                delete window.data();
            }
        });
        closer.start(10);
        // The window, Find In Files and the chooser are all destroyed while this click is still
        // running, so the call has to unwind without touching any of them. Afterwards the button
        // is gone too and must not be used.
        Button(*find, u"1082"_s)->click();
        EXPECT_EQ(opened, QString::fromLatin1(test.chooser));
        EXPECT_TRUE(window.isNull());
        // The holder notices that its dialog was deleted along with the parent window and becomes
        // empty, so it does not delete it a second time.
        EXPECT_FALSE(find);
    }
    CFindSettings::SetInstance(nullptr);
}

} // namespace
