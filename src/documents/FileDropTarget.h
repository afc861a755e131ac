#pragma once

#include <QPoint>
#include <QStringList>

// A view that takes files dropped on it or on the main window while it is
// the active view (a web edit page offers each to its own handler). The
// files it does not take open as documents, as any dropped file does.
// UI thread only.
class CFileDropTarget {
public:
    // Offers the files, dropped at `point` of the view; gives back those not taken.
    virtual QStringList TakeDroppedFiles(const QStringList& files, const QPoint& point) = 0;

protected:
    ~CFileDropTarget() = default;
};
