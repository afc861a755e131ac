/*
 * Turns marker operations into requests to the main window, passing the addresses of the caller's
 * strings and of a local marker, which stay valid because the caller waits for each request.
 */
#include "debuggers/ProgramCounterMarker.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "text/LineMarker.h"

using platform::LParam;
using platform::WParam;

std::optional<int> NamedMarkerLine(const QString& path, const QString& name)
{
    if (name.isEmpty() || !HasMainFrame())
        return std::nullopt;
    CLineMarker marker;
    marker.m_name = name;
    // The marker goes in with just its name set; the line is read from it only when the query
    // succeeds.
    if (!SendMainFrameMessage(WM_IDE_QUERY_LINE_MARKER, WParam(&path), LParam(&marker)))
        return std::nullopt;
    return marker.m_line;
}

bool PlaceProgramCounter(const QString& path, const QString& name, int lineIndex, ProgramCounterReveal reveal)
{
    if (!HasMainFrame())
        return false;
    const CLineMarker marker(name, lineIndex, ProgramCounterKind);
    if (!SendMainFrameMessage(WM_IDE_ADD_LINE_MARKER, WParam(&path), LParam(&marker)))
        return false;
    const IdeMessageId request
        = reveal == ProgramCounterReveal::Scroll ? WM_IDE_SHOW_PROGRAM_COUNTER : WM_IDE_GO_TO_LINE_MARKER;
    // Sent once the marker has been added; its result is ignored, so true means placed, not
    // necessarily shown.
    SendMainFrameMessage(request, WParam(&path), LParam(&name));
    return true;
}

void RemoveNamedMarker(const QString& path, const QString& name)
{
    if (!path.isEmpty() && !name.isEmpty() && HasMainFrame())
        SendMainFrameMessage(WM_IDE_REMOVE_LINE_MARKER, WParam(&path), LParam(&name));
}
