#pragma once

#include "debuggers/jdwp/JPDACommand.h"
#include "debuggers/jdwp/JdwpIds.h"
#include "debuggers/jdwp/JdwpLocation.h"

#include <QString>

class CJPDAClassReference;
class CJPDAMethod;
class CJPDASession;

// Asks for the class-prepare event of the classes matching a pattern; the
// event wakes the command that asked (targetID) with a notice.
class CJPDASetEventForClassCommand : public CJPDAEventCommand {
public:
    CJPDASetEventForClassCommand(const QString& classPattern, JdwpEventKind eventKind, int targetID, int arg);
    JdwpEventKind GetEventKind() const override { return m_eventKind; }
    JdwpDisposition Send(CJPDATransport& transport) override;
    JdwpDisposition HandleReply(
        CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader) override;
    JdwpDisposition HandleEvent(
        CJPDATransport& transport, CJdwpReader& reader, int requestID, JdwpEventKind eventKind) override;
    QString GetClassName() const override;

private:
    QString m_classPattern;
    JdwpEventKind m_eventKind;
    int m_arg;
};

// A breakpoint at a line of a class, or at the start of a method. A class
// the VM has not loaded yet defers the breakpoint until it loads.
class CJPDABreakpointCommand : public CJPDAEventCommand {
public:
    CJPDABreakpointCommand(const QString& className, int line);
    CJPDABreakpointCommand(const QString& className, const QString& methodName);
    JdwpEventKind GetEventKind() const override;
    bool CanSend(CJPDATransport& transport) override;
    JdwpDisposition Send(CJPDATransport& transport) override;
    JdwpDisposition HandleReply(
        CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader) override;
    void OnSendFailed(CJPDATransport& transport) override;
    JdwpDisposition HandleNotice(CJPDATransport& transport, const CJPDANotice& notice) override;
    JdwpDisposition HandleEvent(
        CJPDATransport& transport, CJdwpReader& reader, int requestID, JdwpEventKind eventKind) override;
    bool Matches(const QString& className, int line, const QString& methodName) const override;
    QString GetClassName() const override;

private:
    void ResolveMethod(CJPDASession& session);
    QString Where() const;

    QString m_className;
    QString m_methodName; // empty for a line breakpoint
    int m_line; // -1 for a method breakpoint until its first hit
    qint64 m_codeIndex = 0;
    CJPDAClassReference* m_class = nullptr; // owned by the session's caches
    CJPDAMethod* m_method = nullptr;
};

// One step of the thread: into (0), over (1) or out of (2) the current line.
class CJPDAStepCommand : public CJPDAEventCommand {
public:
    enum Depth { Into = 0, Over = 1, Out = 2 };
    // A null thread steps the thread of the last stop.
    CJPDAStepCommand(const CJPDAObjectID* thread, int depth, int size = 1);
    JdwpEventKind GetEventKind() const override;
    bool CanSend(CJPDATransport& transport) override;
    JdwpDisposition Send(CJPDATransport& transport) override;
    JdwpDisposition HandleReply(
        CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader) override;
    JdwpDisposition HandleEvent(
        CJPDATransport& transport, CJdwpReader& reader, int requestID, JdwpEventKind eventKind) override;
    QString GetClassName() const override;

private:
    bool m_hasThread;
    CJPDAObjectID m_thread;
    int m_depth;
    int m_size;
};

// Removes the breakpoint registered at a class and line.
class CJPDAClearBreakpointCommand : public CJPDACommand {
public:
    CJPDAClearBreakpointCommand(const QString& className, int line);
    JdwpDisposition Send(CJPDATransport& transport) override;
    QString GetClassName() const override;

private:
    QString m_className;
    int m_line;
};

// Tells the debugger (and, while scripts are traced, the output) where the
// VM stopped.
void ReportHit(CJPDASession& session, const QString& className, const QString& methodName, int line);
