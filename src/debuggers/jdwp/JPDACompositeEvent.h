#pragma once

#include "debuggers/jdwp/JPDACommand.h"

#include <QByteArray>

class CJPDATransport;
class CJdwpReader;

// Reads an Event.Composite packet from the VM: each event goes to the
// request that asked for it; the VM's start releases the commands held back,
// its death holds them again, lets the VM go and ends a session without its
// own process.
void ReadCompositeEvent(CJPDATransport& transport, const QByteArray& packet);

// Skips the data of an event nobody asked for; false for a kind whose data
// the debugger cannot step over (the rest of the packet is then dropped).
bool SkipEventData(CJdwpReader& reader, JdwpEventKind eventKind);
