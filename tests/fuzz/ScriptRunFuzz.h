#pragma once

// What the script engines' fuzz targets share: the input, as UTF-8 text, is
// parsed and run in the engine given, whose "Host" answers only Print, and
// its Main is called when it has one, each under a watchdog that interrupts a
// run that takes too long. The engine is closed after the input, so
// everything the script made must be freed.

#include "FuzzTarget.h"
#include "platform/automation/Dispatch.h"
#include "platform/script/ScriptEngine.h"
#include "support/ScriptWatchdog.h"

#include <chrono>

namespace scriptfuzz {

// "Print" with any arguments; everything else is unknown.
class CFuzzHost final : public platform::Dispatch {
public:
    std::optional<platform::DispId> GetIdOfName(QStringView name) override
    {
        if (name.compare(u"Print", Qt::CaseInsensitive) == 0)
            return 1;
        return std::nullopt;
    }
    platform::HResult Invoke(platform::DispId id, platform::InvokeFlags, platform::DispParams&,
        platform::Variant*, platform::ExcepInfo*) override
    {
        return id == 1 ? platform::S_OK : platform::DISP_E_MEMBERNOTFOUND;
    }
};

class CFuzzSite final : public platform::ScriptSiteCallbacks {
public:
    platform::Dispatch* GetItemObject(const QString& name) override
    {
        return name.compare(u"Host", Qt::CaseInsensitive) == 0 ? m_host.get() : nullptr;
    }
    void OnStateChange(platform::ScriptState) override { }
    void OnScriptError(const platform::ScriptError&) override { }

private:
    platform::DispatchPtr m_host { new CFuzzHost };
};

inline CScriptWatchdog& Watchdog()
{
    static CScriptWatchdog watchdog(std::chrono::milliseconds(200));
    return watchdog;
}

inline void RunScript(platform::ScriptEngine& engine, const std::uint8_t* data, std::size_t size)
{
    using namespace platform;
    using namespace Qt::StringLiterals;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    CFuzzSite site;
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

} // namespace scriptfuzz
