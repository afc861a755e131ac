// Requests from outside the running instance: a second start hands its open
// or exec request over the instance channel and ends; the running instance
// carries the requests out in the order they came, holding them back while
// it starts or while a modal dialog is open. Also the logon at start-up.

#include "app/DdeCommands.h"
#include "app/IdeApp.h"
#include "app/InstanceChannel.h"
#include "app/StartupDialogs.h"
#include "base/FileUtilities.h"
#include "base/FolderLayout.h"
#include "base/OutputWriter.h"
#include "base/Product.h"
#include "base/ScriptArguments.h"
#include "documents/DocumentTexts.h"
#include "platform/MessageBox.h"
#include "platform/automation/Variant.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptCacheEntry.h"
#include "scripthost/ScriptingStartup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// How long a start waits for another one that is building its main window.
constexpr int StartLockMilliseconds = 120000;
// How long a forwarding start waits for each step of the hand-over.
constexpr int ForwardMilliseconds = 30000;

constexpr QStringView LogonScript = u"/EventHandlers/Startup/onLogon.script";

} // namespace

bool CIdeApp::ForwardToRunningInstance()
{
    const QString channel = InstanceChannelPath();
    if (channel.isEmpty()) {
        WriteLogLine(u"No private runtime folder: this instance takes no requests from other starts"_s);
        return false;
    }
    // A start that finds another one building its main window waits for it.
    m_startLock = std::make_unique<CInstanceLock>(channel + u".lock"_s);
    if (!m_startLock->TryAcquire() && !m_startLock->Acquire(StartLockMilliseconds))
        WriteLogLine(u"Another start kept the start lock; this start goes on"_s);
    if (!IsInstanceRunning(channel, 2000)) {
        StartInstanceServer(channel);
        return false;
    }
    // A project is opened by its own instance; only a file or a script
    // request is handed over.
    const QString file = m_cmdInfo.m_strFileName;
    const bool project = QFileInfo(file).suffix().compare(u"pxv"_s, Qt::CaseInsensitive) == 0;
    const bool forwardable
        = !project && (m_cmdInfo.m_exec || m_cmdInfo.m_nShellCommand == CIdeCommandLineInfo::FileOpen);
    m_startLock->Release();
    if (!forwardable) {
        WriteLogLine(u"Another instance runs; this start is a program of its own and takes no requests"_s);
        return false;
    }
    switch (ForwardRequest(
        channel, BuildForwardRequest(m_cmdInfo, ForwardedFileName(m_cmdInfo)), ForwardMilliseconds)) {
    case ForwardResult::Delivered:
        WriteLogLine(u"The request was handed to the running instance"_s);
        return true;
    case ForwardResult::TooLong: {
        const QString message = u"The request is longer than %1 bytes and was not sent to the running "
                                u"instance of %2."_s.arg(MaxDdeRequestBytes)
                                    .arg(ProductName.toString());
        ShowFatal(message);
        m_startupExitCode = 1;
        return true;
    }
    default:
        WriteLogLine(u"The running instance did not take the request; this start goes on"_s);
        return false;
    }
}

void CIdeApp::StartInstanceServer(const QString& channel)
{
    m_instanceServer
        = std::make_unique<CInstanceServer>([this](const QString& request) { OnRequest(request); },
            [this](const QString& reason) { WriteLogLine(u"Request channel: "_s + reason); });
    if (const platform::FileResult listening = m_instanceServer->Listen(channel); !listening) {
        WriteLogLine(u"Request channel \"%1\" cannot be opened: %2"_s.arg(channel, listening.message));
        m_instanceServer.reset();
    }
}

void CIdeApp::OnRequest(const QString& text)
{
    if (!m_startupComplete || QApplication::activeModalWidget() || !m_queuedRequests.isEmpty()) {
        m_queuedRequests << text;
        return;
    }
    ProcessDDECommand(text);
}

void CIdeApp::ReplayQueuedRequests()
{
    while (!m_queuedRequests.isEmpty() && !QApplication::activeModalWidget())
        ProcessDDECommand(m_queuedRequests.takeFirst());
}

bool CIdeApp::ProcessDDECommand(const QString& text)
{
    const std::optional<CDdeCommand> command = ParseDdeCommand(text);
    if (!command) {
        WriteOutputText(
            u"Warning: The request \"%1\" is not one this program carries out."_s.arg(text.left(200)));
        return false;
    }
    if (command->kind == CDdeCommand::Kind::Open)
        RunOpenCommand(*command);
    else
        RunExecCommand(*command);
    return true;
}

void CIdeApp::ShowMainWindowForRequest()
{
    if (!m_mainFrame)
        return;
    if (m_mainFrame->isMinimized())
        m_mainFrame->showNormal();
    else
        m_mainFrame->show();
    if (m_nCmdShow != SW_MINIMIZE) {
        m_mainFrame->raise();
        m_mainFrame->activateWindow();
    }
}

void CIdeApp::RunOpenCommand(const CDdeCommand& command)
{
    ShowMainWindowForRequest();
    QString path = command.file;
    if (path.startsWith(u"file:"_s))
        path = path.mid(5);
    QString onDisk;
    const bool found = !path.isEmpty() && GetOnDiskPathName(path, onDisk);
    if (found && QFileInfo(onDisk).isDir()) {
        WriteOutputText(u"Warning: "_s + doctext::IsAFolder.toString().arg(onDisk));
        return;
    }
    if (!found || !QFileInfo(onDisk).isFile()) {
        WriteOutputText(u"Warning: The file \"%1\" of an open request does not exist."_s.arg(path));
        return;
    }
    if (!OpenFileAt(onDisk, command.row, command.column))
        WriteOutputText(u"Warning: The file \"%1\" of an open request could not be opened."_s.arg(onDisk));
}

void CIdeApp::RunExecCommand(const CDdeCommand& command)
{
    if (command.activate)
        ShowMainWindowForRequest();
    const QString& name = command.file;
    std::optional<QString> script = ResolveScriptFile(name);
    if (!script) {
        const bool rooted = name.startsWith(u'/') || name.startsWith(u'\\');
        script = ResolveScriptFile(GetToolsFolder() + (rooted ? QString() : u"/"_s) + name);
    }
    if (!script) {
        WriteOutputText(u"Warning: The script \"%1\" of an exec request does not exist."_s.arg(name));
        return;
    }
    const platform::Variant parameter(command.parameter);
    platform::Variant result;
    // Someone named the function: a script without it is said, not passed over.
    if (CallScriptFunction(command.function, *script, &result, &parameter) == ScriptCallOutcome::NoFunction)
        WriteOutputText(u"Error: The script \"%1\" has no function \"%2\"."_s.arg(*script, command.function));
}

bool CIdeApp::RunLogon()
{
    const std::optional<QString> script = ResolveScriptFile(GetToolsFolder() + LogonScript.toString());
    if (!script)
        return true;
    CLogonDialog dialog;
    if (!RunLogonScript(*script, dialog)) {
        FreeScriptGlobals();
        return false;
    }
    // A logon script may have moved the data folder: the profile follows it.
    m_profile.SetPath(GetProfilePath());
    return true;
}
