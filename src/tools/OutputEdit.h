#pragma once

#include "editor/SourceEdit.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class COutputDoc;
class COutputText;
class QMenu;
class QTimer;
struct CErrorLineTarget;

// The view of an output text (COutputDoc): a source editor view whose text
// grows at the end through AppendText with one of the append modes and
// scrolls into view only when the view was at the bottom, the mode asks for
// it or the "Always Auto Scroll Output" preference is on. The user may read,
// select, copy and type as in any editor; a double click on an error line
// (or next and previous error) shows the file it names. Created by class
// through the output template when an output text opens in an editor window;
// there its commands copy the text to the "Results" tab ("Copy"), collect all
// output sent without a target ("Default", the output copy list) or pass what
// it receives on to the "Results" tab ("Mirror"). The tabs of the output panel
// are COutputEditPanel. UI thread only.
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

    static const platform::RuntimeClass classCOutputEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCOutputEdit; }

    COutputEdit();
    ~COutputEdit() override;

    // The output document shown and its text; null once it went.
    COutputDoc* OutputDocument() const;
    COutputText* OutputText() const;

    // Appends with a mode; false (and nothing written) for an unknown mode.
    // Modes -3 and -4 put the caret after the text when the view has the
    // focus, or always with moveCaret (the default output does so). Text a
    // command wrote comes with the folder it ran in: relative file names in
    // its error lines lead there.
    bool AppendText(const QString& text, int mode, bool moveCaret = false, const QString& commandFolder = {});
    // "File \"<path>\" Line <n>: <text>" with the display form of the path.
    bool AppendFileLine(const QString& path, int line, const QString& text, int mode);
    // Empties the text without an undo record and resets both counts.
    void ClearOutput();
    // Empties the text as one undoable deletion (the Clear output command on
    // the windows of the output copy list) and resets both counts.
    void ClearOutputUndoable();

    int GetWriteCount() const noexcept { return m_writeCount; }
    int GetInsertCount() const noexcept { return m_insertCount; }
    int LineCount() const;
    // The text with LF between lines.
    QString Text() const;
    QString SelectedText() const;
    bool IsScrolledToBottom() const;
    void TakeFocus();

    // The ".output" file of the text (see COutputDoc).
    QString FilePath() const;
    QString Title() const;
    bool IsAutoSaved() const;
    bool SetAutoSaved(bool on);

    bool IsOutputView() const override { return true; }
    bool OnCommand(int id) override;
    std::optional<CCommandState> UpdateCommand(int id) override;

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
    // When the file a line names is shown: at once (a step to the next error,
    // after which the caller goes on with the file in front), or once the
    // mouse or key event that asked is over.
    enum class ShowFile { Now, AfterEvent };
    // Shows the file that a line names (0-based line of this text); false
    // when it names none or no file that can be opened. The click handler
    // script (m_clickHandler) is asked first: when its OnClick answers true,
    // the file and line it filled in decide alone.
    bool ShowReferenceAt(int line, ShowFile when = ShowFile::AfterEvent);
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

    // The commands of an output window (their ids are fixed: menus, tool
    // bars and scripts name them).
    static constexpr int DefaultCommand = 40242;
    static constexpr int CopyToPanelCommand = 40243;
    static constexpr int MirrorCommand = 40244;
    static constexpr int AutoSaveCommand = 40358;
    static constexpr int ContextHelpCommand = 40180;

protected:
    bool event(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The commands of the output submenu of the context menu.
    virtual void AddOutputCommands(QMenu& menu);
    // The context menu's Clear: an editor window's text is the user's and
    // comes back with Undo.
    virtual void ClearByUser() { ClearOutputUndoable(); }
    void AddCommandAction(QMenu& menu, const QString& text, int id, bool toggle = false);

private:
    // Marks a line and shows the file at a 1-based line.
    void ShowFilePosition(int line, const CErrorLineTarget& target, ShowFile when);
    // Selects a whole line (0-based), leaving the view where it is.
    void MarkLine(int line);
    // A line that next or previous error reached, near an edge or outside the
    // view, becomes the third row from the top, column 0 in view.
    void BringErrorLineIntoView(int line);
    QString LineText(int line) const;
    // Enter: the output template's onProcessLine.script, then the session
    // reading from this text; true when one of them took the key.
    bool HandEnter();
    bool HandTypedLine();
    // The selection, or the whole text, replaces the "Results" tab's text.
    void CopyToPanel();
    // Runs the Tools folder's help script for the selection; false without one.
    bool RunContextHelp();

    // Output that comes faster than a screen frame is drawn once a frame.
    void DrawOncePerFrame();

    TypedLineHandler m_typedLineHandler;
    int m_writeCount = 0;
    int m_insertCount = 0;
    QTimer* m_frame = nullptr; // runs while a frame's drawing is held back
};
