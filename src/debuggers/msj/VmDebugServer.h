#pragma once

#include "debuggers/msj/VmDebugInterfaces.h"

#include <functional>
#include <memory>

// Where the VM debug session gets its server: the debug manager of a
// launch (VMs in started programs) or of the VM inside the program, and the
// executor that runs a class in that VM. The program serves launches from
// the JDWP client (JdwpVmManager.h) and has no server for its own VM; a test
// installs its own with a CVmDebugServerOverride. Any thread.

enum class VmServerScope { LaunchedProcess, InProcess };

// Null when no server can be had for the scope.
std::shared_ptr<IVmDebugManager> CreateVmDebugManager(VmServerScope scope);
std::shared_ptr<IVmExecutor> CreateVmExecutor();

struct CVmDebugServer {
    std::function<std::shared_ptr<IVmDebugManager>(VmServerScope)> createManager;
    std::function<std::shared_ptr<IVmExecutor>()> createExecutor;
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
