// The editor object against real editors: a main window with the document
// manager opens files, and real .script commands in JScript and VBScript
// reach the editors through Host.getActiveEditor and Host.openEditor,
// writing what they saw into the global "log".

#include "EditorObjectsFixture.h"
#include "editor/EditorUndoCommands.h"
#include "java/editor/JavaSourceEdit.h"
#include "languages/ColorClass.h"
#include "languages/ColorClassTable.h"
#include "scripthost/ScriptSite.h"
#include "scripting/objects/editor/ScriptEditUndo.h"
#include "scripting/objects/java/JavaUtilities.h"

#include <QTest>
#include <thread>

// Checks what scripts get from an editor by comparing a logged transcript with a literal one, then
// looking at the document, view and undo history behind it. Most tests open a file, run a script
// on its editor and compare the returned log. Run leaves a script's edits as separate undo
// records, while RunCommand gathers them into one, which decides how many Undo calls bring the
// text back. Tests that call CXEditor from a second thread keep this thread pumping until the
// other is done, and join it afterwards.
TEST(CXEditor, EveryMemberHasItsRowNumberAsDispid)
{
    // No file is open here: the member table is there for an editor object that has no view.
    DispatchRef<CXEditor> editor(new CXEditor);
    const MemberTable& table = editor->DispatchMembers();
    // The count is asserted before the loop, so a row added or dropped stops the test at once. Ids
    // are positions counted from 1, so a row put in the middle would shift the id of each row
    // after it.
    ASSERT_EQ(table.Entries().size(), 93u);
    for (std::size_t row = 0; row < table.Entries().size(); ++row)
        EXPECT_EQ(table.Entries()[row].id, DispId(row + 1)) << table.Entries()[row].name.toStdString();
    struct Case {
        const char16_t* name;
        DispId id;
    };
    // Sample names pin known rows, because the loop above would still pass if two rows changed
    // places. Both spellings, findMatchingDelimeter (44) and findMatchingDelimiter (67), have rows
    // of their own and must stay. ENABLEEDIT is written enableEdit by the VBScript test below, so
    // letter case must not matter. The result of Find is dereferenced directly, so a name that is
    // gone crashes here.
    for (const Case c : { Case { u"path", 1 }, Case { u"modified", 11 }, Case { u"copy", 18 },
             Case { u"insert", 27 }, Case { u"findMatchingDelimeter", 44 }, Case { u"ReleaseEditor", 46 },
             Case { u"release", 64 }, Case { u"findMatchingDelimiter", 67 }, Case { u"attachStream", 85 },
             Case { u"insertKeyDown", 86 }, Case { u"ENABLEEDIT", 93 } })
        EXPECT_EQ(table.Find(QStringView(c.name))->id, c.id) << QString::fromUtf16(c.name).toStdString();
}

TEST_F(EditorObjects, QueriesReadTextSelectionAndLinesFromJScript)
{
    CSourceDoc* document = OpenFile(u"queries.txt"_s, "first line\n\tsecond\n   \n    fourth\nlast");
    ASSERT_NE(ViewOf(document), nullptr);
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf16(uR"(
var e = getActiveEditor();
log(e.type + " " + e.name + " lines " + e.getLineCount());
log("copy [" + e.copy(0) + "] [" + e.copy(0, 6, 1, 3).replace("\r\n", "CRLF") + "] [" + e.copy(0, 0, 1, 0).replace("\r\n", "CRLF") + "]");
log("inverted [" + e.copy(1, 0, 0, 2) + "] past [" + e.copy(4, 2, 4, 99999) + "] missing " + typeof e.copy(9));
log("range copy [" + e.copy(newRange(3, 4, 4, 2)).replace("\r\n", "CRLF") + "]");
log("length " + e.getLineLength(1) + " " + typeof e.getLineLength(40) + " indent " + e.getIndentLevel(3) + " " + e.getIndentLevel(40));
log("indent index " + e.getCharIndentIndex(1) + " " + e.getCharIndentIndex(2) + " " + e.getCharIndentIndex(3));
log("select " + e.select(1, 2));
var s = e.getSelection();
log("caret " + s.startLineIndex + "," + s.startCharIndex + "-" + s.endLineIndex + "," + s.endCharIndex);
e.select(newRange(0, 2, 3, 99));
s = e.getSelection();
log("range " + s.startLineIndex + "," + s.startCharIndex + "-" + s.endLineIndex + "," + s.endCharIndex);
e.select(2, 0, 77, 0);
s = e.getSelection();
log("clamped " + s.startLineIndex + "," + s.startCharIndex + "-" + s.endLineIndex + "," + s.endCharIndex);
var t = newRange(1, 0, 3, 4);
e.trim(t);
log("trim " + t.startLineIndex + "," + t.startCharIndex + "-" + t.endLineIndex + "," + t.endCharIndex);
var blank = newRange(2, 0, 3, 4);
e.trim(blank, " \t");
log("blank trim " + blank.startLineIndex + "," + blank.startCharIndex + "-" + blank.endLineIndex + "," + blank.endCharIndex);
log(attempt(function () { return e.copy(); }));
log(attempt(function () { return e.select(1); }));
log(attempt(function () { return e.getLineLength("x"); }));
e.setMetadata(1, 2, "meta");
log("metadata " + e.getMetadata(1) + " " + e.getMetadata(2) + " " + typeof e.getMetadata(3));
e.setMetadata(1, 1);
log("cleared " + typeof e.getMetadata(1));
log("show " + e.showSelection(false) + " " + e.showSelection());
log("scroll " + e.getScrollPosition() + " " + e.getScrollPosition(false) + " visible " + e.lineVisible(0));
log("style " + e.getSyntaxColorStyle(0, 1) + " past " + typeof e.getSyntaxColorStyle(0, 500));
)")));
    EXPECT_EQ(log, uR"(Editor queries.txt lines 5
copy [first line] [lineCRLF	se] [first lineCRLF]
inverted [] past [st] missing string
range copy [fourthCRLFla]
length 7 undefined indent 1 -1
indent index 1 3 4
select true
caret 1,2-1,2
range 0,2-3,10
clamped 2,0-4,0
trim 1,1-1,7
blank trim 3,4-3,4
error 1000: Invalid parameter 1 in call to Editor.copy()
error 1000: Invalid parameter 2 in call to Editor.select()
error 1000: Cannot comvert parameter 1 in call to Editor.getLineLength() to an integer
metadata meta meta undefined
cleared undefined
show false true
scroll 0 0 visible true
style plain text past undefined
)"_s);
    // The last select in the script asked for 2,0 to 77,0. The trim, metadata and style calls
    // after it must leave the selection alone, so the view still has the clamped range.
    CSourceEdit* view = ViewOf(document);
    EXPECT_EQ(view->GetSelStartLinePos(), CTextPos(2, 0));
    EXPECT_EQ(view->GetSelEndLinePos(), CTextPos(4, 0));
}

TEST_F(EditorObjects, VBScriptPassesEachValueKind)
{
    CSourceDoc* document = OpenFile(u"vb.txt"_s, "alpha\nbeta\ngamma\n");
    ASSERT_NE(ViewOf(document), nullptr);
    const QString log = Run(u"VBScript"_s, VBScript(QString::fromUtf16(uR"(
Dim e, r, n
Set e = getActiveEditor()
n = CInt(1)
Log e.copy(n) & "|" & e.copy("2", CLng(1)) & "|" & e.copy(0, 1.6, True + 1, 3)
e.select CByte(2), 1, 2, 4
Set r = e.getSelection()
Log r.startLineIndex & "," & r.startCharIndex & "-" & r.endLineIndex & "," & r.endCharIndex
On Error Resume Next
e.copy Nothing
Log "error " & Err.Number & ": " & Err.Description
Err.Clear
e.getIndentLevel Empty
Log "error " & Err.Number & ": " & Err.Description
Err.Clear
On Error GoTo 0
Log IsEmpty(e.getLineLength(100)) & " " & e.getLineCount() & " " & e.isModified() & " " & e.modified
e.tabWidth = 0
Log e.tabWidth
e.tabWidth = 40
e.indentWidth = 8
Log e.tabWidth & " " & e.indentWidth
e.OSFileType = "UNIX"
Log e.OSFileType
e.OSFileType = "whatever"
Log e.OSFileType
Log e.setProperty("answer", 42) & " " & e.getProperty("answer") & " " & e.getProperty("none", "dflt") & " " & IsEmpty(e.getProperty("none"))
Log e.removeProperty("answer") & " " & IsEmpty(e.getProperty("answer"))
Log e.enableEdit(False) & " " & e.enableEdit() & " " & e.enableEdit(True)
)")));
    // Tab widths 0 and 40 both leave 4 in place, while the indent width takes 8. The file type is
    // matched without regard to case, and an unknown name ends up as windows. removeProperty
    // returns the value it took out, 42. enableEdit answers True when it is given a value, either
    // one; called with no argument it reports the current state, which is False after the first
    // call.
    EXPECT_EQ(log, uR"(beta|amma|p
2,1-2,4
error 1000: Cannot comvert parameter 1 in call to Editor.copy() to an integer
error 1000: Invalid parameter 1 in call to Editor.getIndentLevel()
True 3 False False
4
4 8
unix
windows
True 42 dflt True
42 True
True False True
)"_s);
    // The mode belongs to the last assignment, the unknown name that reads back as windows, and
    // not to the "UNIX" before it.
    EXPECT_EQ(document->GetLineEndMode(), 0);
    // The script's last enableEdit call passed True, so the switch-off before it has to be gone
    // from the document as well.
    EXPECT_TRUE(document->IsEditingAllowed());
}

TEST_F(EditorObjects, BookmarksAndBlocksFollowTheirMarkers)
{
    // Each line's text is its own number, so a line read back through a bookmark or block shows
    // directly which line it was.
    CSourceDoc* document = OpenFile(u"marks.txt"_s, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n");
    ASSERT_NE(ViewOf(document), nullptr);
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf16(uR"(
var e = getActiveEditor();
var one = e.newBookmark(3);
var span = e.newBookmark(3, 7);
log(one.type + " " + one.startLineIndex + " " + one.endLineIndex + " keys differ " + (one.key != span.key));
log("span " + span.startLineIndex + "-" + span.endLineIndex + " count " + e.getBookmarkCount() + " valid " + span.valid());
span.description = "d";
span.set(newRange(1, 0, 2, 0), 9);
log("moved " + span.startLineIndex + "-" + span.endLineIndex + " count " + e.getBookmarkCount() + " " + span.description);
log(attempt(function () { return span.set(); }));
log("removed " + span.remove() + " valid " + span.valid() + " " + typeof span.startLineIndex);
var b = e.newBlock(newRange(2, 0, 5, 0));
var r = b.range;
log(b.type + " " + r.startLineIndex + "," + r.startCharIndex + "-" + r.endLineIndex + "," + r.endCharIndex + " count " + e.getBlockCount());
log("overlap " + typeof e.newBlock(newRange(3, 0, 4, 0)) + " not a range " + typeof e.newBlock(3));
log("text [" + b.readValue().split("\r\n").join("|") + "] select " + b.select());
var s = e.getSelection();
log("selection " + s.startLineIndex + "," + s.startCharIndex + "-" + s.endLineIndex + "," + s.endCharIndex);
b.setProperty("p", 5);
log("property " + b.getProperty("p") + " " + b.getProperty("q", "d") + " " + typeof b.getProperty("q") + " " + b.removeProperty("p") + " " + typeof b.removeProperty("p"));
var list = e.getBlockList();
log("list " + list.count + " " + list.item(0).range.startLineIndex);
e.removeAllBlocks();
log("after removal " + e.getBlockCount() + " valid " + b.valid() + " " + typeof b.range);
)")));
    EXPECT_EQ(log, uR"(Bookmark 3 3 keys differ true
span 3-7 count 3 valid true
moved 1-2 count 3 d
error 1000: Invalid parameter 1 in call to Bookmark.set()
removed true valid false undefined
Block 2,0-4,1 count 1
overlap undefined not a range undefined
text [2|3|4] select true
selection 2,0-4,1
property 5 d undefined 5 undefined
list 1 2
after removal 0 valid false undefined
)"_s);
}

TEST_F(EditorObjects, ABlockWritesItsValueAsAnEditThatUndoes)
{
    CSourceDoc* document = OpenFile(u"block.txt"_s, "0\n1\n2\n3\n4\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    // Taken before the script runs, as the text that one Undo must bring back.
    const QString before = document->Text();
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf16(uR"(
var e = getActiveEditor();
var b = e.newBlock(newRange(1, 0, 3, 1));
log("written " + b.writeValue("one\ntwo"));
var gone = e.newBlock(newRange(0, 0, 0, 1));
gone.remove();
log("removed " + gone.writeValue("lost"));
)")));
    EXPECT_EQ(log, u"written true\nremoved false\n"_s);
    EXPECT_EQ(document->Text(), u"0\none\ntwo\n4\n"_s);
    // A single Undo is enough for three lines replaced by two. It also shows that the refused
    // write left no record on top, since that would have been undone first and the text would
    // still differ.
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(document->Text(), before);
}

TEST_F(EditorObjects, AnObjectWhoseWindowClosedKeepsItsPathAndAnswersEmpty)
{
    CSourceDoc* document = OpenFile(u"closing.txt"_s, "text\n");
    ASSERT_NE(ViewOf(document), nullptr);
    const QString path = PathOf(u"closing.txt"_s);
    // The object is put into a global so that it outlives the script and can be examined from C++
    // below. The script goes on using e after close, which must neither raise an error nor reach
    // the window that is gone.
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf16(uR"(
var e = getActiveEditor();
setGlobal("kept", e);
log("bound " + e.getLineCount() + " " + e.visible);
log("closed " + e.close(false));
log("after " + e.getLineCount() + " " + typeof e.copy(0) + " " + e.select(0, 0) + " " + e.getSelection().endCharIndex
    + " " + e.tabWidth + " " + e.visible + " " + e.modified + " " + typeof e.getLineLength(0) + " " + e.name);
log("again " + e.close());
log("edits " + typeof e.insert(0, 0, "x") + " " + typeof e.replace("x", 0) + " " + e.remove(0, 0, 0, 1) + " " + typeof e.getLines()
    + " " + typeof e.findFirst("t", 0, 0) + " [" + e.getLastCommandName() + "]");
)")));
    // The answers without a window depend on the kind of member: counts and widths give -1, flags
    // and actions false, text and line lengths undefined. getSelection still returns a range
    // object, with zeros, so a script can read its fields without a check. The name survives the
    // first close, and a second close answers false.
    EXPECT_EQ(log, uR"(bound 1 true
closed true
after -1 undefined false 0 -1 false false undefined closing.txt
again false
edits undefined undefined false undefined undefined []
)"_s);
    // The closed window's object still answers, and open finds nothing to open
    // after a close that forgot the path.
    const std::optional<Variant> kept = GetScriptGlobal(u"kept"_s);
    ASSERT_TRUE(kept.has_value());
    // The variant is turned back into the C++ object through its runtime class; a null result
    // would mean the global holds something else.
    auto* editor = VariantToObjectOf<CXEditor>(*kept, CXEditor::classCXEditor);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->IsBound());
    EXPECT_EQ(editor->GetPath(), QString());
    EXPECT_FALSE(editor->Open());
    // The global is one more reference to the editor object, so it is dropped here and does not
    // carry over into a later test.
    RemoveScriptGlobal(u"kept"_s);

    // A view destroyed under a held object (the window closed by the user):
    // the object keeps the path and binds again with open.
    CSourceDoc* second = OpenFile(u"reopen.txt"_s, "a\nb\n");
    ASSERT_NE(ViewOf(second), nullptr);
    // This reference keeps the script object alive while its view goes away, which is the
    // situation the next steps need.
    DispatchRef<CXEditor> held = EditorObjectOfView(ViewOf(second));
    ASSERT_TRUE(held);
    second->OnCloseDocument();
    // Qt destroys objects handed to deleteLater when it delivers their DeferredDelete events.
    // Delivering them here makes the view really go away before the checks; without it the object
    // could still find itself bound.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(held->IsBound());
    // A view that goes away by itself leaves the path in the object, unlike the script's close
    // above, after which the path is empty. This is what gives Open a file to bind to again.
    EXPECT_EQ(held->GetPath(), PathOf(u"reopen.txt"_s));
    EXPECT_EQ(held->GetLineCount(), -1);
    EXPECT_TRUE(held->Open());
    // "a\nb\n" counts as two lines: the final line break does not start a third.
    EXPECT_EQ(held->GetLineCount(), 2);
    Q_UNUSED(path);
}

// Two worker threads read and select in one document at the same time. Their calls have to be
// carried out on the user interface thread, so this thread must serve them while they run.
TEST_F(EditorObjects, ScriptsOnTwoThreadsQueryOneDocumentThroughTheUserInterfaceThread)
{
    CSourceDoc* document = OpenFile(u"threads.txt"_s, "one\ntwo\nthree\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    DispatchRef<CXEditor> editor = EditorObjectOfView(view);
    ASSERT_TRUE(editor);
    std::atomic<int> done { 0 };
    // The workers count mismatches in an atomic and leave the check to the main thread, after the
    // join.
    std::atomic<int> wrong { 0 };
    // The empty variants stand for omitted parameters, so Copy returns the whole line given by its
    // first argument. Selecting between the copies moves shared state of the view on purpose: the
    // text returned must depend on the arguments alone, whatever the other thread has just
    // selected.
    auto worker = [&](int line) {
        for (int i = 0; i < 200; ++i) {
            const Variant text = editor->Copy(Variant(line), Variant(), Variant(), Variant());
            if (text.Type() != VT_BSTR || text.StringValue() != QStringList { u"one"_s, u"two"_s }[line])
                ++wrong;
            editor->Select(Variant(line), Variant(i % 3), Variant(), Variant());
        }
        ++done;
    };
    std::thread first(worker, 0);
    std::thread second(worker, 1);
    // Joining straight away would deadlock: a worker waits for its call to be run here, and this
    // thread would wait for the worker. The pump runs the calls until both have counted themselves
    // done. Keep ASSERT macros out of the stretch from thread start to join, since their early
    // return would destroy a joinable std::thread and end the program.
    while (done.load() < 2)
        MessageHub::WaitPumping([&] { return done.load() == 2; }, WaitTime(50));
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    // Which thread selects last is open, so the check accepts either of their lines, 0 or 1.
    EXPECT_LE(view->GetSelStartLinePos().m_line, 1);
}

TEST_F(EditorObjects, TheActiveEditorIsOneObjectForItsView)
{
    CSourceDoc* document = OpenFile(u"same.txt"_s, "x\n");
    ASSERT_NE(ViewOf(document), nullptr);
    // This host is made by the test and not by a script engine. The editor object hangs on the
    // view, so a separate host must still hand out the same one.
    DispatchRef<CXHost> host(new CXHost);
    const InvokeOutcome first = InvokeMember(*host, u"getActiveEditor", DISPATCH_METHOD);
    const InvokeOutcome second = InvokeMember(*host, u"getActiveEditor", DISPATCH_METHOD);
    ASSERT_EQ(first.value.Type(), VT_DISPATCH);
    // Object identity is compared by pointer. Scripts rely on it when they compare two editors,
    // and a wrapper made anew for each call would fail here.
    EXPECT_EQ(first.value.DispatchValue(), second.value.DispatchValue());
    EXPECT_EQ(first.value.DispatchValue(), EditorObjectOfView(ViewOf(document)).get());
    // With one file open, index 0 is that editor. Calling getEditor without an index is an error
    // raised to the script, not a default to the active editor.
    const InvokeOutcome byIndex = InvokeMember(*host, u"getEditor", DISPATCH_METHOD, { Variant(0) });
    EXPECT_EQ(byIndex.value.DispatchValue(), first.value.DispatchValue());
    EXPECT_EQ(InvokeMember(*host, u"getEditor", DISPATCH_METHOD).code, DISP_E_EXCEPTION);
    const QString other = PathOf(u"other.txt"_s);
    // The file must be on disk first, because openEditor answers with an empty value for a path
    // that does not exist, as the last check shows.
    testsupport::WriteFile(other, "1\n2\n");
    const InvokeOutcome opened = InvokeMember(*host, u"openEditor", DISPATCH_METHOD, { Variant(other) });
    // Asserted because the next statement dereferences the object.
    ASSERT_EQ(opened.value.Type(), VT_DISPATCH);
    EXPECT_EQ(
        InvokeMember(*opened.value.DispatchValue(), u"getLineCount", DISPATCH_METHOD).value.IntValue(), 2);
    EXPECT_TRUE(InvokeMember(*host, u"openEditor", DISPATCH_METHOD, { Variant(PathOf(u"missing.txt"_s)) })
                    .value.IsEmpty());
}

TEST_F(EditorObjects, ScriptsSearchWithFindResults)
{
    CSourceDoc* document
        = OpenFile(u"search.js"_s, "var a = {b: {c: 1}};\nfoo = foo + Foo;\n  word1  word2\nend");
    ASSERT_NE(ViewOf(document), nullptr);
    // The find result carries the state of a search: each findNext starts at its startLineIndex
    // and startCharIndex and moves them past the match. A script can therefore restart a search by
    // setting both to 0, as it does with x. The helper r prints a range as start-end, or the type
    // name when there was no match.
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf16(uR"js(
var e = getActiveEditor();
function r(x) { return typeof x == "object" ? x.startLineIndex + "," + x.startCharIndex + "-" + x.endLineIndex + "," + x.endCharIndex : typeof x; }
var f = e.findFirst("foo", 0, 0);
log(f.type + " " + f.key + " " + f.found + " " + r(f.range) + " next " + f.startLineIndex + "," + f.startCharIndex);
var n = 1;
while (e.findNext(f)) n++;
log("case sensitive matches " + n + " found " + f.found + " range " + typeof f.range);
var i = e.findFirstEx("FOO", 1, 0, true, false, true);
n = 1;
while (e.findNext(i)) n++;
log("whole words ignoring case " + n + " " + i.wholeWord + " " + i.caseSensitive);
log("missing " + typeof e.findFirst("nowhere", 0, 0) + " backward " + r(e.findFirst("foo", 1, 10, false).range));
var x = e.findFirst("(w)ord(\\d)", 0, 0, true, true, true, "$2-$1");
log("regex " + r(x.range) + " sub " + r(x.getSubRange(2)) + " none " + typeof x.getSubRange(10) + " replace " + x.getReplaceValue());
log("again " + e.findNext(x) + " " + r(x.range) + " " + x.getReplaceValue() + " " + x.regularExpression);
x.startLineIndex = 0;
x.startCharIndex = 0;
log("from the top " + e.findNext(x) + " " + r(x.range));
log(attempt(function () { return e.findFirst("", 0, 0); }));
log(attempt(function () { return e.findFirst("a(", 0, 0, true, true, true); }));
log(attempt(function () { return e.findFirst("a", 0); }));
log(attempt(function () { return e.getNextWord(); }));
var w = e.findFirst("w", 2, 0);
w.startCharIndex = 0;
log("word [" + e.getNextWord(w) + "] " + r(w.range) + " [" + e.getNextWord(w) + "] then " + typeof e.getNextWord(w) + " " + w.found);
log("on the next line [" + e.getNextWord(w, "", "", true) + "] " + r(w.range));
log("backward " + typeof e.getNextWord(e.findFirst("w", 2, 6, false)));
log("no find result " + e.findNext(3));
log("partner " + r(e.findMatchingDelimiter(newRange(0, 8, 0, 9))) + " of close " + r(e.findMatchingDelimiter(newRange(0, 17, 0, 18)))
    + " not one " + typeof e.findMatchingDelimiter(newRange(0, 0, 0, 1)) + " empty " + typeof e.findMatchingDelimeter(""));
)js")));
    // Case-sensitive "foo" matches at columns 0 and 6 only; ignoring case adds "Foo" at 12, which
    // makes 3. In the pattern, group 1 is "w" and group 2 the digit, so "$2-$1" gives "1-w" for
    // word1 and "2-w" for word2. A failed search sets found to false and takes the range away.
    // getNextWord stays on its line unless the fourth argument is true, and gives nothing for a
    // backward search. The brace at 8 pairs with the one at 18, and the closing one at 17 with 12.
    EXPECT_EQ(log, uR"(FindData foo true 1,0-1,3 next 1,3
case sensitive matches 2 found false range undefined
whole words ignoring case 3 true false
missing undefined backward 1,6-1,9
regex 2,2-2,7 sub 2,6-2,7 none undefined replace 1-w
again true 2,9-2,14 2-w true
from the top true 2,2-2,7
error 1000: Search key must not be empty in Editor.findFirstEx()
error 1000: Invalid regular expression in Editor.findFirst()
error 1000: Invalid parameter 3 in call to Editor.findFirst()
error 1000: Invalid parameter 1 in call to Editor.getNextWord()
word [word1] 2,2-2,7 [word2] then undefined false
on the next line [end] 3,0-3,3
backward undefined
no find result false
partner 0,18-0,19 of close 0,12-0,13 not one undefined empty undefined
)"_s);
}

TEST_F(EditorObjects, AJScriptCommandEditsAndOneUndoRestoresTheBytes)
{
    const QByteArray original = "alpha\nbeta gamma\n\tdelta\nomega";
    CSourceDoc* document = OpenFile(u"edits.txt"_s, original);
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    const QString before = document->Text();
    // A selection is set before the command so that there is a known one for Undo to restore; the
    // edits below move the text around it.
    view->SetSelectionLines(CTextPos(1, 0), CTextPos(1, 4));
    const QString log = RunCommand(u"JScript"_s, JScriptHelpers(), QString::fromUtf16(uR"(
var e = getActiveEditor();
function r(x) { return typeof x == "object" ? x.startLineIndex + "," + x.startCharIndex + "-" + x.endLineIndex + "," + x.endCharIndex : typeof x; }
log("insert " + r(e.insert(0, 0, ">> ")) + " past end of line " + r(e.insert(0, 999, "!")));
log("replace line " + r(e.replace("BETA", 1)) + " [" + e.copy(1) + "]");
log("replace range " + r(e.replace("x\ny", newRange(2, 1, 2, 3))) + " [" + e.copy(2) + "|" + e.copy(3) + "]");
log("append " + r(e.append("\nend")) + " lines " + e.getLineCount());
log("new line " + r(e.insert(40, 0, "Z")) + " [" + e.copy(e.getLineCount() - 1) + "]");
log("first line " + r(e.insert(-3, 0, "top")) + " [" + e.copy(0) + "]");
log("remove " + e.remove(1, 0, 1, 3) + " empty " + e.remove(1, 2, 1, 2) + " inverted " + e.remove(2, 0, 1, 0) + " [" + e.copy(1) + "]");
log("inverted replace " + r(e.replace("q", 2, 3, 2, 1)) + " missing line " + r(e.replace("q", 77)));
log("indent " + e.setIndentLevel(2, 2) + " [" + e.copy(2) + "] negative " + e.setIndentLevel(2, -1) + " missing " + e.setIndentLevel(90, 1));
log(attempt(function () { return e.insert(0, 0, e); }));
log(attempt(function () { return e.replace(e, 0); }));
log(attempt(function () { return e.insert(0); }));
log(attempt(function () { return e.replace("t"); }));
log(attempt(function () { return e.remove(); }));
log(attempt(function () { return e.setIndentLevel(1); }));
log("command " + e.getLastCommandName());
e.update("Script edits");
log("named " + e.getLastCommandName());
)"));
    // Column 999 is clamped to the line end, 8, after ">> " was added to "alpha". Empty or
    // inverted ranges and missing lines change nothing and answer false, undefined or 0. An editor
    // cannot be passed as the data of its own edit. While the command runs its name is Group,
    // until update gives it one.
    EXPECT_EQ(log, uR"(insert 0,0-0,3 past end of line 0,8-0,9
replace line 1,0-1,4 [BETA]
replace range 2,1-3,1 [	x|ylta]
append 4,5-5,3 lines 6
new line 6,0-6,1 [Z]
first line 0,0-0,3 [top]
remove true empty false inverted false [alpha!]
inverted replace undefined missing line undefined
indent 1 [		BETA] negative 0 missing 0
error 1000: Cannot use this Editor as data for this Editor in call to Editor.insert()
error 1000: Cannot use this Editor as data for this Editor in call to Editor.replace()
error 1000: Invalid parameter 2 in call to Editor.insert()
error 1000: Invalid parameter 2 in call to Editor.replace()
error 1000: Invalid parameter 1 in call to Editor.remove()
error 1000: Invalid parameter 2 in call to Editor.setIndentLevel()
command Group
named Script edits
)"_s);
    EXPECT_EQ(document->Text(), u"top\nalpha!\n\t\tBETA\n\tx\nylta\nomega\nend\nZ"_s);
    const QString edited = document->Text();
    // One record for the whole command, although the script made many edits. It is asserted
    // because UndoTop is dereferenced next.
    ASSERT_EQ(view->Document()->TextModel().History().UndoCount(), 1);
    EXPECT_EQ(view->Document()->TextModel().History().UndoTop()->GetUndoText(), u"&Undo Script edits"_s);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(document->Text(), before);
    // Undo must also lead back to the unmodified state, not just to the same characters.
    EXPECT_FALSE(document->IsModified());
    // The selection the command found comes back with the text.
    EXPECT_EQ(view->GetSelStartLinePos(), CTextPos(1, 0));
    EXPECT_EQ(view->GetSelEndLinePos(), CTextPos(1, 4));
    // Redo followed by a second Undo checks that the record survives a round trip and can be
    // applied again to the same text.
    CEditorUndoCommands(*view).Redo();
    EXPECT_EQ(document->Text(), edited);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(document->Text(), before);
}

// The records can be asked for their menu texts without a document or view, so they are simply
// constructed here.
TEST(ScriptEditUndo, RecordsNameTheirMenuItems)
{
    const CXReplaceUndo replace(CTextPos(0, 0), CTextPos(0, 1), u"x"_s);
    const CXDeleteUndo remove(CTextPos(0, 0), CTextPos(0, 1));
    const CXIndentLineUndo indent(0, 1);
    struct Case {
        // A reference, so the three records above have to outlive the table that is looped over.
        const CUndoRecord& record;
        QString undo;
        QString redo;
        QString repeat;
    };
    // Only the delete record names itself in its Repeat text; the other two show the bare
    // "&Repeat".
    for (const Case& c : { Case { replace, u"&Undo XReplace"_s, u"&Redo XReplace"_s, u"&Repeat"_s },
             Case { remove, u"&Undo XDelete"_s, u"&Redo XDelete"_s, u"&Repeat XDelete"_s },
             Case { indent, u"&Undo XIndent Line"_s, u"&Redo XIndent Line"_s, u"&Repeat"_s } }) {
        EXPECT_EQ(c.record.GetUndoText(), c.undo);
        EXPECT_EQ(c.record.GetRedoText(), c.redo);
        EXPECT_EQ(c.record.GetRepeatText(), c.repeat) << c.undo.toStdString();
    }
}

TEST_F(EditorObjects, VBScriptEditsOutsideACommandAreUndoneOneByOne)
{
    CSourceDoc* document = OpenFile(u"vbedits.txt"_s, "one\ntwo\nthree\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    // The values again need conversion: CLng(22) is inserted as the text "22", True + 2 is indent
    // level 1, and 3.5 becomes three characters, so the insert at column 1 ends at 4. The script
    // makes five edits in all, the last an append of Empty.
    const QString log = Run(u"VBScript"_s, VBScript(QString::fromUtf16(uR"(
Dim e, r
Set e = getActiveEditor()
Set r = e.replace(CLng(22), CInt(1), 0, 1, 3)
Log e.copy(1) & " " & r.endCharIndex & " " & e.getLastCommandName()
Log e.setIndentLevel("2", True + 2) & " [" & e.copy(2) & "] " & e.getLastCommandName()
Log e.remove(newRange(0, 1, 0, 3)) & " [" & e.copy(0) & "] " & e.getLastCommandName()
Set r = e.insert(0, 1, 3.5)
Log r.startCharIndex & "-" & r.endCharIndex & " [" & e.copy(0) & "]"
Log IsEmpty(e.append(Empty)) & " " & e.getLineCount()
)")));
    // append(Empty) still returns a range, so IsEmpty is False, and the line count stays 3.
    EXPECT_EQ(log, uR"(22 2 XReplace
1 [	three] XIndent Line
True [o] XDelete
1-4 [o3.5]
False 3
)"_s);
    // Insert and append are recorded as replacements, so the top record reads XReplace although
    // the script's last call was append. The empty append has a record as well and needs an Undo
    // of its own.
    EXPECT_EQ(view->Document()->TextModel().History().UndoTop()->GetUndoText(), u"&Undo XReplace"_s);
    CEditorUndoCommands(*view).Undo(); // the empty append
    CEditorUndoCommands(*view).Undo(); // the insert
    EXPECT_EQ(document->Text(), u"o\n22\n\tthree\n"_s);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(document->Text(), u"one\n22\n\tthree\n"_s);
    EXPECT_EQ(view->Document()->TextModel().History().UndoTop()->GetUndoText(), u"&Undo XIndent Line"_s);
    CEditorUndoCommands(*view).Undo();
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(document->Text(), u"one\ntwo\nthree\n"_s);
    // Five Undo calls have emptied the history, so each edit made exactly one record. The first
    // replacement was undone last and is therefore on top for Redo.
    EXPECT_FALSE(view->Document()->TextModel().History().CanUndo());
    EXPECT_EQ(view->Document()->TextModel().History().RedoTop()->GetRedoText(), u"&Redo XReplace"_s);
}

TEST_F(EditorObjects, AReadOnlyEditorRefusesScriptEditsAndKeepsNoRecord)
{
    CSourceDoc* document = OpenFile(u"locked.txt"_s, "keep\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    // Editing is switched off on the document, before the script gets hold of the editor, so the
    // refusal has to come from below the script object.
    document->SetEditingAllowed(false);
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf16(uR"(
var e = getActiveEditor();
var at = e.insert(0, 2, "x");
log(typeof e.replace("y", 0) + " " + typeof e.append("z") + " " + e.setIndentLevel(0, 3) + " " + e.remove(0, 0, 0, 2)
    + " insert " + at.startCharIndex + "-" + at.endCharIndex + " [" + e.getLastCommandName() + "]");
e.removeAll();
)")));
    // The methods answer a refused edit in different ways: replace and append with undefined,
    // setIndentLevel with 0, remove with true, and insert with an empty range at the place asked
    // for, 2-2. This is why the text and the history are checked as well.
    EXPECT_EQ(log, u"undefined undefined 0 true insert 2-2 []\n"_s);
    EXPECT_EQ(document->Text(), u"keep\n"_s);
    // A refused edit must not leave an empty record, or the user would be offered an Undo that
    // does nothing.
    EXPECT_FALSE(view->Document()->TextModel().History().CanUndo());
}

// A size test for the edit and undo path: both edits cover the whole document, and one Undo has to
// rebuild 100000 lines exactly.
TEST_F(EditorObjects, RemoveAllAndAHundredThousandLineReplaceUndoExactly)
{
    QByteArray text;
    for (int i = 0; i < 100000; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    CSourceDoc* document = OpenFile(u"big.txt"_s, text);
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    const QString before = document->Text();
    const QString log = RunCommand(u"VBScript"_s, VBScriptHelpers(), uR"(
Dim e, r
Set e = getActiveEditor()
Set r = e.replace(e.copy(0, 0, 99999, 0) & "tail", 0, 0, 99999)
Log r.endLineIndex & "," & r.endCharIndex & " " & e.getLineCount()
e.removeAll
Log e.getLineCount() & " [" & e.copy(0) & "]"
)"_s);
    EXPECT_EQ(log, u"99999,4 100000\n1 []\n"_s);
    // An emptied document keeps one empty line and does not drop to zero.
    EXPECT_EQ(document->TextModel().LineCount(), 1);
    // The replacement and the removal ran in one command, so a single Undo takes back both.
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(document->Text(), before);
}

TEST_F(EditorObjects, ScriptsEditTheMatchesOfFindResultsAndListNestedDelimiters)
{
    CSourceDoc* document
        = OpenFile(u"search.js"_s, "var a = f(b, (c));\nfoo = foo + Foo;\n  word1  word2\nend");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    // A find result can be passed to replace and remove in place of a range. The edit then has to
    // move the result's next start along with the text, or the following findNext would begin at a
    // stale column.
    const QString log = RunCommand(u"JScript"_s, JScriptHelpers(), QString::fromUtf16(uR"js(
var e = getActiveEditor();
function r(x) { return typeof x == "object" ? x.startLineIndex + "," + x.startCharIndex + "-" + x.endLineIndex + "," + x.endCharIndex : typeof x; }
var x = e.findFirst("(w)ord(\\d)", 0, 0, true, true, true, "$2-$1");
log("replaced " + r(e.replace(x.getReplaceValue(), x)) + " [" + e.copy(2) + "] next " + x.startLineIndex + "," + x.startCharIndex);
log("again " + e.findNext(x) + " " + r(x.range) + " " + x.getReplaceValue());
log("removed " + e.remove(x) + " [" + e.copy(2) + "] next " + x.startCharIndex);
log("not found " + e.findNext(x) + " " + typeof e.replace("y", x) + " " + e.remove(x));
var d = e.findNextDelimiters("(", ")", 0, 0);
var out = [];
for (var k = 0; k < d.count; k++) out.push(r(d.item(k)));
log("delimiters " + out.join(" "));
)js"));
    // word1 at 2-7 becomes the three characters "1-w", so the next search starts at 5 and finds
    // word2 at 7-12, two columns left of where it was. After word2 is removed the search finds
    // nothing, and the same result used again edits nothing. Delimiter ranges run from the opening
    // one to just past the closing one, the outer pair before the nested one: 9-17, then 13-16.
    EXPECT_EQ(log, uR"(replaced 2,2-2,5 [  1-w  word2] next 2,5
again true 2,7-2,12 2-w
removed true [  1-w  ] next 7
not found false undefined false
delimiters 0,9-0,17 0,13-0,16
)"_s);
    CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(document->Text(), u"var a = f(b, (c));\nfoo = foo + Foo;\n  word1  word2\nend"_s);
}

TEST_F(EditorObjects, TheLinesObjectFoldsAndOneUndoTakesAnUpdatedOutlineBack)
{
    // Ten lines without a final break, each holding its own index, so the line numbers in the
    // outline calls can be read against the text.
    CSourceDoc* document = OpenFile(u"outline.txt"_s, "0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    // demoteLines makes the first line of the span the parent of the rest: 5 to 8 puts 6, 7 and 8
    // under 5. The outline changes are collected until update closes them as one named undo
    // record, so the two folds before the first update belong together and the flattening forms a
    // second record.
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf16(uR"(
var e = getActiveEditor();
var l = e.getLines();
l.demoteLines(5, 6);
log("short span " + l.anyChildLines());
l.demoteLines(5, 8);
log("parent " + l.getParentLineIndex(7) + " first " + l.getFirstChildLineIndex(5) + " next " + l.getNextSiblingLineIndex(6)
    + " previous " + l.getLastSiblingLineIndex(7) + " none " + l.getParentLineIndex(2) + " missing " + l.getParentLineIndex(70));
log("open " + l.childrenVisible(5) + " " + l.isVisible(6) + " fold " + l.foldLine(5) + " " + l.childrenVisible(5) + " " + l.isVisible(6));
l.demoteLines(1, 3, true);
log("collapsed " + l.childrenVisible(1) + " " + l.isVisible(2));
l.update("Outline");
log("command " + e.getLastCommandName());
l.update("nothing collected");
log("still " + e.getLastCommandName());
l.promoteAllLines();
l.update();
log("flat " + l.anyChildLines() + " " + e.getLastCommandName());
l.unfoldLine(3);
log(attempt(function () { return l.demoteLines(1); }));
log(attempt(function () { return l.foldLine(); }));
)")));
    EXPECT_EQ(log, uR"(short span false
parent 5 first 6 next 7 previous 6 none -1 missing -1
open true true fold false false false
collapsed false false
command Outline
still Outline
flat false Script
error 1000: Invalid parameter 2 in call to Lines.demoteLines
error 1000: Invalid parameter 1 in call to Lines.foldLine
)"_s);
    // Reads the parent from the text model itself, with -1 for a line that is missing or at top
    // level, so the undo checks do not lean on the script object under test.
    auto parentOf = [&](int line) {
        const CTextLine* text = document->TextModel().GetLine(line);
        return text && text->Parent() ? text->Parent()->LineNumber() : -1;
    };
    EXPECT_EQ(parentOf(7), -1);
    CEditorUndoCommands(*view).Undo(); // the flattening: both folds come back, as they were
    EXPECT_EQ(parentOf(7), 5);
    EXPECT_EQ(parentOf(2), 1);
    EXPECT_FALSE(document->TextModel().GetLine(1)->IsExpanded());
    EXPECT_FALSE(document->TextModel().GetLine(5)->IsExpanded());
    CEditorUndoCommands(*view).Undo(); // the outline
    EXPECT_FALSE(document->TextModel().HasFolds());
    EXPECT_FALSE(document->IsModified());
    // Two records took everything back, so the second update and the unfoldLine on a line without
    // children added none.
    EXPECT_FALSE(view->Document()->TextModel().History().CanUndo());
}

TEST_F(EditorObjects, KeysRunThroughTheEditorsKeyHandling)
{
    CSourceDoc* document = OpenFile(u"keys.txt"_s, "abc\ndef\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    // Key 35 takes the caret from 1,1 to the end of the line, 1,3. Key 36 with the first flag True
    // then extends the selection back to the line start. The caret is now at the front, but the
    // range is still reported in text order, 1,0-1,3.
    const QString log = Run(u"VBScript"_s, VBScript(QString::fromUtf16(uR"(
Dim e, s
Set e = getActiveEditor()
e.select 1, 1
Log e.insertKeyDown(35, False, False)
Set s = e.getSelection()
Log s.startLineIndex & "," & s.startCharIndex
e.insertKeyDown 36, True, False
Set s = e.getSelection()
Log s.startLineIndex & "," & s.startCharIndex & "-" & s.endLineIndex & "," & s.endCharIndex & " " & e.getSmartIndentLevel(1) & " " & e.getSmartIndentLevel(9)
)")));
    EXPECT_EQ(log, u"True\n1,3\n1,0-1,3 0 -1\n"_s);
}

TEST_F(EditorObjects, ScriptsOnTwoThreadsEditOneDocumentWithoutLosingAnEdit)
{
    CSourceDoc* document = OpenFile(u"twoedits.txt"_s, "\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    DispatchRef<CXEditor> editor = EditorObjectOfView(view);
    std::atomic<int> done { 0 };
    auto worker = [&](const QString& letter) {
        for (int i = 0; i < 100; ++i) {
            editor->Insert(Variant(0), Variant(i % 3), Variant(letter));
            editor->Append(Variant(letter));
        }
        ++done;
    };
    std::thread first(worker, u"a"_s);
    std::thread second(worker, u"b"_s);
    // The edits are carried out by this thread as it pumps, so the loop has to go on until both
    // workers are done; only then can the joins return.
    while (done.load() < 2)
        MessageHub::WaitPumping([&] { return done.load() == 2; }, WaitTime(50));
    first.join();
    second.join();
    const QString text = document->Text();
    EXPECT_EQ(text.count(u'a'), 200);
    EXPECT_EQ(text.count(u'b'), 200);
    // Two threads, 100 rounds and two edits a round make 400 records. A smaller number would mean
    // that edits from different calls were merged or lost.
    EXPECT_EQ(view->Document()->TextModel().History().UndoCount(), 400);
    // The records of the two threads are interleaved. Undoing them in strict reverse order must
    // lead back to the single line break, which fails if any record kept a wrong position.
    while (view->Document()->TextModel().History().CanUndo())
        CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(document->Text(), u"\n"_s);
}

// A word a script binds colours in that class in the script's language; a
// class name that does not exist binds it as a quoted string.
TEST_F(EditorObjects, AddKeywordBindsAWordIntoTheLanguagesKeywordMap)
{
    // Class names are looked up in this table, by the script's call and by ById below, so the
    // built-in classes must be in it first.
    ColorClassTable().DefineBuiltInClasses();
    CSourceDoc* document = OpenFile(u"bind.js"_s, "var total = sumOfRows(1) + tallyUp;\n");
    ASSERT_NE(ViewOf(document), nullptr);
    // The line is coloured once before the script, so the new words have to take effect on text
    // that already has its colours.
    document->TextModel().Coloring().ScanAll();
    Run(u"JScript"_s, JScript(QString::fromUtf16(uR"(
var e = getActiveEditor();
e.addKeyword("sumOfRows", "comment");
e.addKeyword("tallyUp", "no such class");
)")));
    // Scanning again gives the line new runs with the words just bound; the checks read those
    // runs.
    document->TextModel().Coloring().ScanAll();
    // Runs store lengths, not positions, so the end column is summed up on the way and the first
    // run that ends beyond the column holds it. A run that ends at 12 does not contain column 12.
    // A column past the last run gives an empty name.
    const auto classAt = [&](int column) -> QString {
        int end = 0;
        for (const CColorRun run : document->TextModel().GetLine(0)->ColorRuns()) {
            end += run.m_length;
            if (end > column) {
                const CColorClass* colorClass = ColorClassTable().ById(run.m_class);
                return colorClass ? colorClass->m_name : QString();
            }
        }
        return QString();
    };
    // The columns lie inside the words: sumOfRows starts at 12, tallyUp at 27, and total, which
    // the script did not bind, at 4.
    EXPECT_EQ(classAt(12), u"comment"_s);
    EXPECT_EQ(classAt(28), u"quoted string"_s);
    EXPECT_EQ(classAt(5), u"plain text"_s);
}

// F1 with text selected runs the JavaScript editor's help script; without a
// selection, or in an HTML page, the key runs nothing.
TEST_F(EditorObjects, F1WithASelectionRunsTheLanguagesHelpScript)
{
    // The script adds a line to the log and does not overwrite it, so a second run from one key
    // press would show as a second "help".
    testsupport::WriteFile(PathOf(u"Tools/Help/JavascriptContextHelp.script"_s),
        "!!script language = JScript\n"
        "function DoCommand(id, data) { setGlobal(\"log\", getGlobal(\"log\", \"\") + \"help\\n\"); }\n"
        "!!/script\n");
    // A help script for HTML is installed as well. Its absence therefore cannot be the reason that
    // the page stays silent, and if it did run, its own text would appear in the log.
    testsupport::WriteFile(PathOf(u"Tools/Help/htmlContextHelp.script"_s),
        "!!script language = JScript\n"
        "function DoCommand(id, data) { setGlobal(\"log\", getGlobal(\"log\", \"\") + \"html help\\n\"); }\n"
        "!!/script\n");
    CSourceEdit* script = ViewOf(OpenFile(u"help.js"_s, "document.write(1);\n"));
    ASSERT_NE(script, nullptr);
    QTest::keyClick(script, Qt::Key_F1);
    EXPECT_EQ(TakeLog(), QString());
    // Selects "document", the first eight characters; the same key a moment ago, without a
    // selection, had to leave the log empty.
    script->SelectRange(CTextPos(0, 0), CTextPos(0, 8));
    QTest::keyClick(script, Qt::Key_F1);
    EXPECT_EQ(TakeLog(), u"help\n"_s);

    CSourceEdit* page = ViewOf(OpenFile(u"help.html"_s, "<p>text</p>\n"));
    ASSERT_NE(page, nullptr);
    page->SelectRange(CTextPos(0, 3), CTextPos(0, 7));
    QTest::keyClick(page, Qt::Key_F1);
    EXPECT_EQ(TakeLog(), QString());
}

// The Java editor's help command runs the Java help script while one is
// installed, and is greyed without it.
TEST_F(EditorObjects, TheJavaHelpCommandRunsItsScriptWhileOneIsInstalled)
{
    const QString script = PathOf(u"Tools/Help/javaHelp.script"_s);
    testsupport::WriteFile(script,
        "!!script language = JScript\n"
        "function DoCommand(id, data) { setGlobal(\"log\", getGlobal(\"log\", \"\") + \"java help\\n\"); }\n"
        "!!/script\n");
    CSourceEdit* view = ViewOf(OpenFile(u"Help.java"_s, "class Help { }\n"));
    ASSERT_NE(view, nullptr);
    // The command id belongs to the Java view class, so the .java file has to have opened in a
    // view of that class.
    ASSERT_TRUE(view->IsKindOf(CJavaSourceEdit::classCJavaSourceEdit));
    EXPECT_TRUE(view->UpdateCommand(CJavaSourceEdit::JavaHelpCommand)->enabled);
    EXPECT_TRUE(view->OnCommand(CJavaSourceEdit::JavaHelpCommand));
    EXPECT_EQ(TakeLog(), u"java help\n"_s);
    // Asserted because the next check means nothing while the script is still there. The command's
    // state has to follow the file on disk: the same view must answer differently after the
    // removal.
    ASSERT_TRUE(QFile::remove(script));
    EXPECT_FALSE(view->UpdateCommand(CJavaSourceEdit::JavaHelpCommand)->enabled);
}

// "." in a Java editor runs the shipped member completion, which types the
// dot itself before it asks for the type of the chain before it (the list
// it then shows belongs to the script user interface, which this program
// part does not have).
TEST_F(EditorObjects, ADotInAJavaEditorIsTypedOnceByTheMemberCompletion)
{
    // The scripts under test are the shipped ones, copied from the source tree to the place where
    // the program looks for them. The handler and the library go together.
    for (const QString& script :
        { u"EventHandlers/Java file/onMemberCompletion.script"_s, u"Library/MemberCompletion.script"_s }) {
        QFile shipped(testsupport::SourceDir() + u"/data/Tools/"_s + script);
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << script.toStdString();
        testsupport::WriteFile(PathOf(u"Tools/"_s + script), shipped.readAll());
    }
    // The completion script finds the Java utilities under this shared name. The object is taken
    // out again at the end so that later tests do not see it.
    CScriptSite::SetSharedObject(u"Java"_s, DispatchPtr(new CXJavaUtilities));
    CSourceDoc* document = OpenFile(u"Complete.java"_s,
        "import java.util.*;\nclass Complete {\n  List<String> names;\n  void f() {\n    names\n  }\n}\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(document->GetDocTemplate(), nullptr);
    // Checks that the handler file was picked up for the dot. Without a handler the dot would be
    // typed as an ordinary key, and the text check below would pass without the script having run.
    EXPECT_NE(
        dynamic_cast<CEditorMultiDocTemplate*>(document->GetDocTemplate())->FindKeyHandler(u"."_s), nullptr);
    view->setFocus();
    view->SetCaretLine(4, 9, CaretScroll::Keep);
    QTest::keyClicks(view, u"."_s);
    // The dot arrives some time after the key press, when the script has run, so the wait pumps
    // the message hub too and ends as soon as the line differs. The result of the wait is not
    // checked, since a timeout shows in the comparison below.
    QTest::qWaitFor(
        [&] {
            MessageHub::PumpPending();
            return document->TextModel().GetLine(4)->Text() != u"    names"_s;
        },
        10000);
    // One more round for work still queued, so that a second dot arriving late would be seen by
    // the exact comparison.
    MessageHub::PumpPending();
    EXPECT_EQ(document->TextModel().GetLine(4)->Text(), u"    names."_s);
    EXPECT_EQ(TakeLog(), QString());
    CScriptSite::SetSharedObject(u"Java"_s, DispatchPtr());
}

TEST_F(EditorObjects, TypingWhileAScriptThreadEditsTheSameLinesLosesNothingAndUndoesExactly)
{
    CSourceDoc* document = OpenFile(u"typing.txt"_s, "first line\nsecond line\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    // The reference for the last check, when the typed keys and the script edits have all been
    // undone.
    const QString original = document->Text();
    DispatchRef<CXEditor> editor = EditorObjectOfView(view);
    ASSERT_TRUE(editor);
    view->setFocus();
    // Places the caret right after "second", so the typed text belongs between that word and "
    // line", wherever the caret is pushed to.
    view->SetCaretLine(1, 6, CaretScroll::Keep);
    std::atomic<bool> stop { false };
    std::atomic<int> edits { 0 };
    std::atomic<bool> finished { false };
    // The script inserts before the caret on the caret's own line, and on
    // the line above, while the user types.
    std::thread script([&] {
        while (!stop.load()) {
            editor->Insert(Variant(1), Variant(0), Variant(u"s"_s));
            editor->Insert(Variant(0), Variant(0), Variant(u"t"_s));
            ++edits;
        }
        finished = true;
    });
    // The word has blanks in it, so the typing crosses word boundaries; ten rounds of seven keys
    // make 70 key presses.
    const QString word = u"xyz wv "_s;
    QString typed;
    for (int round = 0; round < 10; ++round) {
        for (const QChar c : word) {
            QTest::keyClick(view, c.toLatin1());
            typed += c;
            // At least one script edit between two keys.
            const int before = edits.load();
            // The count is read after the key and must then grow, which forces the two sources of
            // edits to alternate. Pumping is what lets the script's inserts run at all; waiting
            // without it would run into the timeout.
            MessageHub::WaitPumping([&] { return edits.load() > before; }, WaitTime(5000));
        }
    }
    // The thread's last call needs the pump to end.
    stop = true;
    // The script thread may be inside an Insert that waits for this thread, so join must not come
    // before finished is set. As in the other thread tests, no ASSERT may stand between the start
    // of the thread and its join.
    MessageHub::WaitPumping([&] { return finished.load(); }, WaitTime(10000));
    script.join();
    // Read after the join, when the number can no longer change. Each finished round put one "s"
    // and one "t" into the text.
    const int count = edits.load();
    ASSERT_GE(count, int(typed.size()));
    // Every script edit and every key is there, the typed text in one piece after the caret's start.
    EXPECT_EQ(document->TextModel().GetLine(0)->Text(), QString(count, u't') + u"first line"_s);
    // The caret must move right with each "s" inserted before it on its line. If it stayed at its
    // old column, the typed letters would be scattered among the earlier text.
    EXPECT_EQ(document->TextModel().GetLine(1)->Text().toStdString(),
        (QString(count, u's') + u"second"_s + typed + u" line"_s).toStdString());
    // Typed keys and script edits alternate in the history, and each Undo has to find its text at
    // the columns that held when the edit was made.
    while (view->Document()->TextModel().History().CanUndo())
        CEditorUndoCommands(*view).Undo();
    EXPECT_EQ(document->Text(), original);
}

TEST_F(EditorObjects, NewEditorOpensAnUntitledDocumentOfTheNamedKind)
{
    // newEditor takes either a bare extension or a file name. The first editor starts with one
    // empty line and can be edited at once; the second shows that the name is reported without its
    // extension, Notes for "Notes.js".
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf16(uR"(
var e = newEditor(".txt");
log(e == null ? "no editor" : "editor of " + e.getLineCount() + " line");
e.insert(0, 0, "typed");
log(e.copy(0));
var named = newEditor("Notes.js");
log(named == null ? "no editor" : named.name);
)")));
    EXPECT_EQ(log, u"editor of 1 line\ntyped\nNotes\n"_s);
}
