#pragma once

#include "base/SettingsProfile.h"
#include "platform/Profile.h"

#include <QString>

namespace testsupport {

// A profile file the program's settings are read from while the object
// lives; the profile that stood before is put back when it goes.
class CScopedSettingsProfile {
public:
    explicit CScopedSettingsProfile(const QString& path)
        : m_profile(path)
    {
        SetSettingsProfile(&m_profile);
    }
    ~CScopedSettingsProfile() { SetSettingsProfile(m_previous); }
    CScopedSettingsProfile(const CScopedSettingsProfile&) = delete;
    CScopedSettingsProfile& operator=(const CScopedSettingsProfile&) = delete;

    platform::Profile& Profile() { return m_profile; }

private:
    platform::Profile* m_previous = SettingsProfile();
    platform::Profile m_profile;
};

} // namespace testsupport
