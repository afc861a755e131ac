#pragma once

#include <QIcon>

class QStyle;

// The picture of a class-style tab's node kind (ClassImage): folders, packages
// and files from the style, classes, fields and methods drawn in the colour
// of their access (a dot for static members). An unknown kind has none.
// User-interface thread.
QIcon ClassImageIcon(int image, const QStyle& style);
