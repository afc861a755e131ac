#include "base/MainFrameRequests.h"
#include "documents/SourceDoc.h"
#include "editor/SourceEdit.h"
#include "editor/UndoHistory.h"
#include "platform/MessageBox.h"
#include "scripthost/EventScripts.h"
#include "text/LineFoldStream.h"
#include "text/LineIndex.h"
#include "text/LinesPromotedList.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

#include <QApplication>

using namespace Qt::StringLiterals;

// The text primitives: every change of the text goes through them. Line
// edits go to the store through a quiet edit site (the store moves the
// line's tags with its text and marks the lines a moved tag reached), so
// that this file decides when the line is rescanned (LineTextDidChange) and
// repaints what changed: a multi-line edit rescans once, at its end.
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

} // namespace

class CSourceEdit::CQuietEditSite final : public CLineEditSite {
public:
    explicit CQuietEditSite(CSourceEdit& view)
        : m_view(view)
    {
    }
    CTabSettings TabSettings() const override
    {
        // Edits never convert blanks to tabs; that is for loading a file.
        CTabSettings settings = m_view.TabSettings();
        settings.openConversion = false;
        if (m_view.m_keepTabs)
            settings.tabsAsSpaces = false;
        return settings;
    }
    void RecolorLine(CTextLine&, int) override { }
    void LineNeedsScan(int) override { }
    void LineLengthDidChange(int length) override { m_view.LineLengthDidChange(length); }
    void LineNeedsRepaint(CTextLine&) override { }
    // Tags an edit moved or removed may have coloured later lines.
    void MarkLinesForRecolor(CTextLine& line, int lastLine) override
    {
        if (CSourceDoc* document = m_view.Document())
            document->Coloring().MarkLinesForRecolor(line, lastLine);
    }

private:
    CSourceEdit& m_view;
};

CLineEditSite& CSourceEdit::QuietSite()
{
    if (!m_quietSite)
        m_quietSite = std::make_unique<CQuietEditSite>(*this);
    return *m_quietSite;
}

void CSourceEdit::EditLineInsert(CTextLine& line, int offset, QStringView text, Recolor recolor)
{
    if (text.isEmpty())
        return;
    line.InsertText(text, offset, m_tabs.indentWidth, QuietSite(), Recolor::Later);
    LineTextDidChange(line, offset, recolor);
}

void CSourceEdit::EditLineDelete(CTextLine& line, int start, int end, Recolor recolor)
{
    start = std::max(start, 0);
    end = std::min(end, line.Length());
    if (start >= end)
        return;
    line.DeleteRange(start, end, QuietSite(), Recolor::Later);
    LineTextDidChange(line, start, recolor);
}

// ---- refusal and notices ----

const QString& CSourceEdit::EditingDisabledText()
{
    static const QString text = u"Cannot modify a file that is not enabled for editing.\n"
                                u"This file may be open in another application, may be\n"
                                u"a read-only file or may be disabled for editing.\n"
                                u"To enable editing choose the 'Edit File' command in the\n"
                                u"context menu."_s;
    return text;
}

bool CSourceEdit::RefuseEdit()
{
    if (!IsEditingDisabledForEdit())
        return false;
    if (m_refusalCount == 0) {
        if (!ProcessApplicationNotice(u"ModifyingReadOnlyFile"_s, QString()))
            QApplication::beep();
        MainFrameRequests().SetStatusText(EditingDisabledText());
        ++m_refusalCount;
    } else {
        platform::DoMessageBox(EditingDisabledText());
    }
    return true;
}

void CSourceEdit::NotifyEdit(bool markModified, int row)
{
    CSourceDoc* document = Document();
    if (!document)
        return;
    if (markModified && (!document->ModifiedFlag() || !document->ChangedSinceBackup()))
        document->SetModifiedFlag(true);
    document->NotifyOtherViews(this, row);
}

void CSourceEdit::SyncOtherViews(int firstRow, int lastRow)
{
    if (CSourceDoc* document = Document())
        document->SyncOtherViewsSelection(this, RowToLine(firstRow), RowToLine(lastRow));
}

void CSourceEdit::MarkLinePending(int lineNumber)
{
    if (CSourceDoc* document = Document())
        document->WidenScanRange(lineNumber);
}

bool CSourceEdit::IsLinePending(int lineNumber) const
{
    const CSourceDoc* document = Document();
    return document && document->IsLinePending(lineNumber);
}

// ---- insertion ----

CTextPos CSourceEdit::InsertInLine(CTextPos at, QStringView text, Repaint repaint)
{
    if (text.isEmpty() || RefuseEdit())
        return at;
    CTextLine* line = ClampLinePos(at);
    if (!line)
        return at;
    const int before = line->Length();
    EditLineInsert(*line, at.m_char, text, repaint == Repaint::Yes ? Recolor::Now : Recolor::Later);
    const CTextPos end(at.m_line, at.m_char + (line->Length() - before));
    const int row = LineToRow(at.m_line);
    if (repaint == Repaint::Yes) {
        if (row >= 0 && isVisible())
            RepaintFromPos(at, 0);
        NotifyEdit(true, row);
    } else if (CSourceDoc* document = Document(); document && !document->ModifiedFlag()) {
        document->SetModifiedFlag(true);
    }
    return end;
}

CTextPos CSourceEdit::InsertText(
    QStringView text, CTextPos at, CLineFoldStream* shape, const CLinesPromotedList* folds, Repaint repaint)
{
    if (text.isEmpty() || RefuseEdit())
        return at;
    CSourceDoc* document = Document();
    if (!document || !ClampLinePos(at))
        return at;
    if (!HasBreak(text))
        return InsertInLine(at, text, repaint);
    if (!document->ModifiedFlag())
        document->SetModifiedFlag(true);
    bool newVisibleRows = false;
    const CTextPos end = InsertPieces(text, at, shape, newVisibleRows);
    // Every line from the first to the last inserted one is coloured again.
    for (int number = at.m_line; number <= end.m_line; ++number)
        MarkLinePending(number);
    if (repaint == Repaint::Yes) {
        if (CTextLine* last = GetLine(end.m_line))
            LineTextDidChange(*last, 0, Recolor::Now);
    }
    if (folds)
        RestoreFolds(*folds, repaint);
    RecalcLayout();
    if (repaint == Repaint::Yes) {
        const int row = LineToRow(at.m_line);
        if (row >= 0 && isVisible())
            RepaintFromPos(at, newVisibleRows ? 1 : 0);
        NotifyEdit(true, row);
    }
    return end;
}

CTextPos CSourceEdit::InsertPieces(
    QStringView text, CTextPos at, CLineFoldStream* shape, bool& newVisibleRows)
{
    CSourceDoc* document = Document();
    std::vector<QStringView> pieces;
    for (qsizetype pos = 0;;) {
        const auto [breakAt, breakLength] = NextBreak(text, pos);
        if (breakAt < 0) {
            pieces.push_back(text.mid(pos));
            break;
        }
        pieces.push_back(text.mid(pos, breakAt - pos));
        pos = breakAt + breakLength;
    }
    CTextLine* line = GetLine(at.m_line);
    const bool splitExpanded = line->IsExpanded();
    const int splitDepth = line->GetDepth();
    const bool expandTabs = m_tabs.spacesForTab && !m_keepTabs;
    auto newLine = [&](QStringView piece) {
        CTextLine* fresh = CTextLinePool::Instance().Alloc(shape);
        if (expandTabs && piece.contains(u'\t'))
            fresh->SetText(QStringView(ExpandTabs(piece, m_tabs.indentWidth)), m_tabs.tabWidth, QuietSite(),
                Recolor::Later);
        else
            fresh->SetText(piece, m_tabs.tabWidth, QuietSite(), Recolor::Later);
        return fresh;
    };
    std::vector<CTextLine*> lines;
    const int last = int(pieces.size()) - 1;
    // At the start of a line with fold children the text goes into new lines
    // above it, so that the folded parent moves down whole with its subtree;
    // the last piece begins the parent line.
    if (at.m_char == 0 && line->HasChildren()) {
        for (int i = 0; i < last; ++i)
            lines.push_back(newLine(pieces[std::size_t(i)]));
        const CTextLine* previous = at.m_line > 0 ? GetLine(at.m_line - 1) : nullptr;
        lines.front()->SetFoldStep(previous ? splitDepth - previous->GetDepth() : 0);
        document->InsertLinesAt(at.m_line, lines, std::nullopt);
        CTextLine* parent = GetLine(at.m_line + last);
        const int before = parent->Length();
        EditLineInsert(*parent, 0, pieces.back(), Recolor::Later);
        newVisibleRows = LineToRow(at.m_line) >= 0;
        return CTextPos(at.m_line + last, parent->Length() - before);
    }
    if (shape)
        shape->Skip();
    const QString tail = line->Mid(at.m_char);
    EditLineDelete(*line, at.m_char, line->Length(), Recolor::Later);
    EditLineInsert(*line, at.m_char, pieces.front(), Recolor::Later);
    for (int i = 1; i <= last; ++i)
        lines.push_back(newLine(pieces[std::size_t(i)]));
    CTextLine* end = lines.back();
    const int endChar = end->Length();
    // A text that ends with a break leaves the tail on a line of the split
    // line's depth and fold state.
    const bool endsWithBreak = pieces.back().isEmpty();
    if (endsWithBreak)
        end->SetExpanded(splitExpanded);
    if (!tail.isEmpty())
        end->SetText(QStringView(end->Text() + tail), m_tabs.tabWidth, QuietSite(), Recolor::Later);
    document->InsertLinesAt(
        at.m_line + 1, lines, endsWithBreak ? std::optional<int>(splitDepth) : std::nullopt);
    newVisibleRows = LineToRow(at.m_line + 1) >= 0 || LineToRow(end->LineNumber()) >= 0;
    return CTextPos(end->LineNumber(), endChar);
}

void CSourceEdit::RestoreFolds(const CLinesPromotedList& folds, Repaint repaint)
{
    CLineIndex* index = Index();
    if (!index)
        return;
    for (const CPromotedLine& record : folds.Records()) {
        CTextLine* parent = GetLine(record.m_lineNumber);
        CTextLine* last = GetLine(record.m_lastChildLineNumber);
        if (!parent || !last || record.m_lastChildLineNumber <= record.m_lineNumber)
            continue;
        index->CollectLines(parent, last);
        const int row = LineToRow(record.m_lineNumber);
        if (row >= 0 && record.m_expanded == 0)
            CollapseRow(row, repaint == Repaint::Yes && isVisible());
        if (row >= 0)
            InvalidateRowMargin(row);
    }
}

CTextPos CSourceEdit::InsertRemovedText(
    QStringView text, CTextPos at, CLineFoldStream* shape, const CLinesPromotedList* folds, Repaint repaint)
{
    const bool keep = std::exchange(m_keepTabs, true);
    const CTextPos end = InsertText(text, at, shape, folds, repaint);
    m_keepTabs = keep;
    return end;
}

CTextLine* CSourceEdit::InsertEmptyLine(int lineNumber, CLineFoldStream* shape, Repaint repaint)
{
    if (RefuseEdit())
        return nullptr;
    CSourceDoc* document = Document();
    if (!document)
        return nullptr;
    CTextLine* line = CTextLinePool::Instance().Alloc(shape);
    document->InsertLineAt(lineNumber, line);
    UpdateLineNumberMargin();
    const int row = LineToRow(line->LineNumber());
    RecalcLayout();
    if (repaint == Repaint::Yes) {
        if (row >= 0 && isVisible()) {
            InvalidateRows(row, m_firstRow + m_pageRows + 1);
            InvalidateRowMargin(row);
        }
        NotifyEdit(true, row > 0 ? row - 1 : row);
    } else if (!document->ModifiedFlag()) {
        document->SetModifiedFlag(true);
    }
    return line;
}

int CSourceEdit::InsertTab(CTextPos at, Repaint repaint)
{
    CTextLine* line = ClampLinePos(at);
    if (!line)
        return 0;
    QString text;
    const int leading = LeadingWhiteSpaceLength(*line);
    if (m_tabs.spacesForIndent && at.m_char <= leading && !line->Mid(0, at.m_char).contains(u'\t'))
        text = QString(m_tabs.indentWidth - at.m_char % m_tabs.indentWidth, u' ');
    else if (m_tabs.spacesForTab)
        text = QString(m_tabs.tabWidth - at.m_char % m_tabs.tabWidth, u' ');
    else
        text = u"\t"_s;
    const CTextPos end = InsertText(text, at, nullptr, nullptr, repaint);
    return end.m_char - at.m_char;
}

// ---- deletion ----

std::unique_ptr<CLinesPromotedList> CSourceEdit::DeleteRange(CTextPos from, CTextPos to, Repaint repaint)
{
    if (RefuseEdit())
        return nullptr;
    CSourceDoc* document = Document();
    CTextLine* first = GetLine(from.m_line);
    CTextLine* last = GetLine(to.m_line);
    if (!document || !first || !last || to < from)
        return nullptr;
    from.m_char = std::clamp(from.m_char, 0, first->Length());
    to.m_char = std::clamp(to.m_char, 0, last->Length());
    if (from == to)
        return nullptr;
    const int row = LineToRow(from.m_line);
    if (!document->ModifiedFlag())
        document->SetModifiedFlag(true);
    const Recolor recolor = repaint == Repaint::Yes ? Recolor::Now : Recolor::Later;
    std::unique_ptr<CLinesPromotedList> folds;
    if (from.m_line == to.m_line) {
        EditLineDelete(*first, from.m_char, to.m_char, recolor);
    } else if (from.m_char > 0) {
        const QString joined = last->Mid(to.m_char);
        EditLineDelete(*first, from.m_char, first->Length(), Recolor::Later);
        folds = DeleteLines(from.m_line + 1, to.m_line, Repaint::No);
        const bool keep = std::exchange(m_keepTabs, true);
        EditLineInsert(*GetLine(from.m_line), from.m_char, joined, Recolor::Later);
        m_keepTabs = keep;
        LineTextDidChange(*GetLine(from.m_line), 0, recolor);
    } else {
        folds = DeleteLines(from.m_line, to.m_line - 1, Repaint::No);
        if (CTextLine* now = GetLine(from.m_line))
            EditLineDelete(*now, 0, to.m_char, recolor);
    }
    if (repaint == Repaint::Yes) {
        if (row >= 0 && isVisible())
            RepaintFromPos(CTextPos(from.m_line, 0), from.m_line == to.m_line ? 0 : 1);
        NotifyEdit(true, row);
    }
    return folds && !folds->IsEmpty() ? std::move(folds) : nullptr;
}

std::unique_ptr<CLinesPromotedList> CSourceEdit::DeleteLines(int firstLine, int lastLine, Repaint repaint)
{
    if (RefuseEdit())
        return nullptr;
    CSourceDoc* document = Document();
    if (!document || !GetLine(firstLine) || !GetLine(lastLine) || lastLine < firstLine)
        return nullptr;
    const int firstRow = document->LineIndex().LineToNearestRow(firstLine);
    std::unique_ptr<CLinesPromotedList> folds = document->RemoveLines(firstLine, lastLine);
    UpdateLineNumberMargin();
    if (!document->ModifiedFlag())
        document->SetModifiedFlag(true);
    if (m_firstRow > LastRow())
        m_firstRow = std::max(0, LastRow());
    RecalcLayout();
    if (repaint == Repaint::Yes && isVisible()) {
        InvalidateRows(std::max(0, firstRow), m_firstRow + m_pageRows + 1);
        InvalidateRowMargin(std::max(0, firstRow));
    }
    if (repaint == Repaint::Yes)
        NotifyEdit(true, firstRow);
    return folds && !folds->IsEmpty() ? std::move(folds) : nullptr;
}

QString CSourceEdit::GetLineRangeText(CTextPos from, CTextPos to, CLineFoldStream* stream) const
{
    const CSourceDoc* document = Document();
    return document ? document->GetText(from, to, stream) : QString();
}

// ---- indentation ----

int CSourceEdit::IndentLevelOf(int lineNumber, bool* exact) const
{
    const CTextLine* line = GetLine(lineNumber);
    if (!line)
        return -1;
    bool canonical = true;
    const int level = IndentColumns(line->Mid(0, LeadingWhiteSpaceLength(*line)), &canonical,
        m_tabs.indentWidth, m_tabs.spacesForIndent != 0);
    if (exact)
        *exact = canonical;
    return level;
}

std::optional<QString> CSourceEdit::SetLineIndentLevel(int lineNumber, int level)
{
    CTextLine* line = GetLine(lineNumber);
    if (!line || level < 0 || RefuseEdit())
        return std::nullopt;
    QString old;
    const bool changed = m_tabs.spacesForIndent ? line->SetIndentSpaces(level, QuietSite(), &old)
                                                : line->SetIndentTabs(level, QuietSite(), &old);
    const int newLength = LeadingWhiteSpaceLength(*line);
    LineTextDidChange(*line, 0, Recolor::Now);
    if (!changed && old.size() == newLength)
        return std::nullopt;
    InvalidateLine(line, false);
    NotifyEdit(true, LineToRow(lineNumber));
    return old;
}

void CSourceEdit::SetLineIndentText(int lineNumber, QStringView indent)
{
    CTextLine* line = GetLine(lineNumber);
    if (!line || RefuseEdit())
        return;
    line->SetIndentText(indent, QuietSite());
    LineTextDidChange(*line, 0, Recolor::Now);
    InvalidateLine(line, false);
    NotifyEdit(true, LineToRow(lineNumber));
}

// ---- the caret and the screen after an edit ----

void CSourceEdit::PlaceCaretAfter(CTextPos end)
{
    const CTextLine* line = GetLine(end.m_line);
    if (!line) {
        ValidateSelection();
        return;
    }
    int row = LineToRow(end.m_line);
    int character = end.m_char;
    if (row < 0) {
        row = Index()->LineToNearestRow(end.m_line);
        const CTextLine* shown = GetVisibleLine(row);
        character = shown ? shown->Length() : 0;
    }
    if (HasSelection())
        ClearSelection();
    SetCaret(row, character, true);
}

void CSourceEdit::RepaintFromPos(CTextPos pos, int rowsAdded)
{
    const int row = LineToRow(pos.m_line);
    if (row < 0 || !isVisible())
        return;
    // A marked block around the position paints its background from its start.
    if (rowsAdded > 0) {
        InvalidateRows(row, m_firstRow + m_pageRows + 1);
        InvalidateRowMargin(row);
        viewport()->update(QRect(0, RowOrigin(row).y(), m_marginWidth, viewport()->height()));
    } else {
        InvalidateRows(row, row);
    }
}

void CSourceEdit::AdjustSelectionAfterReplace(
    CTextPos selStart, CTextPos selEnd, CTextPos from, CTextPos oldEnd, CTextPos newEnd)
{
    if (from >= selEnd)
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
    const CTextPos start = map(selStart);
    const CTextPos end = map(selEnd);
    if (!(start < end)) {
        PlaceCaretAfter(start);
        return;
    }
    SetSelectionLines(start, end);
}
