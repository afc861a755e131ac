#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "documents/SourceDoc.h"
#include "scripthost/ScriptCache.h"
#include "text/FoldTreeWalker.h"
#include "text/TextLine.h"
#include "text/TextLinePool.h"

#include <QFileInfo>
#include <array>

using namespace Qt::StringLiterals;

// Text between two positions, its length and checksum, line insertion and
// removal with the scan range kept in step, and showing lines in a view.
// Walks go in document order through folded lines too; a line break counts
// two characters (CR LF), as scripts and the checkers expect.

namespace {

enum class Blank { No, Yes };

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

std::array<quint32, 256> MakeCrcTable()
{
    std::array<quint32, 256> table {};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

quint32 CrcStep(quint32 crc, QByteArrayView bytes)
{
    static const std::array<quint32, 256> table = MakeCrcTable();
    for (const char b : bytes)
        crc = table[(crc ^ uchar(b)) & 0xFF] ^ (crc >> 8);
    return crc;
}

} // namespace

qint64 CSourceDoc::GetTextLength(CTextPos from, CTextPos to) const
{
    const CTextLine* first = GetLine(from.m_line);
    if (!first || !GetLine(to.m_line))
        return 0;
    if (from.m_line == to.m_line)
        return to.m_char - from.m_char;
    qint64 length = first->Length() - from.m_char + 2;
    CFoldTreeWalker walker = CFoldTreeWalker::StartAtLine(first);
    walker.Next();
    while (CTextLine* line = walker.Next()) {
        if (line->LineNumber() >= to.m_line)
            break;
        length += line->Length() + 2;
    }
    return length + to.m_char;
}

namespace {

QString CopyText(const CSourceDoc& document, CTextPos from, CTextPos to, CLineFoldStream* stream, Blank blank)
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

QString CSourceDoc::GetText(CTextPos from, CTextPos to, CLineFoldStream* stream) const
{
    return CopyText(*this, from, to, stream, Blank::No);
}

QString CSourceDoc::GetBlankedText(CTextPos from, CTextPos to, CLineFoldStream* stream) const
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

qint64 CSourceDoc::GetTextLengthDirect(CTextPos fromRow, CTextPos toRow) const
{
    return GetTextLength(
        RowToLinePosition(m_lineIndex, fromRow, false), RowToLinePosition(m_lineIndex, toRow, true));
}

QString CSourceDoc::GetTextDirect(CTextPos fromRow, CTextPos toRow, CLineFoldStream* stream) const
{
    return GetText(
        RowToLinePosition(m_lineIndex, fromRow, false), RowToLinePosition(m_lineIndex, toRow, true), stream);
}

void CSourceDoc::GetFoldShape(int firstLine, int lastLine, CLineFoldStream& stream) const
{
    CTextLine* first = GetLine(firstLine);
    if (!first || !GetLine(lastLine))
        return;
    CFoldTreeWalker walker = CFoldTreeWalker::StartAtLine(first);
    CTextLine* previous = nullptr;
    while (CTextLine* line = walker.Next()) {
        if (line->LineNumber() >= lastLine && line != first)
            break;
        stream.AppendLine(line, previous);
        previous = line;
    }
}

void CSourceDoc::InsertLineAt(int lineNumber, CTextLine* line)
{
    m_lineIndex.InsertLineAt(lineNumber, line);
    m_coloring->LineInserted(lineNumber);
}

void CSourceDoc::InsertLinesAt(
    int lineNumber, const std::vector<CTextLine*>& lines, std::optional<int> lastDepth)
{
    if (lines.empty())
        return;
    m_lineIndex.InsertLinesAt(lineNumber, lines, lastDepth);
    NoteInsertedLines(lines.front()->LineNumber(), int(lines.size()));
}

void CSourceDoc::NoteInsertedLines(int first, int count)
{
    // Lines below the scanned ones change nothing there; a line inside them
    // moves the scanned end on, so every line after it is inside them too.
    for (int line = first; line < first + count && line <= m_coloring->ScannedTo(); ++line)
        m_coloring->LineInserted(line);
}

void CSourceDoc::InsertLineAtRow(int row, CTextLine* line)
{
    m_lineIndex.InsertLineAtRow(line, row);
    m_coloring->LineInserted(line->LineNumber());
}

std::unique_ptr<CLinesPromotedList> CSourceDoc::RemoveLines(int firstLine, int lastLine)
{
    CTextLine* first = GetLine(firstLine);
    if (!first || !GetLine(lastLine) || lastLine < firstLine)
        return nullptr;
    CFoldTreeWalker walker = CFoldTreeWalker::StartAtLine(first);
    while (CTextLine* line = walker.Next()) {
        if (line->LineNumber() > lastLine)
            break;
        ForgetMarkersOfLine(line);
    }
    // Their tags go with them; the pending range follows the lines.
    m_coloring->LinesWillBeRemoved(firstLine, lastLine);
    return m_lineIndex.PromoteRange(firstLine, lastLine, EditSite());
}

int CSourceDoc::RevealLine(int lineNumber)
{
    CTextLine* line = GetLine(lineNumber);
    if (!line)
        return -1;
    std::vector<CTextLine*> ancestors;
    for (CTextLine* parent = line->Parent(); parent; parent = parent->Parent())
        ancestors.push_back(parent);
    CDocumentView* view = nullptr;
    for (CDocumentView* candidate : Views()) {
        if (candidate->IsSourceEditor()) {
            view = candidate;
            break;
        }
    }
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        if ((*it)->IsExpanded())
            continue;
        if (view)
            view->ExpandFold((*it)->LineNumber());
        else
            m_lineIndex.ExpandRow(m_lineIndex.LineToRow((*it)->LineNumber()));
    }
    return m_lineIndex.LineToRow(lineNumber);
}

bool CSourceDoc::HasFolds() const
{
    for (int row = 0; row <= m_lineIndex.LastRow(); ++row) {
        if (m_lineIndex.LineAtRow(row)->HasChildren())
            return true;
    }
    return false;
}

bool CSourceDoc::UpdateMaxLineLength(int length)
{
    if (length <= m_lineIndex.MaxLineLength())
        return false;
    m_lineIndex.UpdateMaxLineLength(length);
    ReportLayoutChange();
    return true;
}

void CSourceDoc::ReportLayoutChange()
{
    for (CDocumentView* view : Views()) {
        if (view->IsSourceEditor())
            view->DocumentNeedsLayout();
    }
}

void CSourceDoc::ResetContents()
{
    if (IsRereading() || IsSaving() || IsClosing())
        return;
    SetRereading(true);
    const int previousCount = LineCount();
    m_blocks.clear();
    m_markers.clear();
    m_otherMarkers.clear();
    m_coloring->ForgetAllLines();
    m_lineIndex.FreeAllLines();
    m_lineIndex.Reserve(0, std::max(previousCount, 100));
    m_foldStream = CLineFoldStream();
    m_lineIndex.AppendLine(CTextLinePool::Instance().Alloc(nullptr));
    if (!GetPathName().isEmpty())
        InvalidateCachedScript(GetPathName());
    SetRereading(false);
}

quint32 CSourceDoc::ComputeTextCrc() const
{
    quint32 crc = 0xFFFFFFFFu;
    if (CTextLine* first = GetLine(0)) {
        CFoldTreeWalker walker = CFoldTreeWalker::StartAtLine(first);
        while (CTextLine* line = walker.Next()) {
            crc = CrcStep(crc, "\n");
            crc = CrcStep(crc, line->Text().toUtf8());
        }
    }
    for (const QString& path : m_relatedFiles) {
        const std::optional<CFileStamp> stamp = ReadFileStamp(path);
        if (!stamp)
            continue;
        // The write time as the stored form counts it: 100 ns steps since 1601.
        const quint64 fileTime = quint64(stamp->modifiedNs / 100) + 116444736000000000ull;
        char bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = char((fileTime >> (8 * i)) & 0xFF);
        crc = CrcStep(crc, QByteArrayView(bytes, 8));
    }
    return crc;
}

// ---- views ----

namespace {

CDocumentView* ChooseView(CSourceDoc& document)
{
    CDocumentView* active = CSourceDoc::GetActiveEditorView();
    if (active && active->IsSourceEditor() && active->GetDocument() == &document)
        return active;
    return document.FirstView();
}

void Activate(CSourceDoc& document, CDocumentView* view, bool activate)
{
    if (!activate)
        return;
    for (CDocumentFrame* frame : document.Frames()) {
        if (frame->ActiveView() == view || frame == document.Frames().back()) {
            frame->BringForward(true);
            return;
        }
    }
}

CSourceDoc& Target(CSourceDoc& document)
{
    if (auto* linked = dynamic_cast<CSourceDoc*>(document.GetLinkedDocument()))
        return *linked;
    return document;
}

} // namespace

namespace {

// The view a Show operation works in, after activating it when asked; null without one.
CDocumentView* ShowingView(CSourceDoc& document, bool activate)
{
    CSourceDoc& target = Target(document);
    CDocumentView* view = ChooseView(target);
    if (view)
        Activate(target, view, activate);
    return view;
}

} // namespace

void CSourceDoc::ShowLine(int oneBasedLine, int, bool activate)
{
    CDocumentView* view = ShowingView(*this, activate);
    if (view && view->IsSourceEditor() && oneBasedLine >= 0)
        view->SelectLine(oneBasedLine);
}

void CSourceDoc::ShowColumns(CTextPos from, CTextPos to, int, bool activate)
{
    CDocumentView* view = ShowingView(*this, activate);
    if (view && view->IsSourceEditor() && from.m_line >= 0 && to.m_line >= 0) {
        view->SelectLineColumns(from.m_line, from.m_char, to.m_line, to.m_char);
        view->ScrollLineIntoView(from.m_line);
    }
}

void CSourceDoc::ShowRange(CTextPos from, CTextPos to, int, bool activate)
{
    CDocumentView* view = ShowingView(*this, activate);
    if (view && view->IsSourceEditor()) {
        view->SelectRange(from, to);
        view->ScrollLineIntoView(from.m_line);
    }
}
