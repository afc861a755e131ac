/*
 * Ties the label of each yes/no preference to the place its value lives, either a setting reached
 * through a getter and setter or a locked table of kept values. A load takes a snapshot of the
 * values that need follow-up work, lets the stored map overwrite the settings, then compares the
 * two and updates the open editors, the folder views and the Java keyword table. Values flow from
 * the map into the settings, and back into the map only for labels it lacks. The label text is the
 * key throughout, so it must match exactly in every list here.
 */
#include "scripting/objects/settings/Preferences.h"

#include "base/HelperPreferences.h"
#include "base/ScriptArguments.h"
#include "documents/DocumentSettings.h"
#include "documents/EditorsDoc.h"
#include "documents/SourceDoc.h"
#include "documents/SourceDocActions.h"
#include "documents/ViewSettings.h"
#include "documents/WaitCursor.h"
#include "editor/EditorRequests.h"
#include "editor/EditorSettings.h"
#include "editor/SourceEdit.h"
#include "java/parser/JavaKeywords.h"
#include "platform/MessageHub.h"
#include "platform/Sync.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "stores/MapFile.h"
#include "stores/PreferenceMaps.h"
#include "text/LineFoldStream.h"
#include "tools/OutputEdit.h"
#include "workspace/panel/WorkspaceBar.h"

#include <QHash>
#include <array>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// One preference: its label, the program's built-in value, and the program
// setting that follows it. A preference without a setting of its own (its
// readers ask GetNamedPreference) keeps its program value here.
struct PreferenceEntry {
    QStringView label;
    // Consulted only for an entry without a getter, and then only until a value has been stored
    // for it. An entry with a getter reports whatever its setting holds.
    bool builtIn;
    // Give an entry both functions or neither. Reads test only this pointer and writes test only
    // the setter, so with just one of them a written value would never be read back.
    bool (*get)() = nullptr;
    void (*set)(bool) = nullptr;
};

// Maps a settings class to its single program-wide object. There is no general body, so binding a
// field of another class does not build until a specialisation is added for it.
template <class Settings> Settings& SettingsOf();
template <> CEditorSettings& SettingsOf()
{
    return EditorSettings();
}
template <> CDocumentSettings& SettingsOf()
{
    return DocumentSettings();
}
template <> CViewSettings& SettingsOf()
{
    return ViewSettings();
}

// Turns a pointer to a bool member into two plain static functions. The settings class is deduced
// from the pointer's type, which is why a table row names only the field, and a field that is not
// a bool is rejected at compile time.
template <auto Field> struct Member;
template <class Settings, bool Settings::*Field> struct Member<Field> {
    static bool Get() { return SettingsOf<Settings>().*Field; }
    static void Set(bool value) { SettingsOf<Settings>().*Field = value; }
};

// Builds a row whose value lives in a settings field. The field is a template argument because the
// row stores bare function pointers, which cannot carry a captured field.
template <auto Field> constexpr PreferenceEntry Bound(QStringView label, bool builtIn)
{
    return { label, builtIn, &Member<Field>::Get, &Member<Field>::Set };
}

// Builds a row with null functions, which sends its reads and writes to the locked table. The
// overload without arguments further down returns that table.
constexpr PreferenceEntry Kept(QStringView label, bool builtIn)
{
    return { label, builtIn };
}

// Drag and drop is one preference for the editors and the views beneath them.
bool DragAndDrop()
{
    // Only the editor's flag is read. The setter writes both flags, so the editor's one stands for
    // the pair.
    return EditorSettings().enableDragAndDrop;
}
void SetDragAndDrop(bool on)
{
    EditorSettings().enableDragAndDrop = on;
    ViewSettings().enableDragAndDrop = on;
}

using E = CEditorSettings;
using D = CDocumentSettings;
using V = CViewSettings;

// In the order LoadPreferences handles them.
const std::array<PreferenceEntry, 56>& PreferenceTable()
{
    // The size is written out by hand. A row too many does not compile, while a size larger than
    // the rows would leave entries with an empty label, which the load would then write to the
    // map.
    static const std::array<PreferenceEntry, 56> table { {
        Kept(u"Show menu bar in full screen view", true),
        Kept(u"Show menu bar and tool bars in full screen view", false),
        Kept(u"Include 'enum' as a Java keyword", false),
        Kept(u"Show 'close' window in full screen view", true),
        { u"Enable Named Directories", true, &AreNamedDirectoriesEnabled, &SetNamedDirectoriesEnabled },
        Bound<&V::includeFileTypesInShortTitles>(u"Include file types in short titles", true),
        Bound<&E::marginDoubleClickSetsCaret>(
            u"Double-click in left margin sets the caret to the beginning of the line", false),
        Kept(u"Watch shortcut folders for changes", true),
        Kept(u"Include empty folders in project views", false),
        Kept(u"Flatten the package structure in the class view", false),
        Kept(u"Show file item in class view", false),
        Kept(u"Sort methods in class view using custom settings", false),
        Kept(u"Sort methods in class view by access", false),
        Bound<&E::showOverlay>(u"Show Overlay", false),
        { u"Enable Drag and Drop", true, &DragAndDrop, &SetDragAndDrop },
        Kept(u"Include files on removable media in File.accessible() test", false),
        Bound<&D::monitorReadOnly>(u"Monitor OS for change in file read-only status", true),
        Kept(u"Show 'Close All Windows' dialog when closing a Project", true),
        Kept(u"Reload last project at startup", false),
        Kept(u"Save All when IDE loses focus", false),
        Bound<&D::reloadAutomatically>(u"Reload changed files automatically", false),
        Bound<&D::checkChangedFiles>(u"Check for changed files", true),
        Bound<&D::codeFolding>(u"Code Folding Active", true),
        Bound<&D::autoFoldOnOpen>(u"Auto update code folding on open", true),
        Bound<&D::autoFoldOnSave>(u"Auto update code folding on save", true),
        Kept(u"Smart Keys Active", true),
        Kept(u"Expand package contents on open", true),
        Kept(u"Show trailing path in file view", true),
        Kept(u"Install project support", true),
        Kept(u"Install MyProjects tab", true),
        Bound<&D::checkHandleInfo>(u"Check for matching files using handle info", true),
        Bound<&D::checkOnActivate>(u"Check for file changes when IDE is activated", true),
        Bound<&D::autoSaveFiles>(u"Auto save files", true),
        Kept(u"Parse class views incrementally", true),
        Kept(u"Use the working directory as the default directory", true),
        Kept(u"Use the directory of the current project file as the default directory", true),
        { u"Use the directory of the active editor as the default directory", false,
            &IsUseActiveEditorFolderEnabled, &SetUseActiveEditorFolder },
        Kept(u"Use the directory of the last file opened as the default directory", true),
        { u"Map UNC paths to drive based paths", true, &IsMapUncPathsEnabled, &SetMapUncPaths },
        Kept(u"Show hidden output in status bar", true),
        Bound<&V::showTabPathsInStatusBar>(u"Show MDI tab paths in status bar", true),
        { u"Always Auto Scroll Output", false, &COutputEdit::AlwaysAutoScroll,
            &COutputEdit::SetAlwaysAutoScroll },
        Bound<&E::highlightCurrentLine>(u"Highlight current line", false),
        Bound<&D::lockOpenFiles>(u"Lock open files", false),
        Kept(u"Enter UNICODE text using the number pad", false),
        Bound<&E::showRuler>(u"Show Ruler", false),
        Bound<&E::includeSelectionsInUndo>(u"Include selections in undo", false),
        Kept(u"Upper Case HTML Tags", true),
        Kept(u"Always show choose application dialog", true),
        Bound<&D::askForeignTypes>(u"Ask before opening foreign file types", false),
        Bound<&D::checkControlChars>(u"Check for non-printing control characters", true),
        Bound<&E::showLineNumbers>(u"Show Line Numbers", true),
        Bound<&E::autoUpdateFindWhat>(u"Auto update Find What", true),
        Kept(u"Print In Black And White", false),
        Bound<&D::useSafeSave>(u"Use safe save", true),
        Kept(u"Enable over write mode using the insert key", true),
    } };
    return table;
}

// Labels of older versions that are only dropped.
constexpr std::array<QStringView, 7> RemovedLabels { u"Allow Java Scripts", u"Optimize watched directories",
    u"Auto-indent pasted text", u"Use smart replace", u"Use flat layout",
    u"Always use last selected OS file type when saving", u"Convert tabs to spaces before printing" };

// Labels of older versions whose value moves to the present label.
struct ReplacedLabel {
    // The old label is removed from the map once its value has been read. The present one must
    // equal a table label letter for letter, or the old value is never picked up.
    QStringView old;
    QStringView present;
};
constexpr std::array<ReplacedLabel, 6> ReplacedLabels { {
    { u"Reload Workspace", u"Reload last project at startup" },
    { u"Save All when IDE looses focus", u"Save All when IDE loses focus" },
    { u"Use the path of active editor as the default directory",
        u"Use the directory of the active editor as the default directory" },
    { u"Automatically set the default directory to the directory of the last file accessed",
        u"Use the directory of the last file opened as the default directory" },
    { u"Check for invalid characters when opening a file", u"Check for non-printing control characters" },
    { u"Auto Update Find What", u"Auto update Find What" },
} };

// The preferences whose change relayouts the open editors.
constexpr std::array<QStringView, 4> LayoutLabels { u"Show Line Numbers", u"Show Ruler",
    u"Code Folding Active", u"Show Overlay" };

// The program values of preferences without a setting of their own.
struct KeptValues {
    std::mutex mutex;
    QHash<QString, bool> values; // guarded by mutex
};

// Created at first use, so it is ready whichever caller comes first. Hold the mutex for every
// access to the values.
KeptValues& Kept()
{
    static KeptValues kept;
    return kept;
}

// A linear search with a case-sensitive comparison. The returned pointer stays valid for the whole
// run because the table is static.
const PreferenceEntry* FindEntry(QStringView label)
{
    for (const PreferenceEntry& entry : PreferenceTable()) {
        if (entry.label == label)
            return &entry;
    }
    return nullptr;
}

// A kept preference that was never set yields its built-in value without being inserted. The
// getter is called before the lock is taken, so the mutex covers the kept values alone.
bool CurrentValue(const PreferenceEntry& entry)
{
    if (entry.get)
        return entry.get();
    std::lock_guard lock(Kept().mutex);
    return Kept().values.value(entry.label.toString(), entry.builtIn);
}

void SetCurrentValue(const PreferenceEntry& entry, bool value)
{
    if (entry.set) {
        entry.set(value);
        return;
    }
    // The mutex is not recursive, so nothing called while it is held may read or write a kept
    // preference.
    std::lock_guard lock(Kept().mutex);
    Kept().values.insert(entry.label.toString(), value);
}

// Reads a stored value into the setting; a value that is no boolean leaves it.
void ReadInto(const PreferenceEntry& entry, const Variant& value)
{
    // The present value is the fallback for the conversion. Reading and writing take the lock
    // separately, so this is not one atomic step.
    const bool current = CurrentValue(entry);
    SetCurrentValue(entry, VariantToBool(value, current));
}

// Brings the settings and the map into line, one table entry at a time. With "Reload Workspace"
// stored as true and no present label, the setting becomes true, the old label goes, and true is
// written under "Reload last project at startup".
void ReadMap(CMapFile& map)
{
    for (QStringView removed : RemovedLabels)
        map.Remove(removed.toString());
    for (const PreferenceEntry& entry : PreferenceTable()) {
        // Old labels come before the present one on purpose. If the old label says true and the
        // present one says false, the setting is first true and then false, so the present label
        // wins.
        for (const ReplacedLabel& replaced : ReplacedLabels) {
            if (replaced.present != entry.label)
                continue;
            if (const std::optional<Variant> old = map.Lookup(replaced.old.toString())) {
                ReadInto(entry, *old);
                map.Remove(replaced.old.toString());
            }
        }
        // A missing label gets the value in force now, which may just have come from an old label
        // or from SetPreferenceSetting. Doing this before the old labels are read would store the
        // wrong value.
        if (const std::optional<Variant> value = map.Lookup(entry.label.toString()))
            ReadInto(entry, *value);
        else
            map.SetBool(entry.label.toString(), CurrentValue(entry));
    }
}

// Gathers the editors into a list of its own, so callers do not walk the live documents while they
// change folds or layouts. The pointers are not owned and are meant for immediate use. A document
// with two source editors contributes both.
std::vector<CSourceEdit*> OpenSourceEditors()
{
    std::vector<CSourceEdit*> editors;
    for (CEditorsDoc* document : CEditorsDoc::LiveDocuments()) {
        if (!document)
            continue;
        for (CDocumentView* view : document->Views()) {
            if (auto* editor = dynamic_cast<CSourceEdit*>(view))
                editors.push_back(editor);
        }
    }
    return editors;
}

// Switching on runs the folding script for each editor whose document is a CSourceDoc and passes
// over the others. Switching off removes the folds from each editor that has a document.
void ApplyFolding(bool on)
{
    const CWaitCursor wait(true);
    for (CSourceEdit* editor : OpenSourceEditors()) {
        if (on) {
            if (auto* document = dynamic_cast<CSourceDoc*>(editor->GetDocument()))
                RunFoldCodeScriptAsNoEdit(*document, editor);
            continue;
        }
        // The editor hands back the shape it had; nobody keeps it.
        if (editor->Document())
            CEditorRequests(*editor).RemoveAllFolds();
    }
}

void RefreshEditors()
{
    const CWaitCursor wait(true);
    for (CSourceEdit* editor : OpenSourceEditors()) {
        editor->RecalcLayout();
        editor->RelayoutView();
    }
}

void LoadOnUiThread()
{
    // The snapshot has to be taken before the map is read, since the settings themselves are
    // overwritten. A value changed earlier through SetPreferenceSetting is already part of it and
    // does not count as a change.
    std::array<bool, LayoutLabels.size()> before {};
    for (std::size_t i = 0; i < LayoutLabels.size(); ++i)
        before[i] = PreferenceSetting(LayoutLabels[i].toString());
    const bool highlightBefore = PreferenceSetting(u"Highlight current line"_s);
    const bool emptyFoldersBefore = PreferenceSetting(u"Include empty folders in project views"_s);
    const bool linkWatchBefore = PreferenceSetting(u"Watch shortcut folders for changes"_s);

    // Without a map the settings stay as they are, so the comparisons below find no difference,
    // but the keyword table is still filled.
    if (const std::shared_ptr<CMapFile> map = CPreferenceMaps::Preferences())
        ReadMap(*map);
    // Scripts find the smart keys' states under their global from the first
    // load on, before any smart key was registered.
    CPreferenceMaps::SmartKeysActiveState();

    // Filled at every load rather than on a change, so the first load also sets it up when the
    // preference keeps its default.
    FillJavaKeywordTable(PreferenceSetting(u"Include 'enum' as a Java keyword"_s)
            ? JavaEnumKeyword::Included
            : JavaEnumKeyword::Excluded);
    // The highlight needs only a repaint, which is why it is not among the layout labels.
    if (PreferenceSetting(u"Highlight current line"_s) != highlightBefore) {
        for (CSourceEdit* editor : OpenSourceEditors())
            editor->viewport()->update();
    }
    const bool foldingNow = PreferenceSetting(u"Code Folding Active"_s);
    // Index 2 is "Code Folding Active" in LayoutLabels, so reordering that array means changing
    // this index too.
    if (foldingNow != before[2])
        ApplyFolding(foldingNow);
    // A folding change counts here as well, so the editors are laid out again after their folds
    // were added or removed. That is why this step follows the folding one.
    bool layoutChanged = false;
    for (std::size_t i = 0; i < LayoutLabels.size(); ++i)
        layoutChanged = layoutChanged || PreferenceSetting(LayoutLabels[i].toString()) != before[i];
    if (layoutChanged)
        RefreshEditors();
    // One notification covers both preferences, even when both changed.
    if (PreferenceSetting(u"Include empty folders in project views"_s) != emptyFoldersBefore
        || PreferenceSetting(u"Watch shortcut folders for changes"_s) != linkWatchBefore)
        OnFolderPreferencesChanged();
}

} // namespace

void LoadPreferences()
{
    // The load touches editor widgets, which Qt allows only on the user-interface thread.
    if (MessageHub::Instance().IsUiThread())
        LoadOnUiThread();
    else
        RunOnUiThread(&LoadOnUiThread);
}

// Changes the value alone: the map is not written and open editors are not refreshed. The call
// runs on the caller's thread.
void SetPreferenceSetting(const QString& label, bool value)
{
    if (const PreferenceEntry* entry = FindEntry(label))
        SetCurrentValue(*entry, value);
}

bool PreferenceSetting(const QString& label)
{
    // An unknown label reads as false, so a misspelt one looks like a preference that is switched
    // off.
    const PreferenceEntry* entry = FindEntry(label);
    return entry && CurrentValue(*entry);
}

QStringList PreferenceLabels()
{
    QStringList labels;
    for (const PreferenceEntry& entry : PreferenceTable())
        labels << entry.label.toString();
    return labels;
}
