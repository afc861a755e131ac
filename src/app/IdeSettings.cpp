#include "app/IdeSettings.h"

#include "platform/Profile.h"
#include "tools/FtpSites.h"
#include "workspace/classview/JavaOutlineOptions.h"

#include <QFileInfo>
#include <algorithm>
#include <clocale>
#include <variant>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using ColorList = std::array<int, CIdeSettings::CustomColorCount>;
using SortGroupList = std::array<int, CIdeSettings::SortGroupCount>;
// The value written as "WorkingDirectoryPath": Save's argument, never read.
struct WorkingDirectory { };
// The default of "UseMozillaWebbrowser": the browser choice of the master file.
struct MasterBrowserChoice { };

using Member = std::variant<int CIdeSettings::*, unsigned char CIdeSettings::*, QString CIdeSettings::*,
    CTabPlacement CIdeSettings::*, ColorList CIdeSettings::*, SortGroupList CIdeSettings::*,
    WorkingDirectory>;
using Default = std::variant<int, QStringView, MasterBrowserChoice>;

// One stored value: where it is stored, the member that holds it, its
// default and its place among the values written at exit (0: only read).
// A list member stands for one key per entry ("0" to "15" for the custom
// colours, the sort-group keys for the sort groups) with the one default.
struct Setting {
    QStringView section;
    QStringView key;
    Member member;
    Default defaultValue;
    int writeOrder = 0;
};

constexpr QStringView Preferences = u"Preferences";
constexpr QStringView Workspace = u"Workspace";
constexpr QStringView Conversions = u"Conversions";
constexpr QStringView SyntaxCheck = u"HtmlSyntaxCheck";

// In reading order. The tab width comes first (the tab settings load first);
// the locale and the checker's keys come last, then the preview page count.
const Setting Settings[] = {
    { u"TabInfo", u"TabSize", &CIdeSettings::tabSize, 4 },
    { u"StyleOn", u"Value", &CIdeSettings::styleOn, 1, 1 },
    { Workspace, u"UseMozillaWebbrowser", &CIdeSettings::useMozillaWebbrowser, MasterBrowserChoice {} },
    { Preferences, u"IgnoreHiddenFolders", &CIdeSettings::ignoreHiddenFolders, 1 },
    { Preferences, u"ShowLineNumbers", &CIdeSettings::showLineNumbers, 1, 2 },
    { Preferences, u"PrintInBlackAndWhite", &CIdeSettings::printInBlackAndWhite, 0, 3 },
    { Preferences, u"CodeFolding", &CIdeSettings::codeFolding, 1, 4 },
    { Preferences, u"AlwaysAutoScrollOutput", &CIdeSettings::alwaysAutoScrollOutput, 0, 11 },
    { Preferences, u"SmartKeys", &CIdeSettings::smartKeys, 1, 5 },
    { Preferences, u"ReloadWorkspace", &CIdeSettings::reloadWorkspace, 0, 6 },
    { Workspace, u"OverlayCharOffset", &CIdeSettings::overlayCharOffset, 80 },
    { u"Application", u"FileNewIndex", &CIdeSettings::fileNewIndex, 0, 18 },
    { u"Application", u"JavaTemplateIndex", &CIdeSettings::javaTemplateIndex, 0, 19 },
    { Preferences, u"ReloadWorkspacePath", &CIdeSettings::reloadWorkspacePath, u"", 7 },
    { Preferences, u"ShowProjectPanel", &CIdeSettings::showProjectPanel, 1, 8 },
    { Preferences, u"ShowOutputPanel", &CIdeSettings::showOutputPanel, 1, 9 },
    { Preferences, u"MDITabsAttached", &CIdeSettings::mdiTabsAttached, 1, 10 },
    { Conversions, u"OpenConversion", &CIdeSettings::openConversion, 0, 14 },
    { Conversions, u"SaveConversion", &CIdeSettings::saveConversion, 0, 15 },
    { Preferences, u"InitialOSFileType", &CIdeSettings::initialOSFileType, 0 },
    { Preferences, u"MDITabOrientation", &CIdeSettings::mdiTabPlacement, 0, 20 },
    { Preferences, u"MDITabButtonAbbreviationLength", &CIdeSettings::mdiTabButtonAbbreviationLength, -1 },
    { Workspace, u"WorkerThreadPriority", &CIdeSettings::workerThreadPriority, -2 },
    { Workspace, u"BadCharacterCode", &CIdeSettings::badCharacterCode, 36 },
    { Workspace, u"TabWhiteSpaceCode", &CIdeSettings::tabWhiteSpaceCode, 187 },
    { Workspace, u"SpaceWhiteSpaceCode", &CIdeSettings::spaceWhiteSpaceCode, 186 },
    { Workspace, u"EndOfLineWhiteSpaceCode", &CIdeSettings::endOfLineWhiteSpaceCode, 172 },
    { Conversions, u"Count", &CIdeSettings::runCount, 0, 16 },
    { Preferences, u"CurrentUserDirectoryPath", &CIdeSettings::currentUserDirectoryPath, u"", 12 },
    { Preferences, u"WorkingDirectoryPath", WorkingDirectory {}, 0, 13 },
    { Workspace, u"AutoExtendedScrollSpeed", &CIdeSettings::autoExtendedScrollSpeed, 50 },
    { Workspace, u"ReadOnlyUpdateInterval", &CIdeSettings::readOnlyUpdateInterval, 5000 },
    { Workspace, u"UpdateInterval", &CIdeSettings::updateInterval, 0 },
    { Workspace, u"ClassViewToolbarIndex", &CIdeSettings::classViewToolbarIndex, u"0" },
    { Workspace, u"ShowLocalDocsTab", &CIdeSettings::showLocalDocsTab, 1 },
    { Workspace, u"ShowLocalLibraryTab", &CIdeSettings::showLocalLibraryTab, 1 },
    { Workspace, u"ShowLocalWorkspaceTab", &CIdeSettings::showLocalWorkspaceTab, 1 },
    { Workspace, u"ShowLocalToolsTab", &CIdeSettings::showLocalToolsTab, 1 },
    { Workspace, u"ShowLocalLayoutTab", &CIdeSettings::showLocalLayoutTab, 0 },
    { Workspace, u"MaxCaptionAbbreviatedNameLength", &CIdeSettings::maxCaptionAbbreviatedNameLength, 48 },
    { Workspace, u"MaxWindowMenuAbbreviatedNameLength", &CIdeSettings::maxWindowMenuAbbreviatedNameLength,
        32 },
    { u"CustomColors", {}, &CIdeSettings::customColors, 0, 17 },
    { u"CustomClassSortGroups", {}, &CIdeSettings::customClassSortGroups, 0 },
    { u"Locale", u"Value", &CIdeSettings::locale, u"" },
    { u"ApplicationDirectories", u"HTMLBrowser", &CIdeSettings::htmlBrowser, u"", 21 },
    { SyntaxCheck, u"FunctionCalls", &CIdeSettings::checkFunctionCalls, 1, 22 },
    { SyntaxCheck, u"ObjectModel", &CIdeSettings::checkObjectModel, 0, 23 },
    { SyntaxCheck, u"ExplicitVariableCreation", &CIdeSettings::checkExplicitVariableCreation, 0, 24 },
    { SyntaxCheck, u"ImplicitVariableCreation", &CIdeSettings::checkImplicitVariableCreation, 1, 25 },
    { SyntaxCheck, u"VariableRedefinition", &CIdeSettings::checkVariableRedefinition, 1, 26 },
    { SyntaxCheck, u"PropertyCreation", &CIdeSettings::checkPropertyCreation, 1, 27 },
    { u"Settings", u"PreviewPages", &CIdeSettings::previewPages, 0 },
};

// The settings written at exit, in their order.
const std::vector<const Setting*>& WrittenSettings()
{
    static const std::vector<const Setting*> written = [] {
        std::vector<const Setting*> list;
        for (const Setting& setting : Settings) {
            if (setting.writeOrder > 0)
                list.push_back(&setting);
        }
        std::sort(list.begin(), list.end(),
            [](const Setting* a, const Setting* b) { return a->writeOrder < b->writeOrder; });
        return list;
    }();
    return written;
}

int IntDefault(const Setting& setting, bool masterBrowserChoice)
{
    if (std::holds_alternative<MasterBrowserChoice>(setting.defaultValue))
        return masterBrowserChoice ? 1 : 0;
    const int* value = std::get_if<int>(&setting.defaultValue);
    return value ? *value : 0;
}

QString TextDefault(const Setting& setting)
{
    const QStringView* value = std::get_if<QStringView>(&setting.defaultValue);
    return value ? value->toString() : QString();
}

// The key of a list's entry.
QString ListKey(const ColorList&, std::size_t index)
{
    return QString::number(index);
}
QString ListKey(const SortGroupList&, std::size_t index)
{
    return QString::fromUtf16(CIdeSettings::SortGroupKeys()[index]);
}

// Reads one setting.
class Reader {
public:
    Reader(CIdeSettings& settings, const platform::Profile& profile, const Setting& setting,
        bool masterBrowserChoice)
        : m_settings(settings)
        , m_profile(profile)
        , m_setting(setting)
        , m_masterBrowserChoice(masterBrowserChoice)
    {
    }

    void operator()(int CIdeSettings::*member) const { m_settings.*member = Int(m_setting.key); }
    void operator()(unsigned char CIdeSettings::*member) const
    {
        m_settings.*member = static_cast<unsigned char>(Int(m_setting.key) & 0xFF);
    }
    void operator()(QString CIdeSettings::*member) const
    {
        m_settings.*member = m_profile.GetString(m_setting.section, m_setting.key, TextDefault(m_setting));
    }
    void operator()(CTabPlacement CIdeSettings::*member) const
    {
        m_settings.*member = CTabPlacement::Decode(Int(m_setting.key));
    }
    template <std::size_t N> void operator()(std::array<int, N> CIdeSettings::*member) const
    {
        std::array<int, N>& list = m_settings.*member;
        for (std::size_t i = 0; i < N; ++i)
            list[i] = Int(ListKey(list, i));
    }
    void operator()(WorkingDirectory) const { }

private:
    int Int(QStringView key) const
    {
        return m_profile.GetInt(m_setting.section, key, IntDefault(m_setting, m_masterBrowserChoice));
    }

    CIdeSettings& m_settings;
    const platform::Profile& m_profile;
    const Setting& m_setting;
    bool m_masterBrowserChoice;
};

class Writer {
public:
    Writer(const CIdeSettings& settings, platform::Profile& profile, const Setting& setting,
        const QString& workingDirectory)
        : m_settings(settings)
        , m_profile(profile)
        , m_setting(setting)
        , m_workingDirectory(workingDirectory)
    {
    }

    void operator()(int CIdeSettings::*member) const { Int(m_setting.key, m_settings.*member); }
    void operator()(unsigned char CIdeSettings::*member) const { Int(m_setting.key, m_settings.*member); }
    void operator()(QString CIdeSettings::*member) const
    {
        m_profile.WriteString(m_setting.section, m_setting.key, m_settings.*member);
    }
    void operator()(CTabPlacement CIdeSettings::*member) const
    {
        Int(m_setting.key, (m_settings.*member).Encode());
    }
    template <std::size_t N> void operator()(std::array<int, N> CIdeSettings::*member) const
    {
        const std::array<int, N>& list = m_settings.*member;
        for (std::size_t i = 0; i < N; ++i)
            Int(ListKey(list, i), list[i]);
    }
    void operator()(WorkingDirectory) const
    {
        m_profile.WriteString(m_setting.section, m_setting.key, m_workingDirectory);
    }

private:
    void Int(QStringView key, int value) const { m_profile.WriteInt(m_setting.section, key, value); }

    const CIdeSettings& m_settings;
    platform::Profile& m_profile;
    const Setting& m_setting;
    const QString& m_workingDirectory;
};

// Reads every setting in table order and corrects what must be corrected.
void ReadSettings(CIdeSettings& settings, const platform::Profile& profile, bool masterBrowserChoice)
{
    for (const Setting& setting : Settings)
        std::visit(Reader(settings, profile, setting, masterBrowserChoice), setting.member);
    if (settings.workerThreadPriority < -2 || settings.workerThreadPriority > 0)
        settings.workerThreadPriority = 0;
    if (settings.autoExtendedScrollSpeed <= 0)
        settings.autoExtendedScrollSpeed = 50;
    // The class view's own reading, which weighs the locals key's two spellings.
    const CJavaOutlineOptions javaOutline = CJavaOutlineOptions::FromProfile(profile);
    settings.javaAddMethodClasses = javaOutline.addMethodClasses;
    settings.javaAddMethodFields = javaOutline.addMethodFields;
    settings.javaAddClassFields = javaOutline.addClassFields;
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
    if (!scrollOpposite)
        return -kind;
    // Doubled, the top's 2 would be read back as several rows at the bottom
    // (-4); -5 reads back as the top with Split, under the same rule. The
    // left side has no value of its own, and its tabs have no rows to split.
    return kind == 2 ? -5 : -2 * kind;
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

CIdeSettings::CIdeSettings()
{
    // The defaults are what an empty profile gives.
    ReadSettings(*this, platform::Profile(), false);
}

void CIdeSettings::Load(const platform::Profile& profile, bool useMozillaFromMaster)
{
    m_loaded = true;
    // The other tab and indent defaults (LoadTabOptions) are read first once
    // the tab settings exist.
    ReadSettings(*this, profile, useMozillaFromMaster);
    ++runCount; // this start counts
    if (!locale.isEmpty())
        std::setlocale(LC_ALL, locale.toLocal8Bit().constData());
    if (!reloadWorkspacePath.isEmpty() && !QFileInfo(reloadWorkspacePath).isFile())
        reloadWorkspacePath.clear();
    LoadFtpSites();
    // The colour classes (LoadColorClasses) and the named preferences
    // (LoadPreferences, which override these values) load here.
}

void CIdeSettings::Save(platform::Profile& profile, const QString& workingDirectory) const
{
    if (!m_loaded)
        return;
    // The tab and indent defaults (SaveTabOptions) are written first by the
    // application; the document manager's default file type
    // ("DefaultTemplate"/"Count", before the browser) once it exists; the
    // colour classes (SaveColorClasses) after the FTP site list.
    for (const Setting* setting : WrittenSettings())
        std::visit(Writer(*this, profile, *setting, workingDirectory), setting->member);
    SaveFtpSites();
}
