#pragma once

#include "debuggers/jdwp/JPDAQuery.h"
#include "debuggers/jdwp/JdwpIds.h"
#include "debuggers/jdwp/JdwpPacket.h"

#include <QByteArray>
#include <memory>
#include <optional>

class CJPDASession;
class CJdwpVm;
struct CJdwpVmEvent;

// The JDWP requests of the VM debug server. Connection thread; each waits
// nested for the VM's answer.
namespace JdwpVmRequest {

inline constexpr quint8 SuspendNone = 0;
inline constexpr quint8 SuspendAll = 2;

// The reply of the request; none when the VM refused or the session ended.
std::optional<CJPDAReply> Ask(CJPDASession& session, const CJPDAPacket& request);

// Asks for events of the kind with the modifiers; their data goes to the
// VM's QueueEvent as `as`. The request id, or -1 when the VM refused.
int SetEventRequest(CJPDASession& session, std::weak_ptr<CJdwpVm> vm, JdwpEventKind eventKind,
    quint8 suspendPolicy, int modifierCount, const QByteArray& modifiers);
void ClearEventRequest(CJPDASession& session, JdwpEventKind eventKind, int requestID);

// The modifiers of a breakpoint at a location and of a step of a thread.
QByteArray LocationModifier(const CJPDAObjectID& classID, const CJPDAMethodID& methodID, quint64 index);
QByteArray StepModifier(const CJPDAObjectID& thread, int size, int depth);
// The modifiers that leave out the runtime's own classes, and their count.
QByteArray RuntimeClassExclusions(int& count);

} // namespace JdwpVmRequest
