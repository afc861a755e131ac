#pragma once

#include "languages/csharp/CSharpParseValue.h"
#include "languages/csharp/CSharpScanner.h"
#include "platform/grammar/BraceGroups.h"
#include "platform/grammar/ParseToken.h"
#include "platform/grammar/ParseTokenPool.h"

#include <vector>

class CCSharpParseListener;

// The state of one C# parse besides the generated machine's stacks: the
// scanner, the record pool for parameter chains, the store of composed
// names, the queues of later declarators and base names, and the
// brace-aware part of error recovery.
// Listener calls go through it, so that a parse the listener stopped, or
// cancelled from ContinueScan, makes no further call.
class CCSharpParse {
public:
    explicit CCSharpParse(CCSharpParseListener& listener);
    CCSharpParse(const CCSharpParse&) = delete;
    CCSharpParse& operator=(const CCSharpParse&) = delete;

    // The generated parser's token source.
    int Lex(CSharpParseValue& value);
    // The line the scanner stands on.
    int Line() const noexcept { return m_scanner.Line(); }
    // A listener operation refused to go on, or ContinueScan did.
    bool Stopped() const noexcept { return m_stopped || m_scanner.Stopped(); }
    CCSharpScanner& Scanner() noexcept { return m_scanner; }

    // Parameter chains: two records per parameter, from a fixed pool; null
    // when the pool has none left.
    CParseToken* TakeRecord() noexcept;
    void ReleaseChain(CParseToken* first) noexcept;
    // Links `more` after the last record of `first`; the head of the result.
    static CParseToken* Chain(CParseToken* first, CParseToken* more) noexcept;

    CCSharpNameStore& Names() noexcept { return m_names; }
    std::vector<CSharpParseValue>& Declarators() noexcept { return m_declarators; }
    std::vector<CParseToken>& BaseNames() noexcept { return m_baseNames; }

    // An error production was reduced with `lookahead` (kind and value)
    // still pending. Reports the error and answers whether the lookahead
    // lies inside a '{' group that the recovery popped: then the parser
    // drops it and the scanner skips the rest of that group, since the
    // group's '}' must not close an enclosing declaration.
    bool ErrorAbsorbed(int lookahead, const CSharpParseValue& value);
    // The recovery dropped a '{' from its stack (popped) or from the input
    // (discarded): the group's tokens are skipped as one.
    void OpenBraceDropped(const CSharpParseValue& brace, const char* why);

    // Listener calls; false when the parse must stop.
    bool Report(bool goOn);
    CCSharpParseListener& Listener() noexcept { return m_listener; }

    static constexpr int PoolSize = platform::grammar::ParseTokenPool::Size;

private:
    int Scan(CSharpParseValue& value);

    CCSharpParseListener& m_listener;
    CCSharpScanner m_scanner;
    CParseToken m_token; // the scanner's last token
    platform::grammar::ParseTokenPool m_pool;
    CCSharpNameStore m_names;
    std::vector<CSharpParseValue> m_declarators;
    std::vector<CParseToken> m_baseNames;
    platform::grammar::BraceGroups m_braces;
    bool m_stopped = false;
};

// Parses the listener's text and reports to it. 0: parsed to the end (also
// after absorbed errors, and when the listener stopped it); 1: abandoned,
// after OnSyntaxError(line, true).
int ParseCSharpSource(CCSharpParseListener& listener);
