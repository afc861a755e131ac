#include "documents/SessionBackups.h"

#include "documents/DocumentTestSupport.h"
#include "documents/SessionBackupsDialog.h"
#include "documents/SourceDoc.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

class SessionBackupsTest : public DocumentTest {
protected:
    QString Root() const { return m_layout.Layout().data + u"/Backup"_s; }
    CSessionBackups Store() const { return CSessionBackups(Root()); }
    // The copies waiting, as "name: text" in the order found.
    QStringList Listed() const
    {
        QStringList listed;
        for (const CSessionBackup& backup : Store().Pending())
            listed << backup.name + u": "_s + QString::fromUtf8(Read(backup.copy)).trimmed();
        return listed;
    }
    CSourceDoc* Untitled(const QString& text)
    {
        auto* document = dynamic_cast<CSourceDoc*>(m_manager->OpenDocumentOfType(u".txt"_s));
        if (document)
            SetLine(*document, 0, text);
        return document;
    }
    std::vector<CEditorsDoc*> All() const { return CEditorsDoc::LiveDocuments(); }
    static void Click(QWidget& dialog, const QString& button)
    {
        if (auto* push = dialog.findChild<QPushButton*>(button))
            push->click();
        else
            ADD_FAILURE() << "no button " << button.toStdString();
    }
};

} // namespace

TEST_F(SessionBackupsTest, EachSessionKeepsItsOwnCopiesOfTheChangedDocumentsOnly)
{
    CSourceDoc* named = Open(Write(u"named.txt"_s, "saved text\n"));
    ASSERT_NE(Open(Write(u"unchanged.txt"_s, "as on disk\n")), nullptr);
    CSourceDoc* untitled = Untitled(u"first session"_s);
    ASSERT_TRUE(named && untitled);
    SetLine(*named, 0, u"named changes"_s);
    const QString first = Store().BackUpChangedDocuments(All());
    ASSERT_FALSE(first.isEmpty());
    // The next session's document of the same title, with other text.
    SetLine(*untitled, 0, u"second session"_s);
    const QString second = Store().BackUpChangedDocuments(All());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    const QString title = untitled->DefaultSaveName();
    EXPECT_EQ(Listed(),
        QStringList({ PathOf(u"named.txt"_s) + u": named changes"_s, title + u": first session"_s,
            PathOf(u"named.txt"_s) + u": named changes"_s, title + u": second session"_s }));
    EXPECT_EQ(Read(PathOf(u"named.txt"_s)), "saved text\n") << "the file itself is left as it was";
    m_manager->CloseDocuments(true);
    EXPECT_TRUE(Store().BackUpChangedDocuments(All()).isEmpty()) << "nothing changed: no session folder";
}

// Words a view holds that its document's text lacks yet (the visual
// editor's page) are unsaved changes too: a session that ends (a logout, a
// plain kill) copies them, as the copies kept while it ran did.
TEST_F(SessionBackupsTest, ASessionsEndCopiesTheWordsAViewHoldsToo)
{
    CSourceDoc* page = Open(Write(u"page.html"_s, "<p>stored</p>\n"));
    ASSERT_NE(page, nullptr);
    CPageStandIn view;
    page->AddView(&view);
    ASSERT_TRUE(page->IsModified());
    const QString folder = Store().BackUpChangedDocuments(All());
    page->RemoveView(&view);
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(Listed(), QStringList({ PathOf(u"page.html"_s) + u": typed in the page"_s }));
}

TEST_F(SessionBackupsTest, ASavedFileLosesItsCopiesAndADiscardedCopyTakesItsFolderAlong)
{
    CSourceDoc* named = Open(Write(u"kept.txt"_s, "on disk\n"));
    ASSERT_NE(named, nullptr);
    SetLine(*named, 0, u"changed"_s);
    ASSERT_FALSE(Store().BackUpChangedDocuments(All()).isEmpty());
    // A copy an older program left without an index is offered under its name in the folder.
    testsupport::WriteFile(Root() + u"/Unsaved Files/Text1_txt.bak"_s, "older copy\n");
    ASSERT_EQ(Store().Pending().size(), 2u);
    // An automatic save keeps the copy; a normal save of the file discards it.
    named->Save(SaveKind::Automatic);
    EXPECT_EQ(Store().Pending().size(), 2u);
    named->Save(SaveKind::User);
    EXPECT_EQ(Listed(), QStringList({ u"Unsaved Files/Text1_txt.bak: older copy"_s }));
    ASSERT_TRUE(Store().Discard(Store().Pending().front()));
    EXPECT_TRUE(Store().Pending().empty());
    EXPECT_TRUE(QDir(Root()).isEmpty()) << "no empty folder or index is left behind";
}

TEST_F(SessionBackupsTest, TheDialogOpensDiscardsAndKeepsTheSelectedCopies)
{
    for (const char* name : { "a", "b", "c", "d" }) {
        CSourceDoc* document = Open(Write(QString::fromUtf8(name) + u".txt"_s, "disk\n"));
        ASSERT_NE(document, nullptr);
        SetLine(*document, 0, u"changes of "_s + QString::fromUtf8(name));
    }
    ASSERT_FALSE(Store().BackUpChangedDocuments(All()).isEmpty());
    m_manager->CloseDocuments(true);
    const CSessionBackups store = Store();
    using Opened = CSessionBackupsDialog::Opened;
    QStringList opened;
    Opened answer = Opened::No;
    CSessionBackupsDialog dialog(store, store.Pending(), [&](const CSessionBackup& backup) {
        opened << QFileInfo(backup.document).fileName();
        return answer;
    });
    auto* list = dialog.findChild<QTreeWidget*>(u"copies"_s);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 4);
    const auto selectOnly = [list](int row) {
        list->clearSelection();
        list->topLevelItem(row)->setSelected(true);
    };
    // A copy whose text could not be put into an editor stays.
    selectOnly(0);
    Click(dialog, u"open"_s);
    EXPECT_EQ(list->topLevelItemCount(), 4);
    EXPECT_EQ(m_boxes.asked.size(), 1);
    // One whose text is in an editor but in no newer copy leaves the list
    // and stays on disk for the next start, and the user is told.
    answer = Opened::Unguarded;
    Click(dialog, u"open"_s);
    EXPECT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(store.Pending().size(), 4u);
    EXPECT_EQ(m_boxes.asked.size(), 2);
    // One whose text the running session keeps goes.
    answer = Opened::Guarded;
    selectOnly(0);
    Click(dialog, u"open"_s);
    EXPECT_EQ(opened, QStringList({ u"a.txt"_s, u"a.txt"_s, u"b.txt"_s }));
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(store.Pending().size(), 3u);
    EXPECT_EQ(m_boxes.asked.size(), 2);
    // Discarding asks first; No keeps the copy.
    selectOnly(0);
    m_boxes.answers = { platform::IDNO, platform::IDYES };
    Click(dialog, u"discard"_s);
    EXPECT_EQ(store.Pending().size(), 3u);
    // Its default is No: a reflexive Enter loses no changes.
    ASSERT_TRUE(m_boxes.asked.last().startsWith(u"Discard the selected copy?"_s));
    EXPECT_EQ(platform::DefaultMessageBoxButton(m_boxes.types.last()), platform::IDNO);
    Click(dialog, u"discard"_s);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    // Keep closes the dialog and leaves the copies for the next start.
    Click(dialog, u"keep"_s);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    QStringList left;
    for (const CSessionBackup& backup : store.Pending())
        left << QFileInfo(backup.document).fileName();
    left.sort();
    EXPECT_EQ(left, QStringList({ u"a.txt"_s, u"d.txt"_s }));
}
