// The Application object's document kinds and the document template object,
// against a real main window and document manager: scripts define kinds,
// find them again, change their rules, and the editors of the kinds colour
// by those rules.

#include "EditorObjectsFixture.h"
#include "documents/EditorMultiDocTemplate.h"
#include "languages/ColorClassTable.h"
#include "languages/TexEdit.h"
#include "languages/TextEdit.h"
#include "scripting/objects/application/Application.h"
#include "scripting/objects/settings/DocumentTemplate.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QTest>

namespace {

// The editor objects' main window.
class ApplicationObject : public EditorObjects {
protected:
    // Runs JScript with log() and attempt() (the error number and text a call raised).
    QString RunJs(const QString& body) { return Run(u"JScript"_s, JScript(body)); }
    // Looks a kind up by its type name. With a string in the last parameter the message searches
    // by type; with 0 there it takes the WParam as an index, which the walk further down uses. The
    // message carries a pointer to the caller's string, so the string must live until the send
    // returns.
    static CEditorMultiDocTemplate* Find(const QString& type)
    {
        // The answer is a pointer carried in the integer message result, so a result of 0 turns
        // into nullptr, which the tests read as "no such kind".
        return reinterpret_cast<CEditorMultiDocTemplate*>(
            SendMainFrameMessage(WM_IDE_FIND_DOC_TEMPLATE, 0, LParam(&type)));
    }
    QString Output() const { return m_frame->OutputPanel()->Sink()->GetEdit()->Text(); }
};

} // namespace

TEST(CXApplication, MembersKeepTheirDocumentedNumbers)
{
    // The member table can be read from a bare object, so this is a plain TEST that builds no main
    // window or document manager.
    DispatchRef<CXApplication> application(new CXApplication);
    const MemberTable& table = application->DispatchMembers();
    struct Case {
        const char16_t* name;
        DispId id;
    };
    // Each pair ties a script name to its number. A member inserted or reordered in a way that
    // shifts the numbering fails here under its own name.
    for (const Case c :
        { Case { u"type", 1 }, Case { u"path", 2 }, Case { u"mode", 18 }, Case { u"name", 19 },
            Case { u"getDocumentTemplate", 30 }, Case { u"getDocumentTemplateList", 35 },
            Case { u"createDocumentType", 89 }, Case { u"DEFINEFILEGROUP", 111 },
            Case { u"getHotkeyList", 22 }, Case { u"registerAccelerator", 37 }, Case { u"getHotkey", 44 },
            Case { u"updateAccelerators", 45 }, Case { u"registerSmartKeyHandler", 68 },
            Case { u"sendCommand", 79 }, Case { u"backupAll", 40 }, Case { u"autoSave", 41 },
            Case { u"showHelp", 47 }, Case { u"releaseFileLocks", 77 }, Case { u"acquireFileLocks", 78 } })
        EXPECT_EQ(table.Find(QStringView(c.name))->id, c.id) << QString::fromUtf16(c.name).toStdString();
    DispatchRef<CXDocumentTemplate> rules(new CXDocumentTemplate);
    // The total catches a member added or dropped, which the single lookup after it would miss.
    EXPECT_EQ(rules->DispatchMembers().Entries().size(), 42u);
    EXPECT_EQ(rules->DispatchMembers().Find(u"addSyntaxColorExpression")->id, 38);
}

TEST_F(ApplicationObject, FindingAKindTakesTheTypeWithOrWithoutItsDotAndWalksEveryEditorKind)
{
    CEditorMultiDocTemplate* html = Find(u".html"_s);
    ASSERT_NE(html, nullptr);
    EXPECT_EQ(Find(u"html"_s), html);
    // The address of an empty string is still a nonzero LParam, so this is a search by type that
    // finds nothing, not a request for the kind at index 0.
    EXPECT_EQ(Find(QString()), nullptr);
    EXPECT_EQ(Find(u"nosuchkind"_s), nullptr);

    std::vector<CEditorMultiDocTemplate*> editorKinds;
    // Collects the editor kinds in the manager's own order. The cast gives null for a template of
    // another class, so such templates take up no index in the walk that follows.
    for (CMultiDocTemplate* docTemplate : m_manager->Templates()) {
        if (auto* kind = dynamic_cast<CEditorMultiDocTemplate*>(docTemplate))
            editorKinds.push_back(kind);
    }
    ASSERT_LT(editorKinds.size(), m_manager->Templates().size()); // the project kind is not counted
    // Index n must give the nth editor kind, with other templates skipped rather than answered as
    // gaps.
    for (std::size_t n = 0; n < editorKinds.size(); ++n)
        EXPECT_EQ(
            SendMainFrameMessage(WM_IDE_FIND_DOC_TEMPLATE, WParam(n), 0), MessageResult(editorKinds[n]));
    // An index equal to the count answers 0, which is how a caller walking the kinds upwards from
    // 0 knows where to stop.
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_FIND_DOC_TEMPLATE, WParam(editorKinds.size()), 0), 0);

    const QString log = RunJs(uR"js(
var list = Application.getDocumentTemplateList();
log("count " + list.count);
var t = Application.getDocumentTemplate("html");
log(t.type + " [" + t.getFileType() + "] [" + t.getFileTypeName() + "]");
log("missing " + typeof Application.getDocumentTemplate("nosuchkind"));
)js"_s);
    // The script's list must have the same length as the walk. The first arg() fills %1 with that
    // count and the second fills %2 with the kind's name.
    EXPECT_EQ(log,
        u"count %1\nDocumentTemplate [html] [%2]\nmissing undefined\n"_s.arg(editorKinds.size())
            .arg(html->KindName()));
}

TEST_F(ApplicationObject, CreateDocumentTypeDefinesAKindOnceAndChecksItsFilter)
{
    // The raw string needs its js delimiter because the filters contain a parenthesis followed by
    // a quote, which would end a literal without one. The four calls are a good definition, a type
    // already taken, a type without its dot, and an empty type.
    const QString log = RunJs(uR"js(
var t = Application.createDocumentType("Recipe file", "Recipe", "Recipes (*.recipe)", ".recipe", "", "", false);
log(t.getFileType() + " " + t.getFileTypeName());
log(attempt(function() { return Application.createDocumentType("Other recipe", "R", "R (*.recipe)", ".recipe"); }));
log(attempt(function() { return Application.createDocumentType("Dotless", "D", "D (*.dl)", "dl"); }));
log(attempt(function() { return Application.createDocumentType("No filter", "N", "", "").getFileType() + "|"; }));
)js"_s);
    // The duplicate and the dotless type both raise error 1000. The empty type raises nothing: it
    // gives an object whose file type is empty, so just the bar is logged.
    EXPECT_EQ(log,
        u".recipe Recipe file\n"
        u"error 1000: A document template for of .recipe type has already been defined.\n"
        u"You must choose another type for this file type when calling Application.createDocumentType().\n"
        u"error 1000: Invalid filter parameter in call to Application.createDocumentType(). A filter must "
        u"start "
        u"with a '.'\n"
        u"|\n"_s);
    // Defined as ".recipe" and found as "recipe", so the optional dot also holds for kinds that
    // scripts define.
    CEditorMultiDocTemplate* recipes = Find(u"recipe"_s);
    ASSERT_NE(recipes, nullptr);
    EXPECT_EQ(recipes->kindName, u"Recipe file"_s);
    EXPECT_FALSE(recipes->offerInFileNew);
    // The script left the editor class argument empty, which gives the generic editor; the TeX
    // tests pass "tex" there and get CTexEdit.
    EXPECT_EQ(recipes->ViewClass(), u"CGenericEdit"_s);
    // The event folder is named after the kind's full name, the first argument, not after its type
    // or short name. The syntax colour tests rely on this when they place their scripts.
    EXPECT_TRUE(recipes->EventFolder().endsWith(u"EventHandlers/Recipe file"_s));
    // The call that raised the filter error must leave no kind behind.
    EXPECT_EQ(Find(u"dl"_s), nullptr);
    // The kind is switched on in the map file for the file-type preferences.
    const std::shared_ptr<CMapFile> switches = GetMapFile(false, u"ActiveFileTypes.map"_s, false);
    ASSERT_TRUE(switches);
    EXPECT_EQ(switches->LookupBool(u"Recipe file"_s), true);
}

TEST_F(ApplicationObject, AKindSwitchedOffGivesAnObjectButNoTemplate)
{
    {
        // The switch has to be off before the script defines the kind, since that is when it is
        // consulted. The block also drops this reference to the map file before the script runs.
        const std::shared_ptr<CMapFile> switches = GetMapFile(false, u"ActiveFileTypes.map"_s, true);
        ASSERT_TRUE(switches);
        switches->SetBool(u"Sketch file"_s, false);
    }
    const QString log = RunJs(uR"js(
var t = Application.createDocumentType("Sketch file", "Sketch", "Sketches (*.sketch)", ".sketch", "tex");
log(t.getFileType() + " " + t.getFileTypeName() + " " + t.getEOLComment() + "|" + t.tabWidth);
)js"_s);
    // The object still knows the type and name it was given, but no template stands behind it: the
    // line comment is empty, although "tex" was asked for, and the tab width is the global one.
    EXPECT_EQ(log, u".sketch Sketch file |%1\n"_s.arg(GlobalTabSettings().tabWidth));
    EXPECT_EQ(Find(u".sketch"_s), nullptr);
}

TEST_F(ApplicationObject, PlainTextOpensInTheTextEditorWithoutSyntax)
{
    CSourceDoc* document = OpenFile(u"notes.txt"_s, "a { b } // c \"d\"\n");
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<CTextEdit*>(document->FirstView());
    ASSERT_NE(view, nullptr);
    // No comment, quote or bracket syntax: the "//" and the quotes stay plain
    // text, and Go to Delimiter finds no partner for the brace.
    const QString log = RunJs(uR"js(
var e = getActiveEditor();
log(e.getSyntaxColorStyle(0, 9) + "|" + e.getSyntaxColorStyle(0, 14));
)js"_s);
    // Counting from 0, column 9 is the second slash and column 14 the d between the quotes, so a
    // comment or quote rule left on would show in one of them.
    EXPECT_EQ(log, u"plain text|plain text\n"_s);
    // Column 2 is just before the opening brace. With no partner found, the command must leave the
    // selection start where it was.
    view->SetCaret(0, 2, CaretScroll::Keep);
    view->OnCommand(40161); // Go to Delimiter
    EXPECT_EQ(view->GetSelStartLinePos().m_char, 2);
}

TEST_F(ApplicationObject, TexKindOpensItsFilesInTheTexEditor)
{
    RunJs(uR"js(Application.createDocumentType("TeX file", "TeX", "TeX Files (*.tex)", ".tex", "tex");)js"_s);
    // The C++ escape yields one backslash, so column 2 lies inside \section, and column 16 is the
    // n of "note", behind the percent sign at 14.
    CSourceDoc* document = OpenFile(u"paper.tex"_s, "\\section{One} % note\n");
    ASSERT_NE(document, nullptr);
    // The kind's editor class chooses the TeX language and its scanner.
    EXPECT_EQ(Find(u"tex"_s)->ViewClass(), u"CTexEdit"_s);
    ASSERT_NE(dynamic_cast<CTexEdit*>(document->FirstView()), nullptr);
    const QString log = RunJs(uR"js(
var e = getActiveEditor();
log(e.getDocumentTemplate().getFileType() + " " + e.getSyntaxColorStyle(0, 2) + " " + e.getSyntaxColorStyle(0, 16));
)js"_s);
    // Read through the editor's template, the type comes back without the dot it was defined with,
    // whereas the object returned by createDocumentType keeps it, as ".recipe" shows.
    EXPECT_EQ(log, u"tex attribute line comment\n"_s);
}

// The TeX editor runs its context-help script for F1 only while text is
// selected, and for the help command; without the script nothing happens.
TEST_F(ApplicationObject, TexEditorRunsItsHelpScriptForF1WithASelectionAndTheHelpCommand)
{
    RunJs(uR"js(Application.createDocumentType("TeX file", "TeX", "TeX Files (*.tex)", ".tex", "tex");)js"_s);
    auto* view = dynamic_cast<CTexEdit*>(ViewOf(OpenFile(u"help.tex"_s, "\\emph{word}\n")));
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view, Qt::Key_F1);
    // The command counts as handled even though no help script exists yet; the empty log then
    // covers both the key and the command.
    EXPECT_TRUE(view->OnCommand(CTexEdit::HelpCommand));
    EXPECT_EQ(TakeLog(), QString());

    // The script is written while the editor is already open, so the editor has to look for it at
    // each request rather than once at creation. It appends to the global log, so a second run
    // before TakeLog would show as a doubled line.
    testsupport::WriteFile(PathOf(u"Tools/Help/TexContextHelp.script"_s),
        "!!script language = JScript\n"
        "function DoCommand(id, data) { setGlobal(\"log\", getGlobal(\"log\", \"\") + \"tex help\\n\"); }\n"
        "!!/script\n");
    // The script now exists but nothing is selected, so this key press tests the selection
    // condition alone.
    QTest::keyClick(view, Qt::Key_F1);
    EXPECT_EQ(TakeLog(), QString());
    // Columns 0 to 5 cover the five characters of \emph, the end being exclusive.
    view->SelectRange(CTextPos(0, 0), CTextPos(0, 5));
    QTest::keyClick(view, Qt::Key_F1);
    EXPECT_EQ(TakeLog(), u"tex help\n"_s);
    ASSERT_TRUE(view->UpdateCommand(CTexEdit::HelpCommand).has_value());
    EXPECT_TRUE(view->OnCommand(CTexEdit::HelpCommand));
    EXPECT_EQ(TakeLog(), u"tex help\n"_s);
}

TEST_F(ApplicationObject, TemplateRulesColourTheEditorsOfAScriptDefinedKind)
{
    // The rules are set before a file of the kind is opened. The second expression has an unclosed
    // bracket: the call returns false and reports to the output panel instead of raising an error,
    // so the script goes on to the quote rule.
    const QString log = RunJs(uR"js(
var t = Application.createDocumentType("Recipe file", "Recipe", "Recipes (*.recipe)", ".recipe");
t.setEOLComment(";");
t.setMultilineComment("(*", "*)", true);
log(t.addSyntaxColorExpression("Recipe amount", "[0-9][0-9]*g", "#ff0000"));
log(t.addSyntaxColorExpression("Recipe bad", "[0-9", "#00ff00"));
t.syntaxColorQuotes(false, true);
)js"_s);
    EXPECT_EQ(log, u"true\nfalse\n"_s);
    EXPECT_TRUE(Output().contains(u"Error: The expression \"[0-9\" is not valid in call to "
                                  u"DocumentTemplate.addSyntaxColorExpression"_s))
        << Output().toStdString();
    const CColorClass* amount = ColorClassTable().FindColorClass(u"Recipe amount"_s);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->m_color, MakeColorRef(0xFF, 0, 0));
    // A refused expression must not leave its colour class behind either.
    EXPECT_EQ(ColorClassTable().FindColorClass(u"Recipe bad"_s), nullptr);

    // Columns read below: 0 is in "flour", 7 in "200g", 12 is the x in double quotes, 16 the y in
    // single quotes and 21 the s of "stir" after the semicolon. syntaxColorQuotes(false, true)
    // turns on single quotes alone, so x stays plain.
    CSourceDoc* document = OpenFile(u"soup.recipe"_s, "flour 200g \"x\" 'y' ; stir\n");
    ASSERT_NE(document, nullptr);
    const QString styles = RunJs(uR"js(
var e = getActiveEditor();
log([e.getSyntaxColorStyle(0, 0), e.getSyntaxColorStyle(0, 7), e.getSyntaxColorStyle(0, 12),
     e.getSyntaxColorStyle(0, 16), e.getSyntaxColorStyle(0, 21)].join("|"));
)js"_s);
    EXPECT_EQ(styles, u"plain text|Recipe amount|plain text|quoted string|line comment\n"_s);
}

TEST_F(ApplicationObject, RulesReadAndWrittenThroughTheObject)
{
    // Several values are set twice to show which one is refused. Tab widths 1 and 32 leave the
    // width at 4 while 8 is taken, and an indent option of 4 leaves -1 in place. An escape string
    // keeps its first character, so "^~" becomes "^". Velocity rules set to true read back as "#".
    // XMLRules and XMLTagRules are two names for one setting.
    const QString log = RunJs(uR"js(
var t = Application.createDocumentType("Rule file", "Rule", "Rules (*.rule)", ".rule");
t.setDelimiters("({[", ")}]");
log(t.getStartDelimiters() + t.getEndDelimiters());
t.tabWidth = 1; t.tabWidth = 32; var before = t.tabWidth; t.tabWidth = 8;
log(before + " " + t.tabWidth);
t.autoIndentOption = -1; t.autoIndentOption = 4;
log(t.autoIndentOption);
t.stringEscapeChar = "^~"; log("[" + t.stringEscapeChar + "]");
t.stringEscapeChar = ""; log("[" + t.stringEscapeChar + "]");
t.VelocityTagRules = true; log(t.VelocityTagRules);
t.VelocityTagRules = false; log(t.VelocityTagRules);
t.VelocityTagRules = "$"; log(t.VelocityTagRules);
t.XMLRules = true; log(t.XMLTagRules);
t.XMLTagRules = false; log(t.XMLRules + " " + t.XMLTagRules);
t.scriptFolder = "Rules"; log(t.scriptFolder + " " + (t.getCallbackFolder().indexOf("EventHandlers") >= 0));
log("[" + t.getProperty(1, 2) + "]");
var gone = Application.getDocumentTemplate("nosuch");
var orphan = Application.createDocumentType("", "", "", "");
log(orphan.getEOLComment() + "|" + orphan.setEOLComment("#") + "|" + orphan.lockOpenFiles + "|" + orphan.backgroundColorFlag);
)js"_s);
    // The last line comes from the object made with empty arguments: its getters give defaults and
    // setEOLComment returns false, as there is no kind to change.
    EXPECT_EQ(
        log, u"({[)}]\n4 8\n-1\n[^]\n[]\n#\nfalse\n$\ntrue\nfalse false\nRules true\n[]\n|false|true|-1\n"_s);
    // Checks that the setters changed the kind itself and not just the script's object. The create
    // script is now sought under "Rules", the script folder set above, instead of the kind's name
    // "Rule file".
    CEditorMultiDocTemplate* rules = Find(u"rule"_s);
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(rules->TabSettings().tabWidth, 8);
    EXPECT_TRUE(rules->TabSettingsChanged());
    EXPECT_TRUE(rules->CreateScript().endsWith(u"EventHandlers/Rules/onCreate.script"_s));
}

TEST_F(ApplicationObject, KeywordExpressionsAskTheKindsSyntaxColourScript)
{
    // The script gets each word that matches the keyword expression and answers with a colour
    // class and a length. An array colours consecutive stretches: "@pair" gives 2 characters of
    // one class, then 3 of another. null leaves the word uncoloured.
    testsupport::WriteFile(PathOf(u"Tools/EventHandlers/Note file/onSyntaxColor.script"_s),
        "!!script\n"
        "function OnEvent(editor, found, line) {\n"
        "    var word = found.key;\n"
        "    if (word == \"@red\") return newAssociation(\"Note red\", 4);\n"
        "    if (word == \"@pair\") { var a = newArray(2); a.setAt(0, newAssociation(\"Note red\", 2));\n"
        "        a.setAt(1, newAssociation(\"line comment\", 3)); return a; }\n"
        "    if (word == \"@where\") return newAssociation(\"Note red\", found.startCharIndex == 0 && "
        "line.length > 6 ? 6 : 1);\n"
        "    return null;\n"
        "}\n!!/script\n");
    // The expression "xyz" matches nothing in the file; adding it creates the colour class "Note
    // red", which the event script then refers to by name.
    RunJs(uR"js(
var t = Application.createDocumentType("Note file", "Note", "Notes (*.note)", ".note");
t.addSyntaxColorExpression("Note red", "xyz", "#cc0000");
t.specialKeywordExpression = "@[a-z][a-z]*";
)js"_s);
    CSourceDoc* document = OpenFile(u"a.note"_s, "@red @pair @other\n@where is\n");
    ASSERT_NE(document, nullptr);
    const QString styles = RunJs(uR"js(
var e = getActiveEditor();
log([e.getSyntaxColorStyle(0, 1), e.getSyntaxColorStyle(0, 5), e.getSyntaxColorStyle(0, 8),
     e.getSyntaxColorStyle(0, 13), e.getSyntaxColorStyle(1, 5), e.getSyntaxColorStyle(1, 7)].join("|"));
)js"_s);
    // On the first line "@pair" starts at column 5, so 5 and 6 are red and 7 to 9 comment. "@where
    // is" starts at 0 and is 9 long, so 6 characters are coloured: column 5 is red and 7 plain.
    // Had the script been given a wrong index or line, just column 0 would be red.
    EXPECT_EQ(styles, u"Note red|Note red|line comment|plain text|Note red|plain text\n"_s);
}

TEST_F(ApplicationObject, SmallMembersHashColourClassesAndTheEnvironment)
{
    // Setting a variable returns its former value, so it must be absent for the first call to give
    // an empty string.
    qunsetenv("TAVELIN_TEST_NEW_VARIABLE");
    const QString log = RunJs(uR"js(
log(Application.type + " " + Application.name + " " + Application.mode + " " + Application.projectLoading);
log(Application.hash("abc") + " " + Application.hash(""));
log(Application.getNetAddress("10.0.0.1") + " " + Application.getNetAddress("1.2x.3"));
Application.setColorStyle("comment", "#102030");
log(Application.setColorStyle("comment", "#0a0B0c") + " " + Application.getColorStyle("comment"));
log("[" + Application.getColorStyle("no such class") + "][" + Application.setColorStyle("comment", "102030") + "]");
log("[" + Application.setEnvironmentVariable("TAVELIN_TEST_NEW_VARIABLE", "one") + "] "
    + Application.setEnvironmentVariable("TAVELIN_TEST_NEW_VARIABLE", "two") + " "
    + Application.getEnvironmentVariable("TAVELIN_TEST_NEW_VARIABLE") + " "
    + typeof Application.getEnvironmentVariable("TAVELIN_TEST_NO_SUCH_VARIABLE"));
)js"_s);
    EXPECT_EQ(log,
        u"Application Tavelin Prime release false\n281FD3AC0F4077FE DD3E1D5BE64B7805\n10000000001 1002003\n"
        u"#102030 #0A0B0C\n[][]\n[] one two undefined\n"_s);
    // The last setColorStyle call had no leading "#", so the colour from the call before it must
    // still stand.
    EXPECT_EQ(ColorClassTable().FindColorClass(u"comment"_s)->m_color, MakeColorRef(0x0A, 0x0B, 0x0C));
    // The environment belongs to the whole process, so the variable would otherwise outlive this
    // test.
    qunsetenv("TAVELIN_TEST_NEW_VARIABLE");
}

TEST_F(ApplicationObject, ASyntaxColourScriptOpensARegionThatItsMetaTagColoursToItsEnd)
{
    // "@begin" answers with a meta tag whose function then colours line by line. A single
    // association to the end of the line keeps the region open for the next line; a second one of
    // length 0 closes it.
    testsupport::WriteFile(PathOf(u"Tools/EventHandlers/Region file/onSyntaxColor.script"_s),
        "!!script\n"
        "function colorRegion(tag, editor, found, line) {\n"
        "    var start = found.startCharIndex, end = line.indexOf(\"@end\", start);\n"
        "    if (end < 0) return newAssociation(\"Region red\", line.length - start);\n"
        "    var a = newArray(2);\n"
        "    a.setAt(0, newAssociation(\"Region red\", end + 4 - start));\n"
        "    a.setAt(1, newAssociation(\"Region red\", 0));\n"
        "    return a;\n"
        "}\n"
        "function OnEvent(editor, found, line) {\n"
        "    if (found.key == \"@begin\") return editor.newCustomMetaTag(colorRegion, null, \"region\");\n"
        "    return null;\n"
        "}\n!!/script\n");
    RunJs(uR"js(
var t = Application.createDocumentType("Region file", "Region", "Regions (*.region)", ".region");
t.addSyntaxColorExpression("Region red", "xyz", "#cc0000");
t.specialKeywordExpression = "@[a-z][a-z]*";
)js"_s);
    ASSERT_NE(OpenFile(u"a.region"_s, "@begin abc\ninside @end after\nlast\n"), nullptr);
    const QString styles = RunJs(uR"js(
var e = getActiveEditor();
log([e.getSyntaxColorStyle(0, 2), e.getSyntaxColorStyle(0, 8), e.getSyntaxColorStyle(1, 2),
     e.getSyntaxColorStyle(1, 9), e.getSyntaxColorStyle(1, 13), e.getSyntaxColorStyle(2, 1)].join("|"));
)js"_s);
    // In the second line "@end" starts at 7, so 7 + 4 - 0 = 11 characters are coloured: column 9
    // is still red and 13 plain. The third line is plain because the region was closed.
    EXPECT_EQ(styles, u"Region red|Region red|Region red|Region red|plain text|plain text\n"_s);
}

TEST_F(ApplicationObject, ACustomTypeIsOfferedByFileNewAndStartsSwitchedOn)
{
    {
        const std::shared_ptr<CMapFile> switches = GetMapFile(false, u"ActiveFileTypes.map"_s, true);
        ASSERT_TRUE(switches);
        // Letter is switched off beforehand while Memo has no entry, so the end of the test can
        // tell a default from an overwritten choice.
        switches->SetBool(u"Letter"_s, false);
    }
    // Both calls add a custom kind. The literal is raw, so the doubled backslashes reach JScript,
    // which reduces each pair to one; the C++ literal compared below spells the same single
    // backslashes.
    RunJs(uR"js(
Application.addCreateCustomType("Memo", "@Tools\\Memo\\create.script");
Application.addNewMenuDialogItem("Letter", "letter.script");
)js"_s);
    const std::vector<CEditorMultiDocTemplate*> custom = m_manager->CustomKinds();
    // The kinds are kept in the order they were added, and the size is asserted first because the
    // lines below index into the list.
    ASSERT_EQ(custom.size(), 2u);
    EXPECT_EQ(custom[0]->KindName(), u"Memo"_s);
    EXPECT_EQ(custom[0]->CreateScript(), u"@Tools\\Memo\\create.script"_s);
    EXPECT_EQ(custom[1]->KindName(), u"Letter"_s);
    EXPECT_EQ(Find(u"Memo"_s), nullptr); // not among the kinds that open files
    const std::shared_ptr<CMapFile> switches = GetMapFile(false, u"ActiveFileTypes.map"_s, true);
    EXPECT_EQ(switches->LookupBool(u"Memo"_s), true);
    // Defining a custom kind switches on a new name but leaves an existing entry as the user set
    // it.
    EXPECT_EQ(switches->LookupBool(u"Letter"_s), false);
}
