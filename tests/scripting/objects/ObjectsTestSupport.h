#pragma once

#include "platform/MessageHub.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"
#include "scripthost/ScriptSite.h"
#include "scripting/objects/values/ScriptValues.h"
#include "support/MainFrameStandIn.h"
#include "support/QtPrinters.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <mutex>

// Stands in as the main window (its handlers of the script objects'
// requests, the output panel's texts), gives the program a data folder of its
// own, answers message boxes with a recorded answer, and makes every new site
// get the program's Host. Run scripts with RunScript: the fixture scripts
// write what they saw into the global "log".
class ObjectsTestEnvironment {
public:
    ObjectsTestEnvironment();
    ~ObjectsTestEnvironment();

    QString DataFolder() const { return m_data.path(); }
    QString OutputText() const;
    // The same, one text (a message, a line) after another.
    QStringList OutputLines() const;
    void ClearOutput();
    // Message boxes shown so far ("text|type"), and the button the next ones answer.
    QStringList MessageBoxes() const;
    void SetMessageBoxAnswer(int button);

    static QString Fixture(const QString& name);
    // The script functions posted to the main window so far, each as
    // "<function>(<argument>)"; nothing of them runs.
    QStringList PostedScriptCalls() const;
    // The addresses sent to the help view so far, each as "<page>|<full address>".
    QStringList OpenedUrls() const;

private:
    // The main window's answers to the script objects' dialogs, over a window of its own.
    class CFrame final : public CMainFrameStandIn {
    public:
        bool ChooseDirectory(CChooseDirectoryRequest& request) override;
        void Alert(const QString& text) override;
        bool Confirm(const QString& text) override;
        bool Prompt(CPromptRequest& request) override;
        platform::Dispatch* ChooseFile(const CChooseFileRequest& request) override;
        void ShowWaitCursor(bool on) override;
        void OpenProject(const QString* path) override;
        void SaveProject() override;
        bool SetDocumentProperty(void* owner, CPropertyRequest& request) override;
        bool GetDocumentProperty(void* owner, CPropertyRequest& request) override;
        bool RemoveDocumentProperty(void* owner, CPropertyRequest& request) override;
        bool RunScriptFunction(CScriptFunctionCall& call) override;
        CDocumentView* OpenUrl(const QString* page, const QString* full) override;
        QStringList PostedCalls() const;
        QStringList OpenedUrls() const;

    private:
        QWidget m_window;
        mutable std::mutex m_callsLock;
        QStringList m_postedCalls; // guarded by m_callsLock
        QStringList m_openedUrls; // guarded by m_callsLock
    };

    CFrame m_frame;
    QTemporaryDir m_data;
    QString m_previousData;
    QString m_previousTools;
    mutable std::mutex m_lock;
    QStringList m_boxes; // guarded by m_lock
    int m_answer = 1; // guarded by m_lock
};

// Loads and runs a fixture script through a script site on the calling
// thread; returns the site (kept alive by the caller as long as it wants).
platform::DispatchRef<CScriptSite> RunScript(const QString& path);
// The "log" global the fixture scripts write, then cleared.
QString TakeLog();
// A JScript function log(s) that adds the line s to that global.
QString ScriptLogFunction();
