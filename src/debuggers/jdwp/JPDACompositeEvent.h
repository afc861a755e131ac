#pragma once

#include <QByteArray>

class CJPDATransport;
class CJdwpReader;

// JDWP event kinds the debugger asks for or must understand.
namespace JdwpEventKind {
inline constexpr int SingleStep = 1;
inline constexpr int Breakpoint = 2;
inline constexpr int ClassPrepare = 8;
inline constexpr int VmStart = 90;
inline constexpr int VmDeath = 99;
} // namespace JdwpEventKind

// Reads an Event.Composite packet from the VM: each event goes to the
// request that asked for it; the VM's start releases the commands held back,
// its death holds them again and ends a session without its own process.
void ReadCompositeEvent(CJPDATransport& transport, const QByteArray& packet);

// Skips the data of an event nobody asked for; false for a kind whose data
// the debugger cannot step over (the rest of the packet is then dropped).
bool SkipEventData(CJdwpReader& reader, int eventKind);
