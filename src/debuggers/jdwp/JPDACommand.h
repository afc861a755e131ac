#pragma once

#include "platform/CountedRef.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <utility>

class CJPDATransport;
class CJdwpReader;
struct CJdwpHeader;
struct CJPDAPacket;

// What the send and receive steps do with a command after one of its
// operations returned.
enum class JdwpDisposition {
    Error = -1, // the reply carried an error: the "VM error" line
    Sent = 1, // Send: written, the reply is awaited; replies and notices: done
    Deferred = 2, // waits for a notice in the deferred map
    SentResume = 4, // written, the reply is awaited
    SentStepResume = 5, // written, the reply is awaited
    Done = 6, // Send: nothing (more) to write
    RegisterEvent = 8, // an event request the VM now holds
    KeepSuspended = 16, // an event handled; the request stays, the VM stays stopped
    RegisterEventAndStepResume = 32, // registered; the VM resumes with the step flag
};

// The JDWP event kinds the debuggers ask for.
enum class JdwpEventKind : quint8 {
    SingleStep = 1,
    Breakpoint = 2,
    ThreadStart = 6,
    ThreadDeath = 7,
    ClassPrepare = 8,
    ClassUnload = 9,
    VmStart = 90,
    VmDeath = 99,
};

// What a notice tells the deferred command it wakes.
enum class JdwpNotice {
    ClassKnown, // a class the command waited for is in the session's caches
    EventCame, // the event the command asked the VM for came
};

// A message to a deferred command: it wakes the command whose id is
// targetID and passes it the argument that command gave when it asked.
struct CJPDANotice {
    int targetID;
    JdwpNotice what;
    int arg;
};

// Base of every request the debugger makes of a Java VM. A command is
// created on any thread with a reference count of 0; each list or map that
// holds it, and each platform::CountedRef, holds one reference, and the last release
// destroys it. Its id comes from one process-wide counter, so the packets of
// a session never share an id. Everything but construction and the
// reference counting runs on the session's connection thread.
class CJPDACommand {
public:
    CJPDACommand() noexcept;
    virtual ~CJPDACommand() = default;
    CJPDACommand(const CJPDACommand&) = delete;
    CJPDACommand& operator=(const CJPDACommand&) = delete;

    int AddRef() noexcept { return ++m_refCount; }
    int Release() noexcept;

    int CommandID() const noexcept { return m_commandID; }
    int TargetID() const noexcept { return m_targetID; }
    void SetTargetID(int targetID) noexcept { m_targetID = targetID; }

    // The id the VM gave an event request (the event map's key); -1 for others.
    virtual int GetRequestID() const { return -1; }
    // Asked before Send; false drops the command unsent.
    virtual bool CanSend(CJPDATransport&) { return true; }
    // Writes the request into the transport (CJPDATransport::Write) and
    // says what follows.
    virtual JdwpDisposition Send(CJPDATransport&) { return JdwpDisposition::Done; }
    // Reads the reply to this command.
    virtual JdwpDisposition HandleReply(CJPDATransport&, const CJdwpHeader&, CJdwpReader&)
    {
        return JdwpDisposition::Sent;
    }
    virtual void OnSendFailed(CJPDATransport&) { }
    // A notice addressed to this command while it waits in the deferred map;
    // Sent (1) ends its wait.
    virtual JdwpDisposition HandleNotice(CJPDATransport&, const CJPDANotice&)
    {
        return JdwpDisposition::Error;
    }
    // The deferred work this command still stands for (the Queued-list gate).
    virtual int CountPending(CJPDATransport& transport);
    // Two commands of one class name are duplicates in the Queued list.
    virtual QString GetClassName() const;

    // True once the VM answered the request (or there was nothing to ask).
    bool Answered() const noexcept { return m_answered; }
    void MarkAnswered() noexcept { m_answered = true; }

    // Marks the command for the gate's next count.
    void SetPending() noexcept { m_pending = 1; }

    // The next id of the process-wide counter, for a packet that no command
    // stands for; a JPDA launch restarts the counter.
    static int TakeRequestID() noexcept;
    static void ResetRequestIDs() noexcept;

private:
    std::atomic<int> m_refCount = 0;
    int m_commandID;
    int m_pending = 0; // connection thread only
    int m_targetID = -1; // the deferred command this one continues; -1 none
    bool m_answered = false; // connection thread only
};

// A command that asks the VM for events: the VM's request id is its key in
// the event map, and the events it asked for come back to HandleEvent.
class CJPDAEventCommand : public CJPDACommand {
public:
    int GetRequestID() const override { return m_requestID; }
    virtual JdwpEventKind GetEventKind() const = 0;
    // Reads this kind's event data (moving the reader past it) and returns
    // a disposition for the event.
    virtual JdwpDisposition HandleEvent(
        CJPDATransport& transport, CJdwpReader& reader, int requestID, JdwpEventKind eventKind)
        = 0;
    virtual bool Matches(const QString&, int, const QString&) const { return false; }

protected:
    void SetRequestID(int requestID) noexcept { m_requestID = requestID; }

private:
    int m_requestID = -1;
};
