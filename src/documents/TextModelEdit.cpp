#include "documents/TextModel.h"
#include "documents/UndoHistory.h"
#include "text/LineFoldStream.h"
#include "text/LineIndex.h"
#include "text/LinesPromotedList.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// The edits of the text. Line edits go to the store through a quiet edit
// site (the store moves the line's tags with its text and marks the lines a
// moved tag reached), so that this file decides when the line is rescanned
// (LineTextDidChange) and what the clients hear: a multi-line edit rescans
// once, at its end.
//
// Inserted text is written as it comes, except that with "tabs as spaces"
// its tabs become blanks (expanded with the indent width). Text that was
// already in the document (the tail of a split line, a joined line, text an
// undo puts back) keeps its tabs: an edit never rewrites text the user did
// not touch, and undoing everything gives the original bytes again.

namespace {

// The next line break at or after `from`: its offset and length (CR LF and
// LF CR are one break of two); -1 when none.
std::pair<qsizetype, int> NextBreak(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        if (i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if ((next == u'\r' || next == u'\n') && next != c)
                return { i, 2 };
        }
        return { i, 1 };
    }
    return { -1, 0 };
}

bool HasBreak(QStringView text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// The pieces of a text between its line breaks, front to back.
class CPieces {
public:
    explicit CPieces(QStringView text) noexcept
        : m_text(text)
    {
    }
    // The next piece; once it was the last one, AtEnd() holds.
    QStringView Next() noexcept
    {
        const qsizetype from = m_from;
        const auto [breakAt, breakLength] = NextBreak(m_text, from);
        if (breakAt < 0) {
            m_from = -1;
            return m_text.mid(from);
        }
        m_from = breakAt + breakLength;
        return m_text.mid(from, breakAt - from);
    }
    bool AtEnd() const noexcept { return m_from < 0; }

private:
    QStringView m_text;
    qsizetype m_from = 0; // where the next piece starts; -1 after the last
};

} // namespace

// ---- clients ----

void CTextModel::HintCaret(CTextPos pos, CaretHint hint)
{
    HintSelection(pos, pos, hint);
}

void CTextModel::HintSelection(CTextPos start, CTextPos end, CaretHint hint)
{
    if (m_editingFor)
        m_editingFor->DocumentDidHintSelection(CTextRange { start, end }, hint);
}

std::optional<CTextRange> CTextModel::EditSelection() const
{
    if (!m_editingFor)
        return std::nullopt;
    return m_editingFor->EditSelection();
}

CTabSettings CTextModel::EditTabSettings() const
{
    if (m_editingFor)
        return m_editingFor->EditTabSettings();
    for (const CSourceDocClient* client : Clients())
        return client->EditTabSettings();
    return m_host.DefaultTabSettings(m_coloring->TabSettings());
}

void CTextModel::ReportChangedLines(int firstLine, int lastLine)
{
    for (CSourceDocClient* client : Clients())
        client->DocumentDidChangeLines(firstLine, lastLine);
}

void CTextModel::ReportRecoloredLines(int firstLine, int lastLine)
{
    for (CSourceDocClient* client : Clients())
        client->DocumentDidRecolorLines(firstLine, lastLine);
}

CLinesChange CTextModel::LinesChangeAt(int firstLine, int lineCount, int lastRowBefore) const
{
    return CLinesChange { firstLine, lineCount, std::max(0, m_lineIndex.LineToNearestRow(firstLine)),
        std::abs(m_lineIndex.LastRow() - lastRowBefore) };
}

void CTextModel::ReportInsertedLines(int firstLine, int lineCount, int lastRowBefore)
{
    const CLinesChange change = LinesChangeAt(firstLine, lineCount, lastRowBefore);
    for (CSourceDocClient* client : Clients())
        client->DocumentDidInsertLines(change);
}

bool CTextModel::IsModified() const noexcept
{
    return !m_history->IsAtSavePoint();
}

void CTextModel::SyncModifiedFlag()
{
    m_history->SettleEdits();
    m_host.HistoryDidMove();
}

void CTextModel::MarkModified()
{
    // Every change of the text, even one a host refusing edits lets through, is a new text to keep.
    m_host.TextWasEdited();
    // As with SetModifiedFlag, a text whose editing is off keeps its state.
    if (m_host.RefusesEdits())
        return;
    const bool wasModified = IsModified();
    m_history->NoteEdit();
    m_host.TextDidChange(wasModified);
}

bool CTextModel::RefuseEdit()
{
    if (!m_host.RefusesEdits())
        return false;
    if (m_editingFor)
        m_editingFor->DocumentDidRefuseEdit();
    return true;
}

// ---- line edits ----

void CTextModel::EditLineInsert(
    CTextLine& line, int offset, QStringView text, Recolor recolor, InsertedTabs tabs)
{
    if (text.isEmpty())
        return;
    const CTabSettings settings = EditTabSettings();
    if (tabs == InsertedTabs::AsSettingsSay && settings.tabsAsSpaces && text.contains(u'\t')) {
        const QString expanded = ExpandTabs(text, settings.indentWidth, offset);
        line.InsertText(expanded, offset, settings.indentWidth, QuietSite(), Recolor::Later);
    } else {
        line.InsertText(text, offset, settings.indentWidth, QuietSite(), Recolor::Later);
    }
    LineTextDidChange(line, offset, recolor);
}

void CTextModel::EditLineDelete(CTextLine& line, int start, int end, Recolor recolor)
{
    start = std::max(start, 0);
    end = std::min(end, line.Length());
    if (start >= end)
        return;
    line.DeleteRange(start, end, QuietSite(), Recolor::Later);
    LineTextDidChange(line, start, recolor);
}

void CTextModel::LineTextDidChange(CTextLine& line, int offset, Recolor recolor)
{
    // The line store already moved the line's tags with its text.
    if (recolor == Recolor::Later || m_coloring->ScansLinesAlone()
        || line.LineNumber() > m_coloring->ScannedTo() + 1) {
        m_coloring->WidenScanRange(line.LineNumber());
        return;
    }
    const int reach = m_coloring->RecolorLineReach(line, offset);
    if (reach > line.LineNumber())
        ReportRecoloredLines(line.LineNumber() + 1, std::min(reach, m_lineIndex.LastLine()));
}

void CTextModel::RecolorLines(int firstLine, int lastLine)
{
    for (int line = firstLine; line <= lastLine && line <= m_coloring->ScannedTo(); ++line)
        m_coloring->WidenScanRange(line);
    ReportRecoloredLines(firstLine, lastLine);
}

CTextLine* CTextModel::ClampedLine(CTextPos& pos) const
{
    const int lastLine = m_lineIndex.LastLine();
    if (lastLine < 0)
        return nullptr;
    if (pos.m_line < 0)
        pos = CTextPos(0, 0);
    if (pos.m_line > lastLine)
        pos.m_line = lastLine;
    CTextLine* line = GetLine(pos.m_line);
    pos.m_char = std::clamp(pos.m_char, 0, line->Length());
    return line;
}

// ---- insertion ----

CTextPos CTextModel::InsertInLine(CTextPos at, QStringView text, Repaint repaint, InsertedTabs tabs)
{
    if (text.isEmpty() || RefuseEdit())
        return at;
    CTextLine* line = ClampedLine(at);
    if (!line)
        return at;
    const int before = line->Length();
    EditLineInsert(*line, at.m_char, text, repaint == Repaint::Yes ? Recolor::Now : Recolor::Later, tabs);
    const CTextPos end(at.m_line, at.m_char + (line->Length() - before));
    MarkModified();
    if (repaint == Repaint::Yes)
        ReportChangedLines(at.m_line, at.m_line);
    return end;
}

CTextPos CTextModel::InsertText(QStringView text, CTextPos at, CLineFoldStream* shape,
    const CLinesPromotedList* folds, Repaint repaint, InsertedTabs tabs)
{
    if (text.isEmpty() || RefuseEdit())
        return at;
    if (!ClampedLine(at))
        return at;
    if (!HasBreak(text))
        return InsertInLine(at, text, repaint, tabs);
    MarkModified();
    const int lastLineBefore = m_lineIndex.LastLine();
    const int lastRowBefore = m_lineIndex.LastRow();
    const CTextPos end = InsertPieces(text, at, shape, tabs);
    // The new lines begin after the edited line, or at it when the text went
    // above a fold parent.
    const bool above = at.m_char == 0 && end.m_line > at.m_line && GetLine(end.m_line)->HasChildren();
    ReportInsertedText(at, end, above ? at.m_line : at.m_line + 1, m_lineIndex.LastLine() - lastLineBefore,
        lastRowBefore, repaint);
    if (folds)
        RestoreFolds(*folds);
    return end;
}

void CTextModel::ReportInsertedText(
    CTextPos at, CTextPos end, int firstNew, int added, int lastRowBefore, Repaint repaint)
{
    // Every line from the first to the last inserted one is coloured again;
    // lines below the scanned ones are pending anyway.
    const int lastMarked = std::min(end.m_line, m_coloring->ScannedTo());
    for (int number = at.m_line; number <= lastMarked; ++number)
        m_coloring->WidenScanRange(number);
    ReportInsertedLines(firstNew, added, lastRowBefore);
    if (repaint == Repaint::Yes) {
        if (CTextLine* last = GetLine(end.m_line))
            LineTextDidChange(*last, 0, Recolor::Now);
        ReportChangedLines(at.m_line, at.m_line);
    }
}

CTextPos CTextModel::InsertPieces(
    QStringView text, CTextPos at, CLineFoldStream* shape, InsertedTabs tabsMode)
{
    // The pieces are taken one at a time as their lines are made: a large
    // text (a command's output comes tens of thousands of lines at a time)
    // keeps no list of them beside its lines.
    CPieces pieces(text);
    CTextLine* line = GetLine(at.m_line);
    const bool splitExpanded = line->IsExpanded();
    const int splitDepth = line->GetDepth();
    const CTabSettings tabs = EditTabSettings();
    const bool expandTabs = tabs.tabsAsSpaces && tabsMode == InsertedTabs::AsSettingsSay;
    auto newLine = [&](QStringView piece) {
        CTextLine* fresh = CTextLinePool::Instance().Alloc(shape);
        if (expandTabs && piece.contains(u'\t'))
            fresh->SetText(
                QStringView(ExpandTabs(piece, tabs.indentWidth)), tabs.tabWidth, QuietSite(), Recolor::Later);
        else
            fresh->SetText(piece, tabs.tabWidth, QuietSite(), Recolor::Later);
        return fresh;
    };
    std::vector<CTextLine*> lines;
    // At the start of a line with fold children the text goes into new lines
    // above it, so that the folded parent moves down whole with its subtree;
    // the last piece begins the parent line.
    if (at.m_char == 0 && line->HasChildren()) {
        QStringView piece = pieces.Next();
        for (; !pieces.AtEnd(); piece = pieces.Next())
            lines.push_back(newLine(piece));
        const int last = int(lines.size());
        const CTextLine* previous = at.m_line > 0 ? GetLine(at.m_line - 1) : nullptr;
        lines.front()->SetFoldStep(previous ? splitDepth - previous->GetDepth() : 0);
        InsertLinesAt(at.m_line, lines, std::nullopt);
        CTextLine* parent = GetLine(at.m_line + last);
        const int before = parent->Length();
        EditLineInsert(*parent, 0, piece, Recolor::Later, tabsMode);
        return CTextPos(at.m_line + last, parent->Length() - before);
    }
    if (shape)
        shape->Skip();
    const QString tail = line->Mid(at.m_char);
    EditLineDelete(*line, at.m_char, line->Length(), Recolor::Later);
    EditLineInsert(*line, at.m_char, pieces.Next(), Recolor::Later, tabsMode);
    QStringView piece;
    while (!pieces.AtEnd()) {
        piece = pieces.Next();
        lines.push_back(newLine(piece));
    }
    CTextLine* end = lines.back();
    const int endChar = end->Length();
    // A text that ends with a break leaves the tail on a line of the split
    // line's depth and fold state.
    const bool endsWithBreak = piece.isEmpty();
    if (endsWithBreak)
        end->SetExpanded(splitExpanded);
    if (!tail.isEmpty())
        end->SetText(QStringView(end->Text() + tail), tabs.tabWidth, QuietSite(), Recolor::Later);
    InsertLinesAt(at.m_line + 1, lines, endsWithBreak ? std::optional<int>(splitDepth) : std::nullopt);
    return CTextPos(end->LineNumber(), endChar);
}

void CTextModel::RestoreFolds(const CLinesPromotedList& folds)
{
    for (const CPromotedLine& record : folds.Records()) {
        CTextLine* parent = GetLine(record.m_lineNumber);
        CTextLine* last = GetLine(record.m_lastChildLineNumber);
        if (!parent || !last || record.m_lastChildLineNumber <= record.m_lineNumber)
            continue;
        m_lineIndex.CollectLines(parent, last);
        const int row = m_lineIndex.LineToRow(record.m_lineNumber);
        if (row >= 0 && record.m_expanded == 0) {
            CollapseRow(row);
        } else if (row >= 0) {
            // An open fold again: no row came or went, the fold box shows.
            for (CSourceDocClient* client : Clients())
                client->DocumentDidExpandRow(row, 0);
        }
    }
}

CTextPos CTextModel::AppendRemovedText(QStringView text, AppendedLineValue value)
{
    const int lastLine = m_lineIndex.LastLine();
    const CTextPos at(lastLine, lastLine >= 0 ? GetLine(lastLine)->Length() : 0);
    const auto [breakAt, breakLength] = NextBreak(text, 0);
    if (breakAt < 0 || !m_lineIndex.AppendsAsLoaded()) {
        const CTextPos end = InsertText(text, at, nullptr, nullptr, Repaint::Yes, InsertedTabs::Keep);
        if (value == AppendedLineValue::Length && end.m_line > at.m_line) {
            CTextLine* line = GetLine(at.m_line + 1);
            for (int number = at.m_line + 1; number <= end.m_line; ++number, line = line->NextInDocument())
                line->SetClientData(quint32(line->Length()));
        }
        return end;
    }
    if (RefuseEdit())
        return at;
    MarkModified();
    const int lastRowBefore = m_lineIndex.LastRow();
    const int widestBefore = m_lineIndex.MaxLineLength();
    // The new lines first: when the pools are full nothing has changed.
    const int added = m_lineIndex.AppendLines(text.sliced(breakAt + breakLength), value);
    NoteInsertedLines(at.m_line + 1, added);
    CTextLine* line = GetLine(at.m_line);
    EditLineInsert(*line, at.m_char, text.first(breakAt), Recolor::Later, InsertedTabs::Keep);
    CTextLine* last = GetLine(m_lineIndex.LastLine());
    // As a split line's fold state goes to the line after the break.
    if (!line->IsExpanded() && last->Length() == 0)
        last->SetExpanded(false);
    if (m_lineIndex.MaxLineLength() != widestBefore)
        m_host.TextNeedsLayout();
    const CTextPos end(m_lineIndex.LastLine(), last->Length());
    ReportInsertedText(at, end, at.m_line + 1, added, lastRowBefore, Repaint::Yes);
    return end;
}

CTextLine* CTextModel::InsertEmptyLine(int lineNumber, CLineFoldStream* shape, Repaint)
{
    if (RefuseEdit())
        return nullptr;
    const int lastRowBefore = m_lineIndex.LastRow();
    CTextLine* line = CTextLinePool::Instance().Alloc(shape);
    InsertLineAt(lineNumber, line);
    MarkModified();
    ReportInsertedLines(line->LineNumber(), 1, lastRowBefore);
    return line;
}

int CTextModel::InsertTab(CTextPos at, Repaint repaint)
{
    CTextLine* line = ClampedLine(at);
    if (!line)
        return 0;
    const CTabSettings tabs = EditTabSettings();
    QString text;
    const int leading = LeadingWhiteSpaceLength(*line);
    if (tabs.indentWithSpaces && at.m_char <= leading && !line->Mid(0, at.m_char).contains(u'\t'))
        text = QString(tabs.indentWidth - at.m_char % tabs.indentWidth, u' ');
    else if (tabs.tabsAsSpaces)
        text = QString(tabs.tabWidth - at.m_char % tabs.tabWidth, u' ');
    else
        text = u"\t"_s;
    const CTextPos end = InsertText(text, at, nullptr, nullptr, repaint);
    return end.m_char - at.m_char;
}

// ---- replacement inside a line ----

bool CTextModel::ReplaceInLine(int lineNumber, std::span<CLineReplacement> ranges, Repaint repaint,
    CLoadTextPacker* packer, InsertedTabs tabsMode)
{
    if (ranges.empty() || RefuseEdit())
        return false;
    CTextLine* line = GetLine(lineNumber);
    if (!line)
        return false;
    const CTabSettings tabs = EditTabSettings();
    if (tabs.tabsAsSpaces && tabsMode == InsertedTabs::AsSettingsSay) {
        // Each text's tabs become blanks from where it stands in the new line.
        int shift = 0;
        for (CLineReplacement& range : ranges) {
            if (range.text.contains(u'\t'))
                range.text = ExpandTabs(range.text, tabs.indentWidth, range.start + shift);
            shift += int(range.text.size()) - (range.end - range.start);
        }
    }
    line->ReplaceRanges(ranges, QuietSite(), Recolor::Later, packer);
    MarkModified();
    LineTextDidChange(*line, ranges.front().start, repaint == Repaint::Yes ? Recolor::Now : Recolor::Later);
    if (repaint == Repaint::Yes)
        ReportChangedLines(lineNumber, lineNumber);
    return true;
}

// ---- deletion ----

std::unique_ptr<CLinesPromotedList> CTextModel::DeleteRange(CTextPos from, CTextPos to, Repaint repaint)
{
    if (RefuseEdit())
        return nullptr;
    CTextLine* first = GetLine(from.m_line);
    CTextLine* last = GetLine(to.m_line);
    if (!first || !last || to < from)
        return nullptr;
    from.m_char = std::clamp(from.m_char, 0, first->Length());
    to.m_char = std::clamp(to.m_char, 0, last->Length());
    if (from == to)
        return nullptr;
    MarkModified();
    const Recolor recolor = repaint == Repaint::Yes ? Recolor::Now : Recolor::Later;
    std::unique_ptr<CLinesPromotedList> folds;
    if (from.m_line == to.m_line) {
        EditLineDelete(*first, from.m_char, to.m_char, recolor);
    } else if (from.m_char > 0) {
        const QString joined = last->Mid(to.m_char);
        EditLineDelete(*first, from.m_char, first->Length(), Recolor::Later);
        folds = DeleteLines(from.m_line + 1, to.m_line, Repaint::No);
        EditLineInsert(*GetLine(from.m_line), from.m_char, joined, Recolor::Later, InsertedTabs::Keep);
        LineTextDidChange(*GetLine(from.m_line), 0, recolor);
    } else {
        folds = DeleteLines(from.m_line, to.m_line - 1, Repaint::No);
        if (CTextLine* now = GetLine(from.m_line))
            EditLineDelete(*now, 0, to.m_char, recolor);
    }
    if (repaint == Repaint::Yes)
        ReportChangedLines(from.m_line, from.m_line);
    return folds && !folds->IsEmpty() ? std::move(folds) : nullptr;
}

std::unique_ptr<CLinesPromotedList> CTextModel::DeleteLines(int firstLine, int lastLine, Repaint)
{
    if (RefuseEdit())
        return nullptr;
    if (!GetLine(firstLine) || !GetLine(lastLine) || lastLine < firstLine)
        return nullptr;
    const int lastLineBefore = m_lineIndex.LastLine();
    const int lastRowBefore = m_lineIndex.LastRow();
    const int firstRow = std::max(0, m_lineIndex.LineToNearestRow(firstLine));
    std::unique_ptr<CLinesPromotedList> folds = RemoveLines(firstLine, lastLine);
    MarkModified();
    const CLinesChange change { firstLine, lastLineBefore - m_lineIndex.LastLine(), firstRow,
        lastRowBefore - m_lineIndex.LastRow() };
    for (CSourceDocClient* client : Clients())
        client->DocumentDidRemoveLines(change);
    return folds && !folds->IsEmpty() ? std::move(folds) : nullptr;
}

// ---- indentation ----

int CTextModel::IndentLevelOf(int lineNumber, bool* exact) const
{
    const CTextLine* line = GetLine(lineNumber);
    if (!line)
        return -1;
    const CTabSettings tabs = EditTabSettings();
    bool canonical = true;
    const int level = IndentColumns(
        line->Mid(0, LeadingWhiteSpaceLength(*line)), &canonical, tabs.indentWidth, tabs.indentWithSpaces);
    if (exact)
        *exact = canonical;
    return level;
}

bool CTextModel::IndentsWithSpaces(int lineNumber) const
{
    // A file indented with blanks stays so (and one indented with tabs stays
    // with tabs), whatever the kind's setting: Python and many other files
    // break on mixed indentation. The nearest indented line above decides.
    constexpr int linesLookedAt = 200;
    for (int above = lineNumber - 1; above >= 0 && above >= lineNumber - linesLookedAt; --above) {
        const CTextLine* line = GetLine(above);
        if (!line)
            break;
        const QString indent = line->Mid(0, LeadingWhiteSpaceLength(*line));
        if (indent.isEmpty())
            continue;
        const bool blanks = std::all_of(indent.begin(), indent.end(), [](QChar c) { return c == u' '; });
        const bool tabs = std::all_of(indent.begin(), indent.end(), [](QChar c) { return c == u'\t'; });
        if (blanks || tabs)
            return blanks;
        break;
    }
    return EditTabSettings().indentWithSpaces;
}

std::optional<QString> CTextModel::SetLineIndentLevel(int lineNumber, int level)
{
    CTextLine* line = GetLine(lineNumber);
    if (!line || level < 0 || RefuseEdit())
        return std::nullopt;
    QString old;
    const bool changed = IndentsWithSpaces(lineNumber) ? line->SetIndentSpaces(level, QuietSite(), &old)
                                                       : line->SetIndentTabs(level, QuietSite(), &old);
    const int newLength = LeadingWhiteSpaceLength(*line);
    LineTextDidChange(*line, 0, Recolor::Now);
    if (!changed && old.size() == newLength)
        return std::nullopt;
    MarkModified();
    ReportChangedLines(lineNumber, lineNumber);
    return old;
}

void CTextModel::SetLineIndentText(int lineNumber, QStringView indent)
{
    CTextLine* line = GetLine(lineNumber);
    if (!line || RefuseEdit())
        return;
    line->SetIndentText(indent, QuietSite());
    LineTextDidChange(*line, 0, Recolor::Now);
    MarkModified();
    ReportChangedLines(lineNumber, lineNumber);
}

// ---- folds ----

int CTextModel::CollapseRow(int row)
{
    const int lastRowBefore = m_lineIndex.LastRow();
    const int result = m_lineIndex.CollapseRow(row);
    const int hidden = lastRowBefore - m_lineIndex.LastRow();
    for (CSourceDocClient* client : Clients())
        client->DocumentDidCollapseRow(row, hidden);
    return result;
}

int CTextModel::ExpandRow(int row)
{
    const int lastRowBefore = m_lineIndex.LastRow();
    const int result = m_lineIndex.ExpandRow(row);
    const int shown = m_lineIndex.LastRow() - lastRowBefore;
    for (CSourceDocClient* client : Clients())
        client->DocumentDidExpandRow(row, shown);
    return result;
}
