// JScript text (script files, event scripts, text given to eval), run
// through the script engines' shared fuzz steps.

#include "ScriptRunFuzz.h"
#include "engines/jscript/JScriptEngine.h"

TAVELIN_FUZZ_TARGET(jscript)
{
    engines::JScriptEngine engine;
    scriptfuzz::RunScript(engine, data, size);
}
