#pragma once

#include <QString>

namespace platform::inet {
class FtpConnection;
}

// The texts the FTP clients show when a log-on fails, from the connection's
// error and the server's last reply: a refused user name, a refused
// password (which names the user, never the password), a server that cannot
// be reached, or the server's own reply. No line end. Any thread.
QString FtpConnectFailureText(const platform::inet::FtpConnection& connection);
