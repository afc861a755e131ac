#pragma once

#include <QString>
#include <QStringView>

// The keystroke macro recorder as the editor sees it: the editor writes one
// script line per command or key it runs, hands typed characters over, and
// cuts the script back when a recorded edit is undone. The recorder itself
// belongs to the tools (the editor's links find it while it exists); without one
// nothing is recorded. UI thread only.
class CMacroRecorderSink {
public:
    virtual ~CMacroRecorderSink() = default;

    virtual bool IsRecording() const = 0;
    // One typed character: a single unit or a surrogate pair.
    virtual void RecordTypedChar(QStringView character) = 0;
    // One line of script, with its tab and line feed.
    virtual void AppendScript(const QString& line) = 0;
    // Writes pending typed text into the script and answers a mark of its
    // length, which TruncateScript takes back (a mark of another recording
    // cuts nothing).
    virtual qint64 FlushAndGetLength() = 0;
    virtual void TruncateScript(qint64 mark) = 0;
};

// The recorder while one is recording; null otherwise.
CMacroRecorderSink* ActiveMacroRecorder();
void AppendMacroLine(const QString& line);
