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
// reading and writing. Owned by the application object; UI thread only.
class CIdeSettings {
public:
    static constexpr int CustomColorCount = 16;
    static constexpr int SortGroupCount = 21;

    // Reads every key in table order; useMozillaFromMaster is the browser
    // choice of the master file, the default of "UseMozillaWebbrowser".
    void Load(const platform::Profile& profile, bool useMozillaFromMaster);
    // Writes the keys marked for writing, in their order; workingDirectory is
    // the projects folder written as "WorkingDirectoryPath".
    void Save(platform::Profile& profile, const QString& workingDirectory) const;
    bool IsLoaded() const noexcept { return m_loaded; }

    // The sort-group keys of the class view, in table order.
    static const std::array<const char16_t*, SortGroupCount>& SortGroupKeys();

    int tabSize = 4; // "TabInfo"/"TabSize", not written back here
    int styleOn = 1;
    int useMozillaWebbrowser = 0;
    int ignoreHiddenFolders = 1;
    int showLineNumbers = 1;
    int printInBlackAndWhite = 0;
    int codeFolding = 1;
    int alwaysAutoScrollOutput = 0;
    int smartKeys = 1;
    int reloadWorkspace = 0;
    int overlayCharOffset = 80;
    int fileNewIndex = 0;
    int javaTemplateIndex = 0;
    QString reloadWorkspacePath;
    int showProjectPanel = 1;
    int showOutputPanel = 1;
    int mdiTabsAttached = 1;
    int openConversion = 0;
    int saveConversion = 0;
    int initialOSFileType = 0;
    CTabPlacement mdiTabPlacement = CTabPlacement::Decode(0);
    int mdiTabButtonAbbreviationLength = -1;
    int workerThreadPriority = -2;
    unsigned char badCharacterCode = 36;
    unsigned char tabWhiteSpaceCode = 187;
    unsigned char spaceWhiteSpaceCode = 186;
    unsigned char endOfLineWhiteSpaceCode = 172;
    int runCount = 0;
    QString currentUserDirectoryPath;
    int autoExtendedScrollSpeed = 50;
    int readOnlyUpdateInterval = 5000;
    int updateInterval = 0;
    QString classViewToolbarIndex = QStringLiteral("0");
    int javaAddMethodClasses = 0;
    int javaAddMethodFields = 0;
    int javaAddClassFields = 1;
    int showLocalDocsTab = 1;
    int showLocalLibraryTab = 1;
    int showLocalWorkspaceTab = 1;
    int showLocalToolsTab = 1;
    int showLocalLayoutTab = 0;
    int maxCaptionAbbreviatedNameLength = 48;
    int maxWindowMenuAbbreviatedNameLength = 32;
    std::array<int, CustomColorCount> customColors {};
    std::array<int, SortGroupCount> customClassSortGroups {};
    QString locale;
    QString htmlBrowser;
    int checkFunctionCalls = 1;
    int checkObjectModel = 0;
    int checkExplicitVariableCreation = 0;
    int checkImplicitVariableCreation = 1;
    int checkVariableRedefinition = 1;
    int checkPropertyCreation = 1;
    int previewPages = 0;

private:
    void LoadPreferences(const platform::Profile& profile);
    void LoadWorkspace(const platform::Profile& profile);
    void LoadLists(const platform::Profile& profile);
    void SavePreferences(platform::Profile& profile, const QString& workingDirectory) const;

    bool m_loaded = false;
};
