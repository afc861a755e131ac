/*
 * Gives scripts the `Application` object: a table ties script names and numbers to methods, and
 * the bodies here answer questions about paths, user settings, environment, startup flags and
 * folder aliases. Settings travel through ReadProfile and WriteProfile to callbacks kept in one
 * guarded slot, which SetServices must fill first; until then reads give the caller's default and
 * writes are dropped. Folder changes go to the program-wide CFolderLayout and alias list, so other
 * users of those see them too. Startup flags wait in a second guarded slot until StartupOptions is
 * read.
 */
#include "scripting/objects/application/Application.h"

#include "base/BrowserModule.h"
#include "base/FileUtilities.h"
#include "base/FolderLayout.h"
#include "base/HelperPreferences.h"
#include "base/NamedFolders.h"
#include "base/PathResolution.h"
#include "base/Product.h"
#include "base/ScriptArguments.h"
#include "documents/DocManager.h"
#include "platform/MessageBox.h"
#include "platform/PathHelpers.h"
#include "platform/Sync.h"
#include "platform/automation/AutomationClasses.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/links/ObjectLinks.h"
#include "scripting/objects/values/List.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>
#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXApplication::classCXApplication { "CXApplication", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXApplication> };
// Registration happens during static initialization, before main runs, so the class is known by
// name without any explicit call.
static const RegisterRuntimeClass registerApplication(CXApplication::classCXApplication);

namespace {

// The name of the account the program runs as, from the password database:
// a session started by a service manager, cron or a container has neither
// $USER nor a login record, but its account always has a name. Not stored.
QString AccountName()
{
    // sysconf gives -1 when the system states no limit, hence the fallback size; either figure is
    // only a first guess that the loop below may enlarge.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    // ERANGE means the record did not fit, so the buffer doubles and the lookup repeats, for
    // example 1024, 2048, 4096. Any other outcome ends the loop, and `found` stays null when there
    // is no entry or the lookup failed.
    while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // pw_name points into `buffer`, so the text must be converted to a QString before the vector
    // goes out of scope.
    return found ? QString::fromLocal8Bit(found->pw_name) : QString();
}

// Holds the callbacks in a function-local static, which C++ builds on first use and under its own
// lock, so callers in other static initializers or threads never meet an unconstructed slot.
Guarded<CApplicationServices>& ServiceSlot()
{
    static Guarded<CApplicationServices> services;
    return services;
}

// Same first-use construction as ServiceSlot. Until a script calls setStartupOptions the slot
// holds a default CStartupOptions, with both flags false.
Guarded<CStartupOptions>& Startup()
{
    static Guarded<CStartupOptions> options;
    return options;
}

// A folder stored without one trailing separator.
QString WithoutTrailingSeparator(QString folder)
{
    // The size test keeps the root folder intact: "/" stays "/", while "/srv/data/" becomes
    // "/srv/data". Only one separator is removed.
    if (folder.size() > 1 && PathHelpers::IsSeparator(folder.back()))
        folder.chop(1);
    return folder;
}

// Reads one profile entry on the user-interface thread. The lambda writes to the local `value` by
// reference, so this relies on RunOnUiThread returning only after the lambda has run.
QString ReadProfile(const QString& section, const QString& entry, const QString& defaultValue)
{
    // A local copy keeps the tested callback and the called one the same, even if SetServices
    // replaces the slot in between.
    const CApplicationServices services = ServiceSlot().Get();
    // Presetting the default covers the case without a reader: the caller then gets its own
    // default back instead of an empty string.
    QString value = defaultValue;
    if (services.readProfile)
        RunOnUiThread([&] { value = services.readProfile(section, entry, defaultValue); });
    return value;
}

// Counterpart of ReadProfile. Without a writer the value is dropped silently, and a later read
// still gives the default.
void WriteProfile(const QString& section, const QString& entry, const QString& value)
{
    const CApplicationServices services = ServiceSlot().Get();
    if (services.writeProfile)
        RunOnUiThread([&] { services.writeProfile(section, entry, value); });
}

} // namespace

// Every member under its documented number, in that order; the numbers
// between them were never used.
const MemberTable& CXApplication::DispatchMembers() const
{
    using A = CXApplication;
    // Built once, on the first call, and shared by all instances, so entries cannot depend on a
    // particular object. Numbers 11, 16, 17 and 43 are left out. AddCreateCustomType is listed
    // twice, as 26 and 29, so both script names run the same code; a change to it affects both.
    static const MemberTable table {
        ReadOnlyProperty<&A::GetType>(u"type").Id(1),
        ReadOnlyProperty<&A::GetPath>(u"path").Id(2),
        ReadOnlyProperty<&A::GetBuildNumber>(u"buildNumber").Id(3),
        Property<&A::GetTrace, &A::SetTrace>(u"trace").Id(4),
        Property<&A::GetWorkingDirectory, &A::SetWorkingDirectory>(u"workingDirectory").Id(5),
        ReadOnlyProperty<&A::GetRunCount>(u"runCount").Id(6),
        Property<&A::GetDefaultFileType, &A::SetDefaultFileType>(u"defaultFileType").Id(7),
        Property<&A::GetLastDirectory, &A::SetLastDirectory>(u"lastDirectory").Id(8),
        Property<&A::GetUserName, &A::SetUserName>(u"userName").Id(9),
        Property<&A::GetUserOrganization, &A::SetUserOrganization>(u"userOrganization").Id(10),
        Property<&A::GetDataPath, &A::SetDataPath>(u"dataPath").Id(12),
        ReadOnlyProperty<&A::GetShuttingDown>(u"shuttingDown").Id(13),
        Property<&A::GetOutputPanelVisible, &A::SetOutputPanelVisible>(u"outputPanelVisible").Id(14),
        Property<&A::GetWorkspacePanelVisible, &A::SetWorkspacePanelVisible>(u"workspacePanelVisible").Id(15),
        ReadOnlyProperty<&A::GetMode>(u"mode").Id(18),
        Property<&A::GetName, &A::SetName>(u"name").Id(19),
        ReadOnlyProperty<&A::GetProjectLoading>(u"projectLoading").Id(20),
        Method<&A::ShowOutputPanel>(u"showOutputPanel").Id(21),
        Method<&A::GetHotkeyList>(u"getHotkeyList").Id(22),
        Method<&A::ShowWorkspacePanel>(u"showWorkspacePanel").Id(23),
        Method<&A::SetRegistryValue>(u"setRegistryValue").Id(24),
        Method<&A::GetRegistryValue>(u"getRegistryValue").Id(25),
        Method<&A::AddCreateCustomType>(u"addCreateCustomType").Id(26),
        Method<&A::GetClipboardText>(u"getClipboardText").Id(27),
        Method<&A::SetClipboardText>(u"setClipboardText").Id(28),
        Method<&A::AddCreateCustomType>(u"addNewMenuDialogItem").Id(29),
        Method<&A::GetDocumentTemplate>(u"getDocumentTemplate").Id(30),
        Method<&A::SimulateKeyPress>(u"simulateKeyPress").Id(31),
        Method<&A::IsKeyDown>(u"isKeyDown").Id(32),
        Method<&A::AddWorkspaceTab>(u"addWorkspaceTab").Id(33),
        Method<&A::ActivateCurrentTab>(u"activateCurrentTab").Id(34),
        Method<&A::GetDocumentTemplateList>(u"getDocumentTemplateList").Id(35),
        Method<&A::SimulateKeyPressEx>(u"simulateKeyPressEx").Id(36),
        Method<&A::RegisterAccelerator>(u"registerAccelerator").Id(37),
        Method<&A::GetWorkspaceTabIndex>(u"getWorkspaceTabIndex").Id(38),
        Method<&A::KillScheduledEvents>(u"killScheduledEvents").Id(39),
        Method<&A::BackupAll>(u"backupAll").Id(40),
        Method<&A::AutoSave>(u"autoSave").Id(41),
        Method<&A::DrawMenuBar>(u"drawMenuBar").Id(42),
        Method<&A::GetHotkey>(u"getHotkey").Id(44),
        Method<&A::UpdateAccelerators>(u"updateAccelerators").Id(45),
        Method<&A::OpenUrl>(u"openUrl").Id(46),
        Method<&A::ShowHelp>(u"showHelp").Id(47),
        Method<&A::IsLumenInstalled>(u"isLumenInstalled").Id(48),
        Method<&A::IsLumenLoaded>(u"isLumenLoaded").Id(49),
        Method<&A::GetPrivateClipboard>(u"getPrivateClipboard").Id(50),
        Method<&A::GetLumenItemList>(u"getLumenItemList").Id(51),
        Method<&A::GetScreenSize>(u"getScreenSize").Id(52),
        Method<&A::SetWindowRect>(u"setWindowRect").Id(53),
        Method<&A::SetPrivateClipboard>(u"setPrivateClipboard").Id(54),
        Method<&A::Hash>(u"hash").Id(55),
        Method<&A::SelectWorkspaceTab>(u"selectWorkspaceTab").Id(56),
        Method<&A::UpdateWorkspaceTab>(u"updateWorkspaceTab").Id(57),
        Method<&A::IEInstalled>(u"IEInstalled").Id(58),
        Method<&A::Schedule>(u"schedule").Id(59),
        Method<&A::SetEvent>(u"setEvent").Id(60),
        Method<&A::GetEvent>(u"getEvent").Id(61),
        Method<&A::GetWorkspaceTab>(u"getWorkspaceTab").Id(62),
        Method<&A::ShowNoteWindow>(u"showNoteWindow").Id(63),
        Method<&A::GetWindowRect>(u"getWindowRect").Id(64),
        Method<&A::GetWindowID>(u"getWindowID").Id(65),
        Method<&A::GetColorStyle>(u"getColorStyle").Id(66),
        Method<&A::SetColorStyle>(u"setColorStyle").Id(67),
        Method<&A::RegisterSmartKeyHandler>(u"registerSmartKeyHandler").Id(68),
        Method<&A::GetKeyState>(u"getKeyState").Id(69),
        Method<&A::RegisterNotify>(u"registerNotify").Id(70),
        Method<&A::UnregisterNotify>(u"unregisterNotify").Id(71),
        Method<&A::GetNetAddress>(u"getNetAddress").Id(72),
        Method<&A::PostStatusMessage>(u"postStatusMessage").Id(73),
        Method<&A::GetConfiguration>(u"getConfiguration").Id(74),
        Method<&A::SetConfiguration>(u"setConfiguration").Id(75),
        Method<&A::LockWorkspacePanelUpdate>(u"lockWorkspacePanelUpdate").Id(76),
        Method<&A::ReleaseFileLocks>(u"releaseFileLocks").Id(77),
        Method<&A::AcquireFileLocks>(u"acquireFileLocks").Id(78),
        Method<&A::SendCommand>(u"sendCommand").Id(79),
        Method<&A::ShowLogonDialog>(u"showLogonDialog").Id(80),
        Method<&A::GetFolder>(u"getFolder").Id(81),
        Method<&A::GetJScriptVersion>(u"getJScriptVersion").Id(82),
        Method<&A::GetReleaseDate>(u"getReleaseDate").Id(83),
        Method<&A::NewInfoPanel>(u"newInfoPanel").Id(84),
        Method<&A::NewCLDebugger>(u"newCLDebugger").Id(85),
        Method<&A::GetInfoPanel>(u"getInfoPanel").Id(86),
        Method<&A::GetWindowAtMDITabIndex>(u"getWindowAtMDITabIndex").Id(87),
        Method<&A::MoveWindowToMDITabIndex>(u"moveWindowToMDITabIndex").Id(88),
        Method<&A::CreateDocumentType>(u"createDocumentType").Id(89),
        Method<&A::AddPackageType>(u"addPackageType").Id(90),
        Method<&A::GetEnvironmentVariable>(u"getEnvironmentVariable").Id(91),
        Method<&A::SetEnvironmentVariable>(u"setEnvironmentVariable").Id(92),
        Method<&A::NewScriptDebugger>(u"newScriptDebugger").Id(93),
        Method<&A::GetPropertyTree>(u"getPropertyTree").Id(94),
        Method<&A::GetNextKey>(u"getNextKey").Id(95),
        Method<&A::ActiveXInstalled>(u"activeXInstalled").Id(96),
        Method<&A::InsertMacroLibraryCode>(u"insertMacroLibraryCode").Id(97),
        Method<&A::InsertMacroCode>(u"insertMacroCode").Id(98),
        Method<&A::PauseResumeMacroRecord>(u"pauseResumeMacroRecord").Id(99),
        Method<&A::StartMacroRecord>(u"startMacroRecord").Id(100),
        // result: Association (key: the recorded script, value: its library code), empty when not recording
        Method<&A::EndMacroRecord>(u"endMacroRecord").Id(101),
        Method<&A::DoNotRecordDoCommand>(u"doNotRecordDoCommand").Id(102),
        Method<&A::InMacroRecord>(u"inMacroRecord").Id(103),
        Method<&A::MacroRecordPaused>(u"macroRecordPaused").Id(104),
        Method<&A::CreateRecordMacroContext>(u"createRecordMacroContext").Id(105),
        Method<&A::SetStartupOptions>(u"setStartupOptions").Id(106),
        Method<&A::CompileGenerator>(u"compileGenerator").Id(107),
        Method<&A::PreviewGenerator>(u"previewGenerator").Id(108),
        Method<&A::ParseGenerator>(u"parseGenerator").Id(109),
        Method<&A::NewGeneratorContext>(u"newGeneratorContext").Id(110),
        Method<&A::DefineFileGroup>(u"defineFileGroup").Id(111),
        Method<&A::ShowGeneratedPage>(u"showGeneratedPage").Id(112),
        Method<&A::NewCALContext>(u"newCALContext").Id(113),
        Method<&A::AddNamedDirectory>(u"addNamedDirectory").Id(114),
        Method<&A::ExpandNamedDirectoryPath>(u"expandNamedDirectoryPath").Id(115),
        Method<&A::GetNamedDirectoryList>(u"getNamedDirectoryList").Id(116),
        Method<&A::GetActiveMDIWindow>(u"getActiveMDIWindow").Id(117),
        Method<&A::SetActiveMDIWindow>(u"setActiveMDIWindow").Id(118),
    };
    return table;
}

// Replaces the whole set at once: a callback left empty in the new set is gone, even if the
// earlier set had it.
void CXApplication::SetServices(CApplicationServices services)
{
    ServiceSlot().Set(std::move(services));
}

CApplicationServices CXApplication::Services()
{
    return ServiceSlot().Get();
}

CStartupOptions CXApplication::StartupOptions()
{
    return Startup().Get();
}

QString CXApplication::GetPath() const
{
    // Yields the full path of the executable including its file name, not its folder; Qt needs the
    // QCoreApplication object to exist by then.
    return QCoreApplication::applicationFilePath();
}

bool CXApplication::GetTrace() const
{
    return IsTraceScripts();
}

// The switch is program-wide: turning it on through one Application object shows in GetTrace of
// every other.
void CXApplication::SetTrace(bool trace)
{
    SetTraceScripts(trace);
}

QString CXApplication::GetWorkingDirectory() const
{
    return GetMyProjectsFolder();
}

void CXApplication::SetWorkingDirectory(QString folder)
{
    // An empty name or one that is not an existing folder is ignored without a message, so the
    // former working folder stays in force.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    folder = WithoutTrailingSeparator(folder);
    // Publish takes a complete layout, so the current one is copied and only myProjects changed;
    // starting from a blank layout would lose the other folders.
    CFolderLayout layout = CFolderLayout::Current();
    layout.myProjects = folder;
    CFolderLayout::Publish(layout);
    // The alias has to follow the layout, otherwise paths written with MyProjects would still
    // expand to the previous folder.
    DefineFolderAlias(u"MyProjects"_s, folder, false);
}

std::int32_t CXApplication::GetRunCount() const
{
    const CApplicationServices services = ServiceSlot().Get();
    return services.runCount ? services.runCount() : 0;
}

QString CXApplication::GetDefaultFileType() const
{
    // Stays empty when there is no document manager.
    QString extension;
    RunOnUiThread([&] {
        if (CLanternDocManager* manager = CLanternDocManager::Instance())
            extension = manager->LastFilterExtension();
    });
    return extension;
}

void CXApplication::SetDefaultFileType(QString extension)
{
    // Scripts may pass the extension with or without its dot: "txt" and ".txt" are both stored as
    // ".txt".
    if (!extension.startsWith(u'.'))
        extension.prepend(u'.');
    RunOnUiThread([&] {
        if (CLanternDocManager* manager = CLanternDocManager::Instance())
            manager->SetLastFilterExtension(extension);
    });
}

QString CXApplication::GetLastDirectory() const
{
    return GetCurrentUserDirectory();
}

void CXApplication::SetLastDirectory(QString folder)
{
    // Uses the same test as SetWorkingDirectory, so a missing folder leaves the last directory
    // unchanged, but no layout or alias is touched here.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        SetCurrentUserDirectory(WithoutTrailingSeparator(folder));
}

QString CXApplication::GetUserName() const
{
    // The empty default marks "nothing stored", which leads to the account name below. Storing an
    // empty name therefore brings the account name back.
    const QString name = ReadProfile(u"User"_s, u"Name"_s, QString());
    if (!name.isEmpty())
        return name;
    return AccountName();
}

void CXApplication::SetUserName(QString name)
{
    WriteProfile(u"User"_s, u"Name"_s, name);
}

// Unlike the user name there is no fallback: with nothing stored the result is empty.
QString CXApplication::GetUserOrganization() const
{
    return ReadProfile(u"User"_s, u"Organization"_s, QString());
}

void CXApplication::SetUserOrganization(QString organization)
{
    WriteProfile(u"User"_s, u"Organization"_s, organization);
}

QString CXApplication::GetDataPath() const
{
    return GetDataFolder();
}

// Order matters: the network path is turned into a local one first, then the separator is cut, and
// only that final form is created, stored and checked.
void CXApplication::SetDataPath(QString folder)
{
    QString local;
    // `folder` is replaced only if the conversion succeeds; otherwise the path is used as given.
    if (PathHelpers::StartsWithTwoSeparators(folder) && UncPathToLocalPath(folder, local))
        folder = local;
    folder = WithoutTrailingSeparator(folder);
    if (!QFileInfo(folder).isDir())
        CreateDirectoryPath(folder);
    // The folder is stored before the second check, so the message only informs the user; the new
    // path is already in force when it appears.
    CFolderLayout::SetDataFolder(folder);
    if (!QFileInfo(folder).isDir())
        DoMessageBox(u"The Data Path, \"%1\", is not a valid path"_s.arg(folder), MB_OK);
}

bool CXApplication::GetShuttingDown() const
{
    return IsScriptingStopped();
}

// SetName has an empty body, so a script may assign to `name` without an error, yet this still
// gives the product name.
QString CXApplication::GetName() const
{
    return ProductName.toString();
}

// Names are compared in upper case, so "Desktopdirectory" works as well; an empty name means
// APPDATA, and an unknown one gives an empty string.
QString CXApplication::GetFolder(QString name)
{
    const QString key = name.isEmpty() ? u"APPDATA"_s : name.toUpper();
    const auto standard = [](QStandardPaths::StandardLocation location) {
        return QStandardPaths::writableLocation(location);
    };
    if (key == u"APPDATA"_s)
        return standard(QStandardPaths::GenericDataLocation);
    // The program's own documents folder takes precedence; the system's is used only while that
    // one is empty.
    if (key == u"PERSONAL"_s)
        return GetDocumentsFolder().isEmpty() ? standard(QStandardPaths::DocumentsLocation)
                                              : GetDocumentsFolder();
    if (key == u"DESKTOPDIRECTORY"_s)
        return standard(QStandardPaths::DesktopLocation);
    // The path is built by hand from the home folder, so it is checked on disk and a missing
    // folder gives an empty string.
    if (key == u"TEMPLATES"_s) {
        const QString templates = QDir::homePath() + u"/Templates"_s;
        return QFileInfo(templates).isDir() ? templates : QString();
    }
    if (key == u"PROGRAM_FILES"_s)
        return CFolderLayout::Current().programFiles;
    // The recycle bin, the desktop root and the drives are no folders; this
    // system has no Windows, system, recent-documents or favourites folder.
    return QString();
}

std::int32_t CXApplication::GetJScriptVersion()
{
    return 5; // the JScript engine answers ScriptEngineMajorVersion() with 5
}

// Shares the profile with the user properties: section "User", entry "Name" reads the stored value
// behind userName, but without the fallback to the account name.
QString CXApplication::GetConfiguration(QString section, QString entry, QString defaultValue)
{
    return ReadProfile(section, entry, defaultValue);
}

void CXApplication::SetConfiguration(QString section, QString entry, QString value)
{
    WriteProfile(section, entry, value);
}

Variant CXApplication::GetEnvironmentVariable(QString name)
{
    const QByteArray key = name.toLocal8Bit();
    // Separates two cases for the script: an unset variable gives an empty Variant, one set to
    // nothing gives a Variant with an empty string.
    if (name.isEmpty() || !qEnvironmentVariableIsSet(key.constData()))
        return {};
    return Variant(qEnvironmentVariable(key.constData()));
}

// Returns the former value on success, and an empty Variant when the name is refused or the system
// call fails. The change applies to this process and to children that inherit its environment.
Variant CXApplication::SetEnvironmentVariable(QString name, QString value)
{
    // The environment stores entries as name=value, so a name containing "=" could not be told
    // apart from its value.
    if (name.isEmpty() || name.contains(u'='))
        return {};
    const QByteArray key = name.toLocal8Bit();
    // Must be read before qputenv overwrites it. A variable that was not set before yields an
    // empty string here.
    const QString previous = qEnvironmentVariable(key.constData());
    if (!qputenv(key.constData(), value.toLocal8Bit()))
        return {};
    return Variant(previous);
}

QString CXApplication::GetNetAddress(QString dotted)
{
    return QString::number(DottedToNumber(dotted));
}

// Shortens the MD5 of the UTF-8 text to 16 hex digits by XORing neighbouring words. For "abc" the
// words are 98500190, B04FD23C, 7D3F96D6 and 727FE128, which gives 281FD3AC and 0F4077FE, so the
// result is "281FD3AC0F4077FE".
QString CXApplication::Hash(QString text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    quint32 words[4] = {};
    // Reading the words as little-endian explicitly keeps the result the same on every processor;
    // scripts may compare it with hashes stored elsewhere.
    for (int i = 0; i < 4; ++i)
        words[i] = qFromLittleEndian<quint32>(digest.constData() + 4 * i);
    // Padding each half to eight digits with zeros keeps the length at 16; without it the second
    // half in the example would lose its leading 0.
    return u"%1%2"_s.arg(words[0] ^ words[1], 8, 16, QLatin1Char('0'))
        .arg(words[2] ^ words[3], 8, 16, QLatin1Char('0'))
        .toUpper();
}

// The answer is worked out on the first call and kept until the program ends, so a module added
// meanwhile is not noticed.
bool CXApplication::IEInstalled()
{
    // The toolbar offers Back and Next on the same answer.
    static const bool installed = BrowserModuleAvailable();
    return installed;
}

// Tests by really creating the object, so a call costs as much as a creation and runs whatever the
// class does on construction. Empty text gives false without an attempt.
bool CXApplication::ActiveXInstalled(QString progIdOrClassId)
{
    return !progIdOrClassId.isEmpty() && CreateAutomationObject(progIdOrClassId) != nullptr;
}

bool CXApplication::IsLumenLoaded()
{
    // The link is a callback that may not be set yet; an empty one counts as "not loaded" instead
    // of being called.
    const auto& loaded = ObjectLinks().helpIndexLoaded;
    return loaded && loaded();
}

// Bit 2 sets startMaximized and bit 1 sets tipOfTheDay: 3 turns on both, 2 only the first. Each
// call replaces both flags, so earlier calls are not merged.
void CXApplication::SetStartupOptions(Variant flags)
{
    const int bits = VariantToInt(flags, 0);
    // The values are matched to the fields by position, so reordering the members of
    // CStartupOptions would swap the two meanings.
    Startup().Set(CStartupOptions { (bits & 2) != 0, (bits & 1) != 0 });
}

// Defines the name in the same way as SetWorkingDirectory defines MyProjects, for later use by
// ExpandNamedDirectoryPath.
void CXApplication::AddNamedDirectory(QString name, QString folder)
{
    DefineFolderAlias(name, folder, false);
}

QString CXApplication::ExpandNamedDirectoryPath(QString path)
{
    return ExpandFolderAlias(path, false);
}

// Returns the names only, without their folders. One leading "@" is removed, so "@Work" is listed
// as "Work"; definitions A, B, C come back as C, B, A.
Variant CXApplication::GetNamedDirectoryList()
{
    QStringList names;
    ListFolderAliases(names);
    DispatchRef<CXList> list(new CXList);
    // Each name goes to the front, so the list reads in the reverse order of the definitions.
    for (const QString& name : names)
        list->AddHeadString(name.startsWith(u'@') ? name.mid(1) : name);
    return Variant(DispatchPtr(list));
}
