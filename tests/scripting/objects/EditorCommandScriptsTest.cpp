// The editor's commands that scripts carry out, against real editors in a
// main window: the kind's code-folding script (on open and on a rescued
// copy) and Remove Code Folding, the breakpoint and debugger commands with a
// published debugger object, and the scripts the mouse runs (double click,
// selection, mouse move).

#include "EditorObjectsFixture.h"
#include "app/SessionBackupOffer.h"
#include "documents/DocManager.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FileDialogs.h"
#include "documents/SessionBackups.h"
#include "documents/UndoHistory.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorSettings.h"
#include "editor/EditorUndoCommands.h"
#include "tools/MacroRecorder.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QTest>

namespace {

// The middle of a character's cell in the view, where a click lands on it.
QPoint PointAt(CSourceEdit& view, int row, int character)
{
    return view.RowCharToPoint(CRowPos(row, character)) + QPoint(1, view.Geometry().lineHeight / 2);
}

// A click as the user makes one, after any double-click time has passed.
void Click(CSourceEdit& view, QPoint point, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, point);
    QApplication::processEvents();
}

void Drag(CSourceEdit& view, QPoint from, QPoint to)
{
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, view.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    QApplication::processEvents();
}

void Hover(CSourceEdit& view, QPoint point)
{
    QMouseEvent move(QEvent::MouseMove, point, view.viewport()->mapToGlobal(point), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
}

void DoubleClick(CSourceEdit& view, QPoint point)
{
    QMouseEvent click(QEvent::MouseButtonDblClick, point, view.viewport()->mapToGlobal(point), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &click);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, point);
}

QString Selection(const CSourceEdit& view)
{
    return u"%1:%2-%3:%4"_s.arg(view.SelStart().m_row)
        .arg(view.SelStart().m_char)
        .arg(view.SelEnd().m_row)
        .arg(view.SelEnd().m_char);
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
    ASSERT_NE(OpenSessionBackup(pending.front()), CSessionBackupsDialog::Opened::No);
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

// The folding script that runs before a save changes no text: a save, or a
// Save As the user cancels, adds no step of its own to undo (the Edit menu
// keeps "Undo" off, not "Undo Group"), keeps what could be redone, and leaves
// the document unmodified. A plain Save after every edit was undone is the
// same: there is no edit for its folds to follow.
TEST_F(EditorObjects, ASaveThatRefoldsAddsNoStepAndKeepsWhatCouldBeRedone)
{
    CSourceDoc* first = OpenFile(u"first.txt"_s, "x\n");
    ASSERT_NE(ViewOf(first), nullptr);
    KindScripts kind(*ViewOf(first), PathOf(u"TextKind"_s));
    WriteFoldScriptOfLongTexts(kind);
    CSourceDoc* document = OpenFile(u"saved.txt"_s, "0\n1 {\n2\n3\n4 }\n5\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->GetEditorDispatch(true));
    ASSERT_TRUE(document->TextModel().HasFolds());
    CUndoHistory& history = document->TextModel().History();
    ASSERT_FALSE(history.CanUndo());
    constexpr int EditUndo = 57643;
    const auto expectNothingToUndo = [&](const char* when) {
        EXPECT_FALSE(history.CanUndo()) << when;
        const std::optional<CCommandState> undo = CEditorUndoCommands(*view).Update(EditUndo);
        ASSERT_TRUE(undo.has_value()) << when;
        EXPECT_FALSE(undo->enabled) << when;
        EXPECT_EQ(undo->text, u"&Undo"_s) << when;
        EXPECT_FALSE(document->IsModified()) << when;
    };
    CLanternDocManager::SetFileDialogAnswerer([](CEditorFileDialog&) { return false; });
    const auto answerAgain = qScopeGuard([] { CLanternDocManager::SetFileDialogAnswerer(nullptr); });

    EXPECT_FALSE(document->Save(SaveKind::As));
    expectNothingToUndo("a cancelled Save As");
    EXPECT_TRUE(document->TextModel().HasFolds());

    // An edit undone can be redone after a cancelled Save As.
    Run(u"JScript"_s, JScript(u"getActiveEditor().replace(\"six\", 5, 0, 5, 0);"_s));
    ASSERT_EQ(document->Text(), u"0\n1 {\n2\n3\n4 }\nsix5\n"_s);
    CEditorUndoCommands commands(*view);
    commands.Undo();
    ASSERT_TRUE(history.CanRedo());
    EXPECT_FALSE(document->Save(SaveKind::As));
    expectNothingToUndo("a cancelled Save As with a step to redo");
    EXPECT_TRUE(history.CanRedo()) << "what could be redone still can";
    commands.Redo();
    EXPECT_EQ(document->Text(), u"0\n1 {\n2\n3\n4 }\nsix5\n"_s);

    // Saved, the edit undone, saved again: the second save has no edit to follow.
    CLanternDocManager::SetFileDialogAnswerer(nullptr);
    ASSERT_TRUE(document->Save(SaveKind::User));
    commands.Undo();
    ASSERT_EQ(document->Text(), u"0\n1 {\n2\n3\n4 }\n5\n"_s);
    ASSERT_TRUE(document->IsModified());
    ASSERT_TRUE(document->Save(SaveKind::User));
    expectNothingToUndo("a save after every edit was undone");
    EXPECT_TRUE(history.CanRedo());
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

TEST_F(EditorObjects, TheMouseDownScriptSeesTheClickAndMayEndIt)
{
    // The kind's own script, else the one of every file; true ends the click.
    const auto script = [](const QString& name) {
        return (u"!!script\n"_s + ScriptLogFunction() + u"function OnEvent(range, editor) { log(\""_s + name
            + u" \" + editor.name + \" \" + range.startLineIndex + \":\" + range.startCharIndex + \"-\" + range.endLineIndex + \":\" + range.endCharIndex); return range.startLineIndex == 1; }\n!!/script\n"_s)
            .toUtf8();
    };
    testsupport::WriteFile(PathOf(u"Tools/EventHandlers/Text file/onMouseDown.script"_s), script(u"text"_s));
    testsupport::WriteFile(PathOf(u"Tools/EventHandlers/File/onMouseDown.script"_s), script(u"any"_s));
    CSourceDoc* text = OpenFile(u"click.txt"_s, "alpha beta\nsecond line\n");
    CSourceEdit* view = ViewOf(text);
    ASSERT_NE(view, nullptr);

    Click(*view, PointAt(*view, 0, 4));
    EXPECT_EQ(TakeLog(), u"text click.txt 0:4-0:4\n"_s);
    EXPECT_EQ(Selection(*view), u"0:4-0:4"_s) << "a false answer leaves the click to the view";
    Click(*view, PointAt(*view, 1, 2));
    EXPECT_EQ(TakeLog(), u"text click.txt 1:2-1:2\n"_s);
    EXPECT_EQ(Selection(*view), u"0:4-0:4"_s) << "a true answer ends the click";
    // Left of the first column the character is -1.
    Click(*view, QPoint(view->Geometry().textRect.left() - 1, PointAt(*view, 0, 0).y()));
    EXPECT_EQ(TakeLog(), u"text click.txt 0:-1-0:-1\n"_s);

    CSourceDoc* java = OpenFile(u"Click.java"_s, "class Click {}\n");
    ASSERT_NE(ViewOf(java), nullptr);
    Click(*ViewOf(java), PointAt(*ViewOf(java), 0, 6));
    EXPECT_EQ(TakeLog(), u"any Click.java 0:6-0:6\n"_s);
    EXPECT_EQ(Selection(*ViewOf(java)), u"0:6-0:6"_s);
}

TEST_F(EditorObjects, SelectionsMadeWithTheMouseUndoWhenSelectionsAreInUndo)
{
    const CEditorSettings saved = EditorSettings();
    EditorSettings().includeSelectionsInUndo = true;
    CSourceDoc* document = OpenFile(u"select.txt"_s, "alpha beta\nsecond line\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    Click(*view, PointAt(*view, 0, 3));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    Drag(*view, PointAt(*view, 1, 0), PointAt(*view, 1, 6));
    ASSERT_EQ(Selection(*view), u"1:0-1:6"_s);
    ASSERT_TRUE(document->TextModel().History().CanUndo());
    CEditorUndoCommands commands(*view);
    commands.Undo();
    EXPECT_EQ(Selection(*view), u"0:3-0:3"_s);
    commands.Undo();
    EXPECT_EQ(Selection(*view), u"0:0-0:0"_s);
    EXPECT_FALSE(document->TextModel().History().CanUndo());
    commands.Redo();
    EXPECT_EQ(Selection(*view), u"0:3-0:3"_s);
    EXPECT_FALSE(document->IsModified());

    // Without the preference a click leaves nothing to undo.
    EditorSettings().includeSelectionsInUndo = false;
    CSourceDoc* other = OpenFile(u"other.txt"_s, "text\n");
    Click(*ViewOf(other), PointAt(*ViewOf(other), 0, 2));
    EXPECT_FALSE(other->TextModel().History().CanUndo());
    EditorSettings() = saved;
}

TEST_F(EditorObjects, WhileAMacroIsRecordedTheMouseOnlyActivatesAView)
{
    QStringList boxes;
    const ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
        boxes << text;
        return IDOK;
    });
    testsupport::WriteFile(PathOf(u"Tools/EventHandlers/File/onMouseDown.script"_s),
        (u"!!script\n"_s + ScriptLogFunction()
            + u"function OnEvent(range, editor) { log(\"mouse down\"); return false; }\n!!/script\n"_s)
            .toUtf8());
    CSourceDoc* first = OpenFile(u"first.txt"_s, "alpha beta\n");
    CSourceDoc* second = OpenFile(u"second.txt"_s, "gamma delta\n");
    CSourceEdit* firstView = ViewOf(first);
    CSourceEdit* secondView = ViewOf(second);
    ASSERT_NE(firstView, nullptr);
    ASSERT_NE(secondView, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(secondView->hasFocus());
    Run(u"JScript"_s, JScript(u"Application.startMacroRecord();"_s));
    ASSERT_NE(CMacroRecorder::Active(), nullptr);

    // A click in a view without the focus only activates it.
    Click(*firstView, PointAt(*firstView, 0, 4));
    EXPECT_TRUE(firstView->hasFocus());
    EXPECT_EQ(m_frame->DocumentArea()->activeSubWindow(), dynamic_cast<QMdiSubWindow*>(first->FirstFrame()));
    EXPECT_EQ(Selection(*firstView), u"0:0-0:0"_s);
    EXPECT_TRUE(boxes.isEmpty());

    // In the focused view a click, a drag and a double click only show why not.
    const QString refusal
        = u"You can not set the caret or select using the mouse when Macro Recording is on.\n"
          u"You will need to use macro, menu, script, or find commands to position the caret or select text."_s;
    Click(*firstView, PointAt(*firstView, 0, 4));
    Drag(*firstView, PointAt(*firstView, 0, 1), PointAt(*firstView, 0, 5));
    DoubleClick(*firstView, PointAt(*firstView, 0, 2));
    EXPECT_EQ(boxes, QStringList({ refusal, refusal, refusal }));
    EXPECT_EQ(Selection(*firstView), u"0:0-0:0"_s);
    EXPECT_EQ(TakeLog(), QString()) << "the mouse-down script does not run either";

    Run(u"JScript"_s, JScript(u"Application.endMacroRecord();"_s));
    CMacroRecorder::DeleteAll();
    Click(*firstView, PointAt(*firstView, 0, 4));
    EXPECT_EQ(Selection(*firstView), u"0:4-0:4"_s);
    EXPECT_EQ(TakeLog(), u"mouse down\n"_s);
}
