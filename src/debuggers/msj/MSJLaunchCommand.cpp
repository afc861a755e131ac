/*
 * Splits the command line into arguments, adds the options and the terminal to that list, and
 * quotes each argument again before joining them.
 */
#include "debuggers/msj/MSJLaunchCommand.h"

#include "debuggers/msj/MSJMessages.h"
#include "tools/CommandLine.h"

#include <QStandardPaths>

using namespace Qt::StringLiterals;

std::optional<QString> DebuggedCommandLine(
    const QString& commandLine, const QStringList& vmOptions, bool commandWindow, QString* problem)
{
    QStringList arguments = SplitCommandLine(commandLine);
    if (arguments.isEmpty()) {
        if (problem)
            *problem = MSJMessages::NoCommand;
        return std::nullopt;
    }
    // Options A and B for program P with argument x give P A B x, in their given order.
    for (qsizetype i = 0; i < vmOptions.size(); ++i)
        arguments.insert(1 + i, vmOptions.at(i));
    if (commandWindow) {
        const QString terminal = QStandardPaths::findExecutable(u"x-terminal-emulator"_s);
        if (terminal.isEmpty()) {
            if (problem)
                *problem = MSJMessages::NoTerminal;
            return std::nullopt;
        }
        // Prepended in reverse, so the terminal comes first, then -e, then the program.
        arguments.prepend(u"-e"_s);
        arguments.prepend(terminal);
    }
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted.append(QuoteCommandLineArgument(argument));
    return quoted.join(u' ');
}
