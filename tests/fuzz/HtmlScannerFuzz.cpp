// Pages for Check Syntax: a whole check (the HTML scan, the tag handlers,
// both script parsers, the evaluation and the dump) must end and leave no
// node behind.

#include "CheckerFuzzSupport.h"
#include "checker/SyntaxCheck.h"

TAVELIN_FUZZ_TARGET(html_scanner)
{
    RunSyntaxCheck(FuzzText(data, size), QStringLiteral("fuzz.html"), EveryListing());
    FuzzCheck(NodeCount() == 0, "the model is freed");
}
