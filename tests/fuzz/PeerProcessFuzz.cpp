// The kernel tables a listening debugger's caller check reads. The input is
// a TCP connection table, searched for the two ends its first row names,
// and a process's status; it is also the name of a process in a status
// built around it, since any process may choose its own name: whatever the
// name holds, the parent after it is the one read.

#include "FuzzTarget.h"
#include "debuggers/jdwp/JPDAKernelTables.h"

#include <sstream>
#include <string>

TAVELIN_FUZZ_TARGET(peer_process)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::istringstream firstRow(text.substr(text.find('\n') + 1));
    std::string slot, local, remote;
    firstRow >> slot >> local >> remote;
    std::istringstream table(text);
    FindSocketRow(table, local, remote);

    std::istringstream stat(text);
    ParentInStat(stat);

    std::istringstream named("4242 (" + text + ") S 17 4242 4242 0 -1 4194560 120 0 0 0 1 0 0 0 20 0 1 0\n");
    const std::optional<pid_t> parent = ParentInStat(named);
    FuzzCheck(parent == 17, "a process's own name does not change its parent");
}
