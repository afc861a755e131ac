#pragma once

#include "debuggers/msj/VmDebugInterfaces.h"

#include <functional>
#include <memory>

// Where the VM debug session gets its server: the debug manager of the VMs
// in started programs. The program serves them from the JDWP client
// (JdwpVmManager.h); a test installs its own with a CVmDebugServerOverride.
// Any thread.

// Null when no server can be had.
std::shared_ptr<IVmDebugManager> CreateVmDebugManager();

struct CVmDebugServer {
    std::function<std::shared_ptr<IVmDebugManager>()> createManager;
};

// Serves another server for as long as it lives.
class CVmDebugServerOverride {
public:
    explicit CVmDebugServerOverride(CVmDebugServer server);
    ~CVmDebugServerOverride();
    CVmDebugServerOverride(const CVmDebugServerOverride&) = delete;
    CVmDebugServerOverride& operator=(const CVmDebugServerOverride&) = delete;

private:
    CVmDebugServer m_previous;
};
