#include "workspace/classview/JavaOutlineOptions.h"

#include "base/SettingsProfile.h"
#include "platform/Profile.h"

CJavaOutlineOptions CJavaOutlineOptions::FromProfile(const platform::Profile& profile)
{
    CJavaOutlineOptions options;
    options.addMethodClasses = profile.GetInt(u"Workspace", u"JavaAddMethodClasses", 0);
    // The doubled "s" is the key the program writes; the plain one is read
    // only when that one is missing.
    options.addMethodFields = profile.HasKey(u"Workspace", u"JavaAddMethodFieldss")
        ? profile.GetInt(u"Workspace", u"JavaAddMethodFieldss", 0)
        : profile.GetInt(u"Workspace", u"JavaAddMethodFields", 0);
    options.addClassFields = profile.GetInt(u"Workspace", u"JavaAddClassFields", 1);
    return options;
}

CJavaOutlineOptions CJavaOutlineOptions::FromSettings()
{
    const platform::Profile* profile = SettingsProfile();
    return profile ? FromProfile(*profile) : CJavaOutlineOptions();
}
