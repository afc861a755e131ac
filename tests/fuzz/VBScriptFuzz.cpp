// VBScript text (script files, text run by Execute, event scripts): parsed
// and run in a fresh engine whose host offers Print, under a watchdog that
// interrupts a run that takes too long. Message and input boxes answer at once.

#include "FuzzTarget.h"
#include "engines/vbscript/InputBox.h"
#include "engines/vbscript/VBScriptEngine.h"
#include "platform/MessageBox.h"
#include "platform/automation/Dispatch.h"
#include "platform/script/ScriptEngine.h"
#include "support/ScriptWatchdog.h"

#include <chrono>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds RunLimit { 200 };

// "Print" with any arguments; everything else is unknown.
class CFuzzHost final : public Dispatch {
public:
    std::optional<DispId> GetIdOfName(QStringView name) override
    {
        if (name.compare(u"Print", Qt::CaseInsensitive) == 0)
            return 1;
        return std::nullopt;
    }
    HResult Invoke(DispId id, InvokeFlags, DispParams&, Variant*, ExcepInfo*) override
    {
        return id == 1 ? S_OK : DISP_E_MEMBERNOTFOUND;
    }
};

class CFuzzSite final : public ScriptSiteCallbacks {
public:
    Dispatch* GetItemObject(const QString& name) override
    {
        return name.compare(u"Host", Qt::CaseInsensitive) == 0 ? m_host.get() : nullptr;
    }
    void OnStateChange(ScriptState) override { }
    void OnScriptError(const ScriptError&) override { }

private:
    DispatchPtr m_host { new CFuzzHost };
};

CScriptWatchdog& Watchdog()
{
    static CScriptWatchdog watchdog(RunLimit);
    return watchdog;
}

void PrepareOnce()
{
    static const bool prepared = [] {
        engines::RegisterVBScriptEngine();
        SetMessageBoxAnswerer([](const QString&, unsigned, const QString&) { return IDOK; });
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
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    CFuzzSite site;
    std::unique_ptr<ScriptEngine> engine = ScriptEngineRegistry::Create(u"VBScript"_s);
    engine->SetScriptSite(&site);
    engine->AddNamedItem(u"Host"_s, ScriptItemIsVisible | ScriptItemGlobalMembers);
    Watchdog().Watch(engine.get());
    engine->ParseScriptText(text, 0, 1);
    engine->SetScriptState(ScriptState::Connected);
    if (const std::optional<ScriptFunctionId> main = engine->GetFunctionId(u"Main"_s)) {
        Watchdog().Watch(engine.get());
        engine->CallFunction(*main, { Variant(1), Variant(u"x"_s) }, nullptr);
    }
    Watchdog().Watch(nullptr);
    engine->Close();
}
