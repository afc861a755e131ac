// JScript text (script files, text given to eval and to the Function
// constructor): compiled, with the first syntax error as the only outcome
// besides a compiled script. Nesting is bounded by the thread's stack.

#include "FuzzTarget.h"
#include "engines/jscript/Parser.h"

#include <QString>

TAVELIN_FUZZ_TARGET(jscript_parser)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        engines::jscript::Parser::Compile(text, engines::jscript::CodeKind::Program);
    } catch (const engines::jscript::SyntaxError&) {
    } catch (const engines::TextTooLong&) {
    }
}
