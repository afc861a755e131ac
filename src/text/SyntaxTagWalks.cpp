#include "text/LineIndex.h"
#include "text/LineTags.h"
#include "text/ScanSite.h"
#include "text/SyntaxTag.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

// Walks along the tag chain: parents, partners, the tag in effect at a
// position, and the tags before a column. Every walk stops at the chain's
// ends and answers null (or the named fallback) there.

namespace {

CSyntaxTag* LiveTag(const CSyntaxTagRef* ref) noexcept
{
    return ref ? ref->Tag() : nullptr;
}

void StoreRef(CTagLink<CSyntaxTagRef>& slot, CSyntaxTag* tag)
{
    CSyntaxTagRef* taken = tag->GetRef();
    if (slot)
        slot->Release();
    slot = taken;
}

} // namespace

CSyntaxTag* CSyntaxTag::GetParent(bool selfWhenNone)
{
    if (CSyntaxTag* cached = LiveTag(m_parentRef))
        return cached;
    // Opens add one and closes take one away; the first open that makes the
    // balance positive encloses this tag. A tag whose parent is known lets the
    // walk jump over the pair it belongs to.
    int balance = m_isOpen ? -1 : 0;
    CSyntaxTag* current = this;
    while (current->m_prev) {
        if (!current->m_isOpen) {
            --balance;
        } else if (++balance > 0) {
            break;
        }
        if (CSyntaxTag* known = LiveTag(current->m_parentRef)) {
            if (!current->m_isOpen)
                ++balance;
            current = known;
        } else {
            current = current->m_prev;
        }
    }
    if (current == this)
        return selfWhenNone ? this : nullptr;
    StoreRef(m_parentRef, current);
    return current;
}

CSyntaxTag* CSyntaxTag::FindPartner()
{
    int count = 1;
    if (m_isOpen) {
        for (CSyntaxTag* tag = m_next; tag; tag = tag->m_next) {
            if (tag->m_type != m_type)
                continue;
            count += tag->m_isOpen ? 1 : -1;
            if (count == 0)
                return tag;
        }
    } else {
        for (CSyntaxTag* tag = m_prev; tag; tag = tag->m_prev) {
            if (tag->m_type != m_type)
                continue;
            count += tag->m_isOpen ? -1 : 1;
            if (count == 0)
                return tag;
        }
    }
    return nullptr;
}

CSyntaxTag* CSyntaxTag::FindNextOpen()
{
    for (CSyntaxTag* tag = m_next; tag; tag = tag->m_next) {
        if (tag->m_type == m_type && tag->m_isOpen)
            return tag;
    }
    return nullptr;
}

CSyntaxTag* CSyntaxTag::FindNextClose()
{
    for (CSyntaxTag* tag = m_next; tag; tag = tag->m_next) {
        if (tag->m_type == m_type && !tag->m_isOpen)
            return tag;
    }
    return nullptr;
}

CSyntaxTag* CSyntaxTag::FindOpenTagAt(int lineNumber, int column)
{
    const CTextPos key(lineNumber, column);
    CSyntaxTag* current = this;
    while (current && current->Position() > key)
        current = current->m_prev;
    if (!current)
        return this;
    // Every tag at the position counts: an open tag that starts there is in
    // effect there, and a close tag there has already ended its region.
    while (current->m_next && current->m_next->Position() <= key)
        current = current->m_next;
    return current->m_isOpen ? current : current->GetParent(true);
}

int CSyntaxTag::GetIndent(CScanSite* editor, const CTextPos*, CTextLine* line, bool, QChar)
{
    if (!m_line)
        return 0;
    const CTextLine* measured = m_line;
    if (m_line == line) {
        measured = m_line->PrevInDocument();
        if (!measured)
            return 0;
    }
    const int width = editor ? editor->TabSettings().indentWidth : 4;
    return IndentColumns(measured->Text(), nullptr, width, false);
}

CSyntaxTag* CSyntaxTag::FindTagBefore(int column, CTextLine* line, CSyntaxTag* fallback)
{
    for (CSyntaxTag* tag = line->Tags().back(); tag; tag = CLineTags::Before(tag)) {
        if (tag->m_column < column)
            return tag;
    }
    for (CTextLine* previous = line->PrevInDocument(); previous; previous = previous->PrevInDocument()) {
        if (previous->HasTags())
            return previous->Tags().back();
    }
    return fallback;
}

CSyntaxTag* CSyntaxTag::FindEnclosingOpenTag(CSyntaxTag* fallback, int column, CTextLine* line)
{
    int balance = 0;
    for (CSyntaxTag* tag = FindTagBefore(column, line, fallback); tag; tag = tag->m_prev) {
        balance += tag->m_isOpen ? 1 : -1;
        if (balance > 0)
            return tag;
    }
    return nullptr;
}
