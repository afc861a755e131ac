#pragma once

namespace platform {
class Profile;
}

// The current tab settings (the "TabInfo" values of CDocumentSettings, which
// seed every document kind and every new editor) in the settings profile:
// LoadTabOptions reads the ten values with their defaults, SaveTabOptions
// writes them back; "TabSpaceOption" is stored inverted. "IndentCaseLabel"
// defaults to the value held before the load. One table in TabOptions.cpp
// names each key, its member and its default for both. UI thread only.
void LoadTabOptions(const platform::Profile& profile);
void SaveTabOptions(platform::Profile& profile);

struct CTemplateTabSettings;
// Puts a kind's nine tab values into the current tab settings (the file
// conversions and "ConvertEntireLine" are not a kind's).
void SetGlobalTabSettings(const CTemplateTabSettings& tabs);
