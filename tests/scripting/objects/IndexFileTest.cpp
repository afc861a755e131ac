// `.index` property files: the value store's byte form checked against
// hand-made bytes, files written and read back through the script object,
// damaged and hostile files read up to the damage, and the script members
// from JScript and VBScript.

#include "scripting/objects/stores/IndexFile.h"

#include "ObjectsTestSupport.h"
#include "base/FolderLayout.h"
#include "scripting/objects/stores/IndexFileStore.h"
#include "scripting/objects/stores/IndexValues.h"
#include "scripting/objects/values/List.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;
using testsupport::Bytes;

namespace {

// Builds property files from literal bytes and checks that writer, reader and script object agree
// on them. The store tests stay in memory with CIndexWriter and CIndexReader. The fixture tests
// publish a temporary documents folder, put a file there and work on it through CXIndexFile. A
// changed file is saved when its last reference goes, so tests close a block before they read the
// file back. Numbers are stored with the low byte first, which this helper provides.
QByteArray UInt32Bytes(std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// An index file: header word, own path "p", the properties given as bytes.
QByteArray IndexFileBytes(std::uint32_t count, const QByteArray& properties, std::uint32_t header = 7)
{
    // Header, path and count take 4 + 2 + 4 bytes, so the properties begin at offset 10.
    // References hold offsets from the start of the file, and the hand-made ones below are worked
    // out from that.
    return UInt32Bytes(header) + Bytes({ 0x01, 'p' }) + UInt32Bytes(count) + properties;
}

// Points the program's documents folder at a temporary one for the length of a test, so that short
// names such as "t.index" are found there and the user's own files stay out of it.
class IndexFiles : public ::testing::Test {
protected:
    IndexFiles()
    {
        CFolderLayout layout = CFolderLayout::Current();
        m_previous = layout;
        layout.documents = m_documents.path();
        CFolderLayout::Publish(layout);
    }
    // Runs before the members are destroyed, so the old layout is back in force before the
    // temporary folder is deleted.
    ~IndexFiles() override { CFolderLayout::Publish(m_previous); }

    QString PathOf(const QString& name) const { return m_documents.filePath(name); }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. Opening has to
    // succeed for damaged bytes too, as the damage test comes through here.
    DispatchRef<CXIndexFile> Open(const QByteArray& bytes)
    {
        EXPECT_TRUE(testsupport::WriteFile(PathOf(u"t.index"_s), bytes));
        DispatchRef<CXIndexFile> file(new CXIndexFile);
        EXPECT_TRUE(file->File().OpenExisting(u"t.index"_s));
        return file;
    }

    ObjectsTestEnvironment m_environment;
    QTemporaryDir m_documents;
    CFolderLayout m_previous;
};

} // namespace

TEST(IndexValueStore, StoredStringLengths)
{
    const struct {
        qsizetype length;
        // A length takes 1, 3 or 7 bytes. 254 still fits in one byte; 255 does not, because 0xFF
        // there announces the longer form. The writer goes over to 7 bytes at 65534.
        qsizetype lengthBytes;
    } rows[] = { { 0, 1 }, { 254, 1 }, { 255, 3 }, { 65533, 3 }, { 65534, 7 } };
    for (const auto& row : rows) {
        CIndexWriter writer;
        const QString text(row.length, u'x');
        writer.StoredString(text);
        EXPECT_EQ(writer.Bytes().size(), row.lengthBytes + row.length) << row.length;
        CIndexReader reader(writer.Bytes());
        EXPECT_EQ(reader.StoredString(), text) << row.length;
    }
    // A middle length of 0xFFFE, which no writer makes, is still a length.
    const QByteArray middle = Bytes({ 0xFF, 0xFE, 0xFF }) + QByteArray(65534, 'y');
    CIndexReader reader(middle);
    EXPECT_EQ(reader.StoredString().value_or(QString()).size(), 65534);
    // A length past the bytes left is damage, not a short text.
    CIndexReader cut(Bytes({ 0x05, 'a', 'b' }));
    // The length says 5 but two bytes follow, so there is no value at all.
    EXPECT_FALSE(cut.StoredString());
}

// The list of the integer 1 and the text "a": the integer inline, the text
// behind a reference whose offsets frame it.
TEST(IndexValueStore, TheListExampleByteForByte)
{
    auto list = std::make_unique<CIndexSequenceNode>(IndexKind::List);
    list->Elements().push_back(std::make_unique<CIndexIntNode>(1));
    list->Elements().push_back(
        std::make_unique<CIndexReferenceNode>(std::make_unique<CIndexStringNode>(u"a"_s)));
    CIndexWriter writer;
    // One byte of filler puts the list at offset 1, which shows that reference offsets count from
    // the start of the stream and not from the list.
    writer.Byte(0xAA); // X = 1
    list->Write(writer);
    // Counting from the filler at 0: the list's kind is at 1, its count at 2 to 5, the integer at
    // 6 to 10 and the reference's kind at 11. Its two offsets fill 12 to 19, so the text starts at
    // 20 and, being three bytes long, ends before 23.
    const QByteArray expected = Bytes({ 0xAA, 0x05, 0x02, 0, 0, 0, 0x01, 0x01, 0, 0, 0, 0x07 })
        + UInt32Bytes(20) + UInt32Bytes(23) + Bytes({ 0x02, 0x01, 0x61 });
    EXPECT_EQ(writer.Bytes(), expected);

    CIndexReader reader(writer.Bytes());
    ASSERT_TRUE(reader.Seek(1));
    // Starts as true, so that the false checked below must have been set by the read.
    bool damaged = true;
    IndexNodePtr read = ReadIndexNode(reader, 0, damaged);
    ASSERT_TRUE(read);
    EXPECT_FALSE(damaged);
    auto& elements = static_cast<CIndexSequenceNode&>(*read).Elements();
    ASSERT_EQ(elements.size(), 2U);
    auto& reference = static_cast<CIndexReferenceNode&>(*elements[1]);
    // Reading the list does not follow the reference; the text is loaded when Resolve is called
    // with the bytes to read from.
    EXPECT_FALSE(reference.IsLoaded());
    // Holds a view and no copy, so the writer has to outlive it.
    struct Source final : CIndexSource {
        QByteArrayView bytes;
        QByteArrayView SourceBytes() const noexcept override { return bytes; }
    } source;
    source.bytes = writer.Bytes();
    CIndexNode* text = reference.Resolve(&source);
    ASSERT_TRUE(text);
    EXPECT_EQ(static_cast<CIndexStringNode*>(text)->Text(), u"a"_s);
}

TEST(IndexValueStore, WhatCanBeStored)
{
    EXPECT_TRUE(VariantToIndexNode(Variant(std::int32_t(3))));
    EXPECT_TRUE(VariantToIndexNode(Variant(u"t"_s)));
    // The type decides and not the value: the same 3 is stored as a 32-bit integer and refused as
    // a 16-bit one.
    EXPECT_FALSE(VariantToIndexNode(Variant::FromI2(3)));
    EXPECT_FALSE(VariantToIndexNode(Variant(0.5)));
    EXPECT_FALSE(VariantToIndexNode(Variant(true)));
    EXPECT_FALSE(VariantToIndexNode(Variant()));
}

TEST_F(IndexFiles, WrittenFilesReadBackAndKeepTheirHeaderWord)
{
    auto* list = new CXList;
    const DispatchPtr listObject(list);
    list->AddTailVariant(Variant(std::int32_t(1)));
    list->AddTailVariant(Variant(u"caf\u00e9"_s));
    list->AddTailVariant(Variant(true)); // not storable: left out
    // Longer than 65533 characters, so it goes through the 7-byte length form on disk.
    const QString longText(70000, u'z');
    {
        // The header word is unlike the default 7, so finding it again after the save proves that
        // it was carried over and not written anew.
        DispatchRef<CXIndexFile> file = Open(IndexFileBytes(0, {}, 0x12345678));
        EXPECT_FALSE(file->File().IsModified());
        EXPECT_TRUE(file->WriteProperty(u"list"_s, Variant(listObject)));
        EXPECT_TRUE(file->WriteProperty(u"long"_s, Variant(longText)));
        // "long" and "Long" are two properties, as the count of 3 below confirms.
        EXPECT_TRUE(file->WriteProperty(u"Long"_s, Variant(std::int32_t(-5))));
    } // the last release saves
    const QByteArray saved = testsupport::ReadFile(PathOf(u"t.index"_s));
    EXPECT_EQ(saved.left(4), UInt32Bytes(0x12345678));
    EXPECT_TRUE(m_environment.OutputText().contains(u"Save completed"_s));

    DispatchRef<CXIndexFile> again(new CXIndexFile);
    // Opened by its full path this time, where Open used the short name.
    ASSERT_TRUE(again->File().OpenExisting(PathOf(u"t.index"_s)));
    EXPECT_EQ(again->GetCount(), 3);
    const Variant read = again->ReadProperty(u"list"_s, Variant());
    auto* readList = static_cast<CXList*>(read.DispatchValue());
    ASSERT_TRUE(readList);
    const std::vector<Variant> values = readList->Values();
    // Two of the three elements are left, still in order; the one that could not be stored did not
    // stop the others.
    ASSERT_EQ(values.size(), 2U);
    EXPECT_EQ(values[0].IntValue(), 1);
    EXPECT_EQ(values[1].StringValue(), u"caf\u00e9"_s);
    EXPECT_EQ(again->ReadProperty(u"long"_s, Variant()).StringValue(), longText);
    EXPECT_EQ(again->ReadProperty(u"Long"_s, Variant()).IntValue(), -5);
}

// Each file holds a good property "a" = 1 first, then damage; the object
// keeps "a" and reads nothing past the damage.
TEST_F(IndexFiles, DamagedFilesKeepWhatCameBeforeTheDamage)
{
    // Name length, name, kind and the integer 1: seven bytes, at offsets 10 to 16 of the file.
    const QByteArray good = Bytes({ 0x01, 'a', 0x01, 0x01, 0, 0, 0 });
    // Each 0x03 opens another value inside the one before. The reader has to give up at some depth
    // of its own, as plain recursion this deep could use up the stack.
    QByteArray deepPairs = Bytes({ 0x01, 'd' });
    for (int i = 0; i < 100'000; ++i)
        deepPairs += char(0x03);
    // A list whose one element is a reference to a reference that points
    // back at itself.
    const QByteArray selfReference = Bytes({ 0x01, 'r', 0x05, 0x01, 0, 0, 0, 0x07 }) + UInt32Bytes(26)
        + UInt32Bytes(35) + Bytes({ 0x07 }) + UInt32Bytes(26) + UInt32Bytes(35);
    // In the reference row the offsets are at 20 to 27, so the start, 28, is exactly the end of
    // the file and 999 lies far beyond it. In the last row the count alone is wrong and must not
    // be taken as a size to rely on.
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        { "cut in a property name", IndexFileBytes(2, good + Bytes({ 0x05, 'b' })) },
        { "a count past the end",
            IndexFileBytes(2, good + Bytes({ 0x01, 'b', 0x05 }) + UInt32Bytes(1'000'000)) },
        { "an unknown kind", IndexFileBytes(2, good + Bytes({ 0x01, 'b', 0x09, 0, 0 })) },
        { "a reference past the end",
            IndexFileBytes(2, good + Bytes({ 0x01, 'b', 0x07 }) + UInt32Bytes(28) + UInt32Bytes(999)) },
        { "nesting without end", IndexFileBytes(2, good + deepPairs) },
        { "more properties than bytes", IndexFileBytes(1'000'000, good) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchRef<CXIndexFile> file = Open(row.bytes);
        EXPECT_EQ(file->ReadProperty(u"a"_s, Variant()).IntValue(), 1);
        EXPECT_TRUE(file->ReadProperty(u"b"_s, Variant()).IsEmpty());
    }
    // The element that refers to itself never loads: it reads as empty.
    DispatchRef<CXIndexFile> file = Open(IndexFileBytes(1, selfReference));
    const Variant list = file->ReadProperty(u"r"_s, Variant());
    auto* read = static_cast<CXList*>(list.DispatchValue());
    ASSERT_TRUE(read);
    // The list itself survives with its one element; just the value behind the reference is
    // missing.
    ASSERT_EQ(read->GetCount(), 1);
    EXPECT_TRUE(read->Values()[0].IsEmpty());
}

TEST_F(IndexFiles, ANewFileHoldsItsPathAndNoProperties)
{
    {
        DispatchRef<CXIndexFile> file(new CXIndexFile);
        // The folder "sub" is not there beforehand, so creating the file has to make it as well.
        EXPECT_TRUE(file->File().CreateNew(u"sub/new.index"_s));
        EXPECT_FALSE(file->File().CreateNew(u"sub/new.index"_s)); // exists now
    }
    const QString path = PathOf(u"sub/new.index"_s);
    CIndexReader reader(testsupport::ReadFile(path));
    // Checks that a header word is there, not which one.
    EXPECT_TRUE(reader.UInt32());
    EXPECT_EQ(reader.StoredString(), path);
    EXPECT_EQ(reader.UInt32(), 0U);
    // Nothing may follow the count of zero.
    EXPECT_EQ(reader.Position(), reader.Size());
}

TEST_F(IndexFiles, WithoutADocumentsFolderAShortNameIsRefusedNotMadeInTheCurrentFolder)
{
    QTemporaryDir current;
    const QString previousCurrent = QDir::currentPath();
    // With an empty temporary folder as the current one, a file made there by mistake is found and
    // does no harm elsewhere.
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    CFolderLayout layout = CFolderLayout::Current();
    layout.documents.clear();
    // Publishes a layout with no documents folder; the fixture's destructor puts the first layout
    // back.
    CFolderLayout::Publish(layout);
    DispatchRef<CXIndexFile> file(new CXIndexFile);
    EXPECT_FALSE(file->File().CreateNew(u"stray.index"_s));
    EXPECT_FALSE(file->File().OpenExisting(u"other.index"_s));
    EXPECT_FALSE(QFileInfo::exists(current.filePath(u"stray.index"_s)));
    // Done before the temporary folder is deleted at the end of the test, so the process is not
    // left in a folder that is gone.
    QDir::setCurrent(previousCurrent);
}

TEST_F(IndexFiles, ASaveOnAFullDiskSaysSoAndLeavesTheFileWhole)
{
    testsupport::SmallDisk disk;
    // The small disk cannot be mounted everywhere, and without it there is nothing to fill up.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    const QString path = disk.FilePath(u"full.index"_s);
    const QByteArray bytes = IndexFileBytes(0, {});
    ASSERT_TRUE(testsupport::WriteFile(path, bytes));
    DispatchRef<CXIndexFile> file(new CXIndexFile);
    ASSERT_TRUE(file->File().OpenExisting(path));
    file->WriteProperty(u"x"_s, Variant(QString(1000, u'x')));
    // Filled after the file was opened and changed, so that saving is the first step that runs out
    // of space.
    disk.Fill();
    EXPECT_FALSE(file->File().Save());
    EXPECT_TRUE(file->File().IsModified()) << "a failed save is tried again at the last release";
    // The old bytes must still be there in full, so a save may not cut the file short before the
    // new bytes are written.
    EXPECT_EQ(testsupport::ReadFile(path), bytes);
    EXPECT_TRUE(m_environment.OutputText().contains(u"was not saved"_s));
    disk.Empty();
    // The change was kept in memory through the failure, so the same call succeeds once there is
    // room.
    EXPECT_TRUE(file->File().Save());
}

TEST_F(IndexFiles, ScriptMembersFromJScriptAndVBScript)
{
    for (const QString& script : { u"IndexFiles"_s, u"IndexFilesVb"_s }) {
        SCOPED_TRACE(script.toStdString());
        // Both scripts start without a file. The store is freed before the file is removed,
        // because a release that saves could otherwise bring it back.
        FreeIndexFileStore();
        QFile::remove(PathOf(u"Notes.index"_s));
        auto site = RunScript(ObjectsTestEnvironment::Fixture(script + u".script"_s));
        EXPECT_EQ(TakeLog(),
            QString::fromUtf8(
                testsupport::ReadFile(ObjectsTestEnvironment::Fixture(script + u".expected"_s))));
    }
    // Lets go of files the script left in the store while their folder still exists.
    FreeIndexFileStore();
}
