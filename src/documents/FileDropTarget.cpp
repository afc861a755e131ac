/*
 * Picks the existing local files out of a drag and hands them first to the view, then to the
 * document manager.
 */
#include "documents/FileDropTarget.h"

#include "documents/DocManager.h"
#include "documents/Document.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

QStringList DroppedLocalFiles(const QMimeData* data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            files << url.toLocalFile();
    }
    return files;
}

void DeliverDroppedFiles(CDocumentView* view, const QStringList& files, const QPoint& globalPoint)
{
    QStringList left = files;
    QWidget* widget = view ? view->ViewWidget() : nullptr;
    // The cast gives null for a null view or one that takes no drops; all files then stay in
    // `left` and open as documents.
    if (auto* target = dynamic_cast<CFileDropTarget*>(view); target && widget)
        left = target->TakeDroppedFiles(files, widget->mapFromGlobal(globalPoint));
    if (CLanternDocManager* manager = CLanternDocManager::Instance())
        for (const QString& file : left)
            manager->OpenDocumentFileEx(file);
}
