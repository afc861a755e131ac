#include "FrameTestSupport.h"
#include "base/DocumentRequestRecords.h"
#include "base/FolderLayout.h"
#include "base/HelperPreferences.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "documents/BuiltInTemplates.h"
#include "documents/DocManager.h"
#include "documents/Document.h"
#include "documents/DocumentArea.h"
#include "documents/DocumentTestSupport.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/EditorsDoc.h"
#include "documents/EditorsView.h"
#include "documents/FindSettings.h"
#include "documents/SessionBackups.h"
#include "documents/SourceDoc.h"
#include "documents/TemplateKinds.h"
#include "editor/SourceEdit.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandRouter.h"
#include "mainframe/MainFrame.h"
#include "mainframe/WindowMenu.h"
#include "mainframe/WindowPlacement.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "platform/MessageHub.h"
#include "scripting/objects/application/Command.h"
#include "scripting/ui/FindInFilesSettings.h"
#include "support/TestSupport.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// A main window with the document manager and its built-in kinds, as the
// program has them; message boxes answer No.
class DocumentRequestFixture : public MainFrameFixture {
protected:
    DocumentRequestFixture()
        : m_boxes([](const QString&, unsigned, const QString&) { return platform::IDNO; })
    {
        CFolderLayout layout = CFolderLayout::Current();
        m_previous = layout;
        layout.data = m_dir.filePath(u"Data"_s);
        layout.tools = m_dir.filePath(u"Tools"_s);
        CFolderLayout::Publish(layout);
        m_manager = std::make_unique<CLanternDocManager>();
        CreateBuiltInTemplates(*m_manager);
        m_frame->ActivateFrame(CWindowPlacement::SW_SHOWNORMAL);
    }
    ~DocumentRequestFixture() override
    {
        m_manager->CloseDocuments(true);
        m_manager.reset();
        CFolderLayout::Publish(m_previous);
    }

    CDocument* OpenFile(const QString& name)
    {
        COpenOptions options;
        return reinterpret_cast<CDocument*>(
            SendMainFrameMessage(WM_IDE_OPEN_FILE, platform::WParam(&options), platform::LParam(&name)));
    }
    QString Results() const { return m_frame->OutputPanel()->Sink()->GetEdit()->Text(); }
    QStringList WindowItems()
    {
        QMenu* window = TopMenu(u"&Window"_s);
        emit window->aboutToShow();
        QStringList items;
        const QList<QAction*> actions = window->actions();
        for (qsizetype i = 8; i < actions.size(); ++i)
            items << actions[i]->text();
        return items;
    }

    platform::ScopedMessageBoxAnswerer m_boxes;
    CFolderLayout m_previous;
    std::unique_ptr<CLanternDocManager> m_manager;
};

} // namespace

TEST_F(DocumentRequestFixture, OpeningAMissingFileMakesItsFolderAndAnEmptyPlaceholder)
{
    const QString name = m_dir.filePath(u"new/deeper/page.txt"_s);
    CDocument* document = OpenFile(name);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(QFileInfo(name).isFile());
    EXPECT_EQ(QFileInfo(name).size(), 0);
    EXPECT_EQ(CEditorsDoc::PlaceholderPaths().value(QFileInfo(name).absoluteFilePath(), -1), 0);
    const QString find = name;
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_FIND_DOCUMENT, 0, platform::LParam(&find)),
        platform::MessageResult(document));
    EXPECT_EQ(OpenFile(name), document) << "an open file is found, not opened twice";
}

TEST_F(DocumentRequestFixture, AScriptDefinedKindOpensItsFiles)
{
    CDocTypeDefinition definition;
    definition.kindName = u"Recipe file"_s;
    definition.filterName = u"Recipes (*.recipe)"_s;
    definition.filterExtension = u".recipe"_s;
    definition.baseKind = u"text"_s;
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_DEFINE_DOCUMENT_TYPE, 0, platform::LParam(&definition)), 0);
    CMultiDocTemplate* recipes = m_manager->FindDocTemplate(u".recipe"_s);
    ASSERT_NE(recipes, nullptr);
    const QString name = m_dir.filePath(u"soup.recipe"_s);
    testsupport::WriteFile(name, "water\n");
    CDocument* document = OpenFile(name);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetDocTemplate(), recipes);
}

TEST_F(DocumentRequestFixture, ProjectsAreLeftToTheWorkspaceByTheirExtensionOnly)
{
    testsupport::WriteFile(m_dir.filePath(u"site.pxv"_s), "");
    EXPECT_EQ(OpenFile(m_dir.filePath(u"site.pxv"_s)), nullptr);
    EXPECT_NE(OpenFile(m_dir.filePath(u"a.pxv.txt"_s)), nullptr);
    EXPECT_NE(OpenFile(m_dir.filePath(u"x.pxv-old/notes.txt"_s)), nullptr);
}

TEST_F(DocumentRequestFixture, AFileThatCannotBeCreatedIsAnErrorNotAnUntitledDocument)
{
    testsupport::WriteFile(m_dir.filePath(u"plain"_s), "a file, not a folder");
    const int documents = int(CEditorsDoc::LiveDocuments().size());
    EXPECT_EQ(OpenFile(m_dir.filePath(u"plain/inside.txt"_s)), nullptr);
    EXPECT_EQ(int(CEditorsDoc::LiveDocuments().size()), documents);
    EXPECT_TRUE(Results().contains(u"Error: cannot create file"_s)) << Results().toStdString();
}

TEST_F(DocumentRequestFixture, TheWindowMenuFollowsOpenedAndClosedDocuments)
{
    testsupport::WriteFile(m_dir.filePath(u"one.txt"_s), "one\n");
    testsupport::WriteFile(m_dir.filePath(u"two.js"_s), "two\n");
    CDocument* one = OpenFile(m_dir.filePath(u"one.txt"_s));
    CDocument* two = OpenFile(m_dir.filePath(u"two.js"_s));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    QStringList items = WindowItems();
    ASSERT_EQ(items.size(), 2) << items.join(u" | "_s).toStdString();
    EXPECT_TRUE(items[0].startsWith(u"&1 "_s));
    EXPECT_TRUE(items[0].endsWith(u"one.txt"_s));
    EXPECT_TRUE(items[1].startsWith(u"&2 "_s));
    EXPECT_TRUE(items[1].endsWith(u"two.js"_s));
    // The active window carries the check mark; choosing the other brings it forward.
    const QList<QAction*> actions = TopMenu(u"&Window"_s)->actions();
    EXPECT_TRUE(actions[9]->isChecked());
    actions[8]->trigger();
    EXPECT_EQ(dynamic_cast<CDocumentFrame*>(m_frame->DocumentArea()->activeSubWindow()), one->FirstFrame());
    one->SetModifiedFlag(true);
    EXPECT_TRUE(WindowItems()[0].endsWith(u"one.txt*"_s));
    one->SetModifiedFlag(false);
    two->OnCloseDocument();
    items = WindowItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items[0].endsWith(u"one.txt"_s));
}

TEST_F(DocumentRequestFixture, ShowingAPositionOpensTheFileAndAMissingFileIsIgnored)
{
    testsupport::WriteFile(m_dir.filePath(u"lines.txt"_s), "a\nb\nc\n");
    PostMainFrameMessage(WM_IDE_SHOW_FILE_POSITION, 0, 0,
        platform::MakeRecord(CFilePositionRecord { m_dir.filePath(u"lines.txt"_s), 2 }));
    PostMainFrameMessage(WM_IDE_SHOW_FILE_POSITION, 0, 0,
        platform::MakeRecord(CFilePositionRecord { m_dir.filePath(u"gone.txt"_s), 2 }));
    platform::MessageHub::PumpPending();
    const QString path = m_dir.filePath(u"lines.txt"_s);
    EXPECT_NE(SendMainFrameMessage(WM_IDE_FIND_DOCUMENT, 0, platform::LParam(&path)), 0);
    const QString gone = m_dir.filePath(u"gone.txt"_s);
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_FIND_DOCUMENT, 0, platform::LParam(&gone)), 0);
    EXPECT_FALSE(QFileInfo::exists(gone)) << "showing a position creates nothing";
}

// A jump to a line, to columns or to a range of characters (a search hit)
// brings the status bar's line and column along.
TEST_F(DocumentRequestFixture, AJumpToAPositionShowsItsLineAndColumnInTheStatusBar)
{
    const QString path = m_dir.filePath(u"jumps.txt"_s);
    testsupport::WriteFile(path, "first\nsecond line\nthird\n");
    const struct {
        CFilePositionRecord record;
        QString pane;
    } cases[] = {
        { { path, 3 }, u"Ln 3, Col 1"_s },
        { { path, -1, 3, 2, 3, 4 }, u"Ln 3, Col 3"_s },
        { { path, -1, 1, 7, 1, 11, true }, u"Ln 2, Col 8"_s },
    };
    for (const auto& [record, pane] : cases) {
        PostMainFrameMessage(
            WM_IDE_SHOW_FILE_POSITION, 0, 0, platform::MakeRecord(CFilePositionRecord(record)));
        platform::MessageHub::PumpPending();
        QCoreApplication::sendPostedEvents();
        platform::MessageHub::PumpPending();
        EXPECT_EQ(m_frame->StatusPaneText(1), pane) << pane.toStdString();
    }
}

TEST_F(DocumentRequestFixture, AWindowRectangleKeepsTheMainWindowOnTheScreen)
{
    const QRect inside(40, 50, 500, 400);
    SendMainFrameMessage(WM_IDE_SET_WINDOW_RECT, 0, platform::LParam(&inside));
    EXPECT_EQ(m_frame->geometry(), inside);
    const QRect offScreen(-40000, -40000, 500, 400);
    SendMainFrameMessage(WM_IDE_SET_WINDOW_RECT, 0, platform::LParam(&offScreen));
    EXPECT_TRUE(m_frame->screen()->availableGeometry().intersects(m_frame->geometry()));
    EXPECT_NE(SendMainFrameMessage(WM_IDE_GET_FOCUS_WINDOW), -1);
}

// F4 and Shift+F4 (the Tools menu's Next and Previous Error) follow the
// error lines of the output tab in front, and a compiler's line and column
// put the caret at that column.
TEST_F(DocumentRequestFixture, NextAndPreviousErrorFollowTheTabInFrontToTheColumn)
{
    const QString source = m_dir.filePath(u"main.c"_s);
    testsupport::WriteFile(source, "int main(void)\n{\n    int x = ;\n    return y;\n}\n");
    COutputTabPanel* panel = m_frame->OutputPanel();
    COutputEdit* build = panel->FindOrCreateTab(u"Build"_s);
    for (const QString& line : { source + u":3:13: error: expected expression before ';' token"_s,
             u"    3 |     int x = ;"_s, source + u":4:12: error: 'y' undeclared"_s })
        WriteOutputText(line, OUTPUT_APPEND_LINE, build);
    panel->ActivateOutputWindow(false, build);
    QAction* next = Item(cmd::NextError);
    QAction* previous = Item(cmd::PreviousError);
    ASSERT_TRUE(next && previous);
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(previous->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F4));
    const auto caret = [] {
        const auto* view = dynamic_cast<CSourceEdit*>(ActiveDocumentView());
        return view ? std::pair(view->Selection().start.m_row, view->Selection().start.m_char)
                    : std::pair(-1, -1);
    };
    const std::pair<QAction*, std::pair<int, int>> steps[] = {
        { next, { 2, 12 } },
        { next, { 3, 11 } },
        { previous, { 2, 12 } },
    };
    for (const auto& [action, expected] : steps) {
        action->trigger();
        platform::MessageHub::PumpPending();
        EXPECT_EQ(caret(), expected) << action->text().toStdString();
    }
    EXPECT_EQ(panel->GetActiveTabWindow(), build);
}

// Find and Replace in Files propose the place the user chose; a place that
// is only the settings' fallback (gone, or the projects folder) gives way to
// the folder of the file being edited.
TEST_F(DocumentRequestFixture, FindInFilesProposesTheEditedFilesFolderOverTheFallback)
{
    const QString folder = m_dir.filePath(u"work"_s);
    testsupport::WriteFile(folder + u"/notes.txt"_s, "x\n");
    CFindSettings settings;
    ASSERT_NE(OpenFile(folder + u"/notes.txt"_s), nullptr);
    const QString chosen = m_dir.path();
    const struct {
        QString stored;
        QString proposed;
    } cases[] = {
        { chosen, chosen },
        { m_dir.filePath(u"gone"_s), folder },
        { GetMyProjectsFolder(), folder },
    };
    for (const auto& [stored, proposed] : cases) {
        settings.AssignSearchPath(stored);
        EXPECT_EQ(FindInFilesValuesFromSettings(settings, true).place, proposed) << stored.toStdString();
    }
}

TEST_F(DocumentRequestFixture, ErrorLinesOfTheOutputOpenTheirFiles)
{
    const QString first = m_dir.filePath(u"first.txt"_s);
    const QString second = m_dir.filePath(u"second.txt"_s);
    testsupport::WriteFile(first, "a\nb\nc\n");
    testsupport::WriteFile(second, "x\n");
    WriteOutputText(u"compiling"_s);
    ReportFileLineMessage(u"missing ;"_s, 2, first);
    WriteOutputText(u"between"_s);
    ReportFileLineMessageText(u"range"_s, u"7-9"_s, second);
    COutputEdit* results = m_frame->OutputPanel()->Sink()->GetEdit();
    EXPECT_EQ(COutputEdit::ParseFileLine(u"File \"/a b/c.js\" Line 12: x"_s)->line, 12);
    EXPECT_EQ(COutputEdit::ParseFileLine(u"File \"/a b/c.js\" Line 7-9 : x"_s)->line, 7);
    EXPECT_EQ(COutputEdit::ParseFileLine(u"File \"/a b/c.js\" : x"_s)->path, u"/a b/c.js"_s);
    EXPECT_FALSE(COutputEdit::ParseFileLine(u"just text"_s).has_value());
    // Next error from the start, as the command does.
    results->SetCaretLine(0, 0, CaretScroll::Keep);
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_OUTPUT_GO_TO_ERROR, 1, 0), 1);
    platform::MessageHub::PumpPending();
    const QString firstPath = first;
    EXPECT_NE(SendMainFrameMessage(WM_IDE_FIND_DOCUMENT, 0, platform::LParam(&firstPath)), 0);
    EXPECT_EQ(results->SelectionLine(), 1);
    // A double click on the other report opens its file.
    const QPoint line
        = results->RowOrigin(3) + QPoint(results->Geometry().charWidth, results->Geometry().lineHeight / 2);
    QTest::mouseDClick(results->viewport(), Qt::LeftButton, {}, line);
    platform::MessageHub::PumpPending();
    const QString secondPath = second;
    EXPECT_NE(SendMainFrameMessage(WM_IDE_FIND_DOCUMENT, 0, platform::LParam(&secondPath)), 0);
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_OUTPUT_GO_TO_ERROR, 1, 0), 0) << "no report after the last one";
}

TEST_F(DocumentRequestFixture, OutputTheUserCannotSeeIsEchoedInTheStatusBar)
{
    const QString name = u"Build"_s;
    auto* build = reinterpret_cast<COutputEdit*>(
        SendMainFrameMessage(WM_IDE_FIND_OUTPUT_TAB, 0, platform::LParam(&name)));
    ASSERT_NE(build, nullptr);
    WriteOutputText(u"into a tab in the back"_s, OUTPUT_APPEND_LINE, build);
    EXPECT_EQ(m_frame->StatusPaneText(0), u"into a tab in the back"_s);
    m_frame->SetStatusText(QString());
    WriteOutputText(u"into the tab in front"_s);
    EXPECT_EQ(m_frame->StatusPaneText(0), QString());
    SetNamedPreference(u"Show hidden output in status bar"_s, false);
    WriteOutputText(u"not echoed"_s, OUTPUT_APPEND_LINE, build);
    SetNamedPreference(u"Show hidden output in status bar"_s, true);
    EXPECT_EQ(m_frame->StatusPaneText(0), QString());
}

TEST_F(DocumentRequestFixture, FilesDroppedOnTheWindowOpen)
{
    const QString file = m_dir.filePath(u"dropped.txt"_s);
    testsupport::WriteFile(file, "dropped\n");
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(file), QUrl::fromLocalFile(m_dir.filePath(u"missing.txt"_s)) });
    // A drop follows the drag's entry, which makes the window its target.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_frame.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_frame.get(), &drop);
    const QString path = file;
    EXPECT_NE(SendMainFrameMessage(WM_IDE_FIND_DOCUMENT, 0, platform::LParam(&path)), 0);
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(u"missing.txt"_s))) << "a drop makes no file";
}

TEST_F(DocumentRequestFixture, TemplateContextsKeepTheirOwnCommands)
{
    const QString context = u".js"_s;
    const QString unknown = u".nothing-has-this"_s;
    const platform::DispatchRef<CXCommand> command(
        new CXCommand(u"js:1"_s, m_dir.filePath(u"Tools/a.script"_s)));
    EXPECT_EQ(SendMainFrameMessage(
                  WM_IDE_REGISTER_COMMAND, platform::WParam(&context), platform::LParam(command.get())),
        1);
    EXPECT_GE(command->CommandId(), 25000) << "a template's ids";
    EXPECT_LE(command->CommandId(), 28999);
    const QString name = u"js:1"_s;
    EXPECT_EQ(
        SendMainFrameMessage(WM_IDE_LOOKUP_COMMAND, platform::WParam(&context), platform::LParam(&name)),
        platform::MessageResult(command.get()));
    EXPECT_EQ(
        SendMainFrameMessage(WM_IDE_LOOKUP_COMMAND_BY_ID, platform::WParam(&context), command->CommandId()),
        platform::MessageResult(command.get()));
    const QString main = u".main"_s;
    EXPECT_EQ(
        SendMainFrameMessage(WM_IDE_LOOKUP_COMMAND, platform::WParam(&main), platform::LParam(&name)), 0);
    EXPECT_EQ(SendMainFrameMessage(
                  WM_IDE_REGISTER_COMMAND, platform::WParam(&unknown), platform::LParam(command.get())),
        0);
    auto* javaScript = dynamic_cast<CEditorMultiDocTemplate*>(m_manager->FindDocTemplate(context));
    ASSERT_NE(javaScript, nullptr);
    javaScript->BuildAccelerators();
    EXPECT_FALSE(javaScript->AcceleratorsStale());
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_INVALIDATE_ACCELERATORS, platform::WParam(&unknown), 0), 1);
    EXPECT_TRUE(javaScript->AcceleratorsStale()) << "a name no template has marks them all";
}

TEST_F(DocumentRequestFixture, ChangesUnsavedWhenTheSessionEndsAreBackedUpAndTheFileKept)
{
    const QString name = m_dir.filePath(u"work/notes.txt"_s);
    ASSERT_TRUE(testsupport::WriteFile(name, "saved\n"));
    auto* document = dynamic_cast<CSourceDoc*>(OpenFile(name));
    ASSERT_NE(document, nullptr);
    SetSourceLine(*document, 0, u"unsaved"_s);
    const QString untouched = m_dir.filePath(u"work/other.txt"_s);
    ASSERT_TRUE(testsupport::WriteFile(untouched, "other\n"));
    ASSERT_NE(OpenFile(untouched), nullptr);

    m_frame->EndSession();
    const std::vector<CSessionBackup> copies = CSessionBackups(m_dir.filePath(u"Data/Backup"_s)).Pending();
    ASSERT_EQ(copies.size(), 1u) << "only changed documents";
    EXPECT_EQ(copies[0].document, name);
    EXPECT_TRUE(copies[0].copy.endsWith(QString(name).replace(u"notes.txt"_s, u"notes_txt.bak"_s)));
    EXPECT_EQ(testsupport::ReadFile(copies[0].copy), "unsaved\n");
    EXPECT_EQ(testsupport::ReadFile(name), "saved\n") << "the file stays as the user saved it";
}

TEST_F(DocumentRequestFixture, ClosingAViewWhoseSaveFailsKeepsTheDocumentOpen)
{
    const QString folder = m_dir.filePath(u"gone"_s);
    const QString name = m_dir.filePath(u"gone/kept.txt"_s);
    CDocument* document = OpenFile(name);
    ASSERT_NE(document, nullptr);
    CDocumentView* view = document->FirstView();
    ASSERT_NE(view, nullptr);
    document->SetModifiedFlag(true);
    // The folder becomes a plain file, so no save can reach the document's path.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    testsupport::WriteFile(folder, "in the folder's place");
    // The save asks for another name, and the user cancels.
    int asked = 0;
    CLanternDocManager::SetFileDialogAnswerer([&asked](CEditorFileDialog&) {
        ++asked;
        return false;
    });
    const platform::WParam saveFirst = 1;
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_CLOSE_VIEW, saveFirst, platform::LParam(view)), 0)
        << "the close is refused, since the edits could not be kept";
    const QString path = QFileInfo(name).absoluteFilePath();
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_FIND_DOCUMENT, 0, platform::LParam(&path)),
        platform::MessageResult(document));
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(asked, 1);
    CLanternDocManager::SetFileDialogAnswerer({});
    document->SetModifiedFlag(false);
}

TEST_F(DocumentRequestFixture, AViewCloseRequestClosesTheViewsDocument)
{
    const QString name = m_dir.filePath(u"closed.txt"_s);
    testsupport::WriteFile(name, "text\n");
    CDocument* document = OpenFile(name);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_CLOSE_VIEW, 0, platform::LParam(document->FirstView())), 1);
    const QString path = QFileInfo(name).absoluteFilePath();
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_FIND_DOCUMENT, 0, platform::LParam(&path)), 0);
    // The editor's own Close command goes the same way.
    document = OpenFile(name);
    ASSERT_NE(document, nullptr);
    auto* editor = dynamic_cast<CEditorsView*>(document->FirstView());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->OnCommand(CEditorsView::CloseCommand));
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_FIND_DOCUMENT, 0, platform::LParam(&path)), 0);
}

// Requests of script objects that reach the project: closing it goes through
// the Close Project command (as the menu item does), and a caller without a
// window state writes or skips an empty one.
TEST_F(DocumentRequestFixture, ProjectRequestsRunTheCloseCommandAndPassEmptyWindowStates)
{
    CCommandMap commands;
    int closed = 0;
    commands.On(cmd::CloseProject, [&] { ++closed; });
    m_frame->Router().AddTarget(&commands);
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_CLOSE_PROJECT, 0, 0), 0);
    m_frame->Router().RemoveTarget(&commands);
    EXPECT_EQ(closed, 1);

    QByteArray bytes;
    {
        platform::Archive store(platform::ArchiveMode::Store, &bytes);
        SendMainFrameMessage(WM_IDE_SERIALIZE_EDITOR_STATE, 0, platform::LParam(&store));
        store.WriteLong(7);
    }
    EXPECT_EQ(bytes.left(64), QByteArray(64, '\0'));
    platform::Archive load(platform::ArchiveMode::Load, &bytes);
    SendMainFrameMessage(WM_IDE_SERIALIZE_EDITOR_STATE, 0, platform::LParam(&load));
    EXPECT_EQ(load.ReadLong(), 7) << "the empty state was read past";
}
