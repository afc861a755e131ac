/*
 * Obtains class, method and line data from the debugged VM in two ways. A by-name load is a queued
 * command: Send looks in the session first, HandleReply registers what the VM found or defers the
 * command behind a class-prepare request, and HandleNotice queues it again, back to Send. The Load
 * functions instead wait nested in AskVM and keep the result, so the Find functions can call them
 * each time. Because other work may run during that wait, each Load function checks its target
 * again after AskVM returns.
 */
#include "debuggers/jdwp/JPDAClassCommands.h"

#include "debuggers/jdwp/JPDAClassReference.h"
#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDAEventRequests.h"
#include "debuggers/jdwp/JPDAQuery.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDATransport.h"
#include "debuggers/jdwp/JdwpPacket.h"
#include "scripthost/ScriptCache.h"

using namespace Qt::StringLiterals;

namespace {

enum : quint8 { VirtualMachineSet = 1, ReferenceTypeSet = 2, MethodSet = 6 };
// Command numbers count within a set, so SignatureCommand and LineTableCommand can both be 1.
enum : quint8 { ClassesBySignature = 2, SignatureCommand = 1, MethodsCommand = 5, LineTableCommand = 1 };

// The first class of a ClassesBySignature reply, registered unless known.
void RegisterFirstClass(CJPDASession& session, CJdwpReader& reader, const QString& className)
{
    const int count = reader.I32();
    // An empty reply registers nothing; the caller finds that out by looking the class up again.
    if (count <= 0 || session.FindClassByName(className))
        return;
    // The type tag comes before the class ID in each entry and has to be consumed to reach it.
    reader.U8();
    auto classReference = std::make_unique<CJPDAClassReference>();
    if (!classReference->classID.ReadFrom(reader))
        return;
    classReference->name = className;
    classReference->signature = SignatureOfClassName(className);
    session.RegisterClass(std::move(classReference));
}

} // namespace

CJPDALoadClassViaNameFor::CJPDALoadClassViaNameFor(const QString& className, int targetID, int arg)
    : m_className(className)
    , m_arg(arg)
{
    SetTargetID(targetID);
}

// Tells the first requester, then those who joined, and empties the list so that a waiter is not
// told twice. Leaving the session's load list comes last; after it GetClassLoader starts a fresh
// load for this name.
void CJPDALoadClassViaNameFor::Found(CJPDASession& session)
{
    session.PostNotice({ TargetID(), JdwpNotice::ClassKnown, m_arg });
    for (const Waiter& waiter : m_waiters)
        session.PostNotice({ waiter.targetID, JdwpNotice::ClassKnown, waiter.arg });
    m_waiters.clear();
    // The last use of `this` may be the cache's reference.
    const platform::CountedRef<CJPDACommand> keep(this);
    session.RemoveClassLoad(m_className);
}

JdwpDisposition CJPDALoadClassViaNameFor::Send(CJPDATransport& transport)
{
    CJPDASession& session = transport.Session();
    if (session.FindClassByName(m_className)) {
        Found(session);
        return JdwpDisposition::Done;
    }
    CJdwpWriter body;
    body.String(SignatureOfClassName(m_className));
    transport.Write(CJPDAPacket { VirtualMachineSet, ClassesBySignature, body.Data() }, CommandID());
    return JdwpDisposition::Sent;
}

JdwpDisposition CJPDALoadClassViaNameFor::HandleReply(
    CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader)
{
    CJPDASession& session = transport.Session();
    // An error ends the load just when there is no name; with a name it is treated like a class
    // not yet loaded.
    if (header.errorCode != 0 && m_className.isEmpty())
        return JdwpDisposition::Error;
    if (header.errorCode == 0) {
        RegisterFirstClass(session, reader, m_className);
        // Looking the class up, instead of relying on the reply, also accepts one that was
        // registered by another path meanwhile.
        if (session.FindClassByName(m_className)) {
            Found(session);
            return JdwpDisposition::Sent;
        }
    }
    if (IsTraceScripts())
        session.WriteMessage(u"Setting class load event for class %1\r\n"_s.arg(m_className));
    // The request is given this command's ID, and Deferred leaves this command waiting for the
    // notice that HandleNotice answers.
    const platform::CountedRef<CJPDACommand> prepare(
        new CJPDASetEventForClassCommand(m_className, JdwpEventKind::ClassPrepare, CommandID(), 1));
    session.Connection().AddNew(prepare.get());
    return JdwpDisposition::Deferred;
}

JdwpDisposition CJPDALoadClassViaNameFor::HandleNotice(CJPDATransport& transport, const CJPDANotice&)
{
    // The notice itself is not examined: whatever it says, Send starts over with the session
    // lookup.
    transport.Session().Connection().AddNew(this);
    return JdwpDisposition::Sent;
}

int CJPDALoadClassViaNameFor::CountPending(CJPDATransport& transport)
{
    int pending = CJPDACommand::CountPending(transport);
    for (const Waiter& waiter : m_waiters) {
        if (CJPDACommand* waiting = transport.Session().FindDeferred(waiter.targetID))
            pending += waiting->CountPending(transport);
    }
    return pending;
}

QString CJPDALoadClassViaNameFor::GetClassName() const
{
    return u"CJPDALoadClassViaNameFor"_s;
}

platform::CountedRef<CJPDALoadClassViaNameFor> GetClassLoader(
    CJPDASession& session, const QString& className, int targetID, int arg)
{
    if (CJPDACommand* underWay = session.FindClassLoad(className)) {
        // The cast holds as long as the commands registered with AddClassLoad are of this type, as
        // the one below is.
        static_cast<CJPDALoadClassViaNameFor*>(underWay)->AddWaiter(targetID, arg);
        return {};
    }
    platform::CountedRef<CJPDALoadClassViaNameFor> loader(
        new CJPDALoadClassViaNameFor(className, targetID, arg));
    // Registered before the caller queues it, so a second request made in between joins it as a
    // waiter.
    session.AddClassLoad(className, loader.get());
    return loader;
}

void LoadMethods(CJPDASession& session, CJPDAClassReference& classReference)
{
    if (classReference.methodsLoaded)
        return;
    const auto reply = AskVM(session, ObjectPacket(ReferenceTypeSet, MethodsCommand, classReference.classID),
        u"CJPDALoadMethods"_s);
    // A nested wait may have read them meanwhile.
    if (classReference.methodsLoaded)
        return;
    if (!reply) {
        // Asked once: a class the VM cannot describe counts as without methods.
        classReference.methodsLoaded = true;
        return;
    }
    CJdwpReader reader(reply->packet);
    classReference.ReadMethods(reader);
}

void LoadLineTable(CJPDASession& session, CJPDAMethod& method)
{
    if (method.lineTableLoaded || !method.HasCode())
        return;
    // Without a class ID there is nothing to ask the VM about, so the method is marked loaded at
    // once.
    if (method.Owner().classID.IsNull()) {
        method.lineTableLoaded = true;
        return;
    }
    CJPDAPacket request = ObjectPacket(MethodSet, LineTableCommand, method.Owner().classID);
    request.data += method.methodID.Bytes();
    const auto reply = AskVM(session, request, u"CJPDAGetLineTableFor"_s, AbsentInformation::IsAnswer);
    if (method.lineTableLoaded)
        return;
    if (!reply || reply->errorCode != 0) {
        // Compiled without line numbers, or not to be had: no lines.
        method.lines.clear();
        method.lineTableLoaded = true;
        return;
    }
    CJdwpReader reader(reply->packet);
    method.ReadLineTable(reader);
}

CJPDAClassReference* LoadClassByID(CJPDASession& session, const CJPDAObjectID& classID)
{
    if (CJPDAClassReference* known = session.FindClassByID(classID))
        return known;
    const auto reply = AskVM(
        session, ObjectPacket(ReferenceTypeSet, SignatureCommand, classID), u"CJPDALoadClassViaIDFor"_s);
    // Checked again so that a class registered during the wait is not registered twice; with
    // neither a class nor a reply this returns null.
    if (CJPDAClassReference* known = session.FindClassByID(classID); known || !reply)
        return known;
    CJdwpReader reader(reply->packet);
    const QString signature = reader.String();
    if (reader.Failed())
        return nullptr;
    auto classReference = std::make_unique<CJPDAClassReference>();
    classReference->classID = classID;
    classReference->signature = signature;
    classReference->name = ClassNameOfSignature(signature);
    return &session.RegisterClass(std::move(classReference));
}

CJPDAMethod* FindMethodByName(CJPDASession& session, CJPDAClassReference& classReference, const QString& name)
{
    LoadMethods(session, classReference);
    for (const auto& method : classReference.methods) {
        if (method->name == name)
            return method.get();
    }
    return nullptr;
}

CJPDAMethod* FindMethodByID(
    CJPDASession& session, CJPDAClassReference& classReference, const CJPDAMethodID& id)
{
    LoadMethods(session, classReference);
    for (const auto& method : classReference.methods) {
        if (method->methodID.Equals(id))
            return method.get();
    }
    return nullptr;
}

CJPDAMethod* FindMethodForLine(CJPDASession& session, CJPDAClassReference& classReference, int line)
{
    LoadMethods(session, classReference);
    for (const auto& method : classReference.methods) {
        // Tables are fetched one method at a time until one has the line, so a first search can
        // cost a round trip per method. The loop holds iterators across those waits: nothing run
        // meanwhile may change the methods list.
        LoadLineTable(session, *method);
        if (CodeIndexOfLine(*method, line))
            return method.get();
    }
    return nullptr;
}
