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
    , m_run(nullptr)
    , m_runColumn(0)
    , m_pos(0)
    , m_buffer(TextOf(line))
{
    m_pos = qBound(0, column, Length());
    RestartAt(m_pos);
}

CScanContext::~CScanContext()
{
    // Very long lines do not keep their storage for the lines after them.
    constexpr qsizetype KeptCapacity = 4096;
    std::vector<QString>& spare = SpareTexts();
    if (m_buffer.capacity() <= KeptCapacity && spare.size() < 4)
        spare.push_back(std::move(m_buffer));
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
    if (column == 0 && !m_line->HasColorRunList()) {
        // The plain run a list never made stands for is the run the scan fills.
        m_run = m_line->ColorRuns();
        m_runColumn = 0;
        return;
    }
    CColorRunPool& pool = CColorRunPool::Instance();
    CColorRun* previous = nullptr;
    int previousStart = 0;
    CColorRun* run = m_line->ColorRuns();
    int start = 0;
    while (run->m_next && start < column && start + run->m_length <= column) {
        previous = run;
        previousStart = start;
        start += run->m_length;
        run = run->Next();
    }
    pool.ReleaseChain(run->Next());
    run->m_next = 0;
    if (start < column) {
        run->m_length = column - start;
        m_run = CColorRun::Alloc(run, Length() - column, PlainTextClass);
        m_runColumn = column;
    } else if (previous && previous->m_class == PlainTextClass) {
        // Plain text before the column takes the rest, as a scan from the
        // line start would have left it: one plain run, not two.
        pool.Release(run);
        previous->m_next = 0;
        previous->m_length = Length() - previousStart;
        m_run = previous;
        m_runColumn = previousStart;
    } else {
        run->m_class = PlainTextClass;
        run->m_length = Length() - column;
        m_run = run;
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
    const int oldLength = m_run->m_length;
    if (column == m_runColumn) {
        m_run->m_class = colorClass;
        m_run->m_length = length;
        m_runColumn += length;
        if (oldLength > length)
            m_run = CColorRun::Alloc(m_run, oldLength - length, PlainTextClass);
        return;
    }
    const int plain = column - m_runColumn;
    m_run->m_length = plain;
    CColorRun* colored = CColorRun::Alloc(m_run, length, colorClass);
    const int rest = oldLength - plain - length;
    m_run = rest > 0 ? CColorRun::Alloc(colored, rest, PlainTextClass) : colored;
    m_runColumn = column + length;
}

bool CScanContext::Check() const
{
    int total = 0;
    bool seen = false;
    int start = 0;
    for (CColorRun* run = m_line->ColorRuns(); run; run = run->Next()) {
        if (run->m_length < 0)
            return false;
        if (run == m_run) {
            // The run starts at the run column, or is the coloured run that ends the line.
            seen = true;
            const bool atColumn = start == m_runColumn;
            const bool endsLine = start + run->m_length == m_runColumn && m_runColumn == Length();
            if (run->m_next || !(atColumn || endsLine))
                return false;
        }
        start += run->m_length;
        total += run->m_length;
    }
    return seen && total == Length();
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

// The background pieces before `column` as the line holds them, cut there
// and filled up to it with "background window".
CBackgroundPieces PiecesBefore(CTextLine& line, int column)
{
    CBackgroundPieces pieces;
    int covered = 0;
    CColorRun* head = line.BackgroundRuns();
    if (head->m_length >= 0) {
        for (CColorRun* run = head; run && covered < column; run = run->Next()) {
            const int length = qMin(run->m_length, column - covered);
            if (length > 0)
                pieces.push_back({ run->m_class, length });
            covered += qMax(length, 0);
        }
    }
    if (covered < column)
        pieces.push_back({ BackgroundWindowClass, column - covered });
    return pieces;
}

void StorePieces(CTextLine& line, const CBackgroundPieces& pieces, int indentLimit)
{
    CColorRunPool& pool = CColorRunPool::Instance();
    CColorRun* head = line.BackgroundRuns();
    pool.ReleaseChain(head->Next());
    head->m_next = 0;
    CColorRun* last = nullptr;
    for (const CBackgroundPiece& piece : pieces) {
        if (piece.length == 0)
            continue;
        if (!last) {
            *head = { piece.colorClass, 0, piece.length, 0 };
            last = head;
        } else {
            last = CColorRun::Alloc(last, piece.length, piece.colorClass);
        }
    }
    if (!last)
        *head = { BackgroundWindowClass, 0, 0, 0 };
    else if (pieces.size() == 1 && pieces.front().length == -1)
        head->m_indentLimit = qint16(indentLimit);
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
        pieces = PiecesBefore(*m_line, start);
        pieces.push_back({ colorClass, qMax(end - start, 0) });
        pieces.push_back({ BackgroundWindowClass, length - qMax(end, start) });
        StorePieces(*m_line, pieces, 0);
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
    StorePieces(*m_line, pieces, openLevel);
}
