#pragma once

namespace platform {
class Profile;
}

// The product's settings profile ("Tavelin Prime.ini"), for the parts below
// the application that keep a few values of their own in it (dialog
// placements, the hot-key dialog's "Allow all keys"). The application
// registers it once it has loaded its settings and clears it before the
// profile goes; until then the readers get their defaults and writes are
// dropped. User-interface thread, as the profile is.
void SetSettingsProfile(platform::Profile* profile);
platform::Profile* SettingsProfile();
