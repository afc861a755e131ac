#pragma once

#include "debuggers/jdwp/JPDACommand.h"
#include "debuggers/jdwp/JdwpIds.h"

#include <QString>
#include <vector>

class CJPDAClassReference;
class CJPDAMethod;
class CJPDASession;

// The notice arguments the class-loading commands post to the command that
// asked them (its targetID).
namespace JdwpNotice {
inline constexpr int ClassKnown = 32; // b of {target, 0, 32, arg}: the class is in the caches
inline constexpr int TableFilled = 255; // b of {target, -1, 255, arg}: a table was read
} // namespace JdwpNotice

// Finds a class by name in the VM. When the VM has not loaded it yet, asks
// for its class-prepare event and tries again when it comes; everyone
// waiting for the class hears of it by a notice.
class CJPDALoadClassViaNameFor : public CJPDACommand {
public:
    CJPDALoadClassViaNameFor(const QString& className, int targetID, int arg);
    void AddWaiter(int targetID, int arg) { m_waiters.push_back({ targetID, arg }); }
    int Send(CJPDATransport& transport) override;
    int HandleReply(CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader) override;
    int HandleNotice(CJPDATransport& transport, int a, int b, int c) override;
    int CountPending(CJPDATransport& transport) override;
    QString GetClassName() const override;

private:
    void Found(CJPDASession& session);

    struct Waiter {
        int targetID;
        int arg;
    };
    QString m_className;
    int m_arg;
    std::vector<Waiter> m_waiters;
};

// Learns the name of a class the VM named by identifier.
class CJPDALoadClassViaIDFor : public CJPDACommand {
public:
    CJPDALoadClassViaIDFor(const CJPDAObjectID& classID, int targetID, int arg);
    int Send(CJPDATransport& transport) override;
    int HandleReply(CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader) override;
    QString GetClassName() const override;

private:
    CJPDAObjectID m_classID;
    int m_arg;
};

// Reads the methods of a class.
class CJPDALoadMethods : public CJPDACommand {
public:
    explicit CJPDALoadMethods(CJPDAClassReference& classReference)
        : m_class(classReference)
    {
    }
    int Send(CJPDATransport& transport) override;
    int HandleReply(CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader) override;
    QString GetClassName() const override;

private:
    CJPDAClassReference& m_class;
};

// Reads the line table of a method.
class CJPDAGetLineTableFor : public CJPDACommand {
public:
    CJPDAGetLineTableFor(CJPDAMethod& method, int targetID, int arg);
    int Send(CJPDATransport& transport) override;
    int HandleReply(CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader) override;
    QString GetClassName() const override;

private:
    CJPDAMethod& m_method;
    int m_arg;
};

// The loader of the class by name, to be queued on the New list; none when
// a load of that class is already under way (the requester then waits with
// it).
CJPDARef<CJPDALoadClassViaNameFor> GetClassLoader(
    CJPDASession& session, const QString& className, int targetID, int arg);

// Loaders that wait nested until the VM has answered; when the session ends
// first the data stays missing and callers treat it as absent.
void LoadMethods(CJPDASession& session, CJPDAClassReference& classReference);
void LoadLineTable(CJPDASession& session, CJPDAMethod& method);
CJPDAClassReference* LoadClassByID(CJPDASession& session, const CJPDAObjectID& classID);

// The method of that exact name (the first overload).
CJPDAMethod* FindMethodByName(
    CJPDASession& session, CJPDAClassReference& classReference, const QString& name);
CJPDAMethod* FindMethodByID(
    CJPDASession& session, CJPDAClassReference& classReference, const CJPDAMethodID& id);
// The first method with code at the line.
CJPDAMethod* FindMethodForLine(CJPDASession& session, CJPDAClassReference& classReference, int line);
