// Line markers read from a ".marks" side file and put on a document's lines
// as a load puts them: a marker whose line does not exist is dropped, a name
// stands for one marker, blocks come and go, and the line index stays
// consistent throughout.

#include "FuzzTarget.h"
#include "documents/SideFiles.h"
#include "documents/SourceDoc.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

#include <climits>

TAVELIN_FUZZ_TARGET(line_markers)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<CLineMarker> records;
    ReadMarkerBytes(bytes, records);
    CSourceDoc document;
    document.InitNewDocument();
    for (int line = 1; line < 16; ++line)
        document.TextModel().InsertLineAt(line, CTextLinePool::Instance().Alloc(nullptr));
    for (const CLineMarker& record : records) {
        if (record.m_kind == CLineMarker::BlockStartKind && record.m_line < INT_MAX)
            document.TextModel().AddBlockMarker(
                { record.m_line, record.m_char }, { record.m_line + 1, record.m_char });
        auto marker = std::make_unique<CLineMarker>(record);
        document.TextModel().AddLineMarker(marker);
    }
    FuzzCheck(!document.TextModel().LineIndex().Check().has_value(),
        "markers from a side file break the line index");
    for (const auto* map :
        { &document.TextModel().PersistentMarkers(), &document.TextModel().OtherMarkers() }) {
        for (const auto& [name, line] : *map)
            FuzzCheck(
                line->FindMarker(name) != nullptr, "a marker map names a marker its line does not carry");
    }
    document.TextModel().FindBlockMarkerAt(3, 0);
    FuzzCheck(document.TextModel().GetLineMarkerCount() >= 0, "the bookmark count is negative");
    // Removing lines takes their markers' names along.
    document.TextModel().RemoveLines(2, 9);
    for (const auto& [name, line] : document.TextModel().PersistentMarkers())
        FuzzCheck(line->FindMarker(name) != nullptr, "a removed line's marker is still named");
    document.TextModel().RemoveAllBlockMarkers();
    FuzzCheck(document.TextModel().Blocks().empty(), "blocks outlive their removal");
    FuzzCheck(!document.TextModel().LineIndex().Check().has_value(),
        "removing lines with markers breaks the line index");
}
