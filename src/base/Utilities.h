#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class Dispatch;
}

// Small text and system functions that the whole program calls: the log
// writer, the per-file tab size, blank-text tests, splitting, wildcard
// matching and system error texts. Stateless apart from the tab-size lookup
// that the document manager registers. Callable from any thread.

// Calls a method of an automation object by name with one text argument;
// the result of the call (S_OK, or the failure of the lookup or the call).
std::int32_t CallDispatchMethod(platform::Dispatch* object, const QString& method, const QString& argument);

void WriteLogText(const QString& text);
// Set by a failure the log tells of that the user must also hear about, such
// as a map file that could not be written back: the final shutdown step then
// asks the user to send the log file.
void SetShutdownErrorFlag(bool set);
bool IsShutdownErrorFlagged();

// The tab size of the document kind that owns the file's extension (the base
// links), else the global tab size.
int GetTabSizeForFile(const QString& fileName);

bool IsBlankText(QStringView text);
bool HasVisibleChars(QStringView text);
bool EndsWithBackslash(QStringView text);

// Every piece between separators, empty ones included; a text without the
// separator gives one piece.
void SplitStringToList(const QString& text, QChar separator, QStringList& list);
// The same as views into the text, which must outlive them.
void SplitStringToPtrList(QStringView text, QChar separator, QList<QStringView>& list);

// '*' matches any run, '?' any one character; every character compares with
// the same case rule (backtracking, so "*ab" matches "abab").
enum class CaseSensitivity { Insensitive, Sensitive };
bool MatchWildcard(QStringView text, QStringView pattern, CaseSensitivity caseSensitivity);
// File-name matching: without regard to case; an empty name counts as ".".
bool MatchesWildcard(QStringView name, QStringView pattern);

// The system's text for an error number (errno); true when not empty. The
// result keeps its contents when there is no text.
bool GetSystemErrorText(int errorCode, QString& result);
