/*
 * Builds a debugger for one of two modes and controls when its parts start and stop. The launch
 * settings pick the mode once, and the chosen launcher stores its session or connection under
 * m_lock only when setup is done, so a launch that fails leaves both pointers null. A JPDA
 * connection is only prepared at launch: the first Resume starts its thread, and that thread's end
 * callback drops the connection again. Stopping goes through the process session when there is
 * one, otherwise through the connection's end event.
 */
#include "base/OutputWriter.h"
#include "debuggers/jdwp/JPDACommand.h"
#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDAConnectionThread.h"
#include "debuggers/jdwp/JPDALaunchOptions.h"
#include "scripting/objects/debugger/JDKDebugger.h"
#include "tools/ProcessSession.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

platform::DispatchRef<CXJDKDebugger> CXJDKDebugger::Launch(const LaunchSettings& settings)
{
    DispatchRef<CXJDKDebugger> debugger(new CXJDKDebugger);
    debugger->m_output = settings.output;
    // Any non-empty options text selects JPDA mode. The launchers' results are not passed on, so a
    // caller learns of a failed launch from IsStarted.
    debugger->m_useJPDA = !settings.jpdaOptions.isEmpty();
    if (debugger->m_useJPDA)
        debugger->LaunchJPDA(settings);
    else
        debugger->LaunchJdb(settings);
    return debugger;
}

bool CXJDKDebugger::LaunchJdb(const LaunchSettings& settings)
{
    std::shared_ptr<CProcessSession> session;
    if (settings.queued) {
        // jdb's own prompts answer a command until a script names others.
        CQueuedSessionHandlers handlers;
        handlers.promptTest = &CProcessSession::IsPromptLine;
        session = CProcessSession::StartQueuedCommandSession(
            settings.output, settings.toolPath, settings.commandLine, settings.mode, std::move(handlers));
    } else {
        session = CProcessSession::StartDebugSession(
            settings.output, settings.toolPath, settings.commandLine, settings.mode);
    }
    if (!session)
        return false;
    session->SetEndScript(settings.cleanupScript);
    std::lock_guard lock(m_lock);
    m_session = std::move(session);
    return true;
}

bool CXJDKDebugger::LaunchJPDA(const LaunchSettings& settings)
{
    CJPDACommand::ResetRequestIDs();
    const CJPDALaunchOptions options
        = CJPDALaunchOptions::Parse(settings.jpdaOptions, settings.toolPath, settings.commandLine);
    // A named transport must exist as a file before anything is started; an empty name skips the
    // check.
    if (!options.transport.isEmpty()
        && !QFileInfo(TransportLibraryPath(settings.toolPath, options.transport)).isFile()) {
        WriteOutputText(MissingTransportMessage(options.transport), OUTPUT_APPEND_TEXT, settings.output);
        return false;
    }
    auto connection = std::make_shared<CJPDAConnection>();
    connection->listen = options.listen;
    connection->host = options.host;
    connection->port = options.port;
    connection->outputTarget = settings.output;
    connection->cleanupScript = settings.cleanupScript;
    connection->debugger = this;
    // The start gate of a VM that connects to the debugger: it finds the
    // port listening before it runs, and its agent waits in the handshake
    // until the connection thread, started by resume, answers it.
    if (connection->listen && !connection->ListenNow())
        return false;
    std::shared_ptr<CProcessSession> session;
    if (!options.executable.isEmpty()) {
        WriteOutputText(options.commandLine, OUTPUT_APPEND_LINE, settings.output);
        session = CProcessSession::StartInteractiveSession(
            settings.output, options.executable, options.commandLine, true);
        // A program that did not start does not fail the launch: the connection is still stored
        // below, only without a session and a process id.
        if (session) {
            session->SetEndScript(settings.cleanupScript);
            connection->processId = session->ProcessId();
        }
    }
    std::lock_guard lock(m_lock);
    m_session = std::move(session);
    m_connection = std::move(connection);
    return true;
}

void CXJDKDebugger::Resume()
{
    std::shared_ptr<CJPDAConnection> connection;
    {
        // m_threadStarted is tested and set under one lock, so two Resume calls at once start one
        // thread. The thread starts after the lock is released because its end callback takes
        // m_lock too.
        std::lock_guard lock(m_lock);
        m_frozen = false;
        if (!m_useJPDA || !m_connection || m_threadStarted)
            return;
        m_threadStarted = true;
        connection = m_connection;
    }
    // The thread keeps this object alive until it has torn its session down.
    StartJPDAConnectionThread(
        connection, [self = DispatchRef<CXJDKDebugger>(this)] { self->ConnectionEnded(); });
}

void CXJDKDebugger::StopSession()
{
    // A JPDA launch can hold both a session and a connection, and then the session alone is
    // stopped. The local pointer keeps it alive during Stop.
    if (const std::shared_ptr<CProcessSession> session = Session()) {
        session->Stop();
        return;
    }
    if (const std::shared_ptr<CJPDAConnection> connection = Connection())
        connection->EndEvent().Set();
}

void CXJDKDebugger::ConnectionEnded()
{
    // m_threadStarted stays true, so a later Resume finds no connection and starts nothing.
    std::lock_guard lock(m_lock);
    m_connection.reset();
}
