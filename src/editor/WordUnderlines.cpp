/*
 * Keeps the marked words of every view in one table, keyed by view and then by line object, and
 * draws a red wave under them. Add stores a position, a length and a hash instead of the text;
 * Count, IsMarked and Paint ask Stands whether the line still holds that word there. A stale mark
 * is skipped but stays stored until RemoveWord, Clear or the end of the view takes it out.
 */
#include "editor/WordUnderlines.h"

#include "editor/LinePainter.h"
#include "editor/LineText.h"
#include "editor/SourceEdit.h"
#include "text/TextLine.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <vector>

namespace {

struct CMark {
    int start;
    int length;
    quint32 hash; // of the word's text
};
static_assert(sizeof(CMark) == 12);

using LineMarks = QHash<const CTextLine*, std::vector<CMark>>;

// Line keys are dereferenced by Count, so a line object has to live as long as marks are filed
// under it. View keys serve as addresses only.
QHash<const CSourceEdit*, LineMarks>& AllMarks()
{
    static QHash<const CSourceEdit*, LineMarks> marks;
    return marks;
}

// FNV-1a over the UTF-16 units.
quint32 HashOf(QStringView word) noexcept
{
    quint32 hash = 2166136261u;
    for (const QChar c : word)
        hash = (hash ^ c.unicode()) * 16777619u;
    return hash;
}

// Must stay step for step equal to the overload above: Add hashes the word it is given, Stands
// hashes the line's text, and the two results are compared.
quint32 HashOf(const CTextLine& line, int start, int length) noexcept
{
    quint32 hash = 2166136261u;
    for (int at = start; at < start + length; ++at)
        hash = (hash ^ line.CharAt(at)) * 16777619u;
    return hash;
}

bool Stands(const CTextLine& line, const CMark& mark) noexcept
{
    // The length test comes first, so that a line cut short is not read past its end.
    return mark.start + mark.length <= line.Length() && HashOf(line, mark.start, mark.length) == mark.hash;
}

void DrawWave(QPainter& painter, int left, int right, int bottom)
{
    QPainterPath path;
    path.moveTo(left, bottom);
    bool up = true;
    // Zigzags in steps of two pixels: from left 10 to right 15 the points are 10 low, 12 high and
    // 14 low.
    for (int x = left + 2; x <= right; x += 2, up = !up)
        path.lineTo(x, up ? bottom - 2 : bottom);
    painter.drawPath(path);
}

} // namespace

namespace WordUnderlines {

void Clear(const CSourceEdit& view)
{
    AllMarks().remove(&view);
}

void Add(CSourceEdit& view, const CTextLine& line, int start, QStringView word)
{
    auto& marks = AllMarks();
    // Connected when the view has no entry yet. By the time destroyed is emitted the derived view
    // is already gone, so the handler uses the address only as a key.
    if (!marks.contains(&view))
        QObject::connect(&view, &QObject::destroyed, [key = &view] { AllMarks().remove(key); });
    marks[&view][&line].push_back(CMark { start, int(word.size()), HashOf(word) });
}

void RemoveWord(const CSourceEdit& view, QStringView word)
{
    auto found = AllMarks().find(&view);
    if (found == AllMarks().end())
        return;
    const quint32 hash = HashOf(word);
    // Matches by hash and length without looking at the lines, so stale marks of the word go too.
    for (std::vector<CMark>& lineMarks : *found)
        std::erase_if(
            lineMarks, [&](const CMark& mark) { return mark.hash == hash && mark.length == word.size(); });
}

std::size_t Count(const CSourceEdit& view)
{
    const auto found = AllMarks().constFind(&view);
    if (found == AllMarks().cend())
        return 0;
    std::size_t count = 0;
    for (auto line = found->cbegin(); line != found->cend(); ++line) {
        for (const CMark& mark : line.value())
            count += Stands(*line.key(), mark) ? 1 : 0;
    }
    return count;
}

bool IsMarked(const CSourceEdit& view, const CTextLine& line, int start)
{
    const auto found = AllMarks().constFind(&view);
    if (found == AllMarks().cend())
        return false;
    const auto lineMarks = found->constFind(&line);
    if (lineMarks == found->cend())
        return false;
    return std::any_of(lineMarks->cbegin(), lineMarks->cend(),
        [&](const CMark& mark) { return mark.start == start && Stands(line, mark); });
}

void Paint(const CRowPaintContext& context, const CSourceEdit& view, CTextLine& line, int y)
{
    const auto found = AllMarks().constFind(&view);
    if (found == AllMarks().cend())
        return;
    const auto lineMarks = found->constFind(&line);
    if (lineMarks == found->cend())
        return;
    QPainter& painter = *context.painter;
    painter.save();
    painter.setPen(QPen(QColor(220, 0, 0), 1));
    painter.setRenderHint(QPainter::Antialiasing, false);
    const CLineText text(&line);
    // The wave fills the row's last three pixel lines: with y 40 and a line height of 16 it runs
    // between 53 and 55.
    const int bottom = y + context.lineHeight - 1;
    for (const CMark& mark : *lineMarks) {
        if (!Stands(line, mark))
            continue;
        const int left
            = context.columnZeroX + context.metrics->XOfOffset(text, mark.start, context.tabPixels);
        const int right = context.columnZeroX
            + context.metrics->XOfOffset(text, mark.start + mark.length, context.tabPixels);
        DrawWave(painter, left, right, bottom);
    }
    painter.restore();
}

} // namespace WordUnderlines
