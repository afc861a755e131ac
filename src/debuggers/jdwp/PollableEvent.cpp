/*
 * Builds an event on a non-blocking eventfd, so neither setting nor testing it waits.
 */
#include "debuggers/jdwp/PollableEvent.h"

#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

CPollableEvent::CPollableEvent(platform::EventReset reset)
    : m_manual(reset == platform::EventReset::Manual)
    , m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

CPollableEvent::~CPollableEvent()
{
    if (m_fd >= 0)
        close(m_fd);
}

void CPollableEvent::Set() noexcept
{
    // Every Set adds 1 to the counter; one read returns the sum and zeroes it, so several sets
    // before a Take make one signal.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_fd, &one, sizeof one);
}

void CPollableEvent::Reset() noexcept
{
    // On an unset event the read fails at once and changes nothing.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(m_fd, &count, sizeof count);
}

bool CPollableEvent::IsSet() const noexcept
{
    pollfd entry { m_fd, POLLIN, 0 };
    return poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN);
}

bool CPollableEvent::Take() noexcept
{
    // Reading would clear the event, so a manual one is just polled.
    if (m_manual)
        return IsSet();
    std::uint64_t count = 0;
    return ::read(m_fd, &count, sizeof count) == sizeof count && count > 0;
}
