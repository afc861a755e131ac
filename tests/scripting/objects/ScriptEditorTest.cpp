// Script files in their own editor, against a real main window: the script
// regions are coloured as JavaScript and the rest as plain text, Run Script
// saves a changed script and runs it, the help command runs the script
// context-help script, and the context menu is the script editor's.

#include "EditorObjectsFixture.h"
#include "editor/EditorContextMenu.h"
#include "languages/ColorClassTable.h"
#include "languages/ScriptEdit.h"
#include "text/ColorRun.h"

#include <QMenu>

namespace {

// The colour class of the run at a column of a line.
ColorClassId ClassAt(CSourceDoc& document, int line, int column)
{
    return document.TextModel().GetLine(line)->FindRunAt(column).run.m_class;
}

} // namespace

TEST_F(EditorObjects, ScriptFilesColourTheirScriptRegionsAndRunFromTheirEditor)
{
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
    // A new script that was never saved offers Run Script and runs nothing.
    Run(u"JScript"_s, JScript(u"newEditor(\".script\", true);"_s));
    auto* untitled = dynamic_cast<CScriptEdit*>(
        reinterpret_cast<CDocumentView*>(SendMainFrameMessage(WM_IDE_GET_ACTIVE_VIEW)));
    ASSERT_NE(untitled, nullptr);
    ASSERT_NE(untitled, view);
    EXPECT_TRUE(untitled->UpdateCommand(CScriptEdit::RunScriptCommand)->enabled);
    EXPECT_TRUE(untitled->OnCommand(CScriptEdit::RunScriptCommand));
    EXPECT_EQ(TakeLog(), QString());

    // Changed by another program, it runs as the disk now holds it.
    testsupport::WriteFile(PathOf(u"command.script"_s),
        "!!script\nfunction DoCommand() { setGlobal(\"log\", \"changed\"); }\n!!/script\n");
    EXPECT_TRUE(view->OnCommand(CScriptEdit::RunScriptCommand));
    EXPECT_EQ(TakeLog(), u"changed"_s);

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
    CSourceDoc* document
        = OpenFile(u"lower.script"_s, "!!script language = VBScript\n!!/Script\n!!SCRIPT\nx = \"s\"\n");
    ASSERT_NE(ViewOf(document), nullptr);
    ViewOf(document)->resize(600, 400);
    ViewOf(document)->grab();
    EXPECT_EQ(ClassAt(*document, 3, 5), ColorClassTable().BuiltIn().quotedString->Id());
}
