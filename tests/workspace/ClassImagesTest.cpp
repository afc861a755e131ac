#include "workspace/panel/ClassImages.h"

#include "workspace/classview/ClassOutline.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The colour at the middle of a kind's picture.
QRgb Middle(int image)
{
    const QImage picture = ClassImageIcon(image, *QApplication::style()).pixmap(QSize(21, 21)).toImage();
    return picture.isNull() ? 0 : picture.pixel(picture.width() / 2, picture.height() / 2);
}

// A strip of pictures 21 pixels wide, one plain colour each, in kind order.
void WriteStrip(const QString& path, const QList<QColor>& colours)
{
    QImage strip(21 * int(colours.size()), 21, QImage::Format_RGB32);
    QPainter painter(&strip);
    for (int i = 0; i < colours.size(); ++i)
        painter.fillRect(QRect(21 * i, 0, 21, 21), colours[i]);
    painter.end();
    ASSERT_TRUE(strip.save(path, "BMP"));
}

} // namespace

// "ClassViewToolbarIndex" names the pictures of the class-style tabs: a
// strip in the Tools folder's Data folder gives the kinds it holds their
// pictures (kinds past its end keep the drawn ones); the built-in numbers, a
// missing strip or one that cannot be read leave the drawn set.
TEST(ClassImageIcon, TheProfilesChoiceOfAPictureStripReplacesTheDrawnSet)
{
    QTemporaryDir tools;
    ASSERT_TRUE(QDir(tools.path()).mkpath(u"Data"_s));
    WriteStrip(tools.filePath(u"Data/Classes.bmp"_s), { Qt::red, Qt::green, Qt::blue, Qt::yellow });
    ASSERT_TRUE(QFile(tools.filePath(u"Data/Broken.bmp"_s)).open(QIODevice::WriteOnly));
    const int publicClass = int(ClassImage::PublicClass);
    const QRgb drawnClass = Middle(publicClass);
    const QRgb drawnMethod = Middle(int(ClassImage::PublicMethod));

    UseClassImageSet(u"Classes.bmp"_s, tools.path());
    EXPECT_EQ(Middle(int(ClassImage::Folder)), QColor(Qt::red).rgb());
    EXPECT_EQ(Middle(int(ClassImage::File)), QColor(Qt::blue).rgb());
    EXPECT_EQ(Middle(publicClass), QColor(Qt::yellow).rgb());
    EXPECT_EQ(Middle(int(ClassImage::PublicMethod)), drawnMethod) << "past the strip";
    for (const QString& choice : { u"0"_s, u"3"_s, u"Missing.bmp"_s, u"Broken.bmp"_s }) {
        UseClassImageSet(choice, tools.path());
        EXPECT_EQ(Middle(publicClass), drawnClass) << choice.toStdString();
    }
}
