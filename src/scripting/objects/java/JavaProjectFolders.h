#pragma once

#include <QStringList>

// The source root and then (unless only roots are asked for) the source
// folder of every package of the open project, in project order; empty
// without a project. Any thread: the project is read on the user-interface
// thread.
enum class ProjectFolders { RootsAndSources, RootsOnly };
QStringList ProjectSourceFolders(ProjectFolders which = ProjectFolders::RootsAndSources);
