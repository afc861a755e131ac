#include "MonoTools.h"

#include <QProcess>
#include <QProcessEnvironment>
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
