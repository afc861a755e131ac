#pragma once

#include "platform/Sync.h"
#include "platform/automation/AutomationObject.h"
#include "platform/script/ScriptEngine.h"
#include "scripthost/ParseScript.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CRunningScriptEntry;
class CTrackedJob;

// What a site tells its Host object (implemented by the Host's module): the
// site is going, so the Host must not reach it any more.
class IScriptSiteHost {
public:
    virtual void SiteClosing() noexcept = 0;

protected:
    ~IScriptSiteHost() = default;
};

// One script in one engine: loads a `.script` file (with its includes),
// creates the engine its language names, gives it the program's named objects
// and the parsed parts, brings it to the connected state and answers the
// engine's error reports with output-panel lines that name the file, line and
// column. Used synchronously by the script cache on the thread that owns the
// cached entry (the engine lives on the thread that ran the site), or
// asynchronously through RunOnThread, which runs one function on a worker
// thread of its own. Reference counted: the cache entry, a worker thread and a
// running-job entry each hold a reference. ForceStopScript and Interrupt may
// come from any thread.
class CScriptSite final : public platform::AutomationObject, public platform::ScriptSiteCallbacks {
public:
    static const platform::RuntimeClass classCScriptSite;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCScriptSite; }
    const platform::MemberTable& DispatchMembers() const override;

    CScriptSite();

    // Each new site gets its Host object from the script host's links
    // (ScriptHostLinks.h). The program-wide objects every script gets (by slot name: "Application",
    // "File", "XML", "Java", "Browser", "Dialog", "HelpEngine", "CSharp"),
    // published by their modules; they live until ReleaseSharedScriptObjects.
    static void SetSharedObject(const QString& slot, platform::DispatchPtr object);
    static platform::DispatchPtr SharedObject(const QString& slot);
    static void ReleaseSharedScriptObjects();

    // While false, waiting for an engine to start dispatches no messages
    // (callers that must not be re-entered set it around their calls).
    static void SetPumpWhileWaiting(bool pump);

    bool LoadScriptFile(const QString& path);
    void Run();
    bool CreateEngine(const QString& language, const QString& path);
    void WaitForStart();
    bool ParseScriptObject(const CXParseScript& part);
    bool ParseText(const QString& text);
    void CloseEngine();
    // A new site running the same file on the calling thread, or null.
    platform::DispatchRef<CScriptSite> CloneForThread();
    // A new site that loaded and ran the file on the calling thread; null when
    // the file did not load (its errors were reported).
    static platform::DispatchRef<CScriptSite> LoadAndRun(const QString& path);
    // Starts a worker thread that runs the file and calls `functionName`
    // ("DoCommand" when empty) once with (argument, variant).
    void RunOnThread(const QString& functionName, int argument, const platform::Variant* variant);
    // The same with the function's arguments given in order.
    void RunFunctionOnThread(const QString& functionName, std::vector<platform::Variant> arguments);
    // Stops a started script; writes "Script terminated by user".
    platform::HResult ForceStopScript();
    // The live-job entry while the site runs on a worker thread of its own
    // (RunOnThread), else null.
    CTrackedJob* RunningJob() const;

    // The engine when it has reached the connected state (functions callable).
    platform::ScriptEngine* ConnectedEngine() const;
    // The last engine creation failed (its reason was reported then).
    bool EngineCreationFailed() const { return m_engineCreationFailed; }
    bool IsInterrupted() const { return m_interrupted; }
    void ClearInterrupted() { m_interrupted = false; }
    const QString& FilePath() const { return m_filePath; }
    const CXParseScript* RootScript() const { return m_rootScript.get(); }
    // The file's parameters and data blocks, for the site's Host.
    const CScriptFileValues& HostValues() const { return m_hostValues; }
    platform::Dispatch* Host() const { return m_host.get(); }
    // The thread that runs RunOnThread's work has finished (set once).
    platform::Event& WorkerFinished() { return m_workerFinished; }

    // ScriptSiteCallbacks
    platform::Dispatch* GetItemObject(const QString& name) override;
    void OnStateChange(platform::ScriptState state) override;
    void OnScriptError(const platform::ScriptError& error) override;

    // The text an error report writes, without the file-line prefix.
    static QString FormatScriptError(const platform::ScriptError& error, int tabSize);

protected:
    ~CScriptSite() override;

private:
    friend class CRunningScriptEntry;
    // The entry is being deleted (under TrackedJobLock()).
    void ForgetRunningEntry(const CRunningScriptEntry* entry) noexcept;
    QString GetType() { return QStringLiteral("Script"); }
    bool Interrupt();
    void AddNamedItems();
    void AddToEngine(const CXParseScript& part);
    void ReportEngineFailure(const QString& language, const QString& path);
    static void ThreadProc(platform::DispatchRef<CScriptSite> site);

    platform::DispatchPtr m_host;
    std::unique_ptr<CXParseScript> m_rootScript;
    CScriptFileValues m_hostValues;
    QString m_filePath;
    // Guards m_engine and m_engineStarted against a stop from another thread
    // while the owner creates, starts or closes the engine.
    mutable std::mutex m_engineLock;
    std::unique_ptr<platform::ScriptEngine> m_engine;
    // The site has asked the engine to start and it has not closed since. A
    // stop reads this, not the engine's state, which only its thread may ask.
    bool m_engineStarted = false;
    // Engines closed while their own script was running on this thread: they
    // are destroyed once that script has returned (next Run, or the site's end).
    std::vector<std::unique_ptr<platform::ScriptEngine>> m_retiredEngines;
    std::vector<const CXParseScript*>
        m_parsedScripts; // parts given to the engine; position + 1 = high line word
    platform::Event m_connected { platform::EventReset::Manual };
    platform::Event m_workerFinished { platform::EventReset::Manual };
    std::atomic<bool> m_interrupted { false };
    bool m_engineCreationFailed = false;
    QString m_functionName;
    std::vector<platform::Variant> m_threadArguments;
    CRunningScriptEntry* m_runningEntry = nullptr; // guarded by TrackedJobLock()
};
