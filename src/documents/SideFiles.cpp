/*
 * Stores per-document editor state in side files and finds them through one index held in memory.
 * Load fills the index, GetSideFileName looks names up or makes new ones, and Save writes the
 * index out and empties it, so the readers and writers only have an effect between those two
 * calls. Each reader fetches a whole file and parses it from memory, keeping what came before any
 * damage. Markers can be reached in two ways: through an open document's text model, or through a
 * map that is read, changed and written back for a file that is not open.
 */
#include "documents/SideFiles.h"

#include "base/FileNames.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "documents/DocumentTexts.h"
#include "documents/SourceDoc.h"
#include "documents/TempCopies.h"
#include "platform/Archive.h"
#include "platform/MessageHub.h"
#include "platform/PathHelpers.h"
#include "platform/SaveWholeFile.h"
#include "text/FoldTreeWalker.h"
#include "text/LineMarker.h"
#include "text/TextLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

struct SideFileIndex {
    // Set by Load even when there was no "AuxInfo.bin" to read: it says the index is in use, not
    // that a file was found.
    bool exists = false;
    QString dataFolder;
    QHash<QString, QString> entries; // document path + extension -> side file
};

SideFileIndex& Index()
{
    static SideFileIndex index;
    return index;
}

constexpr QStringView MarksExtension = u".marks";
constexpr QStringView LinesExtension = u".lines";
constexpr QStringView PropExtension = u".prop";

QString SideFolderOf(const QString& dataFolder)
{
    return dataFolder + u"/AuxInfo"_s;
}

// A side file must lie in the index's own folder: the index is outside data,
// and its names decide where the program writes and what it moves.
bool IsInsideSideFolder(const QString& path)
{
    // Cleaning resolves "..", so "/d/AuxInfo/../x.marks" becomes "/d/x.marks" and fails. The slash
    // in the prefix keeps "/d/AuxInfoTemp/a1.marks" out, and the second test refuses subfolders:
    // "/d/AuxInfo/sub/a1.marks" leaves "sub/a1.marks", which still holds a slash.
    const QString folder = QDir::cleanPath(SideFolderOf(Index().dataFolder));
    const QString cleaned = QDir::cleanPath(path);
    return cleaned.startsWith(folder + u'/') && !cleaned.mid(folder.size() + 1).contains(u'/');
}

// An empty file gives an empty array; only a file that cannot be opened gives nullopt.
std::optional<QByteArray> ReadWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool WriteWhole(const QString& path, const QByteArray& bytes)
{
    return bool(platform::SaveWholeFile(path, bytes));
}

void ReportDamage(const QString& sideFile, const QString& documentPath, const QString& reason)
{
    WriteOutputText(
        doctext::SideFileDamaged.toString().arg(sideFile, documentPath, reason), OUTPUT_APPEND_TEXT);
}

// The document path of an index key: the key without its side-file extension.
QString DocumentOfKey(const QString& key)
{
    // "/src/main.cpp.marks" gives "/src/main.cpp"; a key with none of the three extensions comes
    // back unchanged.
    for (QStringView extension : { MarksExtension, LinesExtension, PropExtension }) {
        if (key.endsWith(extension))
            return key.chopped(extension.size());
    }
    return key;
}

} // namespace

// ---- the index ----

QString CSideFileIndex::IndexPath()
{
    return Index().dataFolder + u"/AuxInfo.bin"_s;
}

QString CSideFileIndex::SideFolder()
{
    return SideFolderOf(Index().dataFolder);
}

bool CSideFileIndex::Exists()
{
    return Index().exists;
}

QHash<QString, QString> CSideFileIndex::Entries()
{
    return Index().entries;
}

// Replaces whatever index was in memory. An index file that cannot be opened, as on a first start,
// counts as empty and undamaged, so the result is still true.
bool CSideFileIndex::Load(const QString& dataFolder)
{
    SideFileIndex& index = Index();
    // The folder must be set before anything else, because IndexPath and IsInsideSideFolder read
    // it from this same object.
    index = SideFileIndex { true, dataFolder, {} };
    bool whole = true;
    if (const std::optional<QByteArray> bytes = ReadWhole(IndexPath())) {
        if (const platform::FileResult read = ReadAuxInfoBytes(*bytes, index.entries); !read) {
            whole = false;
            WriteOutputText(
                doctext::SideIndexDamaged.toString().arg(IndexPath(), read.message), OUTPUT_APPEND_TEXT);
        }
    }
    // Keys are only collected during the walk and removed after it, since removing from the hash
    // would invalidate the iterators.
    QStringList dropped;
    for (auto it = index.entries.cbegin(); it != index.entries.cend(); ++it) {
        const QString& sideFile = it.value();
        // This test comes before any look at the disk, so a path outside the side folder is never
        // moved; it only loses its entry.
        if (!IsInsideSideFolder(sideFile)) {
            WriteOutputText(
                doctext::SideIndexForeignEntry.toString().arg(IndexPath(), sideFile), OUTPUT_APPEND_TEXT);
            dropped << it.key();
            continue;
        }
        // An entry survives only if both files exist. With the side file gone there is nothing
        // left to keep; with only the document gone the side file is parked.
        const bool documentExists = QFileInfo::exists(DocumentOfKey(it.key()));
        const bool sideExists = QFileInfo(sideFile).isFile();
        if (documentExists && sideExists)
            continue;
        dropped << it.key();
        if (!documentExists && sideExists) {
            // The document went away (or was renamed): its side file is kept aside, not deleted.
            const QString parking = dataFolder + u"/AuxInfoTemp"_s;
            QDir().mkpath(parking);
            const QString target = parking + u'/' + QFileInfo(sideFile).fileName();
            // QFile::rename does not overwrite, so an older parked file of the same name has to go
            // first.
            QFile::remove(target);
            QFile::rename(sideFile, target);
        }
    }
    for (const QString& key : dropped)
        index.entries.remove(key);
    return whole;
}

bool CSideFileIndex::Save()
{
    SideFileIndex& index = Index();
    if (!index.exists)
        return false;
    QDir().mkpath(index.dataFolder);
    QByteArray bytes;
    {
        platform::Archive archive(platform::ArchiveMode::Store, &bytes);
        // The count comes first, then key and side file in turn, the order in which
        // ReadAuxInfoBytes takes them back.
        archive.WriteCount(quint32(index.entries.size()));
        for (auto it = index.entries.cbegin(); it != index.entries.cend(); ++it) {
            archive.WriteString(it.key());
            archive.WriteString(it.value());
        }
    }
    const bool written = WriteWhole(IndexPath(), bytes);
    // The index is emptied whether or not the write succeeded, so a second Save returns false. It
    // has to come after the write, because IndexPath needs the data folder that Drop clears.
    Drop();
    return written;
}

void CSideFileIndex::Drop()
{
    Index() = SideFileIndex();
}

// Returns nullopt without an index, for a document with no path, when there is no entry and none
// may be made, or when the side folder cannot be created.
std::optional<QString> CSideFileIndex::GetSideFileName(
    const QString& documentPath, bool create, const QString& extension)
{
    SideFileIndex& index = Index();
    if (!index.exists || documentPath.isEmpty())
        return std::nullopt;
    const QString key = documentPath + extension;
    // A known name is returned without checking the disk; its file may not have been written yet.
    if (const auto it = index.entries.constFind(key); it != index.entries.cend())
        return it.value();
    if (!create)
        return std::nullopt;
    const QString folder = SideFolder();
    if (!QDir().mkpath(folder))
        return std::nullopt;
    // The base is the file's own name: whatever separator the path uses,
    // the side file stays inside the side folder.
    QString base = platform::PathHelpers::FileName(documentPath);
    // Cuts the last extension only: "main.cpp" gives "main" and "a.tar.gz" gives "a.tar". A dot in
    // first place does not count, so ".profile" stays whole instead of becoming empty.
    if (const qsizetype dot = base.lastIndexOf(u'.'); dot > 0)
        base.truncate(dot);
    // A name handed out earlier may have no file yet, so the disk alone cannot tell that it is in
    // use. With two documents called "main.cpp" in different folders, the first gets "main1.marks"
    // and the second "main2.marks", even if neither has been written.
    const QStringList taken = index.entries.values();
    for (int n = 1;; ++n) {
        const QString name = folder + u'/' + base + QString::number(n) + extension;
        if (!QFileInfo::exists(name) && !taken.contains(name)) {
            // The entry lives in memory only until Save writes the index.
            index.entries.insert(key, name);
            return name;
        }
    }
}

// Only the entry goes; the side file itself is left to the caller.
void CSideFileIndex::RemoveEntry(const QString& documentPath, const QString& extension)
{
    Index().entries.remove(documentPath + extension);
}

// ---- markers ----

namespace {

} // namespace

platform::FileResult ReadAuxInfoBytes(const QByteArray& bytes, QHash<QString, QString>& entries)
{
    return platform::Archive::Load(bytes, [&entries](platform::Archive& archive) {
        const quint32 count = archive.ReadCount(2);
        for (quint32 i = 0; i < count; ++i) {
            // The key is read in a statement of its own because the order in which function
            // arguments are evaluated is not fixed. A key that occurs twice keeps its last value.
            const QString key = archive.ReadString();
            entries.insert(key, archive.ReadString());
        }
    });
}

// The records of a ".marks" file up to its terminator; a version above 1
// reads as no markers.
platform::FileResult ReadMarkerBytes(const QByteArray& bytes, std::vector<CLineMarker>& records)
{
    return platform::Archive::Load(bytes, [&records](platform::Archive& archive) {
        if (archive.ReadDword() > 1)
            return;
        for (;;) {
            CLineMarker record;
            record.Serialize(archive);
            if (record.m_name.isEmpty())
                return;
            records.push_back(record);
        }
    });
}

platform::FileResult ReadPropertyBytes(const QByteArray& bytes, CEditorsDoc::PropertyMap& properties)
{
    return platform::Archive::Load(bytes, [&properties](platform::Archive& archive) {
        AllowStoredValueClasses(archive);
        LoadedObjectMap objects;
        archive.ReadDword(); // the version: any is accepted
        for (;;) {
            const QString propertyName = archive.ReadString();
            if (propertyName.isEmpty())
                return;
            platform::Variant value;
            LoadVariant(archive, value, objects);
            // Replaces a property already in the map; properties the file does not name stay as
            // they are.
            properties[propertyName] = std::move(value);
        }
    });
}

namespace {

// Writes version 1, the records, and a terminator with an empty name. ReadMarkerBytes stops at the
// first empty name, so a nameless marker in the list would hide the ones after it.
QByteArray MarkerFileBytes(const std::vector<const CLineMarker*>& markers)
{
    QByteArray bytes;
    platform::Archive archive(platform::ArchiveMode::Store, &bytes);
    archive.WriteDword(1);
    for (const CLineMarker* marker : markers)
        const_cast<CLineMarker*>(marker)->Serialize(archive);
    CLineMarker terminator(QString(), QString(), -1, -1, -1);
    terminator.Serialize(archive);
    return bytes;
}

} // namespace

void ReadMarksFile(CSourceDoc& document, const QString& path)
{
    const std::optional<QString> name = CSideFileIndex::GetSideFileName(path, false, u".marks"_s);
    const std::optional<QByteArray> bytes = name ? ReadWhole(*name) : std::nullopt;
    if (!bytes) {
        document.TextModel().SetMarkersChanged(false);
        return;
    }
    std::vector<CLineMarker> records;
    if (const platform::FileResult read = ReadMarkerBytes(*bytes, records); !read)
        ReportDamage(*name, path, read.message);
    for (const CLineMarker& record : records) {
        // Skips a record whose line no longer exists, for instance after the file was shortened
        // elsewhere, and one whose name the document already has. Of two records with the same
        // name the first one that attaches wins.
        CTextLine* line = document.TextModel().GetLine(record.m_line);
        if (!line || line->FindMarker(record.m_name)
            || document.TextModel().GetMarkerLine(record.m_name) >= 0)
            continue;
        auto marker = std::make_unique<CLineMarker>(record);
        // The raw pointer is taken beforehand because AttachMarker can take the marker out of the
        // unique_ptr. The model learns of the marker only once a line holds it.
        CLineMarker* attached = marker.get();
        if (line->AttachMarker(marker))
            document.TextModel().EnterMarker(attached, line);
    }
    // Attaching stored markers is not a change by the user, so the flag is cleared last.
    document.TextModel().SetMarkersChanged(false);
}

void WriteMarksFile(CSourceDoc& document)
{
    const std::optional<QString> name
        = CSideFileIndex::GetSideFileName(document.GetPathName(), true, u".marks"_s);
    // An existing file is rewritten even when no markers are left, or the old ones would return at
    // the next load. With no markers and no file nothing is written, and the next Load drops the
    // entry made above.
    if (name && (!document.TextModel().PersistentMarkers().empty() || QFileInfo::exists(*name))) {
        std::vector<const CLineMarker*> markers;
        for (const auto& [markerName, line] : document.TextModel().PersistentMarkers()) {
            if (CLineMarker* marker = line->FindMarker(markerName)) {
                // Editing moves lines, so the number is refreshed from the line that holds the
                // marker: one loaded at 10 is stored as 13 after three lines went in above it.
                marker->m_line = line->LineNumber();
                markers.push_back(marker);
            }
        }
        WriteWhole(*name, MarkerFileBytes(markers));
    }
    document.TextModel().SetMarkersChanged(false);
}

CMarkerMap ReadMarksMap(const QString& path)
{
    CMarkerMap markers;
    const std::optional<QString> name = CSideFileIndex::GetSideFileName(path, false, u".marks"_s);
    const std::optional<QByteArray> bytes = name ? ReadWhole(*name) : std::nullopt;
    if (!bytes)
        return markers;
    std::vector<CLineMarker> records;
    if (const platform::FileResult read = ReadMarkerBytes(*bytes, records); !read)
        ReportDamage(*name, path, read.message);
    // Here the last of several records with the same name wins, whereas ReadMarksFile keeps the
    // first it can attach.
    for (const CLineMarker& record : records)
        markers[record.m_name] = std::make_unique<CLineMarker>(record);
    return markers;
}

bool WriteMarksMap(const QString& path, const CMarkerMap& markers)
{
    const std::optional<QString> name = CSideFileIndex::GetSideFileName(path, true, u".marks"_s);
    if (!name)
        return false;
    // No markers and no file is already the wanted state, so this counts as success.
    if (markers.empty() && !QFileInfo::exists(*name))
        return true;
    // The list only borrows the markers; the map keeps owning them and must stay unchanged until
    // the bytes are made.
    std::vector<const CLineMarker*> list;
    for (const auto& [markerName, marker] : markers)
        list.push_back(marker.get());
    return WriteWhole(*name, MarkerFileBytes(list));
}

// Reads all the file's markers, puts this one in, replacing any of the same name, and writes them
// all back.
bool AddSideFileLineMarker(std::unique_ptr<CLineMarker> marker, const QString& path)
{
    if (!marker || !CTextModel::IsPersistentKind(marker->m_kind))
        return false;
    CMarkerMap markers = ReadMarksMap(path);
    // Copied first, because the marker is null after the move.
    const QString name = marker->m_name;
    markers[name] = std::move(marker);
    return WriteMarksMap(path, markers);
}

// False means either that there was no such marker, in which case nothing is written, or that the
// write failed.
bool RemoveSideFileLineMarker(const QString& name, const QString& path)
{
    CMarkerMap markers = ReadMarksMap(path);
    if (markers.erase(name) == 0)
        return false;
    return WriteMarksMap(path, markers);
}

bool GetSideFileLineMarker(CLineMarker& record, const QString& path, const QString& name)
{
    const CMarkerMap markers = ReadMarksMap(path);
    const auto it = markers.find(name);
    if (it == markers.end())
        return false;
    record = *it->second;
    return true;
}

// ---- fold shape ----

void ReadLinesFile(CSourceDoc& document, const QString& path)
{
    const std::optional<QString> name = CSideFileIndex::GetSideFileName(path, false, u".lines"_s);
    const std::optional<QByteArray> bytes = name ? ReadWhole(*name) : std::nullopt;
    // Emptied in any case, so that a document without a side file does not keep an earlier fold
    // shape.
    document.TextModel().FoldStream() = CLineFoldStream();
    if (bytes)
        document.TextModel().FoldStream().FromBlob(*bytes);
}

void WriteLinesFile(CSourceDoc& document)
{
    CLineFoldStream& stream = document.TextModel().FoldStream();
    stream = CLineFoldStream();
    if (CTextLine* first = document.TextModel().GetLine(0)) {
        CFoldTreeWalker walker = CFoldTreeWalker::StartAtLine(first);
        CTextLine* previous = nullptr;
        while (CTextLine* line = walker.Next()) {
            stream.AppendLine(line, previous);
            previous = line;
        }
    }
    const QString path = document.GetPathName();
    if (stream.HasFolds()) {
        if (const std::optional<QString> name = CSideFileIndex::GetSideFileName(path, true, u".lines"_s))
            WriteWhole(*name, stream.ToBlob());
    } else if (const std::optional<QString> name
        = CSideFileIndex::GetSideFileName(path, false, u".lines"_s)) {
        // Without folds the side file is given up, not rewritten empty as with markers. The entry
        // goes too, so a later fold gets a freshly made name.
        CSideFileIndex::RemoveEntry(path, u".lines"_s);
        DeleteOrHandOver(*name);
    }
    stream = CLineFoldStream();
}

// ---- properties ----

void ReadPropFile(CEditorsDoc& document, const QString& path)
{
    const std::optional<QString> name = CSideFileIndex::GetSideFileName(path, false, u".prop"_s);
    const std::optional<QByteArray> bytes = name ? ReadWhole(*name) : std::nullopt;
    if (!bytes)
        return;
    // Reads straight into the document's own map, so the properties that precede any damage stay
    // with the document.
    const platform::FileResult read = ReadPropertyBytes(*bytes, document.PropertiesForLoad());
    if (!read)
        ReportDamage(*name, path, read.message);
}

void WritePropFile(CEditorsDoc& document)
{
    const QString path = document.GetPathName();
    // Asked without creating, so that a document that never had properties gets no entry. An
    // existing file is rewritten even when the map is empty, or removed properties would come
    // back.
    const std::optional<QString> existing = CSideFileIndex::GetSideFileName(path, false, u".prop"_s);
    if (document.Properties().empty() && !(existing && QFileInfo::exists(*existing)))
        return;
    const std::optional<QString> name = CSideFileIndex::GetSideFileName(path, true, u".prop"_s);
    if (!name)
        return;
    QByteArray bytes;
    {
        platform::Archive archive(platform::ArchiveMode::Store, &bytes);
        archive.WriteDword(1);
        for (const auto& [propertyName, value] : document.Properties()) {
            archive.WriteString(propertyName);
            StoreVariant(archive, value);
        }
        // The empty name ends the list; ReadPropertyBytes stops there.
        archive.WriteString(QString());
    }
    WriteWhole(*name, bytes);
}
