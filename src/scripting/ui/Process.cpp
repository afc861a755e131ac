/*
 * Starts a program as an interactive session for a script and passes later input on to it.
 * SetOutput chooses the tab that Run hands to the new session, so it has to come before Run to
 * have an effect on it. Run stores the session under m_lock, and SendCommand and Session read it
 * under the same lock.
 */
#include "scripting/ui/Process.h"

#include "base/ScriptArguments.h"
#include "scripting/ui/Output.h"
#include "scripting/ui/UiThread.h"
#include "tools/ProcessSession.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXProcess::classCXProcess { "CXProcess", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXProcess> };
static const RegisterRuntimeClass registerProcess(CXProcess::classCXProcess);

const MemberTable& CXProcess::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXProcess::GetType>(u"type"),
        Property<&CXProcess::GetOutput, &CXProcess::SetOutput>(u"output"),
        Property<&CXProcess::GetShowWindow, &CXProcess::SetShowWindow>(u"showWindow"),
        Method<&CXProcess::SendCommand>(u"sendCommand"),
        Method<&CXProcess::Run>(u"run"),
    };
    return table;
}

QString CXProcess::GetType() const
{
    return u"Process"_s;
}

void CXProcess::SetOutput(Variant output)
{
    auto* tab = VariantToObjectOf<CXOutput>(output, CXOutput::classCXOutput);
    if (!tab)
        return;
    // Tab() belongs to the user-interface thread, so the pointer is fetched there. Without a
    // living tab the previous output stays.
    COutputEdit* edit = nullptr;
    OnUi([&] { edit = tab->Tab(); });
    if (!edit)
        return;
    m_output = output;
    m_edit = edit;
}

void CXProcess::SendCommand(QString text)
{
    std::lock_guard lock(m_lock);
    // Text sent before a successful Run is dropped.
    if (m_session)
        m_session->QueueCommand(CQueuedCommand { text, false, {} });
}

std::int32_t CXProcess::Run(QString program, QString commandLine, QString /*title*/, Variant track)
{
    std::shared_ptr<CProcessSession> session
        = CProcessSession::StartInteractiveSession(m_edit, program, commandLine, VariantToBool(track, true));
    // A failed start keeps the earlier session, which still takes commands.
    if (!session)
        return 0;
    std::lock_guard lock(m_lock);
    m_session = std::move(session);
    return 1;
}

std::shared_ptr<CProcessSession> CXProcess::Session() const
{
    std::lock_guard lock(m_lock);
    return m_session;
}
