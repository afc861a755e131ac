#pragma once

#include "debuggers/jdwp/JPDACommand.h"

// Asks the VM to drop one of its event requests.
class CJPDAClearEventCommand : public CJPDACommand {
public:
    CJPDAClearEventCommand(JdwpEventKind eventKind, int requestID) noexcept
        : m_eventKind(eventKind)
        , m_requestID(requestID)
    {
    }
    JdwpDisposition Send(CJPDATransport& transport) override;
    JdwpDisposition HandleReply(
        CJPDATransport& transport, const CJdwpHeader& header, CJdwpReader& reader) override;
    QString GetClassName() const override;

private:
    JdwpEventKind m_eventKind;
    int m_requestID;
};

// Asks the VM to drop the request and forgets it.
void ClearRequest(CJPDATransport& transport, CJPDAEventCommand& command);
