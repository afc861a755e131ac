#include "editor/TextMetrics.h"

#include "base/HelperPreferences.h"
#include "editor/LineCheckpoints.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <array>

// Advances of the BMP characters, filled on first use: -1 not yet measured.
// A second table says whether the font itself has the glyph (bit 0 measured,
// bit 1 present), which decides whether a character joins a drawn run. Both
// come in pages of 256 characters, each made when one of its characters is
// first asked for: a document mostly shows a script or two, and tables for
// the whole plane would keep 192 KiB resident for each font in use.
struct CTextMetrics::Cache {
    struct Page {
        Page() noexcept
        {
            advance.fill(-1);
            inFont.fill(0);
        }
        std::array<qint16, 256> advance;
        std::array<quint8, 256> inFont;
    };
    Page& PageOf(char16_t c)
    {
        std::unique_ptr<Page>& page = pages[c >> 8];
        if (!page)
            page = std::make_unique<Page>();
        return *page;
    }
    qint16& Advance(char16_t c) { return PageOf(c).advance[c & 0xFF]; }
    quint8& InFont(char16_t c) { return PageOf(c).inFont[c & 0xFF]; }

    std::array<std::unique_ptr<Page>, 256> pages;
    QHash<char32_t, int> pairs;
    // Pixels along long lines, one kind of distance per tab width.
    CLineCheckpoints checkpoints;
};

namespace {

QFont HintedFont(QFont font)
{
    // Whole-pixel advances keep glyphs and caret positions in step.
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferQuality));
    return font;
}

std::shared_ptr<CTextMetrics::Cache> SharedCache(const QFont& font)
{
    static QHash<QString, std::weak_ptr<CTextMetrics::Cache>> caches;
    std::weak_ptr<CTextMetrics::Cache>& slot = caches[font.key()];
    std::shared_ptr<CTextMetrics::Cache> cache = slot.lock();
    if (!cache) {
        cache = std::make_shared<CTextMetrics::Cache>();
        slot = cache;
    }
    return cache;
}

bool IsTab(char16_t c) noexcept
{
    return c == u'\t';
}

int NextTabStop(int x, int tabPixels) noexcept
{
    return tabPixels > 0 ? (x / tabPixels + 1) * tabPixels : x;
}

} // namespace

CTextMetrics::CTextMetrics(const QFont& font)
    : m_font(HintedFont(font))
    , m_metrics(m_font)
    , m_cache(SharedCache(m_font))
{
    m_height = std::max(1, m_metrics.height());
    m_ascent = m_metrics.ascent();
    m_charWidth = std::max(1, m_metrics.horizontalAdvance(QChar(u'x')));
}

char16_t CTextMetrics::DisplayChar(char16_t c) noexcept
{
    if (c < 0x20 && c != u'\t')
        return char16_t(0x2400 + c);
    if (c == 0x7F)
        return char16_t(0x2421);
    return c;
}

bool CTextMetrics::IsCombiningMark(char16_t c) noexcept
{
    if (c < 0x300)
        return false;
    const QChar::Category category = QChar(c).category();
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

int CTextMetrics::Advance(char16_t c) const
{
    qint16& cached = m_cache->Advance(c);
    if (cached < 0) {
        const char16_t shown = DisplayChar(c);
        cached = qint16(std::clamp(m_metrics.horizontalAdvance(QChar(shown)), 0, 0x7FFF));
    }
    return cached;
}

int CTextMetrics::PairAdvance(char16_t high, char16_t low) const
{
    const char32_t code = QChar::surrogateToUcs4(high, low);
    auto it = m_cache->pairs.constFind(code);
    if (it != m_cache->pairs.constEnd())
        return *it;
    const QChar units[2] = { QChar(high), QChar(low) };
    const int advance = std::max(0, m_metrics.horizontalAdvance(QString(units, 2)));
    m_cache->pairs.insert(code, advance);
    return advance;
}

int CTextMetrics::CellLength(const CLineText& text, int offset) noexcept
{
    const int size = text.Size();
    if (offset >= size)
        return 1;
    int end = offset + 1;
    if (QChar::isHighSurrogate(text.At(offset)) && QChar::isLowSurrogate(text.At(end)))
        ++end;
    while (end < size && IsCombiningMark(text.At(end)))
        ++end;
    return end - offset;
}

int CTextMetrics::CellStart(const CLineText& text, int offset) noexcept
{
    if (offset <= 0 || offset >= text.Size())
        return offset;
    int start = offset;
    if (QChar::isLowSurrogate(text.At(start)) && QChar::isHighSurrogate(text.At(start - 1)))
        --start;
    while (start > 0 && IsCombiningMark(text.At(start))) {
        --start;
        if (QChar::isLowSurrogate(text.At(start)) && start > 0 && QChar::isHighSurrogate(text.At(start - 1)))
            --start;
    }
    return start;
}

namespace {

// Walks the cells of text[from, to) starting at x; cell(offset, length, x,
// width) returns false to stop. Gives the x after the last cell walked.
template <class Cell>
int WalkCells(
    const CTextMetrics& metrics, const CLineText& text, int from, int to, int x, int tabPixels, Cell&& cell)
{
    int offset = from;
    while (offset < to) {
        const char16_t c = text.At(offset);
        int length = 1;
        int width;
        if (IsTab(c)) {
            width = NextTabStop(x, tabPixels) - x;
        } else if (c < 0x300) {
            width = metrics.Advance(c);
            // The common case: no surrogates and no marks to look for.
            if (offset + 1 < to && text.At(offset + 1) >= 0x300)
                length = CTextMetrics::CellLength(text, offset);
        } else {
            length = CTextMetrics::CellLength(text, offset);
            width = QChar::isHighSurrogate(c) && QChar::isLowSurrogate(text.At(offset + 1))
                ? metrics.PairAdvance(c, text.At(offset + 1))
                : metrics.Advance(c);
        }
        length = std::min(length, to - offset);
        if (!cell(offset, length, x, width))
            return x;
        x += width;
        offset += length;
    }
    return x;
}

} // namespace

CLineCheckpoints::Walk CTextMetrics::PixelWalk(const CLineText& text, int tabPixels) const
{
    return [this, &text, tabPixels](int from, int to, int x) {
        return WalkCells(*this, text, from, to, x, tabPixels, [](int, int, int, int) { return true; });
    };
}

int CTextMetrics::XOfOffset(const CLineText& text, int offset, int tabPixels) const
{
    offset = std::clamp(offset, 0, text.Size());
    const CLineCheckpoints::Mark mark
        = m_cache->checkpoints.AtOrBefore(text, offset, tabPixels, PixelWalk(text, tabPixels));
    return WalkCells(
        *this, text, mark.offset, offset, mark.distance, tabPixels, [](int, int, int, int) { return true; });
}

int CTextMetrics::XAfter(const CLineText& text, int from, int to, int x, int tabPixels) const
{
    from = std::clamp(from, 0, text.Size());
    to = std::clamp(to, from, text.Size());
    return WalkCells(*this, text, from, to, x, tabPixels, [](int, int, int, int) { return true; });
}

int CTextMetrics::OffsetAtX(const CLineText& text, int h, int tabPixels) const
{
    if (h <= 0)
        return 0;
    int answer = text.Size();
    // The cells before the mark all end at or before h.
    const CLineCheckpoints::Mark mark
        = m_cache->checkpoints.AtOrBeforeDistance(text, h, tabPixels, PixelWalk(text, tabPixels));
    WalkCells(*this, text, mark.offset, text.Size(), mark.distance, tabPixels,
        [&](int offset, int length, int x, int width) {
            if (h >= x + width)
                return true;
            // The nearer edge; a tie goes to the later one.
            answer = h - x < x + width - h ? offset : offset + length;
            return false;
        });
    return answer;
}

int CTextMetrics::DrawText(
    QPainter& painter, const CLineText& text, const DrawSpan& span, const QColor& markerColor) const
{
    const QPen textPen = painter.pen();
    QString run; // consecutive characters the font has, drawn in one call
    int runX = 0;
    auto flush = [&] {
        if (!run.isEmpty()) {
            painter.drawText(QPoint(runX, span.baseline), run);
            run.clear();
        }
    };
    const WhiteSpaceMarkers markers = span.showWhiteSpace ? GetWhiteSpaceMarkers() : WhiteSpaceMarkers();
    auto drawMarker = [&](QChar marker, int x) {
        painter.setPen(markerColor);
        painter.drawText(QPoint(x, span.baseline), QString(marker));
        painter.setPen(textPen);
    };
    // Tab stops count from column 0, so the walk runs in column-0 coordinates.
    const int shift = span.columnZeroX;
    // Far along a long line the walk starts at the last mark left of the
    // clip: the cells before it would only be skipped.
    int from = span.from;
    int fromX = span.x - shift;
    if (span.clipLeft - shift > fromX) {
        const CLineCheckpoints::Mark mark = m_cache->checkpoints.AtOrBeforeDistance(
            text, span.clipLeft - shift, span.tabPixels, PixelWalk(text, span.tabPixels));
        if (mark.offset > from && mark.offset < span.to) {
            from = mark.offset;
            fromX = mark.distance;
        }
    }
    const int end = WalkCells(
        *this, text, from, span.to, fromX, span.tabPixels, [&](int offset, int length, int x, int width) {
            x += shift;
            if (x >= span.clipRight) {
                return false;
            }
            if (x + width <= span.clipLeft) {
                flush();
                return true;
            }
            const char16_t c = text.At(offset);
            if (IsTab(c) || (c == u' ' && span.showWhiteSpace)) {
                flush();
                if (span.showWhiteSpace)
                    drawMarker(IsTab(c) ? markers.tab : markers.space, x);
                return true;
            }
            quint8& known = m_cache->InFont(c);
            if (!(known & 1))
                known = quint8(1 | (m_metrics.inFont(QChar(DisplayChar(c))) ? 2 : 0));
            if (length == 1 && c < 0x300 && DisplayChar(c) == c && (known & 2)) {
                if (run.isEmpty())
                    runX = x;
                run.append(QChar(c));
                return true;
            }
            flush();
            QString cell = text.Mid(offset, length);
            cell[0] = QChar(DisplayChar(c));
            painter.drawText(QPoint(x, span.baseline), cell);
            return true;
        });
    flush();
    return end + shift;
}

namespace {

// The display column after text[from, to) when text[from] is at `column`.
int ColumnsAfter(const CLineText& text, int from, int to, int column, int tabWidth) noexcept
{
    for (int i = from; i < to; ++i) {
        const char16_t c = text.At(i);
        if (c == u'\t')
            column = tabWidth > 0 ? (column / tabWidth + 1) * tabWidth : column + 1;
        else if (!(QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(text.At(i - 1))))
            ++column;
    }
    return column;
}

CLineCheckpoints& ColumnCheckpoints()
{
    static CLineCheckpoints checkpoints;
    return checkpoints;
}

CLineCheckpoints::Walk ColumnWalk(const CLineText& text, int tabWidth)
{
    return [&text, tabWidth](
               int from, int to, int column) { return ColumnsAfter(text, from, to, column, tabWidth); };
}

} // namespace

int CharToColumn(const CLineText& text, int count, int tabWidth)
{
    count = std::clamp(count, 0, text.Size());
    const CLineCheckpoints::Mark mark
        = ColumnCheckpoints().AtOrBefore(text, count, tabWidth, ColumnWalk(text, tabWidth));
    return ColumnsAfter(text, mark.offset, count, mark.distance, tabWidth);
}

int ColumnToChar(const CLineText& text, int column, int tabWidth)
{
    // Columns rise with every unit counted, so no offset before the mark reaches the column.
    const CLineCheckpoints::Mark mark
        = ColumnCheckpoints().AtOrBeforeDistance(text, column, tabWidth, ColumnWalk(text, tabWidth));
    int running = mark.distance;
    for (int i = mark.offset; i < text.Size(); ++i) {
        const char16_t c = text.At(i);
        if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(text.At(i - 1)))
            continue;
        if (running >= column)
            return i;
        running
            = c == u'\t' ? (tabWidth > 0 ? (running / tabWidth + 1) * tabWidth : running + 1) : running + 1;
    }
    return text.Size();
}
