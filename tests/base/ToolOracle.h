#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Python as an oracle for the helpers' results: runs a snippet that reads a
// JSON array of cases from standard input and prints a JSON array of answers;
// each answer comes back as text. Nothing when Python fails.
std::optional<QStringList> RunPythonCases(const QString& script, const QStringList& cases);
