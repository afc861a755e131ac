#include "languages/csharp/CSharpParse.h"

#include "languages/csharp/CSharpParseListener.h"
#include "languages/csharp/CSharpTokens.h"

CCSharpParse::CCSharpParse(CCSharpParseListener& listener)
    : m_listener(listener)
    , m_scanner(listener.Text(), listener)
{
}

int CCSharpParse::Scan(CSharpParseValue& value)
{
    int kind = m_scanner.NextToken(m_token);
    value = CSharpParseValue();
    value.record.rawText = m_token.rawText;
    value.record.rawLength = m_token.rawLength;
    value.record.line = m_token.line;
    value.record.column = m_token.column;
    // A parse the listener cancelled ends as the text does; the recovery
    // then abandons it, with no report.
    if (kind == t_error)
        kind = t_end_of_text;
    value.depth = m_braces.Count(kind);
    return kind;
}

int CCSharpParse::Lex(CSharpParseValue& value)
{
    if (m_braces.Skipping())
        return m_braces.SkipGroup([this, &value] { return Scan(value); });
    return Scan(value);
}

CParseToken* CCSharpParse::TakeRecord() noexcept
{
    CParseToken* record = m_pool.Take();
    if (record) {
        // Every field but the text buffer, which is empty from its first byte.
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
    // A record already back in the pool ends the walk: its link belongs to
    // the pool now.
    while (first) {
        CParseToken* next = first->next;
        if (!m_pool.Release(first))
            return;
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
    return m_braces.ErrorAbsorbed(lookahead, value.depth);
}

void CCSharpParse::OpenBraceDropped(const CSharpParseValue& brace, const char* why)
{
    m_braces.OpenBraceDropped(brace.depth, why);
}

bool CCSharpParse::Report(bool goOn)
{
    if (!goOn)
        m_stopped = true;
    return goOn;
}
