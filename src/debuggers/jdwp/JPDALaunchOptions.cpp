/*
 * Turns a JDWP option string, the path of a JDK tool and a command line into the settings for
 * launching a Java VM under the debugger. Parse picks the transport, the direction of the
 * connection and the address out of the options and rebuilds the command line around the java
 * program. The remaining functions locate the transport's library in the JDK and word the message
 * for when it is missing.
 */
#include "debuggers/jdwp/JPDALaunchOptions.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// What follows "name=" up to the next ',' (or the end).
QString OptionValue(const QString& options, const QString& name)
{
    const qsizetype at = options.indexOf(name);
    if (at < 0)
        return {};
    const qsizetype start = at + name.size();
    const qsizetype comma = options.indexOf(u',', start);
    // A length of -1 makes mid return everything to the end, for an option that comes last.
    return options.mid(start, comma < 0 ? -1 : comma - start);
}

// The command line after its first token: after the closing quote of a
// quoted program, else from the first blank; empty when there is no rest.
QString ArgumentsAfterProgram(const QString& commandLine)
{
    if (commandLine.startsWith(u'"')) {
        const qsizetype close = commandLine.indexOf(u'"', 1);
        // The blank after the program stays in the result: "/my jdk/bin/jdb" in quotes followed by
        // -cp . Main gives " -cp . Main".
        return close < 0 ? QString() : commandLine.mid(close + 1);
    }
    const qsizetype blank = commandLine.indexOf(u' ');
    return blank < 0 ? QString() : commandLine.mid(blank);
}

QString JavaBesideJdb(const QString& toolPath)
{
    const QFileInfo tool(toolPath);
    // Only a file named exactly jdb is swapped for the java next to it; another tool path is used
    // unchanged.
    if (tool.fileName() != u"jdb"_s)
        return toolPath;
    return QDir(tool.path()).filePath(u"java"_s);
}

} // namespace

int LeadingNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == u'-' || trimmed[end] == u'+'))
        ++end;
    while (end < trimmed.size() && trimmed[end].isDigit())
        ++end;
    // Text without leading digits, or a number too large for an int, gives 0.
    return trimmed.left(end).toInt();
}

CJPDALaunchOptions CJPDALaunchOptions::Parse(
    const QString& options, const QString& toolPath, const QString& commandLine)
{
    CJPDALaunchOptions launch;
    if (options.contains(u"transport="_s))
        launch.transport = OptionValue(options, u"transport="_s);
    // With server=y the VM waits for a connection, so the debugger listens only when that option
    // is absent.
    launch.listen = !options.contains(u"server=y"_s);
    const qsizetype addressAt = options.indexOf(u"address="_s);
    if (addressAt >= 0) {
        // The 8 is the length of "address=". From address=localhost:8000,suspend=n the host is
        // localhost, and LeadingNumber stops at the comma, giving port 8000.
        const QString address = options.mid(addressAt + 8);
        const qsizetype colon = address.indexOf(u':');
        if (colon >= 0) {
            launch.host = address.left(colon);
            launch.port = LeadingNumber(address.mid(colon + 1));
        } else {
            launch.port = LeadingNumber(address);
        }
    }
    launch.executable = JavaBesideJdb(toolPath);
    // A path with a blank is quoted so that it remains one token of the command line.
    const QString program
        = launch.executable.contains(u' ') ? u"\""_s + launch.executable + u"\""_s : launch.executable;
    launch.commandLine = program + u" "_s + options + u" "_s + ArgumentsAfterProgram(commandLine);
    return launch;
}

QString TransportLibraryPath(const QString& toolPath, const QString& transport)
{
    const QDir bin = QFileInfo(toolPath).dir();
    // For /opt/jdk/bin/jdb and dt_socket this gives /opt/jdk/lib/libdt_socket.so, with cleanPath
    // folding the "..".
    return QDir::cleanPath(bin.filePath(u"../lib/lib"_s + transport + u".so"_s));
}

QString MissingTransportMessage(const QString& transport)
{
    return u"You must install lib%1.so in your JDK's lib folder before you can use JDPA\r\n"_s.arg(transport);
}
