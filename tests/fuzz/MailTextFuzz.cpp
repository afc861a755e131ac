// Mail messages from a server: headers and bodies are read from any text
// without reading past it, whatever its boundaries and parts say.

#include "FuzzTarget.h"
#include "tools/mail/MailText.h"

using namespace Qt::StringLiterals;

TAVELIN_FUZZ_TARGET(mail_text)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& name : { u"Subject"_s, u"to"_s, u"Content-Type:"_s })
        FuzzCheck(MailHeader(text, name).size() <= text.size(), "a header longer than its message");
    for (const QString& type : { QString(), u"text/html"_s, u"text/plain"_s })
        MailBody(text, type);
}
