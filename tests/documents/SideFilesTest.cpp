/*
 * Checks that what belongs to a document but is not part of its text, namely markers, properties
 * and the fold shape, is kept in side files and found again through the static CSideFileIndex.
 * Most tests write a document, open it, change it, close it and open it again, some with a restart
 * between. The index is shared by the whole process, so a document is closed before Restart, and a
 * test that supplies its own index file drops the loaded index first.
 */
#include "documents/SideFiles.h"

#include "documents/DocumentTestSupport.h"
#include "documents/SourceDoc.h"
#include "platform/Archive.h"
#include "text/LineFoldStream.h"
#include "text/LineMarker.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

class SideFilesTest : public DocumentTest {
protected:
    // The program ends and starts again: the index goes to disk and comes back.
    void Restart()
    {
        // Save also takes the index out of memory, which the next line confirms. What Load then
        // builds can come only from the disk.
        ASSERT_TRUE(CSideFileIndex::Save());
        EXPECT_FALSE(CSideFileIndex::Exists());
        CSideFileIndex::Load(m_layout.Layout().data);
    }
    static bool Bookmark(CSourceDoc& document, const QString& name, int line)
    {
        // AddLineMarker takes the pointer as a named variable, so a temporary would not do here.
        auto marker = std::make_unique<CLineMarker>(name, line, -1);
        return document.TextModel().AddLineMarker(marker);
    }
};

TEST_F(SideFilesTest, BookmarksAndPropertiesSurviveARestart)
{
    const QString path = Write(u"keep.txt"_s, "a\nb\nc\nd\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(Bookmark(*document, u"here"_s, 2));
    document->SetProperty(u"owner"_s, platform::Variant(u"me"_s));
    document->SetProperty(u"count"_s, platform::Variant(std::int32_t(7)));
    ASSERT_TRUE(document->Save(SaveKind::User));
    document->OnCloseDocument();
    Restart();

    CSourceDoc* again = Open(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->TextModel().GetMarkerLine(u"here"_s), 2);
    ASSERT_TRUE(again->GetProperty(u"owner"_s));
    EXPECT_EQ(again->GetProperty(u"owner"_s)->StringValue(), u"me"_s);
    // The type has to survive as well as the value: a 32-bit 7 must not come back as the string
    // "7".
    EXPECT_EQ(again->GetProperty(u"count"_s)->Type(), platform::VT_I4);
    EXPECT_FALSE(again->IsModified());

    // The last bookmark and property removed: the side files keep only their frame.
    again->TextModel().RemoveLineMarker(u"here"_s, false);
    again->RemoveProperty(u"owner"_s);
    again->RemoveProperty(u"count"_s);
    ASSERT_TRUE(again->Save(SaveKind::User));
    // With false the call only looks a name up and yields nothing when there is no entry; with
    // true it hands out a new name. The dereference therefore also relies on the entry outliving
    // the last bookmark. The file is then 4 + 2 + 16 = 22 bytes long.
    const QString marks = *CSideFileIndex::GetSideFileName(again->GetPathName(), false, u".marks"_s);
    EXPECT_EQ(Read(marks).size(), 4 + 2 + 16) << "version, terminator record";
}

TEST_F(SideFilesTest, AnEmptyFileKeepsItsSideFilesToo)
{
    const QString path = Write(u"empty.txt"_s, "");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(Bookmark(*document, u"top"_s, 0));
    document->SetProperty(u"owner"_s, platform::Variant(u"me"_s));
    ASSERT_TRUE(document->Save(SaveKind::User));
    // The model holds one line even for an empty file, but saving must not turn that line into a
    // line break.
    EXPECT_EQ(Read(path), "");
    document->OnCloseDocument();
    Restart();

    CSourceDoc* again = Open(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->TextModel().GetMarkerLine(u"top"_s), 0);
    ASSERT_TRUE(again->GetProperty(u"owner"_s));
    // A later save writes them back rather than emptying them.
    again->SetModifiedFlag(true);
    ASSERT_TRUE(again->Save(SaveKind::User));
    again->OnCloseDocument();
    // No restart this time: the third opening reads what the second document's save wrote, through
    // the index still in memory.
    CSourceDoc* third = Open(path);
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->GetProperty(u"owner"_s));
    EXPECT_EQ(third->TextModel().GetMarkerLine(u"top"_s), 0);
}

TEST_F(SideFilesTest, TheFoldShapeLivesInTheLinesFileWhileThereAreFolds)
{
    const QString path = Write(u"folded.txt"_s, "a\nb\nc\nd\n");
    CLineFoldStream shape;
    for (const auto& [expanded, step] : { std::pair { 0, 0 }, { 1, 1 }, { 1, 0 }, { 1, -1 } })
        shape.Append(expanded, step);
    const QString lines
        = *CSideFileIndex::GetSideFileName(QFileInfo(path).absoluteFilePath(), true, u".lines"_s);
    testsupport::WriteFile(lines, shape.ToBlob());
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->TextModel().HasFolds());
    EXPECT_EQ(document->TextModel().LineIndex().LastRow(), 1) << "the folded line hides two lines";
    document->OnCloseDocument();
    EXPECT_TRUE(QFileInfo::exists(lines));

    document = Open(path);
    ASSERT_TRUE(document->TextModel().HasFolds());
    // Nothing is saved between this and the close, so closing alone has to remove both the file
    // and its index entry.
    document->TextModel().LineIndex().RemoveFolding();
    document->OnCloseDocument();
    EXPECT_FALSE(QFileInfo::exists(lines));
    EXPECT_FALSE(CSideFileIndex::GetSideFileName(QFileInfo(path).absoluteFilePath(), false, u".lines"_s));

    // A shape for another number of lines is dropped: the text loads flat.
    testsupport::WriteFile(
        *CSideFileIndex::GetSideFileName(QFileInfo(path).absoluteFilePath(), true, u".lines"_s),
        shape.ToBlob());
    // The text now has two lines while the stored shape still describes four.
    Write(u"folded.txt"_s, "a\nb\n");
    document = Open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->TextModel().HasFolds());
    EXPECT_FALSE(document->TextModel().LineIndex().Check().has_value());
}

TEST_F(SideFilesTest, ADamagedSideFileIsReportedAndIgnored)
{
    const QString path = Write(u"damaged.txt"_s, "a\nb\nc\n");
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString marks = *CSideFileIndex::GetSideFileName(absolute, true, u".marks"_s);
    const QString prop = *CSideFileIndex::GetSideFileName(absolute, true, u".prop"_s);
    // A fixed seed gives the same 300 bytes on each run, so a failure can be repeated.
    QRandomGenerator random(12);
    const QByteArray damage[] = {
        testsupport::Bytes({ 1, 0, 0, 0, 5, 'a' }), // a name longer than the file
        testsupport::Bytes({ 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F }), // a 2 GB string
        testsupport::RandomBytes(random, 300),
        QByteArray(3, 'x'),
    };
    for (const QByteArray& bytes : damage) {
        testsupport::WriteFile(marks, bytes);
        testsupport::WriteFile(prop, bytes);
        // Forgotten for each damage, or the message of the round before would satisfy the check
        // below.
        m_frame.ForgetOutput();
        CSourceDoc* document = Open(path);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->TextModel().LineCount(), 3);
        EXPECT_TRUE(m_frame.Output().contains(u"is damaged and was ignored"_s))
            << bytes.toHex().left(40).data();
        document->OnCloseDocument();
    }
    // A newer version is not damage: it is read as no markers.
    testsupport::WriteFile(marks, testsupport::Bytes({ 2, 0, 0, 0, 1, 'x' }));
    m_frame.ForgetOutput();
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->TextModel().PersistentMarkers().empty());
}

TEST_F(SideFilesTest, ADamagedIndexKeepsWhatCameBeforeTheDamage)
{
    QByteArray bytes;
    {
        // An index is a count followed by pairs of strings, the document's path with the side
        // file's extension and then the side file. This one promises three pairs and holds one
        // whole pair; the bytes added after it announce nine characters and supply one.
        platform::Archive archive(platform::ArchiveMode::Store, &bytes);
        archive.WriteCount(3);
        archive.WriteString(u"/nowhere/a.txt.marks"_s);
        archive.WriteString(CSideFileIndex::SideFolder() + u"/a1.marks"_s);
    }
    bytes += testsupport::Bytes({ 9, 'x' });
    CSideFileIndex::Drop();
    testsupport::WriteFile(m_layout.Layout().data + u"/AuxInfo.bin"_s, bytes);
    // Load reports the failure by its result, yet an index is in place afterwards, so the program
    // can go on with it.
    EXPECT_FALSE(CSideFileIndex::Load(m_layout.Layout().data));
    EXPECT_TRUE(m_frame.Output().contains(u"is damaged"_s));
    EXPECT_TRUE(CSideFileIndex::Exists());
}

TEST_F(SideFilesTest, AnIndexEntryOutsideTheSideFolderIsDropped)
{
    const QString victim = Write(u"victim.txt"_s, "do not touch");
    const QString document = Write(u"doc.txt"_s, "x\n");
    QByteArray bytes;
    {
        platform::Archive archive(platform::ArchiveMode::Store, &bytes);
        archive.WriteCount(1);
        archive.WriteString(QFileInfo(document).absoluteFilePath() + u".marks"_s);
        archive.WriteString(victim);
    }
    CSideFileIndex::Drop();
    testsupport::WriteFile(m_layout.Layout().data + u"/AuxInfo.bin"_s, bytes);
    CSideFileIndex::Load(m_layout.Layout().data);
    EXPECT_TRUE(CSideFileIndex::Entries().isEmpty());
    // Opening reads a document's side files and closing may rewrite or remove them. Had the entry
    // survived the load, this pair of calls could have changed the victim.
    CSourceDoc* opened = Open(document);
    ASSERT_NE(opened, nullptr);
    opened->OnCloseDocument();
    EXPECT_EQ(Read(victim), "do not touch");
}

TEST_F(SideFilesTest, SideFileNamesComeFromTheLastComponent)
{
    const QString first = *CSideFileIndex::GetSideFileName(u"/one/a.html"_s, true, u".marks"_s);
    // The first name now exists on disk while the second is only handed out. The third must avoid
    // both, so it becomes a3.
    testsupport::WriteFile(first, "");
    const QString second = *CSideFileIndex::GetSideFileName(u"/two/a.html"_s, true, u".marks"_s);
    const QString third = *CSideFileIndex::GetSideFileName(u"/three/a.html"_s, true, u".marks"_s);
    EXPECT_EQ(QFileInfo(first).fileName(), u"a1.marks"_s);
    EXPECT_EQ(QFileInfo(second).fileName(), u"a2.marks"_s);
    EXPECT_EQ(QFileInfo(third).fileName(), u"a3.marks"_s) << "a name handed out is not handed out again";
    // Backslashes separate folders here too; otherwise the whole string would count as the last
    // component.
    const QString windows = *CSideFileIndex::GetSideFileName(u"C:\\web\\page.htm"_s, true, u".prop"_s);
    EXPECT_EQ(QFileInfo(windows).fileName(), u"page1.prop"_s);
    EXPECT_EQ(QFileInfo(windows).absolutePath(), CSideFileIndex::SideFolder());
}

TEST_F(SideFilesTest, SideFilesOfVanishedDocumentsAreParkedAtTheNextStart)
{
    const QString path = Write(u"renamed.txt"_s, "a\nb\n");
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(Bookmark(*document, u"b"_s, 1));
    document->OnCloseDocument();
    const QString marks
        = *CSideFileIndex::GetSideFileName(QFileInfo(path).absoluteFilePath(), false, u".marks"_s);
    ASSERT_TRUE(QFileInfo::exists(marks));
    // The rename comes after the close and before the restart, because it is Load that looks for
    // the documents of its entries. The side file is moved to another folder under its own name,
    // not deleted.
    QFile::rename(path, PathOf(u"elsewhere.txt"_s));
    Restart();
    EXPECT_TRUE(CSideFileIndex::Entries().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(marks));
    EXPECT_TRUE(QFileInfo::exists(m_layout.Layout().data + u"/AuxInfoTemp/"_s + QFileInfo(marks).fileName()));
}

TEST_F(SideFilesTest, MarkersOfAClosedFileLiveInItsSideFile)
{
    const QString path = QFileInfo(Write(u"closed.txt"_s, "a\nb\nc\n")).absoluteFilePath();
    EXPECT_TRUE(AddSideFileLineMarker(std::make_unique<CLineMarker>(u"bp"_s, 2, -1), path));
    EXPECT_FALSE(AddSideFileLineMarker(std::make_unique<CLineMarker>(u"pc"_s, 1, 4), path))
        << "a non-persistent kind is not stored";
    CLineMarker record;
    ASSERT_TRUE(GetSideFileLineMarker(record, path, u"bp"_s));
    EXPECT_EQ(record.m_line, 2);
    EXPECT_FALSE(GetSideFileLineMarker(record, path, u"pc"_s));
    CSourceDoc* document = Open(path);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->TextModel().GetMarkerLine(u"bp"_s), 2);
    document->OnCloseDocument();
    // The document is closed by now, so the marker has to be removed from the file itself and not
    // from a text model.
    EXPECT_TRUE(RemoveSideFileLineMarker(u"bp"_s, path));
    EXPECT_FALSE(GetSideFileLineMarker(record, path, u"bp"_s));
}
