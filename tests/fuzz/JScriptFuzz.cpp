// JScript text (script files, event scripts, text given to eval): compiled
// and run in a fresh engine whose "Host" answers only Print, under a
// watchdog that interrupts a run that takes too long. The engine is closed
// after each input, so everything the script made must be freed.

#include "FuzzTarget.h"
#include "engines/jscript/JScriptEngine.h"
#include "platform/automation/Dispatch.h"
#include "platform/script/ScriptEngine.h"
#include "support/ScriptWatchdog.h"

#include <chrono>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds RunLimit { 200 };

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

} // namespace

TAVELIN_FUZZ_TARGET(jscript)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    CFuzzSite site;
    engines::JScriptEngine engine;
    engine.SetScriptSite(&site);
    engine.AddNamedItem(u"Host"_s, ScriptItemIsVisible | ScriptItemGlobalMembers);
    Watchdog().Watch(&engine);
    engine.ParseScriptText(text, 0, 1);
    engine.SetScriptState(ScriptState::Connected);
    if (const std::optional<ScriptFunctionId> main = engine.GetFunctionId(u"Main"_s)) {
        Watchdog().Watch(&engine);
        engine.CallFunction(*main, { Variant(1), Variant(u"x"_s) }, nullptr);
    }
    Watchdog().Watch(nullptr);
    engine.Close();
}
