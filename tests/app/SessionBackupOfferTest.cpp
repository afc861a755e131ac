#include "app/SessionBackupOffer.h"

#include "FrameDocumentsFixture.h"
#include "documents/SessionBackups.h"
#include "editor/EditorUndoCommands.h"
#include "editor/SourceEdit.h"
#include "scripting/objects/editor/Editor.h"
#include "tools/OutputDoc.h"

using namespace Qt::StringLiterals;

// A copy opened from the list of backed-up documents: its text in an editor,
// marked as changed, with the file's own text one Undo away.
using SessionBackupOffer = FrameDocumentsFixture;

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
    for (const CSessionBackup& backup : pending)
        ASSERT_TRUE(OpenSessionBackup(backup)) << backup.name.toStdString();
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

TEST_F(SessionBackupOffer, TheCopyOfAReadOnlyFileOpensAsANewDocumentAndTheFileKeepsItsText)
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
    ASSERT_TRUE(OpenSessionBackup(pending.front()));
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
    EXPECT_EQ(rescued->Text().trimmed(), u"var rescued = 1;"_s);
    EXPECT_TRUE(rescued->DefaultSaveName().endsWith(u".js"_s));
    EXPECT_EQ(Read(path), "text of locked.js\n");
}
