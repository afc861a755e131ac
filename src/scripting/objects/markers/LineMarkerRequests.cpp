/*
 * Carries out marker requests for a file by its path. Query, add and remove choose the same way:
 * the open document if there is one, otherwise the side file. The choice and the work run together
 * on the user-interface thread, and the result comes back in a local variable of the waiting
 * caller. Going to a marker differs, as it opens the file first and then uses the document alone.
 */
#include "scripting/objects/markers/LineMarkerRequests.h"

#include "base/DocumentRequestRecords.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "documents/SideFiles.h"
#include "documents/SourceDoc.h"
#include "documents/SourceDocActions.h"
#include "scripting/objects/documents/File.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "text/LineMarker.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The document of the path, found by the document manager's own matching.
CSourceDoc* DocumentOf(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    auto* document = reinterpret_cast<CDocument*>(
        SendMainFrameMessage(WM_IDE_FIND_DOCUMENT, 0, platform::LParam(&path)));
    // The answer arrives as a plain number, so the casts check the document's kind and IsLive
    // checks that it is still among the live ones. Another kind of document gives null.
    auto* editors = dynamic_cast<CEditorsDoc*>(document);
    return CEditorsDoc::IsLive(editors) ? dynamic_cast<CSourceDoc*>(editors) : nullptr;
}

} // namespace

CSourceDoc* FindOpenSourceDocument(const QString& path)
{
    // An exact match of the path is tried first, and the document manager is asked only when that
    // fails.
    for (CEditorsDoc* document : CEditorsDoc::LiveDocuments()) {
        if (document == nullptr)
            continue;
        auto* source = dynamic_cast<CSourceDoc*>(document);
        if (source && !path.isEmpty() && source->GetPathName() == path)
            return source;
    }
    return DocumentOf(path);
}

bool QueryLineMarker(const QString& path, CLineMarker& marker)
{
    bool found = false;
    // An open document's answer is final: if it lacks the marker, the side file is not asked.
    RunOnUiThread([&] {
        if (CSourceDoc* document = FindOpenSourceDocument(path))
            found = document->TextModel().GetLineMarker(marker, marker.m_name);
        else if (!path.isEmpty())
            found = GetSideFileLineMarker(marker, path, marker.m_name);
    });
    return found;
}

bool AddLineMarker(const QString& path, const CLineMarker& marker)
{
    bool added = false;
    RunOnUiThread([&] {
        // The copy is handed over for keeping, so the caller's marker stays unchanged and may be a
        // temporary.
        auto copy = std::make_unique<CLineMarker>(marker);
        if (CSourceDoc* document = FindOpenSourceDocument(path))
            added = document->TextModel().AddLineMarker(copy);
        else if (!path.isEmpty())
            added = AddSideFileLineMarker(std::move(copy), path); // kept in the file's side file
    });
    return added;
}

void RemoveLineMarker(const QString& path, const QString& name)
{
    RunOnUiThread([&] {
        if (CSourceDoc* document = FindOpenSourceDocument(path))
            document->TextModel().RemoveLineMarker(name, true);
        else if (!path.isEmpty())
            RemoveSideFileLineMarker(name, path);
    });
}

bool GoToLineMarker(const QString& path, const QString& name)
{
    // The file is opened (or brought forward) to show the marker's line.
    if (!path.isEmpty() && !IsOpenAsDocument(path)) {
        COpenOptions options;
        SendMainFrameMessage(WM_IDE_OPEN_FILE, platform::WParam(&options), platform::LParam(&path));
    }
    bool moved = false;
    RunOnUiThread([&] {
        CSourceDoc* document = FindOpenSourceDocument(path);
        const int line = document ? document->TextModel().GetMarkerLine(name) : -1;
        if (line >= 0) {
            ShowLine(*document, line + 1, true);
            moved = true;
        }
    });
    return moved;
}
