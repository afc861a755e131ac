#include "editor/EditorDelimiterCommands.h"

#include "editor/BracketSearch.h"
#include "editor/EditorNotices.h"
#include "editor/SourceEdit.h"
#include "text/TextLine.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The one selected character, when exactly one is selected within a row.
std::optional<QChar> SelectedCharacter(const CSourceEdit& view)
{
    const CRowPos start = view.SelStart(), end = view.SelEnd();
    if (start.m_row != end.m_row || end.m_char - start.m_char != 1)
        return std::nullopt;
    const CTextLine* line = view.GetVisibleLine(start.m_row);
    if (!line || start.m_char >= line->Length())
        return std::nullopt;
    return QChar(line->CharAt(start.m_char));
}

// The partner of the delimiter at `from` as rows, its lines unfolded: an
// opener leaves `from` and sets `out` just after its closer, a closer moves
// `from` to its opener.
bool FindPartnerRows(CSourceEdit& view, QChar character, CRowPos& from, CRowPos& out)
{
    CTextPos lineFrom(view.RowToLine(from.m_row), from.m_char);
    CTextPos lineOut(view.RowToLine(out.m_row), out.m_char);
    if (lineFrom.m_line < 0 || !view.BracketSearch()->FindMatchingDelimiter(character, lineFrom, lineOut))
        return false;
    const int fromRow = view.RevealLineRow(lineFrom.m_line);
    const int outRow = view.RevealLineRow(lineOut.m_line);
    if (fromRow < 0 || outRow < 0)
        return false;
    from = CRowPos(fromRow, lineFrom.m_char);
    out = CRowPos(outRow, lineOut.m_char);
    return true;
}

} // namespace

bool CEditorDelimiterCommands::CanGoToDelimiter() const
{
    const std::optional<QChar> selected = SelectedCharacter(m_view);
    return selected && m_view.CodeRules().IsBracketChar(selected->unicode());
}

void CEditorDelimiterCommands::GoToDelimiter()
{
    const std::optional<QChar> selected = SelectedCharacter(m_view);
    if (!selected)
        return;
    const CRowPos start = m_view.SelStart();
    CRowPos from = start, out = start;
    if (!FindPartnerRows(m_view, *selected, from, out)) {
        ShowEditorStatusText(u"Delimiter not found"_s);
        return;
    }
    if (from == start) {
        // An opener: select its closer, the character before `out`.
        if (out.m_char > 0)
            m_view.SetSelectionRows(CRowPos(out.m_row, out.m_char - 1), out);
    } else {
        // A closer: select its opener.
        const CTextLine* line = m_view.GetVisibleLine(from.m_row);
        if (line && from.m_char < line->Length())
            m_view.SetSelectionRows(from, CRowPos(from.m_row, from.m_char + 1));
    }
    m_view.EnsurePosVisible(m_view.SelStart());
    m_view.NotifyCaretMoved(true);
}

void CEditorDelimiterCommands::SelectToDelimiter()
{
    const std::optional<QChar> selected = SelectedCharacter(m_view);
    if (!selected)
        return;
    CRowPos from = m_view.SelStart(), out = from;
    if (!FindPartnerRows(m_view, *selected, from, out)) {
        ShowEditorStatusText(u"Delimiter not found"_s);
        return;
    }
    m_view.SetSelectionRows(from, out);
    m_view.EnsurePosVisible(m_view.SelStart());
    m_view.NotifyCaretMoved(true);
}
