#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a call on the UI thread, so that a terminated
// program closes like one whose desktop session ends: settings, placement and
// output saved. The signal handler only writes the signal number into a pipe
// (nothing else is safe there); a socket notifier reads it on the UI thread and
// calls the handler. One instance per process; the default signal handling
// comes back when it goes.
class CTerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit CTerminationSignals(std::function<void(int signal)> handler, QObject* parent = nullptr);
    ~CTerminationSignals() override;
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

private:
    void ReadSignal();

    std::function<void(int)> m_handler;
    QSocketNotifier* m_notifier = nullptr;
};

// Calls `endSession` when the desktop's session manager asks the program to
// commit its data: the user logs out or the machine shuts down. Nobody can be
// asked anything then, so the program ends as it does for a termination
// signal, backing up what is unsaved. The call is made while the session
// manager waits for the answer, so the work is done before it goes on. The
// connection goes with `context`; none without a GUI application.
QMetaObject::Connection ConnectDesktopSessionEnd(QObject* context, std::function<void()> endSession);
