#pragma once

#include <QString>
#include <array>

namespace platform {
class Profile;
}

// The window-tab placement that the "MDITabOrientation" value encodes.
struct CTabPlacement {
    bool vertical = false;
    bool right = true; // with vertical: the right side; without: the bottom
    bool multiLine = false;
    bool scrollOpposite = false;

    static CTabPlacement Decode(int value);
    int Encode() const;
    bool operator==(const CTabPlacement&) const = default;
};

// The single-value settings of the settings profile "<Data>/Tavelin Prime.ini":
// read once at start-up, written back at exit only when they were read in
// this run (so a profile that could not be read is never overwritten with
// defaults). Each value belongs to the subsystem that uses it; this class owns
// reading and writing. One table in IdeSettings.cpp names each value's
// section, key, member and default, and its place among the values written
// back: construction, Load and Save all read it. Owned by the application
// object; UI thread only.
class CIdeSettings {
public:
    static constexpr int CustomColorCount = 16;
    static constexpr int SortGroupCount = 21;

    // Every value at its default.
    CIdeSettings();

    // Reads every key in table order; useMozillaFromMaster is the browser
    // choice of the master file, the default of "UseMozillaWebbrowser".
    void Load(const platform::Profile& profile, bool useMozillaFromMaster);
    // Writes the keys marked for writing, in their order; workingDirectory is
    // the projects folder written as "WorkingDirectoryPath".
    void Save(platform::Profile& profile, const QString& workingDirectory) const;
    bool IsLoaded() const noexcept { return m_loaded; }

    // The sort-group keys of the class view, in table order.
    static const std::array<const char16_t*, SortGroupCount>& SortGroupKeys();

    int tabSize {}; // read here, written back by the tab settings' owner
    int styleOn {};
    int useMozillaWebbrowser {};
    int ignoreHiddenFolders {};
    int showLineNumbers {};
    int printInBlackAndWhite {};
    int codeFolding {};
    int alwaysAutoScrollOutput {};
    int smartKeys {};
    int reloadWorkspace {};
    int overlayCharOffset {};
    int fileNewIndex {};
    int javaTemplateIndex {};
    QString reloadWorkspacePath {};
    int showProjectPanel {};
    int showOutputPanel {};
    int mdiTabsAttached {};
    int openConversion {};
    int saveConversion {};
    int initialOSFileType {};
    CTabPlacement mdiTabPlacement {};
    int mdiTabButtonAbbreviationLength {};
    int workerThreadPriority {};
    unsigned char badCharacterCode {};
    unsigned char tabWhiteSpaceCode {};
    unsigned char spaceWhiteSpaceCode {};
    unsigned char endOfLineWhiteSpaceCode {};
    int runCount {};
    QString currentUserDirectoryPath {};
    int autoExtendedScrollSpeed {};
    int readOnlyUpdateInterval {};
    int updateInterval {};
    QString classViewToolbarIndex {};
    int javaAddMethodClasses {};
    int javaAddMethodFields {};
    int javaAddClassFields {};
    int showLocalDocsTab {};
    int showLocalLibraryTab {};
    int showLocalWorkspaceTab {};
    int showLocalToolsTab {};
    int showLocalLayoutTab {};
    int maxCaptionAbbreviatedNameLength {};
    int maxWindowMenuAbbreviatedNameLength {};
    std::array<int, CustomColorCount> customColors {};
    std::array<int, SortGroupCount> customClassSortGroups {};
    QString locale {};
    QString htmlBrowser {};
    int checkFunctionCalls {};
    int checkObjectModel {};
    int checkExplicitVariableCreation {};
    int checkImplicitVariableCreation {};
    int checkVariableRedefinition {};
    int checkPropertyCreation {};
    int previewPages {};

private:
    bool m_loaded = false;
};
