#include "languages/csharp/CSharpParse.h"

#include "languages/csharp/CSharpParseListener.h"
#include "languages/csharp/CSharpTokens.h"

#include <cstring>

CCSharpParse::CCSharpParse(CCSharpParseListener& listener)
    : m_listener(listener)
    , m_scanner(listener.Text(), listener)
    , m_pool(new CParseToken[PoolSize])
{
    for (int i = PoolSize - 1; i >= 0; --i) {
        m_pool[i].next = m_free;
        m_free = &m_pool[i];
    }
}

int CCSharpParse::Scan(CSharpParseValue& value)
{
    value = CSharpParseValue();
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
        m_free = record->next;
        *record = CParseToken();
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
