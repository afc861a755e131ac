#pragma once

#include <sys/types.h>

// Whether the process at the other end of a loopback TCP connection is the
// process `root` or one of its descendants. A listening debugger uses it to
// take only its own debuggee's VM: any local process may connect to a
// loopback port, and whoever connects first would otherwise drive the
// session. The kernel keeps no peer credentials for TCP, so the peer's
// socket is found by its addresses in the system's connection table and
// then among the descriptors of the root's process tree. False when any of
// that cannot be read. Any thread.
bool IsPeerInProcessTree(int socket, pid_t root);

// Whether the process at the other end of a loopback TCP connection runs as
// the user: what a listening debugger with no debuggee of its own (the user
// starts the VM) can ask of a caller, so that no other account's process
// drives the session. Read from the peer socket's owner in the system's
// connection table; false when it cannot be read. Any thread.
bool IsPeerOwnedByUser(int socket, uid_t user);
