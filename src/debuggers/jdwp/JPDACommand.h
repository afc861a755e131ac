#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <utility>

class CJPDATransport;
class CJdwpReader;
struct CJdwpHeader;
struct CJPDAPacket;

// What the send and receive steps do with a command after one of its
// operations returned (the numbers are the ones the command classes return).
namespace JdwpDisposition {
inline constexpr int Error = -1; // the reply carried an error: the "VM error" line
inline constexpr int Sent = 1; // Send: written, the reply is awaited; replies and notices: done
inline constexpr int Deferred = 2; // waits for a notice in the deferred map
inline constexpr int SentResume = 4; // written, the reply is awaited
inline constexpr int SentStepResume = 5; // written, the reply is awaited
inline constexpr int Done = 6; // Send: nothing (more) to write
inline constexpr int RegisterEvent = 8; // an event request the VM now holds
inline constexpr int KeepSuspended = 16; // an event handled; the request stays, the VM stays stopped
inline constexpr int RegisterEventAndStepResume = 32; // registered; the VM resumes with the step flag
} // namespace JdwpDisposition

// Base of every request the debugger makes of a Java VM. A command is
// created on any thread with a reference count of 0; each list or map that
// holds it, and each CJPDARef, holds one reference, and the last release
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
    virtual int Send(CJPDATransport&) { return JdwpDisposition::Done; }
    // Reads the reply to this command.
    virtual int HandleReply(CJPDATransport&, const CJdwpHeader&, CJdwpReader&)
    {
        return JdwpDisposition::Sent;
    }
    virtual void OnSendFailed(CJPDATransport&) { }
    // A notice addressed to this command while it waits in the deferred map;
    // Sent (1) ends its wait.
    virtual int HandleNotice(CJPDATransport&, int, int, int) { return JdwpDisposition::Error; }
    // The deferred work this command still stands for (the Queued-list gate).
    virtual int CountPending(CJPDATransport& transport);
    // Two commands of one class name are duplicates in the Queued list.
    virtual QString GetClassName() const;

    // True once the VM answered the request (or there was nothing to ask).
    bool Answered() const noexcept { return m_answered; }
    void MarkAnswered() noexcept { m_answered = true; }

    // Marks the command for the gate's next count.
    void SetPending() noexcept { m_pending = 1; }

    // The next id of the process-wide counter; a JPDA launch restarts it.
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
    virtual int GetEventKind() const { return -1; }
    // Reads this kind's event data (moving the reader past it) and returns
    // a disposition for the event.
    virtual int HandleEvent(CJPDATransport& transport, CJdwpReader& reader, int requestID, int eventKind) = 0;
    virtual bool Matches(const QString&, int, const QString&) const { return false; }

protected:
    void SetRequestID(int requestID) noexcept { m_requestID = requestID; }

private:
    int m_requestID = -1;
};

// A counted reference to a command: holding one keeps the command alive.
template <class T> class CJPDARef {
public:
    CJPDARef() noexcept = default;
    CJPDARef(T* command) noexcept
        : m_command(command)
    {
        if (m_command)
            m_command->AddRef();
    }
    CJPDARef(const CJPDARef& other) noexcept
        : CJPDARef(other.m_command)
    {
    }
    CJPDARef(CJPDARef&& other) noexcept
        : m_command(std::exchange(other.m_command, nullptr))
    {
    }
    template <class U>
    CJPDARef(const CJPDARef<U>& other) noexcept
        : CJPDARef(other.get())
    {
    }
    ~CJPDARef()
    {
        if (m_command)
            m_command->Release();
    }
    CJPDARef& operator=(CJPDARef other) noexcept
    {
        std::swap(m_command, other.m_command);
        return *this;
    }

    T* get() const noexcept { return m_command; }
    T* operator->() const noexcept { return m_command; }
    explicit operator bool() const noexcept { return m_command != nullptr; }

private:
    T* m_command = nullptr;
};
