#pragma once

#include "platform/inet/FtpConnection.h"

#include <QString>

// One asynchronous FTP transfer of a script's FTP object: its own connection
// made from copies of the object's settings, on a thread of its own, listed
// as a background job that the user can stop. Progress, failure and
// completion reach the handler script as calls of its "OnProgress",
// "OnError" and "OnCompleteTask" functions on the user-interface thread.
struct CFtpTransferTask {
    platform::inet::FtpLogin login;
    QString handlerScript;
    bool isDownload = true;
    QString remoteName;
    QString localName;
    bool failIfExists = true;
    bool binary = true;
    QString remoteFolder; // the folder to change to first; empty: the log-on folder
};

// Starts the transfer and returns at once.
void StartFtpTransfer(CFtpTransferTask task);

// The progress text "<name>:<bytes>:<expected>" when the transfer has passed
// one more per cent of the expected size since the last report, else
// nothing; `reportsSent` counts the reports made.
std::optional<QString> FtpProgressReport(qint64 bytesSoFar, qint64 expected, int& reportsSent);
