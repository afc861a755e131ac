#pragma once

#include "platform/MessageHub.h"
#include "platform/automation/AutomationObject.h"
#include "support/MainFrameStandIn.h"
#include "support/QtPrinters.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <mutex>

// The Host object that test scripts get: records what scripts tell it and
// writes to the output panel through the message hub, as program objects do.
class CXSiteTestHost final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXSiteTestHost;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXSiteTestHost; }
    const platform::MemberTable& DispatchMembers() const override;

    void Output(QString text);
    void Write(QString text);
    void Fail(QString text);
    // Drops every cached script, the calling one included.
    void DropScripts();

    // Everything every test host was told, in order (any thread).
    static QStringList Outputs();
    static void ClearOutputs();
};

// Stands in as the main window for the helpers that reach it: collects the
// output-panel texts sent or posted to it and counts the start-up signal.
// Installs the site's Host factory and publishes the fixture Tools folder.
class ScriptTestEnvironment {
public:
    ScriptTestEnvironment();
    ~ScriptTestEnvironment();

    // Output texts so far, joined as the panel would show them.
    QString OutputText() const;
    QStringList OutputLines() const;
    void ClearOutput();
    int SignalWaitEventCount() const;

    static QString ToolsFolder();

private:
    class CFrame final : public CMainFrameStandIn {
    public:
        void SignalWaitEvent() override { ++signalWaitEvents; }
        int signalWaitEvents = 0;
    };
    CFrame m_frame;
    QString m_previousTools;
};
