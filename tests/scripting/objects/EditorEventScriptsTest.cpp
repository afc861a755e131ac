// The editor commands that a language or an event script decides: Reformat
// and smart indentation in real language editors, and the kind's reformat,
// smart-indent and replace scripts, run in JScript against real editors of a
// main window.

#include "EditorObjectsFixture.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FindSettings.h"
#include "documents/UndoRecord.h"
#include "editor/EditorCommandIds.h"
#include "editor/EditorIndentCommands.h"
#include "editor/EditorUndoCommands.h"
#include "text/LineIndex.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTest>

namespace {

// Runs editor commands on files opened in a real main window and compares the document's text, the
// scripts' log and the undo history with what is expected. Open() records the document that Text()
// reads later, so Text() speaks for the file opened last. Event scripts are written to disk where
// the editor looks for them before the command runs, and they answer through a log that TakeLog()
// returns and empties.
class EditorEventScripts : public EditorObjects {
protected:
    EditorEventScripts()
    {
        // Settings that are already installed are kept, so tests go through Instance() and not
        // through m_findSettings.
        if (!CFindSettings::Instance())
            CFindSettings::SetInstance(&m_findSettings);
    }
    ~EditorEventScripts() override
    {
        // The member dies right after this body, so the global pointer to it is cleared here, but
        // only if it is ours.
        if (CFindSettings::Instance() == &m_findSettings)
            CFindSettings::SetInstance(nullptr);
    }

    CSourceEdit* Open(const QString& name, const QByteArray& text)
    {
        m_document = OpenFile(name, text);
        return ViewOf(m_document);
    }
    QString Text() const
    {
        // Every line with its line feed: the files here all end with one.
        QString text;
        for (int i = 0; i <= m_document->TextModel().LineIndex().LastLine(); ++i)
            text += m_document->TextModel().GetLine(i)->Text() + u'\n';
        return text;
    }
    // A JScript event script with the log helper.
    static void WriteScript(const QString& path, const QString& body)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        testsupport::WriteFile(
            path, (u"!!script\n"_s + ScriptLogFunction() + body + u"\n!!/script\n"_s).toUtf8());
        // Drops what may be cached for this path, so the next event reads the file just written.
        InvalidateCachedScript(path);
    }
    static QString KindScript(CSourceEdit* view, const QString& name)
    {
        // The folder belongs to the view's kind of file, so a view must be open before a script
        // can be placed.
        return view->EditorTemplate()->EventFolder() + u"/"_s + name;
    }

    CFindSettings m_findSettings;
    // Set by Open(); Text() uses it without a check, so Open() has to come first.
    CSourceDoc* m_document = nullptr;
};

} // namespace

TEST_F(EditorEventScripts, ReformatReindentsByTheLanguageAsOneUndoStep)
{
    struct Case {
        const char* name;
        const char* before;
        const char16_t* after;
    };
    // In the first row the old indentation counts for nothing: g(); stands inside two open braces
    // and gets two tabs, and each closing brace returns to the level of the line that opened it.
    // In the last row the while without braces indents one line only, and the empty line gets no
    // tab.
    const Case cases[] = {
        { "braces", "function f(x) {\nvar y = x;\n        if (y) {\ng();\n  }\n    }\n",
            u"function f(x) {\n\tvar y = x;\n\tif (y) {\n\t\tg();\n\t}\n}\n" },
        { "already indented stays", "if (a) {\n\tb();\n}\n", u"if (a) {\n\tb();\n}\n" },
        { "empty lines and statements without braces", "while (busy)\nwait();\n\ndone();\n",
            u"while (busy)\n\twait();\n\ndone();\n" },
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file for each row gives each an empty undo history, which the CanUndo() check for
        // the unchanged row relies on.
        CSourceEdit* view = Open(u"reformat%1.js"_s.arg(++file), c.before);
        ASSERT_NE(view, nullptr);
        view->SetIndentWithSpaces(false);
        view->SetTabWidths(4, 4);
        const bool changed = view->OnCommand(editorcmd::ReformatFile);
        // True means that the command was carried out, not that the text changed: the row that is
        // already indented gives true as well.
        EXPECT_TRUE(changed);
        EXPECT_EQ(Text().toStdString(), QString::fromUtf16(c.after).toStdString());
        if (Text() != QString::fromLatin1(c.before)) {
            EXPECT_TRUE(m_document->IsModified());
            ASSERT_TRUE(view->Document()->TextModel().History().CanUndo());
            EXPECT_EQ(view->Document()->TextModel().History().UndoTop()->GetUndoText(), u"&Undo Reformat"_s);
            CEditorUndoCommands(*view).Undo();
            EXPECT_EQ(Text().toStdString(), QString::fromLatin1(c.before).toStdString());
            // Undoing back to the text as opened also clears the modified mark.
            EXPECT_FALSE(m_document->IsModified());
        } else {
            EXPECT_FALSE(view->Document()->TextModel().History().CanUndo())
                << "a reformat that changes nothing leaves no step";
        }
    }
}

TEST_F(EditorEventScripts, ReformatOfASelectionAndWithSpaces)
{
    CSourceEdit* view = Open(u"part.js"_s, "{\nx();\ny();\nz();\n}\n");
    ASSERT_NE(view, nullptr);
    view->SetIndentWithSpaces(true);
    // With spaces, one level is as wide as the second number: two spaces here, not four.
    view->SetTabWidths(4, 2);
    // The selection ends at the start of line 3: lines 1 and 2 only.
    view->SelectRange(CTextPos(1, 0), CTextPos(3, 0));
    // With -1, -1 the range comes from the selection; the same call with nothing selected
    // reformats the whole file.
    EXPECT_TRUE(CEditorIndentCommands(*view).Reformat(-1, -1));
    EXPECT_EQ(Text(), u"{\n  x();\n  y();\nz();\n}\n"_s);
}

TEST_F(EditorEventScripts, PasteIndentReindentsOnlyThePastedLines)
{
    CSourceEdit* view = Open(u"paste.js"_s, "function g() {\n}\nfunction h() {\n}\n");
    ASSERT_NE(view, nullptr);
    view->SetIndentWithSpaces(false);
    view->SetAutoIndentOption(2);
    // The clipboard's own indentation is replaced: no spaces and two spaces both become one tab
    // inside g().
    QGuiApplication::clipboard()->setText(u"a();\n  b();\n"_s);
    view->SetCaretLine(1, 0, CaretScroll::Keep);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text(), u"function g() {\n\ta();\n\tb();\n}\nfunction h() {\n}\n"_s);
    EXPECT_EQ(view->Document()->TextModel().History().UndoTop()->GetUndoText(), u"&Undo Paste Indent"_s);
    // One undo takes back the pasted text together with its new indentation.
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(Text(), u"function g() {\n}\nfunction h() {\n}\n"_s);

    // A single line is re-indented alone, not the whole file.
    QGuiApplication::clipboard()->setText(u"c();"_s);
    // The clipboard text has no line feed this time, so the closing brace stays behind it on the
    // same line.
    view->SetCaretLine(1, 0, CaretScroll::Keep);
    view->OnCommand(editorcmd::PasteIndent);
    EXPECT_EQ(Text(), u"function g() {\n\tc();}\nfunction h() {\n}\n"_s);
}

TEST_F(EditorEventScripts, TheKindsReformatScriptRunsInsteadAndItsEditsUndoAsOne)
{
    CSourceEdit* view = Open(u"scripted.js"_s, "b\na\n");
    ASSERT_NE(view, nullptr);
    // By returning true the script says that it did the work, and the language's reformat is
    // skipped. Had that run too, the log would also hold "post".
    WriteScript(KindScript(view, u"onReformat.script"_s), uR"(
function OnEvent(editor) {
    log("reformat " + editor.name + " " + editor.getLineCount());
    editor.insert(0, 0, "// ");
    editor.insert(1, 0, "// ");
    return true;
})"_s);
    WriteScript(KindScript(view, u"onPostReformat.script"_s), uR"(
function OnEvent(editor) { log("post"); return false; })"_s);
    EXPECT_TRUE(CEditorIndentCommands(*view).Reformat(-1, -1));
    EXPECT_EQ(TakeLog(), u"reformat scripted.js 2\n"_s) << "the script did the work; no post script";
    EXPECT_EQ(Text(), u"// b\n// a\n"_s);
    // The script's two inserts are separate edits, yet a single undo removes both.
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(Text(), u"b\na\n"_s);
}

TEST_F(EditorEventScripts, ThePostReformatScriptFollowsTheLanguagesReformat)
{
    CSourceEdit* view = Open(u"post.js"_s, "{\nx();\n}\n");
    ASSERT_NE(view, nullptr);
    WriteScript(KindScript(view, u"onPostReformat.script"_s), uR"(
function OnEvent(editor) { log("post " + editor.copy(1)); return false; })"_s);
    view->SetIndentWithSpaces(false);
    EXPECT_TRUE(CEditorIndentCommands(*view).Reformat(-1, -1));
    EXPECT_EQ(TakeLog(), u"post \tx();\n"_s);
}

TEST_F(EditorEventScripts, TheSmartIndentScriptIndentsInsteadOfTheLanguage)
{
    CSourceEdit* view = Open(u"smart.js"_s, "{\nx();\n}\n");
    ASSERT_NE(view, nullptr);
    WriteScript(KindScript(view, u"onSmartIndent.script"_s), uR"(
function OnEvent(editor, text, newLine, line, tag) {
    log(line + " [" + text + "] " + newLine);
    editor.setIndentLevel(line, 3);
    return true;
})"_s);
    view->SetIndentWithSpaces(false);
    view->SetAutoIndentOption(2);
    view->SetCaretLine(1, 4, CaretScroll::Keep);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(TakeLog(), u"2 [] true\n"_s);
    // The language would give one tab inside one brace; three can only come from the script.
    EXPECT_EQ(m_document->TextModel().GetLine(2)->Text(), u"\t\t\t"_s);
}

TEST_F(EditorEventScripts, SmartReplaceAsksTheReplaceScriptForEachReplacement)
{
    CSourceEdit* view = Open(u"replace.txt"_s, "ab keep ab\nab\n");
    ASSERT_NE(view, nullptr);
    // This folder's script serves replace.txt, whose own kind gets no onReplace script here.
    WriteScript(m_dir.filePath(u"Tools/EventHandlers/File/onReplace.script"_s), uR"(
function OnEvent(editor, matched, replacement) {
    log(editor.name + "|" + matched + "|" + replacement);
    if (matched == "keep")
        return null;
    return matched.toUpperCase() + replacement;
})"_s);
    CFindSettings& settings = *CFindSettings::Instance();
    settings.SetRegularExpression(true);
    settings.SetCaseSensitive(true);
    settings.SetWholeWord(false);
    settings.SetFindWhat(u"ab|keep"_s);
    settings.SetReplaceWith(u"-$&"_s);
    settings.SetSmartReplace(true);
    view->SetCaretLine(0, 0, CaretScroll::Keep);
    view->OnCommand(editorcmd::ReplaceAll);
    // The script's answer is the format: $& still stands for the match.
    EXPECT_EQ(Text(), u"AB-ab -keep AB-ab\nAB-ab\n"_s);
    // The script sees the replacement unexpanded, once for each match in text order.
    EXPECT_EQ(
        TakeLog(), u"replace.txt|ab|-$&\nreplace.txt|keep|-$&\nreplace.txt|ab|-$&\nreplace.txt|ab|-$&\n"_s);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(Text(), u"ab keep ab\nab\n"_s);

    // The kind's own script comes first; without Smart Replace no script runs.
    CSourceEdit* js = Open(u"replace.js"_s, "ab ab\n");
    ASSERT_NE(js, nullptr);
    // The script in the File folder is still in place, so "kind ab" in the log shows which of the
    // two was asked.
    WriteScript(KindScript(js, u"onReplace.script"_s), uR"(
function OnEvent(editor, matched, replacement) { log("kind " + matched); return "K"; })"_s);
    settings.SetRegularExpression(false);
    settings.SetFindWhat(u"ab"_s);
    settings.SetReplaceWith(u"z"_s);
    // The selection is itself a match, so ReplaceNext replaces exactly this one and leaves the
    // second "ab" for the step below.
    js->SelectRange(CTextPos(0, 0), CTextPos(0, 2));
    js->OnCommand(editorcmd::ReplaceNext);
    EXPECT_EQ(Text(), u"K ab\n"_s);
    EXPECT_EQ(TakeLog(), u"kind ab\n"_s);
    settings.SetSmartReplace(false);
    js->OnCommand(editorcmd::ReplaceAll);
    EXPECT_EQ(Text(), u"K z\n"_s);
    EXPECT_EQ(TakeLog(), QString());
}
