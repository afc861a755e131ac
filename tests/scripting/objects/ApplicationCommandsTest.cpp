// The Application members that reach commands and keys, against a real main
// window and real editors: scripts send menu commands to an editor or the
// main window, bind keys to command scripts and press them on the editor,
// read hot keys back, and register smart-key handlers that run when their
// text is typed in an editor of their kind.

#include "EditorObjectsFixture.h"
#include "base/HelperPreferences.h"
#include "controls/PropertyControls.h"
#include "documents/DocumentSettings.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FileLock.h"
#include "documents/SourceDoc.h"
#include "editor/EditorCommandIds.h"
#include "editor/TypedChars.h"
#include "mainframe/MainFrame.h"
#include "mainframe/ScriptCommands.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/application/Command.h"
#include "scripting/objects/links/ScriptUiLink.h"
#include "scripting/ui/ChooseOptionsDialog.h"
#include "scripting/ui/ScriptUi.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"
#include "stores/PreferenceMaps.h"
#include "support/WaitAssertions.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

class ApplicationCommands : public EditorObjects {
protected:
    QString RunJs(const QString& body) { return Run(u"JScript"_s, JScript(body)); }
    QString Output() const { return m_frame->OutputPanel()->Sink()->GetEdit()->Text(); }
    // A command script whose DoCommand logs the text.
    QString CommandScript(const QString& name, const QString& text)
    {
        const QString path = PathOf(name);
        testsupport::WriteFile(path,
            (u"!!script\n"_s + JScript(u"function DoCommand(id, data) { log(\"%1\"); }\n"_s.arg(text))
                + u"!!/script\n"_s)
                .toUtf8());
        return path;
    }
    // A text editor and a Java editor on files of the name with the two extensions.
    std::pair<CSourceEdit*, CSourceEdit*> OpenTextAndJava(const QString& name, const QByteArray& text)
    {
        return { ViewOf(OpenFile(name + u".txt"_s, text)), ViewOf(OpenFile(name + u".java"_s, text)) };
    }
    static QString Quoted(const QString& path) { return u"\""_s + path + u"\""_s; }
    static QString Text(const CSourceDoc& document)
    {
        QStringList lines;
        for (int line = 0; line < document.TextModel().LineCount(); ++line)
            lines << document.TextModel().GetLine(line)->Text();
        return lines.join(u'\n');
    }
};

} // namespace

// Indent and Undo reach the editor the script names, in JScript and in
// VBScript; without an editor the main window gives the command to the
// active view. A command whose item would be greyed does not run, and an
// id nobody knows does nothing.
TEST_F(ApplicationCommands, SendCommandRunsEditorCommandsOnTheNamedEditorOrTheActiveView)
{
    CSourceDoc* document = OpenFile(u"indent.txt"_s, "one\ntwo\nthree");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    const QString original = Text(*document);

    view->SelectRange(CTextPos(0, 0), CTextPos(1, 0));
    RunJs(uR"js(Application.sendCommand(getActiveEditor(), 32840);)js"_s); // Indent
    EXPECT_EQ(Text(*document), u"\tone\n\ttwo\nthree"_s);
    Run(u"VBScript"_s, VBScript(u"Application.sendCommand getActiveEditor(), 57643\n"_s)); // Undo
    EXPECT_EQ(Text(*document), original);
    // No target: the main window, which asks the active view first.
    view->SelectRange(CTextPos(1, 0), CTextPos(1, 3));
    RunJs(uR"js(Application.sendCommand(null, 32840);)js"_s);
    EXPECT_EQ(Text(*document), u"one\n\ttwo\nthree"_s);

    // Indent is greyed for a selection that starts inside a line.
    view->SelectRange(CTextPos(0, 1), CTextPos(1, 0));
    RunJs(uR"js(Application.sendCommand(getActiveEditor(), 32840);)js"_s);
    RunJs(uR"js(Application.sendCommand(0, 32840);)js"_s);
    EXPECT_EQ(Text(*document), u"one\n\ttwo\nthree"_s);
    const QString log = RunJs(uR"js(
log(attempt(function() { return Application.sendCommand(getActiveEditor(), 1); }));
log(attempt(function() { return Application.sendCommand(null, 65000); }));
log(attempt(function() { return Application.sendCommand(null, -7, true); }));
)js"_s);
    EXPECT_EQ(log, u"undefined\nundefined\nundefined\n"_s);
    MessageHub::PumpPending();
    EXPECT_EQ(Text(*document), u"one\n\ttwo\nthree"_s);
}

// A command sent to an editor reaches the editor's own commands, those of
// the Edit, Search and Tools menus that act on the text as much as its
// document's and its window's: each id the editor answers, and Spell Check
// opens the Spelling dialog over it.
TEST_F(ApplicationCommands, SendCommandReachesEveryCommandOfTheEditor)
{
    CSourceDoc* document = OpenFile(u"spelled.txt"_s, "Thsi line is mispeled\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    const int editorCommands[] = {
        57636, 57641, 40066, 40067, 40215, 40216, 40068, // find, replace, go to
        32840, 32841, 32900, 338, 347, 40228, // indentation and smart keys
        40265, 40267, 40254, 40259, 40258, 40257, 40256, 40262, 40263, 40255, 40264, // folding, debugger
        40405, 40411, 40410, // HTML paste
        57632, 57634, 57635, 57637, 57640, 57642, 57643, 57644, // edit
        40316, 40180, 40353, // new window, help, spell check
        57602, 40342, 40343, 40344, 40345, 40346, 40367, 40416, // the window's
        57603, 57604, 57611, 40289, 40339, 40340, 40341, 346, // the document's
    };
    for (const int id : editorCommands)
        EXPECT_TRUE(view->UpdateCommand(id).has_value()) << id << " is the editor's";

    QStringList shown;
    QTimer::singleShot(0, view, [&shown] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            shown << QString::fromLatin1(dialog->metaObject()->className());
            dialog->close();
        }
    });
    RunJs(uR"js(Application.sendCommand(getActiveEditor(), 40353);)js"_s);
    EXPECT_EQ(shown, QStringList({ u"CSpellingDialog"_s }));
}

// A posted command waits for the script to finish and then runs; an editor
// whose window has closed passes its command on to the main window.
TEST_F(ApplicationCommands, PostedCommandsRunLaterAndAClosedEditorLeavesItToTheMainWindow)
{
    CSourceDoc* document = OpenFile(u"posted.txt"_s, "alpha\nbeta");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    view->SelectRange(CTextPos(0, 0), CTextPos(0, 5));
    const QString log = RunJs(uR"js(
var e = getActiveEditor();
Application.sendCommand(e, 32840, true);
log(e.getLineLength(0));
)js"_s);
    EXPECT_EQ(log, u"5\n"_s);
    MessageHub::PumpPending();
    EXPECT_EQ(Text(*document), u"\talpha\nbeta"_s);

    // The script keeps the object of an editor that it closes; Output Panel
    // is a command of the main window alone.
    ASSERT_NE(ViewOf(OpenFile(u"second.txt"_s, "gamma")), nullptr);
    RunJs(uR"js(var e = getActiveEditor(); setGlobal("kept", e); e.close(false);)js"_s);
    const bool shown = m_frame->OutputPanel()->isVisible();
    RunJs(uR"js(Application.sendCommand(getGlobal("kept"), 40003); setGlobal("kept", null);)js"_s);
    EXPECT_NE(m_frame->OutputPanel()->isVisible(), shown);
    EXPECT_EQ(Text(*document), u"\talpha\nbeta"_s);
}

// A key bound for the main window runs its script wherever it is pressed; a
// key bound for a kind runs only in editors of that kind and comes before
// the main window's binding of the same key.
TEST_F(ApplicationCommands, RegisteredAcceleratorsRunTheirScriptsWhenTheKeyIsPressedOnTheEditor)
{
    const auto [textView, javaView] = OpenTextAndJava(u"Keys"_s, "text");
    ASSERT_NE(textView, nullptr);
    ASSERT_NE(javaView, nullptr);
    const QString mainScript = CommandScript(u"MainKey.script"_s, u"main key"_s);
    const QString kindScript = CommandScript(u"KindKey.script"_s, u"text kind key"_s);
    // The path may leave out ".script".
    const QString log
        = RunJs(u"log(Application.registerAccelerator(\"Ctrl+Shift+K\", %1));\n"
                u"log(Application.registerAccelerator(\"Ctrl+Shift+K\", %2, \".txt\"));\n"_s.arg(
                    Quoted(mainScript.chopped(7)), Quoted(kindScript)));
    EXPECT_EQ(log, u"true\ntrue\n"_s);

    QTest::keyClick(javaView, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(TakeLog(), u"main key\n"_s);
    QTest::keyClick(textView, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(TakeLog(), u"text kind key\n"_s);
    EXPECT_EQ(Text(*textView->Document()), u"text"_s); // the key went no further

    // Binding the same script again moves its key; the old key is free.
    EXPECT_EQ(RunJs(u"log(Application.registerAccelerator(\"Alt+F7\", %1));"_s.arg(Quoted(mainScript))),
        u"true\n"_s);
    QTest::keyClick(javaView, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(TakeLog(), QString());
    QTest::keyClick(javaView, Qt::Key_F7, Qt::AltModifier);
    EXPECT_EQ(TakeLog(), u"main key\n"_s);
    CXCommand* command = m_frame->ScriptCommands().FindCommand(mainScript);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetAccelerator(), u"Alt+F7"_s);
}

// Wildcards, missing or unusable scripts, texts that name no key and kinds
// that do not exist are refused, and a refused call leaves the binding it
// would have changed as it was.
TEST_F(ApplicationCommands, RegisterAcceleratorRefusesBadInputAndKeepsTheOldBinding)
{
    const QString script = CommandScript(u"Keep.script"_s, u"kept"_s);
    const QString plain = PathOf(u"plain.txt"_s);
    testsupport::WriteFile(plain, "not a script\n");
    const QString log = RunJs(uR"js(
var s = %1;
log(Application.registerAccelerator("Ctrl+Alt+J", s));
log(Application.registerAccelerator("Ctrl+Alt+J", s, "*.html"));
log(Application.registerAccelerator("Ctrl+Alt+J", %2));
log(Application.registerAccelerator("Ctrl+Alt+J", ""));
log(Application.registerAccelerator("Ctrl+Alt+J", "-" + s));
log(Application.registerAccelerator("Ctrl+Alt+J", %3));
log(Application.registerAccelerator("Ctrl+Banana", s));
log(Application.registerAccelerator("Ctrl+Alt+J", s, ".nosuchkind"));
log(Application.registerAccelerator("Ctrl+Alt+J", %4, ".main", true));
)js"_s.arg(Quoted(script), Quoted(PathOf(u"missing.script"_s)), Quoted(m_dir.path()), Quoted(plain)));
    EXPECT_EQ(log, u"true\nfalse\nfalse\nfalse\nfalse\nfalse\nfalse\nfalse\ntrue\n"_s);
    EXPECT_TRUE(Output().contains(
        u"Application.registerAccelerator() does not accept a wildcard filter parameter."_s));
    EXPECT_TRUE(Output().contains(
        u"Error: accelerator \"Ctrl+Banana\" is not valid in call to registerAccelerator"_s));

    CXCommand* command = m_frame->ScriptCommands().FindCommand(script);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetAccelerator(), u"Ctrl+Alt+J"_s);
    // A file that is not a ".script" never runs on a worker thread.
    CXCommand* other = m_frame->ScriptCommands().FindCommand(plain);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->GetRunAsync());
}

// getHotkey answers the key of a tool's hot key by the tool's script path;
// getHotkeyList lists every main-window command with a script and a key, in
// the order of the table, as (key, path) associations.
TEST_F(ApplicationCommands, HotKeysAreAnsweredByNameAndListedWithTheirScripts)
{
    const QString tool = CommandScript(u"Tool.script"_s, u"tool"_s);
    const QString bound = CommandScript(u"Bound.script"_s, u"bound"_s);
    const QString unbound = CommandScript(u"Unbound.script"_s, u"unbound"_s);
    DispatchRef<CXCommand> hotKey(new CXCommand(tool + u":hotkey"_s, tool));
    ASSERT_TRUE(hotKey->SetAccelerator(u"Ctrl+Alt+H"_s));
    hotKey->SetHotKey(true);
    ASSERT_TRUE(m_frame->ScriptCommands().RegisterScriptCommand(hotKey));
    DispatchRef<CXCommand> withoutKey(new CXCommand(unbound, unbound));
    ASSERT_TRUE(m_frame->ScriptCommands().RegisterScriptCommand(withoutKey));

    const QString log = RunJs(uR"js(
log("[" + Application.getHotkey(%1) + "] [" + Application.getHotkey("nothing") + "] ["
    + Application.getHotkey(%2) + "]");
Application.registerAccelerator("Shift+F9", %2);
var list = Application.getHotkeyList();
log(list.count);
for (var i = 0; i < list.count; ++i)
    log(list.item(i).key + " = " + list.item(i).value);
)js"_s.arg(Quoted(tool), Quoted(bound)));
    EXPECT_EQ(log, u"[Ctrl+Alt+H] [] []\n2\nCtrl+Alt+H = %1\nShift+F9 = %2\n"_s.arg(tool, bound));
}

// A handler registered for a file type runs when its text is typed in an
// editor of that kind, and consumes the key when it answers true; "*"
// reaches every kind; a switch the user stored for the kind overrides the
// script's; a negative delay counts as none.
TEST_F(ApplicationCommands, SmartKeyHandlersRunWhenTheirTextIsTypedInTheirKind)
{
    const auto [textView, javaView] = OpenTextAndJava(u"Smart"_s, "");
    ASSERT_NE(textView, nullptr);
    ASSERT_NE(javaView, nullptr);
    const QString handler = PathOf(u"Tools/SmartKeys/OnHash.script"_s);
    testsupport::WriteFile(handler,
        (u"!!script\n"_s
            + JScript(
                u"function OnEvent(editor, line, key) { log(\"handler [\" + line + \"] [\" + key + \"] \" + "
                u"editor.getDocumentTemplate().getFileType()); return true; }\n"_s)
            + u"!!/script\n"_s)
            .toUtf8());
    {
        const std::shared_ptr<CMapFile> states = GetMapFile(false, u"SmartKeysActiveState.map"_s, true);
        ASSERT_TRUE(states);
        states->SetBool(u"java@@ "_s, false);
    }
    const QString log = RunJs(uR"js(
var h = %1;
log(Application.registerSmartKeyHandler(".txt", "#", h, "Hash", true, -5));
log(Application.registerSmartKeyHandler("*", "@@ ", h, "At at"));
)js"_s.arg(Quoted(handler)));
    EXPECT_EQ(log, u"true\ntrue\n"_s);
    CEditorMultiDocTemplate* textKind = textView->EditorTemplate();
    ASSERT_NE(textKind->FindKeyHandler(u"#"_s), nullptr);
    EXPECT_EQ(textKind->FindKeyHandler(u"#"_s)->delay, 0);
    EXPECT_EQ(javaView->EditorTemplate()->FindKeyHandler(u"#"_s), nullptr);

    QTest::keyClicks(textView, u"a#"_s);
    EXPECT_EQ(TakeLog(), u"handler [a] [#] txt\n"_s);
    EXPECT_EQ(Text(*textView->Document()), u"a"_s); // the handler took the key
    QTest::keyClicks(javaView, u"a#"_s);
    EXPECT_EQ(TakeLog(), QString());
    EXPECT_EQ(Text(*javaView->Document()), u"a#"_s);

    // "@@ " is offered as the run of signs before the caret with the typed blank.
    QTest::keyClicks(textView, u" @@ "_s);
    EXPECT_EQ(TakeLog(), u"handler [a @@] [@@ ] txt\n"_s);
    QTest::keyClicks(javaView, u" @@ "_s); // switched off for Java by the stored state
    EXPECT_EQ(TakeLog(), QString());
}

// A missing or unusable handler script is reported and nothing is
// registered; a file type no kind answers to is refused.
TEST_F(ApplicationCommands, RegisterSmartKeyHandlerRefusesMissingScriptsAndUnknownKinds)
{
    const QString handler = PathOf(u"handler.script"_s);
    testsupport::WriteFile(handler, "!!script\nfunction OnEvent(e, l, k) { return false; }\n!!/script\n");
    const QString missing = PathOf(u"nowhere/handler.script"_s);
    const QString log = RunJs(uR"js(
log(Application.registerSmartKeyHandler(".txt", "~", %1, "Missing"));
log(Application.registerSmartKeyHandler(".txt", "~", %2, "Folder"));
log(Application.registerSmartKeyHandler(".nosuchkind", "~", %3, "Unknown"));
log(Application.registerSmartKeyHandler(".txt", "~", %3, "Known", false, "soon"));
)js"_s.arg(Quoted(missing), Quoted(m_dir.path()), Quoted(handler)));
    EXPECT_EQ(log, u"false\nfalse\nfalse\ntrue\n"_s);
    for (const QString& path : { missing, m_dir.path() })
        EXPECT_TRUE(Output().contains(
            u"Error: script path \"%1\" is not valid in call to registerOnKeyHandler"_s.arg(path)));
    CMultiDocTemplate* found = m_manager->FindDocTemplate(u".txt"_s);
    auto* text = dynamic_cast<CEditorMultiDocTemplate*>(found);
    ASSERT_NE(text, nullptr);
    const CKeyHandler* entry = text->FindKeyHandler(u"~"_s);
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(entry->enabled);
    EXPECT_EQ(entry->delay, 0);
    EXPECT_EQ(entry->keyText, u"Known"_s);
}

// Smart Keys... in an editor tells the preferences script the editor's
// kind; from the main window without an editor it passes nothing. The
// command is greyed while smart keys are switched off.
TEST_F(ApplicationCommands, SmartKeysCommandRunsThePreferencesScriptWithTheEditorsKind)
{
    testsupport::WriteFile(PathOf(u"Tools/EventHandlers/Preferences/onSmartKeys.script"_s),
        (u"!!script\n"_s + JScript(u"function OnNotify(kind) { log(\"smart keys [\" + kind + \"]\"); }\n"_s)
            + u"!!/script\n"_s)
            .toUtf8());
    m_frame->Router().Execute(editorcmd::SmartKeys);
    EXPECT_EQ(TakeLog(), u"smart keys []\n"_s);

    CSourceEdit* view = ViewOf(OpenFile(u"page.html"_s, "<p>\n"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(
        RunJs(uR"js(Application.sendCommand(getActiveEditor(), 40228);)js"_s), u"smart keys [.html]\n"_s);
    m_frame->Router().Execute(editorcmd::SmartKeys);
    EXPECT_EQ(TakeLog(), u"smart keys [.html]\n"_s);

    SetNamedPreference(u"Smart Keys Active"_s, false);
    EXPECT_EQ(RunJs(uR"js(Application.sendCommand(getActiveEditor(), 40228);)js"_s), QString());
    m_frame->Router().Execute(editorcmd::SmartKeys);
    EXPECT_EQ(TakeLog(), QString());
    SetNamedPreference(u"Smart Keys Active"_s, true);
}

// The shipped Smart Keys dialog lists the keys the Java editor registered
// itself, Ctrl+Space written as the user reads it (the rows, then the
// dialog's texts, are what the user saw); unticking one there
// switches it off in the kind and stores the switch for the next start, and
// ticking it again switches it back on.
TEST_F(ApplicationCommands, TheShippedSmartKeysDialogSwitchesTheJavaEditorsOwnKeys)
{
    // The script's list dialog belongs to the script-built user interface.
    struct UiMembers {
        IScriptUiMembers* previous = SetScriptUiMembers(nullptr);
        ~UiMembers() { SetScriptUiMembers(previous); }
    } uiMembers;
    SetScriptUiMembers(uiMembers.previous);
    RegisterScriptUi();
    CopyShippedScripts(u"EventHandlers/Preferences/onSmartKeys.script"_s);
    CSourceEdit* view = ViewOf(OpenFile(u"Keys.java"_s, "class Keys { }\n"));
    ASSERT_NE(view, nullptr);
    CEditorMultiDocTemplate* kind = view->EditorTemplate();
    ASSERT_NE(kind->FindKeyHandler(u"."_s), nullptr);
    const auto switchDot = [this](bool on) {
        QStringList rows;
        QTimer::singleShot(0, [&rows, on] {
            auto* dialog = dynamic_cast<CChooseOptionsDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            CNotifyCheckListBox& list = *dialog->List();
            for (int row = 0; row < list.count(); ++row)
                rows << list.item(row)->text();
            const int dot = rows.indexOf(u"Java member completion  (.)"_s);
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                rows << label->text();
            ASSERT_GE(dot, 0);
            EXPECT_NE(list.IsChecked(dot), on);
            list.SetChecked(dot, on);
            dialog->accept();
        });
        m_frame->Router().Execute(editorcmd::SmartKeys);
        return rows;
    };

    const QStringList rows = switchDot(false);
    EXPECT_TRUE(rows.contains(u"Active smart keys for Java files:"_s)) << rows.join(u" | ").toStdString();
    EXPECT_TRUE(rows.contains(u"Java member list  (Ctrl+Space)"_s)) << rows.join(u" | ").toStdString();
    EXPECT_TRUE(rows.contains(u"Java class name completion  (new )"_s)) << rows.join(u" | ").toStdString();
    EXPECT_FALSE(kind->FindKeyHandler(u"."_s)->enabled);
    EXPECT_TRUE(kind->FindKeyHandler(TypedChar::ModifiedKeyText(u' ', false, true))->enabled);
    {
        const std::shared_ptr<CMapFile> states = GetMapFile(false, u"SmartKeysActiveState.map"_s, false);
        ASSERT_TRUE(states);
        EXPECT_EQ(states->LookupBool(u"java."_s), false);
    }
    switchDot(true);
    EXPECT_TRUE(kind->FindKeyHandler(u"."_s)->enabled);
    EXPECT_EQ(GetMapFile(false, u"SmartKeysActiveState.map"_s, false)->LookupBool(u"java."_s), true);
    CPreferenceMaps::Free();
}

// backupAll copies the changed documents into a folder it makes when
// missing, tries again for a copy it could not write, and reports a path
// that cannot be a folder; autoSave saves every
// changed document once start-up is complete.
TEST_F(ApplicationCommands, BackupAllAndAutoSaveReachEveryChangedDocument)
{
    CSourceDoc* document = OpenFile(u"notes.txt"_s, "first");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    view->SetCaret(0, 5, CaretScroll::Keep);
    QTest::keyClicks(view, u" draft"_s);
    ASSERT_TRUE(document->IsModified());
    const QString backup = PathOf(u"backups/today"_s);
    const QString blocker = PathOf(u"blocker"_s);
    testsupport::WriteFile(blocker, "a file, not a folder\n");
    const QString relative = PathOf(u"notes_txt.bak"_s).remove(0, 1);
    const QString copy = backup + u'/' + relative;
    // A copy that cannot be written leaves the changes waiting for the next backup.
    const QString inTheWay = backup + u'/' + relative.section(u'/', 0, 0);
    testsupport::WriteFile(inTheWay, "in the way\n");
    RunJs(u"Application.backupAll(%1);"_s.arg(Quoted(backup)));
    ASSERT_FALSE(QFileInfo::exists(copy));
    ASSERT_TRUE(QFile::remove(inTheWay));
    RunJs(u"Application.backupAll(%1); Application.backupAll(%2);"_s.arg(
        Quoted(backup), Quoted(blocker + u"/sub"_s)));
    EXPECT_EQ(testsupport::ReadFile(copy), "first draft");
    EXPECT_TRUE(Output().contains(
        u"Error: to Folder path \"%1/sub\" is not valid in call to backupAll"_s.arg(blocker)));
    EXPECT_EQ(testsupport::ReadFile(PathOf(u"notes.txt"_s)), "first");

    // Not before start-up is complete.
    const bool complete = IsApplicationStartupComplete();
    SetStartupComplete(false);
    RunJs(u"Application.autoSave();"_s);
    EXPECT_EQ(testsupport::ReadFile(PathOf(u"notes.txt"_s)), "first");
    SetStartupComplete(true);
    RunJs(u"Application.autoSave();"_s);
    EXPECT_EQ(testsupport::ReadFile(PathOf(u"notes.txt"_s)), "first draft");
    SetStartupComplete(complete);
}

// With "Lock open files" on, releaseFileLocks lets another program take the
// open files and acquireFileLocks holds them again.
TEST_F(ApplicationCommands, FileLocksAreReleasedAndTakenAgain)
{
    const bool locking = DocumentSettings().lockOpenFiles;
    DocumentSettings().lockOpenFiles = true;
    CSourceDoc* document = OpenFile(u"locked.txt"_s, "text");
    ASSERT_NE(document, nullptr);
    const QString path = PathOf(u"locked.txt"_s);
    EXPECT_FALSE(CFileLock::CanOpenExclusively(path));
    RunJs(u"Application.releaseFileLocks();"_s);
    EXPECT_TRUE(CFileLock::CanOpenExclusively(path));
    RunJs(u"Application.acquireFileLocks();"_s);
    EXPECT_FALSE(CFileLock::CanOpenExclusively(path));
    DocumentSettings().lockOpenFiles = locking;
}

// Without the document index's info tab there is no place for help: the
// call answers false.
TEST_F(ApplicationCommands, ShowHelpAnswersFalseWithoutAHelpPlace)
{
    EXPECT_EQ(RunJs(uR"js(log(Application.showHelp("topic", "word"));)js"_s), u"false\n"_s);
}

// A key bound to a command that runs on a worker thread: its script's
// sendCommand reaches the editor on the user-interface thread.
TEST_F(ApplicationCommands, AnAsynchronousCommandSendsItsCommandAcrossThreads)
{
    CSourceDoc* document = OpenFile(u"worker.txt"_s, "one\ntwo");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    const QString script = PathOf(u"IndentFromWorker.script"_s);
    testsupport::WriteFile(script,
        "!!script\nfunction DoCommand(id, data) { Application.sendCommand(getActiveEditor(), 32840); "
        "}\n!!/script\n");
    EXPECT_EQ(RunJs(u"log(Application.registerAccelerator(\"Ctrl+Alt+I\", %1, \".main\", true));"_s.arg(
                  Quoted(script))),
        u"true\n"_s);
    CXCommand* command = m_frame->ScriptCommands().FindCommand(script);
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->GetRunAsync());
    view->SelectRange(CTextPos(0, 0), CTextPos(0, 3));
    QTest::keyClick(view, Qt::Key_I, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ_WITHIN(Text(*document), u"\tone\ntwo"_s, 10000);
}
