/*
 * Walks the line tree in document order to copy or measure text, so lines hidden in folds count
 * like visible ones. GetText and GetBlankedText share CopyText, and GetTextLength makes the same
 * walk without building a string, so both must count alike. The row-based variants turn rows into
 * line positions and call the line-based ones. Insertions change the line index first and then
 * tell the coloring; a removal tells the coloring before the lines leave the index.
 */
#include "documents/TextModel.h"
#include "text/FoldTreeWalker.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

using namespace Qt::StringLiterals;

// Text between two positions and its length, line insertion and removal
// with the scan range kept in step.
// Walks go in document order through folded lines too; a line break counts
// two characters (CR LF), as scripts and the checkers expect.

namespace {

enum class Blank { No, Yes };

// A count of -1 takes the rest of the line. Blanking turns each character that is not white space
// into one space and keeps tabs, so length and character positions stay those of the real text.
QString Piece(const CTextLine& line, int from, int count, Blank blank)
{
    QString text = line.Mid(from, count);
    if (blank == Blank::Yes) {
        for (QChar& c : text) {
            if (!c.isSpace())
                c = u' ';
        }
    }
    return text;
}

} // namespace

qint64 CTextModel::GetTextLength(CTextPos from, CTextPos to) const
{
    const CTextLine* first = GetLine(from.m_line);
    if (!first || !GetLine(to.m_line))
        return 0;
    if (from.m_line == to.m_line)
        return to.m_char - from.m_char;
    qint64 length = first->Length() - from.m_char + 2;
    CFoldTreeWalker walker = CFoldTreeWalker::StartAtLine(first);
    // The walker hands out its start line first; that line is already counted, so it is skipped.
    walker.Next();
    while (CTextLine* line = walker.Next()) {
        if (line->LineNumber() >= to.m_line)
            break;
        length += line->Length() + 2;
    }
    return length + to.m_char;
}

namespace {

QString CopyText(const CTextModel& document, CTextPos from, CTextPos to, CLineFoldStream* stream, Blank blank)
{
    const CTextLine* first = document.GetLine(from.m_line);
    if (!first || !document.GetLine(to.m_line))
        return {};
    if (from.m_line == to.m_line)
        return Piece(*first, from.m_char, to.m_char - from.m_char, blank);
    QString text = Piece(*first, from.m_char, -1, blank) + u"\r\n"_s;
    CFoldTreeWalker walker = CFoldTreeWalker::StartAtLine(first);
    CTextLine* previous = walker.Next();
    if (stream) {
        if (from.m_char == 0)
            stream->AppendLine(previous, nullptr);
        else
            stream->Append(1, 0);
    }
    while (CTextLine* line = walker.Next()) {
        // The last line gives only its first to.m_char characters, without a line break and
        // without an entry in the stream.
        if (line->LineNumber() >= to.m_line) {
            text += Piece(*line, 0, to.m_char, blank);
            break;
        }
        text += Piece(*line, 0, -1, blank) + u"\r\n"_s;
        if (stream)
            stream->AppendLine(line, previous);
        previous = line;
    }
    return text;
}

} // namespace

QString CTextModel::GetText(CTextPos from, CTextPos to, CLineFoldStream* stream) const
{
    return CopyText(*this, from, to, stream, Blank::No);
}

QString CTextModel::GetBlankedText(CTextPos from, CTextPos to, CLineFoldStream* stream) const
{
    return CopyText(*this, from, to, stream, Blank::Yes);
}

namespace {

// A (row, character) pair as a (line, character) pair; the end of a folded
// row's text reaches to the end of its last hidden line.
CTextPos RowToLinePosition(const CLineIndex& index, CTextPos rowPosition, bool isEnd)
{
    const CTextLine* line = index.LineAtRow(rowPosition.m_line);
    if (!line)
        return { -1, 0 };
    if (isEnd && line->HasChildren() && !line->IsExpanded() && rowPosition.m_char >= line->Length()) {
        const CTextLine* last = line->LastDescendant();
        return { last->LineNumber(), last->Length() };
    }
    return { line->LineNumber(), rowPosition.m_char };
}

} // namespace

qint64 CTextModel::GetTextLengthDirect(CTextPos fromRow, CTextPos toRow) const
{
    return GetTextLength(
        RowToLinePosition(m_lineIndex, fromRow, false), RowToLinePosition(m_lineIndex, toRow, true));
}

QString CTextModel::GetTextDirect(CTextPos fromRow, CTextPos toRow, CLineFoldStream* stream) const
{
    return GetText(
        RowToLinePosition(m_lineIndex, fromRow, false), RowToLinePosition(m_lineIndex, toRow, true), stream);
}

void CTextModel::GetFoldShape(int firstLine, int lastLine, CLineFoldStream& stream) const
{
    CTextLine* first = GetLine(firstLine);
    if (!first || !GetLine(lastLine))
        return;
    CFoldTreeWalker walker = CFoldTreeWalker::StartAtLine(first);
    CTextLine* previous = nullptr;
    while (CTextLine* line = walker.Next()) {
        // lastLine itself is left out, unless it is also the first line.
        if (line->LineNumber() >= lastLine && line != first)
            break;
        stream.AppendLine(line, previous);
        previous = line;
    }
}

void CTextModel::InsertLineAt(int lineNumber, CTextLine* line)
{
    m_lineIndex.InsertLineAt(lineNumber, line);
    m_coloring->LineInserted(lineNumber);
}

void CTextModel::InsertLinesAt(
    int lineNumber, const std::vector<CTextLine*>& lines, std::optional<int> lastDepth)
{
    if (lines.empty())
        return;
    m_lineIndex.InsertLinesAt(lineNumber, lines, lastDepth);
    NoteInsertedLines(lines.front()->LineNumber(), int(lines.size()));
}

// The scanned end is read again on each pass because LineInserted may move it. For three lines
// inserted at 5, a scanned end of 10 reports 5, 6 and 7, and one of 4 reports none.
void CTextModel::NoteInsertedLines(int first, int count)
{
    // Lines below the scanned ones change nothing there; a line inside them
    // moves the scanned end on, so every line after it is inside them too.
    for (int line = first; line < first + count && line <= m_coloring->ScannedTo(); ++line)
        m_coloring->LineInserted(line);
}

void CTextModel::InsertLineAtRow(int row, CTextLine* line)
{
    m_lineIndex.InsertLineAtRow(line, row);
    // Closed folds above make a row's number smaller than its line's, so the number is asked of
    // the line once it is in the index.
    m_coloring->LineInserted(line->LineNumber());
}

std::unique_ptr<CLinesPromotedList> CTextModel::RemoveLines(int firstLine, int lastLine)
{
    CTextLine* first = GetLine(firstLine);
    if (!first || !GetLine(lastLine) || lastLine < firstLine)
        return nullptr;
    CFoldTreeWalker walker = CFoldTreeWalker::StartAtLine(first);
    // Markers are dropped before PromoteRange, while the lines can still be walked; lastLine is
    // included.
    while (CTextLine* line = walker.Next()) {
        if (line->LineNumber() > lastLine)
            break;
        ForgetMarkersOfLine(line);
    }
    // Their tags go with them; the pending range follows the lines.
    m_coloring->LinesWillBeRemoved(firstLine, lastLine);
    return m_lineIndex.PromoteRange(firstLine, lastLine, &LoadSite());
}

int CTextModel::RevealLine(int lineNumber)
{
    CTextLine* line = GetLine(lineNumber);
    if (!line)
        return -1;
    std::vector<CTextLine*> ancestors;
    for (CTextLine* parent = line->Parent(); parent; parent = parent->Parent())
        ancestors.push_back(parent);
    // Outermost first: an inner fold has a row to expand only once the folds around it are open.
    // The host gets the first try, and the index expands the row only when the host answers false.
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        if (!(*it)->IsExpanded() && !m_host.ExpandFoldInView((*it)->LineNumber()))
            m_lineIndex.ExpandRow(m_lineIndex.LineToRow((*it)->LineNumber()));
    }
    return m_lineIndex.LineToRow(lineNumber);
}

bool CTextModel::HasFolds() const
{
    // Looking at rows is enough: a fold hidden inside a closed one lies under a visible row that
    // has children itself.
    for (int row = 0; row <= m_lineIndex.LastRow(); ++row) {
        if (m_lineIndex.LineAtRow(row)->HasChildren())
            return true;
    }
    return false;
}

bool CTextModel::UpdateMaxLineLength(int length)
{
    if (length <= m_lineIndex.MaxLineLength())
        return false;
    m_lineIndex.UpdateMaxLineLength(length);
    m_host.TextNeedsLayout();
    return true;
}
