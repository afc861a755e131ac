#pragma once

#include <QString>
#include <QStringList>

// Where the Java services look for the sources and class files of a
// request: the source root of a file's package, the file's folder and the
// open project's package folders, beside the paths a script gives. Any
// thread (the project is read on the user-interface thread).

// The folder that holds the package folders of a class found in `folder`:
// C:/src/a/b for the class a.b.C gives C:/src. A class without a package
// gives the folder itself; a folder that does not end in the package path
// gives it unchanged. Either separator; no trailing separator.
QString SourceRootFromClassName(const QString& className, const QString& folder);

// The folder that holds the package folders of a Java source file: its own
// folder when it declares no package.
QString SourceRootOfJavaFile(const QString& file);

// The source root of the file's package (when it declares one), its folder,
// then the source root and source folder of every package of the open
// project, in order.
QStringList BuildSourcePathList(const QString& file);

// The source root and then (unless only roots are asked for) the source
// folder of every package of the open project, in project order; empty
// without a project.
enum class ProjectFolders { RootsAndSources, RootsOnly };
QStringList ProjectSourceFolders(ProjectFolders which = ProjectFolders::RootsAndSources);
