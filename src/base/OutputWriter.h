#pragma once

#include <QString>

class COutputEdit;

// How an output text is appended (carried out by the output panel):
//   OUTPUT_APPEND_TEXT        the text unchanged at the end
//   OUTPUT_APPEND_LINE        the text and a line break (1 acts the same)
//   OUTPUT_APPEND_FRESH_LINE  a new line first unless the last one is empty; caret and view follow
//   OUTPUT_APPEND_STREAM      unchanged, as chunks of process output; caret and view follow
//   OUTPUT_APPEND_INSERT      through the editor's insertion path, then a line break
inline constexpr int OUTPUT_APPEND_TEXT = -1;
inline constexpr int OUTPUT_APPEND_LINE = -2;
inline constexpr int OUTPUT_APPEND_FRESH_LINE = -3;
inline constexpr int OUTPUT_APPEND_STREAM = -4;
inline constexpr int OUTPUT_APPEND_INSERT = 0;
inline constexpr int OUTPUT_APPEND_LINE_ALIAS = 1;

// Whether the mode ends what it writes with a line break.
constexpr bool AppendModeEndsLine(int mode) noexcept
{
    return mode == OUTPUT_APPEND_LINE || mode == OUTPUT_APPEND_LINE_ALIAS || mode == OUTPUT_APPEND_INSERT;
}

// One piece of output on its way to the main window. Sent: it lives on the
// sender's stack for the duration of the call. Posted: a heap copy that the
// receiver owns and frees.
struct COutputTextRecord {
    QString text;
    int appendMode = OUTPUT_APPEND_LINE;
    COutputEdit* target = nullptr; // null: the default output
    int show = 0; // bring the tab forward
    int reserved = 0;
    bool beep = false; // posted records only: sound the warning beep once written
    QString commandFolder; // the folder of the command that wrote the text (empty: none)
};

// The one way to write to the output panel, from any thread. The sent forms
// block until the user-interface thread has written the text, so a thread
// that the user-interface thread may be waiting for must use PostOutputText.
// Before the main window exists or after it is gone nothing is written.
void WriteOutputText(
    const QString& text, int appendMode = OUTPUT_APPEND_LINE, COutputEdit* target = nullptr, int show = 0);
// Output of a command that ran in `folder`, appended unchanged (sent as
// WriteOutputText): relative file names in its lines lead into that folder.
void WriteCommandOutput(const QString& text, const QString& folder, COutputEdit* target = nullptr);
// Posts a copy; dropped (and freed) while the program shuts down.
void PostOutputText(const QString& text, int appendMode = OUTPUT_APPEND_LINE, COutputEdit* target = nullptr,
    int show = 0, bool beep = false);

// The file-line forms that the output panel follows back to the file:
// "File \"%s\" Line %d: %s" for a line of 1 or more, else "File \"%s\" : %s".
QString FormatFileLineMessage(const QString& message, int line, const QString& path);
// "File \"%s\" Line %s : %s" when the line text is not empty, else the form without a line.
QString FormatFileLineMessageText(const QString& message, const QString& lineText, const QString& path);
void ReportFileLineMessage(const QString& message, int line, const QString& path,
    int appendMode = OUTPUT_APPEND_LINE, COutputEdit* target = nullptr, int show = 0);
void ReportFileLineMessageText(const QString& message, const QString& lineText, const QString& path,
    int appendMode = OUTPUT_APPEND_LINE, COutputEdit* target = nullptr, int show = 0);

// Clears an output text (null: the default output).
void ClearOutputText(COutputEdit* target = nullptr, int show = 0, int wParam = 0);
// Line count of an output text, or the default output's write count; 0 without a main window.
int GetOutputLineCount(COutputEdit* target = nullptr);
// Lets the user-interface thread process what is pending.
void PumpUiMessages();
