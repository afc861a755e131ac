// The named preferences in "Preferences.map", against a real main window and
// real editors: the labels and defaults an empty map gets, the labels of older
// versions moving to their present names, and a preference that a script
// turns off in the map reaching the open editors.

#include "scripting/objects/settings/Preferences.h"

#include "EditorObjectsFixture.h"
#include "base/HelperPreferences.h"
#include "documents/DocumentSettings.h"
#include "documents/UndoHistory.h"
#include "documents/ViewSettings.h"
#include "editor/EditorSettings.h"
#include "scripting/objects/stores/MapFile.h"
#include "stores/MapFile.h"
#include "stores/PreferenceMaps.h"

namespace {

// Copies the three settings objects before a test and assigns them back afterwards. They are
// shared by the whole process, so a test that loads preferences would otherwise hand its changed
// settings to the next test.
class NamedPreferences : public EditorObjects {
protected:
    // The copies are taken in the initializer list, before the body overwrites the settings. Taken
    // any later, they would hold the defaults and the destructor would restore the wrong values.
    NamedPreferences()
        : m_editor(EditorSettings())
        , m_documents(DocumentSettings())
        , m_views(ViewSettings())
    {
        // Every test starts from the program's built-in settings.
        EditorSettings() = CEditorSettings();
        DocumentSettings() = CDocumentSettings();
        ViewSettings() = CViewSettings();
    }
    ~NamedPreferences() override
    {
        // Lets go of the map before the settings return, so that later reads by label get their
        // fallback instead of a value this test stored.
        CPreferenceMaps::Free();
        EditorSettings() = m_editor;
        DocumentSettings() = m_documents;
        ViewSettings() = m_views;
    }

    // Finds the map through the script global, so the tests look at the same object a script would
    // get. The result is null when the global is missing or is no CXMapFile. The returned pointer
    // shares ownership of the file, so it stays valid after the dispatch object is released here.
    static std::shared_ptr<CMapFile> Map()
    {
        const DispatchPtr object = GetGlobalDispatch(u"Preferences"_s);
        const auto* published = dynamic_cast<CXMapFile*>(AutomationObject::FromDispatch(object.get()));
        return published ? published->File().shared_from_this() : nullptr;
    }
    // An empty result means either that there is no map or that the map has no boolean to give for
    // the label. Comparing it with a plain bool therefore fails for a missing label too.
    static std::optional<bool> Stored(const QString& label)
    {
        const std::shared_ptr<CMapFile> map = Map();
        return map ? map->LookupBool(label) : std::nullopt;
    }

private:
    CEditorSettings m_editor;
    CDocumentSettings m_documents;
    CViewSettings m_views;
};

} // namespace

TEST_F(NamedPreferences, AnEmptyMapGetsEveryLabelWithItsDefault)
{
    LoadPreferences();
    ASSERT_TRUE(Map());
    // The count and the loop below complement each other: the count notices an extra label, the
    // loop a label that is missing or holds no boolean.
    EXPECT_EQ(Map()->GetCount(), 56);
    for (const QString& label : PreferenceLabels())
        EXPECT_TRUE(Stored(label).has_value()) << label.toStdString();
    // A sample with both values in it, so a load that gave every label the same default would
    // fail.
    const std::pair<const char16_t*, bool> defaults[] = {
        { u"Show menu bar in full screen view", true },
        { u"Show menu bar and tool bars in full screen view", false },
        { u"Use the working directory as the default directory", true },
        { u"Use the directory of the current project file as the default directory", true },
        { u"Use the directory of the active editor as the default directory", false },
        { u"Highlight current line", false },
        { u"Auto update Find What", true },
        { u"Code Folding Active", true },
        { u"Smart Keys Active", true },
        { u"Print In Black And White", false },
        { u"Enable over write mode using the insert key", true },
        { u"Include files on removable media in File.accessible() test", false },
    };
    for (const auto& [label, value] : defaults)
        EXPECT_EQ(Stored(QString::fromUtf16(label)), value) << QString::fromUtf16(label).toStdString();
    // Readers by label read the map from now on.
    Map()->SetBool(u"Smart Keys Active"_s, false);
    // The fallback is true, so false can come from nowhere but the map.
    EXPECT_FALSE(GetNamedPreference(u"Smart Keys Active"_s, true));
}

TEST_F(NamedPreferences, TheMapServesReadersByLabelFromItsFirstUseWithoutALoad)
{
    // Code below the scripts asks for the map before anything loaded it.
    RemoveScriptGlobal(u"Preferences"_s);
    // The global was removed just above, so this call has to make the map and publish it itself.
    const std::shared_ptr<CMapFile> map = CPreferenceMaps::Preferences();
    ASSERT_TRUE(map);
    EXPECT_EQ(Map(), map) << "published to scripts on first use";
    EXPECT_EQ(CPreferenceMaps::Preferences(), map) << "kept, not got again";

    const QString label = u"Show trailing path in file view"_s;
    // The field read is what the stored value counts as, and empty means that the reader's
    // fallback decides. The number 0 reads as false whatever the fallback is, while the text
    // "sometimes" gives true for fallback true and false for fallback false.
    struct Case {
        const char* stored;
        std::optional<Variant> value;
        std::optional<bool> read;
    };
    for (const Case& c : { Case { "true", Variant(true), true }, Case { "false", Variant(false), false },
             Case { "a number", Variant(std::int32_t(0)), false },
             Case { "no boolean", Variant(u"sometimes"_s), std::nullopt },
             Case { "nothing", std::nullopt, std::nullopt } }) {
        // The cases share one label, so each replaces the value of the case before. The last one
        // has to remove the entry, or "sometimes" would still be stored.
        if (c.value)
            map->Add(label, *c.value);
        else
            map->Remove(label);
        EXPECT_EQ(CPreferenceMaps::StoredPreference(label), c.read) << c.stored;
        // Trying both fallbacks shows whether the map or the fallback answered. With one alone, a
        // stored value equal to it would prove nothing.
        for (const bool fallback : { false, true })
            EXPECT_EQ(GetNamedPreference(label, fallback), c.read.value_or(fallback)) << c.stored;
    }
    // The last case left the label absent, so the false found next must come from this write.
    SetNamedPreference(label, false);
    EXPECT_EQ(map->LookupBool(label), false) << "writers by label write the map";

    // The local pointer still keeps the map alive with false in it, yet the reader by label must
    // no longer see it.
    CPreferenceMaps::Free();
    EXPECT_TRUE(GetNamedPreference(label, true)) << "the default once the map is let go";
}

TEST_F(NamedPreferences, ScriptsFindTheSmartKeyStatesFromTheFirstLoad)
{
    // A global left by an earlier test would hide whether the load publishes the state map.
    RemoveScriptGlobal(u"SmartKeysActiveState"_s);
    LoadPreferences();
    // The script logs the file name without its folder, so the expected text does not depend on
    // where the test runs.
    const QString log = Run(u"JScript"_s, JScript(uR"(
var states = getGlobal("SmartKeysActiveState");
states.setValue("html:onKeyDown", false);
log(states.fileName.replace(/.*[\/]/, "") + " " + states.lookup("html:onKeyDown"));
)"_s));
    EXPECT_EQ(log, u"SmartKeysActiveState.map false\n"_s);
    ASSERT_TRUE(CPreferenceMaps::SmartKeysActiveState());
    // The script stored false, so this asks whether the entry exists and not what it holds.
    // Finding it here shows that the script and the program use one map.
    EXPECT_TRUE(CPreferenceMaps::SmartKeysActiveState()->Lookup(u"html:onKeyDown"_s));
}

TEST_F(NamedPreferences, LabelsOfOlderVersionsMoveToTheirPresentNames)
{
    LoadPreferences();
    std::shared_ptr<CMapFile> map = Map();
    ASSERT_TRUE(map);
    // The first load gave the present names their defaults. With those removed, the values found
    // after the second load must have come from the older labels.
    map->Remove(u"Reload last project at startup"_s);
    map->Remove(u"Save All when IDE loses focus"_s);
    map->SetBool(u"Reload Workspace"_s, true);
    // Here the older and the present label are both stored and disagree. The present one keeps its
    // true and the older one is dropped.
    map->SetBool(u"Auto Update Find What"_s, false);
    map->SetBool(u"Auto update Find What"_s, true);
    map->SetBool(u"Save All when IDE looses focus"_s, true);
    map->SetBool(u"Allow Java Scripts"_s, true);
    map->Add(u"Use safe save"_s, Variant(u"not a boolean"_s));
    // The second load does the moving, and it works on the map that was changed above.
    LoadPreferences();

    struct Case {
        const char16_t* label;
        std::optional<bool> value;
    };
    for (const Case& c :
        { Case { u"Reload Workspace", std::nullopt }, Case { u"Reload last project at startup", true },
            Case { u"Auto Update Find What", std::nullopt }, Case { u"Auto update Find What", true },
            Case { u"Save All when IDE looses focus", std::nullopt },
            Case { u"Save All when IDE loses focus", true }, Case { u"Allow Java Scripts", std::nullopt } })
        EXPECT_EQ(Stored(QString::fromUtf16(c.label)), c.value) << QString::fromUtf16(c.label).toStdString();
    // A value that is no boolean leaves the setting as it was.
    EXPECT_TRUE(DocumentSettings().useSafeSave);
    EXPECT_TRUE(PreferenceSetting(u"Reload last project at startup"_s));
}

TEST_F(NamedPreferences, APreferenceAScriptTurnsOffReachesTheOpenEditors)
{
    CSourceDoc* document = OpenFile(u"folds.txt"_s, "0\n1 {\n2\n3 }\n4\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    KindScripts kind(*view, PathOf(u"TextKind"_s));
    kind.Write(u"onFoldCode.script"_s, JScript(u"function OnNotify(editor) { log(\"fold script\"); }"_s));
    LoadPreferences();
    view->resize(400, 300);
    // Measured while line numbers are still shown, as the width that the margin must fall below
    // later.
    const int numberedMargin = view->Geometry().marginWidth;

    // Adding to the map changes nothing in the editors by itself; updatePreferences() carries both
    // values over to them.
    const QString log = Run(u"JScript"_s, JScript(uR"(
var lines = getActiveEditor().getLines();
lines.demoteLines(1, 3, true);
log("rows " + (getActiveEditor().getLineCount()));
var preferences = getGlobal("Preferences");
preferences.add("Code Folding Active", false);
preferences.add("Show Line Numbers", false);
updatePreferences();
)"_s));
    // The log has no "fold script" line, so turning folding off does not run the folding script.
    EXPECT_EQ(log, u"rows 5\n"_s);
    EXPECT_FALSE(document->TextModel().HasFolds());
    // The text has five lines, so a last row of 4 means that every line has a row of its own
    // again.
    EXPECT_EQ(view->LastRow(), 4);
    EXPECT_LT(view->Geometry().marginWidth, numberedMargin);
    EXPECT_FALSE(EditorSettings().showLineNumbers);

    // Turned on again, each editor's document runs its folding script.
    EXPECT_EQ(Run(u"JScript"_s,
                  u"getGlobal(\"Preferences\").add(\"Code Folding Active\", true); updatePreferences();"_s),
        u"fold script\n"_s);
}

// Turning code folding on or off is a setting, not an edit: the user's next
// Undo still takes back the last thing typed, not the folds.
TEST_F(NamedPreferences, TurningCodeFoldingOnOrOffLeavesNothingToUndo)
{
    CSourceDoc* document = OpenFile(u"folds.txt"_s, "0\n1 {\n2\n3 }\n4\n");
    CSourceEdit* view = ViewOf(document);
    ASSERT_NE(view, nullptr);
    KindScripts kind(*view, PathOf(u"TextKind"_s));
    kind.Write(u"onFoldCode.script"_s, JScript(uR"(
function OnNotify(editor) {
    var lines = editor.getLines();
    lines.demoteLines(1, 3, true);
    lines.update("Fold Code");
})"_s));
    LoadPreferences();
    const CUndoHistory& history = document->TextModel().History();
    // Whatever record is on top now must still be there after each switch. The comparison is by
    // pointer, so a new record with equal content would fail too.
    const CUndoRecord* typed = history.UndoTop();

    // Folding is on by default, so the first pass turns it off. The third pass has to take away
    // the folds that the script made in the second.
    for (bool on : { false, true, false }) {
        Run(u"JScript"_s,
            u"getGlobal(\"Preferences\").add(\"Code Folding Active\", %1); updatePreferences();"_s.arg(
                on ? u"true"_s : u"false"_s));
        EXPECT_EQ(document->TextModel().HasFolds(), on);
        EXPECT_EQ(history.UndoTop(), typed)
            << "folding turned " << (on ? "on" : "off") << " is no step to undo";
    }
}
