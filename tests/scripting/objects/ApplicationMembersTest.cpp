// The Application object's state, registry, clipboards, keys, panels,
// windows, events, notifications and scheduled calls, against a real main
// window: real script files run through the site and what they changed is
// read back from the program and the disk.

#include "EditorObjectsFixture.h"
#include "base/RegistryStore.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/application/ApplicationEvents.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QClipboard>
#include <QScopeGuard>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

namespace {

class ApplicationMembers : public EditorObjects {
protected:
    ApplicationMembers()
    {
        SetScriptGlobal(u"root"_s, Variant(PathOf(u"root"_s)));
        SetScriptGlobal(u"notifier"_s, Variant(ObjectsTestEnvironmentFixture(u"Notified.script"_s)));
        QDir().mkpath(PathOf(u"root/projects"_s));
        QDir().mkpath(PathOf(u"Data"_s));
    }
    ~ApplicationMembers() override { CXApplication::SetServices({}); }

    static QString ObjectsTestEnvironmentFixture(const QString& name)
    {
        return testsupport::FixturePath(u"scripting/objects/"_s + name);
    }
    // Runs the fixture; its site (and so its engine) lives until the next run.
    QString RunFixture(const QString& name)
    {
        m_site = RunScript(ObjectsTestEnvironmentFixture(name));
        return TakeLog();
    }
    QString Output() const { return m_frame->OutputPanel()->Sink()->GetEdit()->Text(); }
    // Lets posted work (scheduled calls, simulated keys) run.
    static void Settle(int milliseconds = 200) { QTest::qWait(milliseconds); }

    DispatchRef<CScriptSite> m_site;
};

} // namespace

TEST(CXApplication, EveryMemberKeepsItsDocumentedNumber)
{
    DispatchRef<CXApplication> application(new CXApplication);
    const MemberTable& table = application->DispatchMembers();
    EXPECT_EQ(table.Entries().size(), 114u); // 1 to 118 but 11, 16, 17 and 43
    struct Case {
        const char16_t* name;
        DispId id;
    };
    for (const Case c : { Case { u"buildNumber", 3 }, Case { u"dataPath", 12 },
             Case { u"workspacePanelVisible", 15 }, Case { u"simulateKeyPress", 31 },
             Case { u"drawMenuBar", 42 }, Case { u"getHotkey", 44 }, Case { u"schedule", 59 },
             Case { u"getKeyState", 69 }, Case { u"getNextKey", 95 }, Case { u"activeXInstalled", 96 },
             Case { u"setStartupOptions", 106 }, Case { u"setActiveMDIWindow", 118 } })
        EXPECT_EQ(table.Find(QStringView(c.name))->id, c.id) << QString::fromUtf16(c.name).toStdString();
}

TEST_F(ApplicationMembers, AScriptReadsAndSetsStateRegistryClipboardsAndEvents)
{
    const QString root = PathOf(u"root"_s);
    const QString log = RunFixture(u"Application.script"_s);
    EXPECT_EQ(log,
        u"state Application 798 release Tavelin Prime false 2004-08-01 5\n"
        "trace true false\n"
        "workingDirectory true true "_s
            + root
            + u"/projects/x\n"
              "lastDirectory true\n"
              "defaultFileType .html\n"
              "folders true true true\n"
              "hash DD3E1D5BE64B7805 281FD3AC0F4077FE net 10000000001 1002 77\n"
              "environment |one|true\n"
              "named true "_s
            + QString::number((root + u"/projects"_s).size())
            + u"\n"
              "registry true 42 false []\n"
              "long 300\n"
              "clipboard true from a script error 1000: Invalid parameter 1 in call to "
              "Application.setClipboardText()\n"
              "private List true\n"
              "events 1 undefined 1 undefined\n"
              "again 2 2 undefined\n"
              "register true true true false\n"
              "schedule false true true\n"
              "startup undefined\n"_s);
    EXPECT_TRUE(CXApplication::StartupOptions().startMaximized);
    CXApplication().SetStartupOptions(Variant(0));

    // The registry is a file only the user may read.
    EXPECT_EQ(QFile(RegistryFilePath()).permissions(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // The calls scheduled for now run once the main window handles them.
    Settle();
    const QString ran = TakeLog();
    EXPECT_TRUE(ran.contains(u"callback soon\n"_s)) << ran.toStdString();
    EXPECT_TRUE(ran.contains(u"scheduled late\n"_s)) << ran.toStdString();

    // A call whose script's engine has closed before it came due runs nothing.
    Run(u"JScript"_s, JScript(u"Application.schedule(function () { log(\"too late\"); }, 0);"_s));
    Settle();
    EXPECT_EQ(TakeLog(), QString());
    // Calls cancelled while they wait never run; one scheduled afterwards does.
    // The cancelled calls were due no later than the one after them, so once
    // that one has run they would have run too; a loaded machine may take
    // well over their one second to get there.
    RunFixture(u"Cancel.script"_s);
    QString afterKill;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            afterKill += TakeLog();
            return afterKill.contains(u"after kill"_s);
        },
        20000));
    Settle();
    EXPECT_EQ(afterKill + TakeLog(), u"after kill\n"_s);

    // One registration is left; the script unregisters itself the second time it is told.
    NotifyRegisteredScripts(u"test.event"_s, Variant(u"v"_s));
    NotifyRegisteredScripts(u"test.event"_s, Variant(u"w"_s));
    NotifyRegisteredScripts(u"test.event"_s, Variant(u"x"_s));
    EXPECT_EQ(TakeLog(), u"told test.event v 1\ntold test.event w 2\n"_s);
    RemoveScriptGlobal(u"told"_s);
}

TEST_F(ApplicationMembers, ARegistryFileOfOthersOrDamagedIsNeitherReadNorReplaced)
{
    DispatchRef<CXApplication> application(new CXApplication);
    ASSERT_TRUE(application->SetRegistryValue(u"HKEY_CURRENT_USER"_s, u"k"_s, u"v"_s, Variant(u"kept"_s)));
    const QString path = RegistryFilePath();
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOther);
    EXPECT_TRUE(
        application->GetRegistryValue(u"HKEY_CURRENT_USER"_s, u"k"_s, u"v"_s).StringValue().isEmpty());
    EXPECT_FALSE(application->SetRegistryValue(u"HKEY_CURRENT_USER"_s, u"k"_s, u"v"_s, Variant(u"new"_s)));
    EXPECT_TRUE(Output().contains(u"belongs to another user or others may change it"_s));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(application->GetRegistryValue(u"HKEY_CURRENT_USER"_s, u"k"_s, u"v"_s).StringValue(), u"kept"_s);

    testsupport::WriteFile(path, "{ not json");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(application->SetRegistryValue(u"HKEY_CURRENT_USER"_s, u"k"_s, u"v"_s, Variant(u"new"_s)));
    EXPECT_EQ(testsupport::ReadFile(path), "{ not json");
    EXPECT_TRUE(Output().contains(u"is damaged"_s));
}

// A session started by a service manager, cron or a container has neither
// $USER, $LOGNAME nor a login record; its account still has a name.
TEST_F(ApplicationMembers, TheUserNameFallsBackToTheAccountsName)
{
    const passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    const QString accountName = QString::fromLocal8Bit(account->pw_name);
    const QByteArray user = qgetenv("USER"), logName = qgetenv("LOGNAME");
    qunsetenv("USER");
    qunsetenv("LOGNAME");
    const auto restore = qScopeGuard([&] {
        if (!user.isNull())
            qputenv("USER", user);
        if (!logName.isNull())
            qputenv("LOGNAME", logName);
    });
    QHash<QString, QString> profile;
    CApplicationServices services;
    services.readProfile = [&](const QString& section, const QString& entry, const QString& otherwise) {
        return profile.value(section + u'/' + entry, otherwise);
    };
    services.writeProfile = [&](const QString& section, const QString& entry, const QString& value) {
        profile.insert(section + u'/' + entry, value);
    };
    CXApplication::SetServices(services);
    DispatchRef<CXApplication> application(new CXApplication);
    EXPECT_EQ(application->GetUserName(), accountName);
    application->SetUserName(u"Ada Lovelace"_s);
    EXPECT_EQ(application->GetUserName(), u"Ada Lovelace"_s);
    application->SetUserName(QString());
    EXPECT_EQ(application->GetUserName(), accountName);
}

TEST_F(ApplicationMembers, SimulatedKeysTypeIntoTheFocusedEditorAndTheNextKeyIsTaken)
{
    CSourceDoc* document = OpenFile(u"keys.txt"_s, "\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    m_frame->activateWindow();
    view->setFocus();
    Settle(50);
    const QString log = Run(u"JScript"_s, JScript(uR"(
log("press " + Application.simulateKeyPressEx("a") + " " + Application.simulateKeyPress(66, true, false) + " " + Application.simulateKeyPress(0, false, false) + " " + Application.simulateKeyPress(255, false, false));
)"_s));
    EXPECT_EQ(log, u"press undefined true false false\n"_s);
    Settle();
    EXPECT_EQ(document->TextModel().GetLine(0)->Text(), u"aB"_s);

    // A key posted before the wait is the next key: taken from the editor.
    const QString next = Run(u"JScript"_s, JScript(uR"(
Application.simulateKeyPress(67, false, false);
log("next " + Application.getNextKey(2000) + " typed " + (Application.simulateKeyPressEx("d"), Application.getNextKey(2000, true)) + " none " + Application.getNextKey(50));
)"_s));
    EXPECT_EQ(next, u"next 67 typed 100 none undefined\n"_s);
    Settle();
    EXPECT_EQ(document->TextModel().GetLine(0)->Text(), u"aB"_s);
}

TEST_F(ApplicationMembers, PanelsWindowsAndWindowTabsFollowTheScript)
{
    const QString path = PathOf(u"tab.txt"_s);
    CSourceDoc* document = OpenFile(u"tab.txt"_s, "x\n");
    ASSERT_NE(ViewOf(document), nullptr);
    OpenFile(u"other.txt"_s, "y\n");
    SetScriptGlobal(u"path"_s, Variant(path));
    const QString log = Run(u"JScript"_s, JScript(uR"(
var A = Application;
A.showOutputPanel(false);
var hidden = A.outputPanelVisible;
A.outputPanelVisible = true;
log("output " + hidden + " " + A.outputPanelVisible);
var main = A.getWindowRect("main");
log("rect " + (main.right > main.left) + " " + A.getWindowRect("toolbar.none").right + " " + (A.getWindowID() != 0));
var screen = A.getScreenSize();
log("screen " + (screen.x > 0));
A.setActiveMDIWindow(getGlobal("path"));
log("active " + (A.getActiveMDIWindow() == getGlobal("path")));
var w = A.getWindowAtMDITabIndex(0);
log("tab " + w.type + " " + (w.path != "") + " " + A.getWindowAtMDITabIndex(99));
log("status " + A.postStatusMessage("from a script") + " menu " + A.drawMenuBar());
)"_s));
    EXPECT_EQ(log,
        u"output false true\nrect true 0 true\nscreen true\nactive true\ntab Window true undefined\n"
        "status undefined menu undefined\n"_s);
}
