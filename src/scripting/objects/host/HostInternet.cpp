/*
 * Hands scripts their network objects by matching a kind name without regard to case, and passes a
 * single POST straight through to PostHttp.
 */
#include "scripting/objects/host/Host.h"
#include "scripting/objects/internet/Ftp.h"
#include "scripting/objects/internet/Http.h"
#include "scripting/objects/internet/Pop3Client.h"
#include "scripting/objects/internet/SmtpClient.h"

// The Host's network members: the FTP, POP3 and SMTP objects by kind, and
// one HTTP POST.

using namespace Qt::StringLiterals;
using namespace platform;

// The handler script reaches the FTP object alone; the other kinds ignore it. An unknown kind
// gives an empty Variant, not a script error.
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
