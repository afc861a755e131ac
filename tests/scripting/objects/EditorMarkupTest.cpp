// The editor object's tag, keyword, breakpoint, export and custom-tag
// members against real editors, from JScript and VBScript.

#include "EditorObjectsFixture.h"
#include "base/TipWindowStack.h"
#include "editor/ColorClassInfo.h"
#include "editor/EditorLinks.h"
#include "editor/ParameterTip.h"
#include "platform/Archive.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/Token.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

// Calls the editor object's members from scripts, then checks the token object and the parameter
// tip directly from C++. In the script tests OpenFile() provides the active editor, Run() executes
// the source and returns the lines it logged, and these are compared as one text, so their order
// counts too. Where nothing is found, scripts get undefined in JScript and Empty in VBScript. The
// editor links and the stack of tips are shared beyond a single test, so a test that changes them
// leaves them as they were.
TEST_F(EditorObjects, HtmlTagsComeBackAsListsOfTokenPairs)
{
    CSourceDoc* document = OpenFile(u"page.html"_s,
        "<p>x <a href=\"a\\\"b.html\" target=_top\n"
        "   title='t' checked>link</a>\n"
        "plain > text\n");
    ASSERT_NE(ViewOf(document), nullptr);
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf16(uR"(
function show(list) {
    if (list === undefined) return "none";
    var parts = [list.name + "/" + list.count];
    for (var i = 0; i < list.count; ++i) {
        var pair = list.item(i);
        parts.push(pair.key.string + "@" + pair.key.lineIndex + "," + pair.key.charIndex + "=[" + pair.value.string
                   + "]@" + pair.value.lineIndex + "," + pair.value.charIndex + " " + pair.key.type);
    }
    return parts.join("\n");
}
var e = getActiveEditor();
log(show(e.getHtmlTag(0, 5)));
log(show(e.getHtmlTag(0, 0)));
log("text " + show(e.getHtmlTag(2, 0)) + " past " + show(e.getHtmlTag(9, 0)) + " far right " + show(e.getHtmlTag(0, 500)));
log(attempt(function () { return e.getHtmlTag(0); }));
log(attempt(function () { return e.getHtmlTag("x", 0); }));
)")));
    // The first pair is the tag itself, placed at its "<". A value's position is its first
    // character inside the quotes: href starts at 8, its quote is at 13 and the value at 14. A
    // name without a value, such as checked, gets an empty value at the name's own position.
    EXPECT_EQ(log, uR"(a/5
a@0,5=[]@0,5 Token
href@0,8=[a\"b.html]@0,14 Token
target@0,25=[_top]@0,32 Token
title@1,3=[t]@1,10 Token
checked@1,13=[]@1,13 Token
p/1
p@0,0=[]@0,0 Token
text none past none far right none
error 1000: Invalid parameter 2 in call to Editor.getHtmlTag()
error 1000: Cannot comvert parameter 1 in call to Editor.getHtmlTag() to an integer
)"_s);
}

TEST_F(EditorObjects, VBScriptReadsATagThatSpansLines)
{
    CSourceDoc* document = OpenFile(u"form.html"_s, "<input\r\n  name = \"q\"\tvalue=''>\r\n");
    ASSERT_NE(ViewOf(document), nullptr);
    // A Long and the text "0" both serve as positions, while "x" in the test above is refused
    // because it is no number.
    const QString log = Run(u"VBScript"_s, VBScript(QString::fromUtf16(uR"(
Dim e, t, i, p
Set e = getActiveEditor()
Set t = e.getHtmlTag(CLng(0), "0")
Log t.name & " " & t.count
For i = 0 To t.count - 1
    Set p = t.item(i)
    Log p.key.value & " " & p.key.lineIndex & "," & p.key.charIndex & " [" & p.value.value & "] " & p.value.lineIndex & "," & p.value.charIndex
Next
Log IsEmpty(e.getHtmlTag(1, 2))
)")));
    // Spaces around the equals sign are skipped and the tab counts as one column, so value starts
    // at 13. Its empty quotes still have a place of their own, column 20, unlike a name with no
    // value at all.
    EXPECT_EQ(log, uR"(input 3
input 0,0 [] 0,0
name 1,2 [q] 1,10
value 1,13 [] 1,20
True
)"_s);
}

TEST_F(EditorObjects, KeywordListsHoldTokensOfTheKeywordColouredWordsAsked)
{
    // Every colour run counts as keyword-coloured here, so each plain line
    // is one word to look up.
    const CEditorLinks programLinks = EditorLinks();
    // A copy is changed and the original kept, because the links outlast this test and have to be
    // put back.
    CEditorLinks links = programLinks;
    links.isKeywordClass = [](ColorClassId) { return true; };
    SetEditorLinks(links);
    CSourceDoc* document = OpenFile(u"words.txt"_s, "alpha\nbeta gamma\nalpha\nAlpha\n");
    ASSERT_NE(ViewOf(document), nullptr);
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf16(uR"(
var e = getActiveEditor();
var words = newMap();
words.add("alpha", 1);
words.add("beta", 2);
var list = e.getKeywordList(words);
log(list.count);
for (var i = 0; i < list.count; ++i) {
    var t = list.item(i);
    log(t.string + " " + t.lineIndex + "," + t.charIndex + " [" + t.lineSource + "] [" + t.tokenType + "] " + t.type);
}
log("none " + e.getKeywordList(newMap()).count);
log(attempt(function () { return e.getKeywordList(newList()); }));
log(attempt(function () { return e.getKeywordList(); }));
)")));
    const QString vb = Run(u"VBScript"_s, VBScript(QString::fromUtf16(uR"(
Dim m
Set m = newMap()
m.add "Alpha", True
Log getActiveEditor().getKeywordList(m).item(0).lineIndex
)")));
    // Both scripts have run by now; putting the links back earlier would change what the second
    // one finds.
    SetEditorLinks(programLinks);
    // An empty map gives an empty list, not undefined. A List and a missing argument are refused
    // with the same message.
    EXPECT_EQ(log, uR"(2
alpha 0,0 [alpha] [] Token
alpha 2,0 [alpha] [] Token
none 0
error 1000: Invalid parameter 1 in call to Editor.getKeywordList(). Expected Map object.
error 1000: Invalid parameter 1 in call to Editor.getKeywordList(). Expected Map object.
)"_s);
    EXPECT_EQ(vb, u"3\n"_s);
}

TEST_F(EditorObjects, BreakpointsSitOnMarkersAndClearTogether)
{
    CSourceDoc* document = OpenFile(u"debug.js"_s, "a();\nb();\nc();\nd();\n");
    ASSERT_NE(ViewOf(document), nullptr);
    // The Breakpoint dialog that displayBreakpointProperties opens is cancelled.
    int dialogs = 0;
    QTimer cancel;
    // The dialog opens in the middle of the script, before Run() returns, so a timer has to find
    // and close it. The counter is declared before the timer and therefore outlives it.
    QObject::connect(&cancel, &QTimer::timeout, [&dialogs] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++dialogs;
            dialog->reject();
        }
    });
    cancel.start(20);
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf16(uR"(
var e = getActiveEditor();
var one = e.setBreakpoint(1);
var two = e.setBreakpoint(1);
var other = e.setBreakpoint(3);
log(one.type + " " + one.getLineIndex() + " active " + one.active + " count " + one.count + " same " + (one === two));
log("path " + (one.getPath() == e.path) + " found " + e.getBreakpoint(1).getLineIndex() + " none " + typeof e.getBreakpoint(2));
e.insert(0, 0, "z();\r\n");
log("moved " + other.getLineIndex() + " at 4 " + e.getBreakpoint(4).getLineIndex() + " at 3 " + typeof e.getBreakpoint(3));
other.active = false;
other.state = "s";
other.useHandler = true;
log("inactive " + other.active + " " + other.getLineIndex() + " " + other.state + " " + other.useHandler);
log("editor " + (other.getEditor().path == e.path));
log("cleared " + e.clearBreakpoint(2) + " " + typeof e.getBreakpoint(2) + " " + one.getLineIndex() + " " + two.getLineIndex());
log("still " + e.getBreakpoint(4).getLineIndex());
log(attempt(function () { return e.setBreakpoint(); }));
e.displayBreakpointProperties(other);
e.displayBreakpointProperties(5);
)")));
    EXPECT_EQ(log, uR"(Breakpoint 1 active true count 0 same false
path true found 1 none undefined
moved 4 at 4 4 at 3 undefined
inactive false 4 s true
editor true
cleared true undefined -1 -1
still 4
error 1000: Invalid parameter 1 in call to Editor.setBreakpoint()
)"_s);
    cancel.stop();
    EXPECT_EQ(dialogs, 1) << "a breakpoint's properties open the dialog; a line number opens none";
    // The line may be given as text or as a byte. The parts are evaluated from left to right, so
    // the last lookup comes after the clearing and finds nothing.
    const QString vb = Run(u"VBScript"_s, VBScript(QString::fromUtf16(uR"(
Dim e, b
Set e = getActiveEditor()
Set b = e.setBreakpoint("0")
Log b.getLineIndex() & " " & e.getBreakpoint(CByte(0)).getLineIndex() & " " & e.clearBreakpoint(0) & " " & IsEmpty(e.getBreakpoint(0))
)")));
    EXPECT_EQ(vb, u"0 0 True True\n"_s);
}

TEST_F(EditorObjects, CustomMetaTagsKeepTheirObjectsAndNamedValues)
{
    CSourceDoc* document = OpenFile(u"meta.html"_s, "<p>\n");
    ASSERT_NE(ViewOf(document), nullptr);
    // The first argument must be an object: plain text gives no tag.
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf16(uR"(
var e = getActiveEditor();
var tag = e.newCustomMetaTag(newToken("<%", 0, 0), newToken("%>", 0, 5), "asp");
log(typeof tag + " " + tag.isSymmetric + " " + typeof e.newCustomMetaTag("text", null, "x"));
tag.isSymmetric = true;
tag.setProperty("a", 1);
tag.setProperty("a", 2);
var all = tag.getProperty("");
all.add("b", "bee");
log(tag.isSymmetric + " " + tag.getProperty("a") + " " + tag.getProperty("b") + " " + typeof tag.getProperty("c") + " " + all.count);
tag.endTag(3, 4);
)")));
    // Setting "a" again replaces its value, so the count is 2 once "b" is added. The map handed to
    // the script is the tag's own and not a copy, which is why "b" can then be read through
    // getProperty.
    EXPECT_EQ(log, u"object false undefined\ntrue 2 bee undefined 2\n"_s);
    const QString vb = Run(u"VBScript"_s, VBScript(QString::fromUtf16(uR"(
Dim e
Set e = getActiveEditor()
Log IsEmpty(e.newCustomMetaTag(Empty, Empty, "x")) & " " & e.newCustomMetaTag(newList(), Empty, "x").isSymmetric
)")));
    // Empty as the first argument gives no tag, but a List does, so the object need not be a
    // token. The second argument may be Empty.
    EXPECT_EQ(vb, u"True False\n"_s);
}

TEST_F(EditorObjects, ExportDataRunsTheExportScriptOverTheColouredLines)
{
    CSourceDoc* document = OpenFile(u"export.txt"_s, "one\ntwo\n");
    ASSERT_NE(ViewOf(document), nullptr);
    const QString exporter = PathOf(u"export.script"_s);
    // The export script appends to the global "log" that the calling script's log uses too, so the
    // lines of both come back in one text, in the order they ran.
    testsupport::WriteFile(exporter,
        QString::fromUtf16(uR"(!!script language = JScript
function add(s) { setGlobal("log", getGlobal("log", "") + s + "\n"); }
function OnOpenExport(editor) { add("open " + editor.name); return true; }
function OnExportNewLine(n) { add("line " + n); }
function OnExport(style, text) { add("[" + text + "] " + style); }
function OnExportEndLine(n) { add("end " + n); }
function OnCloseExport(editor) { add("close"); }
!!/script
)")
            .toUtf8());
    // The path goes into a JScript string literal, so it must have forward slashes; a backslash
    // would start an escape.
    const QString log = Run(u"JScript"_s,
        JScript(u"log(\"result [\" + getActiveEditor().exportData(\""_s + exporter + u"\") + \"]\");"_s));
    // The export handlers count lines from 1, unlike the editor's members, which count from 0.
    // Each line here has a single colour, so OnExport gets it in one piece. The handlers keep
    // their output to themselves, and exportData returns an empty text.
    EXPECT_EQ(log, uR"(open export.txt
line 1
[one] plain text
end 1
line 2
[two] plain text
end 2
close
result []
)"_s);
}

TEST(CXToken, ValueAndInfoNameTheTextAndLineSourceAndAnArchiveKeepsEveryField)
{
    DispatchRef<CXToken> token(new CXToken(u"word"_s, 3, 4));
    // The constructor takes only the text and the position; the type and the line source need this
    // longer form.
    token->SetToken(u"word"_s, 3, 4, u"keyword"_s, u"the line"_s);
    token->SetTokenClass(7);
    token->SetAttributesInt(9);
    token->AddChild(DispatchPtr(new CXToken(u"child"_s, 1, 2)));
    // Both properties are read by name, the way a script reaches them.
    EXPECT_EQ(
        InvokeMember(*token, u"value", DISPATCH_PROPERTYGET).value.ToText().ValueOr(QString()), u"word"_s);
    EXPECT_EQ(
        InvokeMember(*token, u"info", DISPATCH_PROPERTYGET).value.ToText().ValueOr(QString()), u"the line"_s);

    QByteArray bytes;
    {
        // The block ends the storing archive before the same bytes are loaded.
        Archive archive(ArchiveMode::Store, &bytes);
        archive.WriteObject(token.get());
    }
    std::shared_ptr<Object> loaded;
    ASSERT_TRUE(
        Archive::Load(bytes, [&](Archive& archive) { loaded = archive.ReadObject(&CXToken::classCXToken); }));
    const DispatchRef<AutomationObject> object = AutomationObject::FromArchiveObject(loaded);
    // A plain pointer into what object holds, so object has to live until the last check.
    auto* copy = static_cast<CXToken*>(object.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetString(), u"word"_s);
    EXPECT_EQ(copy->GetLineIndex(), 3);
    EXPECT_EQ(copy->GetCharIndex(), 4);
    EXPECT_EQ(copy->GetTokenType(), u"keyword"_s);
    EXPECT_EQ(copy->GetLineSource(), u"the line"_s);
    EXPECT_EQ(copy->GetTokenClass(), 7);
    EXPECT_EQ(copy->GetAttributes().ToInt32().ValueOr(0), 9);
    // The children come back as a list object inside a variant, so the pointer is null if it holds
    // something else.
    auto* children = VariantToObjectOf<CXList>(copy->GetChildList(), CXList::classCXList);
    ASSERT_NE(children, nullptr);
    EXPECT_EQ(children->GetCount(), 1);
}

TEST_F(EditorObjects, AParameterTipFollowsTheArgumentsTypedAndNests)
{
    CSourceDoc* document = OpenFile(u"call.js"_s, "f(\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    // The keys below are sent to the view, and the caret has to stand behind "f(" for them to
    // count as its arguments.
    view->setFocus();
    view->SetCaretLine(0, 2, CaretScroll::IntoView);
    // Searches anew on each call, because tips come and go during the test.
    auto tips = [&] { return view->findChildren<QWidget*>(u"ParameterTip"_s); };
    Run(u"JScript"_s, JScript(u"getActiveEditor().showAutocompletePopup(\"f\", \"a, b\");"_s));
    ASSERT_EQ(tips().size(), 1);
    auto* tip = static_cast<CParameterTip*>(tips().constFirst());
    EXPECT_TRUE(tip->isVisible());
    // The tip shows the argument's number and text; the dots say that more follow.
    EXPECT_EQ(tip->ShownText(), u"f 1: a, ..."_s);
    QTest::keyClicks(view, u"g(x,"_s); // a comma inside a nested call keeps the argument
    EXPECT_EQ(tip->ShownText(), u"f 1: a, ..."_s);
    QTest::keyClicks(view, u"y),"_s);
    // The bracket after y closes g(, so this comma is f's own and moves to argument 2. The second
    // space belongs to the argument, which was given as " b".
    EXPECT_EQ(tip->ShownText(), u"f 2:  b"_s);

    // A second tip hides the first; closing it with Escape shows the first again.
    Run(u"VBScript"_s, VBScript(u"getActiveEditor().showAutocompletePopup \"\", \"\""_s));
    QApplication::processEvents();
    // If the first tip were still on top, inner would be null and the next line would stop the
    // test.
    CParameterTip* inner = TopTipWindow() == tip ? nullptr : static_cast<CParameterTip*>(TopTipWindow());
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(tip->isVisible());
    EXPECT_EQ(inner->ShownText(), u"1: "_s);
    QTest::keyClick(view, Qt::Key_Escape);
    QApplication::processEvents(QEventLoop::AllEvents);
    // A closed tip stays a child of the view until its deferred deletion, which processEvents()
    // leaves pending. Without this call the count below could still be 2.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tips().size(), 1);
    EXPECT_TRUE(tip->isVisible());

    // The comma past the last argument reaches the editor and closes the tip.
    QTest::keyClicks(view, u"z,"_s);
    // From here on tip may point to a deleted widget and is not used again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tips().isEmpty());
    // The tips swallowed none of the typed characters: "g(x,", "y)," and "z," all follow the "f("
    // from the file.
    EXPECT_EQ(document->TextModel().GetLine(0)->Text(), u"f(g(x,y),z,"_s);
    // The stack is shared by the whole program, so a tip left on it would reach later tests.
    EXPECT_EQ(TipWindowCount(), 0);
}
