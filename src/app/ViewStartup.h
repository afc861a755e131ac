#pragma once

class CIdeSettings;
struct CFramePreferences;
struct CTabPlacement;
namespace platform {
class Profile;
}

// Hands the settings that editor views, editor frames and window tabs read
// to them at start-up, and writes back what the user changed of them.
void ApplyViewSettings(const CIdeSettings& settings, const platform::Profile& profile);
void StoreViewSettings(platform::Profile& profile);
// The main window's panel, window-tab and Window menu preferences from the
// settings, before the window is made.
void ApplyFramePreferences(const CIdeSettings& settings, CFramePreferences& preferences);

// The window tabs' style bits for a stored placement, and back.
int TabStyleOf(const CTabPlacement& placement);
CTabPlacement TabPlacementOf(int style);
