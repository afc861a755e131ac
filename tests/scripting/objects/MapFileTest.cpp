// `.map` files made by hand from the format: read, written back byte for
// byte, damaged ones refused without touching them, and one shared object per
// file for every thread.

#include "scripting/objects/stores/MapFile.h"

#include "ObjectsTestSupport.h"
#include "base/FolderLayout.h"
#include "base/ScriptArguments.h"
#include "base/Utilities.h"
#include "base/ValueTable.h"
#include "platform/Archive.h"
#include "scripting/objects/ScriptObjects.h"
#include "scripting/objects/stores/Map.h"
#include "scripting/objects/values/Array.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;
using namespace platform;
using testsupport::Bytes;

namespace {

// Each test has its own environment with its own data folder, where GetMapFile looks for short
// names. Tests write bytes there, open them through the store or a script, and compare the bytes
// after a save.
class MapFiles : public ::testing::Test {
protected:
    // The name is taken as it is, so tests add the .map extension themselves.
    QString PathOf(const QString& name) const { return environment.DataFolder() + u'/' + name; }
    void Write(const QString& name, const QByteArray& bytes)
    {
        ASSERT_TRUE(testsupport::WriteFile(PathOf(name), bytes));
    }
    QByteArray Read(const QString& name) const { return testsupport::ReadFile(PathOf(name)); }

    ObjectsTestEnvironment environment;
};

// Name "N", a = 1 (a 32-bit integer), b = "x" (a text), end mark.
const QByteArray SmallMap = Bytes({ 0x01, 0x4E, 0x01, 0x61, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x62,
    0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x78, 0x00, 0x00 });

} // namespace

TEST_F(MapFiles, AHandMadeFileReadsAndWritesBackByteForByte)
{
    Write(u"Small.map"_s, SmallMap);
    {
        std::shared_ptr<CMapFile> map = GetMapFile(false, u"Small"_s, false);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->GetName(), u"N"_s);
        // In SmallMap the kind 0x03 is followed by a four-byte integer, low byte first, and the
        // kind 0x08 by a length in bytes and UTF-16 text: length 2 for the single letter x.
        EXPECT_EQ(map->Lookup(u"a"_s).value_or(Variant()).IntValue(), 1);
        EXPECT_EQ(map->Lookup(u"b"_s).value_or(Variant()).StringValue(), u"x"_s);
        EXPECT_FALSE(map->IsModified());
        // Nothing has changed since loading, so the map is marked by hand to make Save write it.
        map->ForceUpdate();
        EXPECT_TRUE(map->Save());
    }
    EXPECT_EQ(Read(u"Small.map"_s), SmallMap);
}

TEST_F(MapFiles, ANewNameIsWrittenBackLikeAnyOtherChange)
{
    Write(u"Renamed.map"_s, SmallMap);
    // The script changes only the map's name, and the log shows the new one.
    auto site = RunScript(ObjectsTestEnvironment::Fixture(u"RenameMap.script"_s));
    EXPECT_EQ(TakeLog(), u"M\n"_s);
    // The store still has the map after the script's run, so the pending change can be saved from
    // here.
    const std::shared_ptr<CMapFile> map = FindStoredMapFile(u"Renamed"_s);
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->Save());
    QByteArray expected = SmallMap;
    // Byte 0 is the length of the name and byte 1 its only letter. Everything else must stay the
    // same.
    expected[1] = 'M';
    EXPECT_EQ(Read(u"Renamed.map"_s), expected);
}

TEST_F(MapFiles, EveryValueKindAndNestedObjectsRoundTrip)
{
    {
        // The inner block ends before the store is freed, so this pointer does not keep the map
        // alive and the release can save it.
        std::shared_ptr<CMapFile> map = GetMapFile(false, u"Kinds"_s, true);
        ASSERT_TRUE(map);
        DispatchRef<CXList> list(new CXList);
        list->SetName(u"inner"_s);
        list->AddTailString(u"é and 日本"_s);
        map->Add(u"list"_s, Variant(DispatchPtr(list)));
        map->Add(u"again"_s, Variant(DispatchPtr(list))); // one object stored twice
        map->Add(u"bool"_s, Variant(true));
        map->Add(u"double"_s, Variant(2.5));
        map->Add(u"null"_s, Variant::Null());
        map->Add(u"short"_s, Variant::FromI2(-3));
        // Currency is an integer scaled by 10000, so 125000 means 12.5. The check below reads the
        // scaled integer back, which avoids any rounding.
        map->Add(u"money"_s, Variant::FromCurrency(125000));
        map->Add(u"date"_s, Variant::FromDate(45000.25));
        map->Add(u"byte"_s, Variant::FromUI1(200));
    }
    FreeMapFileStore(); // the last release saves the file
    const QByteArray first = Read(u"Kinds.map"_s);
    ASSERT_FALSE(first.isEmpty());
    std::shared_ptr<CMapFile> map = GetMapFile(false, u"Kinds"_s, false);
    ASSERT_TRUE(map);
    // Nine keys, although two of them name the same list.
    EXPECT_EQ(map->GetCount(), 9);
    const Variant list = map->Lookup(u"list"_s).value_or(Variant());
    const Variant again = map->Lookup(u"again"_s).value_or(Variant());
    ASSERT_EQ(list.Type(), VT_DISPATCH);
    // Compares the pointers and not the contents: two equal copies would fail here.
    EXPECT_EQ(list.DispatchValue(), again.DispatchValue()) << "an object stored twice comes back as one";
    auto* loaded = static_cast<CXList*>(AutomationObject::FromDispatch(list.DispatchValue()));
    EXPECT_EQ(loaded->GetName(), u"inner"_s);
    EXPECT_EQ(loaded->GetHead().StringValue(), u"é and 日本"_s);
    // A small integer must keep its own kind and not come back as a 32-bit one.
    EXPECT_EQ(map->Lookup(u"short"_s).value_or(Variant()).Type(), VT_I2);
    EXPECT_EQ(map->Lookup(u"money"_s).value_or(Variant()).CurrencyValue(), 125000);
    EXPECT_EQ(map->Lookup(u"date"_s).value_or(Variant()).Type(), VT_DATE);
    EXPECT_EQ(map->Lookup(u"null"_s).value_or(Variant()).Type(), VT_NULL);
    // Marked by hand again, since a freshly loaded map has no changes to write.
    map->ForceUpdate();
    map->Save();
    EXPECT_EQ(testsupport::ReadFile(map->Path()), first) << "loading and saving again changes no byte";
}

TEST_F(MapFiles, ADamagedFileIsRefusedAndLeftAsItIs)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // A list record: class tag, schema 1, "CXList", name "", then the count.
    const QByteArray listHead = Bytes({ 0x01, 0x4E, 0x01, 0x6C, 0x09, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF,
                                    0xFF, 0x01, 0x00, 0x06, 0x00 })
        + QByteArray("CXList") + Bytes({ 0x00 });
    // Built like the list record, with the length 0x0B for the eleven letters of CScriptSite. The
    // class exists in the program but is not one that a map may store.
    QByteArray foreignClass = Bytes({ 0x01, 0x4E, 0x01, 0x6F, 0x09, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF,
                                  0x01, 0x00, 0x0B, 0x00 })
        + QByteArray("CScriptSite") + Bytes({ 0x00 });
    QByteArray wrongSchema = listHead;
    // Byte 12 is the low byte of the schema number, right behind the two 0xFF bytes of the class
    // tag.
    wrongSchema[12] = 0x02;
    // The first two cuts are measured on SmallMap: 16 bytes end within the length of the text x,
    // and 11 bytes end after the length of the key b but before its letter. The count 0x0FFFFFFF
    // claims over 268 million items with one byte left. The odd text claims 3 bytes, which cannot
    // be whole UTF-16 units.
    const Case cases[] = {
        { "cut inside a value", SmallMap.left(16) },
        { "cut inside a key", SmallMap.left(11) },
        { "a count past the data", listHead + Bytes({ 0xFF, 0xFF, 0xFF, 0x0F, 0x00 }) },
        { "a class outside the stored values", foreignClass + Bytes({ 0x00, 0x00 }) },
        { "a class of another schema", wrongSchema + Bytes({ 0x00, 0x00, 0x00, 0x00, 0x00 }) },
        { "an unknown value kind", Bytes({ 0x01, 0x4E, 0x01, 0x61, 0x63, 0x00, 0x00 }) },
        { "a text of odd length",
            Bytes({ 0x01, 0x4E, 0x01, 0x61, 0x08, 0x00, 0x03, 0x00, 0x00, 0x00, 0x78, 0x00, 0x79, 0x00 }) },
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString name = u"Damaged%1"_s.arg(++index);
        Write(name + u".map"_s, c.bytes);
        // Cleared for each case, so the message checked below cannot come from an earlier one.
        environment.ClearOutput();
        // Even with leave to create a missing file, a damaged one must not be taken for missing
        // and replaced by an empty map.
        EXPECT_FALSE(GetMapFile(false, name, true)) << c.what;
        EXPECT_TRUE(environment.OutputText().contains(u"cannot be read and was left as it is"_s)) << c.what;
    }
    // Releases whatever the store holds before the bytes are compared, because a release is when a
    // map would be saved.
    FreeMapFileStore();
    // Starts again so that each case meets the file name it was written under.
    index = 0;
    for (const Case& c : cases)
        EXPECT_EQ(Read(u"Damaged%1.map"_s.arg(++index)), c.bytes) << c.what << ": the file is untouched";
}

TEST_F(MapFiles, ANameWithoutItsEndMarkIsWholeAndCreateReplacesTheContent)
{
    // The length 3 and the letters abc, with nothing behind them. The missing end mark is accepted
    // here and the map has no entries.
    Write(u"NameOnly.map"_s, Bytes({ 0x03, 0x61, 0x62, 0x63 }));
    std::shared_ptr<CMapFile> map = GetMapFile(false, u"NameOnly"_s, false);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->GetName(), u"abc"_s);
    EXPECT_EQ(map->GetCount(), 0);

    Write(u"Replaced.map"_s, SmallMap);
    // The first argument asks for a new, empty content, even though the file exists and has two
    // entries.
    std::shared_ptr<CMapFile> fresh = GetMapFile(true, u"Replaced"_s, false);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->GetCount(), 0);
    fresh->Save();
    // An empty map is two bytes: a name of length zero and the end mark.
    EXPECT_EQ(Read(u"Replaced.map"_s), Bytes({ 0x00, 0x00 }));
}

TEST_F(MapFiles, OneObjectPerFileByShortNameAndFullPath)
{
    std::shared_ptr<CMapFile> byName = GetMapFile(false, u"Prefs"_s, true);
    ASSERT_TRUE(byName);
    // Case and the .map extension make no difference, and the full path leads to the same object
    // too. Two objects for one file would overwrite each other's changes.
    EXPECT_EQ(GetMapFile(false, u"prefs.MAP"_s, true), byName);
    EXPECT_EQ(GetMapFile(false, byName->Path(), true), byName);
    // Only a .map at the very end counts as the extension; inside a name it stays.
    EXPECT_EQ(MapFileKey(u"prefs.map.bak"_s), u"prefs.map.bak"_s);
    // Without leave to create, a missing file gives no map, and the lookup leaves no file behind.
    EXPECT_FALSE(GetMapFile(false, u"NotThere"_s, false));
    EXPECT_FALSE(QFile::exists(PathOf(u"NotThere.map"_s)));
}

TEST_F(MapFiles, OneScriptObjectStandsForAFileAndNeitherOutlivesItsLastHolder)
{
    std::shared_ptr<CMapFile> file = GetMapFile(false, u"Same"_s, true);
    ASSERT_TRUE(file);
    DispatchRef<CXMapFile> object = CXMapFile::Of(file);
    // The same script object comes back for another spelling of the name, so scripts that open a
    // file separately share it.
    EXPECT_EQ(CXMapFile::Of(GetMapFile(false, u"same.MAP"_s, true)), object);
    object->Add(u"k"_s, Variant(1));
    // A weak pointer watches the map without holding it, so it can tell whether the last holder
    // has let go.
    const std::weak_ptr<CMapFile> watched = file;
    file.reset();
    object.Reset();
    // Comes last, after the local pointer and the script object: only when the store lets go as
    // well may the map expire and be saved.
    FreeMapFileStore();
    EXPECT_TRUE(watched.expired()) << "the script objects kept their file";
    EXPECT_FALSE(Read(u"Same.map"_s).isEmpty()) << "the last release saves the file";

    // A script that still holds the object keeps the file until it lets go.
    DispatchRef<CXMapFile> held = CXMapFile::Of(GetMapFile(false, u"Held"_s, true));
    held->Add(u"k"_s, Variant(2));
    // The script object is now the only holder. Nothing has been written yet, which shows that
    // freeing the store did not end the map.
    FreeMapFileStore();
    EXPECT_TRUE(Read(u"Held.map"_s).isEmpty());
    // This is the last release, and it writes the entry to the file.
    held.Reset();
    EXPECT_FALSE(Read(u"Held.map"_s).isEmpty());
}

TEST_F(MapFiles, DeleteEmptiesTheFileInPlaceAndTheSharedObject)
{
    // SmallMap has 21 bytes, so 279 more make a file of 300. The bytes after the end mark do not
    // keep the map from loading.
    Write(u"Gone.map"_s, SmallMap + QByteArray(279, 'x'));
    std::shared_ptr<CMapFile> map = GetMapFile(false, u"Gone"_s, false);
    ASSERT_TRUE(map);
    auto site = RunScript(ObjectsTestEnvironment::Fixture(u"DeleteMap.script"_s));
    EXPECT_EQ(TakeLog(), u"true\n"_s);
    // Deleting writes an empty map over the beginning and keeps the length, so the file is neither
    // removed nor shortened.
    const QByteArray bytes = Read(u"Gone.map"_s);
    EXPECT_EQ(bytes.size(), 300);
    EXPECT_EQ(bytes.left(2), Bytes({ 0x00, 0x00 }));
    EXPECT_EQ(map->GetCount(), 0) << "the shared object does not write the old entries back";
    // The size is checked again after the last release, because a save at that point would write a
    // shorter file.
    map.reset();
    FreeMapFileStore();
    EXPECT_EQ(Read(u"Gone.map"_s).size(), 300);
}

TEST_F(MapFiles, ADeleteThatCannotWriteLeavesTheSharedObjectWhole)
{
    Write(u"Kept.map"_s, SmallMap);
    // Loaded while the file is still good, so the shared object has entries to lose.
    std::shared_ptr<CMapFile> map = GetMapFile(false, u"Kept"_s, false);
    ASSERT_TRUE(map);
    // A folder where the file was: the name exists but cannot be written.
    ASSERT_TRUE(QFile::remove(PathOf(u"Kept.map"_s)));
    // The folder inside makes sure that the path is a folder that is not empty.
    ASSERT_TRUE(QDir().mkpath(PathOf(u"Kept.map/blocker"_s)));
    // Tells the script which map to delete.
    SetScriptGlobal(u"deleteName"_s, Variant(u"Kept"_s));
    auto site = RunScript(ObjectsTestEnvironment::Fixture(u"DeleteMap.script"_s));
    EXPECT_EQ(TakeLog(), u"false\n"_s);
    // Entries and name must survive together: emptying the object before the write succeeded would
    // lose data that is still wanted.
    EXPECT_EQ(map->GetCount(), 2) << "nothing was deleted, so the entries stay";
    EXPECT_EQ(map->GetName(), u"N"_s);
    // Script globals outlast the script, and another test runs the same script without this one.
    RemoveScriptGlobal(u"deleteName"_s);
}

TEST_F(MapFiles, AChangeMadeByANotifyScriptDoesNotRunItAgain)
{
    // Otherwise a notify script that writes to its own map runs itself
    // without end.
    auto site = RunScript(ObjectsTestEnvironment::Fixture(u"EchoMap.script"_s));
    EXPECT_EQ(TakeLog(), u"new key: 1 1\nexisting key: 2\nsetValue: 1\n"_s)
        << environment.OutputText().toStdString();
    // The global would otherwise still be there for the next test.
    RemoveScriptGlobal(u"notifyRuns"_s);
}

TEST_F(MapFiles, ASaveThatCannotWriteKeepsTheOldFileAndTheChanges)
{
    std::shared_ptr<CMapFile> map = GetMapFile(false, u"Locked"_s, true);
    ASSERT_TRUE(map);
    map->Add(u"a"_s, Variant(1));
    ASSERT_TRUE(map->Save());
    // The state with only "a" saved, to compare with the file after the second save.
    const QByteArray saved = Read(u"Locked.map"_s);
    map->Add(u"b"_s, Variant(2));
    // A folder standing where the save's new file would go makes it fail.
    const QString path = map->Path();
    // The file has to go first, since a folder cannot be made under its name while it is there.
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path + u"/blocker"_s));
    // Cleared first, so that a flag found afterwards can only come from this save.
    SetShutdownErrorFlag(false);
    EXPECT_FALSE(map->Save());
    EXPECT_TRUE(map->IsModified()) << "a failed save is tried again later";
    EXPECT_TRUE(IsShutdownErrorFlagged()) << "the user hears of it when the program closes";
    // The flag belongs to the whole program and must not stay set for other tests.
    SetShutdownErrorFlag(false);
    QDir(path).removeRecursively();
    // The obstacle is gone and the map is still marked as changed, so the same object can now be
    // saved without a new edit.
    EXPECT_TRUE(map->Save());
    EXPECT_NE(Read(u"Locked.map"_s), saved);
}

TEST_F(MapFiles, ASaveOnAFullDiskKeepsTheOldFileWhole)
{
    testsupport::SmallDisk disk;
    // The small disk cannot be mounted on every machine; without it the test is skipped and does
    // not fail.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    const QString path = disk.FilePath(u"Full.map"_s);
    testsupport::WriteFile(path, SmallMap);
    // Opened by its full path, because the file lies outside the data folder.
    std::shared_ptr<CMapFile> map = GetMapFile(false, path, false);
    ASSERT_TRUE(map);
    map->Add(u"c"_s, Variant(u"more"_s));
    // Filled only after the map is loaded and changed, so that it is the save that runs out of
    // space.
    disk.Fill();
    EXPECT_FALSE(map->Save());
    EXPECT_TRUE(map->IsModified()) << "a failed save is tried again later";
    // The old bytes are complete, which rules out a save that first empties the file and then
    // writes into it.
    EXPECT_EQ(testsupport::ReadFile(path), SmallMap);
    // With room again, the pending change is written by the same object.
    disk.Empty();
    EXPECT_TRUE(map->Save());
    EXPECT_NE(testsupport::ReadFile(path), SmallMap);
}

TEST_F(MapFiles, WithoutADataFolderAShortNameIsRefusedNotWrittenInTheCurrentFolder)
{
    // The current folder is moved to an empty temporary one, so a file written there by mistake
    // would be seen below.
    QTemporaryDir current;
    const QString previousCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    CFolderLayout layout = CFolderLayout::Current();
    // Kept to be put back at the end, because the layout is published for the whole program.
    const QString data = layout.data;
    layout.data.clear();
    CFolderLayout::Publish(layout);
    // Both ways of making a map are refused: with new content and for a missing file.
    EXPECT_FALSE(GetMapFile(true, u"Stray"_s, true));
    EXPECT_FALSE(GetMapFile(false, u"Stray"_s, true));
    EXPECT_TRUE(environment.OutputText().contains(u"Error: The map file \"Stray.map\" cannot be opened"_s));
    // A full path needs no data folder.
    std::shared_ptr<CMapFile> full = GetMapFile(false, current.filePath(u"Full.map"_s), true);
    EXPECT_TRUE(full);
    // The pointer and the store must both let go before the folder is listed, so that any pending
    // save has happened.
    full.reset();
    FreeMapFileStore();
    // Exactly one file: Full.map was saved under its full path and no Stray.map appeared.
    EXPECT_EQ(QDir(current.path()).entryList(QDir::Files), QStringList { u"Full.map"_s });
    layout.data = data;
    CFolderLayout::Publish(layout);
    QDir::setCurrent(previousCurrent);
}

TEST_F(MapFiles, TwoScriptsOnTwoThreadsShareAMapFileAndAGlobal)
{
    // Both scripts add to this one list through the global, which tests a shared object in memory
    // beside the shared file.
    SetScriptGlobal(u"sharedList"_s, Variant(DispatchPtr(new CXList)));
    const QString script = ObjectsTestEnvironment::Fixture(u"Worker.script"_s);
    DispatchRef<CScriptSite> first(new CScriptSite);
    DispatchRef<CScriptSite> second(new CScriptSite);
    ASSERT_TRUE(first->LoadScriptFile(script));
    ASSERT_TRUE(second->LoadScriptFile(script));
    // The same function runs on two threads at once and gets a different number in each.
    first->RunOnThread(u"Work"_s, 1, nullptr);
    second->RunOnThread(u"Work"_s, 2, nullptr);
    // The main thread handles messages while it waits, for up to a minute, and both workers must
    // have finished before the results are read.
    MessageHub::WaitPumping(
        [&] { return first->WorkerFinished().IsSet() && second->WorkerFinished().IsSet(); }, WaitTime(60000));
    ASSERT_TRUE(first->WorkerFinished().IsSet() && second->WorkerFinished().IsSet());
    // An error in either script would show up as output.
    EXPECT_TRUE(environment.OutputText().isEmpty()) << environment.OutputText().toStdString();
    std::shared_ptr<CMapFile> shared = GetMapFile(false, u"Shared"_s, false);
    ASSERT_TRUE(shared);
    // The total from both scripts. An entry lost to a clash of the two threads would make it
    // smaller; the list below is counted in the same way.
    EXPECT_EQ(shared->GetCount(), 400);
    const DispatchPtr list = GetGlobalDispatch(u"sharedList"_s);
    ASSERT_TRUE(list);
    EXPECT_EQ(static_cast<CXList*>(AutomationObject::FromDispatch(list.get()))->GetCount(), 400);
}

TEST_F(MapFiles, RandomDamageIsEitherReadOrRefusedNeverACrash)
{
    // A file with every kind of record, then thousands of damaged copies.
    {
        // The list is stored under two keys, so the seed also contains a reference back to an
        // object already written, a record that damage can easily break.
        std::shared_ptr<CMapFile> map = GetMapFile(false, u"Seed"_s, true);
        DispatchRef<CXList> list(new CXList);
        list->AddTailString(u"x"_s);
        list->AddTailVariant(Variant(2.5));
        map->Add(u"list"_s, Variant(DispatchPtr(list)));
        map->Add(u"same"_s, Variant(DispatchPtr(list)));
        map->Add(u"text"_s, Variant(u"日本"_s));
        map->Add(u"int"_s, Variant(7));
    }
    FreeMapFileStore();
    const QByteArray seed = Read(u"Seed.map"_s);
    ASSERT_GT(seed.size(), 40);
    // A fixed start value gives the same damage in every run, so a failure can be repeated.
    QRandomGenerator random(1213);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = seed;
        // One to four changes per copy, each of which overwrites a byte, cuts the file off or
        // inserts a byte.
        const int changes = 1 + int(random.bounded(4));
        for (int c = 0; c < changes; ++c) {
            const int at = int(random.bounded(bytes.size()));
            switch (random.bounded(3)) {
            case 0:
                bytes[at] = char(random.bounded(256));
                break;
            case 1:
                bytes.truncate(at);
                break;
            default:
                bytes.insert(at, char(random.bounded(256)));
                break;
            }
            // A cut at position 0 leaves nothing. One byte is put back, so that the next change
            // has a position to choose and the file is not empty.
            if (bytes.isEmpty())
                bytes = seed.left(1);
        }
        QFile file(PathOf(u"Fuzzed.map"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        // Made directly and not through the store, which would hand out one shared object for the
        // name instead of reading each new copy.
        auto map = std::make_shared<CMapFile>();
        if (!map->OpenExisting(u"Fuzzed.map"_s))
            ++refused;
        // A damaged copy that could be read must not be saved over the file when the map goes away
        // at the end of the round.
        map->SetModified(false);
    }
    // Shows that the damage really reached the checks: had every copy been accepted, the loop
    // would have proved little.
    EXPECT_GT(refused, 0);
    EXPECT_EQ(Read(u"Fuzzed.map"_s).isEmpty(), false);
}

TEST_F(MapFiles, AHandMadeFileOfObjectsReadsAndWritesBackByteForByte)
{
    const QByteArray bytes = testsupport::ReadFile(ObjectsTestEnvironment::Fixture(u"Objects.map"_s));
    ASSERT_FALSE(bytes.isEmpty());
    Write(u"Objects.map"_s, bytes);
    {
        std::shared_ptr<CMapFile> map = GetMapFile(false, u"Objects"_s, false);
        ASSERT_TRUE(map) << environment.OutputText().toStdString();
        EXPECT_EQ(map->GetCount(), 5);
        const Variant list = map->Lookup(u"list"_s).value_or(Variant());
        // Two keys refer to one list, and loading must keep them one object.
        EXPECT_EQ(list.DispatchValue(), map->Lookup(u"same"_s).value_or(Variant()).DispatchValue());
        auto* items = VariantToInterface<CXList>(list);
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(items->GetCount(), 2);
        EXPECT_EQ(items->Item(1).DoubleValue(), 2.5);
        auto* pair = VariantToInterface<CXAssociation>(map->Lookup(u"assoc"_s).value_or(Variant()));
        ASSERT_NE(pair, nullptr);
        // The name n and the key k are compared together as "nk".
        EXPECT_EQ(pair->GetName() + pair->GetKey().StringValue(), u"nk"_s);
        auto* inner = VariantToInterface<CXMap>(map->Lookup(u"map"_s).value_or(Variant()));
        ASSERT_NE(inner, nullptr);
        EXPECT_TRUE(inner->Lookup(u"a"_s, Variant::Missing()).BoolValue());
        auto* array = VariantToInterface<CXArray>(map->Lookup(u"array"_s).value_or(Variant()));
        ASSERT_NE(array, nullptr);
        // A null inside an array stays a null and does not turn into an empty value.
        EXPECT_EQ(array->GetAt(0).Type(), VT_NULL);
        // Marks the map for saving. No Save is called here: leaving the block and freeing the
        // store writes the file.
        map->ForceUpdate();
    }
    FreeMapFileStore();
    EXPECT_EQ(Read(u"Objects.map"_s), bytes);
}

TEST_F(MapFiles, ReferencesThatGoRoundInACircleEndEmpty)
{
    std::shared_ptr<CMapFile> a = GetMapFile(false, u"CircleA"_s, true);
    std::shared_ptr<CMapFile> b = GetMapFile(false, u"CircleB"_s, true);
    // The text "$$CircleB:x" refers to the entry x of the map file CircleB. Together with the next
    // line, the two files refer to each other.
    a->Add(u"p"_s, Variant(u"$$CircleB:x"_s));
    b->Add(u"x"_s, Variant(u"$$CircleA:p"_s));
    DispatchRef<CXMap> map(new CXMap);
    map->Add(u"start"_s, Variant(u"$$CircleA:p"_s));
    // The way goes from start to CircleA:p, on to CircleB:x and back to CircleA:p. Resolve must
    // notice the circle and give an empty value instead of following it without end.
    EXPECT_TRUE(map->Resolve(u"start"_s, Variant::Missing()).IsEmpty());
    // Replaces the reference with plain text, which breaks the circle. The new entry then reaches
    // "end" in one step, so an ordinary reference still works after the circle.
    b->Add(u"x"_s, Variant(u"end"_s));
    map->Add(u"direct"_s, Variant(u"$$CircleB:x"_s));
    EXPECT_EQ(map->Resolve(u"direct"_s, Variant::Missing()).StringValue(), u"end"_s);
}
