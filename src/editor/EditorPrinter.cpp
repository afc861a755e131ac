/*
 * Lays out a view's rows on paper and paints them. The constructor does the whole layout: it
 * measures the font on the printer, sets the margins, then cuts each row into pieces, one per
 * printed line, and collects them into pages. Print only walks these finished pages, so the view's
 * text should not change between construction and printing. WrapPoints and PrintPiece both compute
 * x positions along the whole row and have to agree on tabs and character widths.
 */
#include "editor/EditorPrinter.h"

#include "editor/EditorPalette.h"
#include "editor/SourceEdit.h"
#include "text/ColorRun.h"
#include "text/TextLine.h"

#include <QPainter>
#include <QPrinter>
#include <cmath>

QPrinter& ProgramPrinter()
{
    // Made at the first call and kept until the program ends, so the settings last from one print
    // job to the next.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

// The metrics read the font from m_options, since the parameter has been moved from; m_options
// must therefore stay declared before m_metrics. Full-page mode puts the origin at the paper's
// edge, so SetUpMargins adds the margins itself. Paginate comes last because it needs the text
// width and lines per page.
CSourcePrinter::CSourcePrinter(const CSourceEdit& view, QPrinter& printer, CPrintOptions options)
    : m_view(view)
    , m_printer(printer)
    , m_options(std::move(options))
    , m_metrics(m_options.font, &printer)
{
    m_printer.setFullPage(true);
    // Both sizes are divisors or factors of divisors later, so they are kept at 1 or more.
    m_lineHeight = std::max(1.0, m_metrics.lineSpacing());
    m_charWidth = std::max(1.0, m_metrics.averageCharWidth());
    SetUpMargins();
    Paginate();
}

CSourcePrinter::~CSourcePrinter() = default;

void CSourcePrinter::SetUpMargins()
{
    const double dpi = m_printer.resolution();
    const QRectF paper = m_printer.paperRect(QPrinter::DevicePixel);
    // The printer's own font sets the top margin, before the text font is chosen.
    const double defaultHeight = QFontMetricsF(QFont(), &m_printer).height();
    // An inch is 2540 hundredths of a millimetre: a margin of 1270 at 600 dpi gives 300 pixels.
    const auto pixels = [dpi](int hundredthsOfMillimetre) { return hundredthsOfMillimetre * dpi / 2540.0; };
    m_left = std::max(0.0, pixels(m_options.margins[0]));
    m_top = std::max(0.0, pixels(m_options.margins[1]) + 2 * defaultHeight);
    m_right = paper.width() - std::max(0.0, pixels(m_options.margins[2]));
    m_bottom = paper.height() - std::max(0.0, pixels(m_options.margins[3]));
    int digits = 1;
    // Counts the digits of the highest line number: 1234 is divided down to 123, 12 and 1, which
    // gives 4.
    for (int count = m_view.LastLine() + 1; count >= 10; count /= 10)
        ++digits;
    // With 4 digits the text starts 8 columns in. PrintPiece places "1234:" 6 columns before the
    // text, which leaves 2 columns at the margin for the fold mark.
    m_textLeft = m_left + m_charWidth * (m_options.lineNumbers ? digits - 1 + 5 : 2);
    // At least one character's width, so that every printed line takes one.
    m_textWidth = std::max(m_right - m_textLeft, m_charWidth);
    // Must match how far PrintHeader moves down: a header of two lines takes 3.5 line heights,
    // with the rule and the gap below it.
    const double headerHeight
        = HeaderLineCount() == 0 ? 0 : HeaderLineCount() * m_lineHeight + m_lineHeight / 2 + m_lineHeight;
    m_linesPerPage = std::max(1, int((m_bottom - m_top - headerHeight) / m_lineHeight));
}

int CSourcePrinter::HeaderLineCount() const
{
    if (!m_options.header)
        return 0;
    // The page count is not known before pagination, so the callback is asked with 0 and 0 just to
    // count lines. Headers of the real pages should have the same number of lines, or the text
    // below will not fit as planned.
    const QString text = m_options.header(0, 0);
    return text.isEmpty() ? 0 : int(text.count(u'\n')) + 1;
}

double CSourcePrinter::Advance(QChar c)
{
    // The cache is keyed by a single UTF-16 unit, so callers measure surrogate pairs as a pair and
    // not through here.
    const auto found = m_advances.constFind(c.unicode());
    if (found != m_advances.constEnd())
        return *found;
    const double advance = m_metrics.horizontalAdvance(c);
    m_advances.insert(c.unicode(), advance);
    return advance;
}

// The offsets where the row's printed lines start after the first: a line
// takes characters while they fit in the text width, at least one; tabs go
// to the next stop of the whole row.
std::vector<CSourcePrinter::WrapPoint> CSourcePrinter::WrapPoints(const CTextLine& line)
{
    std::vector<WrapPoint> breaks;
    const double tabPixels = std::max(1, m_options.tabWidth) * m_charWidth;
    const int length = line.Length();
    double x = 0;
    double pieceStart = 0;
    int pieceChars = 0;
    for (int at = 0; at < length;) {
        const char16_t c = line.CharAt(at);
        int units = 1;
        double right = 0;
        if (c == u'\t') {
            // With stops every 40 pixels, x 50 goes to 80, and x 40 also goes to 80, so a tab
            // always moves on.
            right = (std::floor(x / tabPixels) + 1) * tabPixels;
        } else if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(line.CharAt(at + 1))) {
            // Stepping over both units keeps a break from falling inside the pair.
            units = 2;
            right = x + m_metrics.horizontalAdvance(line.Mid(at, 2));
        } else {
            right = x + Advance(QChar(c));
        }
        // With a text width of 100 and characters 30 wide, the fourth would end at 120, so a break
        // is stored at offset 3 with x 90. The pieceChars test lets an overwide character stand
        // alone instead of looping forever.
        if (pieceChars > 0 && right - pieceStart > m_textWidth) {
            breaks.push_back({ at, x });
            pieceStart = x;
            pieceChars = 0;
            continue; // the same character starts the next printed line
        }
        x = right;
        at += units;
        ++pieceChars;
    }
    // The count rule: the row's whole width divided by the text width, plus one.
    const int byWidth = int(x / m_textWidth) + 1;
    // A row exactly two text widths wide gives byWidth 3, so an empty printed line is added at the
    // row's end.
    while (int(breaks.size()) + 1 < byWidth)
        breaks.push_back({ length, x });
    return breaks;
}

int CSourcePrinter::PrintedLinesOf(const CTextLine& line)
{
    return int(WrapPoints(line).size()) + 1;
}

void CSourcePrinter::Paginate()
{
    // One page exists from the start, so even an empty range leaves a page to print.
    m_pages.assign(1, {});
    const int last = m_options.lastRow < 0 ? m_view.LastRow() : std::min(m_options.lastRow, m_view.LastRow());
    for (int row = std::max(0, m_options.firstRow); row <= last; ++row) {
        const CTextLine* line = m_view.GetVisibleLine(row);
        if (!line)
            continue;
        const std::vector<WrapPoint> breaks = WrapPoints(*line);
        const int needed = int(breaks.size()) + 1;
        std::vector<Piece>* page = &m_pages.back();
        // A row is kept together where possible: with 60 lines per page and 58 used, a row needing
        // 3 starts a new page. One longer than a page is split by the check inside the loop.
        if (!page->empty() && int(page->size()) + needed > m_linesPerPage) {
            m_pages.emplace_back();
            page = &m_pages.back();
        }
        int start = 0;
        for (int k = 0; k < needed; ++k) {
            const int end = k < int(breaks.size()) ? breaks[std::size_t(k)].at : line->Length();
            const double startX = k == 0 ? 0 : breaks[std::size_t(k - 1)].x;
            if (int(page->size()) >= m_linesPerPage) {
                m_pages.emplace_back();
                page = &m_pages.back();
            }
            // startX is the piece's offset along the whole row, which PrintPiece needs to find the
            // same tab stops. Padding pieces have start equal to end and print no text.
            page->push_back(Piece { row, start, std::max(start, end), k == 0, startX });
            start = std::max(start, end);
        }
    }
}

bool CSourcePrinter::Print(int fromPage, int toPage)
{
    fromPage = std::clamp(fromPage, 1, PageCount());
    // Zero or less means the last page, and an end before the start is raised to it: 3 to 2 prints
    // page 3 alone.
    toPage = toPage <= 0 ? PageCount() : std::clamp(toPage, fromPage, PageCount());
    QPainter painter;
    if (!painter.begin(&m_printer))
        return false;
    for (int page = fromPage; page <= toPage; ++page) {
        // The painter begins on the first page already, so a new one is asked for only between
        // pages.
        if (page > fromPage && !m_printer.newPage())
            return false;
        PrintPage(painter, page);
    }
    return painter.end();
}

QString CSourcePrinter::HeaderText(int page) const
{
    return m_options.header ? m_options.header(page, PageCount()) : QString();
}

void CSourcePrinter::PrintPage(QPainter& painter, int page)
{
    painter.setFont(m_options.font);
    painter.setBackgroundMode(Qt::TransparentMode);
    double y = PrintHeader(painter, HeaderText(page));
    for (const Piece& piece : m_pages[std::size_t(page - 1)]) {
        PrintPiece(painter, piece, y);
        y += m_lineHeight;
    }
}

int CSourcePrinter::PrintHeader(QPainter& painter, const QString& header)
{
    double y = m_top;
    // No header means no rule and no gap either, in line with the zero height reserved for it.
    if (header.isEmpty())
        return int(y);
    painter.setPen(Qt::black);
    const QStringList lines = header.split(u'\n');
    for (const QString& line : lines) {
        // A header line is split at its first tab: the part before it starts at the left margin,
        // the part after it ends at the right margin.
        const qsizetype tab = line.indexOf(u'\t');
        const double baseline = y + m_metrics.ascent();
        painter.drawText(QPointF(m_left, baseline), tab < 0 ? line : line.left(tab));
        if (tab >= 0) {
            const QString right = line.mid(tab + 1);
            painter.drawText(QPointF(m_right - m_metrics.horizontalAdvance(right), baseline), right);
        }
        y += m_lineHeight;
    }
    y += m_lineHeight / 2;
    painter.drawLine(QPointF(m_left, y), QPointF(m_right, y));
    return int(y + m_lineHeight);
}

void CSourcePrinter::PrintPiece(QPainter& painter, const Piece& piece, double y)
{
    CTextLine* line = m_view.GetVisibleLine(piece.row);
    if (!line)
        return;
    const double baseline = y + m_metrics.ascent();
    const CEditorPalette& palette = EditorPalette();
    // A wrapped row shows its number and fold mark only beside its first printed line.
    if (piece.firstOfRow) {
        if (m_options.lineNumbers) {
            const QString number = QString::number(line->LineNumber() + 1) + u':';
            painter.setPen(
                m_options.blackAndWhite ? QColor(Qt::black) : palette.Color(EditorColor::LineNumbers));
            painter.drawText(QPointF(m_textLeft - m_charWidth * (number.size() + 1), baseline), number);
        }
        if (line->HasChildren())
            DrawFoldMark(painter, *line, m_left, y);
    }
    // The x of each printed character follows the whole row's tab stops.
    const double tabPixels = std::max(1, m_options.tabWidth) * m_charWidth;
    double rowX = piece.startX;
    // Shifts row positions so that the piece begins at the text's left edge: with startX 900 and
    // m_textLeft 200 the origin is -700, and x 900 is drawn at 200.
    const double origin = m_textLeft - rowX;
    const CColorRunView runs = line->ColorRuns();
    quint32 run = 0;
    int runEnd = std::max(0, runs.At(run).m_length);
    int runStart = 0;
    // The last run is never left, so characters beyond the runs' total length keep its colour.
    const auto hasNext = [&] { return run + 1 < runs.size(); };
    while (runEnd <= piece.start && hasNext()) {
        runStart = runEnd;
        ++run;
        runEnd = runStart + std::max(0, runs.At(run).m_length);
    }
    QString segment;
    double segmentX = origin + rowX;
    // Characters are gathered and drawn as one string per colour and tab section. After a flush,
    // segmentX has to be set before more text is added.
    const auto flush = [&] {
        if (!segment.isEmpty())
            painter.drawText(QPointF(segmentX, baseline), segment);
        segment.clear();
    };
    const auto color = [&] {
        if (m_options.blackAndWhite)
            return QColor(Qt::black);
        return palette.RunTextColor(runs.At(run).m_class);
    };
    painter.setPen(color());
    for (int at = piece.start; at < piece.end; ++at) {
        while (at >= runEnd && hasNext()) {
            // Drawn before the pen changes, as the gathered text still belongs to the previous
            // run.
            flush();
            runStart = runEnd;
            ++run;
            runEnd = runStart + std::max(0, runs.At(run).m_length);
            painter.setPen(color());
            segmentX = origin + rowX;
        }
        const char16_t c = line->CharAt(at);
        if (c == u'\t') {
            flush();
            // The same rule as in WrapPoints; if the two differed, pieces would no longer fit the
            // width they were cut for.
            rowX = (std::floor(rowX / tabPixels) + 1) * tabPixels;
            segmentX = origin + rowX;
            continue;
        }
        segment += QChar(c);
        // The first half of a pair adds no width; the second half then adds that of the whole
        // pair.
        rowX += QChar::isSurrogate(c) ? 0 : Advance(QChar(c));
        if (QChar::isLowSurrogate(c))
            rowX += m_metrics.horizontalAdvance(line->Mid(at - 1, 2));
    }
    flush();
}

void CSourcePrinter::DrawFoldMark(QPainter& painter, const CTextLine& line, double x, double y)
{
    const double scale = m_lineHeight / std::max(1, m_view.Geometry().lineHeight);
    // The mark is 9 view pixels scaled to the printed line: a line height of 100 against 20 on
    // screen gives 45, below the limit of 80.
    const double size = std::min(9 * scale, m_lineHeight * 0.8);
    const double top = y + (m_lineHeight - size) / 2;
    const QRectF box(x, top, size, size);
    painter.save();
    painter.setPen(QPen(m_options.blackAndWhite ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80), scale / 2));
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    painter.setPen(QPen(Qt::black, scale / 2));
    const double middle = top + size / 2;
    painter.drawLine(QPointF(x + size * 0.2, middle), QPointF(x + size * 0.8, middle));
    // The upright stroke turns the minus of an expanded row into the plus of a folded one.
    if (!line.IsExpanded())
        painter.drawLine(QPointF(x + size / 2, top + size * 0.2), QPointF(x + size / 2, top + size * 0.8));
    // Gives the caller back its pen and brush.
    painter.restore();
}
