#pragma once

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QHeaderView>
#include <QSettings>
#include <QString>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <optional>

// Qt's file dialog starts with the column widths the last one left (in the
// run's own configuration home): a test of the fitting starts from Qt's own.
inline void ForgetFileDialogState()
{
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).remove(QStringLiteral("FileDialog"));
}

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

// The room a file dialog's detail list leaves the rows' texts of a column
// (3, "Date Modified", say) in the folder it shows: the column's width less
// the widest text and the item's margins; negative when a text is cut short.
// Null while the folder's rows are not listed yet.
inline std::optional<int> ColumnTextRoom(const QFileDialog& dialog, int column)
{
    const auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    const QAbstractItemModel* model = list ? list->model() : nullptr;
    if (!model || model->rowCount(list->rootIndex()) == 0)
        return std::nullopt;
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    int widest = 0;
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
        const QString text = model->index(row, column, list->rootIndex()).data().toString();
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(text));
    }
    return list->header()->sectionSize(column) - widest - margins;
}
