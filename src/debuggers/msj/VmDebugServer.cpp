#include "debuggers/msj/VmDebugServer.h"

#include "debuggers/msj/JdwpVmManager.h"

#include <mutex>

namespace {

std::mutex& ServerLock()
{
    static std::mutex lock;
    return lock;
}

// Guarded by ServerLock(); empty functions: the server over JDWP.
CVmDebugServer& Installed()
{
    static CVmDebugServer server;
    return server;
}

CVmDebugServer InstalledCopy()
{
    std::lock_guard lock(ServerLock());
    return Installed();
}

} // namespace

std::shared_ptr<IVmDebugManager> CreateVmDebugManager(VmServerScope scope)
{
    const CVmDebugServer server = InstalledCopy();
    if (server.createManager)
        return server.createManager(scope);
    // The program's own VM runs without a debug agent: only launched VMs.
    return scope == VmServerScope::LaunchedProcess ? CreateJdwpVmDebugManager() : nullptr;
}

std::shared_ptr<IVmExecutor> CreateVmExecutor()
{
    const CVmDebugServer server = InstalledCopy();
    return server.createExecutor ? server.createExecutor() : nullptr;
}

CVmDebugServerOverride::CVmDebugServerOverride(CVmDebugServer server)
{
    std::lock_guard lock(ServerLock());
    m_previous = std::exchange(Installed(), std::move(server));
}

CVmDebugServerOverride::~CVmDebugServerOverride()
{
    std::lock_guard lock(ServerLock());
    Installed() = std::move(m_previous);
}
