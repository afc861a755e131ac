#pragma once

#include "editor/SourceEdit.h"

#include <QFont>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class COutputDoc;
struct CErrorLineTarget;

// The view of one output text, a tab page of the output panel: a source
// editor view without the line-number margin over its own output document
// (COutputDoc), in the output font. Text arrives at the end through
// AppendText with one of the append modes and scrolls into view only when
// the view was at the bottom, the mode asks for it or the "Always Auto
// Scroll Output" preference is on. The user may read, select, copy and type
// as in any editor; a double click on an error line (or next and previous
// error) shows the file it names. Panel views stay out of the editor lists
// that scripts walk. UI thread only.
class COutputEdit : public CSourceEdit {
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

    COutputDoc& OutputDocument() const noexcept { return *m_document; }

    // Appends with a mode; false (and nothing written) for an unknown mode.
    // Modes -3 and -4 put the caret after the text when the view has the
    // focus, or always with moveCaret (the default output does so).
    bool AppendText(const QString& text, int mode, bool moveCaret = false);
    // "File \"<path>\" Line <n>: <text>" with the display form of the path.
    bool AppendFileLine(const QString& path, int line, const QString& text, int mode);
    // Empties the text without an undo record and resets both counts.
    void ClearOutput();

    int GetWriteCount() const noexcept { return m_writeCount; }
    int GetInsertCount() const noexcept { return m_insertCount; }
    int LineCount() const;
    // The text with LF between lines.
    QString Text() const;
    QString SelectedText() const;
    bool IsScrolledToBottom() const;
    void TakeFocus();

    // The ".output" file of the text (see COutputDoc).
    void BindFile(const QString& path);
    const QString& FilePath() const noexcept;
    QString Title() const;
    QString LoadFile();
    QString SaveIfAutoSaved() const;
    bool IsAutoSaved() const;
    bool SetAutoSaved(bool on);

    // The output font; a default font keeps the editor's.
    void SetOutputFont(const QFont& font);
    QFont ViewFont() const override;
    bool IsOutputView() const override { return true; }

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
    // The line the selection starts on (0-based).
    int SelectionLine() const;

    // Enter on the last line hands what was typed after the output to the
    // handler (an interactive session reading from this tab); it answers
    // true when it took the line. Null: Enter breaks the line as usual.
    using TypedLineHandler = std::function<bool(const QString& line)>;
    void SetTypedLineHandler(TypedLineHandler handler);

    bool m_mirror = false;
    bool m_autoActivate = false;
    bool m_autoShow = false;
    int m_processLines = 0;
    QString m_clickHandler;

    // The "Always Auto Scroll Output" preference, shared by every output text.
    static void SetAlwaysAutoScroll(bool on);
    static bool AlwaysAutoScroll();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Marks a line and shows the file at a 1-based line.
    void ShowFilePosition(int line, const CErrorLineTarget& target);
    QString LineText(int line) const;
    bool HandTypedLine();

    std::unique_ptr<COutputDoc> m_document;
    QFont m_outputFont;
    bool m_hasOutputFont = false;
    TypedLineHandler m_typedLineHandler;
    int m_writeCount = 0;
    int m_insertCount = 0;
};
