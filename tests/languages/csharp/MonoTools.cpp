#include "MonoTools.h"

#include "languages/csharp/DotNetTypeInfo.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

QString RunTool(const QString& program, const QStringList& arguments, const QStringList& environment)
{
    QProcess process;
    QProcessEnvironment settings = QProcessEnvironment::systemEnvironment();
    for (const QString& setting : environment)
        settings.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    process.setProcessEnvironment(settings);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120000);
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << " " << arguments.join(u' ').toStdString() << ": "
        << process.readAllStandardError().toStdString() << output.toStdString();
    return output;
}

void CompileWithMcs(const QStringList& sources, const QString& output)
{
    QStringList arguments = { u"-unsafe"_s, u"-nowarn:67,168,169,219,414,649"_s, u"-out:"_s + output };
    if (!output.endsWith(u".exe"_s))
        arguments.append(u"-target:library"_s);
    arguments.append(sources);
    RunTool(u"mcs"_s, arguments);
}

QString CSharpFixture(const QString& name)
{
    return QStringLiteral(TAVELIN_FIXTURES_DIR) + u"/csharp/"_s + name;
}

bool MonoIsHidden()
{
    const QString library = qEnvironmentVariable("TAVELIN_MONO_LIBRARY");
    return !library.isEmpty() && !QFileInfo::exists(library);
}

std::optional<QString> MonoMissing()
{
    if (MonoIsHidden())
        return u"needs Mono, hidden in this run (TAVELIN_MONO_LIBRARY)"_s;
    for (const QString& tool : { u"mono"_s, u"mcs"_s, u"monodis"_s }) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return u"needs Mono: %1 is not installed (mono-runtime, mono-mcs, mono-utils)"_s.arg(tool);
    }
    // The runtime is asked once per test binary: its helper starts each time.
    static const bool runtime = CDotNetTypeInfo().HasRuntime();
    if (!runtime)
        return u"needs Mono: its runtime library does not answer (libmono-2.0-1)"_s;
    return std::nullopt;
}
