#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Runs a standard tool (coreutils, python3) as an oracle for the helpers'
// results: the input goes to its standard input, its output comes back.
// Nothing when the tool cannot be started or fails.
std::optional<QByteArray> RunTool(const QString& program, const QStringList& arguments, const QByteArray& input);

// Runs a Python snippet that reads a JSON array of cases from standard input
// and prints a JSON array of answers; each answer comes back as text.
std::optional<QStringList> RunPythonCases(const QString& script, const QStringList& cases);
