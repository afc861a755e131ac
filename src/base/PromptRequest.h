#pragma once

#include <QString>

// The request of WM_IDE_PROMPT, passed by address; the sender keeps it. The
// main window shows its text prompt with the label and the first text, and
// on OK leaves the confirmed text here.
struct CPromptRequest {
    const QString* label = nullptr; // not owned
    QString text; // in: the text first shown; out: the text confirmed
};
