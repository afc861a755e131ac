#pragma once

#include <QString>
#include <QStringList>

// Command lines as tools and scripts write them, one string with the
// program first. Programs start from an argument list and never through a
// shell, so a file name in a command line cannot become shell code; a shell
// runs only when the command line names one.

// Splits a command line into arguments: blanks and tabs separate them, double
// quotes group (a doubled quote inside quotes is one quote), and backslashes
// stand for themselves except before a quote, where each pair is one
// backslash and an odd one escapes the quote.
QStringList SplitCommandLine(const QString& commandLine);
// Quotes one argument so that SplitCommandLine gives it back unchanged.
QString QuoteCommandLineArgument(const QString& argument);
