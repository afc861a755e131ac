// The pages of a tabbed editor window that show the window's document in
// another form: a derived file beside it, read or made when the page comes
// forward and saved on request, and a preview a script makes whenever the
// document changed. Real files, a real main window and real scripts.

#include "FrameDocumentsFixture.h"
#include "FrameTestSupport.h"
#include "base/FolderLayout.h"
#include "base/IdeMessages.h"
#include "documents/DocManager.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SlateFrame.h"
#include "editor/SourceEdit.h"
#include "platform/MessageHub.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTabWidget>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

class PreviewPages : public FrameDocumentsFixture {
protected:
    void SetUp() override
    {
        FrameDocumentsFixture::SetUp();
        m_host.emplace(GetToolsFolder());
    }
    void TearDown() override
    {
        FrameDocumentsFixture::TearDown();
        m_host.reset();
    }
    // The Java kind shows its files with a second page.
    void AddPage(const QString& title, const QString& script, const QString& derivedExtension)
    {
        auto* kind = dynamic_cast<CEditorMultiDocTemplate*>(m_manager->FindDocTemplate(u".java"_s));
        ASSERT_NE(kind, nullptr);
        kind->AddTabView({ u"Source"_s, u"source"_s, QString(), QString(), QString() });
        kind->AddTabView({ title, u"source"_s, script, u".txt"_s, derivedExtension });
    }
    QTabWidget* Tabs(CDocument* document) const
    {
        auto* frame = dynamic_cast<CSlateFrame*>(document->FirstFrame());
        return frame ? frame->ViewTabs() : nullptr;
    }
    CSourceEdit* Page(CDocument* document, int index) const
    {
        QTabWidget* tabs = Tabs(document);
        return tabs ? dynamic_cast<CSourceEdit*>(tabs->widget(index)) : nullptr;
    }
    void Show(CDocument* document, int index)
    {
        Tabs(document)->setCurrentIndex(index);
        Settle();
    }

    std::optional<ScriptHostScope> m_host;
};

} // namespace

TEST_F(PreviewPages, ADerivedFileIsReadWhenItsPageComesForwardAndEditsInItSurvive)
{
    AddPage(u"Notes"_s, QString(), u".notes"_s);
    Write(u"Main.notes"_s, "notes on main\n");
    CSourceDoc* main = OpenFile(u"Main.java"_s);
    ASSERT_NE(main, nullptr);
    CSourceEdit* page = Page(main, 1);
    ASSERT_NE(page, nullptr);
    auto* notes = dynamic_cast<CSourceDoc*>(page->GetDocument());
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(page->PreviewText(), u"Notes"_s);
    EXPECT_TRUE(notes->IsEditingAllowed()) << "a derived file may be edited";
    EXPECT_EQ(notes->GetLinkedDocument(), main);

    Show(main, 1);
    EXPECT_EQ(notes->Text(), u"notes on main\n"_s);
    EXPECT_EQ(QFileInfo(notes->GetPathName()).fileName(), u"Main.notes"_s);
    // An edit in the page stays when the user looks at the source and comes back.
    SetLine(*notes, 0, u"changed notes"_s);
    Show(main, 0);
    Show(main, 1);
    EXPECT_EQ(notes->Text(), u"changed notes\n"_s);

    // Saving the derived file writes the page's text to it.
    SetLine(*main, 0, u"class Main {}"_s);
    platform::SendMessage(page->MessageHandle(), WM_IDE_SAVE_DERIVED_FILE, 0, 0);
    EXPECT_EQ(Read(PathOf(u"Main.notes"_s)), QByteArray("changed notes\n"));
    EXPECT_EQ(Read(PathOf(u"Main.java"_s)), QByteArray("text of Main.java\n"))
        << "the source file is its own";
}

TEST_F(PreviewPages, AMissingDerivedFileIsMadeAndAFileWithoutExtensionGetsNone)
{
    AddPage(u"Notes"_s, QString(), u".notes"_s);
    CSourceDoc* main = OpenFile(u"Main.java"_s);
    ASSERT_NE(main, nullptr);
    Show(main, 1);
    EXPECT_TRUE(QFileInfo::exists(PathOf(u"Main.notes"_s)));

    // A linked file without an extension has no derived name: the page
    // never writes over the linked file itself.
    CSourceDoc* bare = Open(Write(u"Makefile"_s, "all:\n"));
    ASSERT_NE(bare, nullptr);
    Settle();
    CSourceDoc* other = OpenFile(u"Other.java"_s);
    ASSERT_NE(other, nullptr);
    CSourceEdit* page = Page(other, 1);
    ASSERT_NE(page, nullptr);
    page->SetPreviewSettings(u"Notes"_s, QString(), true, bare, u".notes"_s);
    SetLine(*bare, 0, u"changed:"_s);
    Show(other, 0);
    Show(other, 1);
    platform::SendMessage(page->MessageHandle(), WM_IDE_UPDATE_PREVIEW, 0, 0);
    platform::SendMessage(page->MessageHandle(), WM_IDE_SAVE_DERIVED_FILE, 0, 0);
    EXPECT_EQ(Read(PathOf(u"Makefile"_s)), QByteArray("all:\n"));
    EXPECT_TRUE(page->GetDocument()->GetPathName().isEmpty());
}

TEST_F(PreviewPages, APreviewScriptRunsWhenThePageComesForwardAfterTheDocumentChanged)
{
    const QString script = GetToolsFolder() + u"/preview.script"_s;
    testsupport::WriteFile(script,
        "!!script\nfunction OnPreview(page, source) {\n"
        "  Host.output('preview of a first line of ' + source.getLineLength(0));\n"
        "}\n!!/script\n");
    AddPage(u"Preview"_s, script, QString());
    CSourceDoc* main = OpenFile(u"Main.java"_s);
    ASSERT_NE(main, nullptr);
    auto* preview = dynamic_cast<CEditorsDoc*>(Page(main, 1)->GetDocument());
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->IsEditingAllowed()) << "a preview is not edited";

    Show(main, 1);
    Show(main, 0);
    Show(main, 1); // nothing changed: no second run
    SetLine(*main, 0, u"class Main {}"_s);
    Show(main, 0);
    Show(main, 1);
    EXPECT_EQ(ScriptHostScope::Outputs(),
        (QStringList { u"preview of a first line of 17"_s, u"preview of a first line of 13"_s }));
}
