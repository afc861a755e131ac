#pragma once

#include "text/TextPos.h"

#include <QString>
#include <optional>

class CLineIndex;
struct CDelimiterScanRequest;
struct CLexicalRules;

// The editor's scans for paired delimiters over a document's lines,
// headless: what the requests for the next delimiters and for a matching
// delimiter answer. Strings and comments, as the language's lexical rules
// say, do not count. UI thread only, as the line store is.

// From the request's start: each open text found (up to the request's
// limit) and where it closes. True when the scan stopped at a balance (the
// last open closed, or the limit reached).
bool ScanDelimiters(const CLineIndex& lines, const CLexicalRules& rules, CDelimiterScanRequest& request);

// The language's pairs of delimiter characters besides ( ) [ ] { }: the
// i-th open character pairs with the i-th close character.
struct CDelimiterPairs {
    QString open;
    QString close;
};

// The partner of a delimiter character at the position: for an opening one
// the position just after its partner (a lexical scan forward), for a
// closing one the partner's own position (counting nesting backward).
std::optional<CTextPos> FindPartnerDelimiter(const CLineIndex& lines, const CLexicalRules& rules,
    const CDelimiterPairs& pairs, QChar character, CTextPos pos);

// Whether the character is a delimiter of the pairs; `opening` says which side.
bool IsPairedDelimiter(const CDelimiterPairs& pairs, QChar character, bool& opening);
