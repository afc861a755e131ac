/*
 * Holds the registered menu host as a plain pointer, neither owned nor deleted here and null until
 * one is set, and passes context command calls on to the main frame's requests.
 */
#include "scripting/ui/ScriptMenuHost.h"

#include "base/MainFrameRequests.h"

namespace {

IScriptMenuHost* g_host = nullptr;

} // namespace

void SetScriptMenuHost(IScriptMenuHost* host)
{
    g_host = host;
}

IScriptMenuHost* ScriptMenuHost()
{
    return g_host;
}

CXCommand* LookupContextCommand(const QString& context, const QString& name)
{
    return MainFrameRequests().LookupCommand(context, name);
}

CXCommand* LookupContextCommandById(const QString& context, int id)
{
    return MainFrameRequests().LookupCommandById(context, id);
}

bool RegisterContextCommand(const QString& context, CXCommand* command)
{
    return MainFrameRequests().RegisterCommand(context, command);
}
