#include "base/FileChoosers.h"

#include "HelperTestFolders.h"
#include "base/BaseLinks.h"
#include "base/HelperPreferences.h"
#include "base/NamedFolders.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class FileChoosersFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WriteFile(
            DefaultDirectoryScriptPath(), "function onEvent(key, path) { return path; }\n"));
    }
    void TearDown() override
    {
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
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        *startFolder = dialog->directory().absolutePath();
        if (choice.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(choice);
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

    folder.clear();
    GetDialogInitialFolder(library, folder, QString()); // no key: an existing folder path is used
    EXPECT_EQ(folder, library);

    SetCurrentUserDirectory(u"@Docs"_s);
    GetDialogInitialFolder(library + u"/missing.txt"_s, folder, u"none"_s);
    EXPECT_EQ(folder, documents);

    // The preference on and an active document with a path: its folder wins.
    const QString active = m_folders.Layout().tools + u"/Active.js"_s;
    testsupport::WriteFile(active, {});
    SetUseActiveEditorFolder(true);
    links.activeDocumentPath = [&] { return active; };
    SetBaseLinks(links);
    GetDialogInitialFolder(library + u"/file.txt"_s, folder, QString());
    EXPECT_EQ(folder, m_folders.Layout().tools);
}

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
    EXPECT_TRUE(PromptForFiles(
        u"Open"_s, u"Headers|*.h|All files|*.*||"_s, result, library + u"/api.h"_s, QString()));
    EXPECT_EQ(result, header);
    EXPECT_EQ(started, library);

    AnswerNextDialog(&started, QString());
    EXPECT_FALSE(PromptForFiles(u"Open"_s, QString(), result, library, QString()));
    EXPECT_EQ(result, header);

    DefineFolderAlias(u"Lib"_s, library, false);
    AnswerNextDialog(&started, m_folders.Layout().tools);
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
        auto* owner = new QWidget;
        owner->show();
        QApplication::setActiveWindow(owner);
        QTimer::singleShot(0, owner, [owner] {
            if (QApplication::activeModalWidget())
                owner->deleteLater();
        });
        EXPECT_FALSE(choose(*owner));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    }
}
