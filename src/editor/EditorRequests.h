#pragma once

#include "editor/EditScope.h"
#include "editor/EditorRequestRecords.h"
#include "editor/SourceEdit.h"
#include "platform/MessageHub.h"

#include <QPoint>
#include <QString>
#include <memory>

class CLineFoldStream;
class CUndoRecord;
namespace platform {
class Archive;
class Dispatch;
class Variant;
}

// What WM_IDE_APPEND_TEXT does before it appends (its wParam).
enum class AppendMode : int {
    Append = 0,
    ReplaceAll = 1, // the text is read again from nothing: undo is forgotten
    SaveFirst = 2, // the document is saved before the text goes on
};

// The modifiers of WM_IDE_RUN_KEY_BINDING: Shift in the low half of lParam,
// Ctrl in the high half.
struct CKeyBindingModifiers {
    bool shift = false;
    bool ctrl = false;
    static CKeyBindingModifiers FromMessageParam(std::intptr_t value)
    {
        return { (value & 0xFFFF) != 0, ((value >> 16) & 0xFFFF) != 0 };
    }
};

// The editor's requests: how scripts, other windows and worker threads read
// and change a view's text, lines, indentation, folds and selection, search
// it, and keep its view state. One typed function per request; code on the
// user-interface thread calls them directly, and the numbered messages
// (WM_IDE_GET_TEXT and the rest, sent to CSourceEdit::MessageHandle()) reach
// the same functions through DispatchEditorRequest. While the object lives
// the document edits for its view (CEditScope). No request
// records undo: a sender that wants its change undoable makes a record,
// changes the text through these requests inside its Do, and pushes it with
// PushUndo. Changes made here count as made outside the undo records until
// such a record claims them. Positions are document lines and UTF-16
// offsets. The requests on the text and its structure need the view's
// document (without one the messages answer 0). UI thread only.
class CEditorRequests {
public:
    explicit CEditorRequests(CSourceEdit& view);
    CEditorRequests(const CEditorRequests&) = delete;
    CEditorRequests& operator=(const CEditorRequests&) = delete;

    // ---- text, lines and indentation (EditorRequests.cpp) ----
    bool GetText(CTextRequest& request);
    bool ReplaceText(CReplaceTextRequest& request);
    void DeleteText(CDeleteTextRequest& request);
    int LineCount();
    // -1 for a missing line.
    int LineLength(int line);
    int IndentLevel(int line);
    bool SetIndentLevel(CIndentLevelRequest& request);
    int SmartIndentLevel(int line);
    // The new line's number, -1 when the document may not be edited.
    int InsertLine(int line, const QString& text);
    void AppendText(AppendMode mode, const QString& text);
    // The text from the line's client-data offset.
    bool LineClientData(int line, QString& out);
    // Claims the changes made outside records, pushes the record (when
    // given) and names the open group (when a name is given).
    bool PushUndo(const QString& name, CUndoRecord* record);
    void CloseUndoGroup();
    // A popup list's script runs on: typed characters wait in order.
    void DeferTyping(bool on);
    // A preview or derived-file page comes forward, or saves its file.
    void UpdatePreview();
    void SaveDerivedFile();
    bool IsModified();
    bool Path(QString& out);
    bool SetDocumentPath(const QString* path);
    // True when the file was read again.
    bool CheckOutsideChange(bool force);
    bool LockFile();
    bool UnlockFile();

    // ---- selection, caret, search and the view (EditorViewRequests.cpp) ----
    // True when the highlight is shown afterwards.
    bool ShowSelection(bool show);
    bool GetSelection(CTextPos& start, CTextPos& end);
    // A missing line becomes the last, characters are clamped, an empty range places the caret.
    bool SetSelection(const CTextPos& start, const CTextPos& end);
    // The next (or previous) match from the request's start; the macro recorder hears of it.
    bool Find(CFindRequest& request);
    void FindNext();
    void SaveViewState(platform::Archive& archive);
    void LoadViewState(const QByteArray* placement, platform::Archive* archive);
    // The view's one list of attached script objects, also for senders that come by message.
    void AttachScriptObject(platform::Dispatch* object);
    int DetachScriptObject(platform::Dispatch* object);
    bool NextWord(QString* word, CNextWordRequest& request);
    void Print();
    // As from its menu item: a command whose item would be greyed does not run.
    bool RunCommand(int command);
    // A width of 0 or less is kept.
    bool SetTabWidths(int indentWidth, int tabWidth);
    void SetReformatOnLoad();
    bool ScrollTo(int firstColumn, int line);
    // The first shown line, or the first shown column.
    int ScrollPosition(bool line);
    bool CharScreenPos(QPoint& out, const CTextPos& pos);
    // One character on, wrapping at the document's ends.
    bool StepPosition(CStepRequest& request);
    bool IsLineShown(int line);
    bool PointToPosition(const QPoint& point, CTextPos& out);
    // Either text may be empty.
    void ShowAutocomplete(const QString& prefix, const QString& parameters);
    // The language editors bind a keyword to a colour class.
    void BindKeyword(const QString& word, const QString& className);
    void RunKeyBinding(int virtualKey, CKeyBindingModifiers modifiers);
    // Narrows the range past characters of the set at both ends; line ends count as members.
    void TrimRange(CTrimRequest& request);

    // ---- structure: colours, metadata, delimiters (EditorStructureRequests.cpp) ----
    void ListKeywords(CKeywordListRequest& request);
    bool ColorStyle(CColorStyleRequest& request);
    const platform::Variant* LineMetadata(int line);
    void SetLineMetadata(const CLineRangeRequest& request);
    // A flag of 1 rescans the lines, 0 marks them scanned.
    void SetColorFlag(const CLineRangeRequest& request);
    bool ScanDelimiters(CDelimiterScanRequest& request);
    bool MatchDelimiter(CMatchDelimiterRequest& request);
    // Runs the export script's functions over every colour run.
    void Export(const QString* scriptPath);
    // The HTML editors make folds for a page's elements.
    void OutlineHtml(int minimumSpan, bool collapse);
    // A walk over every row and hidden line; a fault goes to the trace.
    void CheckLineIndex();
    bool HasFolds();

    // ---- the fold tree (EditorStructureRequests.cpp) ----
    std::unique_ptr<CLineFoldStream> CreateFold(const CLineRangeRequest& request);
    int RemoveFold(int line);
    // The row folded or unfolded, -1 when the line has no fold in that state.
    int FoldLine(int line);
    int UnfoldLine(int line);
    std::unique_ptr<CLineFoldStream> RemoveAllFolds();
    // -1 when there is none.
    int ParentLine(int line);
    int FirstChildLine(int line);
    int PreviousSiblingLine(int line);
    int NextSiblingLine(int line);
    bool AreChildrenVisible(int line);
    bool IsLineVisible(int line);
    void SetFoldShape(const CLineRangeRequest& request);

    // The fold streams as the numbered messages hand them over: the sender owns them.
    CLineFoldStream* CreateFoldForSender(const CLineRangeRequest& request);
    CLineFoldStream* RemoveAllFoldsForSender();

private:
    CSourceDoc& Document() const { return *m_view.Document(); }
    CTextModel& Model() const { return *m_view.TextModel(); }
    int FoldOrUnfold(int line, bool fold);

    CSourceEdit& m_view;
    CEditScope m_scope;
};

// The numbered entry point of the editor's requests; 0 for an id no request
// answers, for a request on the text when the view has no document, and for
// a request that failed (the failure is traced).
platform::MessageResult DispatchEditorRequest(CSourceEdit& view, platform::MessageId id,
    platform::WParam wParam, platform::LParam lParam, platform::RecordPtr record = nullptr);
