#include "text/ScanContext.h"

#include "text/ScanSite.h"
#include "text/SyntaxTag.h"
#include "text/TabConversion.h"
#include "text/TextLine.h"

#include <algorithm>
#include <boost/container/small_vector.hpp>
#include <vector>

bool IsScanWordCharOutsideAscii(QChar c) noexcept
{
    return c.isLetterOrNumber() || c == u'_' || c.isMark() || c.isSurrogate();
}

bool StartsWithCaseless(QStringView text, QStringView prefix) noexcept
{
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        const char16_t a = text[i].unicode();
        const char16_t b = prefix[i].unicode();
        if (a == b)
            continue;
        if (a >= 0x80 || b >= 0x80)
            return text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
        // Two ASCII units that differ match only as the two cases of a letter.
        const char16_t folded = a | 0x20;
        if (folded != (b | 0x20) || folded < u'a' || folded > u'z')
            return false;
    }
    return true;
}

namespace {

// Texts of earlier scans whose storage the next scans reuse: a scan of every
// line would otherwise allocate a string per line. A stack, since a script
// hook may start a scan while another one waits.
std::vector<QString>& SpareTexts()
{
    // Every scan asks for the stack twice: a thread-local with a destructor
    // is reached through a call each time, a plain pointer in the thread's
    // static block by one load, so the pointer is kept beside the stack.
    static thread_local std::vector<QString>* spare __attribute__((tls_model("initial-exec"))) = nullptr;
    if (!spare) [[unlikely]] {
        thread_local std::vector<QString> stack;
        spare = &stack;
    }
    return *spare;
}

QString TextOf(const CTextLine& line)
{
    std::vector<QString>& spare = SpareTexts();
    if (spare.empty())
        return line.Text();
    QString text = std::move(spare.back());
    spare.pop_back();
    // Resizing keeps the storage when it is large enough.
    text.resize(line.Length());
    line.CopyUnits(0, line.Length(), text.data());
    return text;
}

} // namespace

CScanContext::CScanContext(CTextLine& line, CScanSite* editor, int column)
    : m_line(&line)
    , m_editor(editor)
    , m_pos(0)
    , m_buffer(TextOf(line))
    , m_runs(line.ColorRuns().ToList())
{
    m_pos = qBound(0, column, Length());
    RestartAt(m_pos);
}

CScanContext::~CScanContext()
{
    try {
        if (m_changed)
            Store();
    } catch (const std::bad_alloc&) {
        // The line keeps the runs it had, which still cover its text.
    }
    // Very long lines do not keep their storage for the lines after them.
    constexpr qsizetype KeptCapacity = 4096;
    std::vector<QString>& spare = SpareTexts();
    if (m_buffer.capacity() <= KeptCapacity && spare.size() < 4)
        spare.push_back(std::move(m_buffer));
}

void CScanContext::Store()
{
    if (m_backgroundRead)
        m_line->StoreRuns(m_runs, m_background);
    else
        m_line->StoreColorRuns(m_runs);
    m_changed = false;
}

CColorRunList& CScanContext::Background()
{
    if (!m_backgroundRead) {
        m_background = m_line->BackgroundRuns().ToList();
        m_backgroundRead = true;
    }
    m_changed = true;
    return m_background;
}

void CScanContext::ResetBackground(int length)
{
    ResetBackgroundRuns(Background(), length);
}

bool CScanContext::MatchesAt(int offset, QStringView text, Qt::CaseSensitivity cs) const noexcept
{
    if (cs == Qt::CaseInsensitive)
        return StartsWithCaseless(QStringView(m_text).sliced(offset), text);
    const QChar* at = m_text.constData() + offset;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (at[i] != text[i])
            return false;
    }
    return true;
}

int CScanContext::NextCharacter(int offset) const noexcept
{
    if (offset + 1 < Length() && m_text[offset].isHighSurrogate() && m_text[offset + 1].isLowSurrogate())
        return offset + 2;
    return offset + 1;
}

void CScanContext::SkipControlAndBlanks() noexcept
{
    while (m_pos < Length() && (m_text[m_pos].unicode() <= 0x20 || m_text[m_pos].isSpace()))
        ++m_pos;
}

void CScanContext::SkipWordChars() noexcept
{
    while (m_pos < Length() && IsScanWordChar(m_text[m_pos]))
        ++m_pos;
}

void CScanContext::RestartAt(int column)
{
    m_changed = true;
    // The run that holds the column (past the runs that end at or before
    // it) is where the scan goes on; the runs after it go.
    std::size_t index = 0;
    int start = 0;
    while (index + 1 < m_runs.size() && start < column && start + m_runs[index].m_length <= column)
        start += m_runs[index++].m_length;
    m_runs.erase(m_runs.begin() + std::ptrdiff_t(index) + 1, m_runs.end());
    CColorRun& run = m_runs[index];
    if (start < column) {
        run.m_length = column - start;
        m_runs.push_back({ PlainTextClass, 0, Length() - column });
        m_runColumn = column;
    } else if (index > 0 && m_runs[index - 1].m_class == PlainTextClass) {
        // Plain text before the column takes the rest, as a scan from the
        // line start would have left it: one plain run, not two.
        m_runs.pop_back();
        m_runColumn = start - m_runs.back().m_length;
        m_runs.back().m_length = Length() - m_runColumn;
    } else {
        run = { PlainTextClass, 0, Length() - column };
        m_runColumn = column;
    }
}

void CScanContext::SetColorRun(int column, int length, ColorClassId colorClass)
{
    column = qBound(0, column, Length());
    if (column < m_runColumn)
        RestartAt(column);
    length = qMin(length, Length() - column);
    if (length <= 0 || column < m_runColumn)
        return;
    m_changed = true;
    CColorRun& run = m_runs.back();
    const int oldLength = run.m_length;
    if (column == m_runColumn) {
        run.m_class = colorClass;
        run.m_length = length;
        m_runColumn += length;
        if (oldLength > length)
            m_runs.push_back({ PlainTextClass, 0, oldLength - length });
        return;
    }
    const int plain = column - m_runColumn;
    run.m_length = plain;
    m_runs.push_back({ colorClass, 0, length });
    const int rest = oldLength - plain - length;
    if (rest > 0)
        m_runs.push_back({ PlainTextClass, 0, rest });
    m_runColumn = column + length;
}

bool CScanContext::Check() const
{
    int total = 0;
    for (const CColorRun& run : m_runs) {
        if (run.m_length < 0)
            return false;
        total += run.m_length;
    }
    // The last run starts at the run column, or is the coloured run that ends the line.
    const int lastStart = total - m_runs.back().m_length;
    const bool atColumn = lastStart == m_runColumn;
    const bool endsLine = total == m_runColumn && m_runColumn == Length();
    return total == Length() && (atColumn || endsLine);
}

namespace {

struct CBackgroundPiece {
    ColorClassId colorClass;
    int length;
};
// A line's background has a few pieces, and every line of a region gets new
// ones: they stay on the stack.
using CBackgroundPieces = boost::container::small_vector<CBackgroundPiece, 8>;

// The characters of the leading white space that make up `level` indent steps.
int IndentCharacters(QStringView text, int level, int indentWidth)
{
    const int blanks = LeadingWhiteSpaceLength(text);
    for (int count = 0; count <= blanks; ++count) {
        if (IndentColumns(text.first(count), nullptr, indentWidth, false) == level)
            return count;
    }
    return blanks;
}

// The background pieces before `column` as the runs hold them, cut there
// and filled up to it with "background window".
CBackgroundPieces PiecesBefore(const CColorRunList& runs, int column)
{
    CBackgroundPieces pieces;
    int covered = 0;
    if (runs.front().m_length >= 0) {
        for (std::size_t index = 0; index < runs.size() && covered < column; ++index) {
            const int length = qMin(runs[index].m_length, column - covered);
            if (length > 0)
                pieces.push_back({ runs[index].m_class, length });
            covered += qMax(length, 0);
        }
    }
    if (covered < column)
        pieces.push_back({ BackgroundWindowClass, column - covered });
    return pieces;
}

void StorePieces(CColorRunList& runs, const CBackgroundPieces& pieces, int indentLimit)
{
    runs.clear();
    for (const CBackgroundPiece& piece : pieces) {
        if (piece.length != 0)
            runs.push_back({ piece.colorClass, 0, piece.length });
    }
    if (runs.empty())
        runs.push_back({ BackgroundWindowClass, 0, 0 });
    else if (pieces.size() == 1 && pieces.front().length == -1)
        runs.front().m_indentLimit = qint16(indentLimit);
}

} // namespace

void CScanContext::ColorRegionBetweenTags(CSyntaxTag* open, CSyntaxTag* close, ColorClassId colorClass)
{
    const int length = Length();
    const bool openHere = open && open->m_line == m_line;
    const bool closeHere = close && close->m_line == m_line;
    const int end = closeHere ? qBound(0, close->m_column, length) : length;
    CBackgroundPieces pieces;
    if (openHere) {
        const int start = qBound(0, open->m_column, length);
        pieces = PiecesBefore(Background(), start);
        pieces.push_back({ colorClass, qMax(end - start, 0) });
        pieces.push_back({ BackgroundWindowClass, length - qMax(end, start) });
        StorePieces(Background(), pieces, 0);
        return;
    }
    // The lines after the open tag's are indented from its line's level.
    const int indentWidth = m_editor ? m_editor->TabSettings().indentWidth : 4;
    const int openLevel = open && open->m_line ? IndentColumns(*open->m_line, indentWidth) : 0;
    if (closeHere) {
        const int indent = qMin(IndentCharacters(m_text, openLevel, indentWidth), end);
        pieces = { { BackgroundWindowClass, indent }, { colorClass, end - indent },
            { BackgroundWindowClass, length - end } };
    } else {
        pieces = { { colorClass, -1 } };
    }
    StorePieces(Background(), pieces, openLevel);
}
