#pragma once

#include "debuggers/msj/VmDebugInterfaces.h"

#include <memory>

// The debug manager of the VM debug server over JDWP: each launch gets VM
// options that make the program's Java VM connect back to a port this
// program listens on (loopback only), started suspended; the VM that
// connects is the one of the launch's own child, reported as a new process
// once its event requests are set. User-interface thread.
std::shared_ptr<IVmDebugManager> CreateJdwpVmDebugManager();
