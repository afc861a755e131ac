#include "app/IdeSettings.h"

#include "platform/Profile.h"

#include <QFileInfo>
#include <clocale>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView Preferences = u"Preferences";
constexpr QStringView Workspace = u"Workspace";

unsigned char ByteValue(const platform::Profile& profile, QStringView key, int defaultValue)
{
    return static_cast<unsigned char>(profile.GetInt(Workspace, key, defaultValue) & 0xFF);
}

} // namespace

CTabPlacement CTabPlacement::Decode(int value)
{
    const int magnitude = value < 0 ? -value : value;
    const int kind = value >= 0 ? value : (magnitude > 4 ? magnitude / 2 : magnitude);
    CTabPlacement placement;
    placement.vertical = kind == 1 || kind == 3;
    placement.right = kind == 3 || (kind != 1 && kind != 2);
    placement.multiLine = value < 0;
    placement.scrollOpposite = value < 0 && magnitude > 4;
    return placement;
}

int CTabPlacement::Encode() const
{
    int kind = 2;
    if (vertical)
        kind = right ? 3 : 1;
    else if (right)
        kind = 4;
    if (!multiLine)
        return kind;
    return scrollOpposite ? -2 * kind : -kind;
}

const std::array<const char16_t*, CIdeSettings::SortGroupCount>& CIdeSettings::SortGroupKeys()
{
    static const std::array<const char16_t*, SortGroupCount> keys = { u"Folder", u"Package", u"File",
        u"PublicClass", u"ProtectedClass", u"PrivateClass", u"PublicField", u"PublicStaticField",
        u"ProtectedField", u"ProtectedStaticField", u"PrivateField", u"PrivateStaticField", u"PublicMethod",
        u"PublicStaticMethod", u"ProtectedMethod", u"ProtectedStaticMethod", u"PrivateMethod",
        u"PrivateStaticMethod", u"ShortcutFolder", u"CheckOutFile", u"CheckInFile" };
    return keys;
}

void CIdeSettings::Load(const platform::Profile& profile, bool useMozillaFromMaster)
{
    m_loaded = true;
    // The program-wide tab width serves documents without a view; the other tab
    // and indent defaults (LoadTabOptions) are read here once the tab settings exist.
    tabSize = profile.GetInt(u"TabInfo", u"TabSize", 4);
    styleOn = profile.GetInt(u"StyleOn", u"Value", 1);
    useMozillaWebbrowser = profile.GetInt(Workspace, u"UseMozillaWebbrowser", useMozillaFromMaster ? 1 : 0);
    LoadPreferences(profile);
    LoadWorkspace(profile);
    LoadLists(profile);
    previewPages = profile.GetInt(u"Settings", u"PreviewPages", 0);

    if (!locale.isEmpty())
        std::setlocale(LC_ALL, locale.toLocal8Bit().constData());
    if (!reloadWorkspacePath.isEmpty() && !QFileInfo(reloadWorkspacePath).isFile())
        reloadWorkspacePath.clear();
    // The FTP site list (LoadFtpSites), the colour classes (LoadColorClasses) and
    // the named preferences (LoadPreferences, which override these values) load here.
}

void CIdeSettings::LoadPreferences(const platform::Profile& profile)
{
    ignoreHiddenFolders = profile.GetInt(Preferences, u"IgnoreHiddenFolders", 1);
    showLineNumbers = profile.GetInt(Preferences, u"ShowLineNumbers", 1);
    printInBlackAndWhite = profile.GetInt(Preferences, u"PrintInBlackAndWhite", 0);
    codeFolding = profile.GetInt(Preferences, u"CodeFolding", 1);
    alwaysAutoScrollOutput = profile.GetInt(Preferences, u"AlwaysAutoScrollOutput", 0);
    smartKeys = profile.GetInt(Preferences, u"SmartKeys", 1);
    reloadWorkspace = profile.GetInt(Preferences, u"ReloadWorkspace", 0);
    overlayCharOffset = profile.GetInt(Workspace, u"OverlayCharOffset", 80);
    fileNewIndex = profile.GetInt(u"Application", u"FileNewIndex", 0);
    javaTemplateIndex = profile.GetInt(u"Application", u"JavaTemplateIndex", 0);
    reloadWorkspacePath = profile.GetString(Preferences, u"ReloadWorkspacePath");
    showProjectPanel = profile.GetInt(Preferences, u"ShowProjectPanel", 1);
    showOutputPanel = profile.GetInt(Preferences, u"ShowOutputPanel", 1);
    mdiTabsAttached = profile.GetInt(Preferences, u"MDITabsAttached", 1);
    openConversion = profile.GetInt(u"Conversions", u"OpenConversion", 0);
    saveConversion = profile.GetInt(u"Conversions", u"SaveConversion", 0);
    initialOSFileType = profile.GetInt(Preferences, u"InitialOSFileType", 0);
    mdiTabPlacement = CTabPlacement::Decode(profile.GetInt(Preferences, u"MDITabOrientation", 0));
    mdiTabButtonAbbreviationLength = profile.GetInt(Preferences, u"MDITabButtonAbbreviationLength", -1);
}

void CIdeSettings::LoadWorkspace(const platform::Profile& profile)
{
    workerThreadPriority = profile.GetInt(Workspace, u"WorkerThreadPriority", -2);
    if (workerThreadPriority < -2 || workerThreadPriority > 0)
        workerThreadPriority = 0;
    badCharacterCode = ByteValue(profile, u"BadCharacterCode", 36);
    tabWhiteSpaceCode = ByteValue(profile, u"TabWhiteSpaceCode", 187);
    spaceWhiteSpaceCode = ByteValue(profile, u"SpaceWhiteSpaceCode", 186);
    endOfLineWhiteSpaceCode = ByteValue(profile, u"EndOfLineWhiteSpaceCode", 172);
    runCount = profile.GetInt(u"Conversions", u"Count", 0) + 1;
    currentUserDirectoryPath = profile.GetString(Preferences, u"CurrentUserDirectoryPath");
    autoExtendedScrollSpeed = profile.GetInt(Workspace, u"AutoExtendedScrollSpeed", 50);
    if (autoExtendedScrollSpeed <= 0)
        autoExtendedScrollSpeed = 50;
    readOnlyUpdateInterval = profile.GetInt(Workspace, u"ReadOnlyUpdateInterval", 5000);
    updateInterval = profile.GetInt(Workspace, u"UpdateInterval", 0);
    classViewToolbarIndex = profile.GetString(Workspace, u"ClassViewToolbarIndex", u"0"_s);
    javaAddMethodClasses = profile.GetInt(Workspace, u"JavaAddMethodClasses", 0);
    // The misspelt key is the one that was written; the plain one is an older form.
    javaAddMethodFields = profile.GetInt(Workspace, u"JavaAddMethodFieldss", 4096);
    if (javaAddMethodFields == 4096)
        javaAddMethodFields = profile.GetInt(Workspace, u"JavaAddMethodFields", 0);
    javaAddClassFields = profile.GetInt(Workspace, u"JavaAddClassFields", 1);
    showLocalDocsTab = profile.GetInt(Workspace, u"ShowLocalDocsTab", 1);
    showLocalLibraryTab = profile.GetInt(Workspace, u"ShowLocalLibraryTab", 1);
    showLocalWorkspaceTab = profile.GetInt(Workspace, u"ShowLocalWorkspaceTab", 1);
    showLocalToolsTab = profile.GetInt(Workspace, u"ShowLocalToolsTab", 1);
    showLocalLayoutTab = profile.GetInt(Workspace, u"ShowLocalLayoutTab", 0);
    maxCaptionAbbreviatedNameLength = profile.GetInt(Workspace, u"MaxCaptionAbbreviatedNameLength", 48);
    maxWindowMenuAbbreviatedNameLength = profile.GetInt(Workspace, u"MaxWindowMenuAbbreviatedNameLength", 32);
}

void CIdeSettings::LoadLists(const platform::Profile& profile)
{
    for (int i = 0; i < CustomColorCount; ++i)
        customColors[i] = profile.GetInt(u"CustomColors", QString::number(i), 0);
    for (int i = 0; i < SortGroupCount; ++i)
        customClassSortGroups[i]
            = profile.GetInt(u"CustomClassSortGroups", QStringView(SortGroupKeys()[i]), 0);
    locale = profile.GetString(u"Locale", u"Value");
    htmlBrowser = profile.GetString(u"ApplicationDirectories", u"HTMLBrowser");
    checkFunctionCalls = profile.GetInt(u"HtmlSyntaxCheck", u"FunctionCalls", 1);
    checkObjectModel = profile.GetInt(u"HtmlSyntaxCheck", u"ObjectModel", 0);
    checkExplicitVariableCreation = profile.GetInt(u"HtmlSyntaxCheck", u"ExplicitVariableCreation", 0);
    checkImplicitVariableCreation = profile.GetInt(u"HtmlSyntaxCheck", u"ImplicitVariableCreation", 1);
    checkVariableRedefinition = profile.GetInt(u"HtmlSyntaxCheck", u"VariableRedefinition", 1);
    checkPropertyCreation = profile.GetInt(u"HtmlSyntaxCheck", u"PropertyCreation", 1);
}

void CIdeSettings::Save(platform::Profile& profile, const QString& workingDirectory) const
{
    if (!m_loaded)
        return;
    // The tab and indent defaults (SaveTabOptions) are written here once the settings dialogs exist.
    profile.WriteInt(u"StyleOn", u"Value", styleOn);
    SavePreferences(profile, workingDirectory);
    profile.WriteInt(u"Conversions", u"OpenConversion", openConversion);
    profile.WriteInt(u"Conversions", u"SaveConversion", saveConversion);
    profile.WriteInt(u"Conversions", u"Count", runCount);
    for (int i = 0; i < CustomColorCount; ++i)
        profile.WriteInt(u"CustomColors", QString::number(i), customColors[i]);
    profile.WriteInt(u"Application", u"FileNewIndex", fileNewIndex);
    profile.WriteInt(u"Application", u"JavaTemplateIndex", javaTemplateIndex);
    profile.WriteInt(Preferences, u"MDITabOrientation", mdiTabPlacement.Encode());
    // The document manager's default file type ("DefaultTemplate"/"Count") is written here once it exists.
    profile.WriteString(u"ApplicationDirectories", u"HTMLBrowser", htmlBrowser);
    profile.WriteInt(u"HtmlSyntaxCheck", u"FunctionCalls", checkFunctionCalls);
    profile.WriteInt(u"HtmlSyntaxCheck", u"ObjectModel", checkObjectModel);
    profile.WriteInt(u"HtmlSyntaxCheck", u"ExplicitVariableCreation", checkExplicitVariableCreation);
    profile.WriteInt(u"HtmlSyntaxCheck", u"ImplicitVariableCreation", checkImplicitVariableCreation);
    profile.WriteInt(u"HtmlSyntaxCheck", u"VariableRedefinition", checkVariableRedefinition);
    profile.WriteInt(u"HtmlSyntaxCheck", u"PropertyCreation", checkPropertyCreation);
    // The FTP site list (SaveFtpSites) and the colour classes (SaveColorClasses) are saved here.
}

void CIdeSettings::SavePreferences(platform::Profile& profile, const QString& workingDirectory) const
{
    profile.WriteInt(Preferences, u"ShowLineNumbers", showLineNumbers);
    profile.WriteInt(Preferences, u"PrintInBlackAndWhite", printInBlackAndWhite);
    profile.WriteInt(Preferences, u"CodeFolding", codeFolding);
    profile.WriteInt(Preferences, u"SmartKeys", smartKeys);
    profile.WriteInt(Preferences, u"ReloadWorkspace", reloadWorkspace);
    profile.WriteString(Preferences, u"ReloadWorkspacePath", reloadWorkspacePath);
    profile.WriteInt(Preferences, u"ShowProjectPanel", showProjectPanel);
    profile.WriteInt(Preferences, u"ShowOutputPanel", showOutputPanel);
    profile.WriteInt(Preferences, u"MDITabsAttached", mdiTabsAttached);
    profile.WriteInt(Preferences, u"AlwaysAutoScrollOutput", alwaysAutoScrollOutput);
    profile.WriteString(Preferences, u"CurrentUserDirectoryPath", currentUserDirectoryPath);
    profile.WriteString(Preferences, u"WorkingDirectoryPath", workingDirectory);
}
