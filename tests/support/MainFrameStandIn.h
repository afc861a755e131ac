#pragma once

#include "base/MainFrameLink.h"
#include "base/MainFrameRequests.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <mutex>

// The main window as a test sees it: registered through the same call as the
// real one for as long as it lives, it keeps the output texts written to it
// (sent and posted) and answers every other request as no main window would.
// A test derives from it to watch or answer more. UI thread; the output may
// be read from any thread.
class CMainFrameStandIn : public CMainFrameRequests {
public:
    CMainFrameStandIn()
        : m_registration(&m_owner, *this)
    {
    }
    CMainFrameStandIn(const CMainFrameStandIn&) = delete;
    CMainFrameStandIn& operator=(const CMainFrameStandIn&) = delete;

    void WriteOutput(bool forward, const COutputTextRecord& record) override;
    void WriteOutputPiece(const COutputTextRecord& piece) override { WriteOutput(false, piece); }
    // The shared map files are made where they are asked for, as they are
    // without a main window.
    bool OpenMapFile(COpenMapFileRequest& request) override;

    // The output so far, each text as written.
    QStringList OutputTexts() const;
    QString Output() const { return OutputTexts().join(QString()); }
    void ForgetOutput();

private:
    mutable std::mutex m_lock;
    QStringList m_output; // guarded by m_lock
    QObject m_owner;
    CMainFrameRegistration m_registration;
};
