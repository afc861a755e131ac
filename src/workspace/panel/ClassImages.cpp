/*
 * Turns a node kind's number into an icon from one of three sources: a strip cut out of a picture
 * file, the style's standard icons, or shapes painted here. UseClassImageSet refills the shared
 * strip; ClassImageIcon asks the strip first and falls back kind by kind, so a short strip gives a
 * mixed set. Painted icons are kept for the life of the process, apart from the strip, and
 * changing the strip does not touch them. Neither store is locked, so both functions belong on one
 * thread.
 */
#include "workspace/panel/ClassImages.h"

#include "platform/PathHelpers.h"
#include "workspace/classview/ClassOutline.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <array>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

enum class Shape { Class, Field, Method };

QColor AccessColour(int access) // 0 public, 1 neither, 2 private
{
    static const std::array<QColor, 3> Colours { QColor(0x2e, 0x8b, 0x3a), QColor(0xc8, 0x8a, 0x10),
        QColor(0xc0, 0x30, 0x30) };
    // There is no range check: access must be 0 to 2. Callers get it by subtracting the first kind
    // of a group, so it depends on the order of ClassImage.
    return Colours[std::size_t(access)];
}

QIcon DrawnIcon(Shape shape, int access, bool isStatic)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(AccessColour(access).darker(140));
    painter.setBrush(AccessColour(access));
    switch (shape) {
    case Shape::Class:
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        painter.setPen(Qt::white);
        painter.setFont(QFont(painter.font().family(), 7, QFont::Bold));
        painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, u"C"_s);
        break;
    case Shape::Field:
        // The half-pixel edges centre the one-pixel pen on whole pixels, which keeps the outline
        // sharp under antialiasing.
        painter.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    case Shape::Method: {
        QPainterPath diamond;
        diamond.moveTo(8, 2);
        diamond.lineTo(14, 8);
        diamond.lineTo(8, 14);
        diamond.lineTo(2, 8);
        diamond.closeSubpath();
        painter.drawPath(diamond);
        break;
    }
    }
    // Painted last so that the dot lies on top of the shape; it spans 6 to 10, centred in the
    // 16-pixel picture.
    if (isStatic) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(6, 6, 4, 4));
    }
    return QIcon(pixmap);
}

// The pictures of a strip the user chose, in kind order; empty: the drawn set.
std::vector<QIcon>& PictureStrip()
{
    static std::vector<QIcon> strip;
    return strip;
}

constexpr int StripImageWidth = 21;

} // namespace

void UseClassImageSet(const QString& choice, const QString& toolsFolder)
{
    std::vector<QIcon>& strip = PictureStrip();
    // Cleared before the choice is looked at, so a built-in choice or an unreadable file brings
    // back the drawn set.
    strip.clear();
    if (choice.isEmpty() || choice == u"0"_s || choice == u"1"_s || choice == u"2"_s || choice == u"3"_s)
        return;
    const std::optional<QString> path = platform::PathHelpers::FindProgramFile(
        platform::PathHelpers::Join(toolsFolder, u"Data/"_s + QString(choice).replace(u'\\', u'/')));
    const QPixmap pictures = path ? QPixmap(*path) : QPixmap();
    // A null pixmap has width 0 and adds nothing. Only whole images count: a strip 50 pixels wide
    // gives those at 0 and 21, and the last 8 pixels are dropped.
    for (int left = 0; left + StripImageWidth <= pictures.width(); left += StripImageWidth)
        strip.emplace_back(pictures.copy(left, 0, StripImageWidth, pictures.height()));
}

QIcon ClassImageIcon(int image, const QStyle& style)
{
    // The kind's number is its position in the strip, so a strip replaces the folder and file
    // pictures too.
    if (const std::vector<QIcon>& strip = PictureStrip(); image >= 0 && image < int(strip.size()))
        return strip[std::size_t(image)];
    // These are fetched anew at each call and not cached, so they follow the style passed in.
    switch (ClassImage(image)) {
    case ClassImage::Folder:
        return style.standardIcon(QStyle::SP_DirIcon);
    case ClassImage::ShortcutFolder:
        return style.standardIcon(QStyle::SP_DirLinkIcon);
    case ClassImage::Package:
        return QIcon::fromTheme(u"package-x-generic"_s, style.standardIcon(QStyle::SP_DirIcon));
    case ClassImage::File:
    case ClassImage::CheckOutFile:
    case ClassImage::CheckInFile:
        return style.standardIcon(QStyle::SP_FileIcon);
    default:
        break;
    }
    // Also guards the array index and the subtractions below, which would go wrong for a smaller
    // or larger number.
    if (image < int(ClassImage::PublicClass) || image >= ClassImageCount)
        return {};
    static std::array<QIcon, ClassImageCount> drawn;
    QIcon& icon = drawn[std::size_t(image)];
    // A null icon marks a kind not painted yet; each is painted at its first request.
    if (icon.isNull()) {
        if (image <= int(ClassImage::PrivateClass)) {
            icon = DrawnIcon(Shape::Class, image - int(ClassImage::PublicClass), false);
        } else {
            // Fields and methods come in (instance, static) pairs by access.
            const bool method = image >= int(ClassImage::PublicMethod);
            const int index = image - int(method ? ClassImage::PublicMethod : ClassImage::PublicField);
            // For the fourth method kind the index is 3: access 3 / 2 = 1, the middle colour, and
            // 3 % 2 = 1, so it gets the static dot.
            icon = DrawnIcon(method ? Shape::Method : Shape::Field, index / 2, index % 2 == 1);
        }
    }
    return icon;
}
