/*
 * Exercises the commands that scripts add to the main window: how they get ids, keys and menu
 * items, how they run, and how hot keys are stored on disk. Tests of running, menus and window
 * messages go through the frame of ScriptCommandFixture and compare what a script printed to the
 * script host's output list. Tests of the hot key file fill a separate CMainScriptCommands, which
 * keeps the window's own commands out of the ids and bytes compared. HotKeyFileBytes builds those
 * bytes without the loader or saver, so a mistake shared by both still shows. Posted calls and
 * worker scripts must be waited for before their output is read.
 */
#include "FrameTestSupport.h"
#include "base/DocumentRequestRecords.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptCallRecords.h"
#include "documents/SlateFrame.h"
#include "mainframe/CommandIds.h"
#include "mainframe/HotKeyFile.h"
#include "mainframe/MenuModel.h"
#include "mainframe/ScriptCommands.h"
#include "mainframe/WindowPlacement.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "platform/MessageHub.h"
#include "scripting/objects/application/Command.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

using CommandRef = platform::DispatchRef<CXCommand>;

// Builds a command whose prompt and tip are derived from its name. The path may stay empty for
// tests that look at tables and keys and run no script.
CommandRef MakeCommand(const QString& name, const QString& path = {}, const QString& accelerator = {})
{
    CommandRef command(new CXCommand(name, path, u"prompt of "_s + name, u"tip of "_s + name));
    if (!accelerator.isEmpty()) {
        // An expectation and not an assertion, because GoogleTest's ASSERT macros return void and
        // cannot stand in a function that returns a value.
        EXPECT_TRUE(command->SetAccelerator(accelerator)) << accelerator.toStdString();
    }
    return command;
}

// "Hotkeys.bin" written byte by byte from the file's layout, apart from the
// program's archive code: version, then records of two length-prefixed
// strings and three 32-bit numbers.
class HotKeyFileBytes {
public:
    // The version number comes first, so an object without records already holds the four bytes 01
    // 00 00 00.
    HotKeyFileBytes() { Int(1); }
    // Appends one record and returns the object, so that records can be chained in file order. The
    // numbers are written as given and are not checked against the accelerator text, so a caller
    // must keep the two in step.
    HotKeyFileBytes& Record(
        const QByteArray& path, const QByteArray& accelerator, int modifiers, int key, int async)
    {
        String(path);
        String(accelerator);
        Int(modifiers);
        Int(key);
        Int(async);
        return *this;
    }
    // The list ends with a record that is empty throughout: two zero length bytes and twelve zero
    // bytes, 14 in all. It must be the last call of a chain.
    HotKeyFileBytes& End() { return Record({}, {}, 0, 0, 0); }
    // Grows with each record. Tests also copy, cut and patch it to make damaged files.
    QByteArray bytes;

private:
    // Writes the lowest byte first whatever the machine's own byte order, so 0x76 becomes 76 00 00
    // 00. The cast to unsigned keeps the shifts well defined for negative values.
    void Int(qint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes += char((quint32(value) >> (8 * i)) & 0xFF);
    }
    // Writes a length prefix and then the raw bytes, with no terminator. The length counts bytes
    // and not characters, which matters for paths converted to UTF-8.
    void String(const QByteArray& text)
    {
        if (text.size() < 255) {
            bytes += char(text.size());
        } else {
            // A first byte of 0xFF announces a 16-bit length, low byte first, so a text of exactly
            // 255 bytes needs this form too. A length of 300 is written as FF 2C 01.
            bytes += char(0xFF);
            bytes += char(text.size() & 0xFF);
            bytes += char((text.size() >> 8) & 0xFF);
        }
        bytes += text;
    }
};

// A main window together with a script host whose folder is "Tools" in the test's own directory.
class ScriptCommandFixture : public MainFrameFixture {
protected:
    // The base class is built first, so its directory exists by the time the host is given a path
    // in it. On the way out the order turns round: the host goes before the base class's frame and
    // directory.
    ScriptCommandFixture()
        : m_host(m_dir.filePath(u"Tools"_s))
    {
        m_frame->ActivateFrame(CWindowPlacement::SW_SHOWNORMAL);
    }

    // The name may contain subfolders, as in "EventHandlers/Text/onActivate.script". The full path
    // returned is what commands and hot key records carry, so tests should reuse it and not build
    // the path a second time.
    QString WriteScript(const QString& name, const QByteArray& text)
    {
        const QString path = m_dir.filePath(u"Tools/"_s + name);
        testsupport::WriteFile(path, text);
        return path;
    }

    CMainScriptCommands& Commands() { return m_frame->ScriptCommands(); }

    ScriptHostScope m_host;
};

} // namespace

// Two commands without an id are numbered in order of registration, while one that brings its own
// id keeps it and takes no number from that sequence.
TEST_F(ScriptCommandFixture, RegistrationGivesIdsFrom20000AndKeepsGivenIds)
{
    const CommandRef first = MakeCommand(u"a"_s);
    const CommandRef second = MakeCommand(u"b"_s);
    const CommandRef given = MakeCommand(u"c"_s);
    given->SetCommandId(21500);
    ASSERT_TRUE(Commands().RegisterScriptCommand(first));
    ASSERT_TRUE(Commands().RegisterScriptCommand(second));
    ASSERT_TRUE(Commands().RegisterScriptCommand(given));
    EXPECT_EQ(first->CommandId(), 20000);
    EXPECT_EQ(second->CommandId(), 20001);
    EXPECT_EQ(given->CommandId(), 21500);
    EXPECT_EQ(Commands().FindCommandById(21500), given.get());
    // A second command under a name replaces the first in the name table only.
    const CommandRef again = MakeCommand(u"a"_s);
    Commands().RegisterScriptCommand(again);
    EXPECT_EQ(Commands().FindCommand(u"a"_s), again.get());
    EXPECT_EQ(Commands().FindCommandById(20000), first.get());
    EXPECT_EQ(Commands().FindCommand(u"A"_s), nullptr) << "names compare with case";
}

// Uses up the automatic ids and checks that the next registration fails without leaving a trace in
// the command or the name table.
TEST_F(ScriptCommandFixture, IdsPastTheMainWindowsRangeAreRefusedWithTheMessage)
{
    QStringList boxes;
    // Answers the message box in code and keeps its text, so that the test can show both that no
    // box came early and that exactly one came at the end.
    platform::ScopedMessageBoxAnswerer answerer([&](const QString& text, unsigned, const QString&) {
        boxes << text;
        return platform::IDOK;
    });
    const CommandRef last = MakeCommand(u"last"_s);
    // This id is set by hand, so it does not move the counter: the 5000 commands below still take
    // 20000 to 24999.
    last->SetCommandId(CMainScriptCommands::LastCommandId);
    Commands().RegisterScriptCommand(last);
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(Commands().RegisterScriptCommand(MakeCommand(u"n%1"_s.arg(i))));
    EXPECT_EQ(Commands().NextCommandId(), 25000);
    EXPECT_TRUE(boxes.isEmpty());
    const CommandRef refused = MakeCommand(u"one too many"_s);
    EXPECT_FALSE(Commands().RegisterScriptCommand(refused));
    // A refused command must keep id 0, as if it had never been offered.
    EXPECT_EQ(refused->CommandId(), 0);
    EXPECT_EQ(Commands().FindCommand(u"one too many"_s), nullptr);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.front().startsWith(u"ERROR 105: Too many commands"_s));
}

// Follows the key table through its states: empty without keys, marked stale by a registration,
// rebuilt by the next lookup, and marked stale again by a message.
TEST_F(ScriptCommandFixture, AcceleratorTableIsBuiltLazilyFromTheCommandsKeys)
{
    Commands().RegisterScriptCommand(MakeCommand(u"plain"_s));
    Commands().BuildAccelerators();
    EXPECT_TRUE(Commands().Accelerators().empty()) << "no command with a key: no table";
    EXPECT_EQ(Commands().TranslateKey({ 'K', platform::HotKeyControl }), 0);
    const CommandRef alt = MakeCommand(u"alt"_s, {}, u"Alt+F2"_s);
    const CommandRef both = MakeCommand(u"both"_s, {}, u"ctrl + shift + k"_s);
    const CommandRef twin = MakeCommand(u"twin"_s, {}, u"Shift+Ctrl+K"_s);
    for (const CommandRef& command : { alt, both, twin })
        Commands().RegisterScriptCommand(command);
    EXPECT_TRUE(Commands().AcceleratorsStale()) << "registration only marks the table";
    // The lookup itself rebuilds the stale table, which is why the flag is clear right after it.
    // The spelling of the texts does not matter: "ctrl + shift + k" and "Shift+Ctrl+K" are the
    // same key.
    EXPECT_EQ(
        Commands().TranslateKey({ 'K', platform::HotKeyControl | platform::HotKeyShift }), both->CommandId())
        << "of two commands with one key the first wins";
    EXPECT_FALSE(Commands().AcceleratorsStale());
    // Four commands are registered but "plain" has no key and gets no entry. The twin keeps its
    // entry although the lookup stops at the one before it.
    ASSERT_EQ(Commands().Accelerators().size(), 3u);
    // The flags are those of a Win32 accelerator table: 1 for a virtual key, 2 for no invert, 4
    // for Shift, 8 for Control and 16 for Alt, so 1 + 2 + 16 gives 19. Entries follow the order of
    // registration, which puts Alt+F2 first.
    EXPECT_EQ(Commands().Accelerators()[0].flags, 19) << "virtual key, no invert and Alt";
    EXPECT_EQ(Commands().Accelerators()[0].key, 0x71);
    EXPECT_EQ(Commands().Accelerators()[1].flags, 3 | 8 | 4);
    // The messages of scripts: the accelerator text of a ".main" command, and invalidation.
    QString text = u"kept"_s;
    // The messages carry the addresses of strings, so each text has to be a named variable that
    // lives through the call.
    const QString name = u"plain"_s;
    EXPECT_EQ(SendMainFrameMessage(
                  WM_IDE_GET_COMMAND_ACCELERATOR, platform::WParam(&name), platform::LParam(&text)),
        0);
    EXPECT_EQ(text, u"kept"_s) << "a command without a key leaves the caller's text alone";
    const QString altName = u"alt"_s;
    EXPECT_EQ(SendMainFrameMessage(
                  WM_IDE_GET_COMMAND_ACCELERATOR, platform::WParam(&altName), platform::LParam(&text)),
        1);
    EXPECT_EQ(text, u"Alt+F2"_s);
    // Spelled in capitals on purpose: the context name is matched without regard to case, unlike
    // command names.
    const QString context = u".MAIN"_s;
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_INVALIDATE_ACCELERATORS, platform::WParam(&context), 0), 1);
    EXPECT_TRUE(Commands().AcceleratorsStale());
}

// The same requests are sent for ".main" and for a context the window does not serve. The first
// gets the command's address or 1 back, the second gets 0, which tells the sender that nobody
// answered.
TEST_F(ScriptCommandFixture, LookupAndRegistrationMessagesServeTheMainContext)
{
    const QString main = u".main"_s;
    const QString other = u".nothing"_s;
    const CommandRef command = MakeCommand(u"c:\\tools\\x.script:1"_s);
    EXPECT_EQ(SendMainFrameMessage(
                  WM_IDE_REGISTER_COMMAND, platform::WParam(&main), platform::LParam(command.get())),
        1);
    EXPECT_EQ(SendMainFrameMessage(
                  WM_IDE_REGISTER_COMMAND, platform::WParam(&other), platform::LParam(command.get())),
        0);
    const QString name = command->Name();
    // The result is the command's address packed into a message result, so the comparison is one
    // of identity and not of equal names.
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_LOOKUP_COMMAND, platform::WParam(&main), platform::LParam(&name)),
        platform::MessageResult(command.get()));
    EXPECT_EQ(
        SendMainFrameMessage(WM_IDE_LOOKUP_COMMAND_BY_ID, platform::WParam(&main), command->CommandId()),
        platform::MessageResult(command.get()));
    EXPECT_EQ(
        SendMainFrameMessage(WM_IDE_LOOKUP_COMMAND, platform::WParam(&other), platform::LParam(&name)), 0);
    EXPECT_NE(SendMainFrameMessage(WM_IDE_GET_MENU, 0, platform::LParam(&main)), 0);
}

// Takes one command through each way of reaching it: the menu update, the menu item, the hot key,
// and the texts for prompt and tool tip.
TEST_F(ScriptCommandFixture, ACommandRunsFromItsMenuItemAndItsHotKeyAndUpdatesThroughItsScript)
{
    const QString path = WriteScript(u"Greet.script"_s,
        "!!script\n"
        "function DoCommand(id, data) { Host.output('run ' + id + ' ' + data); }\n"
        "function DoUpdate(cmdUI) { cmdUI.setCheck(1); cmdUI.setText('&Greet ' + cmdUI.cookie); }\n"
        "!!/script\n");
    // The command's data reaches the script twice: as the second argument of DoCommand and as
    // cmdUI.cookie in DoUpdate. That is where "world" in both expected texts comes from.
    const platform::Variant data(u"world"_s);
    const CommandRef command(new CXCommand(path + u":1"_s, path, u"Says hello"_s, u"Greets"_s, false, &data));
    command->SetAccelerator(u"Ctrl+Shift+G"_s);
    ASSERT_TRUE(Commands().RegisterScriptCommand(command));
    const int id = command->CommandId();
    // A script's menu item: an item with the command's id in a menu of the bar.
    QMenu* tools = m_frame->Menus().FindTopMenu({ u"&Tools" });
    QAction* item = m_frame->Menus().AddItem(tools, id, u"Greet"_s);
    // Starts from the opposite state, so that the enabled item below can be put down to the update
    // and not to how the item was made.
    item->setEnabled(false);
    // Emitting the signal runs the update as opening the menu would, without a popup that would
    // have to be closed again.
    emit tools->aboutToShow();
    EXPECT_TRUE(item->isEnabled()) << "the script checked it without deciding: enabled";
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(item->text(), u"&Greet world"_s);
    item->trigger();
    EXPECT_EQ(ScriptHostScope::Outputs(), QStringList { u"run %1 world"_s.arg(id) });
    // The hot key reaches the command from any window, before the window's own keys.
    auto* edit = new QLineEdit(m_frame.get());
    // The edit field takes the focus because it would handle typed keys itself; it is a child of
    // the frame, which deletes it.
    edit->show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ScriptHostScope::Outputs().size(), 2);
    EXPECT_TRUE(edit->text().isEmpty()) << "the key went no further";
    // The same letter without Shift must not match, since the modifiers are compared as a whole.
    // The output count therefore stays at 2.
    QTest::keyClick(edit, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(ScriptHostScope::Outputs().size(), 2) << "another key is the window's";
    // The prompt and tool tip come from the command.
    EXPECT_EQ(Commands().GetCommandPrompt(id), std::optional<QString>(u"Says hello"_s));
    EXPECT_EQ(Commands().GetCommandToolTip(id), std::optional<QString>(u"Greets"_s));
}

// Covers the cases in which no script runs, and how the result tells them apart: 0 means the
// command was not carried out here, 1 that it was dealt with.
TEST_F(ScriptCommandFixture, UnknownBuiltInAndToolbarCommandsFollowTheirRules)
{
    EXPECT_EQ(m_frame->RunScriptCommand(20123, 0, nullptr), 0) << "no such command";
    const CommandRef builtIn(new CXCommand(20124));
    Commands().RegisterScriptCommand(builtIn);
    EXPECT_EQ(m_frame->RunScriptCommand(20124, 0, nullptr), 0) << "a built-in id is the program's";
    const CommandRef missing = MakeCommand(u"missing"_s, m_dir.filePath(u"Tools/none.script"_s));
    // The flag is accepted because the path ends in ".script"; whether the file exists matters
    // when the command is run, and then the result is 0.
    missing->SetRunAsync(true);
    EXPECT_TRUE(missing->GetRunAsync());
    Commands().RegisterScriptCommand(missing);
    EXPECT_EQ(m_frame->RunScriptCommand(missing->CommandId(), 0, nullptr), 0)
        << "an asynchronous script that is not there";
    const CommandRef notScript = MakeCommand(u"page"_s, m_dir.filePath(u"Tools/page.js"_s));
    notScript->SetRunAsync(true);
    EXPECT_FALSE(notScript->GetRunAsync()) << "only .script paths run on a worker";
    // A toolbar button of a command is enabled without asking its script.
    Commands().RegisterScriptCommand(notScript);
    QAction button;
    platform::CmdUI ui(notScript->CommandId(), &button);
    button.setEnabled(false);
    // A code of -1 asks for the state of the command where 0 runs it. "page.js" is never written
    // in this test, so the result of 1 cannot come from a script.
    EXPECT_EQ(m_frame->RunScriptCommand(notScript->CommandId(), -1, &ui), 1);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(m_frame->RunScriptCommand(notScript->CommandId(), -1, nullptr), 1);
}

// The result of 1 says that the script was started, not that it finished, so the output is awaited
// for up to ten seconds before it is compared.
TEST_F(ScriptCommandFixture, AnAsynchronousCommandRunsOnAWorkerThread)
{
    const QString path = WriteScript(u"Work.script"_s,
        "!!script\nfunction DoCommand(id, data) { Host.output('worker ' + id); }\n!!/script\n");
    const CommandRef command = MakeCommand(u"work"_s, path);
    command->SetRunAsync(true);
    Commands().RegisterScriptCommand(command);
    EXPECT_EQ(m_frame->RunScriptCommand(command->CommandId(), 0, nullptr), 1);
    EXPECT_TRUE(QTest::qWaitFor([] { return ScriptHostScope::Outputs().size() == 1; }, 10000));
    EXPECT_EQ(ScriptHostScope::Outputs(), QStringList { u"worker %1"_s.arg(command->CommandId()) });
}

// Loads a file with two usable records and two that must be dropped, and expects the saved file to
// hold the usable ones byte for byte, in their old order.
TEST_F(ScriptCommandFixture, HotKeysLoadFromTheFileAndSaveBackTheSameBytes)
{
    const QString first = WriteScript(u"One.script"_s, "!!script\nfunction DoCommand() {}\n!!/script\n");
    const QString second = WriteScript(u"Two.script"_s, "!!script\nfunction DoCommand() {}\n!!/script\n");
    const QString file = m_dir.filePath(u"Hotkeys.bin"_s);
    HotKeyFileBytes stored;
    // In a record the modifiers are 1 for Alt and 2 for Control, the key is a virtual key code
    // (0x76 is F7), and the last number is the asynchronous flag.
    stored.Record(first.toUtf8(), "Ctrl + K", 2, 'K', 0)
        .Record(second.toUtf8(), "Alt + F7", 1, 0x76, 1)
        .End();
    // The third record has a path but no key. It is skipped and does not count as the end of the
    // list, or the fourth record would never be read.
    HotKeyFileBytes withGone;
    withGone.Record(first.toUtf8(), "Ctrl + K", 2, 'K', 0)
        .Record(m_dir.filePath(u"Tools/Gone.script"_s).toUtf8(), "Ctrl + G", 2, 'G', 0)
        .Record(second.toUtf8(), "", 0, 0, 0)
        .Record(second.toUtf8(), "Alt + F7", 1, 0x76, 1)
        .End();
    testsupport::WriteFile(file, withGone.bytes);
    CMainScriptCommands commands;
    LoadHotKeys(file, commands);
    // A loaded hot key is registered under the script's path with ":hotkey" added, so one script
    // can have one hot key command in the name table.
    const CXCommand* one = commands.FindCommand(first + u":hotkey"_s);
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->IsHotKey());
    // The file gives no ids. This table is new and numbers its own commands, so the first one
    // loaded gets 20000.
    EXPECT_EQ(one->CommandId(), 20000);
    EXPECT_EQ(commands.TranslateKey({ 'K', platform::HotKeyControl }), 20000);
    ASSERT_NE(commands.FindCommand(second + u":hotkey"_s), nullptr);
    EXPECT_TRUE(commands.FindCommand(second + u":hotkey"_s)->GetRunAsync());
    EXPECT_EQ(commands.CommandsByName().size(), 2u)
        << "a gone script and a hot key without a key are dropped";
    ASSERT_TRUE(SaveHotKeys(file, commands));
    EXPECT_EQ(testsupport::ReadFile(file), stored.bytes);
}

// Both records lead to the same command name, and replacing a name does not by itself remove the
// older command from lookup by id. The older key must stop working all the same, because saving
// keeps one record and Ctrl+K would be gone after a restart.
TEST_F(ScriptCommandFixture, TwoRecordsOfOneScriptLeaveTheLastKeyOnlyAsTheNextStartWill)
{
    const QString script = WriteScript(u"Twice.script"_s, "!!script\nfunction DoCommand() {}\n!!/script\n");
    const QString file = m_dir.filePath(u"Hotkeys.bin"_s);
    HotKeyFileBytes twice;
    twice.Record(script.toUtf8(), "Ctrl + K", 2, 'K', 0).Record(script.toUtf8(), "Ctrl + J", 2, 'J', 0).End();
    HotKeyFileBytes last;
    last.Record(script.toUtf8(), "Ctrl + J", 2, 'J', 0).End();
    testsupport::WriteFile(file, twice.bytes);
    CMainScriptCommands commands;
    LoadHotKeys(file, commands);
    EXPECT_EQ(commands.TranslateKey({ 'K', platform::HotKeyControl }), 0) << "no key the file will not keep";
    EXPECT_NE(commands.TranslateKey({ 'J', platform::HotKeyControl }), 0);
    ASSERT_TRUE(SaveHotKeys(file, commands));
    EXPECT_EQ(testsupport::ReadFile(file), last.bytes);
}

// Each case breaks the same good file in one place and states how many commands must still load.
// Damage is not reported; it ends the reading, and records read before it stay.
TEST_F(ScriptCommandFixture, DamagedHotKeyFilesLoadWhatComesBeforeTheDamage)
{
    const QString script = WriteScript(u"One.script"_s, "!!script\nfunction DoCommand() {}\n!!/script\n");
    const QString file = m_dir.filePath(u"Hotkeys.bin"_s);
    HotKeyFileBytes good;
    good.Record(script.toUtf8(), "Ctrl + K", 2, 'K', 0)
        .Record(script.toUtf8() + "x", "Ctrl + L", 2, 'L', 0)
        .End();
    struct Case {
        const char* what;
        QByteArray bytes;
        size_t loaded;
    };
    QByteArray version2 = good.bytes;
    // The version is stored low byte first, so changing byte 0 turns the 1 into a 2 and leaves the
    // rest of the file valid.
    version2[0] = 2;
    QByteArray version0 = good.bytes;
    version0[0] = 0;
    // Cutting 30 bytes removes the 14 of the end record, the 12 of the second record's numbers and
    // the last 4 of its key text, so reading stops inside "Ctrl + L". In the fourth case a length
    // of 200 follows the version with three bytes behind it.
    const Case cases[] = {
        { "truncated in the second record", good.bytes.left(good.bytes.size() - 30), 1 },
        { "version 2", version2, 0 },
        { "version 0", version0, 0 },
        { "a length past the end", good.bytes.left(4) + QByteArray(1, char(200)) + "abc", 0 },
        { "empty", QByteArray(), 0 },
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, since all cases share the expectations below.
        SCOPED_TRACE(c.what);
        testsupport::WriteFile(file, c.bytes);
        CMainScriptCommands commands;
        LoadHotKeys(file, commands);
        EXPECT_EQ(commands.CommandsByName().size(), c.loaded);
    }
}

// Makes the write itself fail and checks that the old file is untouched, the error names the file,
// and nothing else is left in the folder.
TEST_F(ScriptCommandFixture, AFailedHotKeySaveLeavesTheOldFile)
{
    const QString file = m_dir.filePath(u"Hotkeys.bin"_s);
    testsupport::WriteFile(file, "old contents");
    const QString script = WriteScript(u"One.script"_s, "!!script\nfunction DoCommand() {}\n!!/script\n");
    CMainScriptCommands commands;
    const CommandRef command = MakeCommand(script + u":hotkey"_s, script, u"Ctrl+K"_s);
    command->SetHotKey(true);
    commands.RegisterScriptCommand(command);
    // A disk that takes no more than 8 bytes: the write fails half-way.
    struct rlimit previous { };
    ::getrlimit(RLIMIT_FSIZE, &previous);
    // By default, SIGXFSZ ends the process when a write passes the size limit. With the signal
    // ignored, the write returns an error that SaveHotKeys can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // Lowers the soft limit alone, since a process may raise that again up to the hard limit
    // without special rights.
    small.rlim_cur = 8;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The limit holds for the whole process, so nothing but the save runs under it. It is lifted
    // before the signal's handler is put back and before any expectation could write to a log.
    const platform::FileResult saved = SaveHotKeys(file, commands);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(saved.message.contains(u"Hotkeys.bin"_s)) << saved.message.toStdString();
    EXPECT_EQ(testsupport::ReadFile(file), QByteArray("old contents"));
    // The pattern ends in a star and hidden files are included, so a temporary file named after
    // the target would be listed as well.
    EXPECT_EQ(QDir(m_dir.path()).entryList({ u"Hotkeys.bin*"_s }, QDir::Files | QDir::Hidden),
        QStringList { u"Hotkeys.bin"_s })
        << "no temporary file is left";
}

// Checks the parsed key next to the text that is kept: modifiers and key code are normalised,
// while the accelerator text keeps the case and spacing it was given.
TEST(CXCommand, AcceleratorTextsParseAsTheKeyNamesHaveThem)
{
    struct Case {
        const char16_t* text;
        bool set;
        QString accelerator;
        int modifiers;
        int key;
    };
    // Modifiers add up from 1 for Alt, 2 for Control and 4 for Shift, so Ctrl+Shift gives 6. With
    // a menu text, the part after the tab counts. An unknown key name, a modifier alone and an
    // empty text are refused and leave the new command without a key.
    const Case cases[] = {
        { u"Ctrl+Shift+F5", true, u"Ctrl+Shift+F5"_s, 6, 0x74 },
        { u"Alt + F2", true, u"Alt + F2"_s, 1, 0x71 },
        { u"ctrl+k", true, u"ctrl+k"_s, 2, 'K' },
        { u"&Find...\tCtrl+F", true, u"Ctrl+F"_s, 2, 'F' },
        { u"Ctrl+Page Up", true, u"Ctrl+Page Up"_s, 2, 0x21 },
        { u"Ctrl+Foo", false, QString(), 0, 0 },
        { u"Ctrl", false, QString(), 0, 0 },
        { u"", false, QString(), 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        CXCommand command;
        EXPECT_EQ(command.SetAccelerator(QString::fromUtf16(c.text)), c.set);
        EXPECT_EQ(command.GetAccelerator(), c.accelerator);
        EXPECT_EQ(command.Modifiers(), c.modifiers);
        EXPECT_EQ(command.KeyCode(), c.key);
    }
}

// The missing script is posted first, so that its turn comes before the real one and the single
// output shows that it neither printed nor held up the next.
TEST_F(ScriptCommandFixture, APostedEventScriptRunsWithItsTextAndAMissingOneRunsNothing)
{
    const QString path = WriteScript(u"EventHandlers/Text/onActivate.script"_s,
        "!!script\nfunction OnNotify(text) { Host.output('activated ' + text); }\n!!/script\n");
    // A posted message is handled after this call returns, so its data travels in a record and not
    // as the address of a local variable.
    PostMainFrameMessage(WM_IDE_RUN_EVENT_SCRIPT_POSTED, 0, 0,
        platform::MakeRecord(CPostedEventScript { m_dir.filePath(u"Tools/none.script"_s), QString() }));
    PostMainFrameMessage(
        WM_IDE_RUN_EVENT_SCRIPT_POSTED, 0, 0, platform::MakeRecord(CPostedEventScript { path, u"now"_s }));
    EXPECT_TRUE(QTest::qWaitFor([] { return !ScriptHostScope::Outputs().isEmpty(); }, 5000));
    // Handles whatever is still queued, so that an unwanted extra output would be in the list
    // before the comparison.
    platform::MessageHub::PumpPending();
    EXPECT_EQ(ScriptHostScope::Outputs(), QStringList { u"activated now"_s });
}

TEST_F(ScriptCommandFixture, APostedFunctionCallFindsAFixedEntryWhateverItsCase)
{
    // An FTP download's notice calls "OnNotify"; a JScript file may spell it
    // as the event hooks do.
    const QString path = WriteScript(u"Notify.script"_s,
        "!!script\nfunction onNotify(text) { Host.output('notified ' + text); }\n!!/script\n");
    PostMainFrameMessage(WM_IDE_RUN_SCRIPT_FUNCTION, 0, 0,
        platform::MakeRecord(
            CScriptFunctionCall { path, u"OnNotify"_s, { platform::Variant(u"file.txt"_s) }, {}, true }));
    // The call is only posted so far; waiting runs the event loop that delivers it.
    EXPECT_TRUE(QTest::qWaitFor([] { return !ScriptHostScope::Outputs().isEmpty(); }, 5000));
    EXPECT_EQ(ScriptHostScope::Outputs(), QStringList { u"notified file.txt"_s });
}
