#include "scripting/objects/Ftp.h"
#include "scripting/objects/Host.h"
#include "scripting/objects/Http.h"
#include "scripting/objects/Pop3Client.h"
#include "scripting/objects/SmtpClient.h"

// The Host's network members: the FTP, POP3 and SMTP objects by kind, and
// one HTTP POST.

using namespace Qt::StringLiterals;
using namespace platform;

Variant CXHost::NewInternetConnection(QString kind, QString handlerScript)
{
    if (kind.compare(u"ftp"_s, Qt::CaseInsensitive) == 0)
        return Variant(DispatchPtr(new CXftp(handlerScript)));
    if (kind.compare(u"pop3"_s, Qt::CaseInsensitive) == 0)
        return Variant(DispatchPtr(new CXPOP3));
    if (kind.compare(u"smtp"_s, Qt::CaseInsensitive) == 0)
        return Variant(DispatchPtr(new CXSMTP));
    return {};
}

QString CXHost::HttpPost(QString headers, QString url, QString data)
{
    return PostHttp(headers, url, data);
}
