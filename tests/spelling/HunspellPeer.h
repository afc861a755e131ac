#pragma once

#include <QString>
#include <QStringList>

// Hunspell's own command-line checker, run on a text with the system's
// en_US dictionary and no personal dictionary: the words it does not know,
// one per occurrence, in the order of the text. Fails the test when the
// tool cannot be run.
QStringList HunspellUnknownWords(const QByteArray& text);
// The system's dictionary folder holds en_US (the tests need it).
bool HasEnglishDictionary();
