/*
 * Keeps a mail message as one string that grows at either end. Nothing is parsed in advance:
 * GetHeader and GetBody hand the current text to the mail text helpers on each call, so they see
 * earlier additions.
 */
#include "scripting/objects/internet/MailMessage.h"

#include "tools/mail/MailText.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXMailMessage::classCXMailMessage { "CXMailMessage", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXMailMessage> };
static const RegisterRuntimeClass registerMailMessage(CXMailMessage::classCXMailMessage);

CXMailMessage::CXMailMessage(const QString& text)
    : m_text(text)
{
}

const MemberTable& CXMailMessage::DispatchMembers() const
{
    static const MemberTable table {
        Method<&CXMailMessage::ToString>(u"toString"), // 1
        Method<&CXMailMessage::GetHeader>(u"getHeader"), // 2
        Method<&CXMailMessage::GetBody>(u"getBody"), // 3
        Method<&CXMailMessage::Append>(u"append"), // 4
        Method<&CXMailMessage::InsertHeader>(u"insertHeader"), // 5
    };
    return table;
}

// Returns a copy made under the lock, so callers parse or send it without holding the lock.
std::optional<QString> CXMailMessage::Text() const
{
    std::lock_guard lock(m_mutex);
    return m_text;
}

QString CXMailMessage::ToString() const
{
    return Text().value_or(QString());
}

QString CXMailMessage::GetHeader(QString name) const
{
    return MailHeader(ToString(), name);
}

QString CXMailMessage::GetBody(QString contentType) const
{
    return MailBody(ToString(), contentType);
}

void CXMailMessage::Append(QString text)
{
    std::lock_guard lock(m_mutex);
    // An empty text still adds a CR LF, which is how a blank line is made.
    m_text = m_text.value_or(QString()) + text + u"\r\n"_s;
}

void CXMailMessage::InsertHeader(QString text)
{
    if (text.isEmpty())
        return;
    if (!text.contains(u"\r\n"_s))
        text += u"\r\n"_s;
    std::lock_guard lock(m_mutex);
    // Each insertion goes to the very front, so the header inserted last stands first.
    m_text = text + m_text.value_or(QString());
}

// The name must bring its own colon and space: "Subject: " and "Hi" add "Subject: Hi".
void CXMailMessage::AddHeader(const QString& name, const QString& value)
{
    Append(name + value);
}
