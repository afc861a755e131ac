#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The command line a launch starts: the Java command line with the debug
// server's VM options right after its program, and with a command window
// the whole in a terminal window of its own. Nothing for a command line
// without a program or a command window without a terminal program.
std::optional<QString> DebuggedCommandLine(
    const QString& commandLine, const QStringList& vmOptions, bool commandWindow, QString* problem = nullptr);
