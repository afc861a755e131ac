/*
 * Turns a command line into an argument list, and quotes single arguments so that they survive the
 * trip back. The splitter walks the text once, with one flag for an open quote group and another
 * for an argument that has begun; the quoter applies the same backslash rule in reverse. Neither
 * keeps state between calls.
 */
#include "tools/CommandLine.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

QStringList SplitCommandLine(const QString& commandLine)
{
    QStringList arguments;
    QString current;
    // Kept apart from the text gathered, so that "" yields an empty argument while a run of blanks
    // yields none.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine.at(i);
        if (c == u'\\') {
            qsizetype count = 0;
            while (i < commandLine.size() && commandLine.at(i) == u'\\') {
                ++count;
                ++i;
            }
            inArgument = true;
            if (i < commandLine.size() && commandLine.at(i) == u'"') {
                // Three backslashes and a quote give one backslash and a literal quote; two give
                // one backslash and leave the quote to the main loop.
                current += QString(count / 2, u'\\');
                if (count % 2 == 1)
                    current += u'"';
                else
                    --i; // the quote opens or closes a group
            } else {
                current += QString(count, u'\\');
                // The run ended one place further on, so step back for the loop's own increment.
                --i;
            }
            continue;
        }
        if (c == u'"') {
            inArgument = true;
            if (quoted && i + 1 < commandLine.size() && commandLine.at(i + 1) == u'"') {
                current += u'"';
                ++i;
            } else {
                quoted = !quoted;
            }
            continue;
        }
        if (IsBlank(c) && !quoted) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
            continue;
        }
        current += c;
        inArgument = true;
    }
    if (inArgument)
        arguments.append(current);
    return arguments;
}

QString QuoteCommandLineArgument(const QString& argument)
{
    const bool plain = !argument.isEmpty()
        && std::none_of(argument.begin(), argument.end(), [](QChar c) { return IsBlank(c) || c == u'"'; });
    if (plain)
        return argument;
    QString quoted = u"\""_s;
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"')
            quoted += QString(backslashes * 2 + 1, u'\\');
        else
            quoted += QString(backslashes, u'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted += QString(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}
