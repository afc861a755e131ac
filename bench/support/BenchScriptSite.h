#pragma once

#include "platform/script/ScriptEngine.h"

#include <cstdio>

namespace benchtools {

// The site a benchmark's script engine needs before it will take any text:
// no named items unless a subclass gives them, and every script error
// printed, so that a benchmark whose script fails says so instead of
// timing the failure.
class BenchScriptSite : public platform::ScriptSiteCallbacks {
public:
    platform::Dispatch* GetItemObject(const QString&) override { return nullptr; }
    void OnStateChange(platform::ScriptState) override { }
    void OnScriptError(const platform::ScriptError& error) override
    {
        std::fprintf(stderr, "script error: %s (line %u)\n", qPrintable(error.description), error.line);
    }
};

} // namespace benchtools
