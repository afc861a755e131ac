#pragma once

#include "debuggers/jdwp/JPDACommand.h"

class CJPDASession;

// The first command of every session: the VM's identifier sizes, which every
// identifier made after the reply takes.
class CJPDAIDSizesCommand : public CJPDACommand {
public:
    JdwpDisposition Send(CJPDATransport& transport) override;
    JdwpDisposition HandleReply(
        CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader) override;
    QString GetClassName() const override;
};

// The second: the VM's version text, handed to the debugger's "Version"
// handlers.
class CJPDAVersionVMCommand : public CJPDACommand {
public:
    JdwpDisposition Send(CJPDATransport& transport) override;
    JdwpDisposition HandleReply(
        CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader) override;
    QString GetClassName() const override;
};

// Resumes the whole VM; the debugger's resume handler hears "step" or "cont".
class CJPDAResumeVMCommand : public CJPDACommand {
public:
    explicit CJPDAResumeVMCommand(bool step) noexcept
        : m_step(step)
    {
    }
    JdwpDisposition Send(CJPDATransport& transport) override;
    JdwpDisposition HandleReply(
        CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader) override;
    QString GetClassName() const override;

    // Marks the VM running and tells the debugger, once: at the reply, or
    // before an event of the resumed program that overtook the reply.
    void Settle(CJPDASession& session);

private:
    bool m_step;
    bool m_settled = false;
};

// Queues a resume with the step flag, unless one is already queued.
void QueueStepResume(CJPDASession& session);

// Lets a VM that announced its death go. A suspend that crossed the death on
// the wire (a break) leaves the dying VM stopped for good, and nothing queued
// reaches a dead VM; Dispose resumes every thread the debugger suspended, as
// often as it was, and the VM closes the connection. Written at once, past
// the lists; its reply is not awaited.
void DisposeOfDyingVm(CJPDATransport& transport);
