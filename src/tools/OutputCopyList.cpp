/*
 * Keeps one list of bare edit pointers for the whole program; ToggleOutputCopy looks an edit up
 * before adding it, so none is listed twice.
 */
#include "tools/OutputCopyList.h"

#include "tools/OutputEdit.h"

#include <algorithm>

namespace {

std::vector<COutputEdit*>& List()
{
    static std::vector<COutputEdit*> list;
    return list;
}

} // namespace

const std::vector<COutputEdit*>& OutputCopyList()
{
    return List();
}

bool IsInOutputCopyList(const COutputEdit* edit)
{
    return std::find(List().begin(), List().end(), edit) != List().end();
}

void ToggleOutputCopy(COutputEdit* edit)
{
    if (IsInOutputCopyList(edit))
        LeaveOutputCopyList(edit);
    else
        List().push_back(edit);
}

void LeaveOutputCopyList(const COutputEdit* edit)
{
    // An edit that is not listed changes nothing, so callers need not ask first.
    std::erase(List(), edit);
}

bool OutputCopyListShows(const CDocument* document)
{
    return std::any_of(List().begin(), List().end(),
        [document](const COutputEdit* edit) { return edit->GetDocument() == document; });
}
