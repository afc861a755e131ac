/*
 * Notes which tags re-opened a construct before an edit removes them, then finds from the handles
 * that have gone null where scanning must restart; Collect therefore has to run while the tags
 * still exist.
 */
#include "text/ReopenedConstructs.h"

#include "text/LineTags.h"
#include "text/TextLine.h"

namespace {

// A null line or one without tags continues nothing, so the construct still counts as needing its
// closes.
bool TakenOver(CTextLine* madeOn, CSyntaxTag* construct, CSyntaxTag* after)
{
    if (!madeOn || !madeOn->HasTags())
        return false;
    for (CSyntaxTag* tag : madeOn->Tags()) {
        if (tag->TakesOverReopened(construct, after))
            return true;
    }
    return false;
}

} // namespace

void CReopenedConstructs::Collect(CTextLine& line)
{
    if (!line.HasTags())
        return;
    for (CSyntaxTag* tag : line.Tags()) {
        // Entries add up over calls, so several lines can be noted for one edit.
        if (CSyntaxTag* construct = tag->ReopenedConstruct())
            m_entries.push_back({ CTagHandle(tag), CTagHandle(construct), CTagHandle(tag->ReopenedAfter()) });
    }
}

CSyntaxTag* CReopenedConstructs::EarliestToClose(CTextLine* madeOn)
{
    CSyntaxTag* earliest = nullptr;
    for (const Entry& entry : m_entries) {
        CSyntaxTag* construct = entry.construct.Tag();
        CSyntaxTag* after = entry.after.Tag();
        // A construct or place that went with the edit was scanned again
        // already, or goes with its lines.
        if (entry.tag.Tag() || !construct || !after || TakenOver(madeOn, construct, after))
            continue;
        // The order of collecting does not matter: the smallest position wins, and equal positions
        // keep the entry noted first.
        if (!earliest || after->Position() < earliest->Position())
            earliest = after;
    }
    return earliest;
}
