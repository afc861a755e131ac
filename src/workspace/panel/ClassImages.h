#pragma once

#include <QIcon>
#include <QString>

class QStyle;

// The picture of a class-style tab's node kind (ClassImage): folders, packages
// and files from the style, classes, fields and methods drawn in the colour
// of their access (a dot for static members). An unknown kind has none.
// User-interface thread.
QIcon ClassImageIcon(int image, const QStyle& style);

// Chooses the pictures of the class-style tabs, as the profile's
// "ClassViewToolbarIndex" does at start-up: "0" to "3" name the built-in
// sets (here all the drawn one); any other text names a picture strip in
// the Tools folder's "Data" folder, images 21 pixels wide in kind order,
// used when it can be read (kinds past its end keep their drawn pictures).
void UseClassImageSet(const QString& choice, const QString& toolsFolder);
