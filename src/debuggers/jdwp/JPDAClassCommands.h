#pragma once

#include "debuggers/jdwp/JPDACommand.h"
#include "debuggers/jdwp/JdwpIds.h"

#include <QString>
#include <vector>

class CJPDAClassReference;
class CJPDAMethod;
class CJPDASession;

// Finds a class by name in the VM. When the VM has not loaded it yet, asks
// for its class-prepare event and tries again when it comes; everyone
// waiting for the class hears of it by a notice.
class CJPDALoadClassViaNameFor : public CJPDACommand {
public:
    CJPDALoadClassViaNameFor(const QString& className, int targetID, int arg);
    void AddWaiter(int targetID, int arg) { m_waiters.push_back({ targetID, arg }); }
    JdwpDisposition Send(CJPDATransport& transport) override;
    JdwpDisposition HandleReply(
        CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader) override;
    JdwpDisposition HandleNotice(CJPDATransport& transport, const CJPDANotice& notice) override;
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

// The loader of the class by name, to be queued on the New list; none when
// a load of that class is already under way (the requester then waits with
// it).
platform::CountedRef<CJPDALoadClassViaNameFor> GetClassLoader(
    CJPDASession& session, const QString& className, int targetID, int arg);

// Loaders that ask the VM and wait nested for its answer (AskVM); when the
// session ends first the data stays missing and callers treat it as absent.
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
