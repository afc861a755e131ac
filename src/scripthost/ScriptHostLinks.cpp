/*
 * Keeps one program-wide set of links behind a guard; setting replaces the whole set, reading
 * copies it.
 */
#include "scripthost/ScriptHostLinks.h"

#include "platform/Sync.h"

namespace {

platform::Guarded<CScriptHostLinks>& Links()
{
    static platform::Guarded<CScriptHostLinks> links;
    return links;
}

} // namespace

void SetScriptHostLinks(CScriptHostLinks links)
{
    Links().Set(std::move(links));
}

CScriptHostLinks ScriptHostLinks()
{
    return Links().Get();
}
