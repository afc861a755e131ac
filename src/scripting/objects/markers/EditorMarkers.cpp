// The editor object's markers, blocks, document properties and colouring
// members. Markers and properties belong to the view's document; the
// bookmark and block objects hold only the path and the marker names.

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/ScriptArguments.h"
#include "documents/SourceDoc.h"
#include "editor/EditorRequests.h"
#include "editor/SourceEdit.h"
#include "scripthost/BreakpointTable.h"
#include "scripting/objects/editor/CustomMetaTag.h"
#include "scripting/objects/editor/Editor.h"
#include "scripting/objects/editor/EditorViewLink.h"
#include "scripting/objects/markers/Block.h"
#include "scripting/objects/markers/Bookmark.h"
#include "scripting/objects/markers/Breakpoint.h"
#include "scripting/objects/markers/LineMarkerRequests.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/Range.h"
#include "scripting/objects/values/ScriptValues.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Compared with a marker's m_kind to tell bookmarks from the block markers in the same map.
constexpr int BookmarkKind = -1;

// The document's markers of a kind: the persistent map holds bookmarks and
// block markers.
int CountMarkersOfKind(const CSourceDoc& document, int kind)
{
    int count = 0;
    // The map leads from a marker's name to its text line, and the marker itself is then looked up
    // on that line. A name that its line does not know is not counted.
    for (const auto& [name, line] : document.TextModel().PersistentMarkers()) {
        const CLineMarker* marker = line->FindMarker(name);
        count += marker && marker->m_kind == kind ? 1 : 0;
    }
    return count;
}

} // namespace

Variant CXEditor::NewBookmark(Variant startLineValue, Variant endLineValue)
{
    if (!IsBound())
        return {};
    int startLine = 0, endLine = 0;
    if (const auto* range = VariantToObjectOf<CXRange>(startLineValue, CXRange::classCXRange)) {
        startLine = range->GetStartLineIndex();
        endLine = range->GetEndLineIndex();
    } else {
        startLine = RequireIntParameter(u"Editor.newBookmark()"_s, u"1"_s, startLineValue);
        // The start line is the fallback for the end, so a call with 7 alone gives 7 and 7, a
        // one-line bookmark.
        endLine = VariantToInt(endLineValue, startLine);
    }
    const QString path = GetPath();
    // A document never saved has no file that a bookmark could name.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    // The markers are placed before the object exists. The object is then created as their owner,
    // so its last release takes them out again.
    const CXBookmark::CKeys keys = CXBookmark::PlaceMarkers(path, startLine, endLine);
    return Variant(DispatchPtr(new CXBookmark(path, keys.start, keys.end, true)));
}

std::int32_t CXEditor::GetBookmarkCount() const
{
    // A view without a document counts as zero bookmarks.
    return OnView(0, [](CSourceEdit& view) {
        return view.Document() ? CountMarkersOfKind(*view.Document(), BookmarkKind) : 0;
    });
}

Variant CXEditor::SetBreakpoint(Variant lineValue)
{
    if (!IsBound())
        return {};
    const int line = RequireIntParameter(u"Editor.setBreakpoint()"_s, u"1"_s, lineValue);
    // The key ties three things together: the marker in the document, the entry in the breakpoint
    // table and the script object. Later lookups by line depend on it being the same in all of
    // them.
    const QString key = MakeMarkerKey(MarkerKeyCounter::Hexadecimal);
    const QString path = GetPath();
    DispatchRef<CXBreakpoint> breakpoint(new CXBreakpoint(path, key));
    RunOnView([&](CSourceEdit& view) {
        if (CSourceDoc* document = view.Document()) {
            auto marker = std::make_unique<CLineMarker>(key, line, CXBreakpoint::ActiveKind);
            document->TextModel().AddLineMarker(marker);
        }
    });
    // Registered after the marker is added, so that a search by line that finds the key in the
    // table can also find its line in the document.
    RegisterBreakpoint(breakpoint->Link(), path, key);
    return Variant(DispatchPtr(breakpoint));
}

std::vector<CXEditor::CBreakpointEntry> CXEditor::BreakpointsOnLine(int line) const
{
    std::vector<CBreakpointEntry> found;
    const std::optional<BreakpointMap> map = GetBreakpointMap(GetPath());
    if (!map)
        return found;
    RunOnView([&](CSourceEdit& view) {
        const CSourceDoc* document = view.Document();
        // The document is tested in the loop condition, so without one the loop does not run and
        // the result stays empty.
        for (auto entry = map->cbegin(); document && entry != map->cend(); ++entry)
            if (document->TextModel().GetMarkerLine(entry.key()) == line)
                found.push_back({ entry.key(), entry.value()->BreakpointObject() });
    });
    return found;
}

Variant CXEditor::GetBreakpoint(Variant lineValue)
{
    if (!IsBound())
        return {};
    const int line = RequireIntParameter(u"Editor.getBreakpoint()"_s, u"1"_s, lineValue);
    const std::vector<CBreakpointEntry> found = BreakpointsOnLine(line);
    // SetBreakpoint does not look for an earlier breakpoint on the line, so there can be several.
    // The last in the map's order is returned, which need not be the newest.
    return found.empty() ? Variant() : Variant(found.back().breakpoint);
}

Variant CXEditor::ClearBreakpoint(Variant lineValue)
{
    if (!IsBound())
        return Variant(false);
    const int line = RequireIntParameter(u"Editor.clearBreakpoint()"_s, u"1"_s, lineValue);
    const QString path = GetPath();
    // Collected before anything is removed, because the search needs both the table entry and the
    // marker. The list also holds references to the breakpoint objects until the method returns.
    const std::vector<CBreakpointEntry> found = BreakpointsOnLine(line);
    for (const CBreakpointEntry& entry : found)
        UnregisterBreakpoint(path, entry.key);
    RunOnView([&](CSourceEdit& view) {
        if (CSourceDoc* document = view.Document())
            for (const CBreakpointEntry& entry : found)
                document->TextModel().RemoveLineMarker(entry.key, true);
    });
    // True also when the line had no breakpoint; false means that the editor is not bound.
    return Variant(true);
}

void CXEditor::DisplayBreakpointProperties(Variant breakpoint)
{
    // A value of another class is ignored. The pointer is cast to Dispatch* before it becomes a
    // number, because the number carries no type and a base class can lie at a different address
    // than the object.
    if (auto* object = VariantToObjectOf<CXBreakpoint>(breakpoint, CXBreakpoint::classCXBreakpoint))
        SendMainFrameMessage(WM_IDE_SHOW_BREAKPOINT_DIALOG, 0, LParam(static_cast<Dispatch*>(object)));
}

Variant CXEditor::NewBlock(Variant rangeValue)
{
    const auto* range = VariantToObjectOf<CXRange>(rangeValue, CXRange::classCXRange);
    if (!range || !IsBound())
        return {};
    const CTextPos start = range->Start();
    CTextPos end = range->End();
    QString path;
    bool added = false;
    RunOnView([&](CSourceEdit& view) {
        CSourceDoc* document = view.Document();
        if (!document || !document->TextModel().AddBlockMarker(start, end))
            return;
        // A block that ends at a line's start ends at the end of the line before.
        if (end.m_char == 0 && end.m_line > 0)
            end = { end.m_line - 1, std::max(0, EditorViewLink::GetLineLength(view, end.m_line - 1)) };
        path = EditorViewLink::GetPath(view);
        added = true;
    });
    // The document can refuse the block. In that case no keys are made and no markers are added.
    if (!added)
        return {};
    const QString startKey = MakeMarkerKey(MarkerKeyCounter::Decimal);
    const QString endKey = MakeMarkerKey(MarkerKeyCounter::Decimal);
    DispatchRef<CXBlock> block(new CXBlock(path, startKey, endKey, false));
    // This is a second, separate run on the view, so the document is fetched and tested again
    // instead of being kept from the first run.
    RunOnView([&](CSourceEdit& view) {
        CSourceDoc* document = view.Document();
        if (!document)
            return;
        // Each marker carries its own key and that of its partner, so either end of the block
        // leads to the other. GetBlockList relies on this when it takes the end key from the start
        // marker.
        auto startMarker = std::make_unique<CLineMarker>(
            startKey, endKey, start.m_line, start.m_char, CLineMarker::BlockStartKind);
        auto endMarker = std::make_unique<CLineMarker>(
            endKey, startKey, end.m_line, end.m_char, CLineMarker::BlockEndKind);
        document->TextModel().AddLineMarker(startMarker);
        document->TextModel().AddLineMarker(endMarker);
        // The first and last lines are the ones that received markers, so the lines between them
        // are not repainted here.
        view.LinesNeedRepaint(start.m_line, start.m_line);
        view.LinesNeedRepaint(end.m_line, end.m_line);
    });
    return Variant(DispatchPtr(block));
}

std::int32_t CXEditor::GetBlockCount() const
{
    return OnView(0, [](CSourceEdit& view) {
        return view.Document() ? int(view.Document()->TextModel().Blocks().size()) : 0;
    });
}

Variant CXEditor::GetBlockList() const
{
    // Stays null without a document, which gives the script an empty value. A document without
    // blocks gives an empty list instead.
    DispatchRef<CXList> list;
    RunOnView([&](CSourceEdit& view) {
        const CSourceDoc* document = view.Document();
        if (!document)
            return;
        list = DispatchRef<CXList>(new CXList);
        // New block objects are made on each call, so two calls return different objects for the
        // same block; the marker keys are what they share.
        for (const CLineMarker* start : document->TextModel().Blocks())
            list->AddTailObject(
                DispatchPtr(new CXBlock(document->GetPathName(), start->m_name, start->m_secondText, false)));
    });
    return list ? Variant(DispatchPtr(list)) : Variant();
}

void CXEditor::RemoveAllBlocks()
{
    // Works on the document's markers. Block objects handed out earlier are not told.
    RunOnView([](CSourceEdit& view) {
        if (CSourceDoc* document = view.Document())
            document->TextModel().RemoveAllBlockMarkers();
    });
}

bool CXEditor::SetProperty(QString name, Variant value)
{
    // Copied once before the view is involved, so the document receives the stored form and not
    // the script's own value.
    const Variant stored = StoredCopy(value);
    RunOnView([&](CSourceEdit& view) {
        if (CSourceDoc* document = view.Document())
            document->SetProperty(name, stored);
    });
    return true;
}

Variant CXEditor::GetProperty(QString name, Variant defaultValue) const
{
    // The optional tells a missing property from one stored with an empty value. With a default of
    // 5, a missing property gives 5, while a stored empty value is returned as it is.
    std::optional<Variant> value;
    if (!name.isEmpty()) {
        RunOnView([&](CSourceEdit& view) {
            if (const CSourceDoc* document = view.Document())
                value = document->GetProperty(name);
        });
    }
    if (value)
        return std::move(*value);
    return defaultValue.IsMissing() ? Variant() : StoredCopy(defaultValue);
}

Variant CXEditor::RemoveProperty(QString name)
{
    // The removed value is handed to the script; it is empty when there was no document or no such
    // property.
    std::optional<Variant> value;
    RunOnView([&](CSourceEdit& view) {
        if (CSourceDoc* document = view.Document())
            value = document->RemoveProperty(name);
    });
    return value ? std::move(*value) : Variant();
}

Variant CXEditor::NewCustomMetaTag(Variant start, Variant end, QString name)
{
    DispatchPtr startObject = start.ToDispatch().ValueOr(nullptr);
    if (!startObject)
        return {};
    // The end object is optional: a value that is no object becomes null and is passed on, while
    // the start object is required.
    DispatchPtr endObject = end.ToDispatch().ValueOr(nullptr);
    return Variant(
        DispatchPtr(new CXCustomMetaTag(std::move(startObject), std::move(endObject), std::move(name))));
}

void CXEditor::AddKeyword(QString keyword, Variant className)
{
    const QString name = VariantToString(className);
    RunOnView([&](CSourceEdit& view) { CEditorRequests(view).BindKeyword(keyword, name); });
}

void CXEditor::SetSyntaxColorFlag(std::int32_t firstLine, std::int32_t lastLine, bool)
{
    RunOnView([=](CSourceEdit& view) {
        CSourceDoc* document = view.Document();
        if (!document)
            return;
        const int last = std::min(lastLine, document->TextModel().LineCount() - 1);
        for (int line = std::max(0, firstLine); line <= last; ++line)
            document->TextModel().WidenScanRange(line);
        // With 100 lines, a first line of 120 is beyond the last line, 99, so the loop does not
        // run and nothing is repainted.
        if (firstLine <= last)
            view.LinesNeedRepaint(std::max(0, firstLine), last);
    });
}
