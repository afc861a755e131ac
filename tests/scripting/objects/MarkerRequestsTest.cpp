// The main window's line-marker requests: markers of a file that is not open
// live in its side file until it opens, named values of documents, and the
// program counter that debugger scripts move through an editor's file.

#include "EditorObjectsFixture.h"
#include "documents/SideFiles.h"
#include "text/LineMarker.h"

#include <QScopeGuard>

TEST_F(EditorObjects, MarkersOfAFileThatIsNotOpenLiveInItsSideFileUntilItOpens)
{
    const QString path = PathOf(u"closed.txt"_s);
    testsupport::WriteFile(path, "0\n1\n2\n3\n");
    CLineMarker marker;
    marker.m_name = u"kept"_s;
    marker.m_line = 2;
    EXPECT_FALSE(SendMainFrameMessage(WM_IDE_ADD_LINE_MARKER, WParam(&path), LParam(&marker)))
        << "without a side-file index there is nowhere to keep it";
    ASSERT_TRUE(CSideFileIndex::Load(PathOf(u"Data"_s)));
    const auto dropIndex = qScopeGuard([] { CSideFileIndex::Drop(); });
    EXPECT_TRUE(SendMainFrameMessage(WM_IDE_ADD_LINE_MARKER, WParam(&path), LParam(&marker)));
    CLineMarker transient = marker;
    transient.m_name = u"transient"_s;
    transient.m_kind = 3; // not a kind the side file keeps
    EXPECT_FALSE(SendMainFrameMessage(WM_IDE_ADD_LINE_MARKER, WParam(&path), LParam(&transient)));

    CLineMarker asked;
    asked.m_name = u"kept"_s;
    ASSERT_TRUE(SendMainFrameMessage(WM_IDE_QUERY_LINE_MARKER, WParam(&path), LParam(&asked)));
    EXPECT_EQ(asked.m_line, 2);

    // Going to the marker opens the file on the marker's line.
    const QString name = u"kept"_s;
    ASSERT_TRUE(SendMainFrameMessage(WM_IDE_GO_TO_LINE_MARKER, WParam(&path), LParam(&name)));
    auto* document = dynamic_cast<CSourceDoc*>(
        reinterpret_cast<CDocument*>(SendMainFrameMessage(WM_IDE_FIND_DOCUMENT, 0, LParam(&path))));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->TextModel().GetMarkerLine(u"kept"_s), 2);
    EXPECT_EQ(SendMainFrameMessage(WM_IDE_GET_BOOKMARK_COUNT, 0, LParam(document)), 1);

    // Named values of the document, asked of the document or of its editor.
    CPropertyRequest set { u"p"_s, Variant(5) };
    EXPECT_TRUE(SendMainFrameMessage(WM_IDE_SET_PROPERTY, WParam(document), LParam(&set)));
    CPropertyRequest get { u"p"_s, Variant() };
    ASSERT_TRUE(SendMainFrameMessage(WM_IDE_GET_PROPERTY, WParam(ViewOf(document)), LParam(&get)));
    EXPECT_EQ(get.value.ToInt32().ValueOr(0), 5);
    CPropertyRequest removed { u"p"_s, Variant() };
    EXPECT_TRUE(SendMainFrameMessage(WM_IDE_REMOVE_PROPERTY, WParam(document), LParam(&removed)));
    EXPECT_FALSE(SendMainFrameMessage(WM_IDE_GET_PROPERTY, WParam(document), LParam(&get)));
    int stranger = 0;
    EXPECT_FALSE(SendMainFrameMessage(WM_IDE_SET_PROPERTY, WParam(&stranger), LParam(&set)));

    // Removed from the closed file, it does not come back.
    m_manager->CloseDocuments(true);
    SendMainFrameMessage(WM_IDE_REMOVE_LINE_MARKER, WParam(&path), LParam(&name));
    EXPECT_FALSE(SendMainFrameMessage(WM_IDE_QUERY_LINE_MARKER, WParam(&path), LParam(&asked)));
}

TEST_F(EditorObjects, AProgramCounterMovesThroughAFileFollowsItsEditsAndGoesWithItsObject)
{
    CSourceDoc* document = OpenFile(u"debugged.js"_s, "a();\nb();\nc();\nd();\n");
    ASSERT_NE(ViewOf(document), nullptr);
    const QString log = Run(u"JScript"_s, JScript(QString::fromUtf16(uR"(
var e = getActiveEditor();
var pc = newProgramCounter();
log(pc.type + " " + pc.lineIndex + " [" + pc.path + "] " + typeof pc.getEditor());
log("placed " + pc.moveTo(e, 2) + " at " + pc.lineIndex + " again " + pc.moveTo(e, 2) + " moved " + pc.moveTo(e, 1) + " at " + pc.lineIndex);
e.insert(0, 0, "first();\r\n");
log("after an edit " + pc.lineIndex + " editor " + (pc.getEditor().path == pc.path));
log(attempt(function () { return pc.moveTo("x", 1); }));
pc.remove();
log("removed " + pc.lineIndex + " [" + pc.path + "] placed again " + pc.moveTo(e, 0));
setGlobal("pc", pc);
)")));
    EXPECT_EQ(log,
        u"ProgramCounter -1 [] undefined\n"
        u"placed true at 2 again false moved true at 1\n"
        u"after an edit 2 editor true\n"
        u"error 1000: Invalid parameter 1 in call to ProgramCounter.moveTo. Expected Editor object.\n"
        u"removed -1 [] placed again true\n"_s);
    // One program-counter marker at a time, and none once the object is released.
    auto counters = [&] {
        int count = 0;
        for (int line = 0; line < document->TextModel().LineCount(); ++line) {
            for (const CLineMarker* marker : document->TextModel().GetLine(line)->Markers())
                count += marker->m_kind == 4 ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(counters(), 1);
    Run(u"JScript"_s, JScript(u"removeGlobal(\"pc\");"_s));
    DeleteAllScriptCacheEntries();
    EXPECT_EQ(counters(), 0);
}
