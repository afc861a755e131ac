#include "TextStoreTestSupport.h"
#include "editor/TextMetrics.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Long lines are measured from marks kept along them instead of from column
// 0. Whatever was typed or deleted where, every measure must equal the walk
// from column 0 over the same text (a view of a string keeps no marks).

namespace {

// Pieces a long line is made of: words, tabs, wide, paired, combining and
// control characters.
const QString Pieces[] = { u"word "_s, u"\t"_s, u"\u4E2D\u6587"_s, u"\U0001F600"_s, u"e\u0301"_s, u"\u0301"_s,
    u"\u0007"_s, u"longer words here "_s, u"\t\t"_s };

QString RandomPiece(QRandomGenerator& random)
{
    return Pieces[random.bounded(int(std::size(Pieces)))];
}

struct Measures {
    int x;
    int hit;
    int column;
    int character;
    bool operator==(const Measures&) const = default;
};

Measures Measure(const CTextMetrics& metrics, const CLineText& text, int offset, int h, int column)
{
    constexpr int TabPixels = 37;
    constexpr int TabWidth = 4;
    return { metrics.XOfOffset(text, offset, TabPixels), metrics.OffsetAtX(text, h, TabPixels),
        CharToColumn(text, offset, TabWidth), ColumnToChar(text, column, TabWidth) };
}

// The row as DrawText paints it with the clip far along the line.
QImage Painted(const CTextMetrics& metrics, const CLineText& text, int clipLeft)
{
    QImage image(400, metrics.Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(metrics.Font());
    CTextMetrics::DrawSpan span;
    span.to = text.Size();
    span.columnZeroX = -clipLeft;
    span.x = -clipLeft;
    span.tabPixels = 37;
    span.baseline = metrics.Ascent();
    span.clipLeft = 0;
    span.clipRight = image.width();
    painter.setPen(Qt::black);
    const int end = metrics.DrawText(painter, text, span, Qt::red);
    painter.end();
    image.setText(u"end"_s, QString::number(end));
    return image;
}

} // namespace

TEST(LongLineMeasure, MarksAlongAnEditedLongLineMeasureAsFromColumnZero)
{
    const CTextMetrics metrics(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QRandomGenerator random(20261214);
    QString model;
    while (model.size() < 6 * CTextLine::GapLength)
        model += RandomPiece(random);
    CLooseLine line(model);
    CRecordingSite site;
    for (int step = 0; step < 300; ++step) {
        // One to six changes between measures: more than the store's log
        // keeps now and then.
        const int changes = 1 + int(random.bounded(6));
        for (int k = 0; k < changes; ++k) {
            const int offset = int(random.bounded(model.size() + 1));
            if (random.bounded(3) == 0) {
                const int end = std::min(int(model.size()), offset + int(random.bounded(40)));
                line->DeleteRange(offset, end, site, Recolor::Later);
                model.remove(offset, end - offset);
            } else {
                const QString piece = RandomPiece(random);
                line->InsertText(piece, offset, 4, site, Recolor::Later);
                model.insert(offset, piece);
            }
        }
        ASSERT_EQ(line->Text(), model) << "step " << step;
        const CLineText text(&*line);
        const CLineText reference(model);
        const int width = metrics.XOfOffset(reference, int(model.size()), 37);
        const int columns = CharToColumn(reference, int(model.size()), 4);
        for (int probe = 0; probe < 12; ++probe) {
            const int offset = int(random.bounded(model.size() + 1));
            const int h = int(random.bounded(width + 20)) - 10;
            const int column = int(random.bounded(columns + 3));
            ASSERT_EQ(
                Measure(metrics, text, offset, h, column), Measure(metrics, reference, offset, h, column))
                << "step " << step << " offset " << offset << " h " << h << " column " << column;
        }
        if (step % 25 == 0) {
            const int clipLeft = int(random.bounded(width));
            const QImage painted = Painted(metrics, text, clipLeft);
            ASSERT_EQ(painted, Painted(metrics, reference, clipLeft)) << "step " << step;
            ASSERT_EQ(painted.text(u"end"_s), Painted(metrics, reference, clipLeft).text(u"end"_s));
        }
    }
}
