#pragma once

#include <QAbstractItemView>
#include <QModelIndex>
#include <QStringList>

// Reading a tree view's items as a user sees them: by the text each shows.
namespace testsupport {

// The top-level item at a row, or an invalid index.
inline QModelIndex TopItem(const QAbstractItemView& view, int row = 0)
{
    return view.model()->index(row, 0);
}

// How many top-level items a view shows, and how many children an item has.
inline int ChildCount(const QAbstractItemView& view)
{
    return view.model()->rowCount();
}
inline int ChildCount(const QModelIndex& parent)
{
    return parent.model() ? parent.model()->rowCount(parent) : 0;
}

inline QModelIndex ChildAt(const QModelIndex& parent, int row)
{
    return parent.model() ? parent.model()->index(row, 0, parent) : QModelIndex();
}

inline QString ItemText(const QModelIndex& index)
{
    return index.data().toString();
}

// The texts an item's children show (the top level's for an invalid index), in order.
inline QStringList ItemTexts(const QAbstractItemView& view, const QModelIndex& parent = {})
{
    QStringList texts;
    for (int row = 0; row < view.model()->rowCount(parent); ++row)
        texts << ItemText(view.model()->index(row, 0, parent));
    return texts;
}

// The first child of an item that shows the text, or an invalid index.
inline QModelIndex ChildItem(const QModelIndex& parent, const QString& text)
{
    const QAbstractItemModel* model = parent.model();
    for (int row = 0; model && row < model->rowCount(parent); ++row)
        if (const QModelIndex child = model->index(row, 0, parent); ItemText(child) == text)
            return child;
    return {};
}

} // namespace testsupport
