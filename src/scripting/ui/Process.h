#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>

class COutputEdit;
class CProcessSession;

// The child-process runner a script gets from Host.newProcess: starts a
// program as an interactive session whose output goes to an output tab and
// whose standard input takes the lines the script sends while it runs. The
// session outlives the object. Any thread.
class CXProcess final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXProcess;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXProcess; }
    const platform::MemberTable& DispatchMembers() const override;

    CXProcess() = default;

    // Script members.
    QString GetType() const;
    platform::Variant GetOutput() const { return m_output; }
    void SetOutput(platform::Variant output);
    std::int32_t GetShowWindow() const { return m_showWindow ? 1 : 0; }
    void SetShowWindow(std::int32_t show) { m_showWindow = show != 0; }
    void SendCommand(QString text);
    std::int32_t Run(QString program, QString commandLine, QString title, platform::Variant track);

    std::shared_ptr<CProcessSession> Session() const;

private:
    mutable std::mutex m_lock;
    std::shared_ptr<CProcessSession> m_session; // guarded by m_lock
    platform::Variant m_output;
    COutputEdit* m_edit = nullptr;
    // Kept for scripts; programs here have no window of their own to show.
    bool m_showWindow = true;
};
