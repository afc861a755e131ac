/*
 * Lets scripts build mail messages and send them through an SMTP session. NewMessage makes a
 * CXMailMessage, which the script may extend before giving it to Send together with the sender and
 * recipients. Connect, Send and the other session calls share m_mutex, while the message guards
 * its text with a lock of its own.
 */
#include "scripting/objects/internet/SmtpClient.h"

#include "base/ScriptArguments.h"
#include "scripting/objects/internet/MailMessage.h"
#include "scripting/objects/values/List.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXSMTP::classCXSMTP { "CXSMTP", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXSMTP> };
static const RegisterRuntimeClass registerSmtp(CXSMTP::classCXSMTP);

const MemberTable& CXSMTP::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXSMTP::GetHost, &CXSMTP::SetHost>(u"host"), // 1
        ReadOnlyProperty<&CXSMTP::GetErrorMessage>(u"errorMessage"), // 2
        Method<&CXSMTP::Connect>(u"connect"), // 3
        Method<&CXSMTP::Disconnect>(u"disconnect"), // 4
        Method<&CXSMTP::Send>(u"send"), // 5
        Method<&CXSMTP::NewMessage>(u"newMessage"), // 6
        Method<&CXSMTP::ValidAddress>(u"validAddress"), // 7
    };
    return table;
}

QString CXSMTP::GetHost() const
{
    std::lock_guard lock(m_mutex);
    return m_host;
}

void CXSMTP::SetHost(QString host)
{
    std::lock_guard lock(m_mutex);
    m_host = std::move(host);
}

QString CXSMTP::GetErrorMessage() const
{
    std::lock_guard lock(m_mutex);
    return m_session.ErrorMessage();
}

void CXSMTP::SetTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard lock(m_mutex);
    m_session.SetTimeout(timeout);
}

bool CXSMTP::Connect()
{
    std::lock_guard lock(m_mutex);
    return m_session.Connect(m_host);
}

bool CXSMTP::Disconnect()
{
    std::lock_guard lock(m_mutex);
    return m_session.Quit();
}

bool CXSMTP::Send(Variant message, QString from, Variant to)
{
    const Variant& resolved = message.Resolved();
    // A value that is no object, or an object of another class, ends as a null pointer and raises
    // the script error below.
    auto* mail = resolved.BaseType() == VT_DISPATCH
        ? dynamic_cast<CXMailMessage*>(AutomationObject::FromDispatch(resolved.DispatchValue()))
        : nullptr;
    if (!mail)
        ThrowScriptError(u"Invalid parameter 1 in call to CXSMTP::send. Expected MailMessage object."_s);
    // A list of recipients, or one recipient as text.
    QStringList recipients;
    const Variant& named = to.Resolved();
    if (auto* list = named.BaseType() == VT_DISPATCH
            ? dynamic_cast<CXList*>(AutomationObject::FromDispatch(named.DispatchValue()))
            : nullptr) {
        // Each list value becomes one recipient, in list order; an empty list leaves the
        // recipients empty.
        for (const Variant& value : list->Values())
            recipients.append(VariantToString(value));
    } else {
        recipients.append(VariantToString(to));
    }
    // Locked only after the arguments are checked and converted, so a bad call raises its error
    // without waiting for the session.
    std::lock_guard lock(m_mutex);
    return m_session.Send(from, recipients, mail->Text().value_or(QString()));
}

// Builds the text from the parts that are not empty. From "a@b", subject "Hi" and body "Text" it
// makes a From line, a Subject line, a blank line and "Text".
Variant CXSMTP::NewMessage(QString subject, QString from, QString body)
{
    // A line break in either value would end its header line and turn the rest into a further
    // header or the body.
    if (HoldsControlCharacter(subject) || HoldsControlCharacter(from))
        ThrowScriptError(u"A mail header may not hold a line break or another control character."_s);
    auto* message = new CXMailMessage;
    const DispatchPtr holder(message);
    if (!from.isEmpty())
        message->AddHeader(u"From: "_s, from);
    if (!subject.isEmpty())
        message->AddHeader(u"Subject: "_s, subject);
    if (!body.isEmpty()) {
        // Adds the blank line that separates headers from the body in a mail message.
        message->Append(QString());
        message->Append(body);
    }
    return Variant(holder);
}

bool CXSMTP::ValidAddress(QString address)
{
    std::lock_guard lock(m_mutex);
    return m_session.ValidAddress(address);
}
