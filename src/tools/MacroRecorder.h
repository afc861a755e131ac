#pragma once

#include "editor/MacroRecording.h"
#include "scripthost/ScriptCache.h"

#include <QString>
#include <QStringView>

// One keystroke-macro recording: the statements the editor, the find
// commands and the command scripts append while it runs, and the typed text
// that waits to become Insert statements. Recordings form a stack: the top
// one is active, and the editor and the script cache find it through their
// links; one that is not the bottom is a nested recording context. The stack
// owns its recordings. UI thread only.
class CMacroRecorder final : public CMacroRecorderSink, public IDoCommandRecorder {
public:
    struct Result {
        QString script;
        QString libraryCode;
    };

    // Starts a recording on top of the active one (nested when there is one)
    // and makes it active.
    static CMacroRecorder& Push();
    // The active recording, or null.
    static CMacroRecorder* Active();
    // Ends the active recording: its typed text is written out, the one
    // below becomes active again; nothing when none is active.
    static Result EndActive();
    // Ends every recording without a result (the main window at close).
    static void DeleteAll();

    CMacroRecorder(const CMacroRecorder&) = delete;
    CMacroRecorder& operator=(const CMacroRecorder&) = delete;
    ~CMacroRecorder() override;

    bool IsNested() const noexcept { return m_previous != nullptr; }
    // Not paused.
    bool IsActive() const noexcept { return m_pauseCount == 0; }
    bool IsPaused() const noexcept { return m_pauseCount > 0; }
    void Pause() noexcept { ++m_pauseCount; }
    // True when recording goes on again.
    bool Resume() noexcept;

    void AppendLibraryCode(const QString& text) { m_libraryCode += text; }
    void FlushTypedText();
    void FlushIfPending();
    const QString& Script() const noexcept { return m_script; }
    const QString& LibraryCode() const noexcept { return m_libraryCode; }

    // The editor's side.
    bool IsRecording() const override { return true; }
    void RecordTypedChar(QStringView character) override;
    void AppendScript(const QString& line) override;
    // Writes out typed text and answers the script's mark; an empty nested
    // recording ends here (and answers the mark of the one below).
    qint64 FlushAndGetLength() override;
    void TruncateScript(qint64 mark) override;

    // The script cache's side.
    bool IsRecordingScripts() const override { return IsActive(); }

private:
    explicit CMacroRecorder(CMacroRecorder* previous);
    // The script's length as the editor keeps it with an undo record, with
    // this recording's serial number above it: marks of different
    // recordings never meet.
    qint64 Mark() const;

    // Typed characters as they were typed (a line break as '\n'); they are
    // escaped when written out, so a Backspace drops a whole character.
    QString m_pendingText;
    QString m_script;
    QString m_libraryCode;
    int m_pauseCount = 0;
    qint64 m_serial; // unique to this recording
    CMacroRecorder* m_previous; // the recording below on the stack, or null
};
