// The FTP tab against a real FTP server on the loopback: the tree fills
// lazily, follows the server's changes, comes back after the server dropped
// the connection, and downloads files for the event script or an editor.

#include "base/FolderLayout.h"
#include "base/PanelRequestRecords.h"
#include "base/ScriptCallRecords.h"
#include "base/SettingsProfile.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "support/MainFrameStandIn.h"
#include "support/ScriptedPeer.h"
#include "support/TestSupport.h"
#include "support/TreeItems.h"
#include "tools/FtpSites.h"
#include "workspace/ftp/FtpDownload.h"
#include "workspace/ftp/FtpRemoteCopies.h"
#include "workspace/ftp/FtpTreeBuilder.h"
#include "workspace/ftp/FtpTreeView.h"
#include "workspace/panel/WorkspaceBar.h"
#include "workspace/tree/FileLabelAndImage.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::PumpUntil;
using testsupport::WriteFile;

namespace {

using testsupport::ChildCount;
using testsupport::ChildItem;
using testsupport::ItemText;
using testsupport::ItemTexts;
using testsupport::TopItem;

// The main window as the tab reaches it: it keeps the script calls and the
// documents asked for.
class CFtpFrame final : public CMainFrameStandIn {
public:
    bool RunScriptFunction(CScriptFunctionCall& call) override
    {
        calls.append(call.function + u' ' + call.path + u' ' + call.arguments.at(0).StringValue());
        return true;
    }
    CDocument* OpenDocument(bool, const QString& path) override
    {
        documents.append(path);
        return nullptr;
    }
    QStringList calls;
    QStringList documents;
};

class FtpTree : public ::testing::Test {
protected:
    FtpTree()
        : m_peer(u"ftp_peer.py"_s, { m_server.path(), u"tester"_s, u"pass word"_s })
        , m_previous(CFolderLayout::Current())
    {
        CFolderLayout layout = m_previous;
        layout.data = m_data.filePath(u"data"_s);
        layout.tools = m_data.filePath(u"tools"_s);
        CFolderLayout::Publish(layout);
        CFtpSiteList::Instance().Replace({});
        CFtpSite site;
        site.name = u"Local/"_s;
        site.host = u"127.0.0.1"_s;
        site.port = m_peer.Port();
        site.userName = u"tester"_s;
        site.password = u"pass word"_s;
        site.initialDirectory = u"pub"_s;
        site.passive = 1;
        CFtpSiteList::Instance().Store(site);
    }
    ~FtpTree() override
    {
        CFtpSiteList::Instance().Replace({});
        CFolderLayout::Publish(m_previous);
    }

    QString Server(const QString& name) const { return m_server.filePath(name); }

    QTemporaryDir m_server;
    QTemporaryDir m_data;
    testsupport::CScriptedPeer m_peer;
    CFolderLayout m_previous;
    CFtpFrame m_frame;
};

TEST_F(FtpTree, FoldersFillWhenExpandedFollowTheServerAndSurviveADrop)
{
    TAVELIN_REQUIRE_PEER(m_peer);
    ASSERT_TRUE(WriteFile(Server(u"pub/a.txt"_s), "alpha"));
    ASSERT_TRUE(WriteFile(Server(u"pub/B.txt"_s), "bravo"));
    ASSERT_TRUE(WriteFile(Server(u"pub/docs/inner.txt"_s), "inner"));
    ASSERT_TRUE(QDir(Server(u"pub"_s)).mkdir(u"zeta"_s));
    ASSERT_TRUE(QFile::link(Server(u"pub/docs"_s), Server(u"pub/link"_s)));
    ASSERT_TRUE(QFile::link(Server(u"pub/a.txt"_s), Server(u"pub/filelink"_s)));
    // A link out of the served folder can be neither entered nor listed.
    ASSERT_TRUE(QFile::link(u"/etc"_s, Server(u"pub/outside"_s)));

    // A script's tab of kind 4 with interval 0: the workspace's "UpdateInterval" paces the passes.
    platform::Profile profile(m_data.filePath(u"settings.ini"_s));
    profile.WriteInt(u"Workspace", u"UpdateInterval", 200);
    SetSettingsProfile(&profile);
    CWorkspaceBar bar;
    bar.resize(300, 500);
    ASSERT_TRUE(
        bar.AddTab(CWorkspaceTabDefinition { u"FTP Test"_s, u"Local/"_s, u"/pub"_s, QString(), 0, 4 }));
    const int index = bar.FindTabIndexByName(u"FTP Test"_s);
    ASSERT_GE(index, 0);
    auto* view = dynamic_cast<CFtpTreeView*>(bar.Tab(index)->Widget());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->SiteName(), u"Local/"_s);
    EXPECT_FALSE(view->Load(u"FTP Test"_s, u"Local/"_s, u"/pub"_s, 0));
    bar.show();
    bar.SelectTab(index);
    const QPersistentModelIndex root = TopItem(*view);
    ASSERT_TRUE(root.isValid());
    EXPECT_EQ(ItemText(root), u"Local/pub"_s);
    // Files before folders, known kinds without their extension.
    const QStringList listed { u"a"_s, u"B"_s, u"filelink"_s, u"docs"_s, u"link"_s, u"zeta"_s };
    ASSERT_TRUE(PumpUntil([&] { return ItemTexts(*view, root) == listed; }))
        << ItemTexts(*view, root).join(u',').toStdString();

    // A link that can be entered is a linked folder; nothing is listed before it is opened.
    auto image
        = [](const QModelIndex& item) { return CFtpTreeView::ItemImage(*CProjectView::RecordOf(item)); };
    const QPersistentModelIndex docs = ChildItem(root, u"docs"_s);
    EXPECT_EQ(image(docs), FolderImage);
    EXPECT_EQ(image(ChildItem(root, u"link"_s)), LinkedFolderImage);
    EXPECT_EQ(image(ChildItem(root, u"filelink"_s)), PlainFileImage);
    EXPECT_EQ(image(ChildItem(root, u"a"_s)), TextFileImage);
    EXPECT_EQ(ChildCount(docs), 0);
    EXPECT_TRUE(view->model()->hasChildren(docs)) << "its children button shows";
    EXPECT_EQ(CProjectView::RecordOf(docs)->path, u"/pub/docs"_s);
    EXPECT_TRUE(view->StatusText(ChildItem(root, u"a"_s)).startsWith(u"File size: 5 - last write: "_s));
    EXPECT_EQ(view->StatusText(docs), QString());

    // Opening a linked folder (Enter, as a double-click) neither enters nor downloads it.
    const QModelIndex link = ChildItem(root, u"link"_s);
    view->setCurrentIndex(link);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->isExpanded(link));
    EXPECT_EQ(ItemText(link), u"link"_s);

    view->expand(docs);
    EXPECT_EQ(ItemText(docs), u"docs [Processing...]"_s);
    ASSERT_TRUE(PumpUntil([&] { return ItemText(docs) == u"docs"_s; }));
    EXPECT_EQ(ItemTexts(*view, docs), QStringList { u"inner"_s });
    const QPersistentModelIndex zeta = ChildItem(root, u"zeta"_s);
    view->expand(zeta);
    ASSERT_TRUE(PumpUntil([&] { return ItemText(zeta) == u"zeta"_s; }));
    EXPECT_FALSE(view->model()->hasChildren(zeta)) << "an empty folder loses its button";

    // Each pass lists the root and the opened folders again and prunes what went.
    ASSERT_TRUE(QFile::remove(Server(u"pub/B.txt"_s)));
    ASSERT_TRUE(WriteFile(Server(u"pub/new.txt"_s), "new"));
    ASSERT_TRUE(WriteFile(Server(u"pub/docs/second.txt"_s), "second"));
    ASSERT_TRUE(PumpUntil([&] {
        return ItemTexts(*view, root).contains(u"new"_s) && !ItemTexts(*view, root).contains(u"B"_s)
            && ItemTexts(*view, docs).contains(u"second"_s);
    })) << ItemTexts(*view, root).join(u',').toStdString();

    // The server drops the control connection: the tab logs on again silently.
    ASSERT_TRUE(WriteFile(m_server.path() + u".drop"_s, ""));
    ASSERT_TRUE(PumpUntil([&] { return !QFile::exists(m_server.path() + u".drop"_s); }));
    ASSERT_TRUE(WriteFile(Server(u"pub/after-drop.txt"_s), "x"));
    ASSERT_TRUE(PumpUntil([&] { return ItemTexts(*view, root).contains(u"after-drop"_s); }));
    EXPECT_EQ(m_frame.Output(), QString());
    bar.CloseTab(index);
    SetSettingsProfile(nullptr);
}

TEST_F(FtpTree, OpenDownloadsForTheEventScriptAndADoubleClickOpensTheCopy)
{
    TAVELIN_REQUIRE_PEER(m_peer);
    QByteArray content(300000, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 31);
    ASSERT_TRUE(WriteFile(Server(u"pub/page.html"_s), content));
    ASSERT_TRUE(WriteFile(Server(u"pub/empty.txt"_s), ""));
    ASSERT_TRUE(WriteFile(Server(u"pub/folder/x.txt"_s), "x"));
    const QString script = m_data.filePath(u"tools/EventHandlers/Ftp/OnDownloadComplete.script"_s);
    ASSERT_TRUE(WriteFile(script, "!!script\nfunction OnNotify(path) {}\n!!/script\n"));

    CFtpTreeView view;
    ASSERT_TRUE(view.Load(u"FTP Test"_s, u"Local/"_s, u"/pub"_s, -1));
    view.resize(400, 300);
    view.show();
    const QPersistentModelIndex root = TopItem(view);
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == 3; }));

    const QString local = m_data.filePath(u"data/FtpTemp/page.html"_s);
    view.DownloadItem(ChildItem(root, u"page"_s));
    ASSERT_TRUE(PumpUntil([&] { return !m_frame.calls.isEmpty(); }));
    EXPECT_EQ(m_frame.calls.takeFirst(), u"OnNotify "_s + script + u' ' + local);
    EXPECT_EQ(testsupport::ReadFile(local), content);

    // A second download replaces the copy; an empty file arrives empty.
    ASSERT_TRUE(WriteFile(Server(u"pub/page.html"_s), "changed"));
    view.DownloadItem(ChildItem(root, u"page"_s));
    view.DownloadItem(ChildItem(root, u"empty"_s));
    ASSERT_TRUE(PumpUntil([&] { return m_frame.calls.size() == 2; }));
    EXPECT_EQ(testsupport::ReadFile(local), "changed");
    EXPECT_EQ(QFileInfo(m_data.filePath(u"data/FtpTemp/empty.txt"_s)).size(), 0);

    // A double-click on a file (the click that comes first, then the second) opens the downloaded copy.
    const QModelIndex page = ChildItem(root, u"page"_s);
    const QPoint where = view.visualRect(page).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, where);
    ASSERT_TRUE(PumpUntil([&] { return !m_frame.documents.isEmpty(); }));
    EXPECT_EQ(m_frame.documents.first(), local);

    // A folder cannot be downloaded; the failure is written to the FTP tab.
    view.DownloadItem(ChildItem(root, u"folder"_s));
    ASSERT_TRUE(PumpUntil([&] { return m_frame.Output().contains(u"Download of /pub/folder failed"_s); }));
    EXPECT_EQ(m_frame.calls.size(), 2);
}

TEST_F(FtpTree, AnUnknownSiteOrARefusedLogOnLeavesThePlaceholder)
{
    TAVELIN_REQUIRE_PEER(m_peer);
    CFtpSite wrong = CFtpSiteList::Instance().Find(u"Local/"_s).value();
    wrong.name = u"Wrong"_s;
    wrong.password = u"not-the-password"_s;
    CFtpSiteList::Instance().Store(wrong);

    for (const QString& site : { u"Nowhere"_s, u"Wrong"_s }) {
        SCOPED_TRACE(site.toStdString());
        m_frame.ForgetOutput();
        CFtpTreeView view;
        view.Load(u"FTP Test"_s, site, u"/"_s, 0);
        view.show();
        ASSERT_TRUE(PumpUntil([&] { return view.PlaceholderShown(); }));
        EXPECT_EQ(ItemText(TopItem(view)), u"FTP site not found"_s);
        EXPECT_EQ(ChildCount(view), 1);
        ASSERT_TRUE(PumpUntil([&] { return !m_frame.Output().isEmpty(); }));
        EXPECT_FALSE(m_frame.Output().contains(u"not-the-password"_s));
        EXPECT_TRUE(m_frame.Output().contains(site == u"Nowhere"_s ? u"Site not defined"_s : u"tester"_s))
            << m_frame.Output().toStdString();
    }
}

TEST(FtpTreeNames, RootLabelsLocalCopiesFileLabelsAndImageKinds)
{
    EXPECT_EQ(CFtpTreeBuilder::RootLabel(u"MySite/"_s, u"/pub"_s), u"MySite/pub"_s);
    EXPECT_EQ(CFtpTreeBuilder::RootLabel(u"MySite"_s, QString()), u"MySite/"_s);
    EXPECT_EQ(CFtpTreeBuilder::JoinRemote(u"/"_s, u"a"_s), u"/a"_s);
    EXPECT_EQ(CFtpTreeBuilder::JoinRemote(u"/pub"_s, u"a"_s), u"/pub/a"_s);

    const CFolderLayout previous = CFolderLayout::Current();
    CFolderLayout layout = previous;
    layout.data = u"/data"_s;
    CFolderLayout::Publish(layout);
    EXPECT_EQ(FtpTempPath(u"/index.html"_s), u"/data/FtpTemp/index.html"_s);
    for (const QString& remote : { u"/up/.."_s, u"/folder/"_s, u"/a/b\\c"_s, u"/x/line\nbreak"_s })
        EXPECT_FALSE(FtpTempPath(remote).has_value()) << remote.toStdString();
    CFolderLayout::Publish(previous);

    // Labels and pictures of file items.
    struct LabelCase {
        QString path;
        int image;
        QString label;
    };
    const LabelCase cases[] = {
        { u"/www/build.pl"_s, ScriptFileImage, u"build"_s },
        { u"/www/logo.gif"_s, PlainFileImage, u"logo.gif"_s }, // not one of the picture kinds
        { u"/www/logo.png"_s, PictureFileImage, u"logo.png"_s },
        { u"C:\\www\\page.html"_s, PageFileImage, u"page"_s },
        { u"old.htm"_s, PageFileImage, u"old"_s },
        { u"notes.TXT"_s, TextFileImage, u"notes"_s }, // single extensions in any case
        { u"x.JS"_s, PlainFileImage, u"x.JS"_s }, // the kind lists compare letter case
        { u"main.c"_s, PlainFileImage, u"main.c"_s }, // a part of ".cgi" is no script
        { u"main.h"_s, PlainFileImage, u"main.h"_s }, // nor a part of ".html" a page
        { u"run.dscript"_s, DebugScriptImage, u"run"_s },
        { u"site.url"_s, LinkFileImage, u"site"_s },
        { u"a.info"_s, PlainFileImage, u"a"_s },
        { u"p.pdoc"_s, ProjectDocumentImage, u"p"_s },
        { u"README"_s, PlainFileImage, u"README"_s },
    };
    for (const LabelCase& c : cases) {
        QString label;
        EXPECT_EQ(FileLabelAndImage(c.path, label), c.image) << c.path.toStdString();
        EXPECT_EQ(label, c.label) << c.path.toStdString();
    }

    EXPECT_TRUE(CFtpTreeView::IsImageFile(u"photo.JPG"_s));
    EXPECT_TRUE(CFtpTreeView::IsImageFile(u"a.ps"_s));
    EXPECT_FALSE(CFtpTreeView::IsImageFile(u"main.c"_s)); // a part of ".cgm", but not an image kind
    EXPECT_FALSE(CFtpTreeView::IsImageFile(u"README"_s));
}

} // namespace

TEST_F(FtpTree, AFileOpenedFromTheTabGoesBackToItsServerWhenSavedOrTheUserHearsItDidNot)
{
    TAVELIN_REQUIRE_PEER(m_peer);
    ASSERT_TRUE(WriteFile(Server(u"pub/site/page.html"_s), "<p>old</p>\n"));
    StartFtpDownload(u"Local/"_s, u"/pub/site/page.html"_s, FtpDownloadThen::OpenDocument);
    ASSERT_TRUE(PumpUntil([&] { return !m_frame.documents.isEmpty(); }));
    const QString local = m_frame.documents.first();
    const std::optional<CFtpRemoteFile> remote = FtpRemoteFileOfCopy(local);
    ASSERT_TRUE(remote.has_value());
    EXPECT_EQ(remote->siteName, u"Local/"_s);
    EXPECT_EQ(remote->remotePath, u"/pub/site/page.html"_s);

    // The user's save of the copy reaches the server.
    QStringList boxes;
    const platform::ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
        boxes << text;
        return platform::IDOK;
    });
    ASSERT_TRUE(WriteFile(local, "<p>new</p>\n"));
    UploadSavedFtpCopy(local);
    ASSERT_TRUE(PumpUntil([&] { return m_frame.Output().contains(u"... done"_s); }));
    EXPECT_EQ(testsupport::ReadFile(Server(u"pub/site/page.html"_s)), "<p>new</p>\n");
    EXPECT_TRUE(boxes.isEmpty());

    // A server that refuses it: the user is told the file was saved locally only.
    ASSERT_TRUE(QDir(Server(u"pub"_s)).rename(u"site"_s, u"gone"_s));
    ASSERT_TRUE(WriteFile(local, "<p>newer</p>\n"));
    UploadSavedFtpCopy(local);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.isEmpty(); }));
    EXPECT_TRUE(boxes.front().contains(u"NOT uploaded to Local/:/pub/site/page.html"_s))
        << boxes.front().toStdString();
    // The output line is posted: it may come after the box.
    EXPECT_TRUE(PumpUntil([&] { return m_frame.Output().contains(u"Upload of "_s); }))
        << m_frame.Output().toStdString();
    EXPECT_EQ(testsupport::ReadFile(Server(u"pub/gone/page.html"_s)), "<p>new</p>\n");

    // A file that came from nowhere else is left alone.
    const QString other = m_data.filePath(u"other.html"_s);
    ASSERT_TRUE(WriteFile(other, "x"));
    EXPECT_FALSE(FtpRemoteFileOfCopy(other).has_value());
    m_frame.ForgetOutput();
    UploadSavedFtpCopy(other);
    QTest::qWait(100);
    EXPECT_TRUE(m_frame.Output().isEmpty());
}

// The tree's site commands against the server: each changes the server and
// the tree lists it; names that could escape a folder and replacements the
// user refuses change nothing.
TEST_F(FtpTree, TheTreeUploadsDownloadsRenamesMakesFoldersAndRefreshes)
{
    TAVELIN_REQUIRE_PEER(m_peer);
    ASSERT_TRUE(WriteFile(Server(u"pub/a.txt"_s), "alpha"));
    ASSERT_TRUE(QDir(Server(u"pub"_s)).mkdir(u"docs"_s));
    QStringList boxes;
    int answer = platform::IDNO;
    const platform::ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
        boxes << text;
        return answer;
    });
    CFtpTreeView view;
    ASSERT_TRUE(view.Load(u"FTP Test"_s, u"Local/"_s, u"/pub"_s, -1));
    view.resize(400, 300);
    view.show();
    const QPersistentModelIndex root = TopItem(view);
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == 2; }));

    // The menu of a file: every command, Delete greyed as the tab has it.
    QMenu menu;
    view.FillContextMenu(menu, ChildItem(root, u"a"_s));
    QStringList texts;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator())
            texts << action->text() + (action->isEnabled() ? u""_s : u" (off)"_s);
    }
    EXPECT_EQ(texts,
        (QStringList { u"Open"_s, u"Download..."_s, u"Upload..."_s, u"New Folder..."_s, u"Rename..."_s,
            u"Delete (off)"_s, u"Refresh"_s }));

    // Upload into the root (the site's initial folder) and into a folder.
    const QString local = m_data.filePath(u"up.html"_s);
    ASSERT_TRUE(WriteFile(local, "<p>up</p>"));
    view.UploadFiles(root, { local });
    view.UploadFiles(ChildItem(root, u"docs"_s), { local });
    ASSERT_TRUE(PumpUntil([&] { return ItemTexts(view, root).contains(u"up"_s); }))
        << m_frame.Output().toStdString();
    // A file shows on the server, and in the listing, as soon as its upload
    // starts: both uploads are waited for to the end before the local file
    // changes again.
    ASSERT_TRUE(PumpUntil([&] {
        return testsupport::ReadFile(Server(u"pub/up.html"_s)) == "<p>up</p>"
            && testsupport::ReadFile(Server(u"pub/docs/up.html"_s)) == "<p>up</p>";
    }));

    // Uploading over a listed file asks; No keeps the server's file.
    ASSERT_TRUE(WriteFile(local, "<p>second</p>"));
    view.UploadFiles(ChildItem(root, u"up"_s), { local });
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.takeFirst().contains(u"exists already"_s));
    QTest::qWait(200);
    EXPECT_EQ(testsupport::ReadFile(Server(u"pub/up.html"_s)), "<p>up</p>");

    // Download to a folder; a local file of that name is replaced only when the user says so.
    const QString into = m_data.filePath(u"downloads"_s);
    ASSERT_TRUE(QDir().mkpath(into));
    view.DownloadItemTo(ChildItem(root, u"a"_s), into);
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(into + u"/a.txt"_s); }));
    EXPECT_EQ(testsupport::ReadFile(into + u"/a.txt"_s), "alpha");
    ASSERT_TRUE(WriteFile(into + u"/a.txt"_s, "mine"));
    view.DownloadItemTo(ChildItem(root, u"a"_s), into);
    ASSERT_EQ(boxes.size(), 1);
    boxes.clear();
    QTest::qWait(200);
    EXPECT_EQ(testsupport::ReadFile(into + u"/a.txt"_s), "mine");

    // Rename and a new folder.
    view.RenameItem(ChildItem(root, u"a"_s), u"b.txt"_s);
    view.CreateFolder(root, u"made"_s);
    ASSERT_TRUE(PumpUntil([&] {
        const QStringList listed = ItemTexts(view, root);
        return listed.contains(u"b"_s) && !listed.contains(u"a"_s) && listed.contains(u"made"_s);
    })) << ItemTexts(view, root).join(u',').toStdString();
    EXPECT_EQ(testsupport::ReadFile(Server(u"pub/b.txt"_s)), "alpha");
    EXPECT_TRUE(QFileInfo(Server(u"pub/made"_s)).isDir());

    // Names that could leave the folder, and a rename onto a listed name, are refused before the server hears
    // of them.
    for (const QString& name : { u"../out"_s, u"x/y"_s, u".."_s, u"a\\b"_s }) {
        SCOPED_TRACE(name.toStdString());
        view.CreateFolder(root, name);
        view.RenameItem(ChildItem(root, u"b"_s), name);
        EXPECT_EQ(boxes.size(), 2);
        boxes.clear();
    }
    view.RenameItem(ChildItem(root, u"b"_s), u"up.html"_s);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.takeFirst().contains(u"exists already"_s));

    // A failure on the server is shown and written to the FTP tab.
    ASSERT_TRUE(QDir(Server(u"pub/made"_s)).removeRecursively());
    view.UploadFiles(ChildItem(root, u"made"_s), { local });
    ASSERT_TRUE(PumpUntil([&] { return !boxes.isEmpty(); }));
    EXPECT_TRUE(boxes.front().contains(u"Upload of "_s)) << boxes.front().toStdString();
    EXPECT_TRUE(PumpUntil([&] { return m_frame.Output().contains(u"Upload of "_s); }));

    // Refresh lists a change made behind the tab's back at once (the tab has no interval).
    ASSERT_TRUE(WriteFile(Server(u"pub/outside.txt"_s), "o"));
    view.Refresh();
    // The new listing may come in before the removed folder goes: wait for both.
    EXPECT_TRUE(PumpUntil([&] {
        const QStringList texts = ItemTexts(view, root);
        return texts.contains(u"outside"_s) && !texts.contains(u"made"_s);
    })) << ItemTexts(view, root).join(u", "_s).toStdString();
}

// Every transfer and site command writes one line to the FTP tab, once it
// has ended: what it did, then "done" or what went wrong.
TEST_F(FtpTree, EachTransferWritesOneLineWithDoneOrItsError)
{
    TAVELIN_REQUIRE_PEER(m_peer);
    ASSERT_TRUE(WriteFile(Server(u"pub/a.txt"_s), "alpha"));
    ASSERT_TRUE(QDir(Server(u"pub"_s)).mkdir(u"made"_s));
    const platform::ScopedMessageBoxAnswerer answerer(
        [](const QString&, unsigned, const QString&) { return platform::IDOK; });
    CFtpTreeView view;
    ASSERT_TRUE(view.Load(u"FTP Test"_s, u"Local/"_s, u"/pub"_s, -1));
    view.resize(400, 300);
    view.show();
    const QPersistentModelIndex root = TopItem(view);
    ASSERT_TRUE(PumpUntil([&] { return ChildCount(root) == 2; }));
    const auto oneLine = [this] {
        EXPECT_TRUE(PumpUntil([&] { return !m_frame.OutputTexts().isEmpty(); }));
        QTest::qWait(200); // nothing follows it
        const QStringList lines = m_frame.OutputTexts();
        m_frame.ForgetOutput();
        EXPECT_EQ(lines.size(), 1) << lines.join(u'|').toStdString();
        return lines.value(0).toStdString();
    };

    const QString local = m_data.filePath(u"up.html"_s);
    ASSERT_TRUE(WriteFile(local, "<p>up</p>"));
    view.UploadFiles(root, { local });
    EXPECT_EQ(oneLine(), u"Uploading \"%1\" to Local/:up.html... done"_s.arg(local).toStdString());
    const QString into = m_data.filePath(u"downloads"_s);
    ASSERT_TRUE(QDir().mkpath(into));
    view.DownloadItemTo(ChildItem(root, u"a"_s), into);
    EXPECT_EQ(oneLine(), u"Downloading Local/:/pub/a.txt to \"%1/a.txt\"... done"_s.arg(into).toStdString());
    view.CreateFolder(root, u"new"_s);
    EXPECT_EQ(oneLine(), "Making the folder \"new\" on Local/... done");

    ASSERT_TRUE(QDir(Server(u"pub/made"_s)).removeRecursively());
    view.UploadFiles(ChildItem(root, u"made"_s), { local });
    const QString failed = QString::fromStdString(oneLine());
    EXPECT_TRUE(failed.startsWith(u"Uploading \"%1\" to Local/:/pub/made/up.html... "_s.arg(local)))
        << failed.toStdString();
    EXPECT_TRUE(failed.contains(u"Upload of "_s)) << failed.toStdString();
    EXPECT_FALSE(failed.endsWith(u"done"_s));
}
