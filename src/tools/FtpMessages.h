#pragma once

#include <QString>

class COutputEdit;
namespace platform::inet {
class FtpConnection;
}

// The texts the FTP clients show when a log-on fails, from the connection's
// error and the server's last reply: a refused user name, a refused
// password (which names the user, never the password), a server that cannot
// be reached, or the server's own reply. No line end. Any thread.
QString FtpConnectFailureText(const platform::inet::FtpConnection& connection);

// The output panel's "FTP" tab, made when missing. Worker threads: the
// user-interface thread answers the request while the worker waits.
COutputEdit* FindFtpOutputTab();
// Posts a text to the "FTP" tab with an OUTPUT_APPEND_ mode (base/OutputWriter.h).
void PostFtpOutputText(const QString& text, int appendMode);
