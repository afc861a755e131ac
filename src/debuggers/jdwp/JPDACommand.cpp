/*
 * Gives commands their ids from one atomic counter, destroys them with their last reference, and
 * counts the deferred work behind them.
 */
#include "debuggers/jdwp/JPDACommand.h"

#include "debuggers/jdwp/JPDASession.h"
#include "debuggers/jdwp/JPDATransport.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int FirstRequestID = 1000000;

std::atomic<int>& NextRequestID() noexcept
{
    static std::atomic<int> next = FirstRequestID;
    return next;
}

} // namespace

CJPDACommand::CJPDACommand() noexcept
    : m_commandID(TakeRequestID())
{
}

int CJPDACommand::TakeRequestID() noexcept
{
    return NextRequestID()++;
}

int CJPDACommand::Release() noexcept
{
    const int count = --m_refCount;
    if (count <= 0)
        delete this;
    return count;
}

void CJPDACommand::ResetRequestIDs() noexcept
{
    NextRequestID() = FirstRequestID;
}

int CJPDACommand::CountPending(CJPDATransport& transport)
{
    if (m_pending < 1)
        return 0;
    // The mark is cleared before the target is followed, so a chain that loops back still ends. A
    // marked command whose marked target leads no further counts 2, and 0 when asked again.
    m_pending = 0;
    CJPDACommand* target = transport.Session().FindDeferred(m_targetID);
    return 1 + (target ? target->CountPending(transport) : 0);
}

QString CJPDACommand::GetClassName() const
{
    return u"CJPDACommand"_s;
}
