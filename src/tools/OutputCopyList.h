#pragma once

#include <vector>

class CDocument;
class COutputEdit;

// The output windows that receive a copy of all output sent without a target
// (their "Default" command), in the order they asked. An edit leaves the list
// when it goes. UI thread only.
const std::vector<COutputEdit*>& OutputCopyList();
bool IsInOutputCopyList(const COutputEdit* edit);
// Adds the edit, or takes it out when it is listed.
void ToggleOutputCopy(COutputEdit* edit);
void LeaveOutputCopyList(const COutputEdit* edit);
// True when an edit of the list shows the document.
bool OutputCopyListShows(const CDocument* document);
