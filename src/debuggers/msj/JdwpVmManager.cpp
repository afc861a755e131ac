#include "debuggers/msj/JdwpVmManager.h"

#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDAConnectionThread.h"
#include "debuggers/jdwp/JPDAQuery.h"
#include "debuggers/msj/JdwpVm.h"
#include "debuggers/msj/JdwpVmObjects.h"

using namespace Qt::StringLiterals;

namespace {

class CJdwpVmDebugManager final : public IVmDebugManager,
                                  public std::enable_shared_from_this<CJdwpVmDebugManager> {
public:
    bool RegisterCallback(IVmDebugManagerCallback* callback) override
    {
        m_callback = callback;
        return true;
    }
    bool Detach() override
    {
        m_callback = nullptr;
        m_listening.reset();
        return true;
    }
    std::optional<QStringList> LaunchOptions() override;
    bool RequestCreateEvent(const QString& processName, pid_t processId) override;

private:
    // The VM of a launch is ready: the callback gets its process; without
    // one the VM runs on undebugged.
    void Report(const std::shared_ptr<CJdwpVm>& vm, bool ready);

    IVmDebugManagerCallback* m_callback = nullptr;
    // The connection the next launch's VM reaches, listening already.
    std::shared_ptr<CJPDAConnection> m_listening;
};

std::optional<QStringList> CJdwpVmDebugManager::LaunchOptions()
{
    auto connection = std::make_shared<CJPDAConnection>();
    // The client's own lines (each class it learns of, each refusal) are not
    // the program's output; a refusal reaches the session as a missing
    // answer. Writing them would also wait for the user-interface thread,
    // which may itself be waiting for the connection thread.
    connection->SetMessageWriter([](const QString&) {});
    connection->listen = true;
    connection->port = 0;
    if (!connection->ListenNow())
        return std::nullopt;
    m_listening = connection;
    return QStringList { u"-agentlib:jdwp=transport=dt_socket,server=n,suspend=y,address=127.0.0.1:%1"_s.arg(
        connection->ListeningPort()) };
}

bool CJdwpVmDebugManager::RequestCreateEvent(const QString&, pid_t processId)
{
    const std::shared_ptr<CJPDAConnection> connection = std::exchange(m_listening, nullptr);
    if (!connection || processId <= 0)
        return false;
    connection->processId = processId;
    const auto vm = std::make_shared<CJdwpVm>(connection, processId);
    StartJPDAConnectionThread(connection, [weak = std::weak_ptr<CJdwpVm>(vm)] {
        PostToUiThread([weak] {
            if (const std::shared_ptr<CJdwpVm> ended = weak.lock())
                ended->OnConnectionEnded();
        });
    });
    RunOnConnectionThread(*connection, [vm, manager = weak_from_this()](CJPDASession& session) {
        const bool ready = vm->SetUp(session);
        PostToUiThread([vm, manager, ready] {
            if (const std::shared_ptr<CJdwpVmDebugManager> self = manager.lock())
                self->Report(vm, ready);
            else
                vm->Dispose();
        });
    });
    return true;
}

void CJdwpVmDebugManager::Report(const std::shared_ptr<CJdwpVm>& vm, bool ready)
{
    if (!ready || !m_callback || vm->HasEnded()) {
        vm->Dispose();
        return;
    }
    const auto process = std::make_shared<CJdwpVmProcess>(vm);
    m_callback->OnProcessCreated(process, nullptr);
    vm->Resume(); // the VM started suspended
}

} // namespace

std::shared_ptr<IVmDebugManager> CreateJdwpVmDebugManager()
{
    return std::make_shared<CJdwpVmDebugManager>();
}
