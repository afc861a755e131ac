#include "mainframe/TileWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

namespace {

// The windows' common smallest size: no cell may be smaller.
QSize SmallestCell(const QList<QMdiSubWindow*>& windows)
{
    QSize smallest(1, 1);
    for (const QMdiSubWindow* window : windows)
        smallest = smallest.expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize());
    return smallest;
}

} // namespace

void TileSubWindows(QMdiArea& area, Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : area.subWindowList(QMdiArea::StackingOrder)) {
        if (window->isVisible() && !window->isMinimized())
            windows << window;
    }
    if (windows.isEmpty())
        return;
    const QRect room = area.viewport()->rect();
    const QSize cell = SmallestCell(windows);
    const int count = int(windows.size());
    // Vertical tiles: as few rows as the columns that fit allow, the windows
    // shared evenly over them; horizontal tiles the other way round.
    const auto share = [count](int fitting, int& lines, int& across) {
        lines = (count + std::max(fitting, 1) - 1) / std::max(fitting, 1);
        across = (count + lines - 1) / lines;
    };
    int columns = 1;
    int rows = 1;
    if (orientation == Qt::Vertical)
        share(room.width() / cell.width(), rows, columns);
    else
        share(room.height() / cell.height(), columns, rows);
    for (int i = 0; i < count; ++i) {
        const int row = orientation == Qt::Vertical ? i / columns : i % rows;
        const int column = orientation == Qt::Vertical ? i % columns : i / rows;
        // Cells share the room out evenly; the last ones take what division leaves.
        const int left = room.left() + room.width() * column / columns;
        const int right = room.left() + room.width() * (column + 1) / columns;
        const int top = room.top() + room.height() * row / rows;
        const int bottom = room.top() + room.height() * (row + 1) / rows;
        QMdiSubWindow* window = windows[i];
        if (window->isMaximized())
            window->showNormal();
        window->setGeometry(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
}
