// VBScript text for Check Syntax: the lexer's token stream, then the parse
// and evaluation of the text as a script block.

#include "CheckerFuzzSupport.h"
#include "checker/VBScriptLexer.h"

TAVELIN_FUZZ_TARGET(vbscript_lexer)
{
    RunFuzzScript<CVBScriptLexer>(data, size, ScriptLanguage::VBScript);
}
