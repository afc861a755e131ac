#pragma once

namespace platform {
class Profile;
}

// Which declarations of a source reach the class view: the three
// "Workspace" settings of the Java outline, which the C# outline follows
// for fields and locals too. Read once per build; plain values.
struct CJavaOutlineOptions {
    int addMethodClasses = 0; // classes declared inside methods ("JavaAddMethodClasses")
    int addMethodFields = 0; // local variables under their method ("JavaAddMethodFields")
    int addClassFields = 1; // fields under a "Fields" group ("JavaAddClassFields")

    // From the profile; the key "JavaAddMethodFieldss", when the profile
    // holds it, gives the locals setting, "JavaAddMethodFields" only when not.
    static CJavaOutlineOptions FromProfile(const platform::Profile& profile);
    // From the product profile; defaults without one.
    static CJavaOutlineOptions FromSettings();
};
