// VBScript text (script files, text run by Execute, event scripts), run
// through the script engines' shared fuzz steps. Message and input boxes
// answer at once.

#include "ScriptRunFuzz.h"
#include "engines/vbscript/InputBox.h"
#include "engines/vbscript/VBScriptEngine.h"
#include "platform/MessageBox.h"

using namespace Qt::StringLiterals;

namespace {

void PrepareOnce()
{
    static const bool prepared = [] {
        engines::RegisterVBScriptEngine();
        platform::SetMessageBoxAnswerer(
            [](const QString&, unsigned, const QString&) { return platform::IDOK; });
        engines::SetInputBoxAnswerer([](const QString&, const QString&,
                                         const QString&) -> std::optional<QString> { return std::nullopt; });
        return true;
    }();
    (void)prepared;
}

} // namespace

TAVELIN_FUZZ_TARGET(vbscript)
{
    PrepareOnce();
    std::unique_ptr<platform::ScriptEngine> engine = platform::ScriptEngineRegistry::Create(u"VBScript"_s);
    scriptfuzz::RunScript(*engine, data, size);
}
