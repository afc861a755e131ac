#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <cstdint>

class COutputEdit;

// The tool runner a script gets from Host.newTool: runs a command with its
// output captured into an output tab or a file (in the background when
// async is set, calling a script function when it ends), a command in a
// terminal window that stays open, or a program on its own; it also reads
// and sets environment variables of the program, which started programs
// inherit. Commands start from their argument list, never through a shell
// unless the command names one. Any thread: the output tab is looked up on
// the user-interface thread.
class CXTool final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXTool;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXTool; }
    const platform::MemberTable& DispatchMembers() const override;

    CXTool() = default;

    // Script members.
    bool GetAsync() const { return m_async; }
    void SetAsync(bool on) { m_async = on; }
    bool GetShowCommandWindow() const { return m_showCommandWindow; }
    void SetShowCommandWindow(bool on) { m_showCommandWindow = on; }
    QString GetOutputPath() const { return m_outputPath; }
    void SetOutputPath(QString path) { m_outputPath = path; }
    platform::Variant GetOutput() const { return m_output; }
    void SetOutput(platform::Variant output) { m_output = output; }
    QString GetType() const;
    platform::Variant GetEnvironmentVariable(QString name);
    platform::Variant SetEnvironmentVariable(QString name, QString value);
    bool RunStandAlone(
        QString program, QString commandLine, platform::Variant processFlag, platform::Variant consoleFlag);
    std::int32_t RunBatch(QString program, QString commandLine, platform::Variant wait);
    std::int32_t Run(QString commandLine);
    bool SetCallback(QString scriptPath, QString functionName);

private:
    COutputEdit* OutputEdit() const;
    std::int32_t RunInTerminal(const QString& commandLine) const;

    QString m_callbackScript;
    QString m_callbackFunction;
    bool m_async = false;
    bool m_showCommandWindow = false;
    QString m_outputPath;
    platform::Variant m_output;
};
