#pragma once

#include <QString>
#include <optional>

class CIdeCommandLineInfo;

// The request texts that a second start hands to the running instance and
// that scripts send on the program's request channel:
//   [open("<file>")]
//   [open("<file>","<row>","<column>")]
//   [exec("<script>","<function>","<parameter>","<activate 1 or 0>")]
// Inside a field a backslash escapes a double quote (\") and a backslash
// (\\); every other backslash stands for itself, so a text written without
// escapes by another sender reads as it always did. Any thread.

struct CDdeCommand {
    enum class Kind { Open, Exec };
    Kind kind = Kind::Open;
    QString file; // the file to open, or the script
    int row = -1; // 0-based; -1 when not given
    int column = -1;
    QString function;
    QString parameter;
    bool activate = true;
};

// The longest request accepted, in UTF-8 bytes without the ending zero.
inline constexpr qsizetype MaxDdeRequestBytes = 64 * 1024;

// Escapes a field's text for a request.
QString EscapeDdeField(const QString& text);
// The file name a forwarded request carries. The running instance works in
// another folder, so a relative name is made absolute here, where it was
// given; only a script name that names no file here travels as it is, for
// the running instance to look up in its Tools folder.
QString ForwardedFileName(const CIdeCommandLineInfo& commandLine);
// The request a start in exec mode forwards, or the open request with the row
// and column when a row of 0 or more was given (a negative column written as 0).
QString BuildForwardRequest(const CIdeCommandLineInfo& commandLine, const QString& file);

// Whether the text begins with one of the two own prefixes ("[open(\"" or
// "[exec(\""); other texts belong to the standard shell commands.
bool IsOwnDdeCommand(const QString& text);
// Parses an own command. Missing or malformed fields stay empty (row and
// column -1, activate on); nothing for a text without an own prefix.
std::optional<CDdeCommand> ParseDdeCommand(const QString& text);
