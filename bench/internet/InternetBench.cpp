// FTP over the loopback against the test server (pyftpdlib), each figure as
// a ratio to `curl` doing the same transfer in the same run:
//  - downloading a 100 MB file into a local file;
//  - uploading it back;
//  - listing a folder of 10^4 files.
// The files are made once per run in its scratch folder.
//
//   internet_bench [benchmark options]

#include "BenchTools.h"
#include "platform/inet/FtpConnection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <benchmark/benchmark.h>
#include <functional>

using namespace Qt::StringLiterals;
using namespace platform::inet;

namespace {

using namespace benchtools;

const QString Root = benchtools::ScratchDir() + u"/internet-bench/root"_s;
const QString Local = benchtools::ScratchDir() + u"/internet-bench/local"_s;
constexpr qint64 BigBytes = 100LL * 1024 * 1024;
constexpr int ManyFiles = 10000;

// The served files, made once per machine and kept.
bool MakeFiles()
{
    QDir().mkpath(Local);
    QDir().mkpath(Root + u"/many"_s);
    WriteLines(Root + u"/big.bin"_s, BigBytes, SourceLikeLines(11, 70));
    if (QDir(Root + u"/many"_s).count() < ManyFiles + 2) {
        for (int i = 0; i < ManyFiles; ++i) {
            QFile file(Root + u"/many/entry%1.txt"_s.arg(i, 5, 10, QChar(u'0')));
            if (!file.open(QIODevice::WriteOnly))
                return false;
        }
    }
    return true;
}

// The server for the whole run: started on first use (after its files), ended at exit.
class Server {
public:
    static Server& Instance()
    {
        static Server server;
        return server;
    }
    quint16 Port() const { return m_port; }
    QString Url(const QString& path) const
    {
        return u"ftp://bench:bench@127.0.0.1:%1/%2"_s.arg(m_port).arg(path);
    }

private:
    Server()
    {
        if (!MakeFiles()) {
            qWarning("the served files could not be made under %s", qPrintable(Root));
            return;
        }
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        const QString python = QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
        m_process.start(python,
            { u"-u"_s, QStringLiteral(TAVELIN_FIXTURES_DIR) + u"/inet/ftp_peer.py"_s, Root, u"bench"_s,
                u"bench"_s });
        const QRegularExpression announcement(uR"(port (\d+))"_s);
        QByteArray said;
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            said += m_process.readAll();
            const QRegularExpressionMatch match = announcement.match(QString::fromUtf8(said));
            if (match.hasMatch()) {
                m_port = quint16(match.captured(1).toUInt());
                return;
            }
        }
        qWarning("the FTP server did not start: %s", said.constData());
    }
    ~Server()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QProcess m_process;
    quint16 m_port = 0;
};

FtpLogin BenchLogin()
{
    FtpLogin login;
    login.host = u"127.0.0.1"_s;
    login.port = Server::Instance().Port();
    login.user = u"bench"_s;
    login.password = u"bench"_s;
    return login;
}

// Each run is one whole session, as each curl run is: log-on, the work, QUIT.
// The best of `runs` runs, for curl and for us alike; false when a run failed.
bool Measure(benchmark::State& state, const std::function<bool(FtpConnection&)>& work,
    const QStringList& curlArguments, int runs)
{
    if (Server::Instance().Port() == 0) {
        state.SkipWithError("the FTP server did not start");
        return false;
    }
    const double curl = ToolSeconds(u"curl"_s, curlArguments, runs);
    double best = 1e9;
    bool ok = true;
    for (auto _ : state) {
        best = std::min(best, SecondsOf([&] {
            FtpConnection connection;
            ok = ok && connection.Open(BenchLogin()) && work(connection);
            connection.Close();
        }));
    }
    if (!ok) {
        state.SkipWithError("a transfer failed");
        return false;
    }
    state.counters["ours_s"] = best;
    state.counters["curl_s"] = curl;
    state.counters["ours_x_curl"] = curl > 0 ? best / curl : 0;
    state.counters["ours_x_curl_target"] = 1.2;
    return true;
}

void BM_Download100MB(benchmark::State& state)
{
    const QString local = Local + u"/ours.bin"_s;
    const bool measured = Measure(
        state,
        [&](FtpConnection& connection) {
            return connection.Download(u"big.bin"_s, local, FtpTransferType::Binary, ExistingFile::Replace);
        },
        { u"-s"_s, u"-o"_s, Local + u"/curl.bin"_s, Server::Instance().Url(u"big.bin"_s) }, 3);
    if (measured && QFileInfo(local).size() != BigBytes)
        state.SkipWithError("the downloaded copy has the wrong size");
}
BENCHMARK(BM_Download100MB)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Upload100MB(benchmark::State& state)
{
    const QString source = Root + u"/big.bin"_s;
    WarmPageCache(source);
    const bool measured = Measure(
        state,
        [&](FtpConnection& connection) {
            return connection.Upload(source, u"up-ours.bin"_s, FtpTransferType::Binary);
        },
        { u"-s"_s, u"-T"_s, source, Server::Instance().Url(u"up-curl.bin"_s) }, 3);
    if (measured && QFileInfo(Root + u"/up-ours.bin"_s).size() != BigBytes)
        state.SkipWithError("the uploaded copy has the wrong size");
}
BENCHMARK(BM_Upload100MB)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_List10kEntries(benchmark::State& state)
{
    std::size_t entries = 0;
    Measure(
        state,
        [&](FtpConnection& connection) {
            const auto listed = connection.List(u"many"_s);
            entries = listed ? listed->size() : 0;
            return listed.has_value();
        },
        { u"-s"_s, Server::Instance().Url(u"many/"_s) }, 5);
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_List10kEntries)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
