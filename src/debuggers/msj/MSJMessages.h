/*
 * Holds the fixed texts as inline constants, so that the source files including them share one
 * object of each; each text ends with its own CR LF, so a writer adds no line break.
 */
#pragma once

#include <QString>

// The texts the VM debug session writes to the output panel.
namespace MSJMessages {
using namespace Qt::StringLiterals;
inline const QString NoServer = u"Error: the Java VM debugger cannot be started.\r\n"_s;
inline const QString NoCommand = u"Error: the Java VM debugger was given no command line to run.\r\n"_s;
inline const QString NoTerminal
    = u"Error: the Java VM debugger cannot show a command window: there is no x-terminal-emulator.\r\n"_s;
inline const QString NotWatched
    = u"Error: the Java VM debugger could not watch the program; it was ended.\r\n"_s;
inline const QString EndedUndebugged = u"The program ended before its Java VM reached the debugger.\r\n"_s;
} // namespace MSJMessages
