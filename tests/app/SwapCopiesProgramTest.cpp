#include "ProgramFolder.h"
#include "documents/SessionBackups.h"

#include <QLocalSocket>
#include <QRandomGenerator>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Hands one request to the running program through its request socket, as a
// second start would; true once the program has taken it.
bool SendRequest(const QString& socketPath, const QByteArray& request)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write(request + '\0');
    if (!socket.waitForBytesWritten(5000))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(5000))
            return false;
    }
    return socket.read(1) == "1";
}

} // namespace

// The user types into a file, a line every 100 ms, and the program is
// killed with SIGKILL at a random moment: the copy the next start finds holds
// every line typed up to 5 seconds before the kill, the file itself is as it
// was saved, and the next start offers the copy.
TEST(TavelinProgramState, AKilledProgramLosesAtMostTheLastFiveSecondsOfTypingAndTheNextStartOffersTheRest)
{
    using namespace std::chrono;
    ProgramFolder folder;
    const QString notes = folder.Root() + u"/notes.txt"_s;
    testsupport::WriteFile(notes, "saved text\n");
    testsupport::WriteFile(folder.Tools() + u"/Requests/Type.script"_s,
        "!!script\nfunction Type(n) {\n    var e = getActiveWindow(\"\");\n"
        "    e.insert(0, 0, \"typed line \" + n + \"\\n\");\n}\n!!/script\n");
    folder.Start({ notes });
    ASSERT_TRUE(folder.WaitForLog(folder.Data(), "Start-up complete"));
    const QString socket = folder.Root() + u"/run/tavelin.system.requests"_s;

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const auto killAfter = milliseconds(3000 + random.bounded(6000));
    SCOPED_TRACE(
        "seed " + std::to_string(seed) + ", killed after " + std::to_string(killAfter.count()) + " ms");
    std::vector<steady_clock::time_point> typedAt;
    const auto start = steady_clock::now();
    while (steady_clock::now() - start < killAfter) {
        const QByteArray request = "[exec(\"Requests/Type.script\",\"Type\",\""
            + QByteArray::number(qsizetype(typedAt.size())) + "\",\"0\")]";
        ASSERT_TRUE(SendRequest(socket, request));
        typedAt.push_back(steady_clock::now());
        QThread::msleep(100);
    }
    const auto killedAt = steady_clock::now();
    ASSERT_EQ(folder.Terminate(SIGKILL), -1);

    const std::vector<CSessionBackup> pending = CSessionBackups(folder.Data() + u"/Backup"_s).Pending();
    ASSERT_EQ(pending.size(), 1u)
        << testsupport::ReadFile(folder.Data() + u"/BrackWater.log"_s).constData()
        << testsupport::ReadFile(folder.Data() + u"/Output/Results.output"_s).constData();
    EXPECT_EQ(pending.front().document, notes);
    EXPECT_EQ(testsupport::ReadFile(notes), "saved text\n") << "the file is never written without the user";
    const QByteArray copy = testsupport::ReadFile(pending.front().copy);
    EXPECT_TRUE(copy.endsWith("saved text\n")) << copy.constData();
    for (std::size_t line = 0; line < typedAt.size(); ++line) {
        if (killedAt - typedAt[line] >= seconds(5)) {
            EXPECT_TRUE(copy.contains("typed line " + QByteArray::number(qsizetype(line)) + "\n"))
                << "line " << line << " of " << typedAt.size() << " is lost: " << copy.constData();
        }
    }

    folder.Start();
    EXPECT_TRUE(folder.WaitForLog(folder.Data(), "Offered 1 copy of unsaved changes"));
    EXPECT_TRUE(testsupport::ReadFile(folder.Data() + u"/BrackWater.log"_s).contains(notes.toUtf8()));
    EXPECT_EQ(folder.Terminate(SIGTERM), 0);
}
