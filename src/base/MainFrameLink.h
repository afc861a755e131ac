#pragma once

#include "platform/MessageHub.h"

#include <optional>

class CMainFrameRequests;
class QObject;

// The link from any thread to the main window. The main window registers its
// requests (CMainFrameRegistration) once it exists; everything else reaches it
// through SendMainFrameMessage and PostMainFrameMessage from any thread, or
// MainFrameRequests() (base/MainFrameRequests.h) on the user-interface thread.
// Without a main window a send answers 0 and a post frees its record.
// Thread-safe.

// Answers the messages a layer below the main window answers on its own
// (document kinds, say), nothing for the others.
using LowerRequestDispatch = std::optional<platform::MessageResult> (*)(
    platform::MessageId id, platform::WParam wParam, platform::LParam lParam, platform::RecordPtr& record);

// Registers the requests (of the main window, or of a test's stand-in) as the
// target of the main window's messages and as MainFrameRequests(), until the
// registration or its owner goes. A message `lower` answers goes there
// first; the main window passes the dispatch of the layers it stands on. A later registration replaces an
// earlier one; the earlier one's end then leaves the later one alone. A request that fails with an exception
// shows "Error: " and its text as the status text. UI thread.
class CMainFrameRegistration {
public:
    CMainFrameRegistration(
        QObject* owner, CMainFrameRequests& requests, LowerRequestDispatch lower = nullptr);
    ~CMainFrameRegistration();
    CMainFrameRegistration(const CMainFrameRegistration&) = delete;
    CMainFrameRegistration& operator=(const CMainFrameRegistration&) = delete;

    platform::TargetHandle Handle() const noexcept { return m_target.Handle(); }

private:
    platform::MessageTarget m_target;
};

platform::TargetHandle GetMainFrameTarget();
bool HasMainFrame();

// Set while the main window is committed to closing; cleared when a close is
// refused. Posts of output and events are dropped (and freed) meanwhile.
void SetMainFrameShuttingDown(bool shuttingDown);
bool IsMainFrameShuttingDown();

platform::MessageResult SendMainFrameMessage(
    platform::MessageId id, platform::WParam wParam = 0, platform::LParam lParam = 0);
// False when the message could not be posted; the record is then freed.
bool PostMainFrameMessage(platform::MessageId id, platform::WParam wParam = 0, platform::LParam lParam = 0,
    platform::RecordPtr record = nullptr);
