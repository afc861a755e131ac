#pragma once

#include "documents/EditorMultiDocTemplate.h"
#include "documents/EditorsView.h"
#include "documents/FindReplaceDialog.h"
#include "documents/SourceDocClient.h"
#include "editor/CodeRules.h"
#include "editor/EditCaret.h"
#include "editor/MouseTrack.h"
#include "editor/RowPos.h"
#include "editor/TextMetrics.h"
#include "editor/TextSearch.h"
#include "platform/MessageHub.h"
#include "text/DelimiterSearch.h"
#include "text/SearchMatcher.h"
#include "text/TextPos.h"

#include <QPointer>
#include <QRect>
#include <QRegion>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CBracketSearch;
class CLineFoldStream;
struct CViewState;
struct CFindState;
struct CTypingState;
class CLineIndex;
class CLineMarker;
class CLinesPromotedList;
class CSelectUndo;
class CSourceDoc;
class CSyntaxTag;
class CTextLine;
class CUndoHistory;
class CUndoRecord;
class QLabel;
class QMenu;
class QMimeData;
namespace platform {
class Archive;
class MessageTarget;
}

// Where a view stands after its caret moved: where it was, or scrolled so
// that the caret shows.
enum class CaretScroll { Keep, IntoView };

// The source editor view: one window onto a CSourceDoc, painting the rows of
// the document's fold index straight from the line store (text, colour runs,
// markers; nothing is copied), with the caret, the selection, the mouse,
// scrolling, the margin with line numbers, fold boxes and marker pictures,
// and the view state. Every language editor derives from it. Selection, caret
// and scroll position are rows (CRowPos); the document's lines are reached
// through its CLineIndex. The work is split by job: life and settings here
// (SourceEdit.cpp), layout, painting, caret, scrolling, mouse, keys,
// selection, words, folding and view state in files of their own. Created
// by class name through the document templates, owned by its frame; UI
// thread only.
class CSourceEdit : public CEditorsView, public CSourceDocClient, public CFindReplaceClient {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCSourceEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCSourceEdit; }

    // The margin: the fold column and the pictures take this much before the
    // line numbers; folds toggle from clicks at x up to FoldColumnRight.
    static constexpr int MarginGlyphWidth = 22;
    static constexpr int FoldColumnRight = 13;
    static constexpr int TopMargin = 2;

    CSourceEdit();
    ~CSourceEdit() override;

    // The view that last got the focus or a click; null when it went.
    static CSourceEdit* CurrentEditor();
    // Every source editor view, in creation order.
    static const std::vector<CSourceEdit*>& AllEditors();
    // The editor font or the palette changed: every view measures and lays out again.
    static void UpdateAllFonts();

    CSourceDoc* Document() const;
    CLineIndex* Index() const;

    // ---- line access (rows and lines through the document's index) ----
    CTextLine* GetVisibleLine(int row, bool fallback = false) const;
    CTextLine* GetLine(int line, bool fallback = false) const;
    int LineToRow(int line) const;
    int RowToLine(int row) const;
    // Unfolds every folded ancestor of the line; its row, -1 when it does not exist.
    int RevealLineRow(int line);
    int LastRow() const;
    int LastLine() const;
    int WidestLine() const;
    // The columns the view may scroll to: the widest line, or farther where a position needed it.
    int ScrollableColumns() const { return std::max(WidestLine(), m_columnReach); }
    CLineText RowText(int row) const;

    // ---- life, settings and layout (SourceEdit.cpp, SourceEditLayout.cpp) ----
    void ConfigureFromTemplate() override;
    void OnInitialUpdate() override;
    void UpdateFont() override;
    void CopyLanguageSettings();
    void CopySettingsFrom(const CSourceEdit& other);
    // A new pane of a split window: takes the settings of the view it was
    // split from and continues its scroll position.
    void StartAsPane(const CEditorsView& reference, bool belowReference, bool besideReference) override;
    void BecomeFirstPane(const CEditorsView* removed) override;
    virtual void RecalcLayout();
    // True when the margin width changed.
    virtual bool UpdateLineNumberMargin();
    virtual void RelayoutView();
    virtual void PositionOverlay();
    virtual bool WantsOverlay() const { return true; }
    void SetMarginShown(bool shown);
    bool IsMarginShown() const noexcept { return m_marginShown; }
    virtual bool IsOutputView() const { return false; }
    // The text was read again: undo forgotten, selection and scroll kept inside it.
    void ClearUndo();
    void SetForceFocusLook(bool on);

    // ---- geometry ----
    int LineHeight() const noexcept { return m_lineHeight; }
    int CharWidth() const noexcept { return m_charWidth; }
    int MarginWidth() const noexcept { return m_marginWidth; }
    int PageRows() const noexcept { return m_pageRows; }
    int FirstRow() const noexcept { return m_firstRow; }
    int FirstColumn() const noexcept { return m_firstColumn; }
    int LineNumberCells() const noexcept { return m_lineNumberCells; }
    QRect TextRect() const noexcept { return m_textRect; }
    int TabWidth() const override { return m_tabs.tabWidth; }
    // Tab and indent widths in columns (the language's or a script's).
    void SetTabWidths(int tabWidth, int indentWidth);
    int TabPixels() const noexcept { return m_tabPixels; }
    const CTextMetrics& Metrics() const { return *m_metrics; }

    // ---- positions and pixels (SourceEditCaret.cpp) ----
    QPoint RowOrigin(int row) const;
    // The client point of a position; a missing row is replaced by the last
    // row and a character past the line end by the end.
    QPoint RowCharToPoint(CRowPos& pos) const;
    QPoint RowCharToPoint(const CRowPos& pos) const;
    CRowPos PointToRowChar(QPoint point) const;
    int CharToColumn(const CTextLine* line, int count) const;
    int ColumnToChar(const CTextLine* line, int column) const;

    // ---- caret (SourceEditCaret.cpp) ----
    void ShowEditCaret(bool on);
    // Makes the caret at the selection start, shown (painting leaves it out while text is selected).
    void CreateCaretAtSelection();
    void RecreateCaret();
    void UpdateCaretPos();
    void HideEditCaret(bool validate);
    void ShowEditCaretAgain(bool validate);
    void SetCaret(int row, int character, CaretScroll scroll);
    void SetCaretLine(int line, int character, CaretScroll scroll);
    virtual void NotifyCaretMoved(bool force);
    const CEditCaret& Caret() const noexcept { return m_caret; }
    // Whether the caret's bar is drawn now: shown, nothing selected, not auto-scrolling.
    bool IsCaretDrawn() const noexcept
    {
        return m_caret.IsDrawn() && !HasSelection() && !m_mouse.autoScrolling;
    }

    // ---- scrolling (SourceEditScroll.cpp) ----
    void ScrollBy(int rows, int columns, bool update);
    void ScrollTo(int firstRow, int firstColumn);
    void ScrollRowsKeepCaret(int rows);
    virtual void EnsurePosVisible(CRowPos pos);
    virtual void EnsurePointVisible(CRowPos pos);
    virtual void EnsureLineVisible(CTextPos pos);
    virtual void ScrollLineIntoViewIfShown(int line);
    bool IsAutoScrolling() const noexcept { return m_mouse.autoScrolling; }
    bool EndAutoScroll();

    // ---- selection (SourceEditSelection.cpp) ----
    CRowPos SelStart() const noexcept { return m_selStart; }
    CRowPos SelEnd() const noexcept { return m_selEnd; }
    bool HasSelection() const noexcept { return m_selStart != m_selEnd; }
    bool IsEndMoving() const noexcept { return m_endIsMoving; }
    void SetEndMoving(bool on) noexcept { m_endIsMoving = on; }
    int LineSelectAnchor() const noexcept { return m_lineSelectAnchor; }
    bool ValidateSelection();
    CTextLine* ClampRowPos(CRowPos& pos) const;
    CTextLine* ClampLinePos(CTextPos& pos) const;
    void SetSelectionRows(CRowPos from, CRowPos to);
    void SetSelectionLines(CTextPos from, CTextPos to);
    void SelectLine(int oneBasedLine) override;
    void SelectLineColumns(int line1, int column1, int line2, int column2) override;
    void SelectRange(const CTextPos& from, const CTextPos& to) override;
    void ScrollLineIntoView(int line) override;
    void ClearSelection();
    void MoveSelectionEnd(CRowPos pos);
    void ExtendSelection(CRowPos pos);
    CTextPos GetSelStartLinePos() const;
    CTextPos GetSelEndLinePos() const;
    void SetSelStartFromLine(CTextPos pos);
    void SetSelEndFromLine(CTextPos pos);
    void ShowSelectionHighlight();
    void HideSelectionHighlight();
    bool HideSelection(bool validate);
    void ShowSelection(bool validate);
    bool IsSelectionHidden() const noexcept { return m_selectionHidden; }
    void PaintRange(CRowPos from, CRowPos to);
    bool IsRowOnScreen(int row) const noexcept { return m_firstRow <= row && row <= m_firstRow + m_pageRows; }
    QPoint GetCaretScreenPos() const;
    // The selected text (line breaks as "\n").
    QString SelectedText() const;

    // ---- words (SourceEditWords.cpp) ----
    virtual bool IsWordDelimiter(char16_t c) const;
    virtual bool IsDelimiterAt(const CTextLine* line, int index, char16_t c) const;
    bool IsDelimiterInLine(const CTextLine* line, int index) const;
    virtual CRowPos NextWordPos(CRowPos pos, bool toStart) const;
    virtual CRowPos PrevWordPos(CRowPos pos) const;
    bool IsWholeWordMatch(int matchStart, int lineLength, QStringView lineText, int matchEnd) const;
    virtual bool IsBracketChar(char16_t c) const;

    // ---- searching the document ----
    // The searches of the document's text with this view's word rules.
    CTextSearch Search() const;

    // ---- find and replace (EditorFindCommands.h) ----
    void OnFindReplaceMessage(CEditorsFindReplaceDialog& dialog) override;
    CFindState& FindState() noexcept { return *m_findState; }

    // ---- brackets (BracketSearch.h, EditorDelimiterCommands.h) ----
    // The bracket searches of the view's language over its document.
    virtual std::unique_ptr<CBracketSearch> BracketSearch() const;
    const CCodeRules& CodeRules() const noexcept { return m_code; }

    // ---- indentation rules (SourceEditIndent.cpp) ----
    // The level the view's own delimiter sets give a line.
    virtual int GetBraceIndentLevel(int lineNumber, int character, const CTextLine* line) const;

    // Automatic indentation off, or back to the kind's own mode.
    void OnAutoIndent();

    // ---- context menu and mouse scripts (SourceEditContextMenu.cpp) ----
    // A keyboard request has no point: the menu opens at the selection end.
    void OnContextMenu(std::optional<QPoint> screenPoint);
    void RunDoubleClickScript();
    void RunSelectionChangeScript();
    void RunMouseMoveScript();
    void SetMouseMoveScript(const QString& path) { m_mouseMoveScript = path; }

    // ---- folding (SourceEditFolding.cpp) ----
    // The document folds or unfolds the row for this view.
    int CollapseRow(int row);
    int ExpandFoldRow(int row);
    void ExpandFold(int line) override;
    // A click in the margin on a row; true when it folded, unfolded or opened something.
    virtual bool MarginClick(int row, int x);

    // ---- painting (SourceEditPaint.cpp) ----
    bool HasFocusLook() const;
    void InvalidateRowMargin(int row);
    void InvalidateRows(int firstRow, int lastRow);
    void InvalidateLine(const CTextLine* line, bool withMargin);
    // Rescans a line whose colours are out of date; the language editors do it.
    virtual void RecolorLine(CTextLine& line, int offset);
    // The region of the last paint, for whoever checks what was redrawn.
    const QRegion& LastPaintRegion() const noexcept { return m_lastPaintRegion; }

    // ---- view state (SourceEditViewState.cpp) ----
    CViewState GetViewState() const;
    void SetViewState(const CViewState& state, bool maximizeFrame);
    void SaveViewState(platform::Archive& archive) const;
    void LoadViewState(platform::Archive& archive, bool maximizeFrame = false);
    QByteArray GetViewPlacement() const;
    bool SetViewPlacement(QByteArrayView record);

    // The view's tab and indent settings as the text edits and scanners read them.
    CTabSettings TabSettings() const;

    // ---- CSourceDocClient (SourceEditDocument.cpp) ----
    void DocumentDidChangeLines(int firstLine, int lastLine) override;
    void DocumentDidRecolorLines(int firstLine, int lastLine) override;
    void DocumentDidInsertLines(const CLinesChange& change) override;
    void DocumentDidRemoveLines(const CLinesChange& change) override;
    void DocumentDidCollapseRow(int row, int hiddenRows) override;
    void DocumentDidExpandRow(int row, int shownRows) override;
    void DocumentWillReshapeFolds() override;
    void DocumentDidReshapeFolds(int row) override;
    CTabSettings EditTabSettings() const override;
    void DocumentDidRefuseEdit() override;
    CTextRange EditSelection() const override;
    void DocumentDidHintSelection(CTextRange selection, CaretHint hint) override;

    // ---- CDocumentView ----
    bool IsSourceEditor() const override { return true; }
    void DocumentDidReload() override;
    void DocumentNeedsLayout() override;
    void CaretDidMove() override { NotifyCaretMoved(true); }
    void LinesNeedRepaint(int firstLine, int lastLine) override;

    // ---- tab settings and the view's side of editing (SourceEditText.cpp) ----
    int AutoIndentOption() const noexcept { return m_tabs.autoIndentOption; }
    void SetAutoIndentOption(int option) noexcept { m_tabs.autoIndentOption = option; }
    int IndentWidth() const noexcept { return m_tabs.indentWidth; }
    bool IndentWithSpaces() const noexcept { return m_tabs.spacesForIndent != 0; }
    void SetIndentWithSpaces(bool on) noexcept { m_tabs.spacesForIndent = on ? 1 : 0; }
    bool TabsAsSpaces() const noexcept { return m_tabs.spacesForTab != 0; }
    // The caret at the position, on the nearest shown row when its line is hidden.
    void PlaceCaretAfter(CTextPos end);
    // True (after the refusal message) when the document may not be edited.
    bool RefuseEdit();
    // The same for a key: the message comes in a box, the notice only once.
    bool RefuseKey();
    // What the user is told when an edit meets a document not enabled for editing.
    static const QString& EditingDisabledText();
    int RefusalCount() const noexcept { return m_refusalCount; }
    bool IsLinePending(int lineNumber) const;

    // ---- undo, redo and repeat (SourceEditUndo.cpp) ----
    // While it lives the document edits for this view: the caret is hidden,
    // the selection is checked against the text before and after, and the
    // edits' caret hints come here.
    class CEditScope {
    public:
        explicit CEditScope(CSourceEdit& view);
        ~CEditScope();
        CEditScope(const CEditScope&) = delete;
        CEditScope& operator=(const CEditScope&) = delete;

    private:
        CSourceEdit& m_view;
        CSourceDoc* m_document;
        CSourceDocClient* m_previous = nullptr;
    };
    // The document's history.
    CUndoHistory& History();
    // The only way onto the undo stack; answers the pushed record (the history owns it).
    CUndoRecord* PushUndo(std::unique_ptr<CUndoRecord> record, bool clearRedo = true);
    // Pushes the record, then performs it for this view.
    bool PushAndDo(std::unique_ptr<CUndoRecord> record);
    // Performs a record for this view without pushing it.
    bool DoRecord(CUndoRecord& record);
    // Whether the record on top repeats at this view's caret.
    bool CanRepeat();
    void OnEditUndo();
    void OnEditRedo();
    void OnEditRepeat();
    void CommitSelectionUndo();
    // Forgets the group of the script calls when none is in progress.
    void CloseUndoGroup();
    // Folding and unfolding from the margin, as undo steps.
    void FoldRowUndoable(int row);

    // ---- drag and drop (SourceEditDrop.cpp) ----
    // Where a drop would insert while text is dragged over the view.
    std::optional<CRowPos> DropCaret() const noexcept { return m_mouse.dropCaret; }
    // A drag of the selection, pressed at `pressed`, begins and ends as the
    // drag loop answers: a move onto this view moves the text as one step,
    // a move elsewhere deletes it, a copy changes nothing here.
    void BeginDrag(CRowPos pressed);
    void FinishDrag(Qt::DropAction action);

    // ---- typing (EditorTyping.h) ----
    CTypingState& TypingState() noexcept { return *m_typing; }
    // Puts a typed character in the line at the position, the caret after it.
    void InsertTypedChar(CRowPos pos, QStringView character);
    // The named preference that turns on entering characters with Alt and the numeric keypad.
    static QString KeypadEntryPreference();
    // Runs the key as if pressed (WM_IDE_RUN_KEY_BINDING); false when nothing handled it.
    bool RunKeyBinding(int virtualKey, bool shift, bool ctrl);

    // ---- rescanning (SourceEditRescan.cpp) ----
    void WidenScanRangeAndRepaint(int firstLine, int lastLine);
    void InvalidateRowsOfLines(int firstLine, int lastLine);
    CSyntaxTag* GetFirstTag() const;

    // ---- requests (EditorRequests.h) ----
    // Other windows and script threads reach the view through its message
    // target; OnEditorMessage answers a numbered request here.
    platform::TargetHandle MessageHandle() const;
    platform::MessageResult OnEditorMessage(platform::MessageId id, platform::WParam wParam,
        platform::LParam lParam, platform::RecordPtr record = nullptr);
    // The language editors bind a keyword to a colour class.
    virtual void BindKeyword(const QString& word, const QString& className);
    // The HTML editors make folds for a page's elements.
    virtual bool OutlinesHtml() const { return false; }

    // ---- commands ----
    bool OnCommand(int id) override;
    std::optional<CCommandState> UpdateCommand(int id) override;
    void OnGotoLine();
    void OnNewWindow();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // ---- keys (SourceEditKeys.cpp): moving the caret and the selection ----
    // True when the key was handled; editing keys come from the language
    // editors and the typing layer over this one.
    virtual bool HandleEditKey(int key, bool shift, bool ctrl);
    bool HandlePlainKey(int key);
    bool HandleShiftKey(int key);
    bool HandleCtrlKey(int key);
    bool HandleCtrlShiftKey(int key);

private:
    struct PaintState;
    // ---- painting passes ----
    void PaintMargin(QPainter& painter, const QRect& update);
    void PaintLineNumbers(QPainter& painter, int lastRow);
    void PaintTextRows(QPainter& painter, const QRegion& update);
    void PaintRow(QPainter& painter, int row, int y, CTextLine& line, PaintState& state);
    void DrawSelectionOutline(QPainter& painter, int firstRow, int lastRow);
    QRect RowRect(int row) const;
    // ---- selection pieces ----
    void InvalidateRange(CRowPos from, CRowPos to);
    void UpdateCurrentLineRow();
    int SelectionMovingRow() const;
    // ---- layout ----
    void UpdateScrollBars();
    void SyncScrollBars();
    void ScrollPixels(int dx, int dy, const QRect& area);
    // ---- mouse ----
    void ExtendSelectionToPoint(QPoint point);
    void TrackSelectionOutside(QPoint point);
    void StartDrag(CRowPos pressed);
    // A selection made by the mouse is complete: a one-row selection becomes
    // the find text, then the kind's script runs.
    void SelectionDidEnd(void (CSourceEdit::*script)());
    // ---- drop target (SourceEditDrop.cpp) ----
    Qt::DropAction DropActionFor(const QDropEvent& event) const;
    bool IsInsideOwnDrag(CRowPos pos) const;
    void SetDropCaret(std::optional<CRowPos> pos);
    QRect DropCaretRect() const;
    void StartAutoScroll(QPoint point);
    void AutoScrollStep();
    void UpdateMouseCursor(QPoint point);
    void BecomeCurrentEditor();
    void SelectWholeRow(int row);
    void ShowContextMenu(QMenu& menu, QPoint screen);
    // ---- keys ----
    int WantedColumn();
    int CharNearColumn(int row, int column) const;
    void MoveMovingEnd(CRowPos pos);
    int FirstNonBlank(int row) const;
    // What every handled key does after its table: the macro line, the find
    // text, the caret notice.
    void AfterEditKey(int key, bool shift, bool ctrl);
    bool HandleDeleteKey();
    bool HandleInsertKey();
    bool DeleteToWordBoundary(bool forward);
    void OpenContextMenuAtCaret();
    bool HandleKeypadEntry(QKeyEvent* event);
    void FinishKeypadEntry();
    void ShowKeyNotice(const QString& notice, const QString& message);
    bool HandleEditChord(int key, Qt::KeyboardModifiers modifiers);
    // ---- following the document ----
    // The document edits for this view now.
    bool IsEditedFor() const;
    void InvalidateFromRowDown(int row);
    // A fold changed the rows from `row` down: lay out and repaint.
    void FoldDidChange(int row);
    // Someone else changed the document: redraw, keep the first line.
    void FollowOtherEdit();
    void RestoreSelectionLines(CTextPos start, CTextPos end, bool selected);
    void NoticeRefusal();
    // ---- rescanning ----
    void ConfigureColoring();

    // ---- editing state ----
    std::unique_ptr<CSelectUndo>
        m_pendingSelect; // collects selection moves while "Include selections in undo" is on
    int m_refusalCount = 0;
    std::unique_ptr<CTypingState> m_typing;
    bool m_painting = false;
    int m_paintBottom = 0; // bottom of the region being painted while painting
    // Alt and the numeric keypad: the digits entered while Alt is held.
    struct CKeypadEntry {
        bool active = false;
        int base = 10;
        int count = 0;
        std::array<quint8, 10> digits {};
    };
    CKeypadEntry m_keypad;
    std::unique_ptr<platform::MessageTarget> m_messageTarget;

    // ---- selection and caret (rows) ----
    CRowPos m_selStart; // never after m_selEnd; the caret stands here when both are equal
    CRowPos m_selEnd;
    bool m_endIsMoving = true; // true: mouse drags and Shift keys move m_selEnd
    int m_lineSelectAnchor = -1; // row where a margin whole-row selection began
    int m_currentLineRow = 0; // row last painted with the current-line background
    CEditCaret m_caret;
    bool m_caretShown = false;
    bool m_forceFocusLook = false;
    bool m_selectionHidden = false;
    int m_wantedColumn = -1; // display column kept across vertical moves

    // ---- scroll position and geometry ----
    int m_firstRow = 0;
    int m_firstColumn = 0;
    int m_pageRows = 0; // whole rows that fit in the text area
    int m_marginWidth = MarginGlyphWidth;
    bool m_marginShown = true;
    int m_lineNumberCells = 3; // digits of the line count plus the colon, at least 3
    int m_topMargin = TopMargin;
    int m_lineHeight = 16;
    int m_charWidth = 8;
    int m_lineSpacing = 0;
    QRect m_textRect; // left at the margin's width, top at m_topMargin
    int m_textOriginX = MarginGlyphWidth; // x of column 0
    int m_tabPixels = 32;
    std::unique_ptr<CTextMetrics> m_metrics;
    bool m_syncingBars = false; // the scroll bars are being set from the view
    int m_wheelRemainder = 0; // wheel steps too small for a row, kept for the next ones
    // Columns a position was brought into view at beyond the widest line's
    // character count (tabs and wide characters take more than one column).
    int m_columnReach = 0;

    // ---- language and tab settings ----
    CTemplateTabSettings m_tabs; // the nine "TabInfo" values, the tab width at least 1
    bool m_configured = false;

protected:
    CCodeRules m_code;
    bool IsConfigured() const noexcept { return m_configured; }
    void SetConfigured() noexcept { m_configured = true; }

private:
    CMouseTrack m_mouse;

    // ---- find, completion and scripts ----
    std::unique_ptr<CFindState> m_findState;
    QString m_mouseMoveScript;

    // ---- painting ----
    QRegion m_lastPaintRegion;
    QString m_splitMarkerName; // pins this view's first line while other views change the document
    CTextRange m_selectionAcrossReshape; // the selection's lines while the document reshapes folds
    QPointer<QLabel> m_overlay;
};
