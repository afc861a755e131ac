#pragma once

#include "platform/FileResult.h"

#include <QString>
#include <QStringList>

// A user dictionary: a UTF-8 text file with one word per line, the words the
// user added. A file that is not such text (NUL bytes, invalid UTF-8, far too
// large) is damaged: its words are not used and the file is left as it is,
// until the user adds a word, which first moves it aside under a new name
// so that nothing in it is lost. Any thread, one file at a time.
struct CUserLexicon {
    QStringList words;
    bool damaged = false;
    QString problem; // why it is damaged or could not be read
};

// A missing file is an empty lexicon.
CUserLexicon ReadUserLexicon(const QString& path);
// Appends the word as a line, creating the folder and the file as needed.
platform::FileResult AppendToUserLexicon(const QString& path, QStringView word);
// Renames a damaged file to a free name beside it ("User.tlx.damaged",
// "User.tlx.damaged2" ...); the new path, or the message of the failure.
platform::FileResult MoveDamagedLexiconAside(const QString& path, QString& keptAs);
