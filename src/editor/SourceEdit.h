#pragma once

#include "documents/EditorsView.h"
#include "documents/FindReplaceClient.h"
#include "documents/SourceDocClient.h"
#include "documents/TemplateTabSettings.h"
#include "editor/CodeRules.h"
#include "editor/ColumnGuides.h"
#include "editor/EditCaret.h"
#include "editor/EditorNotices.h"
#include "editor/MouseTrack.h"
#include "editor/PreviewPage.h"
#include "editor/ViewGeometry.h"
#include "editor/ViewPainter.h"
#include "editor/ViewSelection.h"

#include <memory>
#include <optional>
#include <vector>

class CBracketSearch;
class CLineIndex;
class CLineText;
class CSourceDoc;
class CTextLine;
class CTextModel;
class CTextMetrics;
class CTextSearch;
struct CFindState;
struct CKeyState;
struct CTypingState;
namespace platform {
class MessageTarget;
class TargetHandle;
}

// Where a view stands after its caret moved: where it was, or scrolled to show the caret.
enum class CaretScroll { Keep, IntoView };

// The source editor view: one window onto a CSourceDoc, painting the rows of
// the document's fold index straight from the line store, with the caret, the
// selection, scrolling and the margin (line numbers, fold boxes, markers).
// Every language editor derives from it. Selection, caret and scroll position
// are rows (CRowPos). The view changes no text itself: edits are the
// document's, run for the view in a CEditScope. What is not a widget's job
// has a class of its own over the view: keys (CEditorKeys), typing
// (CEditorTyping), the mouse (CEditorMouse), undo, drag and drop, the mouse's
// scripts, the commands and the requests. Created by class name through the
// document templates, owned by its frame; UI thread only.
class CSourceEdit : public CEditorsView, public CSourceDocClient, public CFindReplaceClient {
    Q_OBJECT

public:
    static const platform::RuntimeClass classCSourceEdit;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCSourceEdit; }

    CSourceEdit();
    ~CSourceEdit() override;

    // Every source editor window's view, in creation order; AllViews also
    // those embedded in panels (an output tab's).
    static const std::vector<CSourceEdit*>& AllEditors();
    static const std::vector<CSourceEdit*>& AllViews();
    // The editor font or the palette changed: every view measures and lays out again.
    static void UpdateAllFonts();
    // ---- the document, and its rows and lines through its index ----
    CSourceDoc* Document() const;
    // The text the view shows; null while the view has no document.
    CTextModel* TextModel() const;
    CLineIndex* Index() const;
    CTextLine* GetVisibleLine(int row, bool fallback = false) const;
    CTextLine* GetLine(int line, bool fallback = false) const;
    int LineToRow(int line) const;
    int RowToLine(int row) const;
    // Unfolds every folded ancestor of the line; its row, -1 when it does not exist.
    int RevealLineRow(int line);
    int LastRow() const;
    int LastLine() const;
    // The columns the view may scroll to: the widest line, or farther where a position needed it.
    int ScrollableColumns() const;
    CLineText RowText(int row) const;
    // ---- life, settings and layout (SourceEdit.cpp, SourceEditLayout.cpp) ----
    void ConfigureFromTemplate() override;
    void OnInitialUpdate() override;
    void UpdateFont() override;
    // The kind's tab and indent settings, its indent mode among them.
    void CopyLanguageSettings();
    // A new pane of a split window: the reference view's settings, its scroll position continued.
    void StartAsPane(const CEditorsView& reference, bool belowReference, bool besideReference) override;
    void BecomeFirstPane(const CEditorsView* removed) override;
    virtual void RecalcLayout();
    // True when the margin width changed.
    virtual bool UpdateLineNumberMargin();
    virtual void RelayoutView();
    // The column ruler as "Show Ruler" says, with the view's font (ColumnGuides.h).
    virtual void UpdateRulerBars();
    // ---- preview and derived-file pages (PreviewPage.h) ----
    void SetPreviewSettings(const QString& previewText, const QString& scriptPath, bool editingAllowed,
        CEditorsDoc* linked, const QString& derivedExtension) override;
    void UpdatePreview() override { m_preview.Update(); }
    bool SaveDerivedFile() override
    {
        m_preview.SaveDerivedFile();
        return true; // the derived file is a document of its own, with its own question
    }
    const QString& PreviewText() const noexcept { return m_preview.Text(); }
    void SetMarginShown(bool shown);
    // The width of the blank band left of the text while the margin is off.
    virtual int BlankMarginWidth() const { return 0; }
    virtual bool IsOutputView() const { return false; }
    // The font the view measures and paints with: the editor font.
    virtual QFont ViewFont() const;
    // The text was read again: undo forgotten, selection and scroll kept inside it.
    void ClearUndo();
    void SetForceFocusLook(bool on);
    // Scrolls to the row and column and selects, as a stored view state says
    // (ViewState.h): what lies outside the text is brought inside.
    void RestorePosition(int firstRow, int firstColumn, CRowPos selStart, CRowPos selEnd);
    // ---- geometry and tab settings ----
    const CViewGeometry& Geometry() const noexcept { return m_geometry; }
    const CTextMetrics& Metrics() const { return *m_metrics; }
    int TabWidth() const override { return m_tabs.tabWidth; }
    // Tab and indent widths in columns (the language's or a script's).
    void SetTabWidths(int tabWidth, int indentWidth);
    void SetIndentWithSpaces(bool on) noexcept { m_tabs.spacesForIndent = on ? 1 : 0; }
    int AutoIndentOption() const noexcept { return m_tabs.autoIndentOption; }
    void SetAutoIndentOption(int option) noexcept { m_tabs.autoIndentOption = option; }
    // The view's tab and indent settings as the text edits and scanners read them.
    CTabSettings TabSettings() const;
    // ---- positions, pixels and the caret (SourceEditCaret.cpp) ----
    QPoint RowOrigin(int row) const;
    // The client point of a position; a missing row is replaced by the last
    // row and a character past the line end by the end.
    QPoint RowCharToPoint(CRowPos& pos) const;
    QPoint RowCharToPoint(const CRowPos& pos) const;
    CRowPos PointToRowChar(QPoint point) const;
    // Makes the caret at the selection start, shown (painting leaves it out while text is selected).
    void CreateCaretAtSelection();
    void UpdateCaretPos();
    void SetCaret(int row, int character, CaretScroll scroll);
    void SetCaretLine(int line, int character, CaretScroll scroll);
    virtual void NotifyCaretMoved(bool force);
    const CEditCaret& Caret() const noexcept { return m_caret; }
    // Hidden while an edit runs, shown again after.
    CEditCaret& Caret() noexcept { return m_caret; }
    // Whether the caret's bar is drawn now: shown, nothing selected, not auto-scrolling.
    bool IsCaretDrawn() const noexcept;
    // ---- scrolling (SourceEditScroll.cpp) ----
    void ScrollBy(int rows, int columns);
    void ScrollTo(int firstRow, int firstColumn);
    virtual void EnsurePosVisible(CRowPos pos);
    virtual void EnsurePointVisible(CRowPos pos);
    virtual void EnsureLineVisible(CTextPos pos);
    // ---- selection (SourceEditSelection.cpp) ----
    const CViewSelection& Selection() const noexcept { return m_sel; }
    CRowPos SelStart() const noexcept { return m_sel.start; }
    CRowPos SelEnd() const noexcept { return m_sel.end; }
    bool HasSelection() const noexcept { return !m_sel.IsEmpty(); }
    void SetEndMoving(bool on) noexcept { m_sel.endIsMoving = on; }
    bool ValidateSelection();
    CTextLine* ClampRowPos(CRowPos& pos) const;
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
    // Repaints the selection's rows, as its look changed.
    void RepaintSelection();
    // Hiding answers whether the selection was hidden already.
    bool HideSelection();
    void ShowSelection();
    // The selected text (line breaks as "\n").
    QString SelectedText() const;
    // Records the selection moves collected under "Include selections in undo" as one undo step.
    void CommitSelectionUndo();
    // ---- the helpers' state and the rules they read ----
    // The searches of the document's text (words as WordRules.h reads them).
    CTextSearch Search() const;
    // The bracket searches of the view's language over its document.
    virtual std::unique_ptr<CBracketSearch> BracketSearch() const;
    const CCodeRules& CodeRules() const noexcept { return m_code; }
    void OnFindReplaceMessage(CEditorsFindReplaceDialog& dialog) override;
    CFindState& FindState() noexcept { return *m_findState; }
    CTypingState& TypingState() noexcept { return *m_typing; }
    CKeyState& KeyState() noexcept { return *m_keys; }
    CMouseTrack& MouseTrack() noexcept { return m_mouse; }
    // Where a drop would insert while text is dragged over the view.
    std::optional<CRowPos> DropCaret() const noexcept { return m_mouse.dropCaret; }
    // True (after telling the user, EditorNotices.h) when the document may not be edited.
    bool RefuseEdit();
    bool RefuseKey();
    // ---- folding (SourceEditFolding.cpp, RowFolding.h) ----
    void ExpandFold(int line) override;
    // A click in the margin on a row; true when it folded, unfolded or opened something.
    virtual bool MarginClick(int row, int x);
    // ---- painting and rescanning (SourceEditPaint.cpp, SourceEditRescan.cpp) ----
    bool HasFocusLook() const;
    void InvalidateRowMargin(int row);
    void InvalidateRows(int firstRow, int lastRow);
    void InvalidateLine(const CTextLine* line, bool withMargin);
    // Rescans a line whose colours are out of date; the language editors do it.
    virtual void RecolorLine(CTextLine& line, int offset);
    // The region of the last paint, for whoever checks what was redrawn.
    const QRegion& LastPaintRegion() const noexcept { return m_paint.lastRegion; }
    void InvalidateRowsOfLines(int firstLine, int lastLine);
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
    // ---- requests and commands (EditorRequests.h, EditorCommands.h) ----
    // Other windows and script threads reach the view through its message target.
    platform::TargetHandle MessageHandle() const;
    // The language editors bind a keyword to a colour class.
    virtual void BindKeyword(const QString& word, const QString& className);
    // The HTML editors make folds for a page's elements.
    virtual bool OutlinesHtml() const { return false; }
    bool OnCommand(int id) override;
    std::optional<CCommandState> UpdateCommand(int id) override;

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

    bool IsConfigured() const noexcept { return m_configured; }
    void SetConfigured() noexcept { m_configured = true; }
    // A view embedded in a panel is no editor window: scripts' editor lists leave it out.
    void LeaveEditorList();
    CCodeRules m_code;

private:
    friend class CEditorMouse;
    void InvalidateRange(CRowPos from, CRowPos to);
    void UpdateCurrentLineRow();
    void UpdateScrollBars();
    void SyncScrollBars();
    // Someone else changed the document: redraw, keep the first line.
    void FollowOtherEdit();
    void RestoreSelectionLines(CTextPos start, CTextPos end, bool selected);
    // Whether Ctrl+Space with these modifiers runs a smart key of the view's kind.
    bool CtrlSpaceIsSmartKey(Qt::KeyboardModifiers modifiers) const;

    CEditRefusal m_refusal;
    std::unique_ptr<CTypingState> m_typing;
    std::unique_ptr<CKeyState> m_keys;
    std::unique_ptr<platform::MessageTarget> m_messageTarget;
    CViewSelection m_sel;
    CEditCaret m_caret;
    bool m_caretShown = false;
    bool m_forceFocusLook = false;
    CViewGeometry m_geometry;
    std::unique_ptr<CTextMetrics> m_metrics;
    CTemplateTabSettings m_tabs; // the nine "TabInfo" values, the tab width at least 1
    bool m_configured = false;
    CMouseTrack m_mouse;
    std::unique_ptr<CFindState> m_findState;
    CPaintPass m_paint;
    QString m_splitMarkerName; // pins this view's first line while other views change the document
    CTextRange m_selectionAcrossReshape; // the selection's lines while the document reshapes folds
    CColumnGuides m_guides { *this, m_geometry };
    CPreviewPage m_preview { *this };
};
