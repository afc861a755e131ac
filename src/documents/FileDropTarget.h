#pragma once

#include <QPoint>
#include <QStringList>

class CDocumentView;
class QMimeData;

// A view that takes files dropped on it, on its frame or on the main window
// while it is the current view (a web edit page offers each to its own
// handler). The files it does not take open as documents, as any dropped
// file does. UI thread only.
class CFileDropTarget {
public:
    // Offers the files, dropped at `point` of the view; gives back those not taken.
    virtual QStringList TakeDroppedFiles(const QStringList& files, const QPoint& point) = 0;

protected:
    ~CFileDropTarget() = default;
};

// The local files a drag carries; folders and other addresses are left out.
QStringList DroppedLocalFiles(const QMimeData* data);

// Files dropped at a point of the screen: offered first to the view (when it
// takes drops and has a window), the others opened as documents.
void DeliverDroppedFiles(CDocumentView* view, const QStringList& files, const QPoint& globalPoint);
