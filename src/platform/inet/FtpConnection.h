#pragma once

#include "platform/inet/FtpListing.h"
#include "platform/inet/InetErrors.h"
#include "platform/inet/TcpLink.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace platform::inet {

struct FtpLogin {
    QString host;
    quint16 port = 0; // 0: the FTP port, 21
    QString user; // empty: "anonymous"
    QString password;
    bool passive = true;
    std::chrono::milliseconds timeout { 30000 }; // for each wait on the server
};

// The last reply of the server: its code and its lines joined by "\r\n".
struct FtpReply {
    int code = 0;
    QString text;
};

enum class FtpTransferType { Binary, Ascii };
enum class ExistingFile { Replace, Keep };

// One logged-on FTP control connection with the data connections of its
// transfers, passive or active. Every call blocks the calling thread for at
// most the login's time-out per wait; Abort from any other thread ends the
// call in progress (error ErrorOperationCancelled). A control connection the
// server dropped reports ErrorFtpDropped and is closed; Open again to go on.
// Names and folders are sent as UTF-8; texts with CR or LF are refused, as
// they would smuggle a second command. Passwords never appear in errors.
class FtpConnection {
public:
    // Called after each chunk of a transfer with the bytes moved so far.
    using Progress = std::function<void(qint64 bytesSoFar)>;

    FtpConnection() = default;
    ~FtpConnection();
    FtpConnection(const FtpConnection&) = delete;
    FtpConnection& operator=(const FtpConnection&) = delete;

    bool Open(const FtpLogin& login);
    // Says QUIT when open and closes.
    void Close();
    void Abort();
    bool IsOpen() const { return m_control.IsOpen(); }

    const InetError& Error() const { return m_error; }
    const FtpReply& LastReply() const { return m_reply; }
    const FtpLogin& Login() const { return m_login; }

    std::optional<QString> CurrentDirectory();
    bool SetCurrentDirectory(const QString& folder);
    bool CreateDirectory(const QString& folder);
    bool RemoveDirectory(const QString& folder);
    bool RemoveFile(const QString& name);
    bool Rename(const QString& from, const QString& to);
    // The entries of a folder (the current one when empty), as LIST gives them.
    std::optional<std::vector<FtpEntry>> List(const QString& folder = {});
    bool Download(const QString& remote, const QString& localPath, FtpTransferType type,
        ExistingFile existing, const Progress& progress = {});
    bool Upload(
        const QString& localPath, const QString& remote, FtpTransferType type, const Progress& progress = {});
    // Sends a command line as it stands; true when the reply is not an error.
    bool Command(const QString& line);
    bool Noop();

private:
    std::optional<FtpReply> Exchange(const QString& command);
    std::optional<FtpReply> ReadReply();
    bool Expect(const QString& command, int wantedClass);
    bool StartTransfer(const QString& command, FtpTransferType type);
    bool ConnectData();
    bool FinishTransfer();
    void Fail(int code, const QString& text);
    void FailFromLink(const TcpLink& link);
    void FailFromControl();
    void FailDataTransfer();
    // A log-on step: true when the reply is of the wanted class; else the
    // connection closes with the reply's text as the error.
    bool LogOnStep(const std::optional<FtpReply>& reply, int wantedClass, int errorCode);

    FtpLogin m_login;
    TcpLink m_control;
    TcpLink m_data;
    std::optional<TcpListener> m_listener; // active mode: waiting for the server's data connection
    std::atomic<bool> m_cancelled { false };
    FtpReply m_reply;
    InetError m_error;
};

} // namespace platform::inet
