#pragma once

#include "documents/EditorMultiDocTemplate.h"
#include "documents/EditorsView.h"
#include "documents/FindReplaceDialog.h"
#include "documents/SourceDocClient.h"
#include "editor/CodeRules.h"
#include "editor/EditCaret.h"
#include "editor/EditorNotices.h"
#include "editor/LineText.h"
#include "editor/MouseTrack.h"
#include "editor/RowPos.h"
#include "editor/ViewGeometry.h"
#include "editor/ViewPainter.h"
#include "platform/MessageHub.h"
#include "text/TextPos.h"

#include <QPointer>
#include <QRect>
#include <QRegion>
#include <memory>
#include <optional>
#include <vector>

class CBracketSearch;
struct CViewState;
struct CFindState;
struct CTypingState;
struct CKeyState;
class CLineIndex;
class CSourceDoc;
class CSyntaxTag;
class CTextLine;
class CTextMetrics;
class CTextSearch;
class QLabel;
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
// through its CLineIndex. The view changes no text itself: edits are the
// document's, run for the view in a CEditScope (EditScope.h). What is not a
// widget's job has a class of its own over the view: keys (CEditorKeys),
// typing (CEditorTyping), undo (CEditorUndoCommands), drag and drop
// (CEditorDragDrop), the mouse's scripts and context menu
// (CEditorMouseScripts), the commands and the requests. Created by class
// name through the document templates, owned by its frame; UI thread only.
class CSourceEdit : public CEditorsView, public CSourceDocClient, public CFindReplaceClient {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCSourceEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCSourceEdit; }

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
    int ScrollableColumns() const { return std::max(WidestLine(), m_geometry.columnReach); }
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
    bool IsMarginShown() const noexcept { return m_geometry.marginShown; }
    // The width of the blank band left of the text while the margin is off.
    virtual int BlankMarginWidth() const { return 0; }
    virtual bool IsOutputView() const { return false; }
    // The font the view measures and paints with: the editor font.
    virtual QFont ViewFont() const;
    // The text was read again: undo forgotten, selection and scroll kept inside it.
    void ClearUndo();
    void SetForceFocusLook(bool on);

    // ---- geometry ----
    const CViewGeometry& Geometry() const noexcept { return m_geometry; }
    int LineHeight() const noexcept { return m_geometry.lineHeight; }
    int CharWidth() const noexcept { return m_geometry.charWidth; }
    int MarginWidth() const noexcept { return m_geometry.marginWidth; }
    int PageRows() const noexcept { return m_geometry.pageRows; }
    int FirstRow() const noexcept { return m_geometry.firstRow; }
    int FirstColumn() const noexcept { return m_geometry.firstColumn; }
    int LineNumberCells() const noexcept { return m_geometry.lineNumberCells; }
    QRect TextRect() const noexcept { return m_geometry.textRect; }
    int TabWidth() const override { return m_tabs.tabWidth; }
    // Tab and indent widths in columns (the language's or a script's).
    void SetTabWidths(int tabWidth, int indentWidth);
    int TabPixels() const noexcept { return m_geometry.tabPixels; }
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
    // Makes the caret at the selection start, shown (painting leaves it out while text is selected).
    void CreateCaretAtSelection();
    void RecreateCaret();
    void UpdateCaretPos();
    // Hides the caret while an edit runs, and shows it again after.
    void HideEditCaret();
    void ShowEditCaretAgain();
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
    void ScrollBy(int rows, int columns);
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
    // Hiding answers whether the selection was hidden already.
    bool HideSelection();
    void ShowSelection();
    bool IsSelectionHidden() const noexcept { return m_selectionHidden; }
    void PaintRange(CRowPos from, CRowPos to);
    bool IsRowOnScreen(int row) const noexcept
    {
        return m_geometry.firstRow <= row && row <= m_geometry.firstRow + m_geometry.pageRows;
    }
    QPoint GetCaretScreenPos() const;
    // The selected text (line breaks as "\n").
    QString SelectedText() const;

    // The searches of the document's text (words as WordRules.h reads them).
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

    // The script run as the mouse moves over the text (EditorMouseScripts.h).
    void SetMouseMoveScript(const QString& path) { m_mouse.moveScript = path; }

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
    const QRegion& LastPaintRegion() const noexcept { return m_paint.lastRegion; }

    // Scrolls to the row and column and selects, as a stored view state says
    // (ViewState.h): what lies outside the text is brought inside.
    void RestorePosition(int firstRow, int firstColumn, CRowPos selStart, CRowPos selEnd);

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
    // True (after telling the user, EditorNotices.h) when the document may not be edited.
    bool RefuseEdit();
    bool RefuseKey();

    // Records the selection moves collected while "Include selections in undo"
    // is on as one undo step (SourceEditSelection.cpp).
    void CommitSelectionUndo();

    // ---- drag and drop (EditorDragDrop.h) ----
    // Where a drop would insert while text is dragged over the view.
    std::optional<CRowPos> DropCaret() const noexcept { return m_mouse.dropCaret; }
    CMouseTrack& MouseTrack() noexcept { return m_mouse; }

    // ---- typing (EditorTyping.h) ----
    CTypingState& TypingState() noexcept { return *m_typing; }
    // ---- keys (EditorKeys.h) ----
    CKeyState& KeyState() noexcept { return *m_keys; }

    // ---- rescanning (SourceEditRescan.cpp) ----
    void WidenScanRangeAndRepaint(int firstLine, int lastLine);
    void InvalidateRowsOfLines(int firstLine, int lastLine);
    CSyntaxTag* GetFirstTag() const;

    // ---- requests (EditorRequests.h) ----
    // Other windows and script threads reach the view through its message target.
    platform::TargetHandle MessageHandle() const;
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

private:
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
    // A selection made by the mouse is complete: a one-row selection becomes the find text.
    void SelectionDidEnd();
    void StartAutoScroll(QPoint point);
    void AutoScrollStep();
    void UpdateMouseCursor(QPoint point);
    void BecomeCurrentEditor();
    void SelectWholeRow(int row);
    // ---- keys ----
    // A key pressed with Alt for a character entered with the numeric keypad; true when taken.
    bool OfferKeypadKey(const QKeyEvent& event);
    // ---- following the document ----
    // The document edits for this view now.
    bool IsEditedFor() const;
    void InvalidateFromRowDown(int row);
    // A fold changed the rows from `row` down: lay out and repaint.
    void FoldDidChange(int row);
    // Someone else changed the document: redraw, keep the first line.
    void FollowOtherEdit();
    void RestoreSelectionLines(CTextPos start, CTextPos end, bool selected);
    // ---- rescanning ----
    void ConfigureColoring();

    // ---- editing state ----
    CEditRefusal m_refusal;
    std::unique_ptr<CTypingState> m_typing;
    std::unique_ptr<CKeyState> m_keys;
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

    // ---- scroll position and geometry ----
    CViewGeometry m_geometry;
    std::unique_ptr<CTextMetrics> m_metrics;

    // ---- language and tab settings ----
    CTemplateTabSettings m_tabs; // the nine "TabInfo" values, the tab width at least 1
    bool m_configured = false;

protected:
    CCodeRules m_code;
    bool IsConfigured() const noexcept { return m_configured; }
    void SetConfigured() noexcept { m_configured = true; }
    // A view embedded in a panel is no editor window: scripts' editor lists
    // and the current editor leave it out.
    void LeaveEditorList();

private:
    CMouseTrack m_mouse;

    // ---- find ----
    std::unique_ptr<CFindState> m_findState;

    CPaintPass m_paint;
    QString m_splitMarkerName; // pins this view's first line while other views change the document
    CTextRange m_selectionAcrossReshape; // the selection's lines while the document reshapes folds
    QPointer<QLabel> m_overlay;
};
