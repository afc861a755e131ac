#pragma once

// Lets scripts add web panels to the workspace panel (addWorkspaceTab with
// the kind -1): a tab that shows a page as a web edit view.
void RegisterWebPanelTabs();
