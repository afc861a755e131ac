/*
 * Encodes JDWP event requests for class loading, breakpoints and steps, and turns the replies and
 * events that come back into session state and debugger notifications. A command's Send writes the
 * request, HandleReply keeps the request id the VM assigned, and HandleEvent reads the event's
 * data. A breakpoint whose class is not found defers itself under its own command id, and a later
 * notice queues it again. Breakpoint and step events record the stop in the session first and then
 * go through ReportHit.
 */
#include "debuggers/jdwp/JPDAEventRequests.h"

#include "debuggers/jdwp/JPDAClassCommands.h"
#include "debuggers/jdwp/JPDAClassReference.h"
#include "debuggers/jdwp/JPDAClearEventCommand.h"
#include "debuggers/jdwp/JPDACompositeEvent.h"
#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDADebuggerLink.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDATransport.h"
#include "debuggers/jdwp/JdwpPacket.h"
#include "scripthost/ScriptCache.h"

using namespace Qt::StringLiterals;

namespace {

// These values and the modifier kinds below are fixed by the JDWP protocol, so they must not be
// renumbered.
constexpr quint8 EventRequestSet = 15;
constexpr quint8 SetCommand = 1;
constexpr quint8 SuspendAll = 2;
enum : quint8 { ThreadOnly = 3, ClassMatch = 5, LocationOnly = 7, StepModifier = 10 };

// The body must hold exactly as many encoded modifiers as the count says. A modifier is a kind
// byte followed by its fields with no length, so a wrong count or field width makes the VM misread
// the rest of the request.
void WriteRequest(
    CJPDATransport& transport, int id, JdwpEventKind eventKind, int modifiers, const QByteArray& body)
{
    CJdwpWriter request;
    request.U8(quint8(eventKind));
    request.U8(SuspendAll);
    request.I32(modifiers);
    request.Bytes(body);
    transport.Write(CJPDAPacket { EventRequestSet, SetCommand, request.Data() }, id);
}

// The request id of an EventRequest.Set reply; nothing on an error.
bool ReadRequestID(const CJdwpHeader& header, CJdwpReader& reader, int& requestID)
{
    // An error reply carries no request id, so requestID keeps the caller's value. A reply too
    // short to hold one is caught by Failed after the read.
    if (header.errorCode != 0)
        return false;
    requestID = reader.I32();
    return !reader.Failed();
}

} // namespace

void ReportHit(CJPDASession& session, const QString& className, const QString& methodName, int line)
{
    // The text goes out only while scripts are traced, but the debugger is told of the hit either
    // way.
    if (IsTraceScripts())
        session.WriteMessage(u"Breakpoint hit: %1.%2 at line %3\r\n"_s.arg(className, methodName).arg(line));
    // A session may have no debugger attached, in which case the hit is not passed on.
    if (CJPDADebuggerLink* debugger = session.Debugger())
        debugger->FireBreakpointHit(className, line);
}

CJPDASetEventForClassCommand::CJPDASetEventForClassCommand(
    const QString& classPattern, JdwpEventKind eventKind, int targetID, int arg)
    : m_classPattern(classPattern)
    , m_eventKind(eventKind)
    , m_arg(arg)
{
    // The target is the command that waits for the class; HandleEvent addresses its notice to this
    // id.
    SetTargetID(targetID);
}

JdwpDisposition CJPDASetEventForClassCommand::Send(CJPDATransport& transport)
{
    CJdwpWriter body;
    body.U8(ClassMatch);
    body.String(m_classPattern);
    WriteRequest(transport, CommandID(), m_eventKind, 1, body.Data());
    return JdwpDisposition::Sent;
}

JdwpDisposition CJPDASetEventForClassCommand::HandleReply(
    CJPDATransport&, const CJdwpHeader& header, CJdwpReader& reader)
{
    int requestID = -1;
    if (!ReadRequestID(header, reader, requestID))
        return JdwpDisposition::Error;
    SetRequestID(requestID);
    return JdwpDisposition::RegisterEvent;
}

JdwpDisposition CJPDASetEventForClassCommand::HandleEvent(
    CJPDATransport& transport, CJdwpReader& reader, int, JdwpEventKind eventKind)
{
    // The event's contents are not needed, but one JDWP packet can carry several events, so the
    // reader has to be moved past this one's data.
    SkipEventData(reader, eventKind);
    transport.Session().PostNotice({ TargetID(), JdwpNotice::EventCame, m_arg });
    return JdwpDisposition::Deferred;
}

QString CJPDASetEventForClassCommand::GetClassName() const
{
    return u"CJPDASetEventForClassCommand"_s;
}

CJPDABreakpointCommand::CJPDABreakpointCommand(const QString& className, int line)
    : m_className(className)
    , m_line(line)
{
}

CJPDABreakpointCommand::CJPDABreakpointCommand(const QString& className, const QString& methodName)
    : m_className(className)
    , m_methodName(methodName)
    , m_line(-1)
{
}

JdwpEventKind CJPDABreakpointCommand::GetEventKind() const
{
    return JdwpEventKind::Breakpoint;
}

bool CJPDABreakpointCommand::CanSend(CJPDATransport& transport)
{
    // Refuses a breakpoint while the session already finds a request for the same class, line and
    // method.
    return !transport.Session().FindBreakpointRequest(m_className, m_line, m_methodName);
}

bool CJPDABreakpointCommand::Matches(const QString& className, int line, const QString& methodName) const
{
    // Two method breakpoints not hit yet both have line -1: their methods
    // tell them apart.
    return className == m_className && line == m_line && (line != -1 || methodName == m_methodName);
}

QString CJPDABreakpointCommand::Where() const
{
    return m_methodName.isEmpty() ? u"%1 at line %2"_s.arg(m_className).arg(m_line)
                                  : u"%1 at method %2"_s.arg(m_className, m_methodName);
}

void CJPDABreakpointCommand::ResolveMethod(CJPDASession& session)
{
    // Send and HandleNotice both call this, so a method found earlier is kept, and without a class
    // there is nothing to search yet.
    if (m_method || !m_class)
        return;
    if (!m_methodName.isEmpty()) {
        // The code index is left alone here: Send takes it from the method's start once the line
        // table is loaded.
        m_method = FindMethodByName(session, *m_class, m_methodName);
        return;
    }
    m_method = FindMethodForLine(session, *m_class, m_line);
    // When the method has no code index for the line, the breakpoint falls back to index 0, the
    // start of the method.
    if (m_method)
        m_codeIndex = CodeIndexOfLine(*m_method, m_line).value_or(0);
}

JdwpDisposition CJPDABreakpointCommand::Send(CJPDATransport& transport)
{
    CJPDASession& session = transport.Session();
    // The class is already set when HandleNotice found it before queuing the command again.
    if (!m_class)
        m_class = session.FindClassByName(m_className);
    if (!m_class) {
        // The loader is given this command's id and the value 1, the notice argument that
        // HandleNotice acts on. Nothing is sent for the breakpoint itself until that notice comes.
        const platform::CountedRef<CJPDALoadClassViaNameFor> loader
            = GetClassLoader(session, m_className, CommandID(), 1);
        session.WriteMessage(u"\r\nDeferring breakpoint in: %1\r\n"_s.arg(Where()));
        if (loader)
            session.Connection().AddNew(loader.get());
        return JdwpDisposition::Deferred;
    }
    ResolveMethod(session);
    // The class is known but has no such method or line, so waiting for a load would not help: the
    // failure is reported and the command ends.
    if (!m_method) {
        OnSendFailed(transport);
        return JdwpDisposition::Done;
    }
    CJPDALocation location;
    location.classID = m_class->classID;
    location.methodID = m_method->methodID;
    if (!m_methodName.isEmpty()) {
        // The line table has to be loaded before startIndex is read.
        LoadLineTable(session, *m_method);
        m_codeIndex = m_method->startIndex;
    }
    location.index = quint64(m_codeIndex);
    CJdwpWriter body;
    body.U8(LocationOnly);
    location.WriteTo(body);
    WriteRequest(transport, CommandID(), JdwpEventKind::Breakpoint, 1, body.Data());
    return JdwpDisposition::Sent;
}

void CJPDABreakpointCommand::OnSendFailed(CJPDATransport& transport)
{
    transport.Session().WriteMessage(
        u"\r\nBreakpoint could not be set for commandID = %1 in %2\r\n"_s.arg(CommandID()).arg(Where()));
}

JdwpDisposition CJPDABreakpointCommand::HandleReply(
    CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader)
{
    int requestID = -1;
    if (!ReadRequestID(header, reader, requestID))
        return JdwpDisposition::Error;
    SetRequestID(requestID);
    if (m_methodName.isEmpty())
        transport.Session().WriteMessage(
            u"Breakpoint set in %1 at line %2 offset %3 in %4\r\n"_s.arg(m_className)
                .arg(m_line)
                .arg(int(m_codeIndex))
                .arg(m_method ? m_method->name : QString()));
    else
        transport.Session().WriteMessage(u"Breakpoint set in %1 at %2\r\n"_s.arg(m_className, m_methodName));
    // Only now does the VM's request id exist, so the breakpoint can be registered under it and
    // matched with later events.
    return JdwpDisposition::RegisterEvent;
}

JdwpDisposition CJPDABreakpointCommand::HandleNotice(CJPDATransport& transport, const CJPDANotice& notice)
{
    // Notices with another argument are not about the awaited class and leave the command as it
    // is.
    if (notice.arg != 1)
        return JdwpDisposition::Sent;
    CJPDASession& session = transport.Session();
    if (!m_class)
        m_class = session.FindClassByName(m_className);
    ResolveMethod(session);
    // Queuing the command again makes Send run a second time. If the class still cannot be found,
    // Send defers once more.
    session.Connection().AddNew(this);
    return JdwpDisposition::Sent;
}

JdwpDisposition CJPDABreakpointCommand::HandleEvent(
    CJPDATransport& transport, CJdwpReader& reader, int, JdwpEventKind)
{
    CJPDASession& session = transport.Session();
    CJPDAObjectID thread;
    CJPDALocation location;
    // The event gives the thread before the location, so the two reads must keep this order.
    thread.ReadFrom(reader);
    location.ReadFrom(reader);
    session.SetStop(thread, location);
    if (m_line == -1 && m_method) {
        LoadLineTable(session, *m_method);
        m_line = LineOfCodeIndex(*m_method, qint64(location.index));
    }
    ReportHit(session, m_className, m_methodName, m_line);
    return JdwpDisposition::KeepSuspended;
}

QString CJPDABreakpointCommand::GetClassName() const
{
    return u"CJPDABreakpointCommand"_s;
}

CJPDAStepCommand::CJPDAStepCommand(const CJPDAObjectID* thread, int depth, int size)
    : m_hasThread(thread != nullptr)
    , m_depth(depth)
    , m_size(size)
{
    if (thread)
        m_thread = *thread;
}

JdwpEventKind CJPDAStepCommand::GetEventKind() const
{
    return JdwpEventKind::SingleStep;
}

bool CJPDAStepCommand::CanSend(CJPDATransport& transport)
{
    // Made on a script thread, the command takes the thread of the last stop
    // only now, on the connection thread that owns it.
    if (!m_hasThread)
        m_thread = transport.Session().CurrentThread();
    // Marks the thread as chosen, so a further call keeps it even if the session has stopped
    // elsewhere since.
    m_hasThread = true;
    return true;
}

JdwpDisposition CJPDAStepCommand::Send(CJPDATransport& transport)
{
    // Two modifiers go out: the first limits events to the thread, the second describes the step,
    // with size before depth as JDWP orders them. A default step over writes size 1 (a whole line)
    // and depth 1.
    CJdwpWriter body;
    body.U8(ThreadOnly);
    m_thread.WriteTo(body);
    body.U8(StepModifier);
    m_thread.WriteTo(body);
    body.I32(m_size);
    body.I32(m_depth);
    WriteRequest(transport, CommandID(), JdwpEventKind::SingleStep, 2, body.Data());
    return JdwpDisposition::Sent;
}

JdwpDisposition CJPDAStepCommand::HandleReply(CJPDATransport&, const CJdwpHeader& header, CJdwpReader& reader)
{
    int requestID = -1;
    if (!ReadRequestID(header, reader, requestID))
        return JdwpDisposition::Error;
    SetRequestID(requestID);
    // Unlike a breakpoint, a step also needs the VM resumed, and only after the request is in
    // place, since the suspended thread cannot move before that.
    return JdwpDisposition::RegisterEventAndStepResume;
}

JdwpDisposition CJPDAStepCommand::HandleEvent(
    CJPDATransport& transport, CJdwpReader& reader, int, JdwpEventKind)
{
    CJPDASession& session = transport.Session();
    CJPDAObjectID thread;
    CJPDALocation location;
    thread.ReadFrom(reader);
    location.ReadFrom(reader);
    // An unreadable event or one without a class returns before SetStop, so the previous stop
    // stays recorded.
    if (reader.Failed() || location.classID.IsNull())
        return JdwpDisposition::RegisterEvent;
    session.SetStop(thread, location);
    CJPDAClassReference* classReference = LoadClassByID(session, location.classID);
    CJPDAMethod* method
        = classReference ? FindMethodByID(session, *classReference, location.methodID) : nullptr;
    if (method)
        LoadLineTable(session, *method);
    const int line = method ? LineOfCodeIndex(*method, qint64(location.index)) : -1;
    // Without a known method or line there is no place to show, so the debugger is not notified
    // and the request is registered again. The stop itself has already been recorded above.
    if (line < 0)
        return JdwpDisposition::RegisterEvent;
    ReportHit(session, classReference->name, method->name, line);
    return JdwpDisposition::Sent;
}

QString CJPDAStepCommand::GetClassName() const
{
    return u"CJPDAStepCommand"_s;
}

CJPDAClearBreakpointCommand::CJPDAClearBreakpointCommand(const QString& className, int line)
    : m_className(className)
    , m_line(line)
{
}

JdwpDisposition CJPDAClearBreakpointCommand::Send(CJPDATransport& transport)
{
    CJPDASession& session = transport.Session();
    // The lookup uses only class and line. When nothing is registered there, the command ends
    // without a message.
    if (CJPDAEventCommand* breakpoint = session.FindBreakpointRequest(m_className, m_line)) {
        ClearRequest(transport, *breakpoint);
        session.WriteMessage(u"Breakpoint cleared at %1 line %2\r\n"_s.arg(m_className).arg(m_line));
    }
    return JdwpDisposition::Done;
}

QString CJPDAClearBreakpointCommand::GetClassName() const
{
    return u"CJPDAClearBreakpointCommand"_s;
}
