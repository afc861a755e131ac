#include "debuggers/jdwp/JPDAClassCommands.h"

#include "debuggers/jdwp/JPDAClassReference.h"
#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDAEventRequests.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDATransport.h"
#include "debuggers/jdwp/JdwpPacket.h"
#include "scripthost/ScriptCache.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int AbsentInformation = 101;
constexpr int ClassPrepare = 8;

enum : quint8 { VirtualMachineSet = 1, ReferenceTypeSet = 2, MethodSet = 6 };
enum : quint8 { ClassesBySignature = 2, SignatureCommand = 1, MethodsCommand = 5, LineTableCommand = 1 };

// The first class of a ClassesBySignature reply, registered unless known.
void RegisterFirstClass(CJPDASession& session, CJdwpReader& reader, const QString& className)
{
    const int count = reader.I32();
    if (count <= 0 || session.FindClassByName(className))
        return;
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

void CJPDALoadClassViaNameFor::Found(CJPDASession& session)
{
    session.PostNotice(TargetID(), 0, JdwpNotice::ClassKnown, m_arg);
    for (const Waiter& waiter : m_waiters)
        session.PostNotice(waiter.targetID, -1, JdwpNotice::ClassKnown, waiter.arg);
    m_waiters.clear();
    // The last use of `this` may be the cache's reference.
    const CJPDARef<CJPDACommand> keep(this);
    session.classLoads.erase(m_className);
}

int CJPDALoadClassViaNameFor::Send(CJPDATransport& transport)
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

int CJPDALoadClassViaNameFor::HandleReply(
    CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader)
{
    CJPDASession& session = transport.Session();
    if (header.errorCode != 0 && m_className.isEmpty())
        return JdwpDisposition::Error;
    if (header.errorCode == 0) {
        RegisterFirstClass(session, reader, m_className);
        if (session.FindClassByName(m_className)) {
            Found(session);
            return JdwpDisposition::Sent;
        }
    }
    if (IsTraceScripts())
        session.WriteMessage(u"Setting class load event for class %1\r\n"_s.arg(m_className));
    const CJPDARef<CJPDACommand> prepare(
        new CJPDASetEventForClassCommand(m_className, ClassPrepare, CommandID(), 1));
    session.Connection().AddNew(prepare.get());
    return JdwpDisposition::Deferred;
}

int CJPDALoadClassViaNameFor::HandleNotice(CJPDATransport& transport, int, int, int)
{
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

CJPDALoadClassViaIDFor::CJPDALoadClassViaIDFor(const CJPDAObjectID& classID, int targetID, int arg)
    : m_classID(classID)
    , m_arg(arg)
{
    SetTargetID(targetID);
}

int CJPDALoadClassViaIDFor::Send(CJPDATransport& transport)
{
    CJPDASession& session = transport.Session();
    if (session.FindClassByID(m_classID)) {
        session.PostNotice(TargetID(), 0, JdwpNotice::ClassKnown, m_arg);
        return JdwpDisposition::Done;
    }
    CJdwpWriter body;
    body.Bytes(m_classID.Bytes());
    transport.Write(CJPDAPacket { ReferenceTypeSet, SignatureCommand, body.Data() }, CommandID());
    return JdwpDisposition::Sent;
}

int CJPDALoadClassViaIDFor::HandleReply(
    CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader)
{
    if (header.errorCode != 0)
        return JdwpDisposition::Error;
    CJPDASession& session = transport.Session();
    const QString signature = reader.String();
    if (!reader.Failed() && !session.FindClassByID(m_classID)) {
        auto classReference = std::make_unique<CJPDAClassReference>();
        classReference->classID = m_classID;
        classReference->signature = signature;
        classReference->name = ClassNameOfSignature(signature);
        session.RegisterClass(std::move(classReference));
    }
    session.PostNotice(TargetID(), 0, JdwpNotice::ClassKnown, m_arg);
    return JdwpDisposition::Sent;
}

QString CJPDALoadClassViaIDFor::GetClassName() const
{
    return u"CJPDALoadClassViaIDFor"_s;
}

int CJPDALoadMethods::Send(CJPDATransport& transport)
{
    if (m_class.methodsLoaded)
        return JdwpDisposition::Done;
    CJdwpWriter body;
    body.Bytes(m_class.classID.Bytes());
    transport.Write(CJPDAPacket { ReferenceTypeSet, MethodsCommand, body.Data() }, CommandID());
    return JdwpDisposition::Sent;
}

int CJPDALoadMethods::HandleReply(CJPDATransport&, const CJdwpHeader& header, CJdwpReader& reader)
{
    if (header.errorCode != 0) {
        // Waiters must not wait for ever: the class counts as without methods.
        m_class.methodsLoaded = true;
        return JdwpDisposition::Error;
    }
    if (!m_class.methodsLoaded)
        m_class.ReadMethods(reader);
    return JdwpDisposition::Sent;
}

QString CJPDALoadMethods::GetClassName() const
{
    return u"CJPDALoadMethods"_s;
}

CJPDAGetLineTableFor::CJPDAGetLineTableFor(CJPDAMethod& method, int targetID, int arg)
    : m_method(method)
    , m_arg(arg)
{
    SetTargetID(targetID);
}

int CJPDAGetLineTableFor::Send(CJPDATransport& transport)
{
    if (m_method.Owner().classID.IsNull()) {
        m_method.lineTableLoaded = true;
        return JdwpDisposition::Done;
    }
    CJdwpWriter body;
    body.Bytes(m_method.Owner().classID.Bytes());
    body.Bytes(m_method.methodID.Bytes());
    transport.Write(CJPDAPacket { MethodSet, LineTableCommand, body.Data() }, CommandID());
    return JdwpDisposition::Sent;
}

int CJPDAGetLineTableFor::HandleReply(
    CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader)
{
    if (header.errorCode == AbsentInformation) {
        m_method.lineTableLoaded = true;
        m_method.lines.clear();
        return JdwpDisposition::Sent;
    }
    if (header.errorCode != 0) {
        m_method.lineTableLoaded = true;
        return JdwpDisposition::Error;
    }
    m_method.ReadLineTable(reader);
    transport.Session().PostNotice(TargetID(), -1, JdwpNotice::TableFilled, m_arg);
    return JdwpDisposition::Sent;
}

QString CJPDAGetLineTableFor::GetClassName() const
{
    return u"CJPDAGetLineTableFor"_s;
}

CJPDARef<CJPDALoadClassViaNameFor> GetClassLoader(
    CJPDASession& session, const QString& className, int targetID, int arg)
{
    const auto found = session.classLoads.find(className);
    if (found != session.classLoads.end()) {
        static_cast<CJPDALoadClassViaNameFor*>(found->second.get())->AddWaiter(targetID, arg);
        return {};
    }
    CJPDARef<CJPDALoadClassViaNameFor> loader(new CJPDALoadClassViaNameFor(className, targetID, arg));
    session.classLoads[className] = loader;
    return loader;
}

void LoadMethods(CJPDASession& session, CJPDAClassReference& classReference)
{
    if (classReference.methodsLoaded)
        return;
    const CJPDARef<CJPDACommand> load(new CJPDALoadMethods(classReference));
    session.Connection().AddNew(load.get());
    session.WaitUntil([&] { return classReference.methodsLoaded; });
}

void LoadLineTable(CJPDASession& session, CJPDAMethod& method)
{
    if (method.lineTableLoaded || !method.HasCode())
        return;
    const CJPDARef<CJPDACommand> load(new CJPDAGetLineTableFor(method, -1, 1));
    session.Connection().AddNew(load.get());
    session.WaitUntil([&] { return method.lineTableLoaded; });
}

CJPDAClassReference* LoadClassByID(CJPDASession& session, const CJPDAObjectID& classID)
{
    if (CJPDAClassReference* known = session.FindClassByID(classID))
        return known;
    const CJPDARef<CJPDACommand> load(new CJPDALoadClassViaIDFor(classID, -1, 1));
    session.Connection().AddNew(load.get());
    session.WaitUntil([&] { return load->Answered(); });
    return session.FindClassByID(classID);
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
        LoadLineTable(session, *method);
        if (CodeIndexOfLine(*method, line))
            return method.get();
    }
    return nullptr;
}
