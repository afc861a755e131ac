// Script files in their own editor, against a real main window: the script
// regions are coloured as JavaScript and the rest as plain text, Run Script
// saves a changed script and runs it, the help command runs the script
// context-help script, and the context menu is the script editor's. And the
// main window's marker requests for a file that is not open.

#include "EditorObjectsFixture.h"
#include "documents/SideFiles.h"
#include "editor/EditorContextMenu.h"
#include "languages/ColorClassTable.h"
#include "languages/EditorColoring.h"
#include "languages/ScriptEdit.h"
#include "text/ColorRun.h"
#include "text/LineMarker.h"

#include <QMenu>
#include <QScopeGuard>

namespace {

// The colour class of the run at a column of a line.
ColorClassId ClassAt(CSourceDoc& document, int line, int column)
{
    const CRunAt run = document.GetLine(line)->FindRunAt(column);
    return run.run ? run.run->m_class : ColorClassId(0);
}

} // namespace

TEST_F(EditorObjects, ScriptFilesColourTheirScriptRegionsAndRunFromTheirEditor)
{
    ColorClassTable().DefineBuiltInClasses();
    RegisterEditorColoring();
    const QString text = u"!!script\n"
                         "function DoCommand() { log(\"ran\"); }\n"
                         "function log(s) { setGlobal(\"log\", getGlobal(\"log\", \"\") + s + \"\\n\"); }\n"
                         "!!/script\n"
                         "\"not a string\"\n"_s;
    CSourceDoc* document = OpenFile(u"command.script"_s, text.toUtf8());
    auto* view = dynamic_cast<CScriptEdit*>(ViewOf(document));
    ASSERT_NE(view, nullptr) << "a .script file opens in the script editor";
    view->resize(600, 400);
    view->grab();
    const ColorClassId quoted = ColorClassTable().BuiltIn().quotedString->Id();
    EXPECT_EQ(ClassAt(*document, 1, 29), quoted) << "a string inside the script region";
    EXPECT_EQ(ClassAt(*document, 4, 3), PlainTextClass) << "the same text outside it";

    // Run Script saves the changed script first and runs it as a command.
    ASSERT_TRUE(view->UpdateCommand(CScriptEdit::RunScriptCommand)->enabled);
    Run(u"JScript"_s, JScript(u"getActiveEditor().insert(5, 0, \"// added\\n\");"_s));
    ASSERT_TRUE(document->IsModified());
    EXPECT_TRUE(view->OnCommand(CScriptEdit::RunScriptCommand));
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(testsupport::ReadFile(PathOf(u"command.script"_s)).contains("// added"));
    EXPECT_EQ(TakeLog(), u"ran\n"_s);

    // The help command runs the script context-help script of the Tools folder.
    testsupport::WriteFile(PathOf(u"Tools/Help/scriptContextHelp.script"_s),
        "!!script\nfunction DoCommand() { setGlobal(\"log\", \"help\"); }\n!!/script\n");
    EXPECT_TRUE(view->OnCommand(CScriptEdit::HelpCommand));
    EXPECT_EQ(TakeLog(), u"help"_s);

    QMenu* menu = TemplateContextMenu(view->EditorTemplate(), false);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), u"202"_s);
    EXPECT_EQ(menu->actions().last()->text(), u"Run Script"_s);
}

TEST_F(EditorObjects, ALowerCaseMarkerOpensAScriptRegionToo)
{
    ColorClassTable().DefineBuiltInClasses();
    RegisterEditorColoring();
    CSourceDoc* document
        = OpenFile(u"lower.script"_s, "!!script language = VBScript\n!!/Script\n!!SCRIPT\nx = \"s\"\n");
    ASSERT_NE(ViewOf(document), nullptr);
    ViewOf(document)->resize(600, 400);
    ViewOf(document)->grab();
    EXPECT_EQ(ClassAt(*document, 3, 5), ColorClassTable().BuiltIn().quotedString->Id());
}

TEST_F(EditorObjects, MarkersOfAFileThatIsNotOpenLiveInItsSideFileUntilItOpens)
{
    const QString path = PathOf(u"closed.txt"_s);
    testsupport::WriteFile(path, "0\n1\n2\n3\n");
    CLineMarker marker;
    marker.m_name = u"kept"_s;
    marker.m_line = 2;
    EXPECT_FALSE(SendMainFrameMessage(WM_IDE_ADD_LINE_MARKER, WParam(&path), LParam(&marker)))
        << "without a side-file index there is nowhere to keep it";
    ASSERT_TRUE(CSideFileIndex::Load(PathOf(u"Data"_s)));
    const auto dropIndex = qScopeGuard([] { CSideFileIndex::Drop(); });
    EXPECT_TRUE(SendMainFrameMessage(WM_IDE_ADD_LINE_MARKER, WParam(&path), LParam(&marker)));
    CLineMarker transient = marker;
    transient.m_name = u"transient"_s;
    transient.m_kind = 3; // not a kind the side file keeps
    EXPECT_FALSE(SendMainFrameMessage(WM_IDE_ADD_LINE_MARKER, WParam(&path), LParam(&transient)));

    CLineMarker asked;
    asked.m_name = u"kept"_s;
    ASSERT_TRUE(SendMainFrameMessage(WM_IDE_QUERY_LINE_MARKER, WParam(&path), LParam(&asked)));
    EXPECT_EQ(asked.m_line, 2);

    // Going to the marker opens the file on the marker's line.
    const QString name = u"kept"_s;
    ASSERT_TRUE(SendMainFrameMessage(WM_IDE_GO_TO_LINE_MARKER, WParam(&path), LParam(&name)));
    auto* document = dynamic_cast<CSourceDoc*>(
        reinterpret_cast<CDocument*>(SendMainFrameMessage(WM_IDE_FIND_DOCUMENT, 0, LParam(&path))));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetMarkerLine(u"kept"_s), 2);
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_GET_BOOKMARK_COUNT, 0, LParam(document)), 1);

    // Named values of the document, asked of the document or of its editor.
    CPropertyRequest set { u"p"_s, Variant(5) };
    EXPECT_TRUE(SendMainFrameMessage(WM_IDE_SET_PROPERTY, WParam(document), LParam(&set)));
    CPropertyRequest get { u"p"_s, Variant() };
    ASSERT_TRUE(SendMainFrameMessage(WM_IDE_GET_PROPERTY, WParam(ViewOf(document)), LParam(&get)));
    EXPECT_EQ(get.value.ToInt32().ValueOr(0), 5);
    CPropertyRequest removed { u"p"_s, Variant() };
    EXPECT_TRUE(SendMainFrameMessage(WM_IDE_REMOVE_PROPERTY, WParam(document), LParam(&removed)));
    EXPECT_FALSE(SendMainFrameMessage(WM_IDE_GET_PROPERTY, WParam(document), LParam(&get)));
    int stranger = 0;
    EXPECT_FALSE(SendMainFrameMessage(WM_IDE_SET_PROPERTY, WParam(&stranger), LParam(&set)));

    // Removed from the closed file, it does not come back.
    m_manager->CloseDocuments(true);
    SendMainFrameMessage(WM_IDE_REMOVE_LINE_MARKER, WParam(&path), LParam(&name));
    EXPECT_FALSE(SendMainFrameMessage(WM_IDE_QUERY_LINE_MARKER, WParam(&path), LParam(&asked)));
}
