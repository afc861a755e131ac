// The help index build: the master words of several index files, the files
// that take part, the stored master index and when it is reused, subsets,
// and the help paths kept for each index.

#include "HelpIndexFixture.h"
#include "base/ValueTable.h"
#include "help/HelpIndexBuild.h"
#include "stores/IndexFile.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The tests lay out index files, build, and compare words, titles or views. An entry word holds
// the file's place in title order, from 1, in its top eight bits, and the keyword's place in that
// file, from 0, below them: 0x02000001 is the second keyword of file 2.
class HelpIndexBuild : public ::testing::Test, public HelpIndexFixture {
protected:
    CHelpIndex Build() { return BuildHelpIndex({ DocumentsFolder(), MasterIndexFile() }); }

    static QStringList Titles(const CHelpIndex& index)
    {
        QStringList titles;
        // Files count from 1, as do the places of the view below; 0 stands for no single file in
        // SelectSubset.
        for (std::int32_t file = 1; file <= index.FileCount(); ++file)
            titles.append(index.Entry(file).File().title);
        return titles;
    }

    // The keywords of the view, each as "keyword@file".
    static QStringList ViewKeywords(const CHelpIndex& index)
    {
        QStringList keywords;
        for (std::int32_t place = 1; place <= index.ViewCount(); ++place) {
            QString keyword;
            bool inSubset = false;
            EXPECT_TRUE(index.DecodeEntry(index.ViewEntry(place), keyword, inSubset));
            keywords.append(keyword + u'@' + QString::number(index.ViewEntry(place) >> 24));
        }
        return keywords;
    }

    // Reads the stored master index as little-endian 32-bit words, whatever the machine's own byte
    // order. A rest of fewer than four bytes is left out.
    std::vector<std::uint32_t> StoredWords() const
    {
        const QByteArray bytes = testsupport::ReadFile(MasterIndexFile());
        std::vector<std::uint32_t> words;
        for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
            words.push_back(qFromLittleEndian<std::uint32_t>(bytes.constData() + at));
        return words;
    }

    void SetTime(const QString& path, const QDateTime& time)
    {
        QFile file(path);
        // setFileTime needs an open file, and ReadWrite opens it without cutting its content.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
};

TEST_F(HelpIndexBuild, MergesTheKeywordsOfEveryFileInOrder)
{
    WriteIndex(u"A.index"_s, u"A"_s, { u"a"_s, u"c"_s });
    WriteIndex(u"B.index"_s, u"B"_s, { u"b"_s });
    const CHelpIndex index = Build();
    // The header word comes first, then "a" of file 1, "b" of file 2 and "c" of file 1, and a zero
    // word closes the list.
    const std::vector<std::uint32_t> expected { 0xFFFF0001, 0x01000000, 0x02000000, 0x01000001, 0 };
    EXPECT_EQ(index.MasterWords(), expected);
    EXPECT_EQ(index.EntryCount(), 3);
    EXPECT_EQ(StoredWords(), expected);
    // Five words of four bytes each.
    EXPECT_EQ(QFileInfo(MasterIndexFile()).size(), 20);
}

TEST_F(HelpIndexBuild, FilesStandInTitleOrderCaseAside)
{
    // The file name that sorts first has the title that sorts last, so "beta" becoming file 2
    // shows that titles decide. "APPLE" and "apple" are equal with case aside, and the entry of
    // file 1 goes first.
    WriteIndex(u"1.index"_s, u"beta"_s, { u"apple"_s, u"Zebra"_s });
    WriteIndex(u"2.index"_s, u"Alpha"_s, { u"APPLE"_s, u"mango"_s });
    const CHelpIndex index = Build();
    EXPECT_EQ(Titles(index), (QStringList { u"Alpha"_s, u"beta"_s }));
    EXPECT_EQ(ViewKeywords(index), (QStringList { u"APPLE@1"_s, u"apple@2"_s, u"mango@1"_s, u"Zebra@2"_s }));
    EXPECT_EQ(index.LowerBound(u"MANGO"_s), 3);
    // Past all four entries the answer is one more than the last place.
    EXPECT_EQ(index.LowerBound(u"zz"_s), 5);
}

TEST_F(HelpIndexBuild, WhichFilesTakePart)
{
    // Names ending in "_sp" or "_jp" and names with a leading dot stay out, but "_SP" takes part,
    // so the suffix is matched with its case. The broken file gets an active flag although it
    // gives no entries.
    WriteIndex(u"Help.index"_s, u"Help"_s, { u"one"_s });
    WriteIndex(u"Help_sp.index"_s, u"Spanish"_s, { u"uno"_s });
    WriteIndex(u"Help_jp.index"_s, u"Japanese"_s, { u"ichi"_s });
    WriteIndex(u"Help_SP.index"_s, u"Upper"_s, { u"two"_s });
    WriteIndex(u".Hidden.index"_s, u"Hidden"_s, { u"three"_s });
    testsupport::WriteFile(DocumentsFolder() + u"/Broken.index"_s, "not an index");
    const CHelpIndex first = Build();
    EXPECT_EQ(Titles(first), (QStringList { u"Help"_s, u"Upper"_s }));
    EXPECT_EQ(ActiveFlags(), (QStringList { u"Broken.index=1"_s, u"Help.index=1"_s, u"Help_SP.index=1"_s }));
    EXPECT_TRUE(
        OutputText().contains(u"Index file: "_s + DocumentsFolder() + u"/Broken.index not valid.\r\n"_s));

    // Switched off in the map: left out at the next build; a deleted file's name leaves the map.
    GetMapFile(false, u"ActiveHelpIndexes.map"_s, false)->SetBool(u"Help_SP.index"_s, false);
    QFile::remove(DocumentsFolder() + u"/Broken.index"_s);
    const CHelpIndex second = Build();
    EXPECT_EQ(Titles(second), (QStringList { u"Help"_s }));
    // A file that is switched off keeps its name in the map with 0, so the choice lasts over later
    // builds.
    EXPECT_EQ(ActiveFlags(), (QStringList { u"Help.index=1"_s, u"Help_SP.index=0"_s }));
}

TEST_F(HelpIndexBuild, AFileWithoutKeywordsTakesPartWithoutEntries)
{
    // A has no "SortedKeywords" at all but still takes place 1, so the only keyword belongs to
    // file 2.
    WriteIndex(u"A.index"_s, u"A"_s, nullptr);
    WriteIndex(u"B.index"_s, u"B"_s, { u"b"_s });
    const CHelpIndex index = Build();
    EXPECT_EQ(Titles(index), (QStringList { u"A"_s, u"B"_s }));
    EXPECT_EQ(ViewKeywords(index), (QStringList { u"b@2"_s }));
}

TEST_F(HelpIndexBuild, NoIndexFilesGiveAnEmptyIndex)
{
    const CHelpIndex index = Build();
    // Only the header and the closing zero are left, and the lower bound in an empty view is place
    // 1.
    EXPECT_EQ(index.MasterWords(), (std::vector<std::uint32_t> { 0xFFFF0001, 0 }));
    EXPECT_EQ(index.LowerBound(u"x"_s), 1);
}

TEST_F(HelpIndexBuild, AStoredIndexIsReusedOnlyWhileItFits)
{
    WriteIndex(u"A.index"_s, u"A"_s, { u"a"_s, u"c"_s });
    WriteIndex(u"B.index"_s, u"B"_s, { u"b"_s });
    Build();
    const QDateTime stored = QFileInfo(MasterIndexFile()).lastModified();
    // The index files and the stored index are written almost together, so their times are set a
    // clear minute apart to make the comparison certain.
    const QDateTime older = stored.addSecs(-60);
    SetTime(DocumentsFolder() + u"/A.index"_s, older);
    SetTime(DocumentsFolder() + u"/B.index"_s, older);

    // A stored index of the right length is taken as it stands.
    const std::vector<std::uint32_t> marked { 0xFFFF0001, 0x02000000, 0x01000000, 0x01000001, 0 };
    // This puts "b" before "a", an order that no merge would give. Getting these words back proves
    // that the stored file was read.
    QByteArray bytes;
    for (const std::uint32_t word : marked) {
        char le[4];
        qToLittleEndian(word, le);
        bytes.append(le, 4);
    }
    ASSERT_TRUE(testsupport::WriteFile(MasterIndexFile(), bytes));
    // Writing the file gave it a new time, so the old one is put back.
    SetTime(MasterIndexFile(), stored);
    EXPECT_EQ(Build().MasterWords(), marked);

    // One file newer than the stored index: merged again, though its keyword count stayed.
    SetTime(DocumentsFolder() + u"/B.index"_s, stored.addSecs(60));
    EXPECT_NE(Build().MasterWords(), marked);

    // A keyword more changes the length: merged again whatever the times say.
    ASSERT_TRUE(testsupport::WriteFile(MasterIndexFile(), bytes));
    // Four entries need six words, and the stored file has five. The times set below speak for
    // reuse, so only the length can cause the merge.
    WriteIndex(u"B.index"_s, u"B"_s, { u"b"_s, u"d"_s });
    SetTime(DocumentsFolder() + u"/B.index"_s, older);
    SetTime(MasterIndexFile(), stored);
    EXPECT_EQ(Build().EntryCount(), 4);

    // A damaged stored index (wrong header) is not taken either.
    bytes[0] = 0;
    // The added word brings the file to the six words that four entries need, so only the header,
    // now 0xFFFF0000, can rule it out.
    bytes.append(QByteArray(4, 0));
    ASSERT_TRUE(testsupport::WriteFile(MasterIndexFile(), bytes));
    SetTime(MasterIndexFile(), stored);
    EXPECT_EQ(ViewKeywords(Build()), (QStringList { u"a@1"_s, u"b@2"_s, u"c@1"_s, u"d@2"_s }));
}

// The entry words name files by their place in title order: when a file
// leaves the set (deleted, switched off, or replaced by one with an older
// time) the stored index names other files though the keyword count fits,
// so it is not taken.
TEST_F(HelpIndexBuild, AStoredIndexIsReusedOnlyForTheSameFilesInTheSameOrder)
{
    // Builds with an empty A and a B holding "x", applies one change to the files or flags, and
    // builds again. B moves from place 2 to place 1 while the number of entries stays 1, so a
    // reused index would still hold 0x02000000 and name the wrong file.
    const auto setAside = [&](const std::function<void()>& change) {
        for (const QString& name : { u"A.index"_s, u"B.index"_s, u"C.index"_s })
            QFile::remove(DocumentsFolder() + u'/' + name);
        QFile::remove(MasterIndexFile());
        // The map lasts from case to case, and the one that switches A off would otherwise keep it
        // out of the next.
        GetMapFile(false, u"ActiveHelpIndexes.map"_s, true)->SetBool(u"A.index"_s, true);
        WriteIndex(u"A.index"_s, u"A"_s, nullptr);
        WriteIndex(u"B.index"_s, u"B"_s, { u"x"_s });
        // Ten minutes back makes both files older than the index stored by the next build, so
        // their times give no cause to merge.
        const QDateTime older = QDateTime::currentDateTime().addSecs(-600);
        SetTime(DocumentsFolder() + u"/A.index"_s, older);
        SetTime(DocumentsFolder() + u"/B.index"_s, older);
        ASSERT_EQ(Build().MasterWords(), (std::vector<std::uint32_t> { 0xFFFF0001, 0x02000000, 0 }));
        change();
        const CHelpIndex index = Build();
        // Word 0 is the header, so word 1 is the entry for "x"; its top byte must be B's present
        // place in title order.
        EXPECT_EQ(Titles(index).indexOf(u"B"_s) + 1, std::int32_t(index.MasterWords()[1] >> 24));
        EXPECT_EQ(ViewKeywords(index),
            QStringList { u"x@"_s + QString::number(Titles(index).indexOf(u"B"_s) + 1) });
    };
    {
        SCOPED_TRACE("deleted");
        setAside([&] { QFile::remove(DocumentsFolder() + u"/A.index"_s); });
    }
    {
        SCOPED_TRACE("switched off");
        setAside([&] { GetMapFile(false, u"ActiveHelpIndexes.map"_s, false)->SetBool(u"A.index"_s, false); });
    }
    {
        SCOPED_TRACE("replaced by an older file");
        setAside([&] {
            QFile::remove(DocumentsFolder() + u"/A.index"_s);
            // C sorts after B, so the number of files stays two while B moves up to place 1.
            WriteIndex(u"C.index"_s, u"C"_s, nullptr);
            // Set back as well, or the new file's time alone would cause a merge and the change of
            // order would go untested.
            SetTime(DocumentsFolder() + u"/C.index"_s, QDateTime::currentDateTime().addSecs(-600));
        });
    }
}

TEST_F(HelpIndexBuild, AKeywordThatIsNoTextEndsItsFilesEntries)
{
    // WriteIndex takes only texts as keywords, so the mixed array goes in as a further property,
    // with a null list to keep the property from being written twice. The number 5 ends A's
    // entries, and "z" after it is not reached, while B is merged as usual.
    WriteIndex(u"A.index"_s, u"A"_s, nullptr,
        { { u"SortedKeywords"_s, ArrayOf({ Variant(u"a"_s), Variant(std::int32_t(5)), Variant(u"z"_s) }) } });
    WriteIndex(u"B.index"_s, u"B"_s, { u"b"_s });
    const CHelpIndex index = Build();
    EXPECT_EQ(ViewKeywords(index), (QStringList { u"a@1"_s, u"b@2"_s }));
}

TEST_F(HelpIndexBuild, SubsetViewsHoldOneFilesEntriesInMasterOrder)
{
    WriteIndex(u"A.index"_s, u"A"_s, { u"a"_s, u"c"_s });
    WriteIndex(u"B.index"_s, u"B"_s, { u"b"_s, u"d"_s });
    CHelpIndex index = Build();
    // The result tells whether the view changed: choosing 2 again gives false, and so does 3, as
    // there are only two files. The view of file 2 stays in both cases.
    EXPECT_TRUE(index.SelectSubset(2));
    EXPECT_FALSE(index.SelectSubset(2));
    EXPECT_FALSE(index.SelectSubset(3));
    EXPECT_EQ(ViewKeywords(index), (QStringList { u"b@2"_s, u"d@2"_s }));
    EXPECT_FALSE(index.IsEntryInSubset(CHelpIndex::MakeWord(1, 0)));
    EXPECT_TRUE(index.IsEntryInSubset(CHelpIndex::MakeWord(2, 1)));
    // Places count within the subset: "b" is 1 and "d" is 2, so "c" would go in at 2.
    EXPECT_EQ(index.LowerBound(u"c"_s), 2);
    // Subset 0 brings back the entries of every file.
    EXPECT_TRUE(index.SelectSubset(0));
    EXPECT_EQ(ViewKeywords(index), (QStringList { u"a@1"_s, u"b@2"_s, u"c@1"_s, u"d@2"_s }));
    // Neither the header word nor a word naming a third file counts as an entry.
    EXPECT_FALSE(index.IsEntry(0xFFFF0001));
    EXPECT_FALSE(index.IsEntry(CHelpIndex::MakeWord(3, 0)));
}

TEST_F(HelpIndexBuild, HelpPathsKeepWhatIsThereAndForgetWhatIsGone)
{
    // Each title stands for one case. Alpha is new and gets its URL, Beta has no URL and gets
    // "undefined", Gamma keeps the "/mine" already in the map over its own URL, and "Old" has no
    // index and is dropped.
    WriteIndex(u"A.index"_s, u"Alpha"_s, { u"a"_s }, { { u"URL"_s, Variant(u"/usr/share/doc/alpha/"_s) } });
    WriteIndex(u"B.index"_s, u"Beta"_s, { u"b"_s });
    WriteIndex(u"C.index"_s, u"Gamma"_s, { u"c"_s }, { { u"URL"_s, Variant(u"/gamma"_s) } });
    // The update works on this same shared map, so its changes show through this pointer without
    // fetching the map again.
    const std::shared_ptr<CMapFile> paths = GetMapFile(false, u"HelpPaths.map"_s, true);
    paths->Add(u"Gamma"_s, Variant(u"/mine"_s));
    paths->Add(u"Old"_s, Variant(u"/old"_s));
    UpdateHelpPaths(Build());
    EXPECT_EQ(paths->Lookup(u"Alpha"_s).value_or(Variant()).StringValue(), u"/usr/share/doc/alpha/"_s);
    EXPECT_EQ(paths->Lookup(u"Beta"_s).value_or(Variant()).StringValue(), u"undefined"_s);
    EXPECT_EQ(paths->Lookup(u"Gamma"_s).value_or(Variant()).StringValue(), u"/mine"_s);
    EXPECT_FALSE(paths->Table().Contains(u"Old"_s));
}

// A fresh data folder has no help-paths file yet: the first build makes it,
// so that targets lead to the pages under each index's URL and not to bare
// file names that resolve nowhere.
TEST_F(HelpIndexBuild, TheFirstBuildRecordsTheHelpPaths)
{
    WriteIndex(u"A.index"_s, u"Alpha"_s, { u"a"_s }, { { u"URL"_s, Variant(u"/usr/share/doc/alpha/"_s) } });
    // Asking without creating shows that the folder really starts without the file; the same call
    // after the build must find it.
    ASSERT_FALSE(GetMapFile(false, u"HelpPaths.map"_s, false));
    UpdateHelpPaths(Build());
    const std::shared_ptr<CMapFile> paths = GetMapFile(false, u"HelpPaths.map"_s, false);
    ASSERT_TRUE(paths);
    EXPECT_EQ(paths->Lookup(u"Alpha"_s).value_or(Variant()).StringValue(), u"/usr/share/doc/alpha/"_s);
}

} // namespace
