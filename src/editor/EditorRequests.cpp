/*
 * Turns numbered editor messages into typed calls and carries out those that read or change a
 * view's text, undo state and file. Two static tables pair message ids with member functions, and
 * the dispatcher asks the view's table first, then the document's once a document is known to
 * exist. Each dispatched message gets a short-lived request object whose edit scope lasts for that
 * call. The members check or clamp what the sender passed, then hand the work to the view, its
 * document, its text model, its undo history or the free editing functions. Results go back as
 * return values or through the caller's record.
 */
#include "editor/EditorRequests.h"

#include "base/IdeMessages.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/DocumentEdits.h"
#include "editor/EditorTyping.h"
#include "editor/EditorUndoCommands.h"
#include "platform/RequestTable.h"
#include "text/LineIndex.h"
#include "text/SyntaxTag.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;
using platform::Arg;

namespace {

using Table = platform::RequestTable<CEditorRequests>;
using R = CEditorRequests;

// The requests on the text and its structure: they need the view's document.
const Table& DocumentRequests()
{
    // Built once on the first call and shared by all views, since the entries hold member function
    // pointers and no object. Arg::W and Arg::L say which message parameters feed the function:
    // InsertLine takes its line from wParam and its text from lParam, while LineCount takes
    // neither. Functions listed here may use Document() and Model() freely, because the dispatcher
    // reaches this table only when the view has a document.
    static const Table table {
        // text, lines and indentation
        Table::On<&R::GetText, Arg::L>(WM_IDE_GET_TEXT),
        Table::On<&R::ReplaceText, Arg::L>(WM_IDE_REPLACE_TEXT),
        Table::On<&R::DeleteText, Arg::L>(WM_IDE_DELETE_TEXT),
        Table::On<&R::LineCount>(WM_IDE_GET_LINE_COUNT),
        Table::On<&R::LineLength, Arg::L>(WM_IDE_GET_LINE_LENGTH),
        Table::On<&R::IndentLevel, Arg::L>(WM_IDE_GET_INDENT_LEVEL),
        Table::On<&R::SetIndentLevel, Arg::L>(WM_IDE_SET_INDENT_LEVEL),
        Table::On<&R::SmartIndentLevel, Arg::L>(WM_IDE_GET_SMART_INDENT_LEVEL),
        Table::On<&R::InsertLine, Arg::W, Arg::L>(WM_IDE_INSERT_LINE),
        Table::On<&R::AppendText, Arg::W, Arg::L>(WM_IDE_APPEND_TEXT),
        Table::On<&R::LineClientData, Arg::W, Arg::L>(WM_IDE_GET_LINE_CLIENT_DATA),
        Table::On<&R::PushUndo, Arg::W, Arg::L>(WM_IDE_PUSH_UNDO),
        Table::On<&R::CloseUndoGroup>(WM_IDE_CLOSE_UNDO_GROUP),
        Table::On<&R::DeferTyping, Arg::L>(WM_IDE_DEFER_TYPING),
        Table::On<&R::UpdatePreview>(WM_IDE_UPDATE_PREVIEW),
        Table::On<&R::SaveDerivedFile>(WM_IDE_SAVE_DERIVED_FILE),
        Table::On<&R::IsModified>(WM_IDE_IS_MODIFIED),
        Table::On<&R::Path, Arg::L>(WM_IDE_GET_PATH),
        Table::On<&R::SetDocumentPath, Arg::L>(WM_IDE_SET_DOCUMENT_PATH),
        Table::On<&R::CheckOutsideChange, Arg::L>(WM_IDE_CHECK_OUTSIDE_CHANGE),
        Table::On<&R::LockFile>(WM_IDE_LOCK_FILE),
        Table::On<&R::UnlockFile>(WM_IDE_UNLOCK_FILE),
        // colours, metadata and delimiters
        Table::On<&R::ListKeywords, Arg::L>(WM_IDE_GET_KEYWORD_LIST),
        Table::On<&R::ColorStyle, Arg::L>(WM_IDE_GET_COLOR_STYLE),
        Table::On<&R::LineMetadata, Arg::L>(WM_IDE_GET_LINE_METADATA),
        Table::On<&R::SetLineMetadata, Arg::L>(WM_IDE_SET_LINE_METADATA),
        Table::On<&R::SetColorFlag, Arg::L>(WM_IDE_SET_COLOR_FLAG),
        Table::On<&R::ScanDelimiters, Arg::L>(WM_IDE_FIND_NEXT_DELIMITERS),
        Table::On<&R::MatchDelimiter, Arg::L>(WM_IDE_FIND_MATCHING_DELIMITER),
        Table::On<&R::Export, Arg::L>(WM_IDE_EXPORT),
        Table::On<&R::OutlineHtml, Arg::W, Arg::L>(WM_IDE_HTML_OUTLINE),
        Table::On<&R::CheckLineIndex>(WM_IDE_CHECK_LINE_INDEX),
        Table::On<&R::HasFolds>(WM_IDE_HAS_FOLDS),
        // the fold tree
        Table::On<&R::CreateFoldForSender, Arg::L>(WM_IDE_CREATE_FOLD),
        Table::On<&R::RemoveFold, Arg::L>(WM_IDE_REMOVE_FOLD),
        Table::On<&R::FoldLine, Arg::L>(WM_IDE_FOLD_LINE),
        Table::On<&R::UnfoldLine, Arg::L>(WM_IDE_UNFOLD_LINE),
        Table::On<&R::RemoveAllFoldsForSender>(WM_IDE_REMOVE_ALL_FOLDS),
        Table::On<&R::ParentLine, Arg::L>(WM_IDE_GET_PARENT_LINE),
        Table::On<&R::FirstChildLine, Arg::L>(WM_IDE_GET_FIRST_CHILD_LINE),
        Table::On<&R::PreviousSiblingLine, Arg::L>(WM_IDE_GET_PREVIOUS_SIBLING_LINE),
        Table::On<&R::NextSiblingLine, Arg::L>(WM_IDE_GET_NEXT_SIBLING_LINE),
        Table::On<&R::AreChildrenVisible, Arg::L>(WM_IDE_ARE_CHILDREN_VISIBLE),
        Table::On<&R::IsLineVisible, Arg::L>(WM_IDE_IS_LINE_VISIBLE),
        Table::On<&R::SetFoldShape, Arg::L>(WM_IDE_SET_FOLD_SHAPE),
    };
    return table;
}

// The requests on the view: a view still without a document answers them.
const Table& ViewRequests()
{
    // A function added here must cope with a view that has no document, as this table is asked
    // before that is checked. An id entered in both tables would be answered from this one.
    static const Table table {
        Table::On<&R::ShowSelection, Arg::L>(WM_IDE_SHOW_SELECTION),
        Table::On<&R::GetSelection, Arg::W, Arg::L>(WM_IDE_GET_SELECTION),
        Table::On<&R::SetSelection, Arg::W, Arg::L>(WM_IDE_SET_SELECTION),
        Table::On<&R::Find, Arg::L>(WM_IDE_FIND),
        Table::On<&R::FindNext>(WM_IDE_FIND_NEXT),
        Table::On<&R::SaveViewState, Arg::L>(WM_IDE_SAVE_VIEW_STATE),
        Table::On<&R::LoadViewState, Arg::W, Arg::L>(WM_IDE_LOAD_VIEW_STATE),
        Table::On<&R::AttachScriptObject, Arg::L>(WM_IDE_ATTACH_SCRIPT_OBJECT),
        Table::On<&R::DetachScriptObject, Arg::L>(WM_IDE_DETACH_SCRIPT_OBJECT),
        Table::On<&R::NextWord, Arg::W, Arg::L>(WM_IDE_GET_NEXT_WORD),
        Table::On<&R::Print>(WM_IDE_PRINT),
        Table::On<&R::RunCommand, Arg::W>(WM_COMMAND),
        Table::On<&R::SetTabWidths, Arg::W, Arg::L>(WM_IDE_SET_TAB_WIDTHS),
        Table::On<&R::SetReformatOnLoad>(WM_IDE_SET_REFORMAT_ON_LOAD),
        Table::On<&R::ScrollTo, Arg::W, Arg::L>(WM_IDE_SCROLL_TO),
        Table::On<&R::ScrollPosition, Arg::L>(WM_IDE_GET_SCROLL_POSITION),
        Table::On<&R::CharScreenPos, Arg::W, Arg::L>(WM_IDE_GET_CHAR_SCREEN_POS),
        Table::On<&R::StepPosition, Arg::L>(WM_IDE_STEP_POSITION),
        Table::On<&R::IsLineShown, Arg::L>(WM_IDE_IS_LINE_SHOWN),
        Table::On<&R::PointToPosition, Arg::W, Arg::L>(WM_IDE_POINT_TO_POSITION),
        Table::On<&R::ShowAutocomplete, Arg::W, Arg::L>(WM_IDE_SHOW_AUTOCOMPLETE),
        Table::On<&R::BindKeyword, Arg::W, Arg::L>(WM_IDE_ADD_KEYWORD),
        Table::On<&R::RunKeyBinding, Arg::W, Arg::L>(WM_IDE_RUN_KEY_BINDING),
        Table::On<&R::TrimRange, Arg::L>(WM_IDE_TRIM_RANGE),
    };
    return table;
}

} // namespace

platform::MessageResult DispatchEditorRequest(CSourceEdit& view, platform::MessageId id,
    platform::WParam wParam, platform::LParam lParam, platform::RecordPtr record)
{
    // A failure inside a request (an allocation, a regular expression) must
    // not reach the event loop or the sender's thread: it is traced and
    // the request answers 0.
    try {
        // Created inside the try block, so the edit scope it holds ends on every way out, and
        // before the handler below runs when a request throws.
        CEditorRequests requests(view);
        // The test is whether there is an answer at all, not its value: a view request that
        // answers 0 is finished and does not fall through to the document's table.
        if (const std::optional<platform::MessageResult> answer
            = ViewRequests().Dispatch(requests, id, wParam, lParam, record))
            return *answer;
        // Document() and Model() dereference the view's pointers unchecked, so this test has to
        // come before any document request.
        if (!view.Document())
            return 0;
        // An id that this table does not answer either gives 0, so a sender cannot tell it from a
        // request that itself answered 0.
        return DocumentRequests().Dispatch(requests, id, wParam, lParam, record).value_or(0);
    } catch (const std::exception& error) {
        qWarning("Editor request %u failed: %s", id, error.what());
    }
    return 0;
}

// Keeps a reference to the view and opens the edit scope on it, so the view must outlive this
// object.
CEditorRequests::CEditorRequests(CSourceEdit& view)
    : m_view(view)
    , m_scope(view)
{
}

// ---- text, lines and indentation ----

bool CEditorRequests::GetText(CTextRequest& request)
{
    // The resolved line is written back to the record. In a ten-line document -1 becomes 9;
    // endChar stays as given, so its default of 0 ends the range at the start of that last line.
    if (request.endLine == -1)
        request.endLine = m_view.LastLine();
    if (request.endLine < request.startLine) {
        TraceRefusal(u"GetText - end line number less than start line number"_s);
        return false;
    }
    // Clamping needs both lines to exist. If either is missing, the characters stay as they are
    // and the check below refuses the range.
    if (m_view.GetLine(request.startLine) && m_view.GetLine(request.endLine)) {
        ClampIntoLine(Model(), request.startLine, request.startChar);
        ClampIntoLine(Model(), request.endLine, request.endChar);
    }
    const CTextPos from(request.startLine, request.startChar);
    const CTextPos to(request.endLine, request.endChar);
    // Compared after clamping. Lines in the right order can still hold a reversed range:
    // characters 5 to 2 of one line are refused here.
    if (!m_view.GetLine(from.m_line) || !m_view.GetLine(to.m_line) || to < from) {
        TraceRefusal(u"OnGetText - invalid copy range"_s);
        return false;
    }
    // An empty range counts as success but leaves the record's text untouched, so a sender that
    // reuses a record must clear it first.
    if (from == to)
        return true;
    // Only this plain mode passes the record's fold shape on; the tag mode below does not fill it.
    if (request.mode == 0) {
        request.text = Model().GetText(from, to, request.shape);
        return true;
    }
    // The tags' own text of the range: the chain is scanned that far first.
    CDocumentColoring& coloring = Model().Coloring();
    coloring.ScanPendingUpTo(to.m_line);
    QString text;
    // Copying starts at the tag after the first one. With no tags, or only one, the loop does not
    // run and the text comes out empty.
    CSyntaxTag* tag = coloring.FirstTag() ? coloring.FirstTag()->m_next.Get() : nullptr;
    // CopyText returns the tag to go on with, and null ends the walk, so the loop must not advance
    // the tag itself.
    while (tag)
        tag = tag->CopyText(&coloring, text, quint32(request.mode), &from, &to);
    // Assigned only after the walk, so an exception on the way leaves the sender's text as it was.
    request.text = text;
    return true;
}

bool CEditorRequests::ReplaceText(CReplaceTextRequest& request)
{
    // The leading :: is needed: without it the lookup would stop at this member of the same name
    // and the call would not compile.
    return ::ReplaceText(Model(), request);
}

void CEditorRequests::DeleteText(CDeleteTextRequest& request)
{
    ::DeleteText(Model(), request);
}

int CEditorRequests::LineCount()
{
    // Lines count from 0, so a last line of 41 means 42 lines.
    return m_view.LastLine() + 1;
}

int CEditorRequests::LineLength(int line)
{
    const CTextLine* text = m_view.GetLine(line);
    // -1 keeps a missing line apart from an empty one, whose length is 0.
    return text ? text->Length() : -1;
}

int CEditorRequests::IndentLevel(int line)
{
    return Model().IndentLevelOf(line);
}

bool CEditorRequests::SetIndentLevel(CIndentLevelRequest& request)
{
    return ::SetIndentLevel(Model(), request);
}

int CEditorRequests::SmartIndentLevel(int line)
{
    return m_view.GetLine(line) ? CEditorTyping(m_view).SmartIndentLevel(line) : -1;
}

int CEditorRequests::InsertLine(int line, const QString& text)
{
    return ::InsertLine(Model(), line, text);
}

void CEditorRequests::AppendText(AppendMode mode, const QString& text)
{
    // Stands before the mode is looked at, so a view closed to editing is neither emptied nor
    // saved.
    if (m_view.IsEditingDisabledForEdit())
        return;
    CSourceDoc& document = Document();
    if (mode == AppendMode::ReplaceAll) {
        // The text is gone: no record can be undone any more.
        document.ResetContents();
        // The old records describe positions in text that no longer exists.
        m_view.ClearUndo();
        // Told here as well as at the end, because a replacement with empty text returns before
        // the last call.
        HistoryOf(m_view).ChangedOutsideRecords(false);
    } else if (mode == AppendMode::SaveFirst) {
        // repaint() draws at once instead of queueing a paint event, so the view is up to date
        // before the save begins.
        m_view.viewport()->repaint();
        document.Save(SaveKind::User);
    }
    // Empty text still lets the mode do its part: ReplaceAll leaves an emptied document and
    // SaveFirst has saved.
    if (text.isEmpty())
        return;
    ::AppendText(document.TextModel(), text);
    // The history gets false after ReplaceAll, matching the call in that branch, and true for the
    // two modes that keep the earlier text.
    HistoryOf(m_view).ChangedOutsideRecords(mode != AppendMode::ReplaceAll);
}

bool CEditorRequests::LineClientData(int line, QString& out)
{
    const CTextLine* text = m_view.GetLine(line);
    if (!text)
        return false;
    const int offset = int(text->ClientData());
    // An offset past the end falls back to the whole line. For a line of 10 units, 4 gives the
    // text from unit 4, 10 gives an empty text and 11 gives all of it.
    out = offset <= text->Length() ? text->Mid(offset) : text->Text();
    return true;
}

bool CEditorRequests::PushUndo(const QString& name, CUndoRecord* record)
{
    CUndoHistory& history = HistoryOf(m_view);
    // Comes before the push, so that the changes the sender has already made are claimed by the
    // time its record goes in.
    history.ClaimOutsideChanges();
    // The unique_ptr takes ownership of the raw pointer, so the sender must not delete or reuse
    // the record afterwards. A null record is allowed and only names the group.
    if (record)
        ::PushUndo(m_view, std::unique_ptr<CUndoRecord>(record));
    // The group is looked up after the push, so the name goes to whichever group is open by then;
    // with none open the name is dropped and the answer is still true.
    if (!name.isEmpty() && history.OpenGroup())
        history.OpenGroup()->SetName(name);
    return true;
}

void CEditorRequests::CloseUndoGroup()
{
    CEditorUndoCommands(m_view).CloseGroup();
}

void CEditorRequests::DeferTyping(bool on)
{
    CEditorTyping(m_view).SetTypingHeld(on);
}

void CEditorRequests::UpdatePreview()
{
    m_view.UpdatePreview();
}

void CEditorRequests::SaveDerivedFile()
{
    m_view.SaveDerivedFile();
}

bool CEditorRequests::IsModified()
{
    return Document().IsModified();
}

bool CEditorRequests::Path(QString& out)
{
    out = Document().GetPathName();
    return true;
}

bool CEditorRequests::SetDocumentPath(const QString* path)
{
    // A null path changes nothing and still answers true.
    if (path)
        Document().SetPathName(*path, true);
    return true;
}

bool CEditorRequests::CheckOutsideChange(bool force)
{
    return Document().ReloadChangedFile(force);
}

bool CEditorRequests::LockFile()
{
    return Document().LockFile();
}

bool CEditorRequests::UnlockFile()
{
    return Document().UnlockFile();
}
