#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>

class QTimer;

// The idle pass of the message loop: once the queue has run dry after user
// input or a message of the program, the idle work is called with counts
// 0, 1, 2 ... until it answers false. Timer events never start a new pass (as
// the message loop's idle test has it), so repeating timers cause no idle
// work; the periodic check of open files has its own timer, which starts a
// pass every interval. Installed on the application; UI thread only.
class CIdleDriver : public QObject {
    Q_OBJECT

public:
    using IdleWork = std::function<bool(int count)>;
    // Told about every key or mouse press of the program's windows.
    using InputWatcher = std::function<void()>;

    CIdleDriver(IdleWork work, QObject* parent);
    ~CIdleDriver() override;

    void SetInputWatcher(InputWatcher watcher) { m_inputWatcher = std::move(watcher); }
    // A pass every `milliseconds` whatever happens; 0 or less: none.
    void SetPeriodicPass(int milliseconds);
    // Starts a pass once the queue is empty.
    void Restart();
    bool IsPassPending() const noexcept { return m_pending; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void QueueEmpty();
    void RunPass();

    IdleWork m_work;
    InputWatcher m_inputWatcher;
    QTimer* m_periodic;
    bool m_pending = true;
    bool m_scheduled = false;
    bool m_running = false;
};
