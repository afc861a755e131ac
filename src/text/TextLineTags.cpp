#include "text/LineTagState.h"
#include "text/LineTags.h"
#include "text/ScanSite.h"
#include "text/SyntaxTag.h"
#include "text/TextLine.h"

#include <algorithm>
#include <limits>

// The syntax tags of a line: which tag is in effect at a column, which tags a
// rescan removes, and how tags move with edits. The tags are the line's
// stretch of the tag chain, from the first one the line keeps, and are
// destroyed with the line.

std::size_t CLineTags::size() const noexcept
{
    std::size_t count = 0;
    for (const CSyntaxTag* tag = m_first; tag; tag = After(tag))
        ++count;
    return count;
}

CSyntaxTag* CLineTags::back() const noexcept
{
    CSyntaxTag* last = m_first;
    if (last) {
        while (CSyntaxTag* next = After(last))
            last = next;
    }
    return last;
}

namespace {

// Destroys the tags from `first` on along the line that `remove` picks; each
// tag leaves the chain and the line as it goes.
template <typename Picks> void DestroyTagsFrom(CSyntaxTag* first, Picks remove) noexcept
{
    for (CSyntaxTag* tag = first; tag;) {
        CSyntaxTag* next = CLineTags::After(tag);
        if (remove(tag))
            delete tag;
        tag = next;
    }
}

// How many lines GetScanState walks back before it starts from the tag the
// scans inserted last, which lies before the line while lines are scanned in
// order: a document with few tags then costs no long walks.
constexpr int ShortWalk = 32;

// The last tag of the line at or before the column; null when there is none.
CSyntaxTag* OwnTagAt(CTextLine& line, int column)
{
    CSyntaxTag* found = nullptr;
    for (CSyntaxTag* tag : line.Tags()) {
        if (tag->m_column > column)
            break;
        found = tag;
    }
    return found;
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

CLineTags CTextLine::Tags() const noexcept
{
    return CLineTags(HasTags() ? s_firstTags[Ref()].Get() : nullptr);
}

void CTextLine::TagJoinedChain(CSyntaxTag* tag) noexcept
{
    // The chain is in document order: a tag with no tag of this line before
    // it is the line's first.
    if (!tag->m_prev || tag->m_prev->m_line != this)
        SetFirstTag(tag);
}

void CTextLine::TagLeavesChain(CSyntaxTag* tag) noexcept
{
    if (HasTags() && s_firstTags[Ref()] == tag)
        SetFirstTag(CLineTags::After(tag));
}

void CTextLine::DestroyTags() noexcept
{
    DestroyTagsFrom(Tags().front(), [](const CSyntaxTag*) { return true; });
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
    // The last tag above in the chain is the last one of the line above when
    // it has tags: the answer starts there instead of at the line before it,
    // and asks nothing about the other tags of the line above.
    if (previous->HasTags())
        return previous->Tags().back()->FindOpenTagAt(
            previous->LineNumber(), std::numeric_limits<int>::max());
    return previous->GetScanState(std::numeric_limits<int>::max(), site);
}

void CTextLine::RemoveTagsFrom(int column)
{
    DestroyTagsFrom(Tags().front(), [column](const CSyntaxTag* tag) {
        if (column == 0)
            return true;
        return tag->m_isOpen ? tag->m_column >= column : tag->m_column > column;
    });
}

void CTextLine::RemoveTagsAfter(CSyntaxTag* tag)
{
    if (tag->m_line != this)
        return;
    DestroyTagsFrom(CLineTags::After(tag), [](const CSyntaxTag*) { return true; });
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
    // Tags after the offset all move by the same amount, so the line's tags
    // keep their order in the chain.
    DestroyTagsFrom(Tags().front(), [offset, delta](CSyntaxTag* tag) {
        int column = tag->m_column;
        if (column > offset) {
            // A tag that re-opened a construct stays, at the edit, for the
            // rescan that follows: removing it there closes the construct again.
            if (delta < 0 && column < offset - delta && !tag->ReopenedConstruct())
                return true;
            column = std::max(column + delta, offset);
        }
        if (column < 0)
            return true;
        tag->m_column = column;
        return false;
    });
    state.CollectAfter(*this, 0, lastLine);
    const int last = state.GetLastAffectedLine(-1);
    if (last > LineNumber())
        editor.MarkLinesForRecolor(*this, last);
}
