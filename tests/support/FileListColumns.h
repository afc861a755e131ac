#pragma once

#include <QFileDialog>
#include <QHeaderView>
#include <QString>
#include <QTreeView>

// A name far wider than the Name column of a file dialog's detail list is
// when the dialog opens.
inline QString LongFileListName()
{
    return QStringLiteral(
        "Quarterly reports of the northern region with every appendix and the corrected tables");
}

// The room a file dialog's detail list leaves a name in its Name column: the
// column's width less the name's text; negative when the name is cut short.
inline int NameColumnRoom(const QFileDialog& dialog, const QString& name)
{
    const auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    return list ? list->header()->sectionSize(0) - list->fontMetrics().horizontalAdvance(name) : -1;
}
