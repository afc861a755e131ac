/*
 * Holds the registered implementation in one atomic pointer, which is swapped and read without a
 * lock.
 */
#include "scripting/objects/links/ScriptUiLink.h"

#include <atomic>

namespace {

std::atomic<IScriptUiMembers*> g_members { nullptr };

} // namespace

IScriptUiMembers* SetScriptUiMembers(IScriptUiMembers* members)
{
    return g_members.exchange(members);
}

IScriptUiMembers* ScriptUiMembers()
{
    return g_members.load();
}
