#pragma once

#include <QString>
#include <QStringList>

// Turns an installed devhelp book (a .devhelp2 file) into an index file: its
// title, its folder as the base path, every keyword with the page and anchor
// it links to, and its chapters as the table of contents. Gives the keyword
// text of every item in the book's order (one per <keyword>), empty when the
// book could not be read or the index not written.
QStringList WriteDevhelpIndex(const QString& devhelpFile, const QString& indexFile);
