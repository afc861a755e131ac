/*
 * Keeps the find and replace settings with their histories from program start to program end.
 * CreateFindParameters loads the one program instance from the settings file, or from the profile
 * when that file cannot be opened, and publishes it to the find code and to scripts;
 * SaveFindParameters writes it back and withdraws it. The file is a plain run of fields without
 * names, so LoadBytes has to read in exactly the order in which SaveBytes writes. The limits and
 * the version are guarded by m_mutex, while the history lists are changed outside that lock.
 */
#include "scripting/objects/editor/FindParameters.h"

#include "base/FolderLayout.h"
#include "base/NamedFolders.h"
#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "base/Utilities.h"
#include "platform/Archive.h"
#include "platform/PathHelpers.h"
#include "platform/Profile.h"
#include "platform/SaveWholeFile.h"
#include "scripting/objects/editor/FindData.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/ScriptGlobals.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXFindParameters::classCXFindParameters { "CXFindParameters", 1,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXFindParameters> };
static const RegisterRuntimeClass registerFindParameters(CXFindParameters::classCXFindParameters);

namespace {

bool IsFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void CutList(CXList& list, int limit)
{
    // New entries are put at the head, so the tail holds the oldest: five entries with a limit of
    // 3 lose the last two. Callers raise the limit to MinimumHistoryCount before they come here.
    while (list.GetCount() > limit)
        list.RemoveTail();
}

// Texts in the file: an int32 byte count, then the UTF-16LE units.
void WriteText(Archive& archive, const QString& text)
{
    // Each UTF-16 unit takes two bytes: "ab" is written as the count 4 and then 61 00 62 00. An
    // empty text is just the count 0, which ReadText reports as nothing read.
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        // The file is little-endian on every machine, so a big-endian one swaps the two bytes of
        // each unit.
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    }
    archive.WriteLong(qint32(bytes.size()));
    archive.WriteRaw(bytes);
}

// A length of 0 leaves the field as it was (nothing read).
std::optional<QString> ReadText(Archive& archive)
{
    const qint32 length = archive.ReadLong();
    // The length is checked before anything is allocated. It may not be negative, odd (half a
    // unit) or greater than what is left in the archive.
    if (length < 0 || (length & 1) || length > archive.BytesLeft())
        throw ArchiveException(u"Bad text length in the find settings"_s);
    if (length == 0)
        return std::nullopt;
    const QByteArray bytes = archive.ReadRaw(length);
    QString text(length / 2, Qt::Uninitialized);
    // The units are put together low byte first, whatever the machine's own order: the bytes 41 04
    // give 0x0441. The casts to uchar keep a byte of 0x80 or more from turning negative and
    // spoiling the high half.
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8)));
    return text;
}

void WriteList(Archive& archive, const CXList& list)
{
    // The values are copied once, so the count written and the values after it agree even if the
    // list changes meanwhile.
    const std::vector<Variant> values = list.Values();
    archive.WriteLong(qint32(values.size()));
    for (const Variant& value : values)
        StoreVariant(archive, value);
}

// Reads what WriteList wrote and leaves it to accept how, and whether, a value enters the list.
// Entries are appended to what the list already holds.
template <class Accept> void ReadList(Archive& archive, CXList& list, LoadedObjectMap& objects, Accept accept)
{
    const qint32 count = archive.ReadLong();
    // Every stored value takes at least its two-byte kind.
    if (count < 0 || count > archive.BytesLeft() / 2)
        throw ArchiveException(u"Bad history count in the find settings"_s);
    for (qint32 i = 0; i < count; ++i) {
        Variant value;
        LoadVariant(archive, value, objects);
        accept(list, value);
    }
}

void AppendValue(CXList& list, const Variant& value)
{
    list.AddTailVariant(value);
}

void AppendSearchPlace(CXList& list, const Variant& value)
{
    // Texts starting with "@" or "$" are kept without a look at the disk. Other entries have to
    // name an existing folder, so a folder deleted since the last save drops out of the history
    // here.
    const QString text = VariantToString(value);
    if (text.startsWith(u'@') || text.startsWith(u'$'))
        list.AddTailString(text);
    else if (IsFolder(text))
        list.AddTailVariant(value);
}

DispatchRef<CXFindParameters>& ProgramInstance()
{
    // Made on first use and empty until CreateFindParameters fills it. This reference keeps the
    // settings alive while the program runs.
    static DispatchRef<CXFindParameters> instance;
    return instance;
}

QString SettingsFilePath()
{
    return PathHelpers::Join(GetDataFolder(), QString::fromUtf16(CXFindParameters::FileName));
}

} // namespace

// The four lists are made once and changed in place afterwards, so the getters can hand out the
// same objects each time.
CXFindParameters::CXFindParameters()
    : m_findHistory(new CXList)
    , m_replaceHistory(new CXList)
    , m_fileTypeHistory(new CXList)
    , m_searchPathHistory(new CXList)
{
}

CXFindParameters::~CXFindParameters() = default;

const MemberTable& CXFindParameters::DispatchMembers() const
{
    using C = CXFindParameters;
    static const MemberTable table {
        Property<&C::GetMaxFindHistoryCount, &C::SetMaxFindHistoryCount>(u"maxFindHistoryCount"), // 1
        Property<&C::GetMaxReplaceHistoryCount, &C::SetMaxReplaceHistoryCount>(
            u"maxReplaceHistoryCount"), // 2
        Property<&C::GetMaxFileTypeHistoryCount, &C::SetMaxFileTypeHistoryCount>(
            u"maxFileTypeHistoryCount"), // 3
        Property<&C::GetMaxSearchPathHistoryCount, &C::SetMaxSearchPathHistoryCount>(
            u"maxSearchPathHistoryCount"), // 4
        Property<&C::GetWholeWord, &C::PutWholeWord>(u"wholeWord"), // 5
        Property<&C::GetRegularExpression, &C::PutRegularExpression>(u"regularExpression"), // 6
        Property<&C::GetCaseSensitive, &C::PutCaseSensitive>(u"caseSensitive"), // 7
        Property<&C::GetFindWhat, &C::PutFindWhat>(u"findWhat"), // 8
        Property<&C::GetReplaceWith, &C::PutReplaceWith>(u"replaceWith"), // 9
        ReadOnlyProperty<&C::GetFindHistoryList>(u"findHistoryList"), // 10
        ReadOnlyProperty<&C::GetReplaceHistoryList>(u"replaceHistoryList"), // 11
        ReadOnlyProperty<&C::GetFileTypeHistoryList>(u"fileTypeHistoryList"), // 12
        ReadOnlyProperty<&C::GetSearchPathHistoryList>(u"searchPathHistoryList"), // 13
        Property<&C::GetSearchPath, &C::PutSearchPath>(u"searchPath"), // 14
        Property<&C::GetFileTypes, &C::PutFileTypes>(u"fileTypes"), // 15
        Property<&C::GetSearchSubFolders, &C::PutSearchSubFolders>(u"searchSubFolders"), // 16
        Property<&C::GetSearchDown, &C::PutSearchDown>(u"searchDown"), // 17
        ReadOnlyProperty<&C::GetType>(u"type"), // 18
        Property<&C::GetOutput, &C::PutOutput>(u"Output"), // 19
        Property<&C::GetSearchInProject, &C::PutSearchInProject>(u"searchInProject"), // 20
        ReadOnlyProperty<&C::GetReplaceValue>(u"replaceValue"), // 21
        Property<&C::GetSmartReplace, &C::PutSmartReplace>(u"smartReplace"), // 22
        Method<&C::UpdateHistoryMember>(u"updateHistory"), // 23
        Method<&C::UpdateFindWhat>(u"updateFindWhat"), // 24
        Method<&C::UpdateReplaceWith>(u"updateReplaceWith"), // 25
        Method<&C::GetFindData>(u"getFindData").Id(26), // 26
    };
    return table;
}

// ---- limits ----

std::int32_t CXFindParameters::GetMaxFindHistoryCount() const
{
    std::lock_guard lock(m_mutex);
    return m_maxFindHistory;
}

void CXFindParameters::SetMaxFindHistoryCount(std::int32_t count)
{
    // A limit that is too small is raised, not refused. The lock covers just the number, and the
    // list is cut after it is released. The replace and file type limits work the same way.
    const int limit = std::max<int>(count, MinimumHistoryCount);
    {
        std::lock_guard lock(m_mutex);
        m_maxFindHistory = limit;
    }
    CutList(*m_findHistory, limit);
}

std::int32_t CXFindParameters::GetMaxReplaceHistoryCount() const
{
    std::lock_guard lock(m_mutex);
    return m_maxReplaceHistory;
}

void CXFindParameters::SetMaxReplaceHistoryCount(std::int32_t count)
{
    const int limit = std::max<int>(count, MinimumHistoryCount);
    {
        std::lock_guard lock(m_mutex);
        m_maxReplaceHistory = limit;
    }
    CutList(*m_replaceHistory, limit);
}

std::int32_t CXFindParameters::GetMaxFileTypeHistoryCount() const
{
    std::lock_guard lock(m_mutex);
    return m_maxFileTypeHistory;
}

void CXFindParameters::SetMaxFileTypeHistoryCount(std::int32_t count)
{
    const int limit = std::max<int>(count, MinimumHistoryCount);
    {
        std::lock_guard lock(m_mutex);
        m_maxFileTypeHistory = limit;
    }
    CutList(*m_fileTypeHistory, limit);
}

std::int32_t CXFindParameters::GetMaxSearchPathHistoryCount() const
{
    std::lock_guard lock(m_mutex);
    return m_maxSearchPathHistory;
}

void CXFindParameters::SetMaxSearchPathHistoryCount(std::int32_t count)
{
    std::lock_guard lock(m_mutex);
    // Unlike the other three limits, this one is stored as given, and neither this setter nor
    // CutHistories shortens the search path list.
    m_maxSearchPathHistory = count;
}

int CXFindParameters::Version() const
{
    std::lock_guard lock(m_mutex);
    return m_version;
}

// ---- lists and texts ----

DispatchPtr CXFindParameters::GetFindHistoryList() const
{
    // Scripts get the live list, not a copy: what they add or remove is what SaveBytes later
    // writes. It may therefore exceed its limit until the next cut.
    return DispatchPtr(m_findHistory.get());
}

DispatchPtr CXFindParameters::GetReplaceHistoryList() const
{
    return DispatchPtr(m_replaceHistory.get());
}

DispatchPtr CXFindParameters::GetFileTypeHistoryList() const
{
    return DispatchPtr(m_fileTypeHistory.get());
}

QStringList CXFindParameters::SearchPlaces() const
{
    return m_searchPathHistory->GetStrings();
}

void CXFindParameters::ReplaceSearchPlaces(const QStringList& places)
{
    // The old entries go first, and the new ones are added at the tail in turn, so the list ends
    // up in the order of places.
    m_searchPathHistory->RemoveAll();
    for (const QString& place : places)
        m_searchPathHistory->AddTailString(place);
}

DispatchPtr CXFindParameters::GetSearchPathHistoryList() const
{
    return DispatchPtr(m_searchPathHistory.get());
}

QString CXFindParameters::GetSearchPath() const
{
    // Undoes the aliasing done by PutSearchPath, but only if the alias leads to an existing
    // folder. Otherwise the script gets the stored "@" text, not a path that leads nowhere.
    const QString stored = SearchPath();
    if (!stored.startsWith(u'@'))
        return stored;
    const QString expanded = ExpandFolderAlias(stored, true);
    return IsFolder(expanded) ? expanded : stored;
}

void CXFindParameters::PutSearchPath(QString text)
{
    AssignSearchPath(ToFolderAliasPath(text));
}

Variant CXFindParameters::GetFindData() const
{
    // A copy of the settings as a find result; the compiled expression stays
    // here, only whether there is one goes with it.
    DispatchRef<CXFindData> findData(new CXFindData);
    findData->key = FindWhat();
    findData->found = Found();
    // The first two numbers are the start and the last two the end: 3, 5, 3, 9 gives a match from
    // (3, 5) to (3, 9).
    const std::array<int, 4> range = FoundRange();
    findData->foundStart = CTextPos(range[0], range[1]);
    findData->foundEnd = CTextPos(range[2], range[3]);
    findData->searchDown = SearchDown();
    findData->caseSensitive = CaseSensitive();
    findData->wholeWord = WholeWord();
    findData->replaceWith = ReplaceWith();
    findData->replaceValue = ReplaceValue();
    // The flag follows the compiled expression, not the user's setting, so a pattern that has not
    // been compiled yet does not count. The start of the next search is not copied and stays at 0,
    // 0.
    findData->regularExpression = HasCompiledRegex();
    return Variant(DispatchPtr(findData));
}

// Records the outcome of a search and moves its texts into the histories. The lists are cut last,
// when the new entries are at the head and the old ones at the tail are the ones to go.
void CXFindParameters::UpdateHistory(bool found)
{
    SetFound(found);
    const QString findWhat = FindWhat();
    const QString replaceWith = ReplaceWith();
    const QString fileTypes = FileTypes();
    if (!findWhat.isEmpty())
        m_findHistory->AddHeadUnique(findWhat);
    // An empty replacement is recorded too, since replacing with nothing is a valid choice. An
    // empty search text or file type is left out.
    m_replaceHistory->AddHeadUnique(replaceWith);
    if (!fileTypes.isEmpty())
        m_fileTypeHistory->AddHeadUnique(fileTypes);
    CutHistories();
}

void CXFindParameters::CutHistories()
{
    int find = 0, replace = 0, fileTypes = 0;
    {
        std::lock_guard lock(m_mutex);
        // The minimum is applied again here because LoadBytes and LoadFromProfile store the limits
        // as they find them. A limit of 0 from a file thus acts as MinimumHistoryCount without
        // being changed.
        find = std::max(m_maxFindHistory, MinimumHistoryCount);
        replace = std::max(m_maxReplaceHistory, MinimumHistoryCount);
        fileTypes = std::max(m_maxFileTypeHistory, MinimumHistoryCount);
    }
    CutList(*m_findHistory, find);
    CutList(*m_replaceHistory, replace);
    CutList(*m_fileTypeHistory, fileTypes);
}

// ---- the file ----

QByteArray CXFindParameters::SaveBytes() const
{
    QByteArray bytes;
    Archive archive(ArchiveMode::Store, &bytes);
    archive.WriteLong(FileVersion);
    archive.WriteLong(SearchDown());
    archive.WriteLong(WholeWord());
    archive.WriteLong(CaseSensitive());
    archive.WriteLong(RegularExpression());
    archive.WriteLong(SearchSubFolders());
    archive.WriteLong(SearchInProject());
    archive.WriteLong(SmartReplace());
    WriteText(archive, FindWhat());
    WriteText(archive, ReplaceWith());
    WriteText(archive, SearchPath());
    WriteText(archive, FileTypes());
    archive.WriteLong(GetMaxFindHistoryCount());
    archive.WriteLong(GetMaxReplaceHistoryCount());
    archive.WriteLong(GetMaxFileTypeHistoryCount());
    archive.WriteLong(GetMaxSearchPathHistoryCount());
    WriteText(archive, Output());
    WriteList(archive, *m_findHistory);
    WriteList(archive, *m_replaceHistory);
    WriteList(archive, *m_fileTypeHistory);
    WriteList(archive, *m_searchPathHistory);
    QStringList names;
    ListFolderAliases(names);
    archive.WriteLong(qint32(names.size()));
    // The question mark separates name and folder, as it cannot occur in a Windows path. Alias
    // "name" for D:\work is stored as "name?D:\work".
    for (const QString& name : names)
        archive.WriteString(name + u'?' + ExpandFolderAlias(name, false));
    archive.Close();
    return bytes;
}

bool CXFindParameters::Save(const QString& path) const
{
    return bool(SaveWholeFile(path, SaveBytes()));
}

// Applies each field as soon as it is read, so a load that breaks off keeps the settings read
// before the break. The histories are appended to, which is why this is meant for a fresh object:
// a second load would add the entries again.
bool CXFindParameters::LoadBytes(const QByteArray& bytes)
{
    // Starts at the current version, so that FinishLoad does not take the data for an old file if
    // reading fails before the version is known.
    int version = FileVersion;
    const FileResult result = Archive::Load(bytes, [&](Archive& archive) {
        AllowStoredValueClasses(archive);
        version = archive.ReadLong();
        {
            std::lock_guard lock(m_mutex);
            m_version = version;
        }
        SetSearchDown(archive.ReadLong() != 0);
        SetWholeWord(archive.ReadLong() != 0);
        SetCaseSensitive(archive.ReadLong() != 0);
        SetRegularExpression(archive.ReadLong() != 0);
        SetSearchSubFolders(archive.ReadLong() != 0);
        // Files of version 1 have neither of the next two flags, and version 2 has just the first.
        // Without these tests the following field would be taken for a flag and everything after
        // it would shift.
        if (version > 1)
            SetSearchInProject(archive.ReadLong() != 0);
        if (version > 2)
            SetSmartReplace(archive.ReadLong() != 0);
        if (const auto text = ReadText(archive))
            AssignFindWhat(*text, false);
        if (const auto text = ReadText(archive))
            AssignReplaceWith(*text, false);
        if (const auto text = ReadText(archive))
            AssignSearchPath(*text);
        if (const auto text = ReadText(archive))
            AssignFileTypes(*text);
        {
            // All four numbers are read before the lock is taken. If the archive ends among them,
            // none of the limits changes, and m_mutex is not held while reading.
            const int find = archive.ReadLong();
            const int replace = archive.ReadLong();
            const int fileTypes = archive.ReadLong();
            const int searchPaths = archive.ReadLong();
            std::lock_guard lock(m_mutex);
            m_maxFindHistory = find;
            m_maxReplaceHistory = replace;
            m_maxFileTypeHistory = fileTypes;
            m_maxSearchPathHistory = searchPaths;
        }
        if (const auto text = ReadText(archive))
            SetOutput(*text);
        // One map is passed to all four lists, so what is recorded in it for one list is still
        // known when the next is read.
        LoadedObjectMap objects;
        ReadList(archive, *m_findHistory, objects, AppendValue);
        ReadList(archive, *m_replaceHistory, objects, AppendValue);
        ReadList(archive, *m_fileTypeHistory, objects, AppendValue);
        ReadList(archive, *m_searchPathHistory, objects, AppendSearchPlace);
        if (version > 3) {
            const qint32 count = archive.ReadLong();
            // A stored string takes at least one byte, so a count above the bytes left cannot be
            // true and is refused before the loop.
            if (count < 0 || count > archive.BytesLeft())
                throw ArchiveException(u"Bad named-folder count in the find settings"_s);
            for (qint32 i = 0; i < count; ++i) {
                const QString definition = archive.ReadString();
                const qsizetype mark = definition.indexOf(u'?');
                // The first question mark splits the text: in "name?D:\work" it is at 4, giving
                // "name" and "D:\work". An entry without a mark or with an empty name is skipped,
                // and loading goes on.
                if (mark > 0)
                    DefineFolderAlias(definition.left(mark), definition.mid(mark + 1), false);
            }
            DefineStandardFolderAliases();
        }
    });
    FinishLoad(version);
    return result.ok;
}

void CXFindParameters::Load(const QString& path, const QString& profilePath)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // Once the file opens, the profile is not consulted, whatever the file holds. LoadBytes
        // calls FinishLoad itself, so just the profile route below has to do so.
        LoadBytes(file.readAll());
        return;
    }
    LoadFromProfile(profilePath);
    FinishLoad(FileVersion);
}

void CXFindParameters::LoadFromProfile(const QString& profilePath)
{
    Profile profile(profilePath);
    profile.Load();
    const auto value = [&](const char16_t* key, int defaultValue) {
        return profile.GetInt(u"FindParameters", QStringView(key), defaultValue);
    };
    const auto text = [&](const char16_t* key, const QString& defaultValue = {}) {
        return profile.GetString(u"FindParameters", QStringView(key), defaultValue);
    };
    SetSearchDown(value(u"Down", 1) != 0);
    SetWholeWord(value(u"WholeWord", 0) != 0);
    SetCaseSensitive(value(u"Case", 1) != 0);
    SetRegularExpression(value(u"RegularExpression", 0) != 0);
    SetSearchSubFolders(value(u"SubFolders", 1) != 0);
    SetSmartReplace(value(u"SmartReplace", 0) != 0);
    AssignFindWhat(text(u"FindWhat"), false);
    AssignReplaceWith(text(u"ReplaceWith"), false);
    QString searchPath = text(u"SearchPath");
    // A lone "$" or "@" is kept as it is. Anything else has to lead to an existing folder,
    // otherwise the projects folder takes its place in alias form.
    if (searchPath != u"$"_s && searchPath != u"@"_s && !IsFolder(ExpandLeadingFolderAlias(searchPath)))
        searchPath = ToFolderAliasPath(GetMyProjectsFolder());
    AssignSearchPath(searchPath);
    AssignFileTypes(text(u"FileTypes", u"*.*"_s));
    SetOutput(text(u"Output"));
    const int maxFind = value(u"maxFindHistoryCount", DefaultHistoryCount);
    {
        std::lock_guard lock(m_mutex);
        m_maxFindHistory = maxFind;
        m_maxReplaceHistory
            = profile.GetInt(u"FindParameters", u"maxReplaceHistoryCount", DefaultHistoryCount);
        m_maxFileTypeHistory
            = profile.GetInt(u"FindParameters", u"maxFileTypeHistoryCount", DefaultHistoryCount);
    }
    const auto readHistory = [&](const char16_t* section, CXList& list, bool folders) {
        const int count = profile.GetInt(QStringView(section), u"Count", 0);
        // Entries are stored under their numbers: a Count of 3 reads "0", "1" and "2". An empty
        // entry is passed over without ending the loop, and for the search paths so is a folder
        // that no longer exists.
        for (int i = 0; i < count; ++i) {
            const QString entry = profile.GetString(QStringView(section), QString::number(i));
            if (entry.isEmpty() || (folders && !IsFolder(entry)))
                continue;
            list.AddTailString(entry);
        }
    };
    readHistory(u"FindHistory", *m_findHistory, false);
    readHistory(u"ReplaceHistory", *m_replaceHistory, false);
    readHistory(u"FileTypeHistory", *m_fileTypeHistory, false);
    readHistory(u"SearchPathHistory", *m_searchPathHistory, true);
    if (maxFind == 0) {
        // A profile that never held the settings: the fixed defaults.
        SetSearchDown(true);
        SetCaseSensitive(true);
        SetSearchSubFolders(true);
        SetWholeWord(false);
        SetRegularExpression(false);
        SetSearchInProject(false);
        SetSmartReplace(false);
        // The path assigned above is tested once more, because the projects folder may be missing
        // as well; the program folder is the last resort. The search and replace texts and the
        // histories stay as read.
        if (!IsFolder(ExpandLeadingFolderAlias(SearchPath())))
            AssignSearchPath(GetProgramFolder());
        AssignFileTypes(u"*.*"_s);
        SetOutput(QString());
        // Taken after the setters have run, so that none of them is called with m_mutex held.
        std::lock_guard lock(m_mutex);
        m_maxFindHistory = m_maxReplaceHistory = m_maxFileTypeHistory = DefaultHistoryCount;
    }
}

// Brings the search path history into alias form and puts the known aliases at its head. This
// happens for data of an older version, or when the history is empty; a current file with entries
// is left alone.
void CXFindParameters::FinishLoad(int loadedVersion)
{
    if (loadedVersion >= FileVersion && m_searchPathHistory->GetCount() > 0)
        return;
    const std::vector<Variant> places = m_searchPathHistory->Values();
    // Entries are replaced in place by index, and just where an alias was found for the folder.
    // The names are added after this loop, since an insertion at the head would shift the indexes.
    for (int i = 0; i < int(places.size()); ++i) {
        const QString aliased = ToFolderAliasPath(VariantToString(places[std::size_t(i)]));
        if (aliased.startsWith(u'@'))
            m_searchPathHistory->SetValueAt(i, Variant(aliased));
    }
    QStringList names;
    ListFolderAliases(names);
    // Each name goes in front of the one before, so the names A, B and C end up as C, B, A at the
    // top of the list.
    for (const QString& name : names)
        m_searchPathHistory->AddHeadUnique(name);
}

// ---- the program's instance ----

void CreateFindParameters()
{
    DispatchRef<CXFindParameters> settings(new CXFindParameters);
    // Loading comes before publishing, so neither the find code nor a script meets half-filled
    // settings.
    settings->Load(SettingsFilePath(), GetProfilePath());
    CFindSettings::SetInstance(settings.get());
    SetScriptGlobal(u"FindParameters"_s, Variant(DispatchPtr(settings.get())));
    // The move comes last because it empties settings, whose pointer the two calls above still
    // need.
    ProgramInstance() = std::move(settings);
}

void SaveFindParameters()
{
    // A reference, not a copy, so the Reset at the end empties the program's own instance and a
    // second call returns without saving again.
    DispatchRef<CXFindParameters>& settings = ProgramInstance();
    if (!settings)
        return;
    // A failed save is just logged, and the settings are withdrawn all the same.
    if (!settings->Save(SettingsFilePath()))
        WriteLogText(u"Warning: the find settings could not be saved to "_s + SettingsFilePath() + u'\n');
    // The find code is detached before the reference is dropped, so that it is not left with a
    // pointer to a deleted object. If another instance has been set meanwhile, that one stays.
    if (CFindSettings::Instance() == settings.get())
        CFindSettings::SetInstance(nullptr);
    settings.Reset();
}
