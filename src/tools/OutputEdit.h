#pragma once

#include "platform/TextCodec.h"

#include <QString>
#include <QWidget>
#include <optional>

class QPlainTextEdit;
struct CErrorLineTarget;
class QTextBlock;

// One output text: a tab page of the output panel bound to one ".output" file.
// Text arrives at the end through AppendText with one of the append modes and
// never counts as an unsaved change; the file's existence is the "Auto Save"
// setting, so the text is written back at shut-down only when the file exists.
// Until the source editor view hosts output text, the text shows in a plain
// read-only text view; callers use only this class's operations. UI thread only.
class COutputEdit : public QWidget {
    Q_OBJECT

public:
    // The append modes; any other value writes nothing.
    enum AppendMode : int {
        OUTPUT_APPEND_INSERT = 0,
        OUTPUT_APPEND_LINE_ALIAS = 1,
        OUTPUT_APPEND_TEXT = -1,
        OUTPUT_APPEND_LINE = -2,
        OUTPUT_APPEND_FRESH_LINE = -3,
        OUTPUT_APPEND_STREAM = -4,
    };

    explicit COutputEdit(QWidget* parent = nullptr);
    ~COutputEdit() override;

    // Appends with a mode; false (and nothing written) for an unknown mode.
    bool AppendText(const QString& text, int mode);
    // "File \"<path>\" Line <n>: <text>" with the display form of the path.
    bool AppendFileLine(const QString& path, int line, const QString& text, int mode);
    // Empties the text without an undo record and resets both counts.
    void ClearOutput();

    int GetWriteCount() const noexcept { return m_writeCount; }
    int GetInsertCount() const noexcept { return m_insertCount; }
    int LineCount() const;
    QString Text() const;
    QString SelectedText() const;
    bool IsScrolledToBottom() const;
    void TakeFocus();

    // The ".output" file this text belongs to (empty: none) and its title.
    void BindFile(const QString& path);
    const QString& FilePath() const noexcept { return m_path; }
    QString Title() const;
    // Replaces the text with the file's; a missing file leaves the text empty.
    // Gives a message when the file exists but cannot be read.
    QString LoadFile();
    // Writes the text when the file exists (the "Auto Save" setting); a
    // message when writing failed, the old file then stays as it was.
    QString SaveIfAutoSaved() const;
    bool IsAutoSaved() const;
    // Creates the empty file (its folder too) or deletes it; false on failure.
    bool SetAutoSaved(bool on);

    // A line as the file-line reports write it ("File \"<path>\" Line <n>: ...",
    // "File \"<path>\" Line <n>-<m> : ..." or "File \"<path>\" : ..."): the
    // path and the 1-based line (0 when the report names none).
    struct FileLineReference {
        QString path;
        int line = 0;
    };
    static std::optional<FileLineReference> ParseFileLine(const QString& text);
    // Moves to the next (or previous) line that names a file, from the caret,
    // selects it and shows the file at that line; false when there is none.
    bool GoToError(bool next);
    // Shows the file that a line names (0-based line of this text); false when it names none.
    // The click handler script (m_clickHandler) is asked first: when its
    // OnClick answers true, the file and line it filled in decide alone.
    bool ShowReferenceAt(int line);

    bool m_mirror = false;
    bool m_autoActivate = false;
    bool m_autoShow = false;
    int m_processLines = 0;
    QString m_clickHandler;

    // The "Always Auto Scroll Output" preference, shared by every output text.
    static void SetAlwaysAutoScroll(bool on);
    static bool AlwaysAutoScroll();

    QPlainTextEdit* View() const noexcept { return m_view; }

private:
    QString NormalizeLineBreaks(const QString& text);
    void InsertAtEnd(const QString& text);
    // Marks a line and shows the file at a 1-based line.
    void ShowFilePosition(const QTextBlock& block, const QString& path, int line);
    void ShowFilePosition(const QTextBlock& block, const CErrorLineTarget& target);
    bool LastLineIsEmpty() const;
    void ContextMenu(const QPoint& position);
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPlainTextEdit* m_view;
    QString m_path;
    platform::TextFormat m_fileFormat;
    QString m_fileLineEnd = QStringLiteral("\n");
    int m_writeCount = 0;
    int m_insertCount = 0;
    // A chunk that ended in CR: a LF at the start of the next chunk completes
    // that line break instead of starting another line.
    bool m_endedWithCr = false;
    // The file could not be read: it is never overwritten with what the tab shows.
    bool m_loadFailed = false;
};
