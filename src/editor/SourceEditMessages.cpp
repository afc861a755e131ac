/*
 * Answers the messages sent to an editor view. OnEditorMessage offers a message to the text, view,
 * structure and fold dispatchers in that order, and the first one that leaves its handled flag set
 * supplies the result. Parameters carry plain numbers or pointers to request records, which the
 * handlers read and often fill in place, so a request is both question and answer. Positions are
 * exchanged as document lines and characters, and handlers that deal with the screen convert them
 * to and from the view's rows. The searching, word, stepping and trimming methods further down do
 * the longer work for single messages.
 */
#include "base/IdeMessages.h"
#include "base/OutputWriter.h"
#include "base/ScriptCalls.h"
#include "base/ScriptLiterals.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/DocumentEdits.h"
#include "editor/EditorRequests.h"
#include "editor/MacroRecording.h"
#include "editor/ParameterTip.h"
#include "editor/SourceEdit.h"
#include "platform/Archive.h"
#include "platform/VirtualKeys.h"
#include "scripthost/ScriptCache.h"
#include "text/LineIndex.h"
#include "text/SearchMatcher.h"
#include "text/SyntaxTag.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <QPoint>

using namespace Qt::StringLiterals;

// The editor's message interface: how scripts, other windows and worker
// threads read and change the view's text, lines, indentation and
// selection, search it, and keep its view state. A sender on another thread
// blocks in the hub until the handler has run here, on the UI thread. No
// handler records undo: a sender that wants its change undoable makes a
// record, changes the text through these messages inside its Do, and
// pushes it with WM_IDE_PUSH_UNDO. Changes made through messages count as
// made outside the undo records until such a record claims them.

namespace {

// The parameter is taken as a pointer to T without any check: only the message id says which
// record the sender passed. Zero becomes a null pointer, which is why the handlers test the result
// before using it.
template <class T> T* Record(platform::LParam lParam)
{
    return reinterpret_cast<T*>(lParam);
}

// The editor as the searches see it.
class CViewSearchSite final : public CSearchSite {
public:
    explicit CViewSearchSite(const CSourceEdit& view)
        : m_view(view)
    {
    }
    // Dereferences the view's index, so a site may be used only while the view has one. The find
    // handler makes its sites only after it has found the start line.
    const CLineIndex& SearchLineIndex() const override { return *m_view.Index(); }
    bool IsWordDelimiter(QChar character) const override
    {
        return m_view.IsWordDelimiter(character.unicode());
    }

private:
    const CSourceEdit& m_view;
};

} // namespace

// Gives a default-constructed handle as long as the view has no message target.
platform::TargetHandle CSourceEdit::MessageHandle() const
{
    return m_messageTarget ? m_messageTarget->Handle() : platform::TargetHandle();
}

platform::MessageResult CSourceEdit::BindColorClass(platform::WParam, platform::LParam)
{
    return 0;
}

platform::MessageResult CSourceEdit::OnEditorMessage(
    platform::MessageId id, platform::WParam wParam, platform::LParam lParam)
{
    // A failure inside a handler (an allocation, a regular expression) must
    // not reach the event loop or the sender's thread.
    try {
        // What a message changes, the document changes for this view.
        const CEditScope scope(*this);
        // Each dispatcher sets this flag itself and clears it only for a message it does not take,
        // so a result of 0 from a handled message still ends the search.
        bool handled = false;
        platform::MessageResult result = DispatchTextMessage(id, wParam, lParam, handled);
        if (!handled)
            result = DispatchViewMessage(id, wParam, lParam, handled);
        if (!handled)
            result = DispatchStructureMessage(id, wParam, lParam, handled);
        if (!handled)
            result = DispatchFoldMessage(id, wParam, lParam, handled);
        // A message nobody took and a handler that threw both answer 0, the same value many
        // handlers return normally, so a sender cannot tell these cases apart by the result.
        return handled ? result : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// ---- text, lines and indentation ----

namespace {

// Limits a character index to 0 through the line's length; the length itself is allowed, as the
// position after the last character. In a line of 5 characters 9 becomes 5 and -1 becomes 0. A
// line that does not exist counts as empty and gives 0.
void ClampInto(const CSourceEdit& view, int line, int& character)
{
    const CTextLine* text = view.GetLine(line);
    character = std::clamp(character, 0, text ? text->Length() : 0);
}

} // namespace

// Takes the messages that need a document. The flag is set at the start so that each case can
// simply return; it is cleared for an unknown id and when there is no document, and the message
// then goes on to the next dispatcher.
platform::MessageResult CSourceEdit::DispatchTextMessage(
    platform::MessageId id, platform::WParam wParam, platform::LParam lParam, bool& handled)
{
    handled = true;
    CSourceDoc* document = Document();
    if (!document) {
        handled = false;
        return 0;
    }
    switch (id) {
    case WM_IDE_GET_TEXT: {
        auto* request = Record<CTextRequest>(lParam);
        if (!request)
            return 0;
        // An end line of -1 stands for the last line. The real number is written back into the
        // request, so the sender finds it there afterwards.
        if (request->endLine == -1)
            request->endLine = LastLine();
        if (request->endLine < request->startLine) {
            TraceRefusal(u"GetText - end line number less than start line number"_s);
            return 0;
        }
        // Characters are clamped only when both lines exist; a missing line is left as it is and
        // refused by the check below.
        if (GetLine(request->startLine) && GetLine(request->endLine)) {
            ClampInto(*this, request->startLine, request->startChar);
            ClampInto(*this, request->endLine, request->endChar);
        }
        const CTextPos from(request->startLine, request->startChar);
        const CTextPos to(request->endLine, request->endChar);
        if (!GetLine(from.m_line) || !GetLine(to.m_line) || to < from) {
            TraceRefusal(u"OnGetText - invalid copy range"_s);
            return 0;
        }
        // An empty range succeeds without touching the request's text, which keeps whatever the
        // sender had in it.
        if (from == to)
            return 1;
        // Mode 0 copies plain document text in the requested shape; any other mode is handed to
        // the syntax tags.
        if (request->mode == 0) {
            request->text = document->GetText(from, to, request->shape);
            return 1;
        }
        // The tags' own text of the range: the chain is scanned that far first.
        CDocumentColoring& coloring = document->Coloring();
        coloring.ScanPendingUpTo(to.m_line);
        QString text;
        // Copying begins at the tag after the first one. CopyText returns the tag to go on with,
        // and null ends the loop.
        CSyntaxTag* tag = coloring.FirstTag() ? coloring.FirstTag()->m_next : nullptr;
        while (tag)
            tag = tag->CopyText(&coloring, text, quint32(request->mode), &from, &to);
        request->text = text;
        return 1;
    }
    case WM_IDE_REPLACE_TEXT: {
        auto* request = Record<CReplaceTextRequest>(lParam);
        return request && ReplaceText(*document, *request) ? 1 : 0;
    }
    case WM_IDE_DELETE_TEXT:
        if (auto* request = Record<CDeleteTextRequest>(lParam))
            DeleteText(*document, *request);
        return 0;
    case WM_IDE_GET_LINE_COUNT:
        // Lines count from 0, so a last line of 41 means 42 lines, and a last line of -1 gives 0.
        return LastLine() + 1;
    case WM_IDE_GET_LINE_LENGTH: {
        const CTextLine* line = GetLine(int(lParam));
        // -1 tells a missing line from an empty one, whose length is 0.
        return line ? line->Length() : -1;
    }
    case WM_IDE_GET_INDENT_LEVEL:
        return Document()->IndentLevelOf(int(lParam));
    case WM_IDE_SET_INDENT_LEVEL: {
        auto* request = Record<CIndentLevelRequest>(lParam);
        return request && SetIndentLevel(*document, *request) ? 1 : 0;
    }
    case WM_IDE_GET_SMART_INDENT_LEVEL:
        return GetLine(int(lParam)) ? GetSmartIndentLevel(int(lParam)) : -1;
    case WM_IDE_INSERT_LINE: {
        const auto* text = Record<const QString>(lParam);
        return InsertLine(*document, int(wParam), text ? *text : QString());
    }
    // The value in wParam chooses a step that runs before appending: 1 empties the document, 2
    // repaints the view and saves the file. That step is done even when the text is null or empty,
    // so a sender can clear or save without adding anything. With 2, the save comes before the new
    // text, which is therefore not part of it.
    case WM_IDE_APPEND_TEXT: {
        if (IsEditingDisabledForEdit())
            return 0;
        if (wParam == 1) {
            // The text is gone: no record can be undone any more.
            document->ResetContents();
            ClearUndo();
            History().ChangedOutsideRecords(false);
        } else if (wParam == 2) {
            // A repaint draws at once instead of waiting for the event loop, so the view shows its
            // current text before the save starts.
            viewport()->repaint();
            document->DoFileSave();
        }
        const auto* text = Record<const QString>(lParam);
        if (!text || text->isEmpty())
            return 0;
        AppendText(*document, *text);
        // After a reset the undo list is empty and the new text is the starting content, hence
        // false for 1; in the other cases the append is reported as a change made outside the
        // records.
        History().ChangedOutsideRecords(wParam != 1);
        return 0;
    }
    case WM_IDE_GET_LINE_CLIENT_DATA: {
        const CTextLine* line = GetLine(int(wParam));
        auto* out = Record<QString>(lParam);
        if (!line || !out)
            return 0;
        // The line's client data is used as a character offset into its own text. In a line of 10
        // characters, offset 4 returns the text from character 4 on, 10 returns an empty text, and
        // 12 lies past the end and returns the whole line.
        const int offset = int(line->ClientData());
        *out = offset <= line->Length() ? line->Mid(offset) : line->Text();
        return 1;
    }
    // Outside changes are claimed first, even when no record comes with the message. The record
    // passes into a unique_ptr here, so it must have been allocated with new and the sender must
    // not delete it. The name in wParam applies only while an undo group is open.
    case WM_IDE_PUSH_UNDO: {
        History().ClaimOutsideChanges();
        if (auto* record = Record<CUndoRecord>(lParam))
            PushUndo(std::unique_ptr<CUndoRecord>(record));
        const auto* name = reinterpret_cast<const QString*>(wParam);
        if (name && !name->isEmpty() && History().OpenGroup())
            History().OpenGroup()->SetName(*name);
        return 1;
    }
    case WM_IDE_CLOSE_UNDO_GROUP:
        CloseUndoGroup();
        return 0;
    case WM_IDE_DEFER_TYPING:
        // A popup list's script runs on: typed characters wait in order.
        SetDeferTyping(lParam != 0);
        return 0;
    case WM_IDE_IS_MODIFIED:
        return document->IsModified() ? 1 : 0;
    case WM_IDE_GET_PATH: {
        auto* out = Record<QString>(lParam);
        if (!out)
            return 0;
        *out = document->GetPathName();
        return 1;
    }
    case WM_IDE_SET_DOCUMENT_PATH:
        if (const auto* path = Record<const QString>(lParam))
            document->SetPathName(*path, true);
        return 1;
    case WM_IDE_CHECK_OUTSIDE_CHANGE:
        return document->ReloadChangedFile(lParam != 0) ? 1 : 0;
    case WM_IDE_LOCK_FILE:
        return document->LockFile() ? 1 : 0;
    case WM_IDE_UNLOCK_FILE:
        return document->UnlockFile() ? 1 : 0;
    default:
        handled = false;
        return 0;
    }
}

// ---- selection, caret, search and the view ----

namespace {

// Builds the script line that repeats a search. The start is written as a call that asks for the
// selection's end (downward) or start (upward), not as a fixed number, so playback goes on from
// the selection it finds then. All arguments go into one arg call, which fills the places in a
// single pass; with chained calls, a key containing %2 would itself be filled in.
QString FindMacroLine(const CFindRequest& request, const QString& replaceValue)
{
    const QString position = request.searchDown
        ? u"GetSelectionEndLineIndex(), GetSelectionEndCharIndex()"_s
        : u"GetSelectionStartLineIndex(), GetSelectionStartCharIndex()"_s;
    auto flag = [](bool on) { return on ? u"true"_s : u"false"_s; };
    return u"\tFind(%1, %2, %3, %4, %5, %6, %7);\n"_s.arg(ScriptStringLiteral(request.key), position,
        flag(request.searchDown), flag(request.caseSensitive), flag(request.wholeWord),
        flag(request.regex != nullptr), ScriptStringLiteral(replaceValue));
}

} // namespace

// Searches line by line, so a match lies within one line, and stops at the end or start of the
// document without wrapping. Downward, a match may begin at the start position itself; upward, it
// must begin before it. An empty key or a missing start line finds nothing.
std::optional<CSearchRange> CSourceEdit::FindPlainText(
    CTextPos from, const QString& key, bool down, bool caseSensitive, bool wholeWord) const
{
    if (key.isEmpty())
        return std::nullopt;
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int keyLength = int(key.size());
    auto accept = [&](const CTextLine* line, QStringView text, int at) {
        return !wholeWord || IsWholeWordMatch(at, line->Length(), text, at + keyLength);
    };
    const CTextLine* line = GetLine(from.m_line);
    if (!line)
        return std::nullopt;
    int start = from.m_char;
    while (line) {
        const QString text = line->Text();
        if (down) {
            // After a match that is not a whole word the search moves on by one character, not by
            // the key's length, so overlapping matches are tried too.
            for (qsizetype at = text.indexOf(key, start, sensitivity); at >= 0;
                 at = text.indexOf(key, at + 1, sensitivity)) {
                if (accept(line, text, int(at)))
                    return CSearchRange { CTextPos(line->LineNumber(), int(at)),
                        CTextPos(line->LineNumber(), int(at) + keyLength) };
            }
            line = line->NextInDocument();
            start = 0;
        } else {
            // The last character at which an upward match may begin. With the text "abab" and the
            // key "ab", starting at 4 gives limit 3 and finds 2; starting at 2 gives limit 1 and
            // finds 0. A negative limit must not reach lastIndexOf, which would count it from the
            // end of the text, so it is turned into no match; the at > 0 test in the loop does the
            // same.
            const qsizetype limit = start - 1;
            for (qsizetype at = limit < 0 ? -1 : text.lastIndexOf(key, limit, sensitivity); at >= 0;
                 at = at > 0 ? text.lastIndexOf(key, at - 1, sensitivity) : -1) {
                if (accept(line, text, int(at)))
                    return CSearchRange { CTextPos(line->LineNumber(), int(at)),
                        CTextPos(line->LineNumber(), int(at) + keyLength) };
            }
            line = line->PrevInDocument();
            // One more than the length makes the next limit the length itself, so the whole
            // previous line is searched.
            start = line ? line->Length() + 1 : 0;
        }
    }
    return std::nullopt;
}

platform::MessageResult CSourceEdit::DispatchViewMessage(
    platform::MessageId id, platform::WParam wParam, platform::LParam lParam, bool& handled)
{
    handled = true;
    switch (id) {
    case WM_IDE_SHOW_SELECTION:
        if (lParam) {
            ShowSelection(false);
            return 1;
        }
        HideSelection(false);
        return 0;
    case WM_IDE_GET_SELECTION: {
        if (auto* start = reinterpret_cast<CTextPos*>(wParam))
            *start = GetSelStartLinePos();
        if (auto* end = Record<CTextPos>(lParam))
            *end = GetSelEndLinePos();
        return 1;
    }
    case WM_IDE_SET_SELECTION: {
        const auto* startIn = reinterpret_cast<const CTextPos*>(wParam);
        const auto* endIn = Record<const CTextPos>(lParam);
        if (!startIn || !endIn || LastLine() < 0)
            return 1;
        CTextPos start = *startIn;
        CTextPos end = *endIn;
        for (CTextPos* pos : { &start, &end }) {
            if (!GetLine(pos->m_line))
                pos->m_line = LastLine();
            ClampInto(*this, pos->m_line, pos->m_char);
        }
        if (end < start)
            std::swap(start, end);
        // Setting the selection that is already there does nothing, so neither the caret nor the
        // selection call runs.
        if (start == GetSelStartLinePos() && end == GetSelEndLinePos())
            return 1;
        if (start == end)
            SetCaretLine(start.m_line, start.m_char, true);
        else
            SetSelectionLines(start, end);
        return 1;
    }
    case WM_IDE_FIND: {
        auto* request = Record<CFindRequest>(lParam);
        if (!request || !GetLine(request->startLine))
            return 0;
        // Kept because a regular expression's formatted replacement overwrites the request's field
        // below, while the recorded macro line needs the pattern as it was sent.
        const QString replaceValue = request->replaceValue;
        const CTextPos from(request->startLine, request->startChar);
        std::optional<CSearchRange> found;
        if (request->regex) {
            const CViewSearchSite site(*this);
            const CSearchResult result = request->searchDown
                ? request->regex->FindNextInLinesToEnd(site, from)
                : request->regex->FindPreviousInLines(site, from);
            if (result)
                found = result.range;
        } else {
            found = FindPlainText(
                from, request->key, request->searchDown, request->caseSensitive, request->wholeWord);
        }
        // Without a match the request stays as sent and no macro line is recorded.
        if (!found)
            return 0;
        // The match is written over the start position. A plain downward search includes its
        // start, so a sender that wants the next match must first move the start on, or it gets
        // the same one again.
        request->startLine = found->start.m_line;
        request->startChar = found->start.m_char;
        request->endLine = found->end.m_line;
        request->endChar = found->end.m_char;
        if (request->regex && !request->replaceValue.isEmpty()) {
            const CViewSearchSite site(*this);
            if (std::optional<QString> replaced
                = request->regex->FormatReplacementInLines(site, found->start, request->replaceValue))
                request->replaceValue = *replaced;
        }
        AppendMacroLine(FindMacroLine(*request, replaceValue));
        return 1;
    }
    case WM_IDE_FIND_NEXT:
        OnCommand(40066);
        return 0;
    case WM_IDE_SAVE_VIEW_STATE:
        if (auto* archive = Record<platform::Archive>(lParam))
            SaveViewState(*archive);
        return 0;
    // The archive is read before the placement record, so the placement has the last word when
    // both are sent. Either may be null.
    case WM_IDE_LOAD_VIEW_STATE:
        if (auto* archive = Record<platform::Archive>(lParam))
            LoadViewState(*archive);
        if (const auto* record = reinterpret_cast<const QByteArray*>(wParam))
            SetViewPlacement(*record);
        return 0;
    // The view's one list of attached script objects, also for senders
    // that come by message.
    case WM_IDE_ATTACH_SCRIPT_OBJECT:
        AttachScriptObject(reinterpret_cast<platform::Dispatch*>(lParam));
        return 0;
    case WM_IDE_DETACH_SCRIPT_OBJECT:
        return DetachScriptObject(reinterpret_cast<platform::Dispatch*>(lParam));
    case WM_IDE_GET_NEXT_WORD:
        return GetNextWord(reinterpret_cast<QString*>(wParam), Record<CNextWordRequest>(lParam)) ? 1 : 0;
    case WM_IDE_PRINT:
        OnCommand(57607);
        return 0;
    case WM_COMMAND: {
        // As from its menu item: a command whose item would be greyed does not run.
        const int command = int(wParam);
        // Only a state that says disabled stops the command; one for which UpdateCommand gives no
        // state is still run.
        if (const std::optional<CCommandState> state = UpdateCommand(command); state && !state->enabled)
            return 0;
        return OnCommand(command) ? 1 : 0;
    }
    case WM_IDE_SET_TAB_WIDTHS:
        // The tab width comes in lParam and the indent width in wParam; a zero leaves that width
        // as it is, so one can be changed alone.
        SetTabWidths(
            lParam > 0 ? int(lParam) : m_tabs.tabWidth, wParam > 0 ? int(wParam) : m_tabs.indentWidth);
        return 1;
    case WM_IDE_SET_REFORMAT_ON_LOAD:
        SetReformatOnLoad(true);
        return 0;
    case WM_IDE_SCROLL_TO: {
        if (LastLine() < 0)
            return 1;
        // The line in lParam is clamped into the document. RevealLineRow turns it into a row, and
        // a negative row means there is nowhere to scroll to.
        const int line = std::clamp(int(lParam), 0, LastLine());
        const int row = RevealLineRow(line);
        if (row >= 0)
            ScrollTo(row, std::max(0, int(wParam)));
        return 1;
    }
    case WM_IDE_GET_SCROLL_POSITION:
        // With lParam 0 the answer is the first visible column, otherwise the line of the top row,
        // since senders count lines and not rows.
        return lParam == 0 ? m_firstColumn : RowToLine(m_firstRow);
    case WM_IDE_GET_CHAR_SCREEN_POS: {
        auto* point = reinterpret_cast<QPoint*>(wParam);
        const auto* pos = Record<const CTextPos>(lParam);
        if (!point || !pos)
            return 1;
        // The nearest row is used, and row 0 when there is no index or the answer is negative, so
        // the sender gets a point in each case.
        const int row = Index() ? Index()->LineToNearestRow(pos->m_line) : 0;
        *point = viewport()->mapToGlobal(RowCharToPoint(CRowPos(std::max(0, row), pos->m_char)));
        return 1;
    }
    case WM_IDE_STEP_POSITION:
        if (auto* request = Record<CStepRequest>(lParam))
            StepPosition(*request);
        return 1;
    case WM_IDE_IS_LINE_SHOWN: {
        if (!isVisible() || !GetLine(int(lParam)))
            return 0;
        const int row = LineToRow(int(lParam));
        // With first row 100 and 40 rows on a page, rows 100 to 139 count as shown. A view that is
        // itself hidden has answered 0 above.
        return row >= m_firstRow && row < m_firstRow + m_pageRows ? 1 : 0;
    }
    case WM_IDE_POINT_TO_POSITION: {
        const auto* point = reinterpret_cast<const QPoint*>(wParam);
        auto* pos = Record<CTextPos>(lParam);
        // The point is not mapped from screen coordinates here, although
        // WM_IDE_GET_CHAR_SCREEN_POS answers in them. The row is turned into a line for the
        // sender.
        if (point && pos) {
            const CRowPos at = PointToRowChar(*point);
            *pos = CTextPos(RowToLine(at.m_row), at.m_char);
        }
        return 1;
    }
    case WM_IDE_SHOW_AUTOCOMPLETE: {
        // Either text may be missing, which counts as empty.
        const auto* prefix = Record<const QString>(platform::LParam(wParam));
        const auto* parameters = Record<const QString>(lParam);
        CParameterTip::Create(*this, prefix ? *prefix : QString(), parameters ? *parameters : QString());
        return 0;
    }
    case WM_IDE_ADD_KEYWORD:
        return BindColorClass(wParam, lParam);
    case WM_IDE_RUN_KEY_BINDING:
        // Shift is in the low 16 bits of lParam and Ctrl in the next 16: 0x10000 means Ctrl alone,
        // 0x10001 both.
        RunKeyBinding(int(wParam), (lParam & 0xFFFF) != 0, ((lParam >> 16) & 0xFFFF) != 0);
        return 0;
    case WM_IDE_TRIM_RANGE:
        if (auto* request = Record<CTrimRequest>(lParam))
            TrimRange(*request);
        return 0;
    default:
        handled = false;
        return 0;
    }
}

// Passes over skipChars, then takes characters up to the next of stopChars. From 0 in "  foo(bar",
// skipping blanks and stopping at "(", it gives "foo" with start 2 and end 5. The request is
// changed only on success, and word may be null when just the position is wanted.
bool CSourceEdit::GetNextWord(QString* word, CNextWordRequest* request) const
{
    if (!request || !GetLine(request->line))
        return false;
    auto lookIn = [&](const CTextLine* line, int from) {
        const QString text = line->Text();
        int start = from;
        // A start outside the text fails for this line instead of being clamped; an empty line
        // fails here too.
        if (start < 0 || start >= text.size())
            return false;
        while (start < text.size() && request->skipChars.contains(text[start]))
            ++start;
        if (start >= text.size())
            return false;
        // The first character after the skipped ones belongs to the word even if it is a stop
        // character, so a found word is never empty.
        int end = start + 1;
        while (end < text.size() && !request->stopChars.contains(text[end]))
            ++end;
        const QString found = text.mid(start, end - start);
        // A word of blanks only ends the search in this line; the rest of the line is not tried.
        if (found.trimmed().isEmpty())
            return false;
        if (word)
            *word = found;
        request->line = request->endLine = line->LineNumber();
        request->character = start;
        request->endChar = end;
        return true;
    };
    const CTextLine* line = GetLine(request->line);
    if (lookIn(line, request->character))
        return true;
    // Here wrap means going on into the following lines, each from its start; the search does not
    // return to the top of the document.
    if (!request->wrap)
        return false;
    for (line = line->NextInDocument(); line; line = line->NextInDocument()) {
        if (lookIn(line, 0))
            return true;
    }
    return false;
}

void CSourceEdit::StepPosition(CStepRequest& request) const
{
    const int last = LastLine();
    if (last < 0)
        return;
    // A line that does not exist is replaced by the last one.
    const CTextLine* line = GetLine(request.line) ? GetLine(request.line) : GetLine(last);
    const int number = line->LineNumber();
    if (request.forward) {
        if (request.character < line->Length() - 1) {
            const bool pair = QChar::isHighSurrogate(line->CharAt(request.character))
                && QChar::isLowSurrogate(line->CharAt(request.character + 1));
            request.character += pair ? 2 : 1;
            request.line = number;
        } else {
            request.line = number < last ? number + 1 : 0;
            request.character = 0;
        }
        return;
    }
    if (request.character > 0) {
        request.character = std::min(request.character, line->Length()) - 1;
        request.line = number;
    } else {
        request.line = number > 0 ? number - 1 : last;
        request.character = 0;
    }
}

// Narrows a range by dropping characters of charSet from both ends. In "  ab  " with a blank in
// the set, 0 to 6 becomes 2 to 4. If either line is missing the request stays unchanged.
void CSourceEdit::TrimRange(CTrimRequest& request) const
{
    if (!GetLine(request.startLine) || !GetLine(request.endLine))
        return;
    const QString& set = request.charSet;
    CTextPos start(request.startLine, request.startChar);
    const CTextPos end(request.endLine, request.endChar);
    while (start < end) {
        const CTextLine* line = GetLine(start.m_line);
        if (start.m_char >= line->Length()) {
            // A line end counts as one of the characters; passing it goes on at the next line.
            const CTextLine* next = line->NextInDocument();
            if (!next)
                break;
            start = CTextPos(next->LineNumber(), 0);
            continue;
        }
        if (!set.contains(QChar(line->CharAt(start.m_char))))
            break;
        ++start.m_char;
    }
    // One character back from a position, over line ends to the last
    // character of the previous line that has any; nothing before the text.
    auto back = [this](CTextPos pos) -> std::optional<CTextPos> {
        if (pos.m_char > 0)
            return CTextPos(pos.m_line, pos.m_char - 1);
        for (const CTextLine* line = GetLine(pos.m_line) ? GetLine(pos.m_line)->PrevInDocument() : nullptr;
             line; line = line->PrevInDocument()) {
            if (line->Length() > 0)
                return CTextPos(line->LineNumber(), line->Length() - 1);
        }
        return std::nullopt;
    };
    // The range's end is exclusive, so the backward walk begins one character before it and looks
    // at the character it stands on; one is added again afterwards.
    std::optional<CTextPos> last = back(end);
    while (last && !(*last < start) && set.contains(QChar(GetLine(last->m_line)->CharAt(last->m_char))))
        last = back(*last);
    CTextPos trimmedEnd = last ? CTextPos(last->m_line, last->m_char + 1) : start;
    // When everything was trimmed, the walk back can stop on an earlier line, before the new
    // start. The range is then made empty at the start instead of reversed.
    if (trimmedEnd < start)
        trimmedEnd = start;
    request.startLine = start.m_line;
    request.startChar = start.m_char;
    request.endLine = trimmedEnd.m_line;
    request.endChar = trimmedEnd.m_char;
}

// Runs an editing key as if pressed, with Shift and Ctrl taken from the arguments and not from the
// keyboard. As with a real key press, a key that ends automatic scrolling does nothing else. No
// character is typed: a code with no matching Qt key, or a key HandleEditKey does not take, gives
// false.
bool CSourceEdit::RunKeyBinding(int virtualKey, bool shift, bool ctrl)
{
    const std::optional<QKeyCombination> key = platform::QtKeyFromVirtualKey(virtualKey, 0);
    if (!key)
        return false;
    if (EndAutoScroll())
        return true;
    return HandleEditKey(key->key(), shift, ctrl);
}

QString CSourceEdit::KeypadEntryPreference()
{
    return u"Enter UNICODE text using the number pad"_s;
}
