// The editor's commands that scripts carry out, against real editors in a
// main window: the kind's code-folding script (on open and on a rescued
// copy) and Remove Code Folding, the breakpoint and debugger commands with a
// published debugger object, and the scripts the mouse runs (double click,
// selection, mouse move).

#include "EditorObjectsFixture.h"
#include "app/SessionBackupOffer.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SessionBackups.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorUndoCommands.h"

#include <QTest>

namespace {

// The middle of a character's cell in the view, where a click lands on it.
QPoint PointAt(CSourceEdit& view, int row, int character)
{
    return view.RowCharToPoint(CRowPos(row, character)) + QPoint(1, view.Geometry().lineHeight / 2);
}

void Hover(CSourceEdit& view, QPoint point)
{
    QMouseEvent move(QEvent::MouseMove, point, view.viewport()->mapToGlobal(point), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
}

bool Enabled(CSourceEdit& view, int id)
{
    const std::optional<CCommandState> state = view.UpdateCommand(id);
    return state && state->enabled;
}

// The kind's folding script folds lines 1 to 4 of a text longer than four
// lines and nothing of a shorter one.
void WriteFoldScriptOfLongTexts(const KindScripts& kind)
{
    kind.Write(u"onFoldCode.script"_s, uR"(
function OnNotify(editor) {
    var lines = editor.getLines();
    lines.promoteAllLines();
    if (editor.getLineCount() > 4)
        lines.demoteLines(1, 4, false);
    lines.update("Fold Code");
})"_s);
}

} // namespace

TEST_F(EditorObjects, FoldingCommandsRunTheKindsScriptAndRemoveEveryFoldAsOneStep)
{
    CSourceDoc* document = OpenFile(u"folding.txt"_s, "0\n1 {\n2\n3\n4 }\n5\n6 {\n7\n8 }\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    KindScripts kind(*view, PathOf(u"TextKind"_s));
    EXPECT_FALSE(Enabled(*view, editorcmd::RefreshFolding));
    EXPECT_FALSE(Enabled(*view, editorcmd::RemoveFolding)); // nothing folded yet
    kind.Write(u"onFoldCode.script"_s, ScriptLogFunction() + uR"(
function OnNotify(editor) {
    var lines = editor.getLines();
    lines.demoteLines(1, 4, true);
    lines.demoteLines(6, 8, false);
    lines.update("Fold Code");
    log("folded " + editor.getLineCount());
})"_s);
    ASSERT_TRUE(Enabled(*view, editorcmd::RefreshFolding));
    EXPECT_TRUE(view->OnCommand(editorcmd::RefreshFolding));
    EXPECT_EQ(TakeLog(), u"folded 9\n"_s);
    const bool modified = document->IsModified();
    ASSERT_TRUE(document->TextModel().HasFolds());
    EXPECT_FALSE(document->TextModel().GetLine(1)->IsExpanded());
    EXPECT_TRUE(document->TextModel().GetLine(6)->IsExpanded());

    // Remove Code Folding flattens every fold; one Undo brings them back
    // as they were, one collapsed and one open.
    ASSERT_TRUE(Enabled(*view, editorcmd::RemoveFolding));
    EXPECT_TRUE(view->OnCommand(editorcmd::RemoveFolding));
    EXPECT_FALSE(document->TextModel().HasFolds());
    EXPECT_EQ(view->LastRow(), 8);
    EXPECT_EQ(document->IsModified(), modified); // the text is as it was
    EXPECT_FALSE(Enabled(*view, editorcmd::RemoveFolding));
    CEditorUndoCommands(*view).Undo();
    ASSERT_TRUE(document->TextModel().HasFolds());
    EXPECT_EQ(document->TextModel().GetLine(3)->Parent(), document->TextModel().GetLine(1));
    EXPECT_FALSE(document->TextModel().GetLine(1)->IsExpanded());
    EXPECT_TRUE(document->TextModel().GetLine(6)->IsExpanded());
    EXPECT_EQ(document->IsModified(), modified);
    // The five block commands stay disabled and do nothing.
    for (int id : { 40275, 40282, 40279, 40280, 40281 })
        EXPECT_FALSE(Enabled(*view, id)) << id;
}

// With code folding and "Auto update code folding on open" on, a file opens
// folded by its kind's script, with nothing to undo; folding, on open or
// refreshed later, changes no text, so the document stays unmodified.
TEST_F(EditorObjects, FoldsComeWithTheOpenedFileAndRefreshingThemLeavesItUnmodified)
{
    CSourceDoc* first = OpenFile(u"first.txt"_s, "x\n");
    ASSERT_NE(ViewOf(first), nullptr);
    KindScripts kind(*ViewOf(first), PathOf(u"TextKind"_s));
    kind.Write(u"onFoldCode.script"_s, uR"(
function OnNotify(editor) {
    var lines = editor.getLines();
    lines.promoteAllLines();
    lines.demoteLines(1, 4, false);
    lines.update("Fold Code");
})"_s);
    CSourceDoc* document = OpenFile(u"folded.txt"_s, "0\n1 {\n2\n3\n4 }\n5\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(document->TextModel().HasFolds());
    EXPECT_EQ(document->TextModel().GetLine(3)->Parent(), document->TextModel().GetLine(1));
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(document->TextModel().History().CanUndo())
        << "the folds a file opens with are no step to undo";
    EXPECT_TRUE(view->OnCommand(editorcmd::RefreshFolding));
    EXPECT_TRUE(document->TextModel().HasFolds());
    EXPECT_FALSE(document->IsModified()) << "folding is no change of the text";
}

// A copy rescued after the program was killed opens folded, as its file
// would: the kind's script folds the rescued text, and one Undo takes back
// the rescued text together with its folds.
TEST_F(EditorObjects, ARescuedCopyOpensFoldedAsItsFileWould)
{
    CSourceDoc* first = OpenFile(u"first.txt"_s, "x\n");
    ASSERT_NE(ViewOf(first), nullptr);
    KindScripts kind(*ViewOf(first), PathOf(u"TextKind"_s));
    WriteFoldScriptOfLongTexts(kind);
    CSourceDoc* document = OpenFile(u"rescued.txt"_s, "0\n1\n");
    const DispatchRef<CXEditor> editor = EditorObjectOfLiveView(ViewOf(document));
    ASSERT_TRUE(editor);
    editor->Replace(Variant(u"0\n1 {\n2\n3\n4 }\n5"_s), Variant(0), Variant(0), Variant(1), Variant());
    const CSessionBackups store = CSessionBackups::OfDataFolder();
    ASSERT_FALSE(store.BackUpChangedDocuments(CEditorsDoc::LiveDocuments()).isEmpty());
    m_manager->CloseDocuments(true);
    const std::vector<CSessionBackup> pending = store.Pending();
    ASSERT_EQ(pending.size(), 1u);
    ASSERT_TRUE(OpenSessionBackup(pending.front()));
    auto* rescued = dynamic_cast<CSourceDoc*>(m_manager->FindOpenDocument(PathOf(u"rescued.txt"_s)));
    ASSERT_NE(rescued, nullptr);
    EXPECT_EQ(rescued->Text(), u"0\n1 {\n2\n3\n4 }\n5\n"_s);
    ASSERT_TRUE(rescued->TextModel().HasFolds());
    EXPECT_EQ(rescued->TextModel().GetLine(3)->Parent(), rescued->TextModel().GetLine(1));
    CEditorUndoCommands(*ViewOf(rescued)).Undo();
    EXPECT_EQ(rescued->Text(), u"0\n1\n"_s);
    EXPECT_FALSE(rescued->TextModel().HasFolds());
}

// The kind's folding script runs again before a save: its folds come with the
// saved text, so one Undo after the save takes back the edit before it, and
// one Redo brings back the edit with its folds.
TEST_F(EditorObjects, UndoAfterASaveThatRefoldedTakesBackTheEditBeforeIt)
{
    CSourceDoc* first = OpenFile(u"first.txt"_s, "x\n");
    ASSERT_NE(ViewOf(first), nullptr);
    KindScripts kind(*ViewOf(first), PathOf(u"TextKind"_s));
    WriteFoldScriptOfLongTexts(kind);
    CSourceDoc* document = OpenFile(u"refolded.txt"_s, "0\n1\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    // As a script editing the text leaves it: the editor's script object exists.
    ASSERT_TRUE(view->GetEditorDispatch(true));
    Run(u"JScript"_s,
        JScript(u"getActiveEditor().replace(\"0\\r\\n1 {\\r\\n2\\r\\n3\\r\\n4 }\", 0, 0, 1);"_s));
    ASSERT_EQ(document->Text(), u"0\n1 {\n2\n3\n4 }\n"_s);
    ASSERT_TRUE(document->DoFileSave());
    ASSERT_TRUE(document->TextModel().HasFolds()) << "the save ran the folding script";
    CEditorUndoCommands commands(*view);
    commands.Undo();
    EXPECT_EQ(document->Text(), u"0\n1\n"_s);
    EXPECT_TRUE(document->IsModified());
    commands.Redo();
    EXPECT_EQ(document->Text(), u"0\n1 {\n2\n3\n4 }\n"_s);
    EXPECT_TRUE(document->TextModel().HasFolds());
    EXPECT_FALSE(document->IsModified());
    EXPECT_FALSE(document->TextModel().History().CanRedo());
}

TEST_F(EditorObjects, DebuggerCommandsRunTheHandlersThePublishedDebuggerNames)
{
    CSourceDoc* text = OpenFile(u"notjava.txt"_s, "x\n");
    CSourceDoc* java = OpenFile(u"Main.java"_s, "class Main {}\n");
    ASSERT_NE(ViewOf(text), nullptr);
    ASSERT_NE(ViewOf(java), nullptr);
    CSourceEdit& textView = *ViewOf(text);
    CSourceEdit& javaView = *ViewOf(java);
    KindScripts textKind(textView, PathOf(u"TextKind"_s));
    KindScripts javaKind(javaView, PathOf(u"JavaKind"_s));
    const QString breakpoint
        = ScriptLogFunction() + u"function DoCommand(id, data) { log(\"kind breakpoint\"); return true; }"_s;
    textKind.Write(u"onSetBreakpoint.script"_s, breakpoint);
    javaKind.Write(u"onSetBreakpoint.script"_s, breakpoint);

    // Without a debugger: breakpoints only in Java, through the kind's script.
    EXPECT_FALSE(Enabled(textView, editorcmd::ToggleBreakpoint));
    ASSERT_TRUE(Enabled(javaView, editorcmd::ToggleBreakpoint));
    EXPECT_TRUE(javaView.OnCommand(editorcmd::ToggleBreakpoint));
    EXPECT_EQ(TakeLog(), u"kind breakpoint\n"_s);
    const int debuggerCommands[] = { 40259, 40258, 40257, 40256, 40262, 40263, 40255, 40264 };
    for (int id : debuggerCommands) {
        EXPECT_FALSE(Enabled(javaView, id)) << id;
        javaView.OnCommand(id);
    }
    EXPECT_EQ(TakeLog(), QString());

    // A debugger script publishes its object; each command runs its handler.
    const QString handler = PathOf(u"handler.script"_s);
    testsupport::WriteFile(handler,
        (u"!!script\n"_s + ScriptLogFunction()
            + u"function DoCommand(id, data) { log(\"handler ran\"); return true; }\n!!/script\n"_s)
            .toUtf8());
    const QString publish = PathOf(u"publish.script"_s);
    testsupport::WriteFile(publish,
        (u"!!script\nsetGlobal(\"Debugger\", { stepHandler: \""_s + handler
            + u"\", setBreakpointHandler: \""_s + handler + u"\", continueHandler: \"\" });\n!!/script\n"_s)
            .toUtf8());
    auto debuggerScript = RunScript(publish);
    for (int id : debuggerCommands)
        EXPECT_TRUE(Enabled(textView, id)) << id;
    EXPECT_TRUE(textView.OnCommand(40259)); // Step
    EXPECT_EQ(TakeLog(), u"handler ran\n"_s);
    EXPECT_TRUE(textView.OnCommand(40264)); // Continue: no handler, nothing runs
    EXPECT_EQ(TakeLog(), QString());
    // The debugger's breakpoint handler comes before the kind's script.
    EXPECT_TRUE(javaView.OnCommand(editorcmd::ToggleBreakpoint));
    EXPECT_EQ(TakeLog(), u"handler ran\n"_s);

    const QString withdraw = PathOf(u"withdraw.script"_s);
    testsupport::WriteFile(withdraw, "!!script\nsetGlobal(\"Debugger\", null);\n!!/script\n");
    RunScript(withdraw);
    EXPECT_FALSE(Enabled(textView, 40259));
}

TEST_F(EditorObjects, TheMouseRunsTheKindsScriptsWithTheEditorAndARange)
{
    CSourceDoc* document = OpenFile(u"mouse.txt"_s, "alpha beta gamma\nsecond line\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    KindScripts kind(*view, PathOf(u"TextKind"_s));
    kind.Write(u"onDoubleClick.script"_s, ScriptLogFunction() + uR"(
function OnNotify(editor) { var s = editor.getSelection(); log("double click " + s.startCharIndex + "-" + s.endCharIndex); })"_s);
    kind.Write(u"onSelectionChange.script"_s, ScriptLogFunction() + uR"(
function OnNotify(editor) { var s = editor.getSelection(); log("selection " + s.startLineIndex + ":" + s.startCharIndex + "-" + s.endCharIndex); })"_s);
    const QString hover = PathOf(u"hover.script"_s);
    testsupport::WriteFile(hover,
        (u"!!script\n"_s + ScriptLogFunction() + uR"(
function OnNotify(editor, range) { log("hover " + range.startLineIndex + ":" + range.startCharIndex + "-" + range.endCharIndex); }
!!/script
)"_s)
            .toUtf8());
    view->MouseTrack().moveScript = hover;
    const auto point = [&](int row, int character) {
        return view->RowCharToPoint(CRowPos(row, character)) + QPoint(0, view->Geometry().lineHeight / 2);
    };

    QTest::mouseMove(view->viewport(), point(1, 2));
    EXPECT_EQ(TakeLog(), u"hover 1:2-2\n"_s);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, point(0, 7));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, point(0, 7));
    EXPECT_EQ(TakeLog(), u"double click 6-10\nselection 0:6-10\n"_s);
    // A selection dragged with the button runs the selection script on release.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, point(1, 0));
    QTest::mouseMove(view->viewport(), point(1, 6));
    QMouseEvent move(QEvent::MouseMove, point(1, 6), view->viewport()->mapToGlobal(point(1, 6)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, point(1, 6));
    EXPECT_EQ(TakeLog(), u"selection 1:0-6\n"_s);
}

TEST_F(EditorObjects, AViewRunsItsKindsMouseMoveScriptWhenTheScriptWasThereAsItOpened)
{
    CSourceDoc* before = OpenFile(u"before.txt"_s, "opened before the script\n");
    ASSERT_NE(ViewOf(before), nullptr);
    testsupport::WriteFile(PathOf(u"Tools/EventHandlers/Text file/onMouseMove.script"_s),
        (u"!!script\n"_s + ScriptLogFunction()
            + u"function OnNotify(editor, range) { log(editor.name + \" \" + range.startLineIndex + \":\" + range.startCharIndex + \"-\" + range.endCharIndex); }\n!!/script\n"_s)
            .toUtf8());
    CSourceDoc* document = OpenFile(u"hover.txt"_s, "alpha beta\nsecond line\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    Hover(*view, PointAt(*view, 1, 3));
    EXPECT_EQ(TakeLog(), u"hover.txt 1:3-3\n"_s);
    Hover(*view, PointAt(*view, 1, 3) + QPoint(1, 0));
    EXPECT_EQ(TakeLog(), QString()) << "the same position again runs nothing";
    // The script is looked for once, when a view opens.
    Hover(*ViewOf(before), PointAt(*ViewOf(before), 0, 2));
    EXPECT_EQ(TakeLog(), QString());
}
