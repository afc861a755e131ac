/*
 * Collects the folders of the open project's packages into a local list during one visit to the
 * user-interface thread, then tidies that list on the calling thread.
 */
#include "scripting/objects/java/JavaProjectFolders.h"

#include "platform/MessageHub.h"
#include "workspace/project/Package.h"
#include "workspace/project/ProjectHolder.h"
#include "workspace/project/WorkspaceDoc.h"

QStringList ProjectSourceFolders(ProjectFolders which)
{
    QStringList folders;
    platform::MessageHub::Instance().RunOnUiThread([&] {
        if (const CWorkspaceDoc* project = CProjectHolder::Instance().Document()) {
            for (const auto& package : project->Packages()) {
                folders << package->GetClassPathRoot();
                if (which == ProjectFolders::RootsAndSources)
                    folders << package->GetSourcePath();
            }
        }
    });
    // In Qt a null string equals an empty one, so this drops both kinds; packages without a folder
    // leave no gap entries in the search lists.
    folders.removeAll(QString());
    return folders;
}
