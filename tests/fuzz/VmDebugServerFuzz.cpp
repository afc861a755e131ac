// The VM debug server over JDWP with a VM that answers as the input says:
// the server's handlers of the VM's replies and events, reached as the VM
// debug session reaches them. A scripted VM (ScriptedJdwpVm.h; the whole
// input is its script) connects to the port of a launch; once the server
// reports the VM's process, its thread groups, threads, frames, variables,
// values, classes and methods are walked, and threads are stepped and
// resumed, while the script answers the server's commands.

#include "FuzzTarget.h"
#include "ScriptedJdwpVm.h"
#include "debuggers/jdwp/JPDAConnectionThread.h"
#include "debuggers/msj/JdwpVmManager.h"
#include "platform/MessageHub.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// How much of each list is walked, and how deep.
constexpr std::size_t ItemsWalked = 4;
constexpr int DepthWalked = 2;
// How long the server may take to report the process or to end.
constexpr auto ServerWait = 10s;

class CProcessCatcher final : public IVmDebugManagerCallback {
public:
    void OnProcessCreated(
        const std::shared_ptr<IVmProcess>& created, const std::shared_ptr<IVmProcess>&) override
    {
        process = created;
    }
    std::shared_ptr<IVmProcess> process;
};

// Lets every thread run on, and checks what an event brings.
class CRunningOn final : public IVmProcessCallback {
public:
    VmEventAnswer DebugString(const VmThreadPtr&, const QString&) override { return VmEventAnswer::RunOn; }
    VmEventAnswer CodeBreakpoint(const VmThreadPtr&) override { return VmEventAnswer::RunOn; }
    VmEventAnswer DataBreakpoint(const VmThreadPtr&, const VmObjectPtr&) override
    {
        return VmEventAnswer::RunOn;
    }
    VmEventAnswer Exception(const VmThreadPtr&, const std::shared_ptr<IVmClassField>&, int) override
    {
        return VmEventAnswer::RunOn;
    }
    VmEventAnswer Step(const VmThreadPtr&) override { return VmEventAnswer::RunOn; }
    VmEventAnswer CanStop(const VmThreadPtr&) override { return VmEventAnswer::RunOn; }
    VmEventAnswer Break(const VmThreadPtr&) override { return VmEventAnswer::RunOn; }
    VmEventAnswer ThreadCreate(const VmThreadPtr&) override { return VmEventAnswer::RunOn; }
    VmEventAnswer ThreadDestroy(const VmThreadPtr&) override { return VmEventAnswer::RunOn; }
    VmEventAnswer ThreadGroupCreate(const VmThreadPtr&, const VmGroupPtr&) override
    {
        return VmEventAnswer::RunOn;
    }
    VmEventAnswer ThreadGroupDestroy(const VmThreadPtr&, const VmGroupPtr&) override
    {
        return VmEventAnswer::RunOn;
    }
    VmEventAnswer ClassLoad(const VmThreadPtr&, const std::shared_ptr<IVmClassField>& loaded) override
    {
        if (loaded)
            loaded->ClassName();
        return VmEventAnswer::RunOn;
    }
    VmEventAnswer ClassUnload(const VmThreadPtr&, const std::shared_ptr<IVmClassField>&) override
    {
        return VmEventAnswer::RunOn;
    }
    VmEventAnswer ProcessDestroy(const VmThreadPtr&) override { return VmEventAnswer::RunOn; }
    VmEventAnswer Trace(const VmThreadPtr&) override { return VmEventAnswer::RunOn; }
    VmEventAnswer LoadComplete(const VmThreadPtr&) override { return VmEventAnswer::RunOn; }
};

void Pump()
{
    platform::MessageHub::PumpPending();
    QCoreApplication::processEvents();
}

void WalkObject(const VmObjectPtr& object, int depth);

void WalkField(const VmFieldPtr& field)
{
    field->Name();
    field->Kind();
    field->ContainingClass();
    if (auto* method = dynamic_cast<IVmMethodField*>(field.get())) {
        if (const auto lines = method->LineTable()) {
            lines->Count();
            for (const CVmLineEntry& line : lines->Next(ItemsWalked))
                FuzzCheck(line.line >= 1, "a line table's lines count from 1");
        }
        method->SetBreakpoint(0);
    }
    if (auto* type = dynamic_cast<IVmClassField*>(field.get()))
        type->ClassName();
    if (auto* array = dynamic_cast<IVmArrayField*>(field.get()))
        array->ElementType();
}

void WalkObject(const VmObjectPtr& object, int depth)
{
    if (!object || depth > DepthWalked)
        return;
    const VmFieldPtr type = object->Type();
    auto* container = dynamic_cast<IVmContainerObject*>(object.get());
    if (auto* fields = dynamic_cast<IVmContainerField*>(type.get()); fields && container) {
        if (const auto listed
            = fields->Fields(VmFieldKind::FrameVariables | VmFieldKind::Class, 0, QString())) {
            for (const VmFieldPtr& field : listed->Next(ItemsWalked)) {
                WalkField(field);
                WalkObject(container->FieldObject(field), depth + 1);
            }
        }
    }
    if (auto* array = dynamic_cast<IVmArrayObject*>(object.get())) {
        const std::optional<std::int32_t> size = array->Size();
        FuzzCheck(!size || *size >= 0, "an array's size is not negative");
        if (const auto values = array->ElementValues())
            values->Next(ItemsWalked);
        if (const auto elements = array->ElementObjects()) {
            for (const VmObjectPtr& element : elements->Next(ItemsWalked))
                WalkObject(element, depth + 1);
        }
    }
    if (auto* value = dynamic_cast<IVmValueObject*>(object.get()))
        value->Value();
}

void WalkThread(const VmThreadPtr& thread)
{
    thread->Name();
    thread->Group();
    std::shared_ptr<IVmStackFrame> frame = thread->CurrentFrame();
    for (std::size_t i = 0; frame && i < ItemsWalked; ++i) {
        frame->CodePosition();
        WalkObject(frame->MethodObject(), 0);
        frame = frame->CallingFrame();
    }
    thread->Suspend();
    thread->RangeStep(0, 8);
    thread->StepOut();
    thread->Go();
}

void WalkGroup(const VmGroupPtr& group, int depth)
{
    if (!group || depth > DepthWalked)
        return;
    group->Name();
    if (const auto threads = group->Threads()) {
        for (const VmThreadPtr& thread : threads->Next(ItemsWalked)) {
            if (thread)
                WalkThread(thread);
        }
    }
    if (const auto children = group->ChildGroups()) {
        for (const VmGroupPtr& child : children->Next(ItemsWalked))
            WalkGroup(child, depth + 1);
    }
}

// Reads and drops what the server still sends until it closes its end.
void WaitForServerClose(int socket)
{
    const auto deadline = std::chrono::steady_clock::now() + ServerWait;
    char drop[512];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd readable { socket, POLLIN, 0 };
        if (::poll(&readable, 1, 100) < 0 && errno != EINTR)
            return;
        if (readable.revents != 0 && ::recv(socket, drop, sizeof drop, MSG_DONTWAIT) == 0)
            return;
    }
}

// Pumps the user-interface thread until the condition holds or the wait ends.
template <class Condition> bool PumpUntil(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + ServerWait;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Pump();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

} // namespace

TAVELIN_FUZZ_TARGET(vm_debug_server)
{
    const QByteArray script(reinterpret_cast<const char*>(data), qsizetype(size));
    const int connectionsBefore = RunningJPDAConnections();
    CProcessCatcher catcher;
    const std::shared_ptr<IVmDebugManager> manager = CreateJdwpVmDebugManager();
    manager->RegisterCallback(&catcher);
    const std::optional<QStringList> options = manager->LaunchOptions();
    const QRegularExpressionMatch address
        = QRegularExpression(QStringLiteral(":(\\d+)$")).match(options.value_or(QStringList()).value(0));
    FuzzCheck(address.hasMatch(), "a launch gets the port of the server");
    if (!address.hasMatch())
        return;
    const int socket = fuzzjdwp::ConnectToLoopback(address.captured(1).toInt());
    if (socket < 0)
        return;
    std::thread vm([socket, script] {
        fuzzjdwp::CScriptedVm(socket, script).Play();
        // Only half closed until the server lets go: a VM whose socket is
        // gone before the server checked who called (slow on a busy
        // machine) is refused, and the server then waits for another VM.
        ::shutdown(socket, SHUT_WR);
        WaitForServerClose(socket);
        ::close(socket);
    });
    // The VM runs in this very process: the connection ends when the VM closes it.
    manager->RequestCreateEvent(QStringLiteral("java"), ::getpid());
    std::atomic<bool> vmDone = false;
    std::thread watcher([&vm, &vmDone] {
        vm.join();
        vmDone = true;
    });
    PumpUntil([&] { return catcher.process != nullptr || vmDone; });
    if (const std::shared_ptr<IVmProcess> process = catcher.process) {
        process->ProcessId();
        process->RegisterCallback(std::make_shared<CRunningOn>());
        if (const auto groups = process->ThreadGroups()) {
            for (const VmGroupPtr& group : groups->Next(ItemsWalked))
                WalkGroup(group, 0);
        }
        process->Break();
        process->Detach();
    }
    watcher.join();
    manager->Detach();
    FuzzCheck(PumpUntil([&] { return RunningJPDAConnections() <= connectionsBefore; }),
        "the server's connection ends once the VM has closed it");
    // The server's last words reach the user-interface thread by messages.
    Pump();
}
