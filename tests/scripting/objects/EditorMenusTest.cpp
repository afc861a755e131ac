// The editor's commands as a user reaches them: the main window's Edit and
// Debug menus and their keys, against real editors of a main window, and
// the editor's context menu through its widget.

#include "EditorObjectsFixture.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FindSettings.h"
#include "editor/EditorContextMenu.h"
#include "editor/EditorIndentCommands.h"
#include "editor/EditorLinks.h"
#include "editor/EditorMouseScripts.h"
#include "editor/EditorTyping.h"
#include "editor/EditorUndoCommands.h"
#include "mainframe/CommandIds.h"
#include "mainframe/CommandRouter.h"
#include "mainframe/MenuModel.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/MemberTable.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

namespace {

class EditorMenus : public EditorObjects {
protected:
    EditorMenus()
    {
        if (!CFindSettings::Instance())
            CFindSettings::SetInstance(&m_findSettings);
    }
    ~EditorMenus() override
    {
        if (CFindSettings::Instance() == &m_findSettings)
            CFindSettings::SetInstance(nullptr);
    }

    // Opens the file in the main window and gives its view the keyboard.
    CSourceEdit* Open(const QString& name, const QByteArray& text)
    {
        m_document = OpenFile(name, text);
        CSourceEdit* view = ViewOf(m_document);
        if (view) {
            QApplication::setActiveWindow(m_frame.get());
            view->setFocus();
            QApplication::processEvents();
        }
        return view;
    }
    QString Text() const
    {
        QString text;
        for (int i = 0; i <= m_document->TextModel().LineIndex().LastLine(); ++i)
            text += m_document->TextModel().GetLine(i)->Text() + u'\n';
        return text;
    }
    CFindSettings m_findSettings;
    CSourceDoc* m_document = nullptr;
    int m_startedDebugging = 0;
};

struct MenuRow {
    int id;
    const char16_t* menu;
    const char16_t* text;
    const char16_t* key; // the window's shortcut; empty when the view handles the key itself
};

const MenuRow EditorItems[] = {
    { cmd::PasteIndent, u"&Edit", u"Paste Indent\tShift+Ctrl+V", u"Ctrl+Shift+V" },
    { cmd::ReplaceNext, u"&Edit", u"Replace Ne&xt", u"" },
    { cmd::ReplaceAll, u"&Edit", u"Replace &All", u"" },
    { cmd::Indent, u"&Edit", u"&Indent\tTab", u"" },
    { cmd::Unindent, u"&Edit", u"U&nindent\tShift+Tab", u"" },
    { cmd::ReformatFile, u"&Edit", u"Reformat (autoindent) file", u"" },
    { cmd::AutoIndent, u"&Edit", u"Auto Indent", u"" },
    { cmd::RefreshFolding, u"&Edit", u"Refres&h Code Folding", u"" },
    { cmd::RemoveFolding, u"&Edit", u"Remo&ve Code Folding", u"" },
    { cmd::ToggleBreakpoint, u"&Debug", u"Set/Clear &breakpoint\tF9", u"F9" },
    { cmd::DebugContinue, u"&Debug", u"&Continue\tF5", u"" }, // the window's F5 picks (below)
    { cmd::DebugStep, u"&Debug", u"&Step\tF10", u"F10" },
    { cmd::DebugStepInto, u"&Debug", u"Step &into method\tF11", u"F11" },
    { cmd::DebugStepOut, u"&Debug", u"Step &out of current method\tShift+F11", u"Shift+F11" },
    { cmd::DebugRunToCaret, u"&Debug", u"&Run to caret\tCtrl+F10", u"Ctrl+F10" },
    { cmd::DebugStackUp, u"&Debug", u"Move &up stack", u"" },
    { cmd::DebugStackDown, u"&Debug", u"Move &down stack", u"" },
    { cmd::DebugDumpState, u"&Debug", u"Dump s&tate", u"" },
};

} // namespace

TEST_F(EditorMenus, EveryEditorCommandHasItsMenuItemAndKey)
{
    for (const MenuRow& row : EditorItems) {
        SCOPED_TRACE(row.id);
        QAction* item = Item(row.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QString::fromUtf16(row.text));
        EXPECT_EQ(item->shortcut().toString(QKeySequence::PortableText), QString::fromUtf16(row.key));
        EXPECT_TRUE(TopMenu(QString::fromUtf16(row.menu))->actions().contains(item)
            || item->associatedObjects().contains(TopMenu(QString::fromUtf16(row.menu))));
        // Without an editor nothing runs them.
        OpenMenu(TopMenu(QString::fromUtf16(row.menu)));
        EXPECT_FALSE(item->isEnabled());
    }
}

TEST_F(EditorMenus, EditMenuItemsRunInTheActiveEditorAndFollowItsState)
{
    CSourceEdit* view = Open(u"menu.txt"_s, "alpha\nbeta\ngamma\n");
    ASSERT_NE(view, nullptr);
    view->SetIndentWithSpaces(false);
    QAction* indent = Item(cmd::Indent);
    QAction* unindent = Item(cmd::Unindent);

    view->SetCaretLine(0, 2, CaretScroll::Keep);
    OpenMenu(TopMenu(u"&Edit"_s));
    EXPECT_FALSE(indent->isEnabled()) << "no selection from a line start";

    view->SelectRange(CTextPos(0, 0), CTextPos(2, 0));
    OpenMenu(TopMenu(u"&Edit"_s));
    ASSERT_TRUE(indent->isEnabled());
    indent->trigger();
    EXPECT_EQ(Text(), u"\talpha\n\tbeta\n\tgamma\n"_s) << "the command takes the line the selection ends on";
    OpenMenu(TopMenu(u"&Edit"_s));
    ASSERT_TRUE(unindent->isEnabled());
    unindent->trigger();
    EXPECT_EQ(Text(), u"alpha\nbeta\ngamma\n"_s);

    // Replace all from the menu: one undo step.
    m_findSettings.SetFindWhat(u"a"_s);
    m_findSettings.SetReplaceWith(u"A"_s);
    OpenMenu(TopMenu(u"&Edit"_s));
    ASSERT_TRUE(Item(cmd::ReplaceAll)->isEnabled());
    Item(cmd::ReplaceAll)->trigger();
    EXPECT_EQ(Text(), u"AlphA\nbetA\ngAmmA\n"_s);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(Text(), u"alpha\nbeta\ngamma\n"_s);

    // Editing switched off: the editing commands grey out, finding stays.
    view->SelectRange(CTextPos(0, 0), CTextPos(2, 0));
    m_document->SetEditingAllowed(false);
    OpenMenu(TopMenu(u"&Edit"_s));
    EXPECT_FALSE(indent->isEnabled());
    EXPECT_FALSE(Item(cmd::ReformatFile)->isEnabled());
    EXPECT_FALSE(Item(cmd::ReplaceAll)->isEnabled());
    EXPECT_TRUE(Item(cmd::FindNext)->isEnabled());
    m_document->SetEditingAllowed(true);
}

TEST_F(EditorMenus, ReformatAndPasteIndentFromTheMenuAndKeys)
{
    CSourceEdit* view = Open(u"menu.js"_s, "function f() {\nx();\n}\n");
    ASSERT_NE(view, nullptr);
    view->SetIndentWithSpaces(false);
    view->SetAutoIndentOption(2);
    OpenMenu(TopMenu(u"&Edit"_s));
    EXPECT_TRUE(Item(cmd::AutoIndent)->isChecked());
    ASSERT_TRUE(Item(cmd::ReformatFile)->isEnabled());
    Item(cmd::ReformatFile)->trigger();
    EXPECT_EQ(Text(), u"function f() {\n\tx();\n}\n"_s);
    EXPECT_EQ(view->Document()->TextModel().History().UndoTop()->GetUndoText(), u"&Undo Reformat"_s);

    // Shift+Ctrl+V reaches the window's Paste Indent item, which pastes once.
    QGuiApplication::clipboard()->setText(u"y();\n"_s);
    view->SetCaretLine(2, 0, CaretScroll::Keep);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text(), u"function f() {\n\tx();\n\ty();\n}\n"_s);
    EXPECT_EQ(view->Document()->TextModel().History().UndoTop()->GetUndoText(), u"&Undo Paste Indent"_s);

    // Tab stays the editor's: with no selection it types a tab.
    view->SetCaretLine(3, 1, CaretScroll::Keep);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(Text(), u"function f() {\n\tx();\n\ty();\n}\t\n"_s);
}

TEST_F(EditorMenus, DebugMenuKeysRunThePublishedDebuggersHandlers)
{
    CSourceEdit* view = Open(u"Main.java"_s, "class Main {}\n");
    ASSERT_NE(view, nullptr);
    OpenMenu(TopMenu(u"&Debug"_s));
    EXPECT_FALSE(Item(cmd::DebugStep)->isEnabled()) << "no debugger published";
    QTest::keyClick(view, Qt::Key_F10);
    EXPECT_EQ(TakeLog(), QString());

    const QString step = PathOf(u"step.script"_s);
    const QString into = PathOf(u"into.script"_s);
    for (const auto& [path, word] : { std::pair(step, u"step"_s), std::pair(into, u"into"_s) }) {
        testsupport::WriteFile(path,
            (u"!!script\n"_s + ScriptLogFunction() + u"function DoCommand(id, data) { log(\""_s + word
                + u"\"); return true; }\n!!/script\n"_s)
                .toUtf8());
    }
    const QString publish = PathOf(u"publish.script"_s);
    testsupport::WriteFile(publish,
        (u"!!script\nsetGlobal(\"Debugger\", { stepHandler: \""_s + step + u"\", stepinHandler: \""_s + into
            + u"\" });\n!!/script\n"_s)
            .toUtf8());
    auto debugger = RunScript(publish);
    OpenMenu(TopMenu(u"&Debug"_s));
    EXPECT_TRUE(Item(cmd::DebugStep)->isEnabled());
    EXPECT_TRUE(Item(cmd::DebugDumpState)->isEnabled());
    QTest::keyClick(view, Qt::Key_F10);
    QTest::keyClick(view, Qt::Key_F11);
    Item(cmd::DebugStep)->trigger();
    EXPECT_EQ(TakeLog(), u"step\ninto\nstep\n"_s);

    const QString withdraw = PathOf(u"withdraw.script"_s);
    testsupport::WriteFile(withdraw, "!!script\nsetGlobal(\"Debugger\", null);\n!!/script\n");
    RunScript(withdraw);
}

// F5 starts debugging while no session runs, and continues the session
// while one does; both items show the key.
TEST_F(EditorMenus, FFiveStartsDebuggingWithoutASessionAndContinuesOne)
{
    CSourceEdit* view = Open(u"Main.java"_s, "class Main {}\n");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Item(cmd::Debug)->text(), u"Start &debugging\tF5"_s);
    CCommandMap starts;
    starts.On(cmd::Debug, [this] { m_startedDebugging++; });
    m_frame->Router().AddTarget(&starts);
    QTest::keyClick(view, Qt::Key_F5);
    EXPECT_EQ(m_startedDebugging, 1) << "no session: F5 starts one";

    const QString resume = PathOf(u"continue.script"_s);
    testsupport::WriteFile(resume,
        (u"!!script\n"_s + ScriptLogFunction()
            + u"function DoCommand(id, data) { log(\"continue\"); return true; }\n!!/script\n"_s)
            .toUtf8());
    const QString publish = PathOf(u"publish.script"_s);
    testsupport::WriteFile(publish,
        (u"!!script\nsetGlobal(\"Debugger\", { continueHandler: \""_s + resume + u"\" });\n!!/script\n"_s)
            .toUtf8());
    auto debugger = RunScript(publish);
    QTest::keyClick(view, Qt::Key_F5);
    EXPECT_EQ(TakeLog(), u"continue\n"_s);
    EXPECT_EQ(m_startedDebugging, 1) << "a session runs: F5 continues it";

    const QString withdraw = PathOf(u"withdraw.script"_s);
    testsupport::WriteFile(withdraw, "!!script\nsetGlobal(\"Debugger\", null);\n!!/script\n");
    RunScript(withdraw);
    m_frame->Router().RemoveTarget(&starts);
}

namespace {

// A stand-in for the menus' script object: `append(id, text)` adds an item,
// which is all a context-menu script needs to show its own commands.
class CXTestMenu final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXTestMenu;
    explicit CXTestMenu(QMenu* menu = nullptr)
        : m_menu(menu)
    {
    }
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXTestMenu; }
    const platform::MemberTable& DispatchMembers() const override
    {
        static const platform::MemberTable table { platform::Method<&CXTestMenu::Append>(u"append") };
        return table;
    }
    void Append(int id, QString text)
    {
        if (!m_menu)
            return;
        QAction* action = m_menu->addAction(text);
        action->setProperty("commandId", id);
    }

private:
    QPointer<QMenu> m_menu;
};

const platform::RuntimeClass CXTestMenu::classCXTestMenu { "CXTestMenu",
    platform::RuntimeClass::NotSerializable, &platform::AutomationObject::classAutomationObject, nullptr };

struct ShownItem {
    QString name;
    QString text;
    bool enabled;
};

// Opens the view's context menu from the keyboard, notes what it shows and
// clicks the item named `choose` (none: closes it with Escape).
class ContextMenuDriver {
public:
    std::vector<ShownItem> shown;

    void Open(CSourceEdit& view, const QString& choose)
    {
        shown.clear();
        QTimer::singleShot(0, [this, choose] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup)
                return;
            QAction* chosen = nullptr;
            for (QAction* action : popup->actions()) {
                if (action->isSeparator())
                    continue;
                shown.push_back({ action->objectName(), action->text(), action->isEnabled() });
                if (!choose.isEmpty() && (action->objectName() == choose || action->text() == choose))
                    chosen = action;
            }
            if (chosen)
                QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(chosen).center());
            if (popup->isVisible()) // nothing chosen, or a disabled item that keeps the menu open
                QTest::keyClick(popup, Qt::Key_Escape);
        });
        CEditorMouseScripts(view).OpenContextMenu(std::nullopt);
    }
    std::optional<ShownItem> Find(const QString& nameOrText) const
    {
        for (const ShownItem& item : shown) {
            if (item.name == nameOrText || item.text == nameOrText)
                return item;
        }
        return std::nullopt;
    }
};

class EditorContextMenu : public EditorMenus {
protected:
    // The program's wiring (the fixture's) runs the menu's items as the main
    // window's commands; the menu's script object is the test's.
    EditorContextMenu()
    {
        CEditorLinks links = EditorLinks();
        links.makeMenuObject
            = [](QMenu* menu, const QString&) { return platform::DispatchPtr(new CXTestMenu(menu)); };
        SetEditorLinks(links);
    }
    ~EditorContextMenu() override
    {
        CEditorLinks links = EditorLinks();
        links.makeMenuObject = {};
        SetEditorLinks(links);
    }
};

} // namespace

TEST_F(EditorContextMenu, ItemsFollowTheEditorsStateAndChoosingOneRunsIt)
{
    CSourceEdit* view = Open(u"context.txt"_s, "alpha\nbeta\n");
    ASSERT_NE(view, nullptr);
    view->SetIndentWithSpaces(false);
    QGuiApplication::clipboard()->setText(u"clip"_s);
    view->SelectRange(CTextPos(0, 0), CTextPos(1, 0));

    ContextMenuDriver menu;
    menu.Open(*view, u"Command32840"_s); // Indent
    const struct {
        const char16_t* name;
        bool enabled;
    } expected[] = {
        { u"Command57635", true }, // Cut: a selection
        { u"Command57634", true }, // Copy
        { u"Command57637", true }, // Paste: text on the clipboard
        { u"Command347", true }, // Paste Indent
        { u"Command57636", true }, // Find
        { u"Command57641", true }, // Replace
        { u"Command40161", false }, // Go to Delimiter: not one delimiter selected
        { u"Command32840", true }, // Indent: the selection starts a line
        { u"Command32841", true }, // Unindent
        { u"Command32900", true }, // Reformat
        { u"Command40265", false }, // Refresh Code Folding: the kind has no folding script
        { u"Command40267", false }, // Remove Code Folding: no folds
    };
    for (const auto& row : expected) {
        SCOPED_TRACE(QString::fromUtf16(row.name).toStdString());
        const std::optional<ShownItem> item = menu.Find(QString::fromUtf16(row.name));
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->enabled, row.enabled);
    }
    EXPECT_EQ(Text(), u"\talpha\n\tbeta\n"_s) << "choosing Indent ran it";

    // A document that may not change: the line commands grey out (Cut stays,
    // to give the refusal its say), Copy and Find stay.
    m_document->SetEditingAllowed(false);
    view->SelectRange(CTextPos(0, 0), CTextPos(1, 0));
    menu.Open(*view, u"Command32841"_s);
    EXPECT_FALSE(menu.Find(u"Command32841"_s)->enabled);
    EXPECT_FALSE(menu.Find(u"Command32900"_s)->enabled);
    EXPECT_TRUE(menu.Find(u"Command57634"_s)->enabled);
    EXPECT_TRUE(menu.Find(u"Command57636"_s)->enabled);
    EXPECT_EQ(Text(), u"\talpha\n\tbeta\n"_s) << "a disabled item does nothing when clicked";
    m_document->SetEditingAllowed(true);
}

TEST_F(EditorContextMenu, ScriptItemsShowForOneOpeningAndRunTheirCommand)
{
    CSourceEdit* view = Open(u"context.txt"_s, "alpha\n");
    ASSERT_NE(view, nullptr);
    // The program's own Edit command, added by the kind's context-menu script.
    const QString script = m_dir.filePath(u"Tools/EventHandlers/Context Menus/txt.script"_s);
    QDir().mkpath(QFileInfo(script).absolutePath());
    testsupport::WriteFile(script,
        "!!script\nfunction OnEvent(menu, editor, name) {\n"
        "    menu.append(57642, \"Select everything (\" + name + \")\");\n"
        "    return true;\n}\n!!/script\n");
    InvalidateCachedScript(script);
    const int before = int(TemplateContextMenu(view->EditorTemplate(), false)->actions().size());

    ContextMenuDriver menu;
    menu.Open(*view, u"Select everything (txt)"_s);
    const std::optional<ShownItem> added = menu.Find(u"Select everything (txt)"_s);
    ASSERT_TRUE(added.has_value());
    EXPECT_TRUE(added->enabled);
    EXPECT_EQ(view->GetSelStartLinePos(), CTextPos(0, 0));
    EXPECT_EQ(view->GetSelEndLinePos(), CTextPos(0, 5)) << "the script's item ran Select All";
    EXPECT_EQ(int(TemplateContextMenu(view->EditorTemplate(), false)->actions().size()), before)
        << "the script's items go when the menu closes";

    // A script that answers false keeps the menu from showing.
    testsupport::WriteFile(
        script, "!!script\nfunction OnEvent(menu, editor, name) { return false; }\n!!/script\n");
    InvalidateCachedScript(script);
    menu.Open(*view, QString());
    EXPECT_TRUE(menu.shown.empty());
    QApplication::processEvents(); // the timer finds no menu
}

namespace {

// JavaScript-like lines with the constructs the indentation reads: blocks,
// statements that indent one line, cases, strings, line and block comments
// (also over several lines), brackets left open and closers left over.
QByteArray RandomScript(QRandomGenerator& random, int count)
{
    static const char* const lines[] = {
        "function f(a) {",
        "}",
        "if (a)",
        "if (a) {",
        "} else {",
        "else",
        "for (i = 0; i < n; i++)",
        "while (x) {",
        "do {",
        "} while (x);",
        "switch (k) {",
        "case 1:",
        "default:",
        "x = 1;",
        "y = f(a,",
        "b);",
        "z = [1,",
        "2];",
        "s = \"{ not a block\";",
        "t = '(';",
        "// a comment {",
        "/* a comment",
        "still comment }",
        "end */ q();",
        "*/",
        "",
        "  ",
        "return x;",
        "break;",
        "g({",
        "});",
    };
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        text += QByteArray(int(random.bounded(3)), ' ');
        text += lines[random.bounded(int(std::size(lines)))];
        text += '\n';
    }
    return text;
}

} // namespace

TEST_F(EditorMenus, ReformatGivesEveryLineTheLevelOfIndentingItAlone)
{
    // A reformat shares its searches from line to line; indenting each line
    // on its own, top down, must come to the same text.
    QRandomGenerator random(1214);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const QByteArray source = RandomScript(random, 80);
        CSourceEdit* shared = Open(u"shared%1.js"_s.arg(round), source);
        ASSERT_NE(shared, nullptr);
        CSourceDoc* sharedDocument = m_document;
        CSourceEdit* alone = Open(u"alone%1.js"_s.arg(round), source);
        ASSERT_NE(alone, nullptr);
        for (CSourceEdit* view : { shared, alone }) {
            view->SetIndentWithSpaces(round % 2 == 0);
            view->SetAutoIndentOption(2);
        }
        CEditorIndentCommands(*shared).Reformat(-1, -1);
        for (int line = 0; line <= m_document->TextModel().LineIndex().LastLine(); ++line) {
            m_document->TextModel().Coloring().ScanPendingUpTo(line);
            CEditorTyping(*alone).SmartIndent(line, QChar(), false);
        }
        const QString aloneText = Text();
        m_document = sharedDocument;
        ASSERT_EQ(Text().toStdString(), aloneText.toStdString());
    }
}
