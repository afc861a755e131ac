/*
 * Runs one FTP upload or download per call on a detached thread and tells a handler script how it
 * goes. The task, the connection and the stop flag sit in one shared state that the worker thread
 * and the tracked job both hold, so it lives until the last of them lets go. The worker opens the
 * connection, changes folder, finds the expected size and then transfers. What it has to report is
 * posted to the main frame as a script call, so the worker thread never runs a script itself.
 */
#include "tools/FtpTransfer.h"

#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "base/ScriptCallRecords.h"
#include "base/TrackedJob.h"
#include "tools/FtpMessages.h"

#include <QFileInfo>
#include <atomic>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;
using namespace platform;
using namespace platform::inet;

namespace {

void PostHandlerCall(const QString& script, const QString& function, const QString& argument)
{
    // An empty script name means that nobody listens, so the report is dropped without a message.
    if (script.isEmpty())
        return;
    CScriptFunctionCall call { script, function, { Variant(argument) }, {}, true };
    PostMainFrameMessage(WM_IDE_RUN_SCRIPT_FUNCTION, 0, 0, MakeRecord(std::move(call)));
}

struct TransferState {
    CFtpTransferTask task;
    FtpConnection connection;
    std::atomic<bool> stopped = false; // a stop may come before the connection exists
};

// The job the user stops: it only aborts the connection, which the
// transfer's thread then reports. The thread keeps the state alive, so the
// job may be deleted while the transfer ends.
class CFtpTransferJob final : public CTrackedJob {
public:
    explicit CFtpTransferJob(std::shared_ptr<TransferState> state)
        : m_state(std::move(state))
    {
    }
    void Stop() override
    {
        // The flag goes up before the abort. If the connection is not open yet, RunTransfer finds
        // the flag after Open, or at the next progress call, and aborts then.
        m_state->stopped = true;
        m_state->connection.Abort();
        PostOutputText(u"FTP transfer terminated\r\n"_s, OUTPUT_APPEND_FRESH_LINE, nullptr, 1);
    }

private:
    std::shared_ptr<TransferState> m_state;
};

QString FailureText(const TransferState& state, const QString& verb)
{
    const FtpConnection& connection = state.connection;
    // An extended error with a nonzero reply code is told in the server's own words, for example
    // "a.txt NOT downloaded - error 550 - " and the reply text. The other failures use the
    // connection's code and text.
    if (connection.Error().code == ErrorExtended && connection.LastReply().code != 0)
        return u"%1 NOT %2 - error %3 - %4\n"_s.arg(state.task.remoteName, verb)
            .arg(connection.LastReply().code)
            .arg(connection.LastReply().text);
    return u"%1 NOT %2 - error %3: %4\n"_s.arg(state.task.remoteName, verb)
        .arg(connection.Error().code)
        .arg(connection.Error().text);
}

void RunTransfer(TransferState& state)
{
    const CFtpTransferTask& task = state.task;
    FtpConnection& connection = state.connection;
    if (!connection.Open(task.login)) {
        PostHandlerCall(task.handlerScript, u"OnError"_s, FtpConnectFailureText(connection) + u"\n"_s);
        return;
    }
    if (state.stopped)
        connection.Abort();
    if (!task.remoteFolder.isEmpty())
        connection.SetCurrentDirectory(task.remoteFolder);
    // Stays 0 when the listing fails. FtpProgressReport then has no percentage to wait for and
    // reports at each call with more than 0 bytes.
    qint64 expected = 0;
    if (task.isDownload) {
        if (const auto entries = connection.List(task.remoteName)) {
            for (const FtpEntry& entry : *entries)
                expected += std::max<qint64>(0, entry.size);
        }
    } else {
        expected = QFileInfo(task.localName).size();
    }
    int reportsSent = 0;
    const auto progress = [&](qint64 bytes) {
        if (state.stopped)
            connection.Abort();
        if (const std::optional<QString> report = FtpProgressReport(bytes, expected, reportsSent))
            PostHandlerCall(task.handlerScript, u"OnProgress"_s, *report);
    };
    const FtpTransferType type = task.binary ? FtpTransferType::Binary : FtpTransferType::Ascii;
    if (task.isDownload) {
        if (connection.Download(task.remoteName, task.localName, type,
                task.failIfExists ? ExistingFile::Keep : ExistingFile::Replace, progress))
            PostHandlerCall(task.handlerScript, u"OnCompleteTask"_s,
                task.remoteName + u" downloaded to "_s + task.localName + u"\n"_s);
        else
            PostHandlerCall(task.handlerScript, u"OnError"_s, FailureText(state, u"downloaded"_s));
    } else {
        if (connection.Upload(task.localName, task.remoteName, type, progress))
            PostHandlerCall(task.handlerScript, u"OnCompleteTask"_s,
                task.localName + u" uploaded to "_s + task.remoteName);
        else
            PostHandlerCall(task.handlerScript, u"OnError"_s, FailureText(state, u"uploaded"_s));
    }
    connection.Close();
}

} // namespace

std::optional<QString> FtpProgressReport(qint64 bytesSoFar, qint64 expected, int& reportsSent)
{
    // With 1000 bytes expected and no report sent, 10 bytes give nothing and 11 bytes give the
    // first report; the next needs more than 20. A jump over several per cent still counts as one
    // report.
    if (double(expected) * (reportsSent + 1) * 0.01 >= double(bytesSoFar))
        return std::nullopt;
    ++reportsSent;
    return u":%1:%2"_s.arg(bytesSoFar).arg(expected);
}

void StartFtpTransfer(CFtpTransferTask task)
{
    auto state = std::make_shared<TransferState>();
    state->task = std::move(task);
    auto* job = new CFtpTransferJob(state);
    // The lambda holds its own reference to the state, so deleting the job does not take the
    // connection away. The job goes along as a bare pointer that is not dereferenced here, because
    // it may be gone by the time the transfer ends.
    std::thread([state, job] {
        RunTransfer(*state);
        DeleteTrackedJobIfAlive(job);
    }).detach();
}
