/*
 * Turns a top-level window's position and show state into one line of ten comma-separated numbers
 * and back. A window is stored through Of and then Save, which writes Format's text; Load hands
 * the stored text to Parse, and Apply puts the result on a window. Format and Parse must keep the
 * same field order, since a field is known by its position alone.
 */
#include "mainframe/WindowPlacement.h"

#include "platform/Profile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView SettingsSection = u"Settings";

// Empty when there is no screen, in which case Apply leaves the rectangle uncorrected.
QRect AvailableArea(const QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

QString CWindowPlacement::Format() const
{
    return u"%1,%2,%3,%4,%5,%6,%7,%8,%9,%10"_s.arg(flags)
        .arg(showCmd)
        .arg(minX)
        .arg(minY)
        .arg(maxX)
        .arg(maxY)
        .arg(left)
        .arg(top)
        .arg(right)
        .arg(bottom);
}

std::optional<CWindowPlacement> CWindowPlacement::Parse(const QString& text)
{
    const QStringList fields = text.split(u',');
    if (fields.size() != 10)
        return std::nullopt;
    std::array<int, 10> values {};
    for (int i = 0; i < 10; ++i) {
        bool ok = false;
        // Read as 64 bits because the first two fields are unsigned: 4294967295 does not fit an
        // int, but it narrows to -1 and becomes 4294967295 again in the unsigned member. An empty
        // field fails here.
        const qlonglong value = fields[i].trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        values[i] = int(value);
    }
    CWindowPlacement placement;
    placement.flags = unsigned(values[0]);
    placement.showCmd = unsigned(values[1]);
    placement.minX = values[2];
    placement.minY = values[3];
    placement.maxX = values[4];
    placement.maxY = values[5];
    placement.left = values[6];
    placement.top = values[7];
    placement.right = values[8];
    placement.bottom = values[9];
    return placement;
}

std::optional<CWindowPlacement> CWindowPlacement::Load(const platform::Profile& profile, const QString& key)
{
    const std::optional<QString> text = profile.Value(SettingsSection, key);
    return text ? Parse(*text) : std::nullopt;
}

void CWindowPlacement::Save(platform::Profile& profile, const QString& key) const
{
    profile.WriteString(SettingsSection, key, Format());
}

CWindowPlacement CWindowPlacement::Of(const QWidget& window)
{
    CWindowPlacement placement;
    if (window.isMaximized()) {
        const QRect area = AvailableArea(window);
        // Half of what the frame adds: a frame 1936 wide around a client area 1920 wide gives 8,
        // so on a screen area 1920 wide the stored right edge is 1904.
        const int frameWidth = (window.frameGeometry().width() - window.geometry().width()) / 2;
        const int frameHeight = (window.frameGeometry().height() - window.geometry().height()) / 2;
        placement.flags = WPF_RESTORETOMAXIMIZED;
        placement.showCmd = SW_SHOWMAXIMIZED;
        placement.maxX = 0;
        placement.maxY = 0;
        placement.right = area.width() - 2 * frameWidth;
        placement.bottom = area.height() - 2 * frameHeight;
        return placement;
    }
    const QRect normal = window.isMinimized() ? window.normalGeometry() : window.geometry();
    placement.showCmd = window.isMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    placement.left = normal.left();
    placement.top = normal.top();
    // QRect::right() is one less than left plus width, so the edge is computed here: left 100 and
    // width 800 store 900, from which Apply gets 800 back.
    placement.right = normal.left() + normal.width();
    placement.bottom = normal.top() + normal.height();
    return placement;
}

// The stored showCmd is not consulted; the caller decides the state.
void CWindowPlacement::Apply(QWidget& window, unsigned showCmd) const
{
    QRect normal(left, top, right - left, bottom - top);
    const QRect area = AvailableArea(window);
    // A placement saved on a screen that is gone would put the window out of reach.
    if (!area.isEmpty() && !normal.isEmpty()) {
        normal.setWidth(std::min(normal.width(), area.width()));
        normal.setHeight(std::min(normal.height(), area.height()));
        // A rectangle that still overlaps the area keeps its place, even when part of it lies
        // outside.
        if (!area.intersects(normal))
            normal.moveTopLeft(area.topLeft());
    }
    // Set before showing, so that a maximised window has this rectangle to return to. An empty
    // rectangle, as in a default placement, leaves the geometry alone.
    if (!normal.isEmpty())
        window.setGeometry(normal);
    if (showCmd == SW_SHOWMAXIMIZED)
        window.showMaximized();
    else if (showCmd == SW_SHOWMINIMIZED)
        window.showMinimized();
    else
        window.show();
}
