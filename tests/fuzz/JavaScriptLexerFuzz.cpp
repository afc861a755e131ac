// JavaScript text for Check Syntax: the lexer's token stream, then the
// parse and evaluation of the text as a script block.

#include "CheckerFuzzSupport.h"
#include "checker/JavaScriptLexer.h"

TAVELIN_FUZZ_TARGET(javascript_lexer)
{
    RunFuzzScript<CJavaScriptLexer>(data, size, ScriptLanguage::JavaScript);
}
