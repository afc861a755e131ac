/*
 * Runs an outside program to its end and returns its output as an expected value, folding every
 * failure into nullopt so that callers need one check.
 */
#include "ToolOracle.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

using namespace Qt::StringLiterals;

std::optional<QByteArray> RunTool(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    process.write(input);
    // Signals end of input; a tool that reads to the end, as json.load does, would otherwise wait
    // until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

std::optional<QStringList> RunPythonCases(const QString& script, const QStringList& cases)
{
    // The script is placed between reading cases and printing, so it must itself set a list named
    // answers.
    const QString program = u"import json, sys, ntpath\n"
                            "cases = json.load(sys.stdin)\n"_s
        + script + u"\nprint(json.dumps([str(a) for a in answers]))\n"_s;
    const auto output = RunTool(u"python3"_s, { u"-c"_s, program },
        QJsonDocument(QJsonArray::fromStringList(cases)).toJson(QJsonDocument::Compact));
    if (!output)
        return std::nullopt;
    QStringList answers;
    for (const auto& value : QJsonDocument::fromJson(*output).array())
        answers.append(value.toString());
    // A different count would pair answers with the wrong cases.
    if (answers.size() != cases.size())
        return std::nullopt;
    return answers;
}
