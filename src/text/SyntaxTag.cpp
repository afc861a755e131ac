/*
 * Creates syntax tags, links them into one chain ordered by position and manages the counted
 * handles through which others refer to them. InsertInChain starts from the site's last inserted
 * tag, tells the tag's line once the links are set, then makes the new tag the next starting
 * point. Close tags and end markers take the same path and then share the cached parent of the tag
 * they close. The destructor undoes this, detaching handle, parent, state, line and neighbours.
 */
#include "text/SyntaxTag.h"

#include "text/LineIndex.h"
#include "text/ScanContext.h"
#include "text/ScanSite.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <algorithm>
#include <unordered_map>

// Construction, handles, chain insertion and the simple answers of the base
// tag. The walks over the chain are in SyntaxTagWalks.cpp, text operations in
// SyntaxTagText.cpp.

using platform::RuntimeClass;

const RuntimeClass CSyntaxTag::classCSyntaxTag { "CSyntaxTag", RuntimeClass::NotSerializable, nullptr,
    nullptr };
const RuntimeClass CSyntaxEndTag::classCSyntaxEndTag { "CSyntaxEndTag", RuntimeClass::NotSerializable,
    &CSyntaxTag::classCSyntaxTag, nullptr };

void CTagHandle::Retake(CSyntaxTag* tag)
{
    // Taken before Clear so that resetting to the tag already held goes from count 2 to 3 and
    // back. Clearing first would drop it to 1, which frees the handle, and GetRef would have to
    // make another.
    CSyntaxTagRef* taken = tag ? tag->GetRef() : nullptr;
    Clear();
    m_ref = taken;
}

CSyntaxTag::CSyntaxTag(CTextLine* line, int column, quint32 type, qint16 textLength)
    : m_type(type)
    , m_textLength(textLength)
    , m_line(line)
    , m_column(column)
{
}

namespace {

// The states set on tags of this thread (tags live on the UI thread; tests
// may make them elsewhere).
std::unordered_map<const CSyntaxTag*, int>& SetStates()
{
    static thread_local std::unordered_map<const CSyntaxTag*, int> states;
    return states;
}

} // namespace

void CSyntaxTag::SetState(int state)
{
    if (state == -1) {
        if (m_hasState)
            SetStates().erase(this);
        m_hasState = false;
        return;
    }
    SetStates()[this] = state;
    m_hasState = true;
}

int CSyntaxTag::GetState() const
{
    // The map belongs to one thread, and at() throws when it has no entry, so a state must be read
    // on the thread that set it.
    return m_hasState ? SetStates().at(this) : -1;
}

CSyntaxTag::~CSyntaxTag()
{
    if (m_selfRef) {
        // Cleared before Release, which at count 1 deletes the handle if its tag still lives. With
        // one outside holder the count goes from 2 to 1 here, and the handle must survive until
        // that holder lets go.
        m_selfRef->m_tag = nullptr;
        m_selfRef->Release();
    }
    if (m_parentRef)
        m_parentRef->Release();
    if (m_hasState)
        SetStates().erase(this);
    if (m_line)
        m_line->TagLeavesChain(this);
    if (m_prev)
        m_prev->m_next = m_next;
    if (m_next)
        m_next->m_prev = m_prev;
}

CSyntaxTagRef* CSyntaxTag::GetRef()
{
    if (!m_selfRef)
        m_selfRef = new CSyntaxTagRef(this);
    // A new handle starts at 1, the tag's own reference, so the first caller leaves it at 2.
    return m_selfRef->AddRef();
}

void CSyntaxTag::InsertInChain(CSyntaxTag* hint, CScanContext& context)
{
    InsertInChain(hint, *context.m_editor);
}

void CSyntaxTag::InsertInChain(CSyntaxTag* hint, CScanSite& site)
{
    CTagHandle& last = site.LastInsertRef();
    CSyntaxTag* current = last.Tag() ? last.Tag() : hint;
    if (current) {
        // Each comparison is made once: every tag a scan makes comes here.
        bool before = IsBefore(this, current);
        while (before && current->m_prev) {
            current = current->m_prev;
            before = IsBefore(this, current);
        }
        if (!before) {
            // Equal positions are passed too, so a new tag lands behind those already there. With
            // tags at columns 2, 5, 5 and 9 of a line, a new one at 5 goes between the second 5
            // and the 9, whichever tag the walk started from.
            for (CSyntaxTag* next = current->m_next; next && IsAtOrBefore(next, this); next = next->m_next)
                current = next;
        }
        // Only the first tag of the chain can still lie after the new one.
        if (before) {
            m_next = current;
            current->m_prev = this;
        } else {
            m_prev = current;
            m_next = current->m_next;
            if (m_next)
                m_next->m_prev = this;
            current->m_next = this;
        }
    }
    if (m_line)
        m_line->TagJoinedChain(this);
    last.Reset(this);
}

void CSyntaxTag::InsertChild(CSyntaxTag* child, CScanContext& context)
{
    child->InsertInChain(this, context);
    // Taken before the child's old reference is released, so a child that already had this parent
    // keeps the same handle.
    CSyntaxTagRef* parent = GetRef();
    if (child->m_parentRef)
        child->m_parentRef->Release();
    child->m_parentRef = parent;
}

void CSyntaxTag::ShareParentWith(CSyntaxTag* close)
{
    // With no cached parent, or a dead one, the close tag's own cache stays as it was.
    if (!m_parentRef || !m_parentRef->Tag())
        return;
    if (close->m_parentRef)
        close->m_parentRef->Release();
    close->m_parentRef = m_parentRef->AddRef();
}

int CSyntaxTag::GetLineNumber() const
{
    return m_line ? m_line->LineNumber() : -1;
}

void CSyntaxTag::Scan(CScanContext&, bool)
{
}

bool CSyntaxTag::ShouldReindent(QStringView, int, QChar)
{
    return false;
}

int CSyntaxTag::MatchEnd(CScanContext&)
{
    return -1;
}

QString CSyntaxTag::GetEndText() const
{
    return QString();
}

CSyntaxTag* CSyntaxTag::MakeCloseTag(CScanContext& context, CTextLine* line, int column, bool multiLine)
{
    auto* close = new CSyntaxTag(line, column, m_type, -1);
    close->m_isOpen = false;
    close->m_isMultiLine = multiLine;
    close->InsertInChain(this, context);
    ShareParentWith(close);
    return close;
}

CSyntaxTag* CSyntaxTag::CreateCloseTag(CScanContext& context, bool atInnerClose)
{
    if (atInnerClose) {
        // When a close tag already stands at the scan position, this one takes its line and
        // column. Insertion puts it behind that tag, so the inner region closes first.
        CSyntaxTag* inner = context.m_line->FindTagAt(context.m_pos);
        if (inner && !inner->m_isOpen && inner->m_line)
            return MakeCloseTag(context, inner->m_line, inner->m_column, false);
    }
    return MakeCloseTag(context, context.m_line, context.m_pos, m_isMultiLine);
}

CSyntaxTag* CSyntaxTag::CreateEndMarker(CScanContext& context)
{
    auto* marker = new CSyntaxEndTag(context.m_line, context.m_pos, m_type);
    marker->InsertInChain(this, context);
    ShareParentWith(marker);
    return marker;
}

void CSyntaxTag::OnAttributeValue(CScanSite*, CSyntaxTag*)
{
}

bool CSyntaxTag::OnAttribute(CScanSite*, QStringView, QStringView)
{
    return false;
}

CSyntaxTag* CSyntaxTag::GetLinkedTag()
{
    return m_isMultiLine ? nullptr : FindNextClose();
}

bool CSyntaxTag::IsNestedOpen(CScanContext&, int)
{
    return true;
}

bool CSyntaxTag::IsPastOpening(int column) const
{
    if (m_textLength == -1)
        return false;
    // A tag at column 4 with length 2 is passed from column 6 on.
    return m_textLength == 0 || column >= m_column + m_textLength;
}

bool CSyntaxTag::IsOutsideOpening(const CTextLine* line, int column) const
{
    if (line != m_line)
        return true;
    if (m_textLength <= 0)
        return false;
    // Both edges count as inside: for column 4 and length 2, columns 4 to 6 are inside, 3 and 7
    // outside.
    return column < m_column || column > m_column + m_textLength;
}

bool CSyntaxTag::OnReindent(int, int, CScanSite*)
{
    return true;
}

void CSyntaxTag::OnChildClosed(CSyntaxTag*, CScanContext&, int)
{
}

ColorClassId CSyntaxTag::GetBackgroundClass(QStringView) const
{
    return BackgroundWindowClass;
}

bool CSyntaxTag::HasOption(quint32) const
{
    return false;
}

int CSyntaxTag::GetIndentOfLine(bool* exact, int width, bool spaces) const
{
    if (!m_line) {
        if (exact)
            *exact = true;
        return 0;
    }
    return IndentColumns(m_line->Text(), exact, width, spaces);
}

CSyntaxEndTag::CSyntaxEndTag(CTextLine* line, int column, quint32 type)
    : CSyntaxTag(line, column, type, -1)
{
    m_isOpen = false;
}
