/*
 * Words the failure of an FTP log-on and puts text on the output panel's tab, which is looked up
 * anew for each text posted.
 */
#include "tools/FtpMessages.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "platform/inet/FtpConnection.h"

using namespace Qt::StringLiterals;
using namespace platform::inet;

QString FtpConnectFailureText(const FtpConnection& connection)
{
    const InetError& error = connection.Error();
    const QString user = connection.Login().user;
    switch (error.code) {
    case ErrorIncorrectUserName:
        return u"\"%1\" is not a valid user name"_s.arg(user);
    case ErrorIncorrectPassword:
        return u"The password is not valid for user \"%1\""_s.arg(user);
    case ErrorCannotConnect:
        return u"Cannot connect"_s;
    default:
        break;
    }
    // An extended error is told by the server's reply code and text; with reply code 0 it falls
    // through to the connection's own code and text.
    if (connection.LastReply().code != 0 && error.code == ErrorExtended)
        return u"Cannot establish a connection - error %1 - %2"_s.arg(connection.LastReply().code)
            .arg(connection.LastReply().text);
    return u"Cannot establish a connection - error %1 - %2"_s.arg(error.code).arg(error.text);
}

COutputEdit* FindFtpOutputTab()
{
    // Sent, not posted: the message carries the address of this local string, which must live
    // until the receiver has answered.
    QString tabName = u"FTP"_s;
    return reinterpret_cast<COutputEdit*>(
        SendMainFrameMessage(WM_IDE_FIND_OUTPUT_TAB, 0, platform::LParam(&tabName)));
}

void PostFtpOutputText(const QString& text, int appendMode)
{
    PostOutputText(text, appendMode, FindFtpOutputTab(), 1);
}
