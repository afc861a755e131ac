/*
 * Pins down what CIdeSettings reads from a profile, what it corrects, and what it writes back,
 * then how tab placement packs into one stored number and how a data folder shapes the window
 * title. Most tests parse INI text, load it through LoadFrom, and save into a second profile to
 * compare single keys or the whole text. Loading counts a start, so each round trip raises
 * runCount by one and comparisons have to allow for it. Settings must be loaded before Save writes
 * anything. Profiles live in memory here, and no test writes one to disk.
 */
#include "app/IdeSettings.h"

#include "app/IdeApp.h"
#include "app/ViewStartup.h"
#include "platform/Profile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The profile ends with this call, so the returned settings have to hold values of their own. The
// useMozilla flag is only the fallback for a browser choice that the text does not give.
CIdeSettings LoadFrom(const QByteArray& text, bool useMozilla = false)
{
    platform::Profile profile;
    profile.Parse(text);
    CIdeSettings settings;
    settings.Load(profile, useMozilla);
    return settings;
}

} // namespace

TEST(CIdeSettings, EmptyProfileGivesTheDefaultsAndCountsTheFirstStart)
{
    const CIdeSettings settings = LoadFrom({});
    const CIdeSettings defaults;
    EXPECT_TRUE(settings.IsLoaded());
    EXPECT_EQ(settings.styleOn, 1);
    EXPECT_EQ(settings.showLineNumbers, 1);
    EXPECT_EQ(settings.codeFolding, 1);
    EXPECT_EQ(settings.overlayCharOffset, 80);
    EXPECT_EQ(settings.mdiTabButtonAbbreviationLength, -1);
    EXPECT_EQ(settings.workerThreadPriority, -2);
    EXPECT_EQ(settings.badCharacterCode, 36);
    EXPECT_EQ(settings.tabWhiteSpaceCode, 187);
    EXPECT_EQ(settings.spaceWhiteSpaceCode, 186);
    EXPECT_EQ(settings.endOfLineWhiteSpaceCode, 172);
    EXPECT_EQ(settings.readOnlyUpdateInterval, 5000);
    EXPECT_EQ(settings.classViewToolbarIndex, u"0"_s);
    EXPECT_EQ(settings.javaAddClassFields, 1);
    EXPECT_EQ(settings.maxCaptionAbbreviatedNameLength, 48);
    EXPECT_EQ(settings.maxWindowMenuAbbreviatedNameLength, 32);
    EXPECT_EQ(settings.checkFunctionCalls, 1);
    EXPECT_EQ(settings.checkImplicitVariableCreation, 1);
    EXPECT_EQ(settings.customColors, defaults.customColors);
    // With no key stored, the placement is the one that 0 decodes to. That one encodes as 4, which
    // is why a fresh profile is written with MDITabOrientation=4.
    EXPECT_EQ(settings.mdiTabPlacement, CTabPlacement::Decode(0));
    // Load adds the present start to the stored count: nothing stored counts as 0, so the first
    // load gives 1.
    EXPECT_EQ(settings.runCount, 1);
    // A settings object that was never loaded holds the same defaults.
    EXPECT_EQ(defaults.javaAddMethodFields, 0);
    EXPECT_EQ(defaults.classViewToolbarIndex, u"0"_s);
    EXPECT_EQ(defaults.tabSize, 4);
    EXPECT_EQ(defaults.runCount, 0);

    platform::Profile written;
    settings.Save(written, u"/projects"_s);
    // The fallback of -1 cannot be mistaken for a written count, so a missing key fails here.
    EXPECT_EQ(written.GetInt(u"Conversions", u"Count", -1), 1);
    // The working directory comes from the second argument of Save, not from a loaded value.
    EXPECT_EQ(written.GetString(u"Preferences", u"WorkingDirectoryPath"), u"/projects"_s);
}

TEST(CIdeSettings, OutOfRangeValuesAreCorrected)
{
    const CIdeSettings settings = LoadFrom("[Workspace]\nWorkerThreadPriority=5\nAutoExtendedScrollSpeed=0\n"
                                           "JavaAddMethodFieldss=0\nJavaAddMethodFields=1\n");
    // A priority of 5 ends at 0, not at the -2 that a missing key gives, so correcting a value is
    // not the same as falling back to the default.
    EXPECT_EQ(settings.workerThreadPriority, 0);
    EXPECT_EQ(settings.autoExtendedScrollSpeed, 50);
    // The key with the doubled s is read as well and wins when both are present: 0 beats the 1 of
    // the plain key. The next check shows that the plain key counts once the other is absent.
    EXPECT_EQ(settings.javaAddMethodFields, 0);
    EXPECT_EQ(LoadFrom("[Workspace]\nJavaAddMethodFields=1\n").javaAddMethodFields, 1);
}

TEST(CIdeSettings, BrowserChoiceOfTheMasterFileIsTheDefault)
{
    EXPECT_EQ(LoadFrom({}, true).useMozillaWebbrowser, 1);
    EXPECT_EQ(LoadFrom({}, false).useMozillaWebbrowser, 0);
    // A stored 0 is a choice in its own right, so it must beat the fallback of 1 and not be taken
    // for a missing value.
    EXPECT_EQ(LoadFrom("[Workspace]\nUseMozillaWebbrowser=0\n", true).useMozillaWebbrowser, 0);
}

TEST(CIdeSettings, MissingProjectToReopenIsCleared)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(u"p.pxv"_s);
    // An empty file is enough, since the path is kept only if something exists there. The
    // temporary QFile closes at the end of the statement.
    QFile(project).open(QIODevice::WriteOnly);
    EXPECT_EQ(LoadFrom("[Preferences]\nReloadWorkspacePath=" + project.toUtf8() + "\n").reloadWorkspacePath,
        project);
    const CIdeSettings cleared
        = LoadFrom("[Preferences]\nReloadWorkspacePath=" + dir.filePath(u"gone.pxv"_s).toUtf8() + "\n");
    EXPECT_TRUE(cleared.reloadWorkspacePath.isEmpty());
    platform::Profile written;
    cleared.Save(written, {});
    // The cleared path is also what gets saved, so the path of the missing project does not come
    // back with the next load.
    EXPECT_EQ(written.Value(u"Preferences", u"ReloadWorkspacePath"), QString());
}

TEST(CIdeSettings, WrittenValuesReadBackUnchanged)
{
    // Starts from a loaded object, because Save leaves the profile alone when the settings were
    // never loaded.
    CIdeSettings settings = LoadFrom({});
    settings.showLineNumbers = 0;
    settings.customColors[3] = 0x00ff00;
    settings.htmlBrowser = u"/usr/bin/firefox"_s;
    settings.checkObjectModel = 1;
    settings.mdiTabPlacement = CTabPlacement::Decode(-8);
    platform::Profile profile;
    settings.Save(profile, {});
    // Going through the serialized text, not the same profile object, also tests that the values
    // survive being written as text and parsed again.
    const CIdeSettings reread = LoadFrom(profile.Serialize());
    EXPECT_EQ(reread.showLineNumbers, 0);
    EXPECT_EQ(reread.customColors[3], 0x00ff00);
    EXPECT_EQ(reread.htmlBrowser, u"/usr/bin/firefox"_s);
    EXPECT_EQ(reread.checkObjectModel, 1);
    EXPECT_EQ(reread.mdiTabPlacement.Encode(), -8);
    // The first load made the count 1 and Save stored it; the second load makes it 2.
    EXPECT_EQ(reread.runCount, 2);
}

TEST(CIdeSettings, AFreshProfileGetsTheWrittenKeysInTheirOrder)
{
    CIdeSettings settings = LoadFrom({});
    // One value for all colors lets a loop build the expected block, whatever CustomColorCount is.
    settings.customColors.fill(7);
    settings.htmlBrowser = u"b"_s;
    platform::Profile profile;
    settings.Save(profile, u"/w"_s);
    QByteArray colors;
    for (int i = 0; i < CIdeSettings::CustomColorCount; ++i)
        colors += QByteArray::number(i) + "=7\n";
    // The whole text is compared, so moving a write, adding a key or changing the blank lines
    // between sections fails here. Empty paths are written as bare keys. Values that are read from
    // the Workspace and TabInfo sections do not appear, because Save does not write them.
    EXPECT_EQ(profile.Serialize(),
        "[StyleOn]\nValue=1\n\n[Preferences]\nShowLineNumbers=1\nPrintInBlackAndWhite=0\nCodeFolding=1\n"
        "SmartKeys=1\nReloadWorkspace=0\nReloadWorkspacePath=\nShowProjectPanel=1\nShowOutputPanel=1\n"
        "MDITabsAttached=1\nAlwaysAutoScrollOutput=0\nCurrentUserDirectoryPath=\nWorkingDirectoryPath=/w\n"
        "MDITabOrientation=4\n\n[Conversions]\nOpenConversion=0\nSaveConversion=0\nCount=1\n\n[CustomColors]"
        "\n" + colors
            + "\n[Application]\nFileNewIndex=0\nJavaTemplateIndex=0\n\n[ApplicationDirectories]\nHTMLBrowser="
              "b\n\n"
              "[HtmlSyntaxCheck]\nFunctionCalls=1\nObjectModel=0\nExplicitVariableCreation=0\n"
              "ImplicitVariableCreation=1\nVariableRedefinition=1\nPropertyCreation=1\n");
}

TEST(CIdeSettings, EveryWrittenValueReadsBack)
{
    CIdeSettings settings = LoadFrom({});
    // From here on each field gets a value other than the one an empty profile gives, for example
    // 0 where the default is 1. A key that Save drops or Load misses would come back as its
    // default and show up.
    settings.styleOn = 0;
    settings.showLineNumbers = 0;
    settings.printInBlackAndWhite = 1;
    settings.codeFolding = 0;
    settings.smartKeys = 0;
    settings.reloadWorkspace = 1;
    settings.showProjectPanel = 0;
    settings.showOutputPanel = 0;
    settings.mdiTabsAttached = 0;
    settings.alwaysAutoScrollOutput = 1;
    settings.currentUserDirectoryPath = u"/last"_s;
    settings.openConversion = 2;
    settings.saveConversion = 3;
    settings.fileNewIndex = 4;
    settings.javaTemplateIndex = 5;
    settings.mdiTabPlacement = CTabPlacement::Decode(3);
    settings.htmlBrowser = u"/usr/bin/b"_s;
    // Each color differs from the others, so a swapped or shifted index is noticed too.
    for (int i = 0; i < CIdeSettings::CustomColorCount; ++i)
        settings.customColors[std::size_t(i)] = 100 + i;
    settings.checkFunctionCalls = 0;
    settings.checkObjectModel = 1;
    settings.checkExplicitVariableCreation = 1;
    settings.checkImplicitVariableCreation = 0;
    settings.checkVariableRedefinition = 0;
    settings.checkPropertyCreation = 0;
    platform::Profile profile;
    settings.Save(profile, u"/w"_s);
    CIdeSettings reread = LoadFrom(profile.Serialize());
    EXPECT_EQ(reread.runCount, settings.runCount + 1);
    // Without this the second text would hold Count=2 against Count=1 in the first, and the
    // comparison below would fail for that reason alone.
    reread.runCount = settings.runCount;
    // Everything else, written or not, compares equal field by field.
    platform::Profile again;
    reread.Save(again, u"/w"_s);
    EXPECT_EQ(again.Serialize(), profile.Serialize());
    EXPECT_EQ(reread.currentUserDirectoryPath, u"/last"_s);
    EXPECT_EQ(reread.mdiTabPlacement, CTabPlacement::Decode(3));
    EXPECT_EQ(reread.customColors, settings.customColors);
    EXPECT_EQ(reread.checkPropertyCreation, 0);
}

TEST(CIdeSettings, GlobalTabSizeIsReadAndLeftToItsOwnerToWrite)
{
    EXPECT_EQ(LoadFrom({}).tabSize, 4);
    const CIdeSettings settings = LoadFrom("[TabInfo]\nTabSize=8\n");
    EXPECT_EQ(settings.tabSize, 8);
    platform::Profile written;
    settings.Save(written, {});
    // Save must not create this key even though a value of 8 was loaded, or it could overwrite
    // what the owner of the tab size stores.
    EXPECT_FALSE(written.HasKey(u"TabInfo", u"TabSize"));
}

TEST(CIdeSettings, SettingsNotReadAreNeverWritten)
{
    const CIdeSettings settings;
    platform::Profile profile;
    profile.Parse("[StyleOn]\nValue=0\n");
    settings.Save(profile, u"/x"_s);
    // The default styleOn is 1 while the profile holds 0, so a Save from unread settings would
    // replace the user's value. It has to leave even the modified flag unset.
    EXPECT_FALSE(profile.IsModified());
    EXPECT_EQ(profile.Serialize(), QByteArray("[StyleOn]\nValue=0\n"));
}

TEST(CTabPlacement, DecodesAndEncodesTheOrientationValue)
{
    // The value written back stands apart from the value read, because a number that names no
    // placement of its own is not preserved.
    struct Case {
        int value;
        bool vertical, right, multiLine, scrollOpposite;
        int written;
    };
    // Negative values are the ones with several rows. The values 0 and 9 both decode to the
    // horizontal right placement and are written as 4. The pair -3 and -6 differs only in
    // scrollOpposite, so the two must stay distinct numbers.
    const Case cases[] = {
        { -8, false, true, true, true, -8 },
        { 3, true, true, false, false, 3 },
        { -2, false, false, true, false, -2 },
        { 1, true, false, false, false, 1 },
        { 2, false, false, false, false, 2 },
        { 0, false, true, false, false, 4 },
        { 9, false, true, false, false, 4 },
        { -3, true, true, true, false, -3 },
        { -6, true, true, true, true, -6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const CTabPlacement placement = CTabPlacement::Decode(c.value);
        EXPECT_EQ(placement.vertical, c.vertical);
        EXPECT_EQ(placement.right, c.right);
        EXPECT_EQ(placement.multiLine, c.multiLine);
        EXPECT_EQ(placement.scrollOpposite, c.scrollOpposite);
        EXPECT_EQ(placement.Encode(), c.written);
    }
}

// Every style the Window Tabs commands can give comes back from the stored
// value as it was: several rows with Split at the top too, which the value
// of several bottom rows must not take.
TEST(CTabPlacement, EveryStyleOfTheTabCommandsComesBackFromTheStoredValue)
{
    constexpr int bottom = 0x0002;
    constexpr int rows = 0x0200;
    constexpr int split = 0x0001;
    for (const int side : { 0, bottom }) {
        // Split is tried only together with several rows. With two sides that makes six styles,
        // the largest being 0x0203.
        for (const int layout : { 0, rows, rows | split }) {
            const int style = side | layout;
            SCOPED_TRACE(style);
            // A style goes to a placement, then to a number, and back the same way. If two styles
            // shared one stored number, at least one of them would come back wrong.
            const int stored = TabPlacementOf(style).Encode();
            EXPECT_EQ(TabStyleOf(CTabPlacement::Decode(stored)), style) << "stored as " << stored;
        }
    }
}

TEST(CIdeApp, TitleNamesADataFolderOtherThanTheStandardOnes)
{
    // Only the last folder name counts. Data is matched without regard to case and with or without
    // a closing slash, and the program's own name is standard too. Any other name goes in
    // brackets, and a backslash also separates folders.
    const std::pair<QString, QString> cases[] = {
        { u"/p/Ide/Data"_s, u"Tavelin Prime"_s },
        { u"/p/Ide/data/"_s, u"Tavelin Prime"_s },
        { u"/home/u/.local/share/Brackwater/tavelin prime"_s, u"Tavelin Prime"_s },
        { u"/p/Work"_s, u"Tavelin Prime (Work)"_s },
        { u"C:\\x\\Work"_s, u"Tavelin Prime (Work)"_s },
    };
    for (const auto& [folder, title] : cases)
        EXPECT_EQ(CIdeApp::TitleForDataFolder(folder), title) << folder.toStdString();
}
