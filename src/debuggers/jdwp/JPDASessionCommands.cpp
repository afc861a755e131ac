/*
 * Implements the commands that address the VM as a whole: identifier sizes, version, resume and
 * dispose. Each Send writes a packet without data under the command's id, and HandleReply reads
 * the answer that comes back. A resume has more state: it registers with the session as awaiting
 * its reply and is settled once, either by that reply or earlier through Settle.
 */
#include "debuggers/jdwp/JPDASessionCommands.h"

#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDADebuggerLink.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDATransport.h"
#include "debuggers/jdwp/JdwpIds.h"
#include "debuggers/jdwp/JdwpPacket.h"

using namespace Qt::StringLiterals;

namespace {

enum VirtualMachineCommand : quint8 { Version = 1, Dispose = 6, IDSizes = 7, Resume = 9 };
constexpr quint8 VirtualMachineSet = 1;

JdwpDisposition SendVirtualMachineCommand(CJPDATransport& transport, quint8 command, int id)
{
    transport.Write(CJPDAPacket { VirtualMachineSet, command, {} }, id);
    return JdwpDisposition::Sent;
}

} // namespace

JdwpDisposition CJPDAIDSizesCommand::Send(CJPDATransport& transport)
{
    return SendVirtualMachineCommand(transport, IDSizes, CommandID());
}

JdwpDisposition CJPDAIDSizesCommand::HandleReply(
    CJPDATransport&, const CJdwpHeader& header, CJdwpReader& reader)
{
    if (header.errorCode != 0)
        return JdwpDisposition::Error;
    // The reply carries the five sizes in this fixed order, and reading them in another would
    // assign them to the wrong identifiers.
    const int fieldSize = reader.I32();
    const int methodSize = reader.I32();
    const int objectSize = reader.I32();
    const int referenceTypeSize = reader.I32();
    const int frameSize = reader.I32();
    // Sizes outside what the protocol can mean would make every later read
    // wrong; the defaults stay.
    const auto plausible = [](int size) { return size >= 1 && size <= 16; };
    // All or nothing: sizes of 8, 8, 8, 8 and 0 change none of the five. Failed is tested after
    // the reads, so one check covers them all.
    if (reader.Failed() || !plausible(fieldSize) || !plausible(methodSize) || !plausible(objectSize)
        || !plausible(referenceTypeSize) || !plausible(frameSize))
        return JdwpDisposition::Sent;
    SetJdwpIdSizes(fieldSize, methodSize, objectSize, referenceTypeSize, frameSize);
    return JdwpDisposition::Sent;
}

QString CJPDAIDSizesCommand::GetClassName() const
{
    return u"CJPDAIDSizesCommand"_s;
}

JdwpDisposition CJPDAVersionVMCommand::Send(CJPDATransport& transport)
{
    return SendVirtualMachineCommand(transport, Version, CommandID());
}

JdwpDisposition CJPDAVersionVMCommand::HandleReply(
    CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader)
{
    if (header.errorCode != 0)
        return JdwpDisposition::Error;
    const QString description = reader.String();
    const int major = reader.I32();
    const int minor = reader.I32();
    const QString vmVersion = reader.String();
    const QString vmName = reader.String();
    if (reader.Failed())
        return JdwpDisposition::Sent;
    // With description D, version 11 and 0, VM version V and name N the text is "D (11:0) [V:N]"
    // between line breaks. arg is applied to the middle literal alone, so a percent sign in the
    // VM's strings is left as it is.
    const QString text = u"\n"_s + description + u" (%1:%2) "_s.arg(major).arg(minor) + u"["_s + vmVersion
        + u":"_s + vmName + u"]\n"_s;
    if (CJPDADebuggerLink* debugger = transport.Session().Debugger())
        debugger->NotifyHandler(u"Version"_s, text);
    return JdwpDisposition::Sent;
}

QString CJPDAVersionVMCommand::GetClassName() const
{
    return u"CJPDAVersionVMCommand"_s;
}

JdwpDisposition CJPDAResumeVMCommand::Send(CJPDATransport& transport)
{
    SendVirtualMachineCommand(transport, Resume, CommandID());
    transport.Session().AwaitResumeReply(this);
    return m_step ? JdwpDisposition::SentStepResume : JdwpDisposition::SentResume;
}

JdwpDisposition CJPDAResumeVMCommand::HandleReply(
    CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader&)
{
    CJPDASession& session = transport.Session();
    // Comes before the error test, so that a refused resume is not awaited any longer either. On
    // an error Settle is skipped and the VM is not marked as running.
    session.ResumeReplied(this);
    if (header.errorCode != 0)
        return JdwpDisposition::Error;
    Settle(session);
    return JdwpDisposition::Sent;
}

void CJPDAResumeVMCommand::Settle(CJPDASession& session)
{
    // When an event overtakes the reply, the resume is settled first and the stop then marks the
    // VM suspended. The late reply ends here, so it neither marks the VM running again nor fires a
    // second resume.
    if (m_settled)
        return;
    m_settled = true;
    session.VmResumed();
    if (CJPDADebuggerLink* debugger = session.Debugger())
        debugger->FireResume(m_step);
}

QString CJPDAResumeVMCommand::GetClassName() const
{
    return u"CJPDAResumeVMCommand"_s;
}

void DisposeOfDyingVm(CJPDATransport& transport)
{
    // The id is freshly taken and belongs to no command object, so no handler is set up here for a
    // reply.
    SendVirtualMachineCommand(transport, Dispose, CJPDACommand::TakeRequestID());
}

void QueueStepResume(CJPDASession& session)
{
    // `true` makes it a step resume, which Send reports as SentStepResume and Settle passes on to
    // FireResume.
    const platform::CountedRef<CJPDACommand> resume(new CJPDAResumeVMCommand(true));
    session.Connection().AddQueued(resume.get(), DuplicateTest::Check);
}
