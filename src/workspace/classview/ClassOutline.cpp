/*
 * Gives each kind of class view node its profile key and its sort group. The group comes from the
 * custom settings, from the access order or from a built-in order, in that order of preference.
 */
#include "workspace/classview/ClassOutline.h"

#include "base/HelperPreferences.h"
#include "base/SettingsProfile.h"
#include "platform/Profile.h"

using namespace Qt::StringLiterals;

QStringView ClassImageKey(int image)
{
    // Indexed by the value of `ClassImage`, so the two lists must keep the same order: 3 is
    // `PublicClass` in both.
    static constexpr QStringView Keys[ClassImageCount] = { u"Folder", u"Package", u"File", u"PublicClass",
        u"ProtectedClass", u"PrivateClass", u"PublicField", u"PublicStaticField", u"ProtectedField",
        u"ProtectedStaticField", u"PrivateField", u"PrivateStaticField", u"PublicMethod",
        u"PublicStaticMethod", u"ProtectedMethod", u"ProtectedStaticMethod", u"PrivateMethod",
        u"PrivateStaticMethod", u"ShortcutFolder", u"CheckOutFile", u"CheckInFile" };
    return image >= 0 && image < ClassImageCount ? Keys[image] : QStringView();
}

int ClassSortGroup(int image)
{
    // Tested before the cast, so the code below sees only known kinds.
    if (image < 0 || image >= ClassImageCount)
        return 2; // a picture a script made up
    const auto kind = ClassImage(image);
    const bool folder
        = kind == ClassImage::Folder || kind == ClassImage::Package || kind == ClassImage::ShortcutFolder;
    // Wins over sorting by access when both preferences are on. Without a profile every known kind
    // gets 0.
    if (GetNamedPreference(u"Sort methods in class view using custom settings"_s, false)) {
        const platform::Profile* profile = SettingsProfile();
        return profile ? profile->GetInt(u"CustomClassSortGroups", ClassImageKey(image), 0) : 0;
    }
    if (GetNamedPreference(u"Sort methods in class view by access"_s, false)) {
        if (folder)
            return 9;
        if (kind == ClassImage::PublicMethod || kind == ClassImage::PublicStaticMethod)
            return 2;
        if (kind == ClassImage::ProtectedMethod || kind == ClassImage::ProtectedStaticMethod)
            return 3;
        // Private methods share this group with fields, types and files.
        return 4;
    }
    if (folder)
        return 8;
    // The range runs from 6 to 17, so fields and methods share group 2, ahead of types and files
    // in 5 and folders in 8.
    return image >= int(ClassImage::PublicField) && image <= int(ClassImage::PrivateStaticMethod) ? 2 : 5;
}
