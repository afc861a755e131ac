/*
 * Tests where the file and folder choosers start, what they return, how they follow their owner
 * window and how they fit their list columns. A chooser blocks in a modal loop, so a test queues a
 * zero timer before the call and handles the dialog from inside that loop. Lambdas in CBaseLinks
 * stand in for the event script and the active editor. These links, the folder aliases, the user
 * directory and the active editor preference outlive a test, so the fixture resets them after each
 * one.
 */
#include "base/FileChoosers.h"

#include "HelperTestFolders.h"
#include "base/BaseLinks.h"
#include "base/HelperPreferences.h"
#include "base/NamedFolders.h"
#include "support/FileListColumns.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"
#include "support/WaitAssertions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class FileChoosersFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The script file has to exist for FireOnDefaultDirectory to notify anyone; one test
        // removes it to show that nothing runs then.
        ASSERT_TRUE(testsupport::WriteFile(
            DefaultDirectoryScriptPath(), "function onEvent(key, path) { return path; }\n"));
    }
    void TearDown() override
    {
        // The links hold lambdas that capture locals of the test body by reference. Those locals
        // are gone by now, so the links must be replaced before anything calls them.
        SetBaseLinks({});
        SetUseActiveEditorFolder(false);
        SetCurrentUserDirectory(QString());
        ClearFolderAliases();
    }

    CTestFolderLayout m_folders;
};

using FileChoosers = FileChoosersFixture;

// Answers the next modal file dialog: checks where it starts and picks a path.
void AnswerNextDialog(QString* startFolder, const QString& choice)
{
    // Captures by copy because choice may be a temporary of the caller. Only the pointer
    // startFolder is copied, so the string it points to must outlive the dialog.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        *startFolder = dialog->directory().absolutePath();
        // An empty choice stands for the user cancelling.
        if (choice.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(choice);
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the call
        // through the base still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
}

} // namespace

TEST_F(FileChoosers, InitialFolderFromTheEventScriptFolderOrActiveEditor)
{
    const QString documents = m_folders.Layout().documents;
    const QString library = m_folders.Layout().library;
    QString seenKey;
    CBaseLinks links;
    // Gives three kinds of answer: none at all for the key "none", an alias for an empty path, and
    // otherwise the path unchanged. It also records the key it was asked with.
    links.defaultFolderEvent
        = [&](const QString&, const QString& key, const QString& path) -> std::optional<QString> {
        seenKey = key;
        if (key == u"none"_s)
            return std::nullopt;
        return path.isEmpty() ? u"@Docs"_s : path;
    };
    SetBaseLinks(links);
    DefineFolderAlias(u"Docs"_s, documents, false);

    QString folder;
    GetDialogInitialFolder(QString(), folder, u"Open Project"_s);
    EXPECT_EQ(seenKey, u"Open Project"_s);
    EXPECT_EQ(folder, documents); // the script's answer, expanded
    GetDialogInitialFolder(library + u"/x.h"_s, folder, u"key"_s);
    EXPECT_EQ(folder, library); // a file path answered: its folder

    // The folder already holds the expected value from the step before, so it is emptied to show
    // that the next call sets it.
    folder.clear();
    GetDialogInitialFolder(library, folder, QString()); // no key: an existing folder path is used
    EXPECT_EQ(folder, library);

    // The event gives no answer for this key and the path names no existing folder, so the user
    // directory is used, with its alias expanded. The library folder that would hold the missing
    // file is not chosen.
    SetCurrentUserDirectory(u"@Docs"_s);
    GetDialogInitialFolder(library + u"/missing.txt"_s, folder, u"none"_s);
    EXPECT_EQ(folder, documents);

    // The preference on and an active document with a path: its folder wins.
    const QString active = m_folders.Layout().tools + u"/Active.js"_s;
    testsupport::WriteFile(active, {});
    SetUseActiveEditorFolder(true);
    links.activeDocumentPath = [&] { return active; };
    // The links are installed again because the active document was added after the first
    // installation.
    SetBaseLinks(links);
    GetDialogInitialFolder(library + u"/file.txt"_s, folder, QString());
    EXPECT_EQ(folder, m_folders.Layout().tools);
}

// A path ending in a separator loses it, one without passes unchanged, and an empty path is still
// notified, which makes three notifications.
TEST_F(FileChoosers, DefaultDirectoryNotificationDropsOneTrailingSeparator)
{
    QStringList notified;
    CBaseLinks links;
    links.defaultFolderNotify = [&](const QString& script, const QString& path) {
        EXPECT_EQ(script, DefaultDirectoryScriptPath());
        notified.append(path);
    };
    SetBaseLinks(links);
    FireOnDefaultDirectory(u"/srv/www/"_s);
    FireOnDefaultDirectory(u"/srv/www/index.html"_s);
    FireOnDefaultDirectory(QString());
    EXPECT_EQ(notified, QStringList({ u"/srv/www"_s, u"/srv/www/index.html"_s, QString() }));

    QFile::remove(DefaultDirectoryScriptPath());
    FireOnDefaultDirectory(u"/gone"_s); // no script: nothing runs
    EXPECT_EQ(notified.size(), 3);
}

TEST_F(FileChoosers, DialogsStartWhereAskedAndReturnTheChoice)
{
    const QString library = m_folders.Layout().library;
    const QString header = library + u"/api.h"_s;
    testsupport::WriteFile(header, {});

    QString started;
    QString result = u"unchanged"_s;
    AnswerNextDialog(&started, header);
    // The start path names a file, yet the dialog must open in the folder that holds it.
    EXPECT_TRUE(PromptForFiles(
        u"Open"_s, u"Headers|*.h|All files|*.*||"_s, result, library + u"/api.h"_s, QString()));
    EXPECT_EQ(result, header);
    EXPECT_EQ(started, library);

    // Cancelling must return false and leave the earlier result in place, so the header path is
    // still expected afterwards.
    AnswerNextDialog(&started, QString());
    EXPECT_FALSE(PromptForFiles(u"Open"_s, QString(), result, library, QString()));
    EXPECT_EQ(result, header);

    DefineFolderAlias(u"Lib"_s, library, false);
    AnswerNextDialog(&started, m_folders.Layout().tools);
    // The start folder is an alias followed by a backslash; it must expand to the library folder
    // with no separator left over.
    EXPECT_TRUE(BrowseForFolder(nullptr, u"Choose"_s, result, u"@Lib\\"_s));
    EXPECT_EQ(started, library);
    EXPECT_EQ(result, m_folders.Layout().tools);
}

TEST_F(FileChoosers, AChooserGoesWithTheWindowUnderIt)
{
    // The window a chooser stands over is closed while it is open (a view a
    // script closes, the splash screen at the end of start-up): the chooser
    // goes with it and answers as cancelled.
    const std::vector<std::pair<const char*, std::function<bool(QWidget&)>>> choosers {
        { "browse for folder",
            [](QWidget& owner) {
                QString folder;
                return BrowseForFolder(&owner, u"Folder"_s, folder, QDir::tempPath());
            } },
        { "prompt for files over the active window",
            [](QWidget&) {
                QString file;
                return PromptForFiles(u"Open"_s, u"All files (*.*)|*.*||"_s, file, QString(), u"test"_s);
            } },
    };
    for (const auto& [name, choose] : choosers) {
        SCOPED_TRACE(name);
        // A plain pointer, since the timer below has the owner deleted while the chooser is still
        // open.
        auto* owner = new QWidget;
        owner->show();
        // The second chooser takes no owner argument and stands over whichever window is active,
        // so the owner must be made active for both cases to close the same way.
        QApplication::setActiveWindow(owner);
        // The owner is also the timer's context object, so the lambda cannot run after the owner
        // is gone.
        QTimer::singleShot(0, owner, [owner] {
            if (QApplication::activeModalWidget())
                owner->deleteLater();
        });
        EXPECT_FALSE(choose(*owner));
        // No event loop runs at this point, so deletions still waiting are carried out by hand. An
        // empty list of top-level widgets then shows that both the owner and the chooser are gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    }
}

// The file list of every chooser fits its Name column to the names of the
// folder it shows once it has read the folder (and its Date Modified column
// to the dates), and again for each folder the user goes to, back to one
// read before included.
TEST_F(FileChoosers, TheFileListFitsItsNameColumnToTheNames)
{
    const QString folder = m_folders.Layout().library;
    const QString shortNames = m_folders.Layout().documents;
    const QString name = LongFileListName();
    // The long name exists as a folder and as a file, so a list that shows only folders has it
    // too.
    ASSERT_TRUE(QDir(folder).mkdir(name));
    testsupport::WriteFile(folder + u'/' + name + u".txt"_s, {});
    ASSERT_TRUE(QDir(shortNames).mkdir(u"a"_s));

    const std::vector<std::pair<const char*, std::function<void()>>> choosers {
        { "prompt for files",
            [&] {
                QString file;
                PromptForFiles(u"Open"_s, QString(), file, folder, QString());
            } },
        { "browse for folder",
            [&] {
                QString chosen;
                BrowseForFolder(nullptr, u"Folder"_s, chosen, folder);
            } },
    };
    for (const auto& [which, choose] : choosers) {
        SCOPED_TRACE(which);
        // Drops what earlier dialogs left behind, so that the widths measured come from this
        // chooser.
        ForgetFileDialogState();
        // These values mean "not measured": if the lambda stops early, the checks after choose()
        // fail instead of passing on stale numbers.
        int room = -1;
        std::optional<int> dateRoom;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            (void)QTest::qWaitFor(
                [&] {
                    // Negative room means the text is cut off, and a date column with nothing to
                    // measure counts as -1. The wait's own result is ignored because both columns
                    // are measured again below and checked after the dialog closes.
                    return NameColumnRoom(*dialog, name) >= 0 && ColumnTextRoom(*dialog, 3).value_or(-1) >= 0;
                },
                10000);
            room = NameColumnRoom(*dialog, name);
            dateRoom = ColumnTextRoom(*dialog, 3);
            // Closes the dialog even when the columns never fit, since choose() would not return
            // otherwise.
            dialog->reject();
        });
        choose();
        EXPECT_GE(room, 0);
        ASSERT_TRUE(dateRoom.has_value()) << "the folder is listed";
        EXPECT_GE(*dateRoom, 0) << "the dates show whole";
    }

    // The user types the path of a folder: the name box's completion reads
    // the folder while it is shown, and it is not read again when entered.
    QFileDialog dialog(nullptr, u"Open"_s, shortNames);
    PrepareFileDialog(dialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* nameBox = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s);
    ASSERT_TRUE(model && nameBox);
    // Installed before the dialog shows, so that the first folder read cannot be missed.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    // Searches all the signals recorded, because the model reports other folders as well and in no
    // order the test relies on.
    const auto wasLoaded = [&](const QString& path) {
        return std::any_of(loaded.cbegin(), loaded.cend(),
            [&](const QList<QVariant>& arguments) { return arguments.value(0).toString() == path; });
    };
    dialog.show();
    ASSERT_TRUE_WITHIN(wasLoaded(shortNames), 10000);
    // The column is fitted to the single name "a" here, so the long name must not fit. Without
    // this, a column that was simply always wide would pass the checks below.
    EXPECT_LT(NameColumnRoom(dialog, name), 0);
    // Forgets the first loads, so the next wait can end only on a read caused by the typing.
    loaded.clear();
    QTest::keyClicks(nameBox, folder + u'/');
    ASSERT_TRUE_WITHIN(wasLoaded(folder), 10000);
    QTest::keyClick(nameBox, Qt::Key_Return);
    ASSERT_EQ(dialog.directory().absolutePath(), folder);
    ASSERT_TRUE_WITHIN(NameColumnRoom(dialog, name) >= 0, 10000);

    // Both folders have been read by now, so these moves show that the column is fitted on a
    // change of folder too, narrower for the short name and wide again for the long one.
    dialog.setDirectory(shortNames);
    ASSERT_TRUE_WITHIN(NameColumnRoom(dialog, name) < 0, 10000);
    dialog.setDirectory(folder);
    ASSERT_TRUE_WITHIN(NameColumnRoom(dialog, name) >= 0, 10000);
}
