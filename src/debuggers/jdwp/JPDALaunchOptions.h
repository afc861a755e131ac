#pragma once

#include <QString>

// How a JPDA launch runs the debuggee and reaches its VM, read from the
// agent options a script gives ("transport=dt_socket,server=y,
// suspend=y,address=127.0.0.1:8000"), the tool path and the command line.
struct CJPDALaunchOptions {
    QString transport; // empty when the options name none
    bool listen = true; // without server=y the VM connects to the debugger
    QString host; // empty: "localhost"
    int port = 0;
    QString executable; // java beside jdb when the tool is jdb
    QString commandLine; // the executable, the options, then the program's arguments

    static CJPDALaunchOptions Parse(
        const QString& options, const QString& toolPath, const QString& commandLine);
};

// The number at the start of the text as C's atoi reads it: blanks, a sign
// and digits; 0 when there is none.
int LeadingNumber(const QString& text);

// The transport library the JDK loads for a transport name (dt_socket is
// lib/libdt_socket.so beside the JDK's bin folder); the options text is
// checked against it before anything starts.
QString TransportLibraryPath(const QString& toolPath, const QString& transport);
// The message when that library is missing.
QString MissingTransportMessage(const QString& transport);
