/*
 * Walks the fold tree by parent, first child and sibling links and mends those links when a line
 * leaves its place. No link to the last child or the depth is kept, so both are found by walking.
 * SetLink chooses after each change whether a line's links fit in two flags or need an entry in
 * the links array. Unlink and FlattenChildren set each new sibling connection from both sides, so
 * they read the old neighbours before overwriting them.
 */
#include "text/TextLine.h"

// Navigation and relinking in the fold tree. A line's children follow it in
// document order one level deeper; document order is the pre-order walk.
// Links are read and written through the accessors, which keep the simple
// shape (a top-level line whose siblings are its neighbouring records) out of
// the links array.

namespace {

// Record 7 with siblings 6 and 8, or with none, is simple; a previous sibling 5, a parent or a
// child makes it need an entry.
bool IsSimple(const CLineLinks& links, LineRef ref) noexcept
{
    return links.parent == 0 && links.firstChild == 0
        && (links.prevSibling == 0 || links.prevSibling == ref - 1)
        && (links.nextSibling == 0 || links.nextSibling == ref + 1);
}

} // namespace

CLineLinks CTextLine::ImplicitLinks() const noexcept
{
    const LineRef ref = Ref();
    return { 0, 0, (m_flags & PrevAdjacentFlag) ? ref - 1 : 0, (m_flags & NextAdjacentFlag) ? ref + 1 : 0 };
}

// Loads all four links from the form in use, changes one and picks the form anew. Going back to
// the flags leaves the old array entry as it is; with LinksFlag off it no longer counts.
void CTextLine::SetLink(LineRef CLineLinks::*field, LineRef value) noexcept
{
    const bool stored = m_flags & LinksFlag;
    CLineLinks links = stored ? Links() : ImplicitLinks();
    if (links.*field == value)
        return;
    links.*field = value;
    const LineRef ref = Ref();
    if (IsSimple(links, ref)) {
        m_flags &= ~(LinksFlag | PrevAdjacentFlag | NextAdjacentFlag);
        if (links.prevSibling)
            m_flags |= PrevAdjacentFlag;
        if (links.nextSibling)
            m_flags |= NextAdjacentFlag;
        return;
    }
    // The entry is written whole, because it may hold leftovers from an earlier use.
    Links() = links;
    m_flags = (m_flags | LinksFlag) & ~(PrevAdjacentFlag | NextAdjacentFlag);
}

// Step 0 is told by the missing flag alone and needs no rare entry. Other steps must fit in 16
// bits.
void CTextLine::SetFoldStep(int step) noexcept
{
    if (step == 0) {
        SetFlag(StepFlag, false);
        return;
    }
    Rare().foldStep = qint16(step);
    SetFlag(StepFlag, true);
}

// Climbs until the line or an ancestor has a next sibling; null means that the subtree ends the
// document.
CTextLine* CTextLine::NextAfterSubtree() const noexcept
{
    for (const CTextLine* line = this; line; line = line->Parent()) {
        if (CTextLine* next = line->NextSibling())
            return next;
    }
    return nullptr;
}

CTextLine* CTextLine::LastChild() const noexcept
{
    CTextLine* child = FirstChild();
    while (child) {
        CTextLine* next = child->NextSibling();
        if (!next)
            break;
        child = next;
    }
    return child;
}

// Gives the line itself when it has no children.
CTextLine* CTextLine::LastDescendant() const noexcept
{
    const CTextLine* line = this;
    while (line->HasChildren())
        line = line->LastChild();
    return const_cast<CTextLine*>(line);
}

int CTextLine::GetDepth() const noexcept
{
    int depth = 0;
    for (const CTextLine* line = Parent(); line; line = line->Parent())
        ++depth;
    return depth;
}

bool CTextLine::IsDescendantOf(const CTextLine* other) const noexcept
{
    for (const CTextLine* line = Parent(); line; line = line->Parent()) {
        if (line == other)
            return true;
    }
    return false;
}

// The line's own fold state does not count, and a top-level line gives true.
bool CTextLine::AllAncestorsExpanded() const noexcept
{
    for (const CTextLine* line = Parent(); line; line = line->Parent()) {
        if (!line->IsExpanded())
            return false;
    }
    return true;
}

CTextLine* CTextLine::NearestShownAncestor() noexcept
{
    for (CTextLine* line = this; line; line = line->Parent()) {
        if (line->Row() != -1)
            return line;
    }
    return nullptr;
}

// With promotion, A, X(c, d), B becomes A, c, d, B. Without it the children stay attached to X,
// and the whole subtree comes out.
void CTextLine::Unlink(Promote promote) noexcept
{
    CTextLine* parent = Parent();
    CTextLine* previous = PrevSibling();
    CTextLine* next = NextSibling();
    CTextLine* first = FirstChild();
    if (promote == Promote::Yes && first) {
        CTextLine* last = first;
        for (CTextLine* child = first; child; child = child->NextSibling()) {
            child->SetParent(parent);
            last = child;
        }
        if (parent && parent->FirstChild() == this)
            parent->SetFirstChild(first);
        first->SetPrevSibling(previous);
        if (previous)
            previous->SetNextSibling(first);
        last->SetNextSibling(next);
        if (next)
            next->SetPrevSibling(last);
        SetFirstChild(nullptr);
    } else {
        if (parent && parent->FirstChild() == this)
            parent->SetFirstChild(next);
        if (previous)
            previous->SetNextSibling(next);
        if (next)
            next->SetPrevSibling(previous);
    }
    SetParent(nullptr);
    SetPrevSibling(nullptr);
    SetNextSibling(nullptr);
}

// The children become the siblings right after this line and take their own subtrees along, so the
// document order stays the same.
void CTextLine::FlattenChildren() noexcept
{
    CTextLine* first = FirstChild();
    if (!first)
        return;
    CTextLine* parent = Parent();
    CTextLine* last = first;
    for (CTextLine* child = first; child; child = child->NextSibling()) {
        child->SetParent(parent);
        last = child;
    }
    // Read before SetNextSibling(first) below replaces it; the rest of the old sibling list would
    // be lost otherwise.
    CTextLine* next = NextSibling();
    last->SetNextSibling(next);
    if (next)
        next->SetPrevSibling(last);
    SetNextSibling(first);
    first->SetPrevSibling(this);
    SetFirstChild(nullptr);
}
