/*
 * Answers messages that ask about or change folds, line data, colour runs and delimiters. Two
 * dispatchers read the request from lParam, call the document or a helper here, and clear handled
 * if the message is not theirs or there is no document. The helpers that read colour runs first
 * recolour a pending line. Delimiter matching is layered: MatchDelimiter picks the character,
 * FindMatchingDelimiter the direction, and ScanDelimiters does the forward walk.
 */
#include "base/IdeMessages.h"
#include "documents/SourceDoc.h"
#include "editor/ColorClassInfo.h"
#include "editor/DocumentEdits.h"
#include "editor/EditorRequests.h"
#include "editor/SourceEdit.h"
#include "platform/automation/Variant.h"
#include "scripthost/ScriptCache.h"
#include "text/FoldTreeWalker.h"
#include "text/LineFoldStream.h"
#include "text/LineIndex.h"
#include "text/SyntaxTag.h"
#include "text/TextLine.h"

#include <QSet>

using namespace Qt::StringLiterals;

// The messages on the structure of the text rather than its characters:
// the fold tree (create, remove, fold, unfold, query, save and restore its
// shape), line metadata and colouring state, colour runs and keyword
// occurrences, the lexical scan for paired delimiters, the export through a
// script and the outline of an HTML page. Streams a handler returns belong
// to the sender; no handler records undo.

namespace {

// The cast is unchecked: the sender has to pass a record of the type that belongs to the message.
// A zero lParam becomes null, which the handlers test for.
template <class T> T* Record(platform::LParam lParam)
{
    return reinterpret_cast<T*>(lParam);
}

// Line numbers start at 0, so -1 is free to mean that there is no such line.
int NumberOf(const CTextLine* line)
{
    return line ? line->LineNumber() : -1;
}

} // namespace

platform::MessageResult CSourceEdit::DispatchStructureMessage(
    platform::MessageId id, platform::WParam wParam, platform::LParam lParam, bool& handled)
{
    // Set first and taken back only for a missing document or an unknown id. A known message with
    // a bad request still counts as handled and returns 0.
    handled = true;
    CSourceDoc* document = Document();
    if (!document) {
        handled = false;
        return 0;
    }
    switch (id) {
    case WM_IDE_GET_KEYWORD_LIST:
        if (auto* request = Record<CKeywordListRequest>(lParam))
            ListKeywords(*request);
        return 0;
    case WM_IDE_GET_COLOR_STYLE: {
        auto* request = Record<CColorStyleRequest>(lParam);
        CTextLine* line = request ? GetLine(request->line) : nullptr;
        if (!line || request->character < 0 || request->character >= line->Length())
            return 0;
        // The runs of a pending line may not match its text yet, so it is coloured before they are
        // read.
        if (IsLinePending(request->line))
            RecolorLine(*line, 0);
        // Text that no run covers is plain text, as far as the line goes.
        const CRunAt at = line->FindRunContaining(request->character);
        request->runStart = at.run ? at.start : 0;
        // The end is exclusive: a run that starts at 4 with length 3 is reported as 4 to 7.
        request->runEnd = at.run ? at.start + at.run->m_length : line->Length();
        request->className = ColorClassName(at.run ? at.run->m_class : PlainTextClass);
        return request->className.isEmpty() ? 0 : 1;
    }
    case WM_IDE_GET_LINE_METADATA: {
        const CTextLine* line = GetLine(int(lParam));
        return line ? reinterpret_cast<platform::MessageResult>(line->Metadata()) : 0;
    }
    case WM_IDE_SET_LINE_METADATA: {
        const auto* request = Record<const CLineRangeRequest>(lParam);
        if (!request)
            return 0;
        for (CTextLine* line = GetLine(std::max(0, request->firstLine));
             line && line->LineNumber() <= request->lastLine; line = line->NextInDocument())
            line->SetMetadata(request->metadata);
        return 0;
    }
    case WM_IDE_SET_COLOR_FLAG: {
        const auto* request = Record<const CLineRangeRequest>(lParam);
        if (!request)
            return 0;
        for (CTextLine* line = GetLine(request->firstLine); line && line->LineNumber() <= request->lastLine;
             line = line->NextInDocument()) {
            // A set flag puts the line back into the range to be scanned, a clear one marks it as
            // done; the line is repainted either way.
            if (request->flag)
                document->WidenScanRange(line->LineNumber());
            else
                document->MarkLineScanned(line->LineNumber());
            InvalidateLine(line, false);
        }
        return 0;
    }
    case WM_IDE_FIND_NEXT_DELIMITERS:
        if (auto* request = Record<CDelimiterScanRequest>(lParam))
            return ScanDelimiters(*request) ? 1 : 0;
        return 0;
    case WM_IDE_FIND_MATCHING_DELIMITER:
        if (auto* request = Record<CMatchDelimiterRequest>(lParam))
            return MatchDelimiter(*request) ? 1 : 0;
        return 0;
    case WM_IDE_EXPORT:
        if (const auto* path = Record<const QString>(lParam))
            ExportThroughScript(*path);
        return 0;
    case WM_IDE_HTML_OUTLINE:
        // lParam is a plain yes or no here, not a pointer: it says whether the new folds start
        // collapsed. wParam is the line span a fold has to exceed.
        if (OutlinesHtml())
            OutlineHtml(int(wParam), lParam != 0);
        return 0;
    case WM_IDE_CHECK_LINE_INDEX:
        // A walk over every row and hidden line; it changes nothing.
        if (const std::optional<QString> fault = document->LineIndex().Check())
            TraceRefusal(u"line index: "_s + *fault);
        return 0;
    case WM_IDE_HAS_FOLDS:
        return document->HasFolds() ? 1 : 0;
    default:
        handled = false;
        return 0;
    }
}

// ---- the fold tree ----

platform::MessageResult CSourceEdit::DispatchFoldMessage(
    platform::MessageId id, platform::WParam, platform::LParam lParam, bool& handled)
{
    handled = true;
    CSourceDoc* document = Document();
    if (!document) {
        handled = false;
        return 0;
    }
    CLineIndex& index = document->LineIndex();
    switch (id) {
    case WM_IDE_CREATE_FOLD:
        // release() gives the stream up to the sender through the result, so nothing here frees
        // it. The last argument is the one OutlineHtml fills with collapse, and it is true when
        // flag is 0.
        if (const auto* request = Record<const CLineRangeRequest>(lParam))
            return reinterpret_cast<platform::MessageResult>(
                document->CreateFold(request->firstLine, request->lastLine, request->flag == 0).release());
        return 0;
    case WM_IDE_REMOVE_FOLD:
        return document->RemoveFold(int(lParam));
    case WM_IDE_FOLD_LINE:
    case WM_IDE_UNFOLD_LINE: {
        const bool fold = id == WM_IDE_FOLD_LINE;
        const CTextLine* line = GetLine(int(lParam));
        const int row = LineToRow(int(lParam));
        // Folding needs an expanded line and unfolding a collapsed one, so asking for the state a
        // line already has fails. Failure is -1, as 0 is a valid row.
        if (!line || row < 0 || !line->HasChildren() || line->IsExpanded() != fold)
            return -1;
        if (fold)
            CollapseRow(row);
        else
            ExpandFoldRow(row);
        InvalidateRowMargin(row);
        return row;
    }
    case WM_IDE_REMOVE_ALL_FOLDS:
        return reinterpret_cast<platform::MessageResult>(document->RemoveAllFolds().release());
    case WM_IDE_GET_PARENT_LINE: {
        const CTextLine* line = GetLine(int(lParam));
        return line ? NumberOf(line->Parent()) : -1;
    }
    case WM_IDE_GET_FIRST_CHILD_LINE: {
        const CTextLine* line = GetLine(int(lParam));
        return line ? NumberOf(line->FirstChild()) : -1;
    }
    case WM_IDE_GET_PREVIOUS_SIBLING_LINE: {
        const CTextLine* line = GetLine(int(lParam));
        return line ? NumberOf(line->PrevSibling()) : -1;
    }
    case WM_IDE_GET_NEXT_SIBLING_LINE: {
        const CTextLine* line = GetLine(int(lParam));
        return line ? NumberOf(line->NextSibling()) : -1;
    }
    case WM_IDE_ARE_CHILDREN_VISIBLE: {
        const CTextLine* line = GetLine(int(lParam));
        // Asks about the line's own fold, while the visibility query below asks about the folds
        // around the line.
        return line && line->IsExpanded() ? 1 : 0;
    }
    case WM_IDE_IS_LINE_VISIBLE: {
        const CTextLine* line = GetLine(int(lParam));
        return line && line->AllAncestorsExpanded() ? 1 : 0;
    }
    case WM_IDE_SET_FOLD_SHAPE: {
        const auto* request = Record<const CLineRangeRequest>(lParam);
        // shape points to the sender's stream, and a request without one is passed over.
        if (request && request->shape)
            document->SetFoldShape(request->firstLine, request->lastLine, *request->shape);
        return 0;
    }
    default:
        handled = false;
        return 0;
    }
}

void CSourceEdit::RestoreSelectionLines(CTextPos start, CTextPos end, bool selected)
{
    const CLineIndex* index = Index();
    // A line without a row falls back to the nearest row at character 0, since its character would
    // mean nothing in another line's text.
    auto row = [index](CTextPos pos) {
        const int shown = index->LineToRow(pos.m_line);
        return shown >= 0 ? CRowPos(shown, pos.m_char)
                          : CRowPos(std::max(0, index->LineToNearestRow(pos.m_line)), 0);
    };
    m_selStart = row(start);
    m_selEnd = selected ? row(end) : m_selStart;
    if (m_selEnd < m_selStart)
        m_selEnd = m_selStart;
    if (m_firstRow > LastRow())
        m_firstRow = std::max(0, LastRow());
    ValidateSelection();
    UpdateCaretPos();
}

// ---- colour runs and keywords ----

void CSourceEdit::ListKeywords(CKeywordListRequest& request)
{
    // A set drops repeated words and makes the lookup for each run independent of how many words
    // were asked for.
    const QSet<QString> words(request.words.begin(), request.words.end());
    if (words.isEmpty() || LastLine() < 0)
        return;
    for (CTextLine* line = GetLine(0); line; line = line->NextInDocument()) {
        if (IsLinePending(line->LineNumber()))
            RecolorLine(*line, 0);
        QString text;
        // Runs store only lengths, so a run's start is the sum of those before it: after runs of 4
        // and 1 the third starts at 5.
        int offset = 0;
        for (const CColorRun* run = line->ColorRuns(); run; run = run->Next()) {
            if (run->m_length > 0 && run->m_length < 511 && IsKeywordColorClass(run->m_class)) {
                // The line's text is fetched once, and only if the line has a keyword run at all.
                if (text.isNull())
                    text = line->Text();
                const QString word = text.mid(offset, run->m_length);
                if (words.contains(word))
                    request.found.push_back({ word, offset, line->LineNumber(), text });
            }
            // Added for the runs passed over too, or the words after them would be cut from the
            // wrong place.
            offset += run->m_length;
        }
    }
}

// Drives a script through a fixed sequence: open, then for each line its start, its runs and its
// end, and finally close. Nothing follows unless OnOpenExport answers true, so OnCloseExport is
// called only for an export that was opened. Results of the calls in between are ignored, and a
// failing one does not stop the walk.
void CSourceEdit::ExportThroughScript(const QString& scriptPath)
{
    const platform::Variant editor(GetEditorDispatch(true));
    platform::Variant opened;
    if (!InvokeScriptFunction(u"OnOpenExport"_s, scriptPath, &opened, &editor))
        return;
    // An empty or error result counts as a refusal and is sorted out before the conversion to
    // bool.
    if (opened.IsEmpty() || opened.BaseType() == platform::VT_ERROR)
        return;
    if (!opened.ToBool().ValueOr(false))
        return;
    // Counted up before use, so the script sees line numbers that start at 1.
    int number = 0;
    for (CTextLine* line = GetLine(0); line; line = line->NextInDocument()) {
        const platform::Variant lineNumber(std::int32_t(++number));
        platform::Variant ignored;
        InvokeScriptFunction(u"OnExportNewLine"_s, scriptPath, &ignored, &lineNumber);
        if (IsLinePending(line->LineNumber()))
            RecolorLine(*line, 0);
        const QString text = line->Text();
        int offset = 0;
        for (const CColorRun* run = line->ColorRuns(); run; run = run->Next()) {
            if (run->m_length > 0) {
                // Arguments in dispatch order: the last one first.
                const platform::Variant arguments[2] = { platform::Variant(text.mid(offset, run->m_length)),
                    platform::Variant(ColorClassName(run->m_class)) };
                InvokeScriptFunctionArgs(scriptPath, u"OnExport"_s, &ignored, arguments, 2);
            }
            // A length below zero must not pull the offset back over text already sent.
            offset += std::max(0, int(run->m_length));
        }
        InvokeScriptFunction(u"OnExportEndLine"_s, scriptPath, &ignored, &lineNumber);
    }
    platform::Variant closed;
    InvokeScriptFunction(u"OnCloseExport"_s, scriptPath, &closed, &editor);
}

// ---- paired delimiters ----

bool CSourceEdit::ScanDelimiters(CDelimiterScanRequest& request) const
{
    // The four vectors run in parallel, one entry per opening delimiter in the order found, with
    // -1 for a close not seen yet. lastOpen and lastClose are counts less one, so the scan is
    // balanced when they are equal.
    request.lastOpen = -1;
    request.lastClose = -1;
    request.openLines.clear();
    request.openChars.clear();
    request.closeLines.clear();
    request.closeChars.clear();
    const CTextLine* line = GetLine(request.startLine);
    if (!line || request.open.isEmpty() || request.close.isEmpty())
        return false;
    enum class State { Code, SingleQuoted, DoubleQuoted, BlockComment };
    // The scan assumes that the start position is outside strings and comments. The state carries
    // over line ends, so a string or block comment may span lines.
    State state = State::Code;
    int from = std::max(0, request.startChar);
    // Gives the close to the newest opening still without one, which is the innermost. The
    // character stored is one past the start of the closing delimiter.
    auto closeNewest = [&](int lineNumber, int character) {
        for (int i = request.lastOpen; i >= 0; --i) {
            if (request.closeLines[std::size_t(i)] == -1) {
                request.closeLines[std::size_t(i)] = lineNumber;
                request.closeChars[std::size_t(i)] = character + 1;
                return;
            }
        }
    };
    // Only the first line starts at startChar; later ones start at 0.
    for (; line; line = line->NextInDocument(), from = 0) {
        const QString text = line->Text();
        const int number = line->LineNumber();
        int pos = from;
        while (pos < text.size() && (text[pos].isSpace() || text[pos].category() == QChar::Other_Control))
            ++pos;
        while (pos < text.size()) {
            const QStringView rest = QStringView(text).mid(pos);
            const QChar c = text[pos];
            // Quoted text is dealt with before anything else, so comment marks and delimiters
            // inside a string are not acted on.
            if (state == State::SingleQuoted || state == State::DoubleQuoted) {
                const QChar quote = state == State::SingleQuoted ? u'\'' : u'"';
                // An escape before the quote or before another escape is skipped as a pair, so an
                // escaped quote does not end the string and a doubled escape does not protect the
                // quote after it.
                if (!m_escapeChar.isNull() && c == m_escapeChar && pos + 1 < text.size()
                    && (text[pos + 1] == quote || text[pos + 1] == m_escapeChar)) {
                    pos += 2;
                    continue;
                }
                if (c == quote)
                    state = State::Code;
                ++pos;
                continue;
            }
            if (state == State::BlockComment) {
                if (!m_blockCommentClose.isEmpty() && rest.startsWith(m_blockCommentClose)) {
                    state = State::Code;
                    pos += int(m_blockCommentClose.size());
                } else {
                    ++pos;
                }
                continue;
            }
            // The rest of the line is comment, so the walk goes on with the next line, still in
            // the Code state.
            if (!m_lineComment.isEmpty() && rest.startsWith(m_lineComment))
                break;
            if (!m_blockCommentOpen.isEmpty() && rest.startsWith(m_blockCommentOpen)) {
                state = State::BlockComment;
                pos += int(m_blockCommentOpen.size());
                continue;
            }
            if (c == u'\'' && m_singleQuoteStrings) {
                state = State::SingleQuoted;
                ++pos;
                continue;
            }
            if (c == u'"' && m_doubleQuoteStrings) {
                state = State::DoubleQuoted;
                ++pos;
                continue;
            }
            if (rest.startsWith(request.open)) {
                ++request.lastOpen;
                // With openLimit 1 the second opening, index 1, ends the scan. It is not stored as
                // an opening; its position is recorded as the close of the newest open one.
                if (request.lastOpen == request.openLimit) {
                    ++request.lastClose;
                    closeNewest(number, pos);
                    return true;
                }
                request.openLines.push_back(number);
                request.openChars.push_back(pos);
                request.closeLines.push_back(-1);
                request.closeChars.push_back(-1);
                pos += int(request.open.size());
                continue;
            }
            if (rest.startsWith(request.close)) {
                ++request.lastClose;
                closeNewest(number, pos);
                // In (a(b)) the close at 4 goes to the opening at 2 and leaves lastClose 0 against
                // lastOpen 1. The close at 5 goes to the opening at 0, makes both 1 and ends the
                // scan.
                if (request.lastClose == request.lastOpen)
                    return true;
                pos += int(request.close.size());
                continue;
            }
            ++pos;
        }
    }
    return false;
}

namespace {

// Finds the other half of a pair and reports through opening which half c is. The built-in
// brackets are tried before the view's own lists. A ']' is at index 1 of the closes, so '[' is
// returned and opening is false. With no partner the result is a null character and opening keeps
// its value.
QChar PartnerOf(QChar c, const QString& opens, const QString& closes, bool& opening)
{
    static const QString pairedOpens = u"([{"_s;
    static const QString pairedCloses = u")]}"_s;
    for (const auto& [open, close] : { std::pair(pairedOpens, pairedCloses), std::pair(opens, closes) }) {
        // The two lists may differ in length, so a character without a counterpart at its index is
        // not taken as a pair.
        if (const qsizetype at = open.indexOf(c); at >= 0 && at < close.size()) {
            opening = true;
            return close[at];
        }
        if (const qsizetype at = close.indexOf(c); at >= 0 && at < open.size()) {
            opening = false;
            return open[at];
        }
    }
    return QChar();
}

} // namespace

// Expects pos to be on the character itself. The two directions report differently: forward gives
// the place just after the closing delimiter, backward the opening delimiter's own place. In (a)
// that is 3 from the opening and 0 from the close.
std::optional<CTextPos> CSourceEdit::FindMatchingDelimiter(QChar character, CTextPos pos) const
{
    bool opening = true;
    const QChar partner = PartnerOf(character, m_openDelimiters, m_closeDelimiters, opening);
    if (partner.isNull())
        return std::nullopt;
    if (opening) {
        // Forward with the lexical scan: the open's close, just after it.
        CDelimiterScanRequest request;
        request.startLine = pos.m_line;
        request.startChar = pos.m_char;
        request.open = QString(character);
        request.close = QString(partner);
        // The front entry belongs to the first opening found, which is the one at pos because the
        // scan starts there.
        if (!ScanDelimiters(request) || request.closeLines.empty() || request.closeLines.front() < 0)
            return std::nullopt;
        return CTextPos(request.closeLines.front(), request.closeChars.front());
    }
    // Backward, counting nesting.
    int depth = 0;
    for (const CTextLine* line = GetLine(pos.m_line); line; line = line->PrevInDocument()) {
        const QString text = line->Text();
        // The starting line is read from pos leftwards, capped at its last character; the lines
        // before it are read from their end.
        for (int i = line->LineNumber() == pos.m_line ? std::min(pos.m_char, int(text.size()) - 1)
                                                      : int(text.size()) - 1;
             i >= 0; --i) {
            // The starting character counts as the first level. In (()) from index 3 the depth
            // goes 1, 2, 1 and reaches 0 at index 0, the match.
            if (text[i] == character) {
                ++depth;
            } else if (text[i] == partner && --depth == 0) {
                return CTextPos(line->LineNumber(), i);
            }
        }
    }
    return std::nullopt;
}

// Works in two ways. If line and character name a place in the text, the character there is
// matched and delimiter must be empty. Otherwise the first character of delimiter is matched from
// the start of the selection. The request is overwritten only on success.
bool CSourceEdit::MatchDelimiter(CMatchDelimiterRequest& request) const
{
    const CTextLine* line = GetLine(request.line);
    if (line && request.character >= 0 && request.character < line->Length()) {
        if (!request.delimiter.isEmpty())
            return false;
        const QChar character(line->CharAt(request.character));
        bool opening = true;
        // Called for opening, which tells below which of the two forms the found position has.
        if (PartnerOf(character, m_openDelimiters, m_closeDelimiters, opening).isNull())
            return false;
        const std::optional<CTextPos> partner
            = FindMatchingDelimiter(character, CTextPos(request.line, request.character));
        if (!partner)
            return false;
        request.line = partner->m_line;
        if (opening) {
            // A forward match is one past the delimiter: a close at 7 comes back as 8 and is
            // reported as 7 to 8. A backward match at 2 is already the delimiter and becomes 2 to
            // 3.
            request.character = std::max(partner->m_char - 1, 0);
            request.endChar = partner->m_char;
        } else {
            request.character = partner->m_char;
            request.endChar = partner->m_char + 1;
        }
        return true;
    }
    if (request.delimiter.isEmpty())
        return false;
    const std::optional<CTextPos> partner
        = FindMatchingDelimiter(request.delimiter.front(), GetSelStartLinePos());
    if (!partner)
        return false;
    request.line = partner->m_line;
    request.character = partner->m_char;
    request.endChar = partner->m_char + 1;
    return true;
}

// ---- the outline of an HTML page ----

void CSourceEdit::OutlineHtml(int minimumSpan, bool collapse)
{
    CSourceDoc* document = Document();
    CSyntaxTag* root = GetFirstTag();
    if (!document || !root)
        return;
    // Lets the colouring catch up to the last line, so that the walk sees the tags of the whole
    // page.
    document->Coloring().ScanPendingUpTo(LastLine());
    std::vector<const CSyntaxTag*> open;
    // Filled as elements close, so an inner element comes before the one around it.
    std::vector<std::pair<int, int>> spans;
    for (const CSyntaxTag* tag = root->m_next; tag; tag = tag->m_next) {
        if (!(tag->m_type & (HTMLTAG | HTMLENDTAG)) || !tag->m_isOpen)
            continue;
        const int step = tag->GetNestingStep();
        if (step > 0) {
            open.push_back(tag);
        } else if (step < 0 && !open.empty()) {
            const CSyntaxTag* start = open.back();
            open.pop_back();
            if (tag->GetLineNumber() - start->GetLineNumber() > minimumSpan)
                spans.emplace_back(start->GetLineNumber(), tag->GetLineNumber());
        }
    }
    // Folds are made after the walk: making one changes no tag, but the walk
    // must not meet lines that move under it.
    for (const auto& [first, last] : spans)
        document->CreateFold(first, last, collapse);
}
