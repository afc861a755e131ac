#pragma once

#include "editor/DelimiterScan.h"
#include "text/DelimiterSearch.h"

// How a view's language reads its code, as the bracket searches, the
// delimiter scans and the brace indentation see it: the comments and quoted
// strings to skip, the bracket pairs (the i-th open character pairs with the
// i-th close character) and whether indentation follows the nesting of
// every bracket (Lisp-like) rather than the line with the unmatched opener.
// The view's defaults are C-like; each language editor sets its own.
struct CCodeRules {
    CLexicalRules lexical;
    CDelimiterPairs delimiters { QStringLiteral("{"), QStringLiteral("}") };
    bool nestingIndent = false;

    bool IsBracketChar(char16_t c) const
    {
        return c != 0 && (delimiters.open.contains(QChar(c)) || delimiters.close.contains(QChar(c)));
    }
};
