/*
 * Saves a project while page editors are open, closes the documents and opens the project again,
 * then checks as what each file comes back. For the length of a test the fixture swaps two
 * functions in the shared workspace links: openEditors reports the open windows, restoreEditor
 * brings one back. Both have to be in place before a project is saved or opened, and TearDown puts
 * the earlier links back. One test keeps the document manager with the kind still defined; the
 * other replaces the manager, so the kind is gone.
 */
#include "WebEditTestSupport.h"
#include "browser/WebDoc.h"
#include "browser/WebEdit.h"
#include "documents/BuiltInTemplates.h"
#include "documents/SourceDoc.h"
#include "mainframe/MainFrameProtocol.h"
#include "workspace/project/WorkspaceDoc.h"
#include "workspace/project/WorkspaceLinks.h"

#include <QMdiSubWindow>
#include <memory>

using namespace Qt::StringLiterals;

// The open project remembers the windows of files edited through a kind's
// page with their kind and placement, and a reopened project brings them
// back as page editors.
class WebEditProjectTest : public WebEditTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first: the lambda below copies m_area as it is at that moment, so a
        // later change of the member would not reach it.
        WebEditTest::SetUp();
        m_savedLinks = WorkspaceLinks();
        // Starting from a copy keeps the link functions that are not replaced here.
        CWorkspaceLinks links = m_savedLinks;
        links.openEditors
            = [area = m_area](bool& maximized) { return RememberedEditorStates(area, maximized); };
        links.restoreEditor = &RestoreRememberedEditor;
        SetWorkspaceLinks(links);
    }
    void TearDown() override
    {
        SetWorkspaceLinks(m_savedLinks);
        WebEditTest::TearDown();
    }
    static QMdiSubWindow* FrameOf(CDocument* document)
    {
        return dynamic_cast<QMdiSubWindow*>(document->FirstFrame());
    }
    // Saves a project while the windows are open, closes them all and opens the project again.
    void SaveCloseAndReopen(const QString& projectPath)
    {
        {
            // The project object ends with this block, so the file on disk is what carries the
            // windows over to the second project object.
            CWorkspaceDoc project;
            ASSERT_TRUE(project.OnSaveDocument(projectPath).ok);
        }
        m_manager->CloseDocuments(true);
        // Runs pending deleteLater deletions now, so that windows of the closed documents are not
        // still waiting to go when the project reopens.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CWorkspaceDoc project;
        ASSERT_TRUE(project.OnOpenDocument(projectPath).ok);
    }

    CWorkspaceLinks m_savedLinks;
};

TEST_F(WebEditProjectTest, APageEditedFileReopensInItsKindWhereItWas)
{
    const QString text = Write(u"plain.txt"_s, "plain text\n");
    const QString note = Write(u"kept.note"_s, "note");
    CDocument* plain = Open(text);
    ASSERT_NE(plain, nullptr);
    CWebDoc* document = OpenWithEditorPage(ProgramPage(u"notes.html"_s, EditorPage), note);
    ASSERT_NE(document, nullptr);
    const QRect placed(30, 40, 420, 260);
    // The note goes to (30, 40) and the text file 200 further right, to (230, 40), so swapped
    // placements would show. The windows are made normal first, because a maximized one does not
    // keep a geometry of its own.
    for (CDocument* open : { plain, static_cast<CDocument*>(document) }) {
        FrameOf(open)->showNormal();
        FrameOf(open)->setGeometry(placed.translated(open == plain ? 200 : 0, 0));
    }

    SaveCloseAndReopen(PathOf(u"work.pxv"_s));

    // The text file comes back as text, the note in the kind whose page edits it.
    auto* reopened = dynamic_cast<CWebDoc*>(m_manager->FindOpenDocument(note));
    ASSERT_NE(reopened, nullptr) << "the note opened by its extension, not in its kind";
    auto* view = dynamic_cast<CWebEdit*>(reopened->FirstView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitStarted(*view));
    EXPECT_TRUE(Log(*view).startsWith(u"init"_s));
    EXPECT_EQ(FrameOf(reopened)->geometry(), placed);
    CDocument* plainAgain = m_manager->FindOpenDocument(text);
    ASSERT_NE(dynamic_cast<CSourceDoc*>(plainAgain), nullptr);
    EXPECT_EQ(FrameOf(plainAgain)->geometry(), placed.translated(200, 0));
}

TEST_F(WebEditProjectTest, AKindNoLongerDefinedOpensTheFileByItsExtension)
{
    const QString note = Write(u"orphan.note"_s, "note");
    CWebDoc* document = OpenWithEditorPage(ProgramPage(u"notes.html"_s, EditorPage), note);
    ASSERT_NE(document, nullptr);
    const QString projectPath = PathOf(u"orphan.pxv"_s);
    {
        CWorkspaceDoc project;
        ASSERT_TRUE(project.OnSaveDocument(projectPath).ok);
        const platform::Variant* kinds = project.Properties().Find(u"Open Editor Kinds"_s);
        ASSERT_NE(kinds, nullptr);
        // Makes sure the kind's name was stored. Without it the last check could pass simply
        // because the project remembered no kind.
        EXPECT_EQ(kinds->ToText().value, u"Notes"_s);
    }
    m_manager->CloseDocuments(true);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A program started anew without the script that defines the kind.
    m_manager.reset();
    // The old manager is already destroyed here; assigning without the reset would have both alive
    // for a moment.
    m_manager = std::make_unique<CLanternDocManager>();
    CreateBuiltInTemplates(*m_manager);

    CWorkspaceDoc project;
    ASSERT_TRUE(project.OnOpenDocument(projectPath).ok);
    CDocument* reopened = m_manager->FindOpenDocument(note);
    EXPECT_NE(reopened, nullptr);
    EXPECT_EQ(dynamic_cast<CWebDoc*>(reopened), nullptr);
}
