#pragma once

#include "platform/Sync.h"

// An event object that a poll() loop can wait on beside sockets and process
// descriptors (an eventfd). Auto-reset events are cleared by the waiter that
// takes the signal (Take); manual-reset ones stay set until Reset. Any thread
// may set it; the connection thread waits on it.
class CPollableEvent {
public:
    explicit CPollableEvent(platform::EventReset reset);
    ~CPollableEvent();
    CPollableEvent(const CPollableEvent&) = delete;
    CPollableEvent& operator=(const CPollableEvent&) = delete;

    void Set() noexcept;
    void Reset() noexcept;
    // True when it was set; an auto-reset event is cleared by this.
    bool Take() noexcept;
    bool IsSet() const noexcept;
    int Descriptor() const noexcept { return m_fd; }

private:
    bool m_manual;
    int m_fd; // an eventfd whose counter is above 0 while the event is set
};
