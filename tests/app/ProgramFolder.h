#pragma once

#include "platform/Profile.h"
#include "support/ScratchUser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

// A copy of the built program in a scratch program folder, run offscreen with
// its own home and XDG folders so that nothing outside the scratch folder is
// touched.
class ProgramFolder {
public:
    ProgramFolder()
    {
        QDir().mkpath(Program());
        QFile::copy(testsupport::BinaryDir() + u"/tavelin"_s, Program() + u"/tavelin"_s);
        for (const QString& library : { u"libtavelin.so"_s, u"libtavelin-browser.so"_s })
            QFile::copy(testsupport::BinaryDir() + u'/' + library, Program() + u'/' + library);
        CopyTree(testsupport::BinaryDir() + u"/Tools"_s, Program() + u"/Tools"_s);
    }
    ~ProgramFolder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString Root() const { return m_root.path(); }
    QString Program() const { return Root() + u"/prog"_s; }
    QString Data() const { return Program() + u"/Ide/Data"_s; }
    QString Tools() const { return Program() + u"/Tools"_s; }

    static void CopyTree(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        const QDir source(from);
        for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString target = to + u'/' + entry.fileName();
            if (entry.isDir())
                CopyTree(entry.filePath(), target);
            else
                QFile::copy(entry.filePath(), target);
        }
    }

    QProcessEnvironment Environment(const QString& quitAfterStartup = {}) const
    {
        QProcessEnvironment environment = testsupport::ScratchUserEnvironment(Root());
        environment.remove(u"TAVELIN_QUIT_AFTER_STARTUP"_s);
        if (!quitAfterStartup.isEmpty())
            environment.insert(u"TAVELIN_QUIT_AFTER_STARTUP"_s, quitAfterStartup);
        return environment;
    }

    void Start(const QStringList& arguments = {}, const QString& quitAfterStartup = {})
    {
        m_process.setProcessEnvironment(Environment(quitAfterStartup));
        m_process.setWorkingDirectory(Root());
        // A run that crashes on purpose leaves no core file behind.
        m_process.setChildProcessModifier([] {
            const rlimit none = { 0, 0 };
            ::setrlimit(RLIMIT_CORE, &none);
        });
        m_process.start(Program() + u"/tavelin"_s, arguments);
        ASSERT_TRUE(m_process.waitForStarted(10000));
    }

    // Runs the program until it ends by itself (after start-up, or failing it).
    int RunToEnd(const QStringList& arguments = {})
    {
        Start(arguments, u"0"_s);
        EXPECT_TRUE(m_process.waitForFinished(60000));
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // Waits until the log holds the line `times` times: a restart appends to
    // the log of the run before, whose lines must not count for it.
    bool WaitForLog(const QString& dataFolder, const QByteArray& line, int times = 1) const
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            if (testsupport::ReadFile(dataFolder + u"/BrackWater.log"_s).count(line) >= times)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    int Terminate(int signal)
    {
        ::kill(pid_t(m_process.processId()), signal);
        EXPECT_TRUE(m_process.waitForFinished(30000));
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // Waits for the program to end by a signal: its number, or 0 when it ended otherwise.
    int WaitForCrash()
    {
        EXPECT_TRUE(m_process.waitForFinished(60000));
        if (m_process.exitStatus() != QProcess::CrashExit)
            return 0;
        // QProcess tells only that it crashed; its exit code is the signal's number.
        return m_process.exitCode();
    }
    qint64 ProcessId() const { return m_process.processId(); }

    QByteArray ErrorOutput() { return m_process.readAllStandardError(); }
    bool IsRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Waits up to that long for the program to end: whether it has.
    bool WaitForEnd(int milliseconds) { return m_process.waitForFinished(milliseconds); }

    // Starts another copy of the program in the same folders while the first
    // runs (a second start), and waits for it to end: its exit code, or -1.
    int RunAnother(const QStringList& arguments, QByteArray* errorOutput = nullptr) const
    {
        QProcess other;
        // A start that does not hand its request over ends after its start-up.
        other.setProcessEnvironment(Environment(u"0"_s));
        other.setWorkingDirectory(Root());
        other.start(Program() + u"/tavelin"_s, arguments);
        if (!other.waitForStarted(10000) || !other.waitForFinished(60000))
            return -1;
        if (errorOutput)
            *errorOutput = other.readAllStandardError();
        return other.exitStatus() == QProcess::NormalExit ? other.exitCode() : -1;
    }

    platform::Profile Profile(const QString& dataFolder) const
    {
        platform::Profile profile(dataFolder + u"/Tavelin Prime.ini"_s);
        profile.Load();
        return profile;
    }

private:
    QTemporaryDir m_root;
    QProcess m_process;
};
