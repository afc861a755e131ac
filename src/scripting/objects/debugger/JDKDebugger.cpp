/*
 * Gives scripts control of a Java debugger over one of two channels: a process session that takes
 * queued command text, or a JPDA connection. m_useJPDA decides which one a member uses. Scripts
 * store a script path per handler slot, and the Fire methods look the path up and run it for
 * resume, breakpoint and context events. The session, connection, handler paths and frozen flag
 * are read under m_lock, copied, and used after it is released. Session settings such as the
 * prompt or exit command are handed straight to a live session, so they take effect only once one
 * exists.
 */
#include "scripting/objects/debugger/JDKDebugger.h"

#include "base/ScriptArguments.h"
#include "controls/TreeNode.h"
#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDAQuery.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDAStackFrames.h"
#include "debuggers/jdwp/JPDAVariableTree.h"
#include "debuggers/jdwp/JdbCommandText.h"
#include "platform/MessageHub.h"
#include "platform/automation/MemberTable.h"
#include "scripthost/EventScripts.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/links/ScriptUiLink.h"
#include "scripting/objects/values/List.h"
#include "tools/ProcessSession.h"
#include "tools/SessionScripts.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The script function an argument holds, directly or by reference.
DispatchPtr FunctionOf(const Variant& value)
{
    const Variant& resolved = value.Resolved();
    // Any value that is not an object gives a null pointer, which SendCommand takes as "no
    // callback".
    return DispatchPtr(resolved.BaseType() == VT_DISPATCH ? resolved.DispatchValue() : nullptr);
}

} // namespace

const RuntimeClass CXJDKDebugger::classCXJDKDebugger { "CXJDKDebugger", 1,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXJDKDebugger> };
static const RegisterRuntimeClass registerJDKDebugger(CXJDKDebugger::classCXJDKDebugger);

const MemberTable& CXJDKDebugger::DispatchMembers() const
{
    using D = CXJDKDebugger;
    using H = Handler;
    // Built once, on the first call. The order of the entries is the member numbering that the
    // trailing numbers mark: stepHandler is 1, useJPDA 19, sendNodeCommand 27. An entry put in the
    // middle would shift the number of each one after it.
    static const MemberTable table {
        Property<&D::GetHandler<H::Step>, &D::SetHandler<H::Step>>(u"stepHandler"), // 1
        Property<&D::GetHandler<H::StepIn>, &D::SetHandler<H::StepIn>>(u"stepinHandler"),
        Property<&D::GetHandler<H::StepOut>, &D::SetHandler<H::StepOut>>(u"stepoutHandler"),
        Property<&D::GetHandler<H::RunTo>, &D::SetHandler<H::RunTo>>(u"runtoHandler"),
        Property<&D::GetHandler<H::StackUp>, &D::SetHandler<H::StackUp>>(u"stackupHandler"), // 5
        Property<&D::GetHandler<H::StackDown>, &D::SetHandler<H::StackDown>>(u"stackdownHandler"),
        Property<&D::GetHandler<H::Dump>, &D::SetHandler<H::Dump>>(u"dumpHandler"),
        Property<&D::GetHandler<H::SetBreakpoint>, &D::SetHandler<H::SetBreakpoint>>(u"setBreakpointHandler"),
        Property<&D::GetHandler<H::ClearBreakpoint>, &D::SetHandler<H::ClearBreakpoint>>(
            u"clearBreakpointHandler"),
        Property<&D::GetHandler<H::UpdateBreakpoint>, &D::SetHandler<H::UpdateBreakpoint>>(
            u"updateBreakpointHandler"), // 10
        Property<&D::GetHandler<H::Continue>, &D::SetHandler<H::Continue>>(u"continueHandler"),
        Property<&D::GetHandler<H::BreakpointHit>, &D::SetHandler<H::BreakpointHit>>(u"breakpointHitHandler"),
        Property<&D::GetHandler<H::Resume>, &D::SetHandler<H::Resume>>(u"resumeHandler"),
        Property<&D::GetHandler<H::Context>, &D::SetHandler<H::Context>>(u"contextHandler"),
        // Set-only in the interface: reading them gives an empty text.
        Property<&D::GetNothing, &D::SetDebugPrompt>(u"debugPrompt"), // 15
        Property<&D::GetNothing, &D::SetOutputHandler>(u"outputHandler"),
        Property<&D::GetExitCommand, &D::SetExitCommand>(u"exitCommand"),
        Property<&D::GetVerbose, &D::SetVerbose>(u"verbose"), ReadOnlyProperty<&D::GetUseJPDA>(u"useJPDA"),
        Method<&D::AddHandler>(u"addHandler"), // 20
        Method<&D::RemoveHandler>(u"removeHandler"), Method<&D::Unfreeze>(u"unfreeze"),
        Method<&D::SendCommand>(u"sendCommand"), Method<&D::SendData>(u"sendData"),
        Method<&D::Resume>(u"resume"), // 25
        Method<&D::PostStackFrameRequest>(u"postStackFrameRequest"),
        Method<&D::SendNodeCommand>(u"sendNodeCommand"), // 27
    };
    return table;
}

CXJDKDebugger::~CXJDKDebugger() = default;

bool CXJDKDebugger::IsStarted() const
{
    // One lock covers both tests, so the answer describes a single moment; either channel counts
    // as started.
    std::lock_guard lock(m_lock);
    return m_session || m_connection;
}

// Returns a copy, so the caller can run the script without holding m_lock.
QString CXJDKDebugger::HandlerPath(Handler handler) const
{
    std::lock_guard lock(m_lock);
    return m_handlers[size_t(handler)];
}

void CXJDKDebugger::StoreHandler(Handler handler, const QString& path)
{
    // A path that names no script keeps the old one, without a word.
    const QString resolved = ResolveEventScriptPath(path);
    if (resolved.isEmpty())
        return;
    // The path is resolved before the lock is taken, so the lock covers just the assignment.
    std::lock_guard lock(m_lock);
    m_handlers[size_t(handler)] = resolved;
}

// The returned pointer shares ownership: the session stays alive for the caller even if the member
// is reset meanwhile. It is null when no session exists, so callers must test it.
std::shared_ptr<CProcessSession> CXJDKDebugger::Session() const
{
    std::lock_guard lock(m_lock);
    return m_session;
}

std::shared_ptr<CJPDAConnection> CXJDKDebugger::Connection() const
{
    std::lock_guard lock(m_lock);
    return m_connection;
}

// Nothing is remembered here without a session: a prompt script set before one exists is dropped,
// as is a path that does not resolve.
void CXJDKDebugger::SetDebugPrompt(QString path)
{
    const std::shared_ptr<CProcessSession> session = Session();
    const QString resolved = ResolveEventScriptPath(path);
    if (!session || resolved.isEmpty())
        return;
    // The next prompt loads the script again, edited or not.
    InvalidateCachedScript(resolved);
    session->SetPromptTest(ScriptLineTest(resolved));
}

void CXJDKDebugger::SetOutputHandler(QString path)
{
    const std::shared_ptr<CProcessSession> session = Session();
    const QString resolved = ResolveEventScriptPath(path);
    if (!session || resolved.isEmpty())
        return;
    // Dropping the cached copy first makes the handler load the script's present text from its
    // file.
    InvalidateCachedScript(resolved);
    session->SetOutputHandler(ScriptLineTest(resolved));
}

QString CXJDKDebugger::GetExitCommand() const
{
    const std::shared_ptr<CProcessSession> session = Session();
    return session ? session->ExitCommand() : QString();
}

void CXJDKDebugger::SetExitCommand(QString text)
{
    if (const std::shared_ptr<CProcessSession> session = Session())
        session->SetExitCommand(text);
}

std::int32_t CXJDKDebugger::GetVerbose() const
{
    const std::shared_ptr<CProcessSession> session = Session();
    // 0 stands for three cases: JPDA in use, no session, or a session whose echo mode is 0.
    return m_useJPDA || !session ? 0 : session->EchoMode();
}

void CXJDKDebugger::SetVerbose(std::int32_t mode)
{
    const std::shared_ptr<CProcessSession> session = Session();
    if (!m_useJPDA && session)
        session->SetEchoMode(mode);
}

bool CXJDKDebugger::AddHandler(QString text, QString script)
{
    const std::shared_ptr<CProcessSession> session = Session();
    const QString resolved = ResolveEventScriptPath(script);
    // False means that there is no session or that the script path did not resolve; in both cases
    // nothing is registered.
    if (!session || resolved.isEmpty())
        return false;
    session->AddHandler(text, resolved);
    return true;
}

bool CXJDKDebugger::RemoveHandler(QString text)
{
    const std::shared_ptr<CProcessSession> session = Session();
    return session && session->RemoveHandler(text);
}

void CXJDKDebugger::Unfreeze()
{
    const std::shared_ptr<CProcessSession> session = Session();
    if (!m_useJPDA && session)
        session->Unfreeze();
}

// Sends the text over the JPDA connection if that mode is on and a connection exists, otherwise
// through the session's queue. With neither, the command is dropped, though a frozen debugger has
// been resumed by then.
void CXJDKDebugger::SendCommand(QString text, Variant echo, Variant callback, Variant data)
{
    bool frozen = false;
    {
        // The flag is copied in a scope of its own so that Resume runs with m_lock released.
        std::lock_guard lock(m_lock);
        frozen = m_frozen;
    }
    if (frozen)
        Resume();
    // On this path only the text is passed on; echo, callback and data are ignored.
    if (const std::shared_ptr<CJPDAConnection> connection = m_useJPDA ? Connection() : nullptr) {
        QueueJdbCommand(*connection, text);
        return;
    }
    const std::shared_ptr<CProcessSession> session = Session();
    if (!session)
        return;
    CQueuedCommand command;
    command.text = text;
    // The session's echo mode serves as the fallback for the echo argument, reduced to a bool: a
    // mode of 2 counts as true, 0 as false.
    command.echo = VariantToBool(echo, session->EchoMode() != 0);
    // Without a function the command keeps an empty callback, and data goes unused.
    if (DispatchPtr function = FunctionOf(callback))
        command.callback = ScriptCommandCallback(std::move(function), data);
    session->QueueCommand(std::move(command));
}

void CXJDKDebugger::SendData(QString text)
{
    const std::shared_ptr<CProcessSession> session = Session();
    // The reverse of Unfreeze and SetVerbose: this acts under JPDA only, where SendCommand prefers
    // the connection. The text is queued on the session with echo off and no callback.
    if (m_useJPDA && session)
        session->QueueCommand({ text, false, {} });
}

void CXJDKDebugger::PostStackFrameRequest(std::int32_t frame)
{
    if (const std::shared_ptr<CJPDAConnection> connection = m_useJPDA ? Connection() : nullptr)
        QueueStackFrameRequest(*connection, frame);
}

bool CXJDKDebugger::SendNodeCommand(QString command, Variant node, Variant output)
{
    // Depends on a live connection rather than on m_useJPDA. The command must match "tostring"
    // exactly, case included, and the node must be a CXTreeNode. The reference held in the lambda
    // below keeps that node alive until the connection thread has used it.
    const std::shared_ptr<CJPDAConnection> connection = Connection();
    auto* treeNode = VariantToObjectOf<CXTreeNode>(node, CXTreeNode::classCXTreeNode);
    if (command != u"tostring"_s || !treeNode || !connection)
        return false;
    IScriptUiMembers* members = ScriptUiMembers();
    COutputEdit* target = members ? members->OutputEditOf(output) : nullptr;
    // The VM is asked on the connection thread; the text arrives later.
    RunOnConnectionThread(
        *connection, [keep = DispatchRef<CXTreeNode>(treeNode), target](CJPDASession& session) {
            session.VariableTree().DumpValue(session, *keep, target);
        });
    // True says that the request was handed over, not that the value has been read or shown.
    return true;
}

void CXJDKDebugger::NotifyHandler(const QString& name, const QString& text)
{
    // This local pointer keeps the session alive while its scripts run, even if one of them brings
    // it to an end.
    const std::shared_ptr<CProcessSession> session = Session();
    if (!session)
        return;
    for (const QString& script : session->HandlerScripts(name))
        RunSessionScript(script, text);
}

void CXJDKDebugger::FireResume(bool step)
{
    const QString script = HandlerPath(Handler::Resume);
    // The script gets "step" or "cont" as its text, which is how it tells a single step from a
    // plain continue.
    if (!script.isEmpty())
        RunSessionScript(script, step ? u"step"_s : u"cont"_s);
}

void CXJDKDebugger::FireBreakpointHit(const QString& className, int line)
{
    const QString script = HandlerPath(Handler::BreakpointHit);
    // The lambda captures the locals and parameters by reference, so it must have finished before
    // this method returns; a posted, later call would read dead variables.
    MessageHub::Instance().RunOnUiThread([&] {
        const Variant none(QString {});
        const Variant text(className);
        const Variant lineNumber { std::int32_t(line) };
        NotifyScriptFileArgs(script, &none, &text, &lineNumber);
    });
}

void CXJDKDebugger::FireContext(const QStringList& frames, CXRootTreeNode* variables)
{
    const QString script = HandlerPath(Handler::Context);
    // Checked before the switch to the UI thread, so that no list is built when there is no script
    // to receive it.
    if (script.isEmpty())
        return;
    MessageHub::Instance().RunOnUiThread([&] {
        // The frames go into the list in the order given, so the script sees the same order as the
        // caller's.
        DispatchRef<CXList> list(new CXList);
        for (const QString& frame : frames)
            list->AddTail(Variant(frame));
        const Variant first { DispatchPtr(list.get()) };
        // A null variables root becomes an empty Variant instead of an object holding null, so the
        // script can test the argument for being empty.
        const Variant second = variables ? Variant(DispatchPtr(variables)) : Variant();
        const Variant none;
        NotifyScriptFileArgs(script, &first, &second, &none);
    });
}
