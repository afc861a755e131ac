// The keystroke macro recorder fed by a real editor: typed text becomes
// Insert statements with escaped literals, keys and command calls become
// their lines, and undoing an edit cuts what it recorded.

#include "tools/MacroRecorder.h"

#include "EditorTestSupport.h"
#include "base/ScriptLiterals.h"
#include "documents/SourceDoc.h"
#include "editor/EditorLinks.h"
#include "editor/EditorUndoCommands.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptHostLinks.h"
#include "scripthost/ScriptingStartup.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The editor and the script cache find the active recording through their
// links, as the program wires them.
class MacroRecorderTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        CEditorLinks editor = m_editorLinks;
        editor.macroRecorder = []() -> CMacroRecorderSink* { return CMacroRecorder::Active(); };
        SetEditorLinks(editor);
        CScriptHostLinks scriptHost = m_scriptHostLinks;
        scriptHost.activeRecorder = []() -> IDoCommandRecorder* { return CMacroRecorder::Active(); };
        SetScriptHostLinks(scriptHost);
    }
    void TearDown() override
    {
        CMacroRecorder::DeleteAll();
        SetEditorLinks(m_editorLinks);
        SetScriptHostLinks(m_scriptHostLinks);
        EditorTest::TearDown();
    }

    CSourceEdit* Editor(const QByteArray& text = QByteArray("\n"))
    {
        CSourceDoc* document = OpenText(text);
        return document ? MakeView(document) : nullptr;
    }

    static QString EndRecording() { return CMacroRecorder::EndActive().script; }

    const CEditorLinks m_editorLinks = EditorLinks();
    const CScriptHostLinks m_scriptHostLinks = ScriptHostLinks();
};

} // namespace

TEST_F(MacroRecorderTest, TypedLinesBecomeInsertStatementsWithEscapedLiterals)
{
    CMacroRecorder& recorder = CMacroRecorder::Push();
    const QString typed = u"say \"a\\b\"\r\tx\U0001F600zz\x08\x08"_s;
    for (qsizetype i = 0; i < typed.size();) {
        const qsizetype length = typed[i].isHighSurrogate() ? 2 : 1;
        recorder.RecordTypedChar(QStringView(typed).mid(i, length));
        i += length;
    }
    // The line break writes its line out at once; a Backspace drops the
    // last pending character whole, a surrogate pair with it.
    EXPECT_EQ(recorder.Script(), u"\tInsert(\"say \\\"a\\\\b\\\"\\n\");\n"_s);
    recorder.RecordTypedChar(u"\x08");
    EXPECT_EQ(EndRecording(), u"\tInsert(\"say \\\"a\\\\b\\\"\\n\");\n\tInsert(\"\\tx\");\n"_s);
    EXPECT_EQ(CMacroRecorder::Active(), nullptr);
    EXPECT_EQ(ActiveMacroRecorder(), nullptr);
}

TEST_F(MacroRecorderTest, TypingInTheEditorRecordsWhatItTyped)
{
    CSourceEdit* view = Editor();
    ASSERT_NE(view, nullptr);
    CMacroRecorder::Push();
    QTest::keyClicks(view, u"if x"_s);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClicks(view, u"go"_s);
    // Every edit that pushes an undo record writes the typed text out first.
    EXPECT_EQ(
        EndRecording(), u"\tInsert(\"if\");\n\tInsert(\" x\");\n\tInsert(\"\\n\");\n\tInsert(\"go\");\n"_s);
    EXPECT_EQ(view->Document()->TextModel().GetLine(1)->Text(), u"go"_s);
}

TEST_F(MacroRecorderTest, UndoCutsWhatTheUndoneEditRecorded)
{
    CSourceEdit* view = Editor();
    ASSERT_NE(view, nullptr);
    CMacroRecorder& recorder = CMacroRecorder::Push();
    QTest::keyClicks(view, u"ab cd"_s);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(view->Document()->TextModel().GetLine(0)->Text(), u"ab"_s);
    recorder.FlushTypedText();
    EXPECT_EQ(recorder.Script(), u"\tInsert(\"ab\");\n"_s);
    // A Backspace over text already written out replays as its keys, and
    // undoing it takes those keys back out.
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(recorder.Script(),
        u"\tInsert(\"ab\");\n\tKeyPress(0x25,false,false); // Left\n"
        u"\tKeyPress(0x2e,false,false); // Delete\n"_s);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(recorder.Script(), u"\tInsert(\"ab\");\n"_s);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(recorder.Script(), QString());
    EXPECT_EQ(view->Document()->TextModel().GetLine(0)->Text(), QString());
}

TEST_F(MacroRecorderTest, PausedRecordingTakesNothingButLibraryCode)
{
    CSourceEdit* view = Editor();
    ASSERT_NE(view, nullptr);
    CMacroRecorder& recorder = CMacroRecorder::Push();
    recorder.Pause();
    QTest::keyClicks(view, u"skip"_s);
    AppendMacroLine(u"\tEditCopy();\n"_s);
    recorder.AppendLibraryCode(u"function f() {}\n"_s);
    EXPECT_TRUE(recorder.Resume());
    QTest::keyClick(view, Qt::Key_End);
    const CMacroRecorder::Result result = CMacroRecorder::EndActive();
    EXPECT_EQ(result.script, u"\tKeyPress(0x23,false,false); // End\n"_s);
    EXPECT_EQ(result.libraryCode, u"function f() {}\n"_s);
}

TEST_F(MacroRecorderTest, CommandScriptCallsAreRecordedThroughTheActiveRecording)
{
    RegisterScriptEngines();
    QTemporaryDir folder;
    const QString path = folder.filePath(u"Say \"hi\".script"_s);
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("!!script\nfunction DoCommand(id, data) { }\n!!/script\n");
    script.close();
    CMacroRecorder& recorder = CMacroRecorder::Push();
    RunDoCommand(path, 3);
    const QString line = u"\tRunDoCommand(%1, 3);\n"_s.arg(ScriptStringLiteral(path));
    EXPECT_EQ(recorder.Script(), line);
    recorder.Pause();
    RunDoCommand(path, 4);
    EXPECT_EQ(recorder.Script(), line);
}

TEST_F(MacroRecorderTest, NestedContextsStackAndAnEmptyOneEndsAtTheNextEdit)
{
    CSourceEdit* view = Editor();
    ASSERT_NE(view, nullptr);
    CMacroRecorder& outer = CMacroRecorder::Push();
    QTest::keyClicks(view, u"a"_s);
    CMacroRecorder& inner = CMacroRecorder::Push();
    EXPECT_TRUE(inner.IsNested());
    EXPECT_EQ(CMacroRecorder::Active(), &inner);
    // The next edit finds the nested context empty and ends it.
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(CMacroRecorder::Active(), &outer);
    // The edit is stamped with the outer script's length, so the outer's
    // typed text is written out first, as for any other undo step.
    EXPECT_EQ(EndRecording(), u"\tInsert(\"a\");\n\tInsert(\" \");\n"_s);
    EXPECT_EQ(CMacroRecorder::Active(), nullptr);
}
