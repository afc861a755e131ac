#include "languages/csharp/CSharpParse.h"

#include "languages/csharp/CSharpParseListener.h"
#include "languages/csharp/CSharpTokens.h"

#include <cstring>

namespace {

// The record pool of the last parse that ended on this thread. A class view
// parses hundreds of files in a row, and making a zeroed pool of a thousand
// records for each cost more than parsing a small file.
thread_local std::unique_ptr<CParseToken[]> t_sparePool;

} // namespace

CCSharpParse::CCSharpParse(CCSharpParseListener& listener)
    : m_listener(listener)
    , m_scanner(listener.Text(), listener)
    , m_pool(t_sparePool ? std::move(t_sparePool) : std::make_unique<CParseToken[]>(PoolSize))
{
    for (int i = PoolSize - 1; i >= 0; --i) {
        m_pool[i].next = m_free;
        m_free = &m_pool[i];
    }
}

CCSharpParse::~CCSharpParse()
{
    if (!t_sparePool)
        t_sparePool = std::move(m_pool);
}

int CCSharpParse::Scan(CSharpParseValue& value)
{
    // The scanner sets every field of the record; the text buffer is left
    // as it is, since the text is empty until an action copies it.
    value.listStart = 0;
    value.failed = false;
    int kind = m_scanner.NextToken(value.record);
    // A parse the listener cancelled ends as the text does; the recovery
    // then abandons it, with no report.
    if (kind == t_error)
        kind = t_end_of_text;
    value.depth = m_depth;
    if (kind == '{')
        ++m_depth;
    else if (kind == '}' && m_depth > 0)
        --m_depth;
    return kind;
}

int CCSharpParse::Lex(CSharpParseValue& value)
{
    if (m_skipToDepth >= 0)
        return SkipGroup(value);
    return Scan(value);
}

int CCSharpParse::SkipGroup(CSharpParseValue& value)
{
    const int target = m_skipToDepth;
    m_skipToDepth = -1;
    while (m_depth > target) {
        const int kind = Scan(value);
        if (kind == t_end_of_text)
            return kind;
    }
    return ';';
}

CParseToken* CCSharpParse::TakeRecord() noexcept
{
    CParseToken* record = m_free;
    if (record) {
        // Every field but the text buffer, which is empty from its first byte.
        m_free = record->next;
        record->rawText = nullptr;
        record->rawLength = 0;
        record->ClearText();
        record->line = 0;
        record->column = 0;
        record->modifiers = 0;
        record->next = nullptr;
    }
    return record;
}

void CCSharpParse::ReleaseChain(CParseToken* first) noexcept
{
    while (first) {
        CParseToken* next = first->next;
        first->next = m_free;
        m_free = first;
        first = next;
    }
}

CParseToken* CCSharpParse::Chain(CParseToken* first, CParseToken* more) noexcept
{
    if (!first)
        return more;
    CParseToken* last = first;
    while (last->next)
        last = last->next;
    last->next = more;
    return first;
}

bool CCSharpParse::ErrorAbsorbed(int lookahead, const CSharpParseValue& value)
{
    if (!Stopped())
        m_listener.OnSyntaxError(m_scanner.Line(), false);
    const int popped = m_poppedDepth;
    m_poppedDepth = INT_MAX;
    if (popped == INT_MAX || lookahead <= 0 || value.depth <= popped)
        return false;
    // The lookahead is the group's own '}' or a token inside it: the rest of
    // the group goes.
    m_skipToDepth = lookahead == '}' && value.depth == popped + 1 ? -1 : popped;
    return true;
}

void CCSharpParse::OpenBraceDropped(const CSharpParseValue& brace, const char* why)
{
    if (std::strcmp(why, "Error: discarding") == 0)
        m_skipToDepth = brace.depth;
    else if (std::strcmp(why, "Error: popping") == 0 && brace.depth < m_poppedDepth)
        m_poppedDepth = brace.depth;
}

bool CCSharpParse::Report(bool goOn)
{
    if (!goOn)
        m_stopped = true;
    return goOn;
}
