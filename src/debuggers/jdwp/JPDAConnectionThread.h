#pragma once

#include <functional>
#include <memory>

class CJPDAConnection;

// Starts the connection thread of a JDWP session: it connects to the VM (or
// listens until the VM connects), exchanges the handshake, runs the session
// until the VM dies, its process ends, the peer closes or the session is
// stopped, and then tears it down, runs the cleanup script of a session
// without its own process, and calls the connection's Finish. The first two
// commands of every session (the VM's identifier sizes and its version) are
// queued before anything is sent.
//
// Commands wait for the VM's start event. A VM attached to late (one started
// with suspend=n) never sends one: when none has come within the
// connection's vmStartWait of the handshake the commands go out without it.
// whenEnded runs on the thread after the tear-down, before Finish.
void StartJPDAConnectionThread(
    std::shared_ptr<CJPDAConnection> connection, std::function<void()> whenEnded = {});

// How many connection threads run now. Each session has its own
// connection: the JDK debugger's and the VM debug session's run side by side.
int RunningJPDAConnections();
