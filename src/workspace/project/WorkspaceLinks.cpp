/*
 * Keeps the program's single set of links, built on first use and replaced as a whole by each
 * SetWorkspaceLinks call.
 */
#include "workspace/project/WorkspaceLinks.h"

namespace {

CWorkspaceLinks& Links()
{
    static CWorkspaceLinks links;
    return links;
}

} // namespace

void SetWorkspaceLinks(CWorkspaceLinks links)
{
    Links() = std::move(links);
}

const CWorkspaceLinks& WorkspaceLinks()
{
    return Links();
}

bool IgnoreHiddenFolders()
{
    const auto& ignore = Links().ignoreHiddenFolders;
    return !ignore || ignore();
}
