/*
 * Gives scripts their Host object and answers its calls for globals, new values and objects, map
 * and index files, and the running script's own path and parameters. Calls arrive through the
 * member table, and results that are objects go back wrapped in a Variant. Facts about the running
 * script come from m_site, which is used under m_siteMutex and becomes null when the site closes;
 * path and parameters are empty from then on. Several members that open or create something ask
 * IsInterrupted() first and answer empty for an interrupted script.
 */
#include "scripting/objects/host/Host.h"

#include "base/BrowserModule.h"
#include "base/FileNames.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/Product.h"
#include "base/ScriptArguments.h"
#include "base/ValueTable.h"
#include "platform/PathHelpers.h"
#include "platform/automation/AutomationClasses.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/links/ObjectFactories.h"
#include "scripting/objects/settings/Preferences.h"
#include "scripting/objects/stores/IndexFile.h"
#include "scripting/objects/stores/IndexFileStore.h"
#include "scripting/objects/stores/Map.h"
#include "scripting/objects/stores/MapFile.h"
#include "scripting/objects/values/Array.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/PointRect.h"
#include "scripting/objects/values/Range.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "scripting/objects/values/ScriptValues.h"
#include "scripting/objects/values/Token.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"
#include "stores/MapReference.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXHost::classCXHost { "CXHost", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXHost> };
static const RegisterRuntimeClass registerHost(CXHost::classCXHost);

namespace {

// The version text scripts have always read.
const QString AppVersionText = u"798"_s;

// The class name that gives a script a browser window of its own.
constexpr QStringView BrowserApplicationName = u"InternetExplorer";

// A name's extension check of the map-file members: a name without an
// extension gets `extension`, another extension raises the member's error.
QString RequireExtension(
    const QString& name, const QString& extension, const QString& call, const QString& kind)
{
    // With .map as the extension, "sales" becomes "sales.map", "sales.MAP" passes as it is and
    // "sales.txt" raises the error. A name that comes back therefore ends in the wanted extension,
    // though perhaps in another case.
    const qsizetype dot = FindFileExtension(name);
    if (dot < 0)
        return name + extension;
    if (name.mid(dot).compare(extension, Qt::CaseInsensitive) != 0)
        ThrowScriptError(u"Parameter 1 \"\n"_s + name + u"\" in call to "_s + call + u" is not "_s + kind);
    return name;
}

QString RequireMapExtension(const QString& name, const QString& call)
{
    return RequireExtension(name, u".map"_s, call, u"a .map file"_s);
}

} // namespace

const MemberTable& CXHost::DispatchMembers() const
{
    // The quoted text is the name a script uses, whatever the method is called; HttpPost keeps its
    // capital there, unlike its neighbours. The table is built on the first call and serves all
    // host objects.
    static const MemberTable table {
        ReadOnlyProperty<&CXHost::GetAppName>(u"appName"), // 1
        ReadOnlyProperty<&CXHost::GetAppVersion>(u"appVersion"), // 2
        ReadOnlyProperty<&CXHost::GetType>(u"type"), // 3
        Method<&CXHost::Alert>(u"alert"), // 4
        Method<&CXHost::Confirm>(u"confirm"), // 5
        Method<&CXHost::GetActiveEditor>(u"getActiveEditor"), // 6
        Method<&CXHost::CreateObject>(u"createObject"), // 7
        Method<&CXHost::GetData>(u"getData"), // 8
        Method<&CXHost::GetParameter>(u"getParameter"), // 9
        Method<&CXHost::Prompt>(u"prompt"), // 10
        Method<&CXHost::ChooseNewFileName>(u"chooseNewFileName"), // 11
        Method<&CXHost::NewMap>(u"newMap"), // 12
        Method<&CXHost::NewList>(u"newList"), // 13
        Method<&CXHost::NewRange>(u"newRange"), // 14
        Method<&CXHost::Beep>(u"beep"), // 15
        Method<&CXHost::NewProgressBar>(u"newProgressBar"), // 16
        Method<&CXHost::GetRelativePath>(u"getRelativePath"), // 17
        Method<&CXHost::GetReport>(u"getReport"), // 18
        Method<&CXHost::SetGlobal>(u"setGlobal"), // 19
        Method<&CXHost::RemoveGlobal>(u"removeGlobal"), // 20
        Method<&CXHost::GetGlobal>(u"getGlobal"), // 21
        Method<&CXHost::NewFile>(u"newFile"), // 22
        Method<&CXHost::NewAssociation>(u"newAssociation"), // 23
        Method<&CXHost::GetMenu>(u"getMenu"), // 24
        Method<&CXHost::NewMenu>(u"newMenu"), // 25
        Method<&CXHost::NewTool>(u"newTool"), // 26
        Method<&CXHost::GetToolBar>(u"getToolBar"), // 27
        Method<&CXHost::WinHelp>(u"winHelp"), // 28
        Method<&CXHost::DeleteMapFile>(u"deleteMapFile"), // 29
        Method<&CXHost::GetCurrentProject>(u"getCurrentProject"), // 30
        Method<&CXHost::OpenProject>(u"openProject"), // 31
        Method<&CXHost::NewProject>(u"newProject"), // 32
        Method<&CXHost::GetOSVersion>(u"getOSVersion"), // 33
        Method<&CXHost::Run>(u"run"), // 34
        Method<&CXHost::ChooseNewSubpackage>(u"chooseNewSubpackage"), // 35
        Method<&CXHost::IsKeyDown>(u"isKeyDown"), // 36
        Method<&CXHost::RepeatCommand>(u"repeatCommand"), // 37
        Method<&CXHost::ChooseFindParameters>(u"chooseFindParameters"), // 38
        Method<&CXHost::ChooseReplaceParameters>(u"chooseReplaceParameters"), // 39
        Method<&CXHost::ConfirmFile>(u"confirmFile"), // 40
        Method<&CXHost::EditProperties>(u"editProperties"), // 41
        Method<&CXHost::EditDirectoryPath>(u"editDirectoryPath"), // 42
        Method<&CXHost::ReplaceInString>(u"replaceInString"), // 43
        Method<&CXHost::SearchInString>(u"searchInString"), // 44
        Method<&CXHost::GetGlobalMap>(u"getGlobalMap"), // 45
        Method<&CXHost::ChooseOptions>(u"chooseOptions"), // 46
        Method<&CXHost::SendDDEMessage>(u"sendDDEMessage"), // 47
        Method<&CXHost::ShellExecute>(u"shellExecute"), // 48
        Method<&CXHost::Execute>(u"execute"), // 49
        Method<&CXHost::EncodeHex>(u"encodeHex"), // 50
        Method<&CXHost::FindNextFile>(u"findNextFile"), // 51
        Method<&CXHost::NewToolBarButton>(u"newToolBarButton"), // 52
        Method<&CXHost::ShowHTMLDialog>(u"showHTMLDialog"), // 53
        Method<&CXHost::Exit>(u"exit"), // 54
        Method<&CXHost::GetOutput>(u"getOutput"), // 55
        Method<&CXHost::ShowWaitCursor>(u"showWaitCursor"), // 56
        Method<&CXHost::HideWaitCursor>(u"hideWaitCursor"), // 57
        Method<&CXHost::GetMapFileValue>(u"getMapFileValue"), // 58
        Method<&CXHost::GetBreakpointList>(u"getBreakpointList"), // 59
        Method<&CXHost::NewProgramCounter>(u"newProgramCounter"), // 60
        Method<&CXHost::EditDirectoryFilePath>(u"editDirectoryFilePath"), // 61
        Method<&CXHost::NewProcess>(u"newProcess"), // 62
        Method<&CXHost::SaveAll>(u"saveAll"), // 63
        Method<&CXHost::NewDynamicMenu>(u"newDynamicMenu"), // 64
        Method<&CXHost::EditPackage>(u"editPackage"), // 65
        Method<&CXHost::SaveProject>(u"saveProject"), // 66
        Method<&CXHost::GetActiveDOM>(u"getActiveDOM"), // 67
        Method<&CXHost::GetActiveDHTMLEditor>(u"getActiveDHTMLEditor"), // 68
        Method<&CXHost::GetVariableType>(u"getVariableType"), // 69
        Method<&CXHost::NewLayoutRect>(u"newLayoutRect"), // 70
        Method<&CXHost::ChooseDirectory>(u"chooseDirectory"), // 71
        Method<&CXHost::ChooseFiles>(u"chooseFiles"), // 72
        Method<&CXHost::PathExists>(u"pathExists"), // 73
        Method<&CXHost::UpdatePreferences>(u"updatePreferences"), // 74
        Method<&CXHost::OpenFileIn>(u"openFileIn"), // 75
        Method<&CXHost::ReorderList>(u"reorderList"), // 76
        Method<&CXHost::ChooseNewPackage>(u"chooseNewPackage"), // 77
        Method<&CXHost::GetScriptObject>(u"getScriptObject"), // 78
        Method<&CXHost::ChooseFromList>(u"chooseFromList"), // 79
        Method<&CXHost::ChooseItem>(u"chooseItem"), // 80
        Method<&CXHost::ModifyMenus>(u"modifyMenus"), // 81
        Method<&CXHost::NewCommand>(u"newCommand"), // 82
        Method<&CXHost::GetIndexFile>(u"getIndexFile"), // 83
        Method<&CXHost::FindFirstFile>(u"findFirstFile"), // 84
        Method<&CXHost::NewArray>(u"newArray"), // 85
        Method<&CXHost::GetMapFile>(u"getMapFile"), // 86
        Method<&CXHost::ChooseReplaceInFilesParameters>(u"chooseReplaceInFilesParameters"), // 87
        Method<&CXHost::GetTickCount>(u"getTickCount"), // 88
        Method<&CXHost::GetEditor>(u"getEditor"), // 89
        Method<&CXHost::GetDirectoryFiles>(u"getDirectoryFiles"), // 90
        Method<&CXHost::ShowHtmlPopup>(u"showHtmlPopup"), // 91
        Method<&CXHost::ShowHtmlWindow>(u"showHtmlWindow"), // 92
        Method<&CXHost::PlaySound>(u"playSound"), // 93
        Method<&CXHost::OpenBrowser>(u"openBrowser"), // 94
        Method<&CXHost::NewToken>(u"newToken"), // 95
        Method<&CXHost::GetDocument>(u"getDocument"), // 96
        Method<&CXHost::ShowHtmlToolWindow>(u"showHtmlToolWindow"), // 97
        Method<&CXHost::NewPoint>(u"newPoint"), // 98
        Method<&CXHost::NewRect>(u"newRect"), // 99
        Method<&CXHost::HttpPost>(u"HttpPost"), // 100
        Method<&CXHost::GetScriptPath>(u"getScriptPath"), // 101
        Method<&CXHost::OpenEditor>(u"openEditor"), // 102
        Method<&CXHost::NewEditor>(u"newEditor"), // 103
        Method<&CXHost::NewPackage>(u"newPackage"), // 104
        Method<&CXHost::ChooseApplication>(u"chooseApplication"), // 105
        Method<&CXHost::NewInternetConnection>(u"newInternetConnection"), // 106
        Method<&CXHost::GetDirectories>(u"getDirectories"), // 107
        Method<&CXHost::Wait>(u"wait"), // 108
        Method<&CXHost::RunDialogScript>(u"runDialogScript"), // 109
        Method<&CXHost::GetActiveWindow>(u"getActiveWindow"), // 110
        Method<&CXHost::ChooseFile>(u"chooseFile"), // 111
        Method<&CXHost::EditList>(u"editList"), // 112
        Method<&CXHost::NewToolBar>(u"newToolBar"), // 113
        Method<&CXHost::ShowPopupList>(u"showPopupList"), // 114
    };
    return table;
}

void CXHost::SiteClosing() noexcept
{
    // Waiting for the lock means that a call into the site on another thread has finished before
    // the pointer goes. For this the three members below keep the lock through the whole call;
    // copying the pointer out and unlocking would let the site vanish in mid-call.
    std::lock_guard lock(m_siteMutex);
    m_site = nullptr;
}

bool CXHost::IsInterrupted() const
{
    std::lock_guard lock(m_siteMutex);
    // Without a site the answer is false, so a host object that outlives its site does not count
    // as interrupted.
    return m_site && m_site->IsInterrupted();
}

QString CXHost::SiteFilePath() const
{
    std::lock_guard lock(m_siteMutex);
    return m_site ? m_site->FilePath() : QString();
}

CScriptFileValues CXHost::SiteValues() const
{
    std::lock_guard lock(m_siteMutex);
    // Returned by value, so the caller can use the values after the lock is released and even
    // after the site has closed.
    return m_site ? m_site->HostValues() : CScriptFileValues();
}

QString CXHost::GetAppName() const
{
    return ProductName.toString();
}

QString CXHost::GetAppVersion() const
{
    return AppVersionText;
}

// Globals.

bool CXHost::SetGlobal(Variant name, Variant value)
{
    // The name arrives as a Variant and is checked here, with the parameter's number and the
    // call's name at hand for the error.
    SetScriptGlobal(RequireStringParameter(u"1"_s, name, u"Host.setGlobal()"_s), value);
    return true;
}

bool CXHost::RemoveGlobal(QString name)
{
    return RemoveScriptGlobal(name);
}

Variant CXHost::GetGlobal(QString name, Variant defaultValue)
{
    // An empty name answers nothing, even when a default was given.
    if (name.isEmpty())
        return {};
    // The default is worked out whether or not the global exists, since value_or takes it as an
    // ordinary argument.
    return GetScriptGlobal(name).value_or(ScriptDefaultValue(defaultValue));
}

Variant CXHost::GetGlobalMap()
{
    return Variant(DispatchPtr(new CXMap(ScriptGlobalsTable())));
}

// Factories.

Variant CXHost::NewMap()
{
    return Variant(DispatchPtr(new CXMap));
}

Variant CXHost::NewList()
{
    return Variant(DispatchPtr(new CXList));
}

Variant CXHost::NewArray(Variant size)
{
    // A size that was left out reaches the array as -1, which keeps it apart from a size of 0.
    return Variant(DispatchPtr(new CXArray(VariantToInt(size, -1))));
}

Variant CXHost::NewAssociation(Variant key, Variant value)
{
    return Variant(DispatchPtr(new CXAssociation(std::move(key), std::move(value))));
}

Variant CXHost::NewToken(QString text, std::int32_t line, std::int32_t character)
{
    return NewTokenValue(text, line, character);
}

Variant CXHost::NewRange(Variant startLine, Variant startChar, Variant endLine, Variant endChar)
{
    const int line = RequireIntParameter(u"Host.newRange()"_s, u"1"_s, startLine);
    const int character = RequireIntParameter(u"Host.newRange()"_s, u"2"_s, startChar);
    return MakeRangeValue(
        { line, character }, { VariantToInt(endLine, line), VariantToInt(endChar, character) });
}

Variant CXHost::NewPoint(Variant x, Variant y)
{
    return MakePointValue({ VariantToInt(x, 0), VariantToInt(y, 0) });
}

Variant CXHost::NewRect(Variant leftValue, Variant topValue, Variant rightValue, Variant bottomValue)
{
    // Sides left out count as 0, which is what makes a call with two positive arguments a size:
    // right and bottom are then not beyond left and top.
    int left = VariantToInt(leftValue, 0), top = VariantToInt(topValue, 0);
    int right = VariantToInt(rightValue, 0), bottom = VariantToInt(bottomValue, 0);
    // A side pair that is not a proper span is a size, centred on the main window.
    if (right <= left || bottom <= top) {
        // Take newRect(400, 300) and a window at 0, 0 that is 1000 wide and 800 high: left is 0 +
        // 500 - 200 = 300 and right 700, top is 0 + 400 - 150 = 250 and bottom 550. The window is
        // asked for only when a pair needs centring.
        const QRect window = MainWindowScreenRect();
        // Each pair is judged alone: newRect(100, 50, 300) keeps 100 to 300 across and centres a
        // height of 50.
        if (right <= left) {
            // left still holds the size here and is overwritten next, so the size is saved first.
            const int width = left;
            left = window.left() + window.width() / 2 - width / 2;
            right = left + width;
        }
        if (bottom <= top) {
            const int height = top;
            top = window.top() + window.height() / 2 - height / 2;
            bottom = top + height;
        }
    }
    return Variant(DispatchPtr(new CXRect(left, top, right, bottom)));
}

Variant CXHost::NewFile(Variant pathOrFile)
{
    if (IsInterrupted())
        return {};
    QString path;
    // A file object's path is taken as it stands; only a path given as text goes through the
    // network path conversion.
    if (std::optional<QString> filePath = FileObjectPath(pathOrFile)) {
        path = *filePath;
    } else {
        path = VariantToText(QString(), pathOrFile);
        // The conversion writes to a variable of its own, and path changes only when it succeeds,
        // so a share with no local counterpart keeps its network form.
        QString local;
        if (path.size() > 1 && PathHelpers::StartsWithTwoSeparators(path) && UncPathToLocalPath(path, local))
            path = local;
    }
    const DispatchPtr file = MakeFileObject(path);
    // A null pointer becomes an empty Variant, so a script does not receive an object value with
    // nothing behind it.
    return file ? Variant(file) : Variant();
}

Variant CXHost::CreateObject(QString className)
{
    if (IsInterrupted())
        return {};
    if (className.compare(BrowserApplicationName, Qt::CaseInsensitive) == 0) {
        Variant browser;
        // The browser is made on the user-interface thread. The lambda writes to a local by
        // reference, so this call has to wait until it has run; running it later would write to a
        // variable that is gone.
        RunOnUiThread([&] { browser = BrowserModule().CreateBrowserApplication(); });
        return browser;
    }
    const DispatchPtr object = CreateAutomationObject(className);
    return object ? Variant(object) : Variant();
}

Variant CXHost::GetReport(Variant)
{
    return {};
}

// Map files.

Variant CXHost::GetMapFile(QString name, Variant createIfMissing, Variant create)
{
    if (IsInterrupted() || name.isEmpty())
        return {};
    // A name with a key path is first tried as a map reached through those keys. If that chain
    // leads nowhere, the name goes on as a plain file name and meets the extension check below.
    if (const std::optional<CMapReference> reference = ParseMapReference(name);
        reference && reference->hasKeyPath) {
        QStringList keys = reference->keys;
        if (const std::shared_ptr<CMapFile> map = GetMapFileChain(reference->mapName, keys))
            return Variant(DispatchPtr(CXMapFile::Of(map)));
    }
    const QString fileName = RequireMapExtension(name, u"getMapFile()"_s);
    // The leading colons reach the global function, since the bare name would find this member.
    // Its flags come in another order than the script's: create goes first and is false when
    // omitted, createIfMissing goes last and is true when omitted.
    const DispatchRef<CXMapFile> map = CXMapFile::Of(
        ::GetMapFile(VariantToBool(create, false), fileName, VariantToBool(createIfMissing, true)));
    return map ? Variant(DispatchPtr(map)) : Variant();
}

Variant CXHost::GetMapFileValue(QString mapName, QString key, Variant defaultValue)
{
    const QString fileName = RequireMapExtension(mapName, u"getMapFileValue()"_s);
    // The same flags as a getMapFile() call with only a name.
    const std::shared_ptr<CMapFile> map = ::GetMapFile(false, fileName, true);
    // Without a map the answer is empty; the default stands in only for a key the map does not
    // hold.
    if (!map)
        return {};
    return map->Lookup(key).value_or(ScriptDefaultValue(defaultValue));
}

// Empties the map rather than removing its file, first on disk and then in the shared object. A
// file that does not exist is no failure: that step is skipped and the shared entries are still
// cleared.
bool CXHost::DeleteMapFile(QString name)
{
    const QString fileName = RequireMapExtension(name, u"deleteMapFile()"_s);
    const QString path = CMapFile::FullPathForName(fileName);
    if (path.isEmpty())
        return false; // no data folder to find it in
    if (QFileInfo::exists(path)) {
        // The empty name and the end mark at the start: the file reads back as
        // an empty map and keeps its length.
        QFile file(path);
        const char emptyMap[2] = { 0, 0 };
        // ReadWrite keeps the old content in place, where WriteOnly alone would cut the file to
        // nothing on opening. The flush belongs to the test because a buffered write can still
        // fail when it reaches the file.
        if (!file.open(QIODevice::ReadWrite) || file.write(emptyMap, 2) != 2 || !file.flush())
            return false; // nothing was deleted, so the shared object keeps what it holds
    }
    // The shared object forgets its entries too, or its next save would bring
    // them back.
    if (const std::shared_ptr<CMapFile> stored = FindStoredMapFile(fileName))
        stored->ClearUnchanged();
    // Also the answer when neither a file nor a shared object was there to clear.
    return true;
}

Variant CXHost::GetIndexFile(QString name, Variant create)
{
    if (IsInterrupted() || name.isEmpty())
        return {};
    // The name "orders" becomes "orders.index". An omitted create counts as true here, while
    // getMapFile() takes its own create as false.
    const DispatchRef<CXIndexFile> file
        = ::GetIndexFile(RequireExtension(name, u".index"_s, u"getIndexFile()"_s, u"an .index file"_s),
            VariantToBool(create, true));
    return file ? Variant(DispatchPtr(file)) : Variant();
}

// The script's own file.

Variant CXHost::GetParameter(QString name)
{
    if (IsInterrupted())
        return {};
    // A copy of the site's values, so the search and the iterator below stay valid if the site
    // closes meanwhile.
    const CScriptFileValues values = SiteValues();
    const auto found = values.params.constFind(name);
    // Looking for the entry itself tells an absent parameter from one with an empty value; only
    // the absent one is traced, and only while script tracing is on.
    if (found == values.params.constEnd()) {
        if (IsTraceScripts())
            WriteOutputText(
                u"Trace: Host::getParameter(\"%1\") - Invalid parameter\r\n"_s.arg(name), OUTPUT_APPEND_TEXT);
        return {};
    }
    return Variant(*found);
}

QString CXHost::GetScriptPath()
{
    // Empty once the site has closed.
    return SiteFilePath();
}

void CXHost::UpdatePreferences()
{
    LoadPreferences();
}

void CXHost::RepeatCommand(Variant, Variant, Variant, Variant, Variant, Variant)
{
}

QString CXHost::GetVariableType(Variant)
{
    return QString();
}
