/*
 * Keeps the state of one JDWP session and drives its socket without blocking on it. PollOnce is
 * the single step: it waits for the socket, the connection's events or the end of the debuggee,
 * then lets a transport receive or send. A handler that needs a reply calls WaitUntil, which
 * repeats that step on a pooled transport, so waits can nest. Commands stay referenced in maps by
 * id until they are removed. Once m_ended is set, each further pass returns Ended at once.
 */
#include "debuggers/jdwp/JPDASession.h"

#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDASessionCommands.h"
#include "debuggers/jdwp/JPDATransport.h"
#include "debuggers/jdwp/JPDAVariableTree.h"

#include <array>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace {

// Bounds one nested poll, so that WaitUntil tests its condition again even when nothing happens on
// the descriptors.
constexpr std::chrono::milliseconds NestedWaitTick { 10 };

} // namespace

CJPDASession::CJPDASession(CJPDAConnection& connection, int socket, int processFd)
    : m_connection(connection)
    , m_socket(socket)
    , m_processFd(processFd)
    , m_mainTransport(std::make_unique<CJPDATransport>(*this))
{
}

CJPDASession::~CJPDASession()
{
    // Commands may hold references to one another; drop the maps' references
    // before the transports they were handled on.
    m_resumeAwaitingReply = {};
    // Members are destroyed in reverse order of declaration; without these calls the transports
    // would go before the three command maps declared above them.
    m_eventRequests.clear();
    m_sentCommands.clear();
    m_deferredCommands.clear();
    m_classLoads.clear();
}

CJPDACommand* CJPDASession::FindClassLoad(const QString& className) const
{
    const auto found = m_classLoads.find(className);
    return found == m_classLoads.end() ? nullptr : found->second.get();
}

void CJPDASession::AddClassLoad(const QString& className, CJPDACommand* loader)
{
    m_classLoads[className] = loader;
}

void CJPDASession::RemoveClassLoad(const QString& className)
{
    m_classLoads.erase(className);
}

void CJPDASession::SetStop(const CJPDAObjectID& thread, const CJPDALocation& location)
{
    m_currentThread = thread;
    m_currentLocation = location;
}

void CJPDASession::VmSuspended() noexcept
{
    // The count only grows: a value read at count 3 is stale once the count is 4, even if the VM
    // has run and stopped again since.
    m_vmRunning = false;
    ++m_suspendCount;
}

void CJPDASession::AwaitResumeReply(CJPDAResumeVMCommand* resume)
{
    m_resumeAwaitingReply = resume;
}

platform::CountedRef<CJPDAResumeVMCommand> CJPDASession::TakeResumeAwaitingReply()
{
    // Empties the member as it hands the reference over, so a second call gets an empty one and
    // the same resume is not taken twice.
    return std::exchange(m_resumeAwaitingReply, {});
}

void CJPDASession::ResumeReplied(const CJPDAResumeVMCommand* resume)
{
    // The reply may belong to an earlier resume; a newer one then stays awaited.
    if (m_resumeAwaitingReply.get() == resume)
        m_resumeAwaitingReply = {};
}

CJPDADebuggerLink* CJPDASession::Debugger() const noexcept
{
    return m_connection.debugger;
}

void CJPDASession::WriteMessage(const QString& text) const
{
    m_connection.WriteMessage(text);
}

CJPDAVariableTree& CJPDASession::VariableTree()
{
    if (!m_variableTree)
        m_variableTree = std::make_unique<CJPDAVariableTree>(m_connection);
    return *m_variableTree;
}

void CJPDASession::AddToSent(CJPDACommand* command)
{
    m_sentCommands[command->CommandID()] = command;
}

void CJPDASession::RemoveFromSent(int id)
{
    m_sentCommands.erase(id);
}

CJPDACommand* CJPDASession::FindSent(int id) const
{
    const auto found = m_sentCommands.find(id);
    return found == m_sentCommands.end() ? nullptr : found->second.get();
}

void CJPDASession::AddToEvents(CJPDAEventCommand* command)
{
    // The key is read only here, so the command must already have its request id, and the id must
    // not change while the command is in the map.
    m_eventRequests[command->GetRequestID()] = command;
}

void CJPDASession::RemoveFromEvents(int requestID)
{
    m_eventRequests.erase(requestID);
}

CJPDAEventCommand* CJPDASession::FindEvent(int requestID) const
{
    const auto found = m_eventRequests.find(requestID);
    return found == m_eventRequests.end() ? nullptr : found->second.get();
}

void CJPDASession::AddToDeferred(CJPDACommand* command)
{
    m_deferredCommands[command->CommandID()] = command;
}

void CJPDASession::RemoveFromDeferred(int id)
{
    m_deferredCommands.erase(id);
}

CJPDACommand* CJPDASession::FindDeferred(int id) const
{
    const auto found = m_deferredCommands.find(id);
    return found == m_deferredCommands.end() ? nullptr : found->second.get();
}

void CJPDASession::PostNotice(const CJPDANotice& notice)
{
    if (notice.targetID < 0)
        return;
    m_notices.push_back(notice);
    // Wakes the poll in PollOnce, which then calls OnSend; otherwise the notice would wait for the
    // timeout.
    m_connection.WorkEvent().Set();
}

bool CJPDASession::TakeNotice(CJPDANotice& notice)
{
    if (m_notices.empty())
        return false;
    notice = m_notices.front();
    m_notices.pop_front();
    return true;
}

// Adds up deferred commands and event requests, then takes off what the requests account for. With
// 2 deferred commands and 3 requests, one of them deferred itself, the sum is 5 and drops to 4 for
// the shared one; the CountPending results must then total at least 4 for true.
bool CJPDASession::DeferredWorkAccountedFor(CJPDATransport& transport)
{
    int outstanding = int(m_deferredCommands.size());
    if (outstanding == 0)
        return true;
    for (auto& [id, command] : m_deferredCommands)
        command->SetPending();
    // Commands are deferred but no event request is there to wake them.
    if (m_eventRequests.empty())
        return false;
    outstanding += int(m_eventRequests.size());
    // The handlers below may not change the maps; take references first.
    std::vector<platform::CountedRef<CJPDAEventCommand>> requests;
    for (auto& [requestID, command] : m_eventRequests)
        requests.push_back(command);
    for (auto& request : requests) {
        // A request that is deferred too was counted in both maps, so one is taken off; the first
        // loop has already set it pending.
        if (m_deferredCommands.count(request->CommandID()))
            --outstanding;
        else
            request->SetPending();
        outstanding -= request->CountPending(transport);
    }
    return outstanding <= 0;
}

void CJPDASession::QueueBytes(const QByteArray& bytes)
{
    // The buffer is emptied only when all of it has been written. Otherwise the new bytes go
    // behind the unsent ones, which keeps the requests whole and in order.
    if (!HasUnsentBytes()) {
        m_outgoing.clear();
        m_unsentFrom = 0;
    }
    m_outgoing.append(bytes);
}

bool CJPDASession::WriteSome()
{
    // MSG_NOSIGNAL turns a write to a closed socket into an error instead of a SIGPIPE that would
    // end the debugger.
    const ssize_t written = send(m_socket, m_outgoing.constData() + m_unsentFrom,
        size_t(m_outgoing.size() - m_unsentFrom), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (written <= 0) {
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            m_peerClosed = true;
        return false;
    }
    // The socket may take only a part: of 100 bytes with 60 taken, the next call starts at offset
    // 60.
    m_unsentFrom += written;
    return true;
}

qsizetype CJPDASession::ReadSome(char* buffer, qsizetype length)
{
    const ssize_t received = recv(m_socket, buffer, size_t(length), MSG_DONTWAIT);
    if (received > 0)
        return received;
    // Zero means the peer closed the stream. A read of length 0 would return the same, so `length`
    // must be above 0. errno is looked at only after a failure.
    if (received == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        m_peerClosed = true;
    return 0;
}

std::unique_ptr<CJPDATransport> CJPDASession::AcquireTransport()
{
    if (m_transportPool.empty())
        return std::make_unique<CJPDATransport>(*this);
    std::unique_ptr<CJPDATransport> transport = std::move(m_transportPool.back());
    m_transportPool.pop_back();
    // Reset on the way out of the pool, not on return: a spare transport keeps the state of its
    // last wait until then.
    transport->Reset();
    return transport;
}

void CJPDASession::ReleaseTransport(std::unique_ptr<CJPDATransport> transport)
{
    m_transportPool.push_back(std::move(transport));
}

SessionWait CJPDASession::PollOnce(CJPDATransport& transport, std::chrono::milliseconds timeout)
{
    if (m_ended || m_peerClosed)
        return SessionWait::Ended;
    // The names index the array below and must keep its order. Process stays last so that the
    // count can leave it out when there is no process descriptor.
    enum { Work, Socket, End, Duplicate, Process };
    std::array<pollfd, 5> watched {
        pollfd { m_connection.WorkEvent().Descriptor(), POLLIN, 0 },
        pollfd { m_socket, short(POLLIN | (HasUnsentBytes() ? POLLOUT : 0)), 0 },
        pollfd { m_connection.EndEvent().Descriptor(), POLLIN, 0 },
        pollfd { m_connection.DuplicateEvent().Descriptor(), POLLIN, 0 },
        pollfd { m_processFd, POLLIN, 0 },
    };
    const nfds_t count = m_processFd >= 0 ? watched.size() : watched.size() - 1;
    const int ready = poll(watched.data(), count, int(timeout.count()));
    if (ready < 0) {
        if (errno == EINTR)
            return SessionWait::GoOn;
        m_ended = true;
        return SessionWait::Ended;
    }
    // Tested before the socket, so input that arrives together with the end is no longer handled.
    if (watched[End].revents || (m_processFd >= 0 && watched[Process].revents)) {
        m_ended = true;
        return SessionWait::Ended;
    }
    // This event only has to interrupt the poll. Left set, it would make every later poll return
    // at once.
    if (watched[Duplicate].revents)
        m_connection.DuplicateEvent().Reset();
    // poll reports POLLHUP and POLLERR unasked; they count as input so that receiving can find the
    // socket closed.
    if (watched[Socket].revents & (POLLIN | POLLHUP | POLLERR))
        transport.OnReceive();
    if (watched[Socket].revents & POLLOUT)
        transport.OnSend();
    // A timeout sends as well, so a pass without any signal still moves waiting work on. The event
    // is taken first: work signalled during OnSend then wakes the next poll.
    if (ready == 0 || watched[Work].revents) {
        m_connection.WorkEvent().Take();
        transport.OnSend();
    }
    return m_ended || m_peerClosed ? SessionWait::Ended : SessionWait::GoOn;
}

void CJPDASession::WaitForSessionEvents(bool& done, CJPDATransport& transport)
{
    done = PollOnce(transport, NestedWaitTick) == SessionWait::Ended;
    // PollOnce also reports Ended when only the peer has closed; recording it here makes HasEnded
    // true for the outer waits.
    if (done)
        m_ended = true;
}

bool CJPDASession::WaitUntil(const std::function<bool()>& condition)
{
    std::unique_ptr<CJPDATransport> transport = AcquireTransport();
    bool done = false;
    while (!condition() && !done)
        WaitForSessionEvents(done, *transport);
    ReleaseTransport(std::move(transport));
    // Tested once more, because the pass that ended the session may also have brought the answer.
    return condition();
}

CJPDAClassReference* CJPDASession::FindClassByName(const QString& name) const
{
    const auto found = m_classesByName.find(name);
    return found == m_classesByName.end() ? nullptr : found->second;
}

CJPDAClassReference* CJPDASession::FindClassByID(const CJPDAObjectID& classID) const
{
    const auto found = m_classesByID.find(classID.Bytes());
    return found == m_classesByID.end() ? nullptr : found->second;
}

CJPDAClassReference& CJPDASession::RegisterClass(std::unique_ptr<CJPDAClassReference> classReference)
{
    // The maps keep plain pointers. They stay valid when the vector grows, since only the owning
    // pointers move. A second class of the same name takes over the name entry, while the first is
    // still found by its identifier.
    CJPDAClassReference& registered = *m_classes.emplace_back(std::move(classReference));
    m_classesByName[registered.name] = &registered;
    m_classesByID[registered.classID.Bytes()] = &registered;
    WriteMessage(
        u"Class %1 loaded - %2\r\n"_s.arg(registered.name, IdentifierText(registered.classID.Bytes())));
    return registered;
}

CJPDAEventCommand* CJPDASession::FindBreakpointRequest(
    const QString& className, int line, const QString& methodName) const
{
    for (const auto& [requestID, request] : m_eventRequests) {
        if (request->Matches(className, line, methodName))
            return request.get();
    }
    return nullptr;
}

CJPDAFrameList& CJPDASession::ThreadFrames(const CJPDAObjectID& thread)
{
    // Creates an empty list for an unknown thread. References into a std::map survive later
    // insertions, so the result stays usable when other threads are added.
    CJPDAFrameList& frames = m_framesByThread[thread.Bytes()];
    frames.thread = thread;
    return frames;
}
