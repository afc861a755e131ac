#include "app/SessionBackupOffer.h"

#include "FrameDocumentsFixture.h"
#include "documents/FileDialogs.h"
#include "documents/SessionBackups.h"
#include "documents/SwapCopies.h"
#include "editor/EditorUndoCommands.h"
#include "editor/SourceEdit.h"
#include "scripting/objects/editor/Editor.h"
#include "support/KeptCopies.h"
#include "tools/OutputDoc.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// A copy opened from the list of backed-up documents: its text in an editor,
// marked as changed, with the file's own text one Undo away.
class SessionBackupOffer : public FrameDocumentsFixture {
protected:
    using Opened = CSessionBackupsDialog::Opened;

    // What an earlier session left: copies of a changed file, of a file made
    // read-only since, and of a document never saved; the editors are closed.
    CSessionBackups LeaveCopies()
    {
        CSourceDoc* named = OpenFile(u"story.js"_s);
        CSourceDoc* locked = OpenFile(u"locked.js"_s);
        auto* untitled = dynamic_cast<CSourceDoc*>(m_manager->OpenDocumentOfType(u".js"_s));
        if (!named || !locked || !untitled) {
            ADD_FAILURE() << "no documents";
            return CSessionBackups::OfDataFolder();
        }
        SetLine(*named, 0, u"var changed = 1;"_s);
        SetLine(*locked, 0, u"var rescued = 1;"_s);
        SetLine(*untitled, 0, u"never saved"_s);
        const CSessionBackups store = CSessionBackups::OfDataFolder();
        EXPECT_FALSE(store.BackUpChangedDocuments(CEditorsDoc::LiveDocuments()).isEmpty());
        m_manager->CloseDocuments(true);
        Settle();
        EXPECT_TRUE(
            QFile::setPermissions(PathOf(u"locked.js"_s), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        return store;
    }
    // Opens every copy the store offers through the list, as the user's Open does.
    void OpenAllListed(const CSessionBackups& store)
    {
        CSessionBackupsDialog dialog(store, store.Pending(), OpenSessionBackup, m_frame.get());
        if (auto* open = dialog.findChild<QPushButton*>(u"open"_s))
            open->click();
        Settle();
        EXPECT_TRUE(dialog.Listed().empty());
    }
    // The texts of the copies the running session's folder names in its index.
    static QStringList Kept(const CSwapCopies& keeper)
    {
        QStringList kept;
        for (const testsupport::CKeptCopy& copy : testsupport::KeptCopies(keeper))
            kept << copy.text;
        kept.sort();
        return kept;
    }
    // The user's documents' texts, sorted.
    static QStringList EditorTexts()
    {
        QStringList texts;
        for (CEditorsDoc* document : CEditorsDoc::LiveDocuments()) {
            // The output panel's tabs are documents too, but none of the user's.
            auto* source = dynamic_cast<CSourceDoc*>(document);
            if (source && !dynamic_cast<COutputDoc*>(document))
                texts << source->Text();
        }
        texts.sort();
        return texts;
    }
};

} // namespace

TEST_F(SessionBackupOffer, ACopyOpensInItsOwnFileOrInANewDocumentOfItsKind)
{
    CSourceDoc* named = OpenFile(u"story.js"_s);
    ASSERT_NE(named, nullptr);
    SetLine(*named, 0, u"var changed = 1;"_s);
    auto* untitled = dynamic_cast<CSourceDoc*>(m_manager->OpenDocumentOfType(u".js"_s));
    ASSERT_NE(untitled, nullptr);
    SetLine(*untitled, 0, u"never saved"_s);
    const CSessionBackups store = CSessionBackups::OfDataFolder();
    ASSERT_FALSE(store.BackUpChangedDocuments(CEditorsDoc::LiveDocuments()).isEmpty());
    m_manager->CloseDocuments(true);
    Settle();
    const std::vector<CSessionBackup> pending = store.Pending();
    ASSERT_EQ(pending.size(), 2u);
    // With no session keeping copies, the text is only in the editor.
    for (const CSessionBackup& backup : pending)
        ASSERT_EQ(OpenSessionBackup(backup), Opened::Unguarded) << backup.name.toStdString();
    Settle();
    auto* reopened = dynamic_cast<CSourceDoc*>(m_manager->FindOpenDocument(PathOf(u"story.js"_s)));
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->IsModified());
    EXPECT_EQ(reopened->Text(), u"var changed = 1;\n"_s);
    auto* view = dynamic_cast<CSourceEdit*>(reopened->FirstView());
    ASSERT_NE(view, nullptr);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(reopened->Text(), u"text of story.js\n"_s);
    int untitledDocuments = 0;
    for (CEditorsDoc* document : CEditorsDoc::LiveDocuments()) {
        // The output panel's tabs are untitled documents too, but never backed up.
        auto* source = dynamic_cast<CSourceDoc*>(document);
        if (source && !dynamic_cast<COutputDoc*>(document) && source->GetPathName().isEmpty()) {
            ++untitledDocuments;
            EXPECT_EQ(source->Text().trimmed(), u"never saved"_s);
            EXPECT_TRUE(source->IsModified());
            EXPECT_TRUE(source->DefaultSaveName().endsWith(u".js"_s));
        }
    }
    EXPECT_EQ(untitledDocuments, 1);
}

// Two copies of one file (two sessions that ended with it changed, or a
// crash that left its own copy beside the running session's): the second
// opened never replaces the unsaved text the first put in the file's
// editor, it goes into a new document of its kind.
TEST_F(SessionBackupOffer, ASecondCopyOfOneFileNeverReplacesTheFirstsText)
{
    const CSessionBackups store = CSessionBackups::OfDataFolder();
    for (const QString& text : { u"var first = 1;"_s, u"var second = 2;"_s }) {
        CSourceDoc* named = OpenFile(u"story.js"_s);
        ASSERT_NE(named, nullptr);
        SetLine(*named, 0, text);
        ASSERT_FALSE(store.BackUpChangedDocuments(CEditorsDoc::LiveDocuments()).isEmpty());
        m_manager->CloseDocuments(true);
        Settle();
    }
    ASSERT_EQ(store.Pending().size(), 2u);
    OpenAllListed(store);
    EXPECT_EQ(EditorTexts(), (QStringList { u"var first = 1;\n"_s, u"var second = 2;\n"_s }));
}

// The text of a file that may not be written goes into a new document,
// whole, with the break that ended its last line; its Save As starts at that
// file, in its folder, where the user picks another name.
TEST_F(SessionBackupOffer, TheCopyOfAReadOnlyFileOpensAsANewDocumentThatSavesElsewhere)
{
    CSourceDoc* named = OpenFile(u"locked.js"_s);
    ASSERT_NE(named, nullptr);
    SetLine(*named, 0, u"var rescued = 1;"_s);
    const CSessionBackups store = CSessionBackups::OfDataFolder();
    ASSERT_FALSE(store.BackUpChangedDocuments(CEditorsDoc::LiveDocuments()).isEmpty());
    m_manager->CloseDocuments(true);
    Settle();
    const QString path = PathOf(u"locked.js"_s);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const std::vector<CSessionBackup> pending = store.Pending();
    ASSERT_EQ(pending.size(), 1u);
    ASSERT_NE(OpenSessionBackup(pending.front()), Opened::No);
    Settle();
    EXPECT_EQ(m_manager->FindOpenDocument(path), nullptr) << "the file's own text, which may not change";
    CSourceDoc* rescued = nullptr;
    for (CEditorsDoc* document : CEditorsDoc::LiveDocuments()) {
        auto* source = dynamic_cast<CSourceDoc*>(document);
        if (source && !dynamic_cast<COutputDoc*>(document))
            rescued = source;
    }
    ASSERT_NE(rescued, nullptr);
    EXPECT_TRUE(rescued->GetPathName().isEmpty());
    EXPECT_TRUE(rescued->IsModified());
    EXPECT_TRUE(rescued->IsEditingAllowed());
    EXPECT_EQ(rescued->Text(), u"var rescued = 1;\n"_s);
    EXPECT_EQ(Read(path), "text of locked.js\n");

    QString proposed;
    QString startFolder;
    CLanternDocManager::SetFileDialogAnswerer([&](CEditorFileDialog& dialog) {
        startFolder = dialog.directory().absolutePath();
        proposed = dialog.selectedFiles().value(0);
        dialog.selectFile(u"rescued.js"_s);
        return true;
    });
    const auto answerAgain = qScopeGuard([] { CLanternDocManager::SetFileDialogAnswerer(nullptr); });
    rescued->OnFileSaveAs();
    EXPECT_EQ(proposed, path);
    EXPECT_EQ(startFolder, QFileInfo(path).absolutePath());
    EXPECT_EQ(rescued->GetPathName(), PathOf(u"rescued.js"_s));
    EXPECT_EQ(Read(PathOf(u"rescued.js"_s)), "var rescued = 1;\n");
}

// The rescued text's Save As proposes the read-only file's own name; taking
// it is refused before any question whether to replace the file, and the
// dialog stays for another name.
TEST_F(SessionBackupOffer, SaveAsOfTheReadOnlyFilesCopyOntoItsNameIsRefusedAndAsksAgain)
{
    const CSessionBackups store = LeaveCopies();
    const QString path = PathOf(u"locked.js"_s);
    for (const CSessionBackup& backup : store.Pending()) {
        if (backup.document == path) {
            ASSERT_NE(OpenSessionBackup(backup), Opened::No);
        }
    }
    Settle();
    CSourceDoc* rescued = nullptr;
    for (CEditorsDoc* document : CEditorsDoc::LiveDocuments()) {
        if (document->ProposedSaveFile() == path)
            rescued = dynamic_cast<CSourceDoc*>(document);
    }
    ASSERT_NE(rescued, nullptr);
    m_boxes.asked.clear();
    CSaveDialogUser user({ path, PathOf(u"rescued.js"_s) });
    rescued->OnFileSaveAs();
    EXPECT_EQ(user.proposed, QStringList { path });
    EXPECT_TRUE(user.dialogQuestions.isEmpty()) << user.dialogQuestions.join(u" | "_s).toStdString();
    ASSERT_EQ(m_boxes.asked.size(), 1) << m_boxes.asked.join(u" | "_s).toStdString();
    EXPECT_TRUE(m_boxes.asked.front().contains(u"is a read-only file"_s));
    EXPECT_EQ(rescued->GetPathName(), PathOf(u"rescued.js"_s));
    EXPECT_EQ(Read(PathOf(u"rescued.js"_s)), "var rescued = 1;\n");
    EXPECT_EQ(Read(path), "text of locked.js\n");
}

// Open lets a copy go only once the running session keeps a copy of the
// same text on disk, so a kill right after Open still leaves the text for
// the next start: the file's own editor, the new document of a read-only
// file and a new untitled one alike.
TEST_F(SessionBackupOffer, AnOpenedCopyGoesOnlyOnceTheRunningSessionKeepsItsText)
{
    const CSessionBackups store = LeaveCopies();
    ASSERT_EQ(store.Pending().size(), 3u);
    CSwapCopies keeper(store.Root(), std::chrono::hours(1));
    OpenAllListed(store);
    const QStringList texts = EditorTexts();
    ASSERT_EQ(texts.size(), 3) << texts.join(u" | "_s).toStdString();
    EXPECT_EQ(Kept(keeper), texts);
    EXPECT_TRUE(store.Pending().empty()) << "each text is on disk once";
    EXPECT_TRUE(m_boxes.asked.isEmpty()) << m_boxes.asked.join(u" | "_s).toStdString();
}

// When the running session cannot write its copies, the old ones stay on
// disk for the next start, and the user is told.
TEST_F(SessionBackupOffer, ACopyStaysWhenTheRunningSessionCannotKeepItsText)
{
    const CSessionBackups store = LeaveCopies();
    ASSERT_EQ(store.Pending().size(), 3u);
    CSwapCopies keeper(Write(u"not a folder"_s, "") + u"/Backup"_s, std::chrono::hours(1));
    OpenAllListed(store);
    EXPECT_EQ(EditorTexts().size(), 3);
    EXPECT_EQ(store.Pending().size(), 3u);
    EXPECT_EQ(m_boxes.asked.filter(u"offered again at the next start"_s).size(), 3)
        << m_boxes.asked.join(u" | "_s).toStdString();
}
