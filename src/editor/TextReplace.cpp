#include "editor/TextReplace.h"

#include "documents/FindSettings.h"
#include "documents/TextModel.h"
#include "documents/UndoHistory.h"
#include "documents/UndoRecord.h"
#include "editor/DocumentUndo.h"
#include "editor/MatchPrefetch.h"
#include "editor/ReplaceBatchUndo.h"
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

CTextReplace::CTextReplace(CTextModel& text, CTextSearch search, CReplaceQuery query, SmartReplacement smart)
    : m_text(text)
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

namespace {

bool HasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

std::optional<QString> CTextReplace::FixedReplacement() const
{
    if (m_smart)
        return std::nullopt;
    const CSearchMatcher* compiled = m_query.search.compiled;
    if (compiled && !m_query.replacement.isEmpty() && !compiled->FormatsToItself(m_query.replacement))
        return std::nullopt;
    return m_query.replacement;
}

CTextPos CTextReplace::ReplaceOne(CTextRange match, const QString& newText, CUndoGroup& group)
{
    if (!MayBeTakenBack())
        m_text.History().DropRedo();
    auto record = std::make_unique<CReplaceUndo>(0, match.start, match.end, newText);
    record->Do(m_text);
    const CTextPos end = record->InsertedEnd();
    group.Append(std::move(record));
    return end;
}

bool CTextReplace::ReplaceForward(
    CTextPos start, CUndoGroup& group, CPendingLineReplacements& held, int& count)
{
    const bool fromTop = start == CTextPos(0, 0);
    // Forward to the end, then (unless starting at the top) from the top
    // back up to where the search began, which moves with the text.
    CTextPos from = start;
    CTextPos stop = start;
    bool wrapped = fromTop;
    // Held replacements are made when the search leaves their line; those
    // held after the wrap lie before the stop, which then moves with them.
    auto makeHeld = [&](bool beforeStop) -> std::optional<int> {
        const int line = held.Line();
        const std::optional<int> moved = held.Apply();
        if (moved && beforeStop && line == stop.m_line)
            stop.m_char += *moved;
        return moved;
    };
    // When every match is replaced by one text known now, which adds no
    // line break, lines never come or go, and the forward searches may be
    // made ahead on several threads.
    const std::optional<QString> fixed = FixedReplacement();
    std::unique_ptr<CMatchPrefetch> prefetch
        = fixed && !HasLineBreak(*fixed) ? CMatchPrefetch::For(m_search, m_query.search, start) : nullptr;
    auto search = [&](CTextPos at) {
        if (fromTop || !wrapped) {
            CSearchResult found = prefetch ? prefetch->Forward(at) : m_search.Forward(m_query.search, at);
            if (fromTop || found.status != SearchStatus::NotFound)
                return found;
            wrapped = true;
            at = CTextPos(0, 0);
        }
        return m_search.ForwardUpTo(m_query.search, at, stop, wrapped);
    };
    for (;;) {
        const bool wrappedBefore = wrapped;
        const CSearchResult found = search(from);
        if (found.status == SearchStatus::Failed)
            return false;
        const bool heldBeforeStop = !fromTop && wrappedBefore;
        // The first pass's replacements are made before the wrap's begin.
        if (wrapped != wrappedBefore && !makeHeld(false))
            return true;
        if (!found) {
            makeHeld(heldBeforeStop);
            return true;
        }
        const CTextRange match { found.range.start, found.range.end };
        std::optional<QString> newText = fixed ? fixed : ReplacementFor(match);
        if (!newText) {
            makeHeld(heldBeforeStop);
            return true;
        }
        CTextPos end = match.end;
        if (match.start.m_line == match.end.m_line && !HasLineBreak(*newText)) {
            if (held.Line() != match.start.m_line && !makeHeld(heldBeforeStop))
                return true;
            held.Add(match, std::move(*newText));
        } else {
            Q_ASSERT(!prefetch); // its matches lie in one line and the text adds no line break
            // The held replacements go first; on the match's line they move it.
            const int heldLine = held.Line();
            const std::optional<int> moved = makeHeld(heldBeforeStop);
            if (!moved)
                return true;
            CTextRange shifted = match;
            if (heldLine == match.start.m_line) {
                shifted.start.m_char += *moved;
                if (match.end.m_line == heldLine)
                    shifted.end.m_char += *moved;
            }
            held.CloseBatch();
            end = ReplaceOne(shifted, *newText, group);
            ++count;
            // After the wrap the replacements lie before the stop, which moves with the text.
            if (!fromTop && wrapped) {
                if (shifted.end.m_line == stop.m_line)
                    stop = CTextPos(end.m_line, end.m_char + (stop.m_char - shifted.end.m_char));
                else
                    stop.m_line += end.m_line - shifted.end.m_line;
            }
        }
        from = end;
        // An empty match moves on by one character so that the loop ends.
        if (match.start == match.end) {
            const CTextLine* line = m_text.GetLine(from.m_line);
            if (line && from.m_char < line->Length())
                ++from.m_char;
            else if (from.m_line < m_text.LineIndex().LastLine())
                from = CTextPos(from.m_line + 1, 0);
            else {
                makeHeld(heldBeforeStop);
                return true;
            }
        }
    }
}

bool CTextReplace::ReplaceInSelection(
    CTextRange selection, CUndoGroup& group, CPendingLineReplacements& held, int& count)
{
    // From the end backward: what is replaced lies after every later
    // match, so the held replacements never move one.
    CTextPos from = selection.end;
    auto lineEnd = [&](int line) { return CTextPos(line, m_text.GetLine(line)->Length()); };
    for (;;) {
        const CSearchResult found = m_search.Backward(m_query.search, from);
        if (found.status == SearchStatus::Failed)
            return false;
        if (!found || found.range.start < selection.start) {
            held.Apply();
            return true;
        }
        if (from < found.range.end) {
            // Reaches past the point searched from: try one character further left.
            if (from.m_char > 1)
                --from.m_char;
            else if (from.m_line > 0)
                from = lineEnd(from.m_line - 1);
            else {
                held.Apply();
                return true;
            }
            continue;
        }
        const CTextRange match { found.range.start, found.range.end };
        std::optional<QString> newText = ReplacementFor(match);
        if (!newText) {
            held.Apply();
            return true;
        }
        if (match.start.m_line == match.end.m_line && !HasLineBreak(*newText)) {
            if (held.Line() != match.start.m_line && !held.Apply())
                return true;
            held.Add(match, std::move(*newText));
        } else {
            if (!held.Apply())
                return true;
            held.CloseBatch();
            ReplaceOne(match, *newText, group);
            ++count;
        }
        if (match.start == match.end) {
            if (match.start.m_char > 0)
                from = CTextPos(match.start.m_line, match.start.m_char - 1);
            else if (match.start.m_line > selection.start.m_line)
                from = lineEnd(match.start.m_line - 1);
            else {
                held.Apply();
                return true;
            }
        } else {
            from = match.start;
        }
    }
}

CTextReplace::CResult CTextReplace::ReplaceAll(CTextRange selection)
{
    auto group = std::make_unique<CUndoGroup>(u"Replace All"_s);
    const bool wasModified = m_text.IsModified();
    CPendingLineReplacements held(m_text, *group, !MayBeTakenBack());
    CResult result;
    const bool finished = selection.start.m_line != selection.end.m_line
        ? ReplaceInSelection(selection, *group, held, result.count)
        : ReplaceForward(selection.start, *group, held, result.count);
    result.count += held.Count();
    if (!finished) {
        // A Replace All that could not finish takes back what it changed.
        if (result.count > 0) {
            group->Undo(m_text);
            // The text is again what the undo history holds: back at the save point if it was there.
            if (!wasModified)
                m_text.SyncModifiedFlag();
        }
        return CResult { 0, true };
    }
    if (result.count > 0) {
        held.ReportChangedLines();
        PushUndo(m_text, std::move(group));
        m_text.MarkModified();
    }
    return result;
}
