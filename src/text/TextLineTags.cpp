#include "text/LineTagState.h"
#include "text/ScanSite.h"
#include "text/SyntaxTag.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

#include <algorithm>
#include <limits>
#include <vector>

// The syntax tags of a line: which tag is in effect at a column, which tags a
// rescan removes, and how tags move with edits. The tags live in the line's
// side entry (CTextLineExtras) and are destroyed with the line.

namespace {

// Destroys tags that were already taken off their line's list.
void DestroyDetached(std::vector<CSyntaxTag*>& tags) noexcept
{
    for (CSyntaxTag* tag : tags) {
        tag->m_line = nullptr;
        delete tag;
    }
}

// How many lines GetScanState walks back before it starts from the tag the
// scans inserted last, which lies before the line while lines are scanned in
// order: a document with few tags then costs no long walks.
constexpr int ShortWalk = 32;

// The last tag of the line at or before the column; null when there is none.
CSyntaxTag* OwnTagAt(CTextLine& line, int column)
{
    if (!line.HasTags())
        return nullptr;
    const CLineTags& tags = line.Tags();
    for (auto it = tags.rbegin(); it != tags.rend(); ++it) {
        if ((*it)->m_column <= column)
            return *it;
    }
    return nullptr;
}

// The last tag of the nearest line with tags from `previous` upward, where
// `previous` lies above line `lineNumber` and the lines between have none;
// null when there is none. Back over the lines and forward along the chain
// from the first tag, in step: whichever meets the last tag before the line
// first answers. A long stretch of lines without tags (a plain text, a large
// comment) then costs no more than the tags before it, and many tags no more
// than the lines back to the nearest of them. Without a first tag there is
// no chain: scans make tags only under a document's root, which lies on no
// line and so is never the answer.
CSyntaxTag* LastTagAbove(CTextLine* previous, int lineNumber, CScanSite& site)
{
    for (CSyntaxTag* forward = site.FirstTag(); forward && previous; previous = previous->PrevInDocument()) {
        if (previous->HasTags())
            return previous->Tags().back();
        CSyntaxTag* next = forward->m_next;
        if (!next || next->GetLineNumber() >= lineNumber)
            return forward->m_line ? forward : nullptr;
        forward = next;
    }
    return nullptr;
}

} // namespace

void CTextLine::ForgetTag(CSyntaxTag* tag) noexcept
{
    if (!HasTags())
        return;
    CLineTags& tags = Tags();
    // Rescans delete tags from the end, so the search starts there.
    const auto found = std::find(tags.rbegin(), tags.rend(), tag);
    if (found != tags.rend())
        tags.erase(std::next(found).base());
    if (tags.empty())
        CTextLinePool::Instance().DropExtrasIfEmpty(this);
}

void CTextLine::DestroyTags() noexcept
{
    std::vector<CSyntaxTag*> removed;
    TakeTags(removed);
    DestroyDetached(removed);
}

CSyntaxTag* CTextLine::FindTagAt(int column)
{
    if (CSyntaxTag* tag = OwnTagAt(*this, column))
        return tag;
    for (CTextLine* previous = PrevInDocument(); previous; previous = previous->PrevInDocument()) {
        if (previous->HasTags())
            return previous->Tags().back();
    }
    return nullptr;
}

CSyntaxTag* CTextLine::FindTagAt(int column, CScanSite& site)
{
    if (CSyntaxTag* tag = OwnTagAt(*this, column))
        return tag;
    return LastTagAbove(PrevInDocument(), LineNumber(), site);
}

CSyntaxTag* CTextLine::FindTagEntry(int column, quint32 typeBits)
{
    if (!HasTags())
        return nullptr;
    for (CSyntaxTag* tag : Tags()) {
        if ((column == -1 || tag->m_column == column) && (tag->m_type & typeBits))
            return tag;
    }
    return nullptr;
}

CSyntaxTag* CTextLine::GetScanState(int column, CScanSite& site)
{
    CSyntaxTag* from = nullptr;
    int walked = 0;
    CTextLine* previous = PrevInDocument();
    for (; previous && walked < ShortWalk; previous = previous->PrevInDocument(), ++walked) {
        if (previous->HasTags()) {
            from = previous->Tags().back();
            break;
        }
    }
    if (!from && previous) {
        CSyntaxTag* last = site.LastInsertRef().Tag();
        if (last && last->GetLineNumber() < LineNumber())
            from = last;
        else
            from = LastTagAbove(previous, LineNumber(), site);
    }
    if (!from)
        from = site.FirstTag();
    return from ? from->FindOpenTagAt(LineNumber(), column) : nullptr;
}

CSyntaxTag* CTextLine::GetStateAtStart(CScanSite& site)
{
    CTextLine* previous = PrevInDocument();
    if (!previous)
        return site.FirstTag();
    return previous->GetScanState(std::numeric_limits<int>::max(), site);
}

void CTextLine::RemoveTagsFrom(int column)
{
    if (!HasTags())
        return;
    CLineTags& tags = Tags();
    const auto stays = [column](const CSyntaxTag* tag) {
        if (column == 0)
            return false;
        return tag->m_isOpen ? tag->m_column < column : tag->m_column <= column;
    };
    const auto split = std::stable_partition(tags.begin(), tags.end(), stays);
    std::vector<CSyntaxTag*> removed(split, tags.end());
    tags.erase(split, tags.end());
    if (tags.empty())
        CTextLinePool::Instance().DropExtrasIfEmpty(this);
    DestroyDetached(removed);
}

void CTextLine::RemoveTagsAfter(CSyntaxTag* tag)
{
    if (!HasTags())
        return;
    CLineTags& tags = Tags();
    const auto found = std::find(tags.begin(), tags.end(), tag);
    if (found == tags.end())
        return;
    std::vector<CSyntaxTag*> removed(found + 1, tags.end());
    tags.erase(found + 1, tags.end());
    DestroyDetached(removed);
}

void CTextLine::ShiftTags(CLineEditSite& editor, int offset, int delta)
{
    if (!HasTags() || delta == 0)
        return;
    // Partner lines past every line stand for "the document end"; the editor
    // keeps what it marks within the document.
    const int lastLine = std::numeric_limits<int>::max();
    CLineTagState state;
    state.CollectBefore(*this, 0, lastLine);
    CLineTags& tags = Tags();
    std::vector<CSyntaxTag*> removed;
    for (auto it = tags.begin(); it != tags.end();) {
        CSyntaxTag* tag = *it;
        int column = tag->m_column;
        bool remove = false;
        if (column > offset) {
            if (delta < 0 && column < offset - delta)
                remove = true;
            else
                column += delta;
        }
        if (remove || column < 0) {
            removed.push_back(tag);
            it = tags.erase(it);
            continue;
        }
        tag->m_column = column;
        ++it;
    }
    if (tags.empty())
        CTextLinePool::Instance().DropExtrasIfEmpty(this);
    DestroyDetached(removed);
    state.CollectAfter(*this, 0, lastLine);
    const int last = state.GetLastAffectedLine(-1);
    if (last > LineNumber())
        editor.MarkLinesForRecolor(*this, last);
}
