/*
 * Fetches the call stack of a stopped thread and turns it into text for the debugger. A queued
 * CJPDAStackFrameCommand picks its thread in CanSend, asks for the frames in Send and, in
 * HandleReply, merges them into the session's list for that thread. The merge lets outer frames
 * keep the class and method already looked up, which FrameText fills in on first use. The texts
 * then go to the debugger together with the variables of the selected frame.
 */
#include "debuggers/jdwp/JPDAStackFrames.h"

#include "debuggers/jdwp/JPDAClassCommands.h"
#include "debuggers/jdwp/JPDAClassReference.h"
#include "debuggers/jdwp/JPDAConnection.h"
#include "debuggers/jdwp/JPDADebuggerLink.h"
#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDATransport.h"
#include "debuggers/jdwp/JPDAVariableTree.h"
#include "debuggers/jdwp/JdwpPacket.h"
#include "debuggers/jdwp/JdwpSignatureText.h"

using namespace Qt::StringLiterals;

namespace {

constexpr quint8 ThreadReferenceSet = 11;
constexpr quint8 FramesCommand = 6;

// Method IDs are compared together with the class ID, as a method ID identifies a method only
// within its class.
bool SameMethod(const CJPDAFrame& one, const CJPDAFrame& other)
{
    return one.location.classID.Equals(other.location.classID)
        && one.location.methodID.Equals(other.location.methodID);
}

} // namespace

void CJPDAFrameList::Merge(std::vector<std::unique_ptr<CJPDAFrame>> newFrames)
{
    // Both lists are walked from their outer ends, since calls and returns change the inner end.
    // Old f, g, main against new h, g, main matches main and g and stops with both indexes at 0;
    // the result is the new h followed by the old g and main. With an empty new list nothing
    // matches and the result is empty.
    qsizetype oldIndex = qsizetype(frames.size()) - 1;
    qsizetype newIndex = qsizetype(newFrames.size()) - 1;
    while (oldIndex >= 0 && newIndex >= 0 && SameMethod(*frames[oldIndex], *newFrames[newIndex])) {
        // Only the position and the frame ID are refreshed; classReference and method stay valid
        // because the method is the same.
        frames[oldIndex]->location = newFrames[newIndex]->location;
        frames[oldIndex]->frameID = newFrames[newIndex]->frameID;
        --oldIndex;
        --newIndex;
    }
    std::vector<std::unique_ptr<CJPDAFrame>> merged;
    for (qsizetype i = 0; i <= newIndex; ++i)
        merged.push_back(std::move(newFrames[i]));
    for (qsizetype i = oldIndex + 1; i < qsizetype(frames.size()); ++i)
        merged.push_back(std::move(frames[i]));
    frames = std::move(merged);
}

void QueueStackFrameRequest(CJPDAConnection& connection, int frameIndex)
{
    const platform::CountedRef<CJPDACommand> request(new CJPDAStackFrameCommand(frameIndex));
    connection.AddQueued(request.get(), DuplicateTest::Skip);
}

QString FrameText(CJPDASession& session, CJPDAFrame& frame)
{
    // A lookup that failed leaves its pointer null, so the next call for this frame tries again.
    if (!frame.classReference)
        frame.classReference = LoadClassByID(session, frame.location.classID);
    if (frame.classReference && !frame.method)
        frame.method = FindMethodByID(session, *frame.classReference, frame.location.methodID);
    if (!frame.method)
        return {};
    // The line table must be there before the code index can be mapped to a line below.
    LoadLineTable(session, *frame.method);
    return u"%1.%2 line %3"_s.arg(frame.classReference->name,
        MethodDisplayName(frame.method->name, frame.method->signature),
        QString::number(LineOfCodeIndex(*frame.method, qint64(frame.location.index))));
}

QStringList BuildFrameList(CJPDASession& session, CJPDAFrameList& frames)
{
    QStringList texts;
    for (const auto& frame : frames.frames) {
        const QString text = FrameText(session, *frame);
        // Unresolved frames are left out, so a position in the texts can be lower than the frame's
        // index in the list.
        if (!text.isEmpty())
            texts << text;
    }
    return texts;
}

bool CJPDAStackFrameCommand::CanSend(CJPDATransport& transport)
{
    // The thread of the last stop, taken on the connection thread that owns it.
    m_thread = transport.Session().CurrentThread();
    return true;
}

JdwpDisposition CJPDAStackFrameCommand::Send(CJPDATransport& transport)
{
    CJdwpWriter body;
    m_thread.WriteTo(body);
    // Start at frame 0 with a length of -1, which in JDWP means all remaining frames.
    body.I32(0);
    body.I32(-1);
    transport.Write(CJPDAPacket { ThreadReferenceSet, FramesCommand, body.Data() }, CommandID());
    return JdwpDisposition::Sent;
}

JdwpDisposition CJPDAStackFrameCommand::HandleReply(
    CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader)
{
    if (header.errorCode != 0)
        return JdwpDisposition::Error;
    CJPDASession& session = transport.Session();
    const int count = reader.I32();
    std::vector<std::unique_ptr<CJPDAFrame>> newFrames;
    for (int i = 0; i < count && !reader.Failed(); ++i) {
        auto frame = std::make_unique<CJPDAFrame>();
        frame->frameID.ReadFrom(reader);
        frame->location.ReadFrom(reader);
        // A frame cut off by the end of the packet is dropped; the complete ones before it are
        // still used.
        if (!reader.Failed())
            newFrames.push_back(std::move(frame));
    }
    CJPDAFrameList& frames = session.ThreadFrames(m_thread);
    frames.Merge(std::move(newFrames));
    // A negative index selects the innermost frame. An index past the end, which includes 0 on an
    // empty stack, returns without informing the debugger, but the merged list is kept.
    const qsizetype selected = m_frameIndex < 0 ? 0 : m_frameIndex;
    if (selected >= qsizetype(frames.frames.size()))
        return JdwpDisposition::Sent;
    CJPDADebuggerLink* debugger = session.Debugger();
    if (!debugger)
        return JdwpDisposition::Sent;
    CXRootTreeNode* variables = debugger->ShowsVariables()
        ? session.VariableTree().BuildFrameVariables(session, m_thread, *frames.frames[size_t(selected)])
        : nullptr;
    debugger->FireContext(BuildFrameList(session, frames), variables);
    return JdwpDisposition::Sent;
}

QString CJPDAStackFrameCommand::GetClassName() const
{
    return u"CJPDAStackFrameCommand"_s;
}
