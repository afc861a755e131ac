/*
 * Drives one Java VM over its JDWP connection and reports what happens there to a callback.
 * Requests run as work that is handed the session; Run waits for such work, Post does not. Events
 * go from QueueEvent to Flush, which filters steps and ends them, then through PostToUiThread to
 * Deliver, which calls the callback and resumes the VM unless a stop is kept. The current step and
 * the start breakpoint's request ID are touched just inside session work. Caches give the same VM
 * entity the same object for as long as someone holds it.
 */
#include "debuggers/msj/JdwpVm.h"

#include "debuggers/jdwp/JPDAClassCommands.h"
#include "debuggers/jdwp/JPDAClassReference.h"
#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDAQuery.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDAValues.h"
#include "debuggers/msj/JdwpVmObjects.h"
#include "debuggers/msj/JdwpVmRequests.h"

#include <QCoreApplication>
#include <algorithm>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
namespace Request = JdwpVmRequest;

namespace {

constexpr quint8 VirtualMachineSet = 1;
constexpr quint8 ClassesBySignatureCommand = 2;
constexpr quint8 AllThreadsCommand = 4;
constexpr quint8 DisposeCommand = 6;
constexpr quint8 SuspendCommand = 8;
constexpr quint8 ResumeCommand = 9;
constexpr quint8 ThreadReferenceSet = 11;
constexpr quint8 ThreadSuspendCommand = 2;
constexpr quint8 FramesCommand = 6;
constexpr quint8 FrameCountCommand = 7;
constexpr int StepMin = 0;
constexpr int StepOutDepth = 2;

bool ResumeNow(CJPDASession& session)
{
    return Request::Ask(session, CJPDAPacket { VirtualMachineSet, ResumeCommand, {} }).has_value();
}

std::optional<int> FrameCount(CJPDASession& session, const CJPDAObjectID& thread)
{
    const auto reply = Request::Ask(session, ObjectPacket(ThreadReferenceSet, FrameCountCommand, thread));
    if (!reply)
        return std::nullopt;
    CJdwpReader reader(reply->packet);
    const int count = reader.I32();
    // A reply that ends before its count is treated like a failed request.
    return reader.Failed() ? std::nullopt : std::optional(count);
}

// The location of the thread's innermost frame.
std::optional<CJPDALocation> TopLocation(CJPDASession& session, const CJPDAObjectID& thread)
{
    CJPDAPacket request = ObjectPacket(ThreadReferenceSet, FramesCommand, thread);
    CJdwpWriter range;
    // Start frame 0 and length 1 follow the thread ID, which asks for the innermost frame alone.
    range.I32(0);
    range.I32(1);
    request.data += range.Data();
    const auto reply = Request::Ask(session, request);
    if (!reply)
        return std::nullopt;
    CJdwpReader reader(reply->packet);
    CJPDAFrameID frame;
    CJPDALocation location;
    // The frame ID is read to get to the location behind it, so the order of these tests is the
    // order on the wire.
    if (reader.I32() != 1 || !frame.ReadFrom(reader) || !location.ReadFrom(reader))
        return std::nullopt;
    return location;
}

// The thread a break event names: "main" while it lives, else the first.
std::optional<CJPDAObjectID> BreakThread(CJPDASession& session)
{
    const auto reply = Request::Ask(session, CJPDAPacket { VirtualMachineSet, AllThreadsCommand, {} });
    if (!reply)
        return std::nullopt;
    CJdwpReader reader(reply->packet);
    std::optional<CJPDAObjectID> chosen;
    // A reply that breaks off ends the loop, and the first thread read by then is still used.
    for (int count = reader.I32(); count > 0 && !reader.Failed(); --count) {
        CJPDAObjectID thread;
        if (!thread.ReadFrom(reader))
            break;
        if (ThreadName(session, thread) == u"main"_s)
            return thread;
        if (!chosen)
            chosen = thread;
    }
    return chosen;
}

// The class of the signature when the VM has loaded one.
std::optional<CJPDAObjectID> LoadedClassID(CJPDASession& session, const QString& signature)
{
    CJdwpWriter writer;
    writer.String(signature);
    const auto reply
        = Request::Ask(session, CJPDAPacket { VirtualMachineSet, ClassesBySignatureCommand, writer.Data() });
    if (!reply)
        return std::nullopt;
    CJdwpReader reader(reply->packet);
    CJPDAObjectID classID;
    // An entry begins with a type tag byte, which the comma expression skips. Just the first entry
    // is used, though several class loaders may each have loaded a class with this signature.
    if (reader.I32() < 1 || (reader.U8(), !classID.ReadFrom(reader)))
        return std::nullopt;
    return classID;
}

// These are the kinds at which the callback can keep the VM stopped; Deliver disregards a
// StayStopped answer to the others.
bool IsStop(const CJdwpVmEvent& event)
{
    return event.kind == CJdwpVmEvent::Step || event.kind == CJdwpVmEvent::Breakpoint
        || event.kind == CJdwpVmEvent::LoadComplete || event.kind == CJdwpVmEvent::Break;
}

} // namespace

void PostToUiThread(std::function<void()> work)
{
    // A queued call goes through the event loop even when the caller is already on the
    // application's thread, so the work does not run inside this function.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

CJdwpVm::CJdwpVm(std::shared_ptr<CJPDAConnection> connection, pid_t processId)
    : m_connection(std::move(connection))
    , m_processId(processId)
{
}

CJdwpVm::~CJdwpVm() = default;

bool CJdwpVm::HasEnded() const noexcept
{
    // The hold rises again only when the VM dies.
    return m_ended || m_connection->WaitFinished(0ms) || m_connection->HoldCount() > 0;
}

bool CJdwpVm::Run(std::function<void(CJPDASession&)> work)
{
    struct CDone {
        std::mutex lock;
        std::condition_variable changed;
        bool done = false;
    };
    if (HasEnded())
        return false;
    // Shared ownership, because the posted work can outlive this call when the wait is given up.
    // For the same reason work must not refer to locals of a caller that returns on false.
    const auto done = std::make_shared<CDone>();
    RunOnConnectionThread(*m_connection, [done, work = std::move(work)](CJPDASession& session) {
        work(session);
        const std::lock_guard lock(done->lock);
        done->done = true;
        done->changed.notify_all();
    });
    std::unique_lock lock(done->lock);
    // The wait wakes every 20 ms to look for an ended VM, since work that is not run any more
    // would not signal. A false result therefore does not prove that the work did not run.
    while (!done->changed.wait_for(lock, 20ms, [&] { return done->done; })) {
        if (HasEnded())
            return false;
    }
    return true;
}

void CJdwpVm::Post(std::function<void(CJPDASession&)> work)
{
    RunOnConnectionThread(*m_connection, std::move(work));
}

void CJdwpVm::Dispose()
{
    // Clearing the callback comes first, and on repeated calls too, so that Deliver stops before
    // its next event. The flag lets the request go out once.
    m_callback.reset();
    if (std::exchange(m_disposed, true))
        return;
    Post([](CJPDASession& session) {
        Request::Ask(session, CJPDAPacket { VirtualMachineSet, DisposeCommand, {} });
    });
}

void CJdwpVm::Resume()
{
    // Deliver still gets here after a callback has disposed of the VM in the middle of an event;
    // nothing is sent then.
    if (!m_disposed)
        Post([](CJPDASession& session) { ResumeNow(session); });
}

bool CJdwpVm::Suspend(const CJPDAObjectID& thread)
{
    return Call<bool>([thread](CJPDASession& session) -> std::optional<bool> {
        return Request::Ask(session, ObjectPacket(ThreadReferenceSet, ThreadSuspendCommand, thread))
            .has_value();
    }).value_or(false);
}

// True means that the step was requested and the VM resumed; the end of the step arrives later as
// an event. With a range the VM keeps stepping until StaysInStep finds the thread outside it.
// Without one the depth argument is not used and the step leaves the current method.
bool CJdwpVm::Step(const CJPDAObjectID& thread, int depth, std::optional<std::pair<quint64, quint64>> range)
{
    const std::weak_ptr<CJdwpVm> weak = weak_from_this();
    return Call<bool>([weak, thread, depth, range](CJPDASession& session) -> std::optional<bool> {
        // Queued work holds the VM object weakly, so it does not prolong its life and does nothing
        // once it is gone.
        const std::shared_ptr<CJdwpVm> self = weak.lock();
        if (!self)
            return std::nullopt;
        // JDWP allows one step request per thread, so the old one has to be cleared before the new
        // one is set.
        if (self->m_step) {
            Request::ClearEventRequest(session, JdwpEventKind::SingleStep, self->m_step->requestID);
            self->m_step.reset();
        }
        CJdwpVmStep step;
        step.thread = thread;
        step.range = range.has_value();
        if (range) {
            const std::optional<CJPDALocation> location = TopLocation(session, thread);
            const std::optional<int> frames = FrameCount(session, thread);
            if (!location || !frames)
                return std::nullopt;
            // The method and the frame count are taken while the thread still stands at the start
            // of the step; StaysInStep compares later events with them.
            step.classID = location->classID;
            step.methodID = location->methodID;
            step.start = range->first;
            step.end = range->second;
            step.frameCount = *frames;
        }
        step.requestID = Request::SetEventRequest(session, weak, JdwpEventKind::SingleStep,
            Request::SuspendAll, 1, Request::StepModifier(thread, StepMin, range ? depth : StepOutDepth));
        if (step.requestID < 0)
            return std::nullopt;
        // Stored before the VM runs on, because Flush judges the coming step event by it.
        self->m_step = step;
        return ResumeNow(session);
    }).value_or(false);
}

bool CJdwpVm::Break()
{
    const std::weak_ptr<CJdwpVm> weak = weak_from_this();
    return Call<bool>([weak](CJPDASession& session) -> std::optional<bool> {
        const std::shared_ptr<CJdwpVm> self = weak.lock();
        if (!self || !Request::Ask(session, CJPDAPacket { VirtualMachineSet, SuspendCommand, {} }))
            return std::nullopt;
        // The VM sends no event for a suspend command, so one is made here and takes the same path
        // as received ones. It is marked suspended so that Deliver resumes the VM if the callback
        // does not want to stay.
        CJdwpVmEvent event;
        event.kind = CJdwpVmEvent::Break;
        event.suspended = true;
        // Without a thread the ID is null, and Dispatch passes a null pointer on.
        event.thread = BreakThread(session).value_or(CJPDAObjectID());
        self->QueueEvent(std::move(event));
        return true;
    }).value_or(false);
}

bool CJdwpVm::SetBreakpoint(const CJPDAObjectID& classID, const CJPDAMethodID& methodID, quint64 index)
{
    const std::weak_ptr<CJdwpVm> weak = weak_from_this();
    return Call<bool>([weak, classID, methodID, index](CJPDASession& session) -> std::optional<bool> {
        // The request ID is tested but not kept. Flush leaves such a hit as a plain breakpoint
        // because its ID differs from that of the start breakpoint.
        return Request::SetEventRequest(session, weak, JdwpEventKind::Breakpoint, Request::SuspendAll, 1,
                   Request::LocationModifier(classID, methodID, index))
            >= 0;
    }).value_or(false);
}

bool CJdwpVm::SetUp(CJPDASession& session)
{
    const std::weak_ptr<CJdwpVm> weak = weak_from_this();
    int exclusions = 0;
    const QByteArray excluded = Request::RuntimeClassExclusions(exclusions);
    // Class prepare suspends the VM, which gives ArmLoadComplete the time to set its breakpoint
    // before the new class runs. The other three just inform and let the VM go on. The chain stops
    // at the first request that fails.
    return Request::SetEventRequest(
               session, weak, JdwpEventKind::ClassPrepare, Request::SuspendAll, exclusions, excluded)
        >= 0
        && Request::SetEventRequest(
               session, weak, JdwpEventKind::ClassUnload, Request::SuspendNone, exclusions, excluded)
        >= 0
        && Request::SetEventRequest(session, weak, JdwpEventKind::ThreadStart, Request::SuspendNone, 0, {})
        >= 0
        && Request::SetEventRequest(session, weak, JdwpEventKind::ThreadDeath, Request::SuspendNone, 0, {})
        >= 0;
}

void CJdwpVm::QueueEvent(CJdwpVmEvent event)
{
    // Events queued before the flush runs are handled as one batch: a step and a breakpoint hit at
    // the same place lead to one delivery and at most one resume.
    m_pending.push_back(std::move(event));
    if (std::exchange(m_flushQueued, true))
        return;
    Post([weak = weak_from_this()](CJPDASession& session) {
        if (const std::shared_ptr<CJdwpVm> self = weak.lock())
            self->Flush(session);
    });
}

bool CJdwpVm::StaysInStep(CJPDASession& session, const CJdwpVmEvent& event)
{
    // Both ends belong to the range: with 10 to 14 a step at 14 goes on and one at 15 stops. If
    // the frame count cannot be had, the comparison below is false and the step ends.
    if (!m_step || !m_step->range || !event.thread.Equals(m_step->thread)
        || !event.location.classID.Equals(m_step->classID)
        || !event.location.methodID.Equals(m_step->methodID) || event.location.index < m_step->start
        || event.location.index > m_step->end)
        return false;
    // A recursive call of the method, or a return into an outer call of it.
    return FrameCount(session, event.thread) == m_step->frameCount;
}

void CJdwpVm::Flush(CJPDASession& session)
{
    // Reset along with taking the events, so that an event queued from now on posts a flush of its
    // own.
    m_flushQueued = false;
    std::vector<CJdwpVmEvent> events = std::exchange(m_pending, {});
    // Determined over the whole batch before filtering, since a step that is dropped below has
    // suspended the VM as well.
    const bool suspended = std::ranges::any_of(events, &CJdwpVmEvent::suspended);
    std::vector<CJdwpVmEvent> shown;
    for (CJdwpVmEvent& event : events) {
        if (event.kind == CJdwpVmEvent::Step && StaysInStep(session, event))
            continue;
        // To the VM this is an ordinary breakpoint, and its request ID alone tells it apart. It is
        // cleared at its first hit, so later runs through the same code do not report a start
        // again.
        if (event.kind == CJdwpVmEvent::Breakpoint && event.requestID == m_loadCompleteRequest) {
            event.kind = CJdwpVmEvent::LoadComplete;
            Request::ClearEventRequest(
                session, JdwpEventKind::Breakpoint, std::exchange(m_loadCompleteRequest, -1));
        }
        shown.push_back(std::move(event));
    }
    // Another stop, such as a breakpoint inside a called method, ends the step too. Its request
    // would otherwise stop the VM again after the user resumes.
    if (m_step && std::ranges::any_of(shown, IsStop)) {
        Request::ClearEventRequest(session, JdwpEventKind::SingleStep, m_step->requestID);
        m_step.reset();
    }
    // With nothing to show, as in the middle of a range step, the VM is resumed from here without
    // a detour over the UI thread.
    if (shown.empty()) {
        if (suspended)
            ResumeNow(session);
        return;
    }
    // The strong pointer keeps the VM object alive until delivery. The suspended flag travels
    // separately because the event that carried it may have been dropped.
    PostToUiThread([self = shared_from_this(), shown = std::move(shown), suspended] {
        self->Deliver(shown, suspended);
    });
}

void CJdwpVm::Deliver(const std::vector<CJdwpVmEvent>& events, bool suspended)
{
    const std::shared_ptr<CJdwpVm> keepAlive = shared_from_this();
    bool stays = false;
    for (const CJdwpVmEvent& event : events) {
        // Fetched anew for each event, since a callback may call Dispose and clear the member. The
        // local copy keeps the callback alive during its own call.
        const std::shared_ptr<IVmProcessCallback> callback = m_callback;
        if (!callback)
            break;
        // The first stop that is kept ends the loop, and events behind it in the batch are not
        // dispatched.
        if (Dispatch(*callback, event) == VmEventAnswer::StayStopped && IsStop(event)) {
            stays = true;
            break;
        }
    }
    // One resume answers the whole batch, also when the loop ended because the callback was gone.
    if (suspended && !stays)
        Resume();
}

VmEventAnswer CJdwpVm::Dispatch(IVmProcessCallback& callback, const CJdwpVmEvent& event)
{
    const VmThreadPtr thread = event.thread.IsNull() ? nullptr : ThreadOf(event.thread);
    switch (event.kind) {
    case CJdwpVmEvent::Step:
        return callback.Step(thread);
    case CJdwpVmEvent::Breakpoint:
        return callback.CodeBreakpoint(thread);
    case CJdwpVmEvent::LoadComplete:
        return callback.LoadComplete(thread);
    case CJdwpVmEvent::Break:
        return callback.Break(thread);
    case CJdwpVmEvent::ThreadStart:
        return callback.ThreadCreate(thread);
    case CJdwpVmEvent::ThreadDeath:
        return callback.ThreadDestroy(thread);
    case CJdwpVmEvent::ClassUnload:
        // JDWP reports an unloaded class by its signature alone. The object is made with a null ID
        // and outside the cache, where different classes would share that key.
        return callback.ClassUnload(thread,
            std::make_shared<CJdwpVmClass>(shared_from_this(), CJPDAObjectID(), event.classSignature));
    case CJdwpVmEvent::ClassPrepare: {
        const VmEventAnswer answer = callback.ClassLoad(thread, ClassOf(event.classID, event.classSignature));
        // Tried for one prepared class after another until it succeeds. The callback is tested
        // again because ClassLoad may have disposed of the VM.
        if (!m_loadCompleteArmed && m_callback)
            ArmLoadComplete(event.classID);
        return answer;
    }
    }
    return VmEventAnswer::RunOn;
}

// The program's start: a breakpoint at the first line of the first class
// with a `main(String[])` method; its hit is the load-complete event.
void CJdwpVm::ArmLoadComplete(const CJPDAObjectID& classID)
{
    const std::weak_ptr<CJdwpVm> weak = weak_from_this();
    // Any missing piece, be it the class, its main method or a line table, gives false, and the
    // next prepared class gets its turn.
    m_loadCompleteArmed = Call<bool>([weak, classID](CJPDASession& session) -> std::optional<bool> {
        const std::shared_ptr<CJdwpVm> self = weak.lock();
        CJPDAClassReference* loaded = self ? LoadClassByID(session, classID) : nullptr;
        if (!loaded)
            return std::nullopt;
        LoadMethods(session, *loaded);
        const auto main
            = std::ranges::find_if(loaded->methods, [](const std::unique_ptr<CJPDAMethod>& method) {
                  return method->name == u"main"_s && method->signature == u"([Ljava/lang/String;)V"_s
                      && method->IsStatic();
              });
        if (main == loaded->methods.end())
            return std::nullopt;
        LoadLineTable(session, **main);
        const auto& lines = (*main)->lines;
        if (lines.empty())
            return std::nullopt;
        // The lowest code index is searched for rather than taking the first entry: indexes 8, 0
        // and 5 give 0.
        const auto first = std::ranges::min_element(lines, {}, &CJPDALineEntry::codeIndex);
        self->m_loadCompleteRequest
            = Request::SetEventRequest(session, weak, JdwpEventKind::Breakpoint, Request::SuspendAll, 1,
                Request::LocationModifier(classID, (*main)->methodID, quint64(first->codeIndex)));
        return self->m_loadCompleteRequest >= 0;
    }).value_or(false);
}

void CJdwpVm::OnConnectionEnded()
{
    // Set before the callback runs, so that a Run it starts returns false at once. Taking the
    // callback out of the member first means that events still on their way to Deliver find none,
    // and nothing follows ProcessDestroy.
    m_ended = true;
    if (const std::shared_ptr<IVmProcessCallback> callback = std::exchange(m_callback, nullptr))
        callback->ProcessDestroy(nullptr);
}

template <class T, class Make>
std::shared_ptr<T> CJdwpVm::Cached(
    std::map<QByteArray, std::weak_ptr<T>>& cache, const QByteArray& key, Make make)
{
    // The cache does not own its objects: once the last holder lets go, the next request makes a
    // new one. References into a std::map survive the insertion of other keys, so the entry is
    // still valid after make has run.
    std::weak_ptr<T>& entry = cache[key];
    if (std::shared_ptr<T> found = entry.lock())
        return found;
    std::shared_ptr<T> made = make();
    entry = made;
    return made;
}

VmThreadPtr CJdwpVm::ThreadOf(const CJPDAObjectID& id)
{
    return Cached(
        m_threads, id.Bytes(), [&] { return std::make_shared<CJdwpVmThread>(shared_from_this(), id); });
}

VmGroupPtr CJdwpVm::GroupOf(const CJPDAObjectID& id)
{
    return Cached(
        m_groups, id.Bytes(), [&] { return std::make_shared<CJdwpVmGroup>(shared_from_this(), id); });
}

std::shared_ptr<CJdwpVmClass> CJdwpVm::ClassOf(const CJPDAObjectID& id, const QString& signature)
{
    // The signature matters just when the object is made; a cached class is returned whatever
    // signature is passed.
    return Cached(m_classes, id.Bytes(),
        [&] { return std::make_shared<CJdwpVmClass>(shared_from_this(), id, signature); });
}

std::shared_ptr<CJdwpVmMethod> CJdwpVm::MethodOf(const CJPDAObjectID& classID, const CJPDAMethodID& methodID)
{
    // JDWP method IDs are unique within a class, not across classes, so the key joins both IDs.
    return Cached(m_methods, classID.Bytes() + methodID.Bytes(), [&] {
        return std::make_shared<CJdwpVmMethod>(
            shared_from_this(), classID, methodID, std::make_shared<CJdwpVmMethod::CInfo>());
    });
}

VmFieldPtr CJdwpVm::TypeOfSignature(const QString& signature)
{
    if (signature.isEmpty())
        return nullptr;
    return Cached(m_types, signature.toUtf8(), [&]() -> VmFieldPtr {
        const char tag = char(signature[0].unicode());
        if (tag == JdwpTag::Array)
            return std::make_shared<CJdwpVmArrayType>(shared_from_this(), signature);
        if (tag != JdwpTag::Object)
            return std::make_shared<CJdwpVmPrimitiveType>(tag);
        const std::optional<CJPDAObjectID> id
            = Call<CJPDAObjectID>([signature](CJPDASession& session) -> std::optional<CJPDAObjectID> {
                  return LoadedClassID(session, signature);
              });
        return id ? ClassOf(*id, signature) : nullptr;
    });
}

VmObjectPtr CJdwpVm::ObjectOf(const CJPDAValue& value)
{
    if (!IsJdwpReferenceTag(value.tag))
        return value.tag ? std::make_shared<CJdwpVmValue>(
                   TypeOfSignature(QString(QLatin1Char(value.tag))), PrimitiveOf(value))
                         : nullptr;
    if (value.IsNullReference())
        return nullptr;
    // Arrays and instances are not cached: two calls with the same reference give two objects.
    if (value.IsArray())
        return std::make_shared<CJdwpVmArray>(shared_from_this(), value.objectID);
    return std::make_shared<CJdwpVmInstance>(shared_from_this(), value.objectID);
}
