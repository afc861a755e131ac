#include "editor/TextReplace.h"

#include "documents/FindSettings.h"
#include "documents/SourceDoc.h"
#include "documents/UndoRecord.h"
#include "editor/DocumentUndo.h"
#include "editor/TypingUndo.h"
#include "text/TextLine.h"

using namespace Qt::StringLiterals;

CSettingsQuery QueryFromSettings(CFindSettings& settings)
{
    CSettingsQuery result;
    result.compiled = settings.GetCompiledRegex();
    result.badExpression = settings.RegularExpression() && !result.compiled;
    result.query.search.text = settings.FindWhat();
    result.query.search.options = CSearchOptions { settings.CaseSensitive(), settings.WholeWord() };
    result.query.search.compiled = result.compiled.get();
    result.query.replacement = settings.ReplaceValue();
    return result;
}

CTextReplace::CTextReplace(
    CSourceDoc& document, CTextSearch search, CReplaceQuery query, SmartReplacement smart)
    : m_document(document)
    , m_search(std::move(search))
    , m_query(std::move(query))
    , m_smart(std::move(smart))
{
}

std::optional<QString> CTextReplace::ReplacementFor(CTextRange match) const
{
    const QString replacement = m_smart ? m_smart(match, m_query.replacement) : m_query.replacement;
    // An empty format formats to nothing.
    if (!m_query.search.compiled || replacement.isEmpty())
        return replacement;
    return m_search.FormatReplacement(*m_query.search.compiled, match.start, replacement);
}

std::optional<CTextPos> CTextReplace::ReplaceOne(CTextRange match, CUndoGroup& group)
{
    const std::optional<QString> newText = ReplacementFor(match);
    if (!newText)
        return std::nullopt;
    auto record = std::make_unique<CReplaceUndo>(0, match.start, match.end, *newText);
    record->Do(m_document);
    const CTextPos end = record->InsertedEnd();
    group.Append(std::move(record));
    return end;
}

bool CTextReplace::ReplaceForward(CTextPos start, CUndoGroup& group, int& count)
{
    const bool fromTop = start == CTextPos(0, 0);
    // Forward to the end, then (unless starting at the top) from the top
    // back up to where the search began, which moves with the text.
    CTextPos from = start;
    CTextPos stop = start;
    bool wrapped = fromTop;
    for (;;) {
        const CSearchResult found = fromTop ? m_search.Forward(m_query.search, from)
                                            : m_search.ForwardUpTo(m_query.search, from, stop, wrapped);
        if (found.status == SearchStatus::Failed)
            return false;
        if (!found)
            return true;
        const std::optional<CTextPos> end = ReplaceOne({ found.range.start, found.range.end }, group);
        if (!end)
            return true;
        ++count;
        // After the wrap the replacements lie before the stop, which moves with the text.
        if (!fromTop && wrapped) {
            if (found.range.end.m_line == stop.m_line)
                stop = CTextPos(end->m_line, end->m_char + (stop.m_char - found.range.end.m_char));
            else
                stop.m_line += end->m_line - found.range.end.m_line;
        }
        from = *end;
        // An empty match moves on by one character so that the loop ends.
        if (found.range.start == found.range.end) {
            const CTextLine* line = m_document.GetLine(from.m_line);
            if (line && from.m_char < line->Length())
                ++from.m_char;
            else if (from.m_line < m_document.LineIndex().LastLine())
                from = CTextPos(from.m_line + 1, 0);
            else
                return true;
        }
    }
}

bool CTextReplace::ReplaceInSelection(CTextRange selection, CUndoGroup& group, int& count)
{
    CTextPos from = selection.end;
    auto lineEnd = [&](int line) { return CTextPos(line, m_document.GetLine(line)->Length()); };
    for (;;) {
        const CSearchResult found = m_search.Backward(m_query.search, from);
        if (found.status == SearchStatus::Failed)
            return false;
        if (!found || found.range.start < selection.start)
            return true;
        if (from < found.range.end) {
            // Reaches past the point searched from: try one character further left.
            if (from.m_char > 1)
                --from.m_char;
            else if (from.m_line > 0)
                from = lineEnd(from.m_line - 1);
            else
                return true;
            continue;
        }
        if (!ReplaceOne({ found.range.start, found.range.end }, group))
            return true;
        ++count;
        if (found.range.start == found.range.end) {
            if (found.range.start.m_char > 0)
                from = CTextPos(found.range.start.m_line, found.range.start.m_char - 1);
            else if (found.range.start.m_line > selection.start.m_line)
                from = lineEnd(found.range.start.m_line - 1);
            else
                return true;
        } else {
            from = found.range.start;
        }
    }
}

CTextReplace::CResult CTextReplace::ReplaceAll(CTextRange selection)
{
    auto group = std::make_unique<CUndoGroup>(u"Replace All"_s);
    const bool wasModified = m_document.IsModified();
    CResult result;
    const bool finished = selection.start.m_line != selection.end.m_line
        ? ReplaceInSelection(selection, *group, result.count)
        : ReplaceForward(selection.start, *group, result.count);
    if (!finished) {
        // A Replace All that could not finish takes back what it changed.
        if (result.count > 0) {
            group->Undo(m_document);
            if (!wasModified)
                m_document.SetModifiedFlag(false);
        }
        return CResult { 0, true };
    }
    if (result.count > 0) {
        PushUndo(m_document, std::move(group));
        m_document.MarkModified();
    }
    return result;
}
