#include "help/HelpIndexBuild.h"

#include "base/OutputWriter.h"
#include "base/ValueTable.h"
#include "stores/IndexFile.h"
#include "stores/MapFile.h"
#include "stores/MapFileStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <queue>

using namespace Qt::StringLiterals;
using platform::DispatchRef;

namespace {

// Entry words hold the file number in one byte and the keyword's place in three.
constexpr std::int32_t MaxIndexFiles = 255;
constexpr std::int32_t MaxKeywordsPerFile = 1 << 24;

const QString ActiveIndexesMap = u"ActiveHelpIndexes.map"_s;

// Steps through the documents folder's index files: new names become active,
// names whose files are gone are dropped. Gives the paths of the active ones.
QStringList ActiveIndexFiles(const QString& folder)
{
    const std::shared_ptr<CMapFile> active = GetMapFile(false, ActiveIndexesMap, true);
    QSet<QString> gone;
    if (active) {
        for (const CValueTable::Entry& entry : active->Table().Snapshot())
            gone.insert(entry.key);
    }
    QStringList paths;
    const QStringList names = QDir(folder).entryList({ u"*.index"_s }, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        // Other-language copies of a collection never take part.
        if (name.startsWith(u'.') || name.contains(u"_sp"_s) || name.contains(u"_jp"_s))
            continue;
        const std::optional<bool> stored = active ? active->LookupBool(name) : std::nullopt;
        const bool isActive = stored.value_or(true);
        if (active && !stored)
            active->SetBool(name, true);
        if (isActive)
            paths.append(QDir(folder).filePath(name));
        gone.remove(name);
    }
    if (active && !gone.isEmpty()) {
        for (const QString& name : std::as_const(gone))
            active->Table().Remove(name);
        active->SetModified(true);
        active->FireNotify();
    }
    return paths;
}

// An index may name its pages relative to its own folder ("." for pages
// beside it, "./pages"), so that it holds wherever the documents folder is
// installed; any other path or address stays as it is.
QString PagesAddress(const QString& indexPath, const QString& address)
{
    if (address != u"."_s && !address.startsWith(u"./"_s))
        return address;
    return QDir::cleanPath(QFileInfo(indexPath).absoluteDir().filePath(address));
}

// The index files that open and have a title, in title order.
std::vector<std::unique_ptr<CIndexFile>> OpenIndexFiles(const QStringList& paths)
{
    std::vector<std::unique_ptr<CIndexFile>> files;
    for (const QString& path : paths) {
        auto file = std::make_unique<CIndexFile>();
        const CIndexNode* title = file->OpenExisting(path) ? file->GetProperty(u"Title"_s) : nullptr;
        if (!title || title->GetKind() != IndexKind::String || files.size() >= std::size_t(MaxIndexFiles)) {
            PostOutputText(u"Index file: "_s + path + u" not valid.\r\n"_s, OUTPUT_APPEND_TEXT);
            continue;
        }
        file->title = static_cast<const CIndexStringNode*>(title)->Text();
        const CIndexNode* address = file->GetProperty(u"URL"_s);
        file->address = address && address->GetKind() == IndexKind::String
            ? PagesAddress(path, static_cast<const CIndexStringNode*>(address)->Text())
            : u"undefined"_s;
        files.push_back(std::move(file));
    }
    std::stable_sort(files.begin(), files.end(),
        [](const auto& a, const auto& b) { return CompareKeywords(a->title, b->title) < 0; });
    return files;
}

// The entry words name files by their place in title order, so stored words
// hold only for the files they were merged from, in that order: a digest of
// that list (each file's path, size and keyword count) is kept beside them.
QString FileSetDigestPath(const QString& masterIndexFile)
{
    const QFileInfo info(masterIndexFile);
    return info.dir().filePath(info.completeBaseName() + u".digest"_s);
}

QByteArray FileSetDigest(const CHelpIndex::MergeEntries& entries)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto& entry : entries) {
        const QString path = entry->File().GetFileName();
        hash.addData(path.toUtf8());
        hash.addData(u"\t%1\t%2\n"_s.arg(QFileInfo(path).size()).arg(entry->KeywordCount()).toUtf8());
    }
    return hash.result().toHex();
}

// The stored words when they fit: the same files in the same order, the
// right length, the header and the end.
std::optional<std::vector<std::uint32_t>> ReadMasterIndex(
    const QString& path, std::int64_t entryCount, const QByteArray& digest)
{
    QFile digestFile(FileSetDigestPath(path));
    if (!digestFile.open(QIODevice::ReadOnly) || digestFile.read(digest.size() + 1) != digest)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != (entryCount + 2) * 4)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        return std::nullopt;
    std::vector<std::uint32_t> words(std::size_t(entryCount + 2));
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = qFromLittleEndian<std::uint32_t>(bytes.constData() + i * 4);
    if (words.front() != CHelpIndex::HeaderWord || words.back() != CHelpIndex::EndWord)
        return std::nullopt;
    return words;
}

// A k-way merge of the files' sorted keywords. A file stops giving entries at
// its first keyword that is not a string; the words then end early.
std::vector<std::uint32_t> MergeKeywords(CHelpIndex::MergeEntries& entries)
{
    const auto later = [](const CIndexMergeEntry* a, const CIndexMergeEntry* b) {
        const int order = CompareKeywords(a->Keyword(), b->Keyword());
        return order != 0 ? order > 0 : a->FileNumber() > b->FileNumber();
    };
    std::priority_queue<CIndexMergeEntry*, std::vector<CIndexMergeEntry*>, decltype(later)> queue(later);
    std::size_t total = 0;
    for (const auto& entry : entries) {
        total += std::size_t(entry->KeywordCount());
        if (entry->Start())
            queue.push(entry.get());
    }
    std::vector<std::uint32_t> words;
    words.reserve(total + 2);
    words.push_back(CHelpIndex::HeaderWord);
    while (!queue.empty()) {
        CIndexMergeEntry* smallest = queue.top();
        queue.pop();
        words.push_back(CHelpIndex::MakeWord(smallest->FileNumber(), smallest->Position()));
        if (smallest->Position() + 1 < MaxKeywordsPerFile && smallest->Advance())
            queue.push(smallest);
    }
    words.push_back(CHelpIndex::EndWord);
    return words;
}

// The digest goes first and comes back last, so it never vouches for words
// that were not written.
void WriteMasterIndex(const QString& path, const std::vector<std::uint32_t>& words, const QByteArray& digest)
{
    QFile::remove(FileSetDigestPath(path));
    QByteArray bytes(qsizetype(words.size() * 4), Qt::Uninitialized);
    for (std::size_t i = 0; i < words.size(); ++i)
        qToLittleEndian(words[i], bytes.data() + i * 4);
    // The index serves this run even when it cannot be kept for the next.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return;
    QSaveFile digestFile(FileSetDigestPath(path));
    if (digestFile.open(QIODevice::WriteOnly) && digestFile.write(digest) == digest.size())
        digestFile.commit();
}

} // namespace

CHelpIndex BuildHelpIndex(const CHelpIndexPlaces& places)
{
    const QFileInfo stored(places.masterIndexFile);
    bool rebuild = !stored.exists();
    CHelpIndex::MergeEntries entries;
    std::int64_t entryCount = 0;
    for (std::unique_ptr<CIndexFile>& file : OpenIndexFiles(ActiveIndexFiles(places.documentsFolder))) {
        // Each file's own time: a change that keeps a file's keyword count
        // must still rebuild.
        if (QFileInfo(file->GetFileName()).lastModified() > stored.lastModified())
            rebuild = true;
        auto entry = std::make_shared<CIndexMergeEntry>(std::move(file), std::int32_t(entries.size() + 1));
        entry->Start();
        entryCount += entry->KeywordCount();
        entries.push_back(std::move(entry));
    }
    const QByteArray digest = FileSetDigest(entries);
    if (!rebuild) {
        if (auto words = ReadMasterIndex(places.masterIndexFile, entryCount, digest))
            return CHelpIndex(std::move(*words), std::move(entries));
    }
    std::vector<std::uint32_t> words = MergeKeywords(entries);
    WriteMasterIndex(places.masterIndexFile, words, digest);
    return CHelpIndex(std::move(words), std::move(entries));
}

void UpdateHelpPaths(const CHelpIndex& index)
{
    // Made on the first build: without it every target would be a bare file
    // name that leads nowhere.
    const std::shared_ptr<CMapFile> paths = GetMapFile(false, u"HelpPaths.map"_s, true);
    if (!paths || !GetMapFile(false, ActiveIndexesMap, false))
        return;
    QSet<QString> unknown;
    for (const CValueTable::Entry& entry : paths->Table().Snapshot())
        unknown.insert(entry.key);
    bool changed = false;
    for (std::int32_t fileNumber = 1; fileNumber <= index.FileCount(); ++fileNumber) {
        const CIndexFile& file = index.Entry(fileNumber).File();
        unknown.remove(file.title);
        if (!paths->Table().Contains(file.title))
            changed |= !paths->Table().Add(file.title, platform::Variant(file.address));
    }
    for (const QString& title : std::as_const(unknown))
        changed |= paths->Table().Remove(title);
    if (changed) {
        paths->SetModified(true);
        paths->FireNotify();
    }
}
