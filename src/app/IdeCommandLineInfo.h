#pragma once

#include <QString>
#include <QStringList>

// The parsed command line of one start: what to open (with an optional row and
// column), print, serve, unregister, or which script function to run (exec
// mode), plus the switches that turn off the document index engine, keep the
// program in the background or name another master file. The application
// parses it twice during start-up (a member and a local copy); both parses see
// the same arguments and give the same result. UI thread only.
//
// On Linux a switch begins with '-' only: a leading '/' starts an absolute path.
class CIdeCommandLineInfo {
public:
    enum ShellCommand {
        FileNew = 0,
        FileOpen = 1,
        FilePrint = 2,
        FilePrintTo = 3,
        FileDDE = 4,
        AppUnregister = 6,
        FileNothing = -1,
    };

    // Parses every argument after the program name, in order.
    void ParseCommandLine(const QStringList& arguments);
    void ParseParam(const QString& text, bool isSwitch, bool isLast);

    bool m_bShowSplash = true;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
    QString m_strPrinterName;
    QString m_strDriverName;
    QString m_strPortName;
    int m_row = -1; // row to show after opening; -1 = none
    int m_column = -1; // negative = column 0
    QString m_method = QStringLiteral("DoCommand");
    QString m_param;
    bool m_exec = false;
    bool m_activate = true;
    bool m_userControl = true; // cleared by the switches that start the program for another program

private:
    void ParseParamFlag(const QString& text);
    void ParseParamNotFlag(const QString& text);
    void ParseLast(bool isLast);
};

// Whether the document index engine runs in this process ("nolumen"/"noindex"
// turn it off). Process-wide; set while the command line is parsed.
bool IsDocumentIndexEnabled();
void SetDocumentIndexEnabled(bool enabled);

// Parses a leading decimal number the way the C library's atoi does: optional
// blanks and sign, digits up to the first other character; no digits give 0.
int ParseLeadingInt(const QString& text);
