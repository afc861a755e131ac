#include "documents/UndoHistory.h"
#include "editor/EditScope.h"
#include "editor/EditorNotices.h"
#include "editor/EditorTyping.h"
#include "editor/SourceEdit.h"
#include "editor/TextSearch.h"
#include "editor/TypingUndo.h"
#include "editor/WordRules.h"
#include "text/TextLine.h"

#include <QSet>

using namespace Qt::StringLiterals;

// Escape word completion: the word before the caret is completed with the
// words of the document that start with it, in document order from the top.
// Each Escape of one cycle offers the next word not offered yet in place of
// the last; when none is left the inserted text goes and the cycle starts
// over. Any other key ends the cycle.

namespace {

// The words offered in the current cycle, for every editor at once.
QSet<QString>& OfferedWords()
{
    static QSet<QString> words;
    return words;
}

// The run of word characters that ends at the position; empty when none.
QString WordBefore(const CSourceEdit& view, CTextPos caret)
{
    const CTextLine* line = view.GetLine(caret.m_line);
    if (!line)
        return {};
    const int end = std::min(caret.m_char, line->Length());
    int start = end;
    while (start > 0 && !CWordRules::IsDelimiterInLine(line, start - 1))
        --start;
    return line->Mid(start, end - start);
}

// The characters that may not stand before a word for it to be one.
bool IsCompletionWordChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
        || c == u'$';
}

// The characters a candidate runs over after the word.
bool IsCandidateChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

void CEditorTyping::ReplaceCompletion(CTextPos anchor, const QString& text)
{
    const CTextPos oldEnd = m_view.GetSelEndLinePos();
    m_view.CommitSelectionUndo();
    PushAndDo(m_view, std::make_unique<CReplaceUndo>(1, anchor, oldEnd, text));
    // Later words of the anchor's line moved with the change.
    if (m_state.completionSearchPos.m_line == anchor.m_line && oldEnd.m_line == anchor.m_line
        && m_state.completionSearchPos.m_char >= oldEnd.m_char)
        m_state.completionSearchPos.m_char += int(text.size()) - (oldEnd.m_char - anchor.m_char);
    m_view.NotifyCaretMoved(true);
}

void CEditorTyping::CompleteWord()
{
    if (m_state.completionCount == 0) {
        m_state.completionAnchor = m_view.SelStart();
        m_state.completionSearchPos = CTextPos(0, 0);
        OfferedWords().clear();
    }
    const CTextPos anchor(m_view.RowToLine(m_state.completionAnchor.m_row), m_state.completionAnchor.m_char);
    const QString word = WordBefore(m_view, anchor);
    if (word.isEmpty())
        return;
    const CSearchQuery query { word, CSearchOptions { .matchCase = true } };
    const CTextSearch search = m_view.Search();
    for (;;) {
        const CSearchResult found = search.Forward(query, m_state.completionSearchPos, SearchUnits::Rows);
        if (!found)
            break;
        const CTextPos start = found.range.start;
        const CTextPos end = found.range.end;
        m_state.completionSearchPos = end;
        const CTextLine* line = m_view.GetLine(end.m_line);
        if (!line || (start.m_char > 0 && IsCompletionWordChar(QChar(line->CharAt(start.m_char - 1)))))
            continue;
        int stop = end.m_char;
        while (stop < line->Length() && IsCandidateChar(QChar(line->CharAt(stop))))
            ++stop;
        const QString candidate = line->Mid(end.m_char, stop - end.m_char);
        if (candidate.isEmpty() || OfferedWords().contains(candidate))
            continue;
        OfferedWords().insert(candidate);
        ++m_state.completionCount;
        ReplaceCompletion(anchor, candidate);
        return;
    }
    // Nothing more: what was inserted goes, and the next Escape starts over.
    if (anchor < m_view.GetSelEndLinePos())
        ReplaceCompletion(anchor, QString());
    m_state.completionSearchPos = CTextPos(0, 0);
    ShowEditorStatusText(m_state.completionCount == 0 ? u"No auto completion match found"_s
                                                      : u"No more auto completion matches"_s);
    m_state.completionCount = 0;
}
