#pragma once

#include "debuggers/jdwp/JPDACommand.h"
#include "debuggers/jdwp/JdwpIds.h"
#include "debuggers/jdwp/JdwpLocation.h"

#include <QStringList>
#include <memory>
#include <vector>

class CJPDAClassReference;
class CJPDAConnection;
class CJPDAMethod;
class CJPDASession;

// One frame of a thread's stack as the VM last reported it; its class and
// method are resolved when first needed. Connection thread only.
struct CJPDAFrame {
    CJPDAFrameID frameID;
    CJPDALocation location;
    CJPDAClassReference* classReference = nullptr; // owned by the session's caches
    CJPDAMethod* method = nullptr;
};

// The frames of one thread, the innermost first.
struct CJPDAFrameList {
    CJPDAObjectID thread;
    std::vector<std::unique_ptr<CJPDAFrame>> frames;

    // Takes the frames of a new stop: the outer frames that stayed the same
    // method of the same class keep their records (with the new location),
    // the changed inner ones are replaced.
    void Merge(std::vector<std::unique_ptr<CJPDAFrame>> newFrames);
};

// Asks for the frames of the thread of the last stop and tells the
// debugger's context handler about them ("Class.method(params) line N",
// innermost first).
class CJPDAStackFrameCommand : public CJPDACommand {
public:
    explicit CJPDAStackFrameCommand(int frameIndex) noexcept
        : m_frameIndex(frameIndex)
    {
    }
    bool CanSend(CJPDATransport& transport) override;
    JdwpDisposition Send(CJPDATransport& transport) override;
    JdwpDisposition HandleReply(
        CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader) override;
    QString GetClassName() const override;

private:
    int m_frameIndex; // -1: the current frame
    CJPDAObjectID m_thread;
};

// Queues the request for the frames of the thread of the last stop.
void QueueStackFrameRequest(CJPDAConnection& connection, int frameIndex);

// The text of a frame, or empty when its class or method is unknown.
QString FrameText(CJPDASession& session, CJPDAFrame& frame);
// The texts of the frames that could be resolved, innermost first.
QStringList BuildFrameList(CJPDASession& session, CJPDAFrameList& frames);
