#pragma once

#include <QString>
#include <QStringList>

// Where the Java services look for the sources of a request: the source root
// of a file's package, the file's folder and the folders of the open
// project's packages (which the caller reads from the project), beside the
// paths a script gives. Reads the disk only: any thread.

// The folder that holds the package folders of a class found in `folder`:
// C:/src/a/b for the class a.b.C gives C:/src. A class without a package
// gives the folder itself; a folder that does not end in the package path
// gives it unchanged. Either separator; no trailing separator.
QString SourceRootFromClassName(const QString& className, const QString& folder);

// The folder that holds the package folders of a Java source file: its own
// folder when it declares no package.
QString SourceRootOfJavaFile(const QString& file);

// The source root of the file's package (when it declares one), its folder,
// then the project's folders (the source root and source folder of each of
// its packages, in order), each once.
QStringList BuildSourcePathList(const QString& file, const QStringList& projectFolders);
