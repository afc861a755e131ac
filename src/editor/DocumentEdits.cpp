#include "editor/DocumentEdits.h"

#include "base/OutputWriter.h"
#include "base/ScriptCalls.h"
#include "documents/SourceDoc.h"
#include "documents/UndoHistory.h"
#include "editor/EditorRequestRecords.h"
#include "scripthost/ScriptCache.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;

void ClampIntoLine(const CSourceDoc& document, int line, int& character)
{
    const CTextLine* text = document.TextModel().GetLine(line);
    character = std::clamp(character, 0, text ? text->Length() : 0);
}

namespace {

// The range of a request, clamped to its lines; nothing when a line is missing.
template <class Request> std::optional<CTextRange> ClampedRange(const CSourceDoc& document, Request& request)
{
    if (!document.TextModel().GetLine(request.startLine) || !document.TextModel().GetLine(request.endLine))
        return std::nullopt;
    ClampIntoLine(document, request.startLine, request.startChar);
    ClampIntoLine(document, request.endLine, request.endChar);
    return CTextRange { CTextPos(request.startLine, request.startChar),
        CTextPos(request.endLine, request.endChar) };
}

} // namespace

void TraceRefusal(const QString& text)
{
    if (IsTraceScripts())
        WriteOutputText(u"Trace: "_s + text + u"\r\n"_s, OUTPUT_APPEND_TEXT);
}

void HintSelectionAfterReplace(
    CSourceDoc& document, CTextRange selection, CTextPos from, CTextPos oldEnd, CTextPos newEnd)
{
    if (from >= selection.end)
        return;
    auto map = [&](CTextPos pos) {
        if (pos < from)
            return pos;
        if (pos == from && oldEnd == from)
            return pos;
        if (pos < oldEnd)
            return newEnd;
        CTextPos mapped = pos;
        mapped.m_line += newEnd.m_line - oldEnd.m_line;
        if (pos.m_line == oldEnd.m_line)
            mapped.m_char += newEnd.m_char - oldEnd.m_char;
        return mapped;
    };
    const CTextPos start = map(selection.start);
    const CTextPos end = map(selection.end);
    if (!(start < end))
        document.TextModel().HintCaret(start, CaretHint::NearestShown);
    else
        document.TextModel().HintSelection(start, end);
}

bool ReplaceText(CSourceDoc& document, CReplaceTextRequest& request)
{
    if (document.IsEditingDisabled())
        return false;
    const std::optional<CTextRange> range = ClampedRange(document, request);
    if (!range) {
        TraceRefusal(u"OnReplaceText - invalid line number(s)"_s);
        return false;
    }
    const auto [from, to] = *range;
    const std::optional<CTextRange> selection = document.TextModel().EditSelection();
    request.removedText.reset();
    if (from < to) {
        request.removedText = document.TextModel().GetText(from, to, request.removedShape);
        request.removedFolds = document.TextModel().DeleteRange(from, to);
    }
    const CTextPos end
        = from < to || to == from ? document.TextModel().InsertText(request.newText, from) : from;
    request.insertedEndLine = end.m_line;
    request.insertedEndChar = end.m_char;
    if (selection)
        HintSelectionAfterReplace(document, *selection, from, std::max(from, to), end);
    document.TextModel().History().ChangedOutsideRecords(true);
    return true;
}

bool DeleteText(CSourceDoc& document, CDeleteTextRequest& request)
{
    if (document.IsEditingDisabled())
        return false;
    const std::optional<CTextRange> range = ClampedRange(document, request);
    if (!range) {
        TraceRefusal(u"OnDeleteText - invalid line number(s)"_s);
        return false;
    }
    const auto [from, to] = *range;
    if (!(from < to))
        return false;
    const std::optional<CTextRange> selection = document.TextModel().EditSelection();
    request.removedText = document.TextModel().GetText(from, to, request.removedShape);
    request.removedFolds = document.TextModel().DeleteRange(from, to);
    if (selection)
        HintSelectionAfterReplace(document, *selection, from, to, from);
    document.TextModel().History().ChangedOutsideRecords(true);
    return true;
}

bool SetIndentLevel(CSourceDoc& document, CIndentLevelRequest& request)
{
    const CTextLine* line = document.TextModel().GetLine(request.line);
    if (document.IsEditingDisabled() || !line || request.level < 0)
        return false;
    const int oldLength = LeadingWhiteSpaceLength(*line);
    const std::optional<QString> old = document.TextModel().SetLineIndentLevel(request.line, request.level);
    if (!old)
        return false;
    request.oldIndent = *old;
    const CTabSettings tabs = document.TextModel().EditTabSettings();
    const int change = (tabs.indentWithSpaces ? request.level * tabs.indentWidth : request.level) - oldLength;
    // A position behind the old indent keeps its place in the text.
    if (const std::optional<CTextRange> selection = document.TextModel().EditSelection();
        selection && change != 0) {
        const int length = line->Length();
        auto moved = [&](CTextPos pos) {
            if (pos.m_line == request.line)
                pos.m_char = std::clamp(pos.m_char + change, 0, length);
            return pos;
        };
        const CTextRange now { moved(selection->start), moved(selection->end) };
        if (selection->IsEmpty() && selection->start.m_line == request.line && selection->start.m_char != 0)
            document.TextModel().HintCaret(now.start, CaretHint::InPlace);
        else if (!selection->IsEmpty() && now != *selection)
            document.TextModel().HintSelection(now.start, now.end, CaretHint::InPlace);
    }
    document.TextModel().History().ChangedOutsideRecords(true);
    return true;
}

int InsertLine(CSourceDoc& document, int lineNumber, const QString& text)
{
    if (document.IsEditingDisabled())
        return -1;
    const int line = std::clamp(lineNumber, 0, document.TextModel().LineIndex().LastLine() + 1);
    if (!document.TextModel().InsertEmptyLine(line))
        return -1;
    if (!text.isEmpty())
        document.TextModel().InsertText(text, CTextPos(line, 0));
    document.TextModel().History().ChangedOutsideRecords(true);
    return line;
}

void AppendText(CSourceDoc& document, const QString& text)
{
    const int last = document.TextModel().LineIndex().LastLine();
    if (text.isEmpty() || last < 0)
        return;
    const CTextPos at(last, document.TextModel().GetLine(last)->Length());
    const std::optional<CTextRange> selection = document.TextModel().EditSelection();
    const CTextPos end = document.TextModel().InsertText(text, at);
    if (selection)
        HintSelectionAfterReplace(document, *selection, at, at, end);
}
