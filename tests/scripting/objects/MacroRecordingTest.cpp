// Keystroke macros driven by scripts through the Application object: a
// script starts a recording, the user types, searches and replaces in a real
// editor, a script ends it, and the recorded statements run in a fresh
// document give the same text. Nested contexts, pauses and the main window's
// REC indicator go with it.

#include "EditorObjectsFixture.h"
#include "base/ScriptLiterals.h"
#include "documents/FindSettings.h"
#include "editor/EditorFindCommands.h"
#include "editor/EditorUndoCommands.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/values/Association.h"
#include "text/LineIndex.h"
#include "tools/MacroRecorder.h"

#include <QLabel>
#include <QTest>
#include <thread>

namespace {

// What a macro library gives the recorded statements to run on: each
// statement as the editor object does it on the active editor.
constexpr QStringView ReplayLibrary = uR"js(
var ed = getActiveEditor();
function GetSelectionStartLineIndex() { return ed.getSelection().startLineIndex; }
function GetSelectionStartCharIndex() { return ed.getSelection().startCharIndex; }
function GetSelectionEndLineIndex() { return ed.getSelection().endLineIndex; }
function GetSelectionEndCharIndex() { return ed.getSelection().endCharIndex; }
function Insert(text) {
    var s = ed.getSelection();
    var r = ed.replace(text, s.startLineIndex, s.startCharIndex, s.endLineIndex, s.endCharIndex);
    ed.select(r.endLineIndex, r.endCharIndex);
}
function KeyPress(key, shift, ctrl) { ed.insertKeyDown(key, shift, ctrl); }
function Find(key, line, ch, forward, matchCase, wholeWord, regex, replacement) {
    var f = ed.findFirstEx(key, line, ch, forward, matchCase, wholeWord, regex, replacement);
    if (f) ed.select(f.range);
}
function FindReplace(key, line, ch, forward, matchCase, wholeWord, regex, smart, replacement) {
    var f = ed.findFirstEx(key, line, ch, forward, matchCase, wholeWord, regex);
    if (f) { var r = ed.replace(replacement, f); ed.select(r.endLineIndex, r.endCharIndex); }
}
)js";

// Each test types into a real editor view while scripts start and end the recording, so both the
// recorder and the Application members are under test. The helpers send real key events instead of
// changing the text directly, since the recorder listens to the editor.
class MacroRecording : public EditorObjects {
protected:
    // Searching needs an instance of the settings. One that is already there is left in place, and
    // the destructor clears only the one set here.
    MacroRecording()
    {
        if (!CFindSettings::Instance())
            CFindSettings::SetInstance(&m_findSettings);
    }
    ~MacroRecording() override
    {
        // A test that stops at a failed assertion may leave a recording open, which would
        // otherwise go on in the next test.
        CMacroRecorder::DeleteAll();
        if (CFindSettings::Instance() == &m_findSettings)
            CFindSettings::SetInstance(nullptr);
    }

    QString RunJs(const QString& body) { return Run(u"JScript"_s, JScript(body)); }
    // The pane must both read REC and be enabled; a disabled pane with the same text counts as
    // off.
    bool RecPaneOn() const
    {
        const QLabel* pane = m_frame->findChild<QLabel*>(u"StatusPane8"_s);
        return pane && pane->text() == u"REC"_s && pane->isEnabled();
    }
    // Joins the lines with a plain line feed whatever line ends the document uses, so texts of two
    // documents compare directly. LastLine is an index, hence `<=`.
    static QString Text(CSourceDoc* document)
    {
        QString text;
        for (int i = 0; i <= document->TextModel().LineIndex().LastLine(); ++i)
            text += (i ? u"\n"_s : QString()) + document->TextModel().GetLine(i)->Text();
        return text;
    }
    static void Type(CSourceEdit* view, const QString& text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(view, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    static void Key(CSourceEdit* view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view, key, modifiers);
    }

    CFindSettings m_findSettings;
};

} // namespace

TEST_F(MacroRecording, ARecordedSessionReplaysToTheSameTextInAFreshDocument)
{
    CSourceDoc* recorded = OpenFile(u"recorded.txt"_s, QByteArray());
    CSourceEdit* view = ViewOf(recorded);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(RecPaneOn());
    // The second start returns false and leaves the running recording as it is.
    EXPECT_EQ(RunJs(uR"js(
log(Application.startMacroRecord());
log(Application.startMacroRecord());
log(Application.inMacroRecord() + " " + Application.macroRecordPaused());
)js"_s),
        u"true\nfalse\ntrue false\n"_s);
    EXPECT_TRUE(RecPaneOn());

    Type(view, u"alpha beta \"q\" \\ \u00e9"_s);
    Key(view, Qt::Key_Return);
    Type(view, u"gamma"_s);
    Key(view, Qt::Key_Backspace); // still pending: only the 'a' goes
    Key(view, Qt::Key_Return);
    Key(view, Qt::Key_Backspace); // the line break is written out: replayed as keys
    // The caret goes back to the start so that the search runs forward over the whole text.
    Key(view, Qt::Key_Home, Qt::ControlModifier);
    m_findSettings.SetFindWhat(u"beta"_s);
    CEditorFindCommands(*view).FindNext();
    // FindNext left "beta" selected, so this one key replaces the word.
    Type(view, u"B"_s); // over the found word
    Key(view, Qt::Key_Home, Qt::ControlModifier);
    m_findSettings.SetFindWhat(u"alpha"_s);
    m_findSettings.SetReplaceWith(u"omega \"x\""_s);
    // Replaces "alpha" at the start of the text; the quotes in the replacement test the escaping
    // of the recorded statement.
    CEditorFindCommands(*view).ReplaceNext();
    Key(view, Qt::Key_End, Qt::ControlModifier);
    Type(view, u"!"_s);
    const QString expected = u"omega \"x\" B \"q\" \\ \u00e9\ngamm!"_s;
    ASSERT_EQ(Text(recorded), expected);

    // The pair's key holds the recorded statements and its value the library code, empty here.
    // Ending once more gives undefined, as no recording is left. The statements go into a global
    // so that the next script can read them.
    const QString ended = RunJs(uR"js(
var pair = Application.endMacroRecord();
setGlobal("script", pair.key);
log("[" + pair.value + "] " + Application.inMacroRecord() + " " + typeof Application.endMacroRecord());
)js"_s);
    EXPECT_EQ(ended, u"[] false undefined\n"_s);
    EXPECT_FALSE(RecPaneOn());
    // Takes off the line feed that log adds.
    const QString script = RunJs(u"log(getGlobal(\"script\"));"_s).chopped(1);
    // Typed text is written out at every undo step, its quotes and
    // backslashes escaped.
    for (const QString& statement : { u"\tInsert(\"alpha\");\n"_s, u"\tInsert(\"\\\"q\");\n"_s,
             u"\tInsert(\"\\\\\");\n"_s, u"\tInsert(\" \u00e9\");\n"_s })
        EXPECT_TRUE(script.contains(statement)) << statement.toStdString() << " in\n" << script.toStdString();
    // The line break had already been written as a statement, so the Backspace after it cannot
    // shorten pending text. It is recorded as Left and Delete. The earlier Backspace after "gamma"
    // leaves no such keys.
    EXPECT_TRUE(script.contains(
        u"\tKeyPress(0x25,false,false); // Left\n\tKeyPress(0x2e,false,false); // Delete\n"_s))
        << script.toStdString();
    // Only the beginning is compared, because the arguments that follow depend on the position and
    // the search options.
    EXPECT_TRUE(script.contains(u"\tFind(\"beta\", "_s)) << script.toStdString();
    EXPECT_TRUE(script.contains(u"\tFindReplace(\"alpha\", "_s)) << script.toStdString();

    // Must be opened before the replay: the library's first line takes the active editor, and that
    // has to be the new document.
    CSourceDoc* fresh = OpenFile(u"fresh.txt"_s, QByteArray());
    ASSERT_NE(ViewOf(fresh), nullptr);
    // Library and statements run as one script, since the statements call the functions the
    // library defines.
    RunJs(ReplayLibrary.toString() + script);
    EXPECT_EQ(Text(fresh), expected);
    // Saved, both give the same file.
    ASSERT_TRUE(recorded->OnSaveDocument(PathOf(u"recorded.txt"_s)));
    ASSERT_TRUE(fresh->OnSaveDocument(PathOf(u"fresh.txt"_s)));
    const QByteArray bytes = testsupport::ReadFile(PathOf(u"recorded.txt"_s));
    EXPECT_EQ(testsupport::ReadFile(PathOf(u"fresh.txt"_s)), bytes);
    EXPECT_TRUE(bytes.startsWith("omega \"x\" B \"q\" \\ \xc3\xa9")) << bytes.toStdString();
}

TEST_F(MacroRecording, NestedContextsAndPausesKeepTheOuterRecordingWhole)
{
    CSourceDoc* document = OpenFile(u"nested.txt"_s, QByteArray());
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    RunJs(u"Application.startMacroRecord();"_s);
    // This letter is still pending when the nested context starts, and must come out later in the
    // outer recording.
    Type(view, u"a"_s);

    // A nested context takes its own statements and ends silently: the
    // outer recording and its indicator go on.
    EXPECT_EQ(RunJs(uR"js(
log(Application.createRecordMacroContext("inner") === undefined);
Application.insertMacroCode("\tInner();\n");
Application.insertMacroLibraryCode("function Inner() {}\n");
var inner = Application.endMacroRecord();
log(inner.key + "|" + inner.value + "|" + Application.inMacroRecord());
)js"_s),
        u"true\n\tInner();\n|function Inner() {}\n|true\n"_s);
    // Ending the inner context must not switch off the indicator, because the outer recording
    // still runs.
    EXPECT_TRUE(RecPaneOn());

    // Two pauses need two resumes; while paused nothing is recorded but
    // library code.
    EXPECT_EQ(RunJs(uR"js(
Application.pauseResumeMacroRecord(true);
Application.pauseResumeMacroRecord(true);
Application.pauseResumeMacroRecord(false);
log(Application.inMacroRecord() + " " + Application.macroRecordPaused());
Application.insertMacroCode("\tLost();\n");
Application.insertMacroLibraryCode("var kept = 1;\n");
)js"_s),
        u"false true\n"_s);
    // Typed while one pause is left, after two pauses and one resume: the letters reach the
    // document but not the recording.
    Type(view, u"zz"_s);
    EXPECT_EQ(RunJs(uR"js(
Application.pauseResumeMacroRecord(false);
log(Application.inMacroRecord() + " " + Application.macroRecordPaused());
)js"_s),
        u"true false\n"_s);
    // Recording goes on where it stopped. The pending "a" was kept through the nested context and
    // the pauses, so both letters end up in a single Insert("ab").
    Type(view, u"b"_s);
    EXPECT_EQ(RunJs(uR"js(
var pair = Application.endMacroRecord();
log(pair.key + "|" + pair.value);
)js"_s),
        u"\tInsert(\"ab\");\n|var kept = 1;\n\n"_s);
    EXPECT_FALSE(RecPaneOn());
    // The document holds all four letters, although the recording knows only two.
    EXPECT_EQ(Text(document), u"azzb"_s);
}

// An undo cuts back only the recording that measured the undone edit: the
// edit that ends an empty nested context belongs to the outer recording,
// and an edit of an earlier recording leaves the current one whole.
TEST_F(MacroRecording, AnUndoCutsOnlyTheRecordingThatMeasuredItsEdit)
{
    CSourceDoc* document = OpenFile(u"undo-recorded.txt"_s, QByteArray());
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    RunJs(u"Application.startMacroRecord();"_s);
    Type(view, u"abc"_s);
    Key(view, Qt::Key_Return);
    // The nested context is empty, so the next typed letter ends it.
    RunJs(u"Application.createRecordMacroContext(\"inner\");"_s);
    Type(view, u"x"_s);
    // Takes back "x" from the text and its statement from the outer recording, without touching
    // "abc" or the line break before it.
    CEditorUndoCommands(*view).Undo();
    Type(view, u"y"_s);
    EXPECT_EQ(Text(document), u"abc\ny"_s);
    // A single call returns the outer recording's statements, which shows that the inner context
    // has already ended.
    EXPECT_EQ(RunJs(u"log(Application.endMacroRecord().key);"_s),
        u"\tInsert(\"abc\");\n\tInsert(\"\\n\");\n\tInsert(\"y\");\n\n"_s);

    RunJs(u"Application.startMacroRecord();"_s);
    // The keys put two statements into the new recording before the undo, so a wrong cut would
    // remove one of them.
    Key(view, Qt::Key_End);
    Key(view, Qt::Key_Home);
    CEditorUndoCommands(*view).Undo(); // the "y" of the first recording
    Key(view, Qt::Key_End);
    // Undo did remove "y" from the text; only the recording must stay whole.
    EXPECT_EQ(Text(document), u"abc\n"_s);
    // The same statement is expected before and after Home. The last line feed in the comparison
    // comes from log.
    const QString end = u"\tKeyPress(0x23,false,false); // End\n"_s;
    EXPECT_EQ(RunJs(u"log(Application.endMacroRecord().key);"_s),
        end + u"\tKeyPress(0x24,false,false); // Home\n"_s + end + u"\n"_s);
}

TEST_F(MacroRecording, MembersCalledFromAWorkerThreadRunWhereTheEditorRecords)
{
    DispatchRef<CXApplication> application(new CXApplication);
    // Set as the worker's last step and atomic, so once the main thread sees it, the plain
    // variables written before it are complete.
    std::atomic<bool> finished { false };
    bool started = false, again = true, recording = false;
    Variant ended;
    // The calls come from a thread that does not own the editor or the indicator, as those of a
    // script on a worker thread do.
    std::thread script([&] {
        started = application->StartMacroRecord();
        again = application->StartMacroRecord();
        application->InsertMacroCode(u"\tEditCopy();\n"_s);
        recording = application->InMacroRecord();
        ended = application->EndMacroRecord();
        finished = true;
    });
    // The main thread keeps handling messages while the worker makes its calls; joining at once
    // would stop it from serving them. The wait ends after ten seconds at the latest.
    MessageHub::WaitPumping([&] { return finished.load(); }, WaitTime(10000));
    script.join();
    EXPECT_TRUE(started);
    // The rule of one recording at a time holds across threads as well.
    EXPECT_FALSE(again);
    EXPECT_TRUE(recording);
    auto* pair = VariantToObjectOf<CXAssociation>(ended, CXAssociation::classCXAssociation);
    ASSERT_NE(pair, nullptr);
    // Read straight from the pair and not through log, so there is no extra line feed.
    EXPECT_EQ(pair->KeyText(), u"\tEditCopy();\n"_s);
    EXPECT_EQ(CMacroRecorder::Active(), nullptr);
    EXPECT_FALSE(RecPaneOn());
}

// Callers may bind to members by number, so the numbers are checked along with the names.
TEST(CXApplicationMacros, MembersKeepTheirDocumentedNumbers)
{
    DispatchRef<CXApplication> application(new CXApplication);
    const MemberTable& table = application->DispatchMembers();
    // The order matters: the numbers count up along this list, from 97 for insertMacroLibraryCode
    // to 105 for createRecordMacroContext.
    const char16_t* names[] = { u"insertMacroLibraryCode", u"insertMacroCode", u"pauseResumeMacroRecord",
        u"startMacroRecord", u"endMacroRecord", u"doNotRecordDoCommand", u"inMacroRecord",
        u"macroRecordPaused", u"createRecordMacroContext" };
    DispId id = 97;
    for (const char16_t* name : names) {
        const auto* member = table.Find(QStringView(name));
        // Ends the test at an unknown name, because the next line reads through the pointer.
        ASSERT_NE(member, nullptr) << QString::fromUtf16(name).toStdString();
        EXPECT_EQ(member->id, id++) << QString::fromUtf16(name).toStdString();
    }
}

TEST_F(MacroRecording, ACommandScriptThatAsksNotToBeRecordedIsLeftOut)
{
    const QString path = PathOf(u"Quiet Tool.script"_s);
    testsupport::WriteFile(path, "!!script\nfunction DoCommand(id, data) { }\n!!/script\n");
    RunJs(u"Application.startMacroRecord();"_s);
    // Recorded, as the script has not yet asked to be left out.
    EXPECT_TRUE(RunDoCommand(path, 2));
    // The path becomes a quoted script literal, so its special characters reach the member
    // unchanged.
    RunJs(u"Application.doNotRecordDoCommand(%1);"_s.arg(ScriptStringLiteral(path)));
    // The command still runs and returns true; only its recording is suppressed.
    EXPECT_TRUE(RunDoCommand(path, 3));
    const QString script = RunJs(u"log(Application.endMacroRecord().key);"_s);
    // The list of left-out paths outlives the recording and would otherwise affect later tests.
    ClearDoNotRecordPaths();
    EXPECT_EQ(script.count(u"RunDoCommand("_s), 1) << script.toStdString();
    // The one recorded call is that with id 2, made before the request. The request does not
    // remove it afterwards.
    EXPECT_TRUE(script.contains(u", 2);\n"_s)) << script.toStdString();
}
