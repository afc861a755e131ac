/*
 * Holds the work for one VM connection: any thread adds commands, and the connection thread takes
 * them one at a time while the hold count is 0. Adding and lowering the hold set the work event to
 * wake that thread. Finish closes the lists for good, drops what is left and then publishes the
 * result.
 */
#include "debuggers/jdwp/JPDAConnection.h"

#include "base/OutputWriter.h"
#include "debuggers/jdwp/JPDASocket.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;

CJPDAConnection::CJPDAConnection() = default;

CJPDAConnection::~CJPDAConnection()
{
    const int unused = TakeListeningSocket();
    if (unused >= 0)
        CloseSocket(unused);
}

bool CJPDAConnection::ListenNow()
{
    const int socket = ListenOn(host, port);
    if (socket < 0) {
        // Saved at once, because the calls that build the message may change errno.
        const int error = errno;
        WriteMessage(
            u"Cannot listen for the Java VM on port %1: %2\r\n"_s.arg(port).arg(SystemErrorText(error)));
        return false;
    }
    // The exchange makes each socket belong to one holder: whoever swaps it out has to close it.
    const int earlier = m_listeningSocket.exchange(socket);
    if (earlier >= 0)
        CloseSocket(earlier);
    return true;
}

int CJPDAConnection::ListeningPort() const noexcept
{
    sockaddr_in address {};
    socklen_t length = sizeof address;
    const int socket = m_listeningSocket.load();
    if (socket < 0 || getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    // The port comes in network byte order. With port 0 requested, this is the one the system
    // chose.
    return ntohs(address.sin_port);
}

int CJPDAConnection::TakeListeningSocket() noexcept
{
    return m_listeningSocket.exchange(-1);
}

void CJPDAConnection::AddNew(CJPDACommand* command)
{
    if (command) {
        std::lock_guard lock(m_lock);
        if (!m_ended)
            m_newCommands.emplace_back(command);
    }
    // Set for a null command too, which makes this a plain wake-up.
    m_workEvent.Set();
}

bool CJPDAConnection::AddQueued(CJPDACommand* command, DuplicateTest test)
{
    bool released = false;
    if (command) {
        std::lock_guard lock(m_lock);
        if (test == DuplicateTest::Check) {
            const QString name = command->GetClassName();
            for (const auto& queued : m_queuedCommands) {
                if (queued->GetClassName() == name) {
                    m_duplicateEvent.Set();
                    return false;
                }
            }
        }
        if (!m_ended)
            m_queuedCommands.emplace_back(command);
        // While commands are held back no wake-up is needed, since LowerHold sends one when the
        // count reaches 0.
        released = m_holdCount == 0;
    }
    if (released)
        m_workEvent.Set();
    // True means not refused as a duplicate; after Finish the command is not kept, yet the answer
    // is the same.
    return true;
}

platform::CountedRef<CJPDACommand> CJPDAConnection::TakeNext(const std::function<bool()>& queuedMayGo)
{
    std::lock_guard lock(m_lock);
    if (m_holdCount != 0)
        return {};
    platform::CountedRef<CJPDACommand> next;
    if (!m_newCommands.empty()) {
        next = std::move(m_newCommands.front());
        m_newCommands.pop_front();
    } else if (!m_queuedCommands.empty() && queuedMayGo()) {
        next = std::move(m_queuedCommands.front());
        m_queuedCommands.pop_front();
    }
    return next;
}

void CJPDAConnection::LowerHold()
{
    bool released = false;
    {
        std::lock_guard lock(m_lock);
        // The count starts at 1, so the first start event brings it to 0 and wakes the thread.
        // Another one finds 0 and changes nothing.
        if (m_holdCount > 0) {
            --m_holdCount;
            released = m_holdCount == 0;
        }
    }
    if (released)
        m_workEvent.Set();
}

void CJPDAConnection::RaiseHold()
{
    std::lock_guard lock(m_lock);
    ++m_holdCount;
}

int CJPDAConnection::HoldCount() const
{
    std::lock_guard lock(m_lock);
    return m_holdCount;
}

void CJPDAConnection::WriteMessage(const QString& text) const
{
    if (m_messageWriter)
        m_messageWriter(text);
    else
        WriteOutputText(text, OUTPUT_APPEND_TEXT, outputTarget, 1);
}

void CJPDAConnection::Finish(int result)
{
    // No session sends what is left, and a piece of work may hold what holds
    // this connection: it goes now, outside the lock, and later ones are
    // not kept.
    std::deque<platform::CountedRef<CJPDACommand>> unsent;
    std::deque<platform::CountedRef<CJPDACommand>> unsentQueued;
    {
        std::lock_guard lock(m_lock);
        m_ended = true;
        unsent.swap(m_newCommands);
        unsentQueued.swap(m_queuedCommands);
    }
    // Stored before the event is set, so that a thread woken by WaitFinished reads the final
    // result.
    m_result = result;
    m_finished.Set();
}

bool CJPDAConnection::WaitFinished(std::chrono::milliseconds timeout)
{
    return m_finished.Wait(timeout);
}

int CJPDAConnection::Result() const
{
    return m_result;
}
