// Document, smart-key, class-information and file objects against a real
// main window and real editors: a document object opens, saves and closes
// its file's editor and keeps named values; a file open as a document is
// neither moved, renamed nor deleted; the window state travels in archives.

#include "EditorObjectsFixture.h"
#include "editor/EditorLinks.h"
#include "platform/Archive.h"
#include "scripting/objects/documents/Document.h"
#include "stores/MapFile.h"
#include "stores/PreferenceMaps.h"
#include "text/LineTags.h"
#include "text/SyntaxTag.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QtEndian>

// The script's steps depend on their order: the three refusals need the editor still open, and the
// last save and close need it already closed. Each log call adds one line to the text that Run
// returns, and that text is compared whole.
TEST_F(EditorObjects, DocumentObjectsOpenSaveAndCloseTheirFilesEditor)
{
    const QString path = PathOf(u"doc.txt"_s);
    testsupport::WriteFile(path, "one\ntwo\n");
    SetScriptGlobal(u"path"_s, Variant(path));
    const QString log = Run(u"JScript"_s, JScript(uR"(
var path = getGlobal("path");
var d = File.newDocument(path);
log(d.type + " " + (d.path == path) + " " + d.exists() + " " + d.directory() + " " + File.newDocument(path + ".none").open());
var e = d.open();
log("open " + e.getLineCount() + " again " + d.load().getLineCount());
d.setProperty("n", 5);
log("properties " + d.getProperty("n") + " " + d.getProperty("x", 7) + " " + d.getProperty("x") + " " + d.removeProperty("n") + " " + d.removeProperty("n"));
e.insert(0, 0, "zero\n");
log("save " + d.save());
e.insert(0, 0, "lost\n");
log("refused " + File.deleteFile(path, false) + " " + File.rename(path, "other.txt") + " " + File.move(path, path + ".moved"));
log("close " + d.close(false, false) + " " + d.save() + " " + d.close(false, false));
)"_s));
    // A path with no file answers false to open. The default 7 passed for the unset "x" is
    // answered but not stored, since the next call without a default gives undefined.
    // removeProperty answers the removed value, 5, and then undefined once the name is gone. After
    // the close, both save and a second close answer false.
    EXPECT_EQ(log,
        u"Document true true false undefined\n"
        "open 2 again 2\n"
        "properties 5 7 undefined 5 undefined\n"
        "save true\n"
        "refused false false false\n"
        "close true false false\n"_s);
    // Saved once, then closed without saving: the second insert is gone.
    EXPECT_EQ(testsupport::ReadFile(path), "zero\none\ntwo\n");
    // The script sees only false for a refused file operation; the reason goes to the main
    // window's output panel, so it is read from there.
    const QString output = m_frame->OutputPanel()->Sink()->GetEdit()->Text();
    EXPECT_TRUE(
        output.contains(u"Error: Cannot delete \""_s + path + u"\" because it is currently opened"_s));
    EXPECT_TRUE(
        output.contains(u"Error: Cannot rename \""_s + path + u"\" because it is currently opened"_s));
}

TEST_F(EditorObjects, ADocumentsArchiveFormKeepsItsValuesAndOpensNothing)
{
    const QString path = PathOf(u"kept.txt"_s);
    testsupport::WriteFile(path, "kept\n");
    DispatchRef<CXDocument> document(new CXDocument);
    document->SetPathAndWindowState(path);
    document->SetProperty(u"answer"_s, Variant(42));
    QByteArray bytes;
    {
        // The braces end the storing archive before a second one opens the same bytes for loading.
        Archive store(ArchiveMode::Store, &bytes);
        StoreVariant(store, Variant(DispatchPtr(document)));
    }
    Archive load(ArchiveMode::Load, &bytes);
    // Only the loading archive gets this call, and it gets it before LoadVariant reads the stored
    // object.
    AllowStoredValueClasses(load);
    Variant value;
    LoadedObjectMap objects;
    LoadVariant(load, value, objects);
    auto* read = VariantToObjectOf<CXDocument>(value, CXDocument::classCXDocument);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetPath(), path);
    EXPECT_EQ(read->GetProperty(u"answer"_s, Variant()).IntValue(), 42);
    EXPECT_EQ(m_manager->FindDocumentForPath(path), nullptr) << "reading a document record opens nothing";

    // Placement validity, as the editor reads the record: the length must be 44
    // and the ten words must not all be 0 (words that add up to 0 are a placement).
    CEditorWindowState state;
    // A fresh record fails only because its placement words are 0. Its length word is already 44,
    // since the record becomes valid below without word 0 being touched.
    EXPECT_FALSE(state.IsValidWindowPlacement());
    // Words are 32-bit little-endian, so word 7 starts at byte 28 whatever the host's byte order.
    auto setWord = [&](int index, qint32 value) { qToLittleEndian(value, state.record.data() + 4 * index); };
    // These four words add up to 0 (-10 - 10 + 10 + 10), so a check that summed the words instead
    // of looking at each would wrongly refuse the record.
    setWord(7, -10);
    setWord(8, -10);
    setWord(9, 10);
    setWord(10, 10);
    EXPECT_TRUE(state.IsValidWindowPlacement());
    setWord(2, 1);
    EXPECT_TRUE(state.IsValidWindowPlacement());
    // The placement words stay non-zero here, so the wrong length alone makes the record invalid.
    setWord(0, 40);
    EXPECT_FALSE(state.IsValidWindowPlacement());
}

TEST_F(EditorObjects, SmartKeysOfAKindAreListedAndTheirSwitchIsRemembered)
{
    CSourceDoc* document = OpenFile(u"keys.txt"_s, "x\n");
    ASSERT_NE(ViewOf(document), nullptr);
    testsupport::WriteFile(PathOf(u"Keys/onBrace.script"_s), "!!script\nfunction OnEvent() {}\n!!/script\n");
    SetScriptGlobal(u"handler"_s, Variant(PathOf(u"Keys/onBrace.script"_s)));
    const QString log = Run(u"JScript"_s, JScript(uR"(
log("registered " + Application.registerSmartKeyHandler(".txt", "{", getGlobal("handler"), "Brace", true, 0));
var keys = Application.getDocumentTemplate(".txt").getSmartKeysList();
var key = keys.getHead();
log(keys.count + " " + key.eventString + " " + key.title + " " + key.active + " " + key.getFileType());
key.active = false;
key.title = "Curly";
log(key.active + " " + key.title);
)"_s));
    EXPECT_EQ(log, u"registered true\n1 { Brace true txt\nfalse Curly\n"_s);
    const std::shared_ptr<CMapFile> states = CPreferenceMaps::SmartKeysActiveState();
    ASSERT_TRUE(states);
    // Setting active from the script is enough to record the switch. The key is the file type
    // without its dot followed by the event string: ".txt" and "{" give "txt{".
    EXPECT_EQ(states->LookupBool(u"txt{"_s), false);
    CPreferenceMaps::Free();
}

TEST_F(EditorObjects, TagObjectsNameTheirTagAndItsParentUntilTheTagGoes)
{
    // The fixture colours documents as the program does.
    CSourceDoc* document = OpenFile(u"page.html"_s, "<table>\n<tr><td>x</td></tr>\n</table>\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    view->resize(400, 300);
    view->grab(); // painting scans the shown lines into tags
    // Line indexes start at 0, so this is the "<tr>" line, and its first tag is the "<tr" one.
    CTextLine* row = document->TextModel().GetLine(1);
    ASSERT_TRUE(row && row->HasTags());
    SetScriptGlobal(u"tag"_s, Variant(MakeTagObject(row->Tags().front())));
    // Removing from 1,0 to 2,0 deletes the whole tagged line while the script still holds its tag
    // object, which must then answer undefined for name, range and parent.
    const QString log = Run(u"JScript"_s, JScript(uR"(
var tag = getGlobal("tag");
var range = tag.range;
log(tag.type + " " + tag.getTagName() + " " + tag.getParent().getTagName() + " " + range.startLineIndex + "," + range.startCharIndex + " " + range.endLineIndex);
log("outermost " + tag.getParent().getParent());
getActiveEditor().remove(1, 0, 2, 0);
log("gone " + tag.getTagName() + " " + tag.range + " " + tag.getParent());
)"_s));
    EXPECT_EQ(log, u"Tag <tr <table 1,0 1\noutermost undefined\ngone undefined undefined undefined\n"_s);
    // This global holds an object tied to the document's text, so it is taken back; the tests that
    // pass plain path strings leave theirs.
    RemoveScriptGlobal(u"tag"_s);
}

// Going back from the second row, the nearest opening tags are the first row's "<td" and "<tr",
// but both are closed by then. The parent must therefore be "<table", two lines up.
TEST_F(EditorObjects, TagParentSkipsElementsClosedBeforeTheTag)
{
    CSourceDoc* document
        = OpenFile(u"rows.html"_s, "<table>\n<tr><td>x</td></tr>\n<tr><td>y</td></tr>\n</table>\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    view->resize(400, 300);
    view->grab();
    CTextLine* secondRow = document->TextModel().GetLine(2);
    ASSERT_TRUE(secondRow && secondRow->HasTags());
    SetScriptGlobal(u"tag"_s, Variant(MakeTagObject(secondRow->Tags().front())));
    const QString log = Run(u"JScript"_s, JScript(uR"(
var tag = getGlobal("tag");
log(tag.getTagName() + " in " + tag.getParent().getTagName());
)"_s));
    EXPECT_EQ(log, u"<tr in <table\n"_s);
    RemoveScriptGlobal(u"tag"_s);
}
