#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Profile;
}

// The additional class paths the user keeps (the Classpaths dialog edits
// them): folders and archives searched for classes after the class paths a
// caller names and before the JDK's own modules. They are kept as one text
// of ';'-terminated pieces.

// Splitting drops empty pieces (and keeps text after the last ';'); joining
// drops one trailing '\' or '/' of each entry and ends every entry with ';',
// so an empty list is the empty text.
QStringList SplitClassPaths(const QString& text);
QString JoinClassPaths(const QStringList& entries);

// The program-wide text; empty until the settings are read. Any thread.
QString ExtraClassPaths();
void SetExtraClassPaths(const QString& text);

// The class paths given, then the additional ones (each once).
QStringList WithExtraClassPaths(QStringList classPaths);

// The profile keeps them as [Java] ExtraClassPaths: loaded once the settings
// are read, stored whenever the user changes them.
void LoadExtraClassPaths(const platform::Profile& profile);
void StoreExtraClassPaths(platform::Profile& profile, const QString& text);
