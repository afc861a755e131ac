/*
 * Connects the Java services to the script host at start-up: it publishes the shared object, then
 * reads the profile into the class paths and the VM settings. The stop function only passes the
 * end on to the VM.
 */
#include "scripting/objects/java/JavaScripting.h"

#include "base/FolderLayout.h"
#include "java/classes/ExtraClassPaths.h"
#include "java/vm/JavaVm.h"
#include "platform/Profile.h"
#include "scripthost/ScriptSite.h"
#include "scripting/objects/java/JavaUtilities.h"

using namespace Qt::StringLiterals;

void RegisterJavaScripting(const platform::Profile& profile)
{
    CScriptSite::SetSharedObject(u"Java"_s, platform::DispatchPtr(new CXJavaUtilities));
    LoadExtraClassPaths(profile);
    CJavaVmSettings settings;
    // Only the value 1 allows Java scripts; a missing entry counts as 1, while 0, 2 or another
    // number turns them off.
    settings.allowed = profile.GetInt(u"Java", u"AllowJavaScripts", 1) == 1;
    settings.programFolder = GetProgramFolder();
    settings.configuredHome = profile.GetString(u"Java", u"JavaHome");
    ConfigureJavaVm(settings);
}

void StopJavaScripting()
{
    StopJavaVm();
}
