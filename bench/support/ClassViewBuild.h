#pragma once

#include <QString>

// The class view of a folder built as the workspace builds it: the class
// tab's builder, listing every level at once, fills a workspace tree view
// shown offscreen. The seconds from the start until the last file's outline
// is in the tree, and how many items the tree then holds. Needs a widget
// application.
struct CClassViewBuild {
    double seconds = 0;
    qint64 items = 0;
};
CClassViewBuild BuildClassView(const QString& folder);
