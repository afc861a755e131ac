/*
 * Exercises the FTP site list through its file, its dialog and the connection test. The list is
 * one shared instance, so the fixture empties it around each test; the dialog and the connection
 * test receive just a site name and work on the site stored under it. The file test saves and
 * reloads the list, then feeds it damaged files. The dialog test opens three dialogs in turn, each
 * relying on the sites the one before left behind. The connection test talks to a scripted peer on
 * the local machine and compares whole reports.
 */
#include "tools/FtpSites.h"

#include "platform/Archive.h"
#include "support/ScriptedPeer.h"
#include "support/TestSupport.h"
#include "tools/FtpSitesDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test starts from an empty site list and leaves one.
class FtpSites : public ::testing::Test {
protected:
    FtpSites() { CFtpSiteList::Instance().Replace({}); }
    ~FtpSites() override { CFtpSiteList::Instance().Replace({}); }

    static CFtpSite Site(const QString& name, const QString& host)
    {
        CFtpSite site;
        site.name = name;
        site.host = host;
        return site;
    }
    QString Path() const { return m_dir.filePath(u"FTPSites.bin"_s); }

    QTemporaryDir m_dir;
};

TEST_F(FtpSites, TheFileKeepsItsLayoutScramblesPasswordsAndIsTheOwnersOnly)
{
    CFtpSiteList& list = CFtpSiteList::Instance();
    ASSERT_TRUE(list.Save(Path()));
    // An empty list: the header and the 28-byte terminator record.
    EXPECT_EQ(testsupport::ReadFile(Path()),
        testsupport::Bytes({ 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 0 }));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(Path()) & others, QFileDevice::Permissions());

    CFtpSite kept = Site(u"kept"_s, u"ftp.example.org"_s);
    kept.userName = u"me"_s;
    kept.password = u"p\u00e4ss-word"_s;
    kept.initialDirectory = u"/pub"_s;
    kept.port = 2121;
    kept.passive = 1;
    kept.lastChosen = 1;
    CFtpSite forgotten = Site(u"forgotten"_s, u"10.0.0.1"_s);
    forgotten.password = u"not stored"_s;
    // With this flag at 0 the password stays out of the file, so the site comes back with an empty
    // one.
    forgotten.savePassword = 0;
    list.Store(kept);
    list.Store(forgotten);
    ASSERT_TRUE(list.Save(Path()));
    const QByteArray bytes = testsupport::ReadFile(Path());
    // Only the ASCII tail is searched for, because the bytes of the a-umlaut depend on the
    // encoding.
    EXPECT_FALSE(bytes.contains("ss-word"));
    EXPECT_FALSE(bytes.contains("not stored"));

    list.Replace({});
    ASSERT_TRUE(list.Load(Path()));
    // Names come back in name order, not in the order of the Store calls. The assertion also
    // guards the unchecked dereferences of Find below.
    ASSERT_EQ(list.Names(), QStringList({ u"forgotten"_s, u"kept"_s }));
    const CFtpSite back = *list.Find(u"kept"_s);
    EXPECT_EQ(back.password, kept.password);
    EXPECT_EQ(back.userName, u"me"_s);
    EXPECT_EQ(back.initialDirectory, u"/pub"_s);
    EXPECT_EQ(back.port, 2121);
    EXPECT_EQ(back.passive, 1);
    EXPECT_EQ(back.lastChosen, 1);
    EXPECT_EQ(list.Find(u"forgotten"_s)->password, QString());
    EXPECT_FALSE(list.Find(u"Kept"_s).has_value()); // names are exact

    // A file cut in the second record keeps the first site.
    list.Replace({});
    // Names are readable in the file, so "kept" marks the second record; the cut falls six bytes
    // after that name. Load then reports failure but leaves the records it had completed in the
    // list.
    ASSERT_TRUE(testsupport::WriteFile(Path(), bytes.left(bytes.indexOf("kept") + 10)));
    EXPECT_FALSE(list.Load(Path()));
    EXPECT_EQ(list.Names(), QStringList({ u"forgotten"_s }));
    // A password length larger than the file is damage, not an allocation.
    list.Replace({});
    QByteArray hostile;
    {
        platform::Archive archive(platform::ArchiveMode::Store, &hostile);
        archive.WriteLong(1);
        archive.WriteLong(1);
        for (const QString& text : { u"x"_s, QString(), u"h"_s, QString(), QString(), QString() })
            archive.WriteString(text);
        archive.WriteWord(0);
        archive.WriteLong(1);
        archive.WriteLong(0);
        archive.WriteLong(0);
        // The length claims 2147483647 password bytes and none follow. The site being read must
        // not reach the list.
        archive.WriteLong(0x7FFFFFFF);
    }
    ASSERT_TRUE(testsupport::WriteFile(Path(), hostile));
    EXPECT_FALSE(list.Load(Path()));
    EXPECT_TRUE(list.Names().isEmpty());
}

// Finds a child by its numeric id, which the dialog sets as the object name. A missing control or
// a wrong type fails the test with the id but still returns null, and callers dereference the
// result at once, so the id and the type must match.
template <typename T> T* Control(QWidget& dialog, int id)
{
    T* control = dialog.findChild<T*>(QString::number(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

TEST_F(FtpSites, TheDialogEditsTheListAndCancelPutsItBack)
{
    CFtpSiteList& list = CFtpSiteList::Instance();
    {
        CFTPSitesDialog dialog(nullptr, CFTPSitesDialog::Mode::Open, {});
        auto* open = Control<QPushButton>(dialog, 1);
        EXPECT_EQ(open->text(), u"Open"_s);
        // Without a name and a host there is nothing to open, insert or remove yet.
        for (const int id : { 1, 1337, 1438, 1018 })
            EXPECT_FALSE(Control<QPushButton>(dialog, id)->isEnabled()) << id;
        EXPECT_FALSE(Control<QCheckBox>(dialog, 1016)->isChecked());
        Control<QLineEdit>(dialog, 1445)->setText(u"abc"_s);
        Control<QLineEdit>(dialog, 1010)->setText(u"ftp.example.org"_s);
        // Text without leading digits is stored as port 0, which the next dialog shows as 21.
        Control<QLineEdit>(dialog, 1442)->setText(u"not a number"_s);
        EXPECT_TRUE(open->isEnabled());
        Control<QPushButton>(dialog, 1438)->click();
        // A new name that begins an existing one is a site of its own.
        Control<QLineEdit>(dialog, 1445)->setText(u"ab"_s);
        Control<QPushButton>(dialog, 1438)->click();
        EXPECT_EQ(Control<QListWidget>(dialog, 1437)->count(), 2);
        EXPECT_EQ(list.Find(u"abc"_s)->port, 0);
        // Open works on the name in the edit field, here "ab", and marks that site as last chosen.
        open->click();
        EXPECT_EQ(dialog.ChosenName(), u"ab"_s);
        EXPECT_EQ(list.Find(u"ab"_s)->lastChosen, 1);
    }
    {
        // OK mode preselects a site; an empty port shows 21; renaming and OK add a site.
        CFTPSitesDialog dialog(nullptr, CFTPSitesDialog::Mode::Ok, u"abc"_s);
        EXPECT_EQ(Control<QPushButton>(dialog, 1)->text(), u"OK"_s);
        EXPECT_EQ(Control<QLineEdit>(dialog, 1445)->text(), u"abc"_s);
        EXPECT_EQ(Control<QLineEdit>(dialog, 1442)->text(), u"21"_s);
        Control<QLineEdit>(dialog, 1445)->setText(u"renamed"_s);
        // Only the leading digits count: "2121x" is stored as 2121.
        Control<QLineEdit>(dialog, 1442)->setText(u"2121x"_s);
        Control<QPushButton>(dialog, 1)->click();
        // The edited name is stored as a further site; "abc" stays as it was.
        EXPECT_EQ(list.Names(), QStringList({ u"ab"_s, u"abc"_s, u"renamed"_s }));
        EXPECT_EQ(list.Find(u"renamed"_s)->port, 2121);
    }
    {
        // The last chosen site is shown; Insert and Remove are undone by Cancel.
        CFTPSitesDialog dialog(nullptr, CFTPSitesDialog::Mode::Open, {});
        // No name was passed, so the site confirmed with OK in the previous dialog is the one
        // preselected.
        EXPECT_EQ(Control<QLineEdit>(dialog, 1445)->text(), u"renamed"_s);
        Control<QLineEdit>(dialog, 1445)->setText(u"ab"_s);
        Control<QPushButton>(dialog, 1018)->click();
        Control<QLineEdit>(dialog, 1445)->setText(u"new one"_s);
        Control<QPushButton>(dialog, 1438)->click();
        // Insert and Remove change the shared list at once, before the dialog is closed, which is
        // why Cancel has something to restore.
        EXPECT_EQ(list.Names(), QStringList({ u"abc"_s, u"new one"_s, u"renamed"_s }));
        // Focus on the list with an empty name adds nothing.
        Control<QLineEdit>(dialog, 1445)->clear();
        // A widget in a hidden window does not get the focus, so the dialog is shown and the
        // pending events are handled first.
        dialog.show();
        Control<QListWidget>(dialog, 1437)->setFocus();
        QCoreApplication::processEvents();
        Control<QPushButton>(dialog, 2)->click();
        EXPECT_EQ(list.Names(), QStringList({ u"ab"_s, u"abc"_s, u"renamed"_s }));
    }
}

TEST_F(FtpSites, TheConnectionTestReportsItsCourseAndFailuresAsOneLine)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(u"pub"_s));
    testsupport::CScriptedPeer peer(u"ftp_peer.py"_s, { root.path(), u"tester"_s, u"right"_s });
    TAVELIN_REQUIRE_PEER(peer);
    CFtpSite site = Site(u"local"_s, u"127.0.0.1"_s);
    site.port = peer.Port();
    site.userName = u"tester"_s;
    site.password = u"right"_s;
    site.initialDirectory = u"/pub"_s;
    // One variable serves for three sites: Store files it under its current name, and later
    // changes to the variable must not reach sites already stored.
    CFtpSiteList::Instance().Store(site);
    site.name = u"wrong"_s;
    site.password = u"secret-guess"_s;
    CFtpSiteList::Instance().Store(site);
    site.name = u"missing folder"_s;
    site.password = u"right"_s;
    site.initialDirectory = u"/nowhere"_s;
    site.passive = 1;
    CFtpSiteList::Instance().Store(site);

    // Joins the reported pieces without adding separators, so each must bring its own line ends.
    // The text is read as soon as the call returns, so the test has to report everything before
    // then.
    auto run = [](const QString& name) {
        QString text;
        RunFtpConnectionTest(name, [&](const QString& line) { text += line; });
        return text;
    };
    EXPECT_EQ(run(u"local"_s),
        u"//////Starting Connection Test to local\r\nConnected to local at directory /\r\n"
        "Directory set to /pub\r\nClosing connection\r\nFinished Connection Test\r\n\r\n"_s);
    // A folder that cannot be entered does not end the session early: the connection is still
    // closed in the normal way.
    EXPECT_EQ(run(u"missing folder"_s),
        u"//////Starting Connection Test to missing folder\r\nConnected to missing folder at directory /\r\n"
        "Directory could not be set to /nowhere\r\nClosing connection\r\nFinished Connection Test\r\n\r\n"_s);
    // A refused login has no "Connected" and no "Closing connection" line, and the message names
    // the user but not the password tried.
    EXPECT_EQ(run(u"wrong"_s),
        u"//////Starting Connection Test to wrong\r\nThe password is not valid for user \"tester\"\r\n"
        "Finished Connection Test\r\n\r\n"_s);
    // An unknown name still gets the opening and finishing lines around its error.
    EXPECT_EQ(run(u"nobody"_s),
        u"//////Starting Connection Test to nobody\r\nSite not defined\r\nFinished Connection Test\r\n\r\n"_s);
}

} // namespace
