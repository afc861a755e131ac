/*
 * Exposes a POP3 session to scripts as properties and methods. Host, user and password are only
 * stored until Connect passes them to m_session, which does the talking and keeps the error text.
 * A script sets them, connects, calls GetNextMessage until it returns an empty value, and then
 * disconnects.
 */
#include "scripting/objects/internet/Pop3Client.h"

#include "scripting/objects/internet/MailMessage.h"

using namespace platform;

const RuntimeClass CXPOP3::classCXPOP3 { "CXPOP3", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXPOP3> };
static const RegisterRuntimeClass registerPop3(CXPOP3::classCXPOP3);

const MemberTable& CXPOP3::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXPOP3::GetPassword, &CXPOP3::SetPassword>(u"password"), // 1
        Property<&CXPOP3::GetHost, &CXPOP3::SetHost>(u"host"), // 2
        Property<&CXPOP3::GetUser, &CXPOP3::SetUser>(u"user"), // 3
        ReadOnlyProperty<&CXPOP3::GetErrorMessage>(u"errorMessage"), // 4
        Method<&CXPOP3::Connect>(u"connect"), // 5
        Method<&CXPOP3::GetMessageCount>(u"getMessageCount"), // 6
        Method<&CXPOP3::GetNextMessage>(u"getNextMessage"), // 7
        Method<&CXPOP3::Disconnect>(u"disconnect"), // 8
    };
    return table;
}

QString CXPOP3::GetPassword() const
{
    std::lock_guard lock(m_mutex);
    return m_password;
}

void CXPOP3::SetPassword(QString password)
{
    std::lock_guard lock(m_mutex);
    m_password = std::move(password);
}

QString CXPOP3::GetHost() const
{
    std::lock_guard lock(m_mutex);
    return m_host;
}

void CXPOP3::SetHost(QString host)
{
    std::lock_guard lock(m_mutex);
    m_host = std::move(host);
}

QString CXPOP3::GetUser() const
{
    std::lock_guard lock(m_mutex);
    return m_user;
}

void CXPOP3::SetUser(QString user)
{
    std::lock_guard lock(m_mutex);
    m_user = std::move(user);
}

// Shares the lock with the network calls, so it waits until a running Connect or GetNextMessage
// has finished.
QString CXPOP3::GetErrorMessage() const
{
    std::lock_guard lock(m_mutex);
    return m_session.ErrorMessage();
}

void CXPOP3::SetTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(m_mutex);
    m_session.SetTimeout(timeout);
}

// Uses the properties as they are now; setting them later matters only for the next Connect.
bool CXPOP3::Connect()
{
    std::lock_guard lock(m_mutex);
    return m_session.Connect(m_host, m_user, m_password);
}

std::int32_t CXPOP3::GetMessageCount()
{
    std::lock_guard lock(m_mutex);
    return m_session.MessageCount();
}

// The argument is ignored. An empty Variant means that the session gave no text, and
// GetErrorMessage is where to look for a reason.
Variant CXPOP3::GetNextMessage(Variant)
{
    std::lock_guard lock(m_mutex);
    const std::optional<QString> text = m_session.NextMessage();
    if (!text)
        return {};
    // The new message holds its own text and has no tie to the session.
    return Variant(DispatchPtr(new CXMailMessage(*text)));
}

bool CXPOP3::Disconnect()
{
    std::lock_guard lock(m_mutex);
    return m_session.Quit();
}
