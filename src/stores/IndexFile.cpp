/*
 * Keeps named node trees in memory and moves them to and from one index file. One map holds the
 * properties by id, which fixes their order, and a second finds the id by name; each change has to
 * keep the two in step. Loading keeps the file's bytes beside the trees, because values may still
 * be read from them later. Saving brings all values in, builds the whole file in memory and only
 * then replaces the one on disk. One mutex guards this state.
 */
#include "stores/IndexFile.h"

#include "base/FileUtilities.h"
#include "base/FolderLayout.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/Utilities.h"
#include "platform/PathHelpers.h"
#include "platform/SaveWholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// The header word of the last index file read, which a new file is given.
std::atomic<std::uint32_t> lastHeaderWord { 0 };

// Full means a leading slash, a drive or two leading separators; other names are placed in the
// documents folder.
bool IsFullPath(const QString& path)
{
    return path.startsWith(u'/') || PathHelpers::StartsWithDrive(path)
        || PathHelpers::StartsWithTwoSeparators(path);
}

// A relative name in the documents folder; empty without one, so that a
// short name never lands in whatever the current folder happens to be.
QString InDocumentsFolder(const QString& path)
{
    const QString documents = GetDocumentsFolder();
    if (documents.isEmpty())
        return QString();
    QString relative = path;
    // Leading separators go, so that the rest joins on as a relative name.
    while (!relative.isEmpty() && PathHelpers::IsSeparator(relative.front()))
        relative.remove(0, 1);
    return PathHelpers::Join(documents, PathHelpers::NormalizeSeparators(relative));
}

} // namespace

QString CIndexFile::GetFileName() const
{
    std::lock_guard lock(m_mutex);
    return m_fileName;
}

std::int32_t CIndexFile::GetCount() const
{
    std::lock_guard lock(m_mutex);
    return std::int32_t(m_properties.size());
}

bool CIndexFile::IsModified() const
{
    std::lock_guard lock(m_mutex);
    return m_modified;
}

void CIndexFile::RemoveAll()
{
    // Declared before the lock, so it is destroyed after it: the old trees are freed with the
    // mutex already released.
    std::map<PropertyId, Property> dropped;
    std::lock_guard lock(m_mutex);
    dropped.swap(m_properties);
    m_ids.clear();
    m_modified = true;
}

// Ids are handed out in rising order, so this is the oldest property left; 0 stands for an empty
// index.
CIndexFile::PropertyId CIndexFile::FirstPropertyId() const
{
    std::lock_guard lock(m_mutex);
    return m_properties.empty() ? 0 : m_properties.begin()->first;
}

// A null tree removes the property, and doing so for an unknown name still returns true. Only an
// empty name is refused.
bool CIndexFile::WriteProperty(const QString& name, IndexNodePtr tree)
{
    if (name.isEmpty())
        return false;
    IndexNodePtr old; // dropped after the lock is let go
    std::lock_guard lock(m_mutex);
    m_modified = true;
    const auto known = m_ids.find(name);
    if (!tree) {
        if (known != m_ids.end()) {
            old = std::move(m_properties[known->second].tree);
            m_properties.erase(known->second);
            m_ids.erase(known);
        }
        return true;
    }
    if (known != m_ids.end()) {
        // Replacing the tree keeps the id, and with it the property's place in the saved file.
        old = std::exchange(m_properties[known->second].tree, std::move(tree));
        return true;
    }
    const PropertyId id = m_nextId++;
    m_properties.emplace(id, Property { name, std::move(tree) });
    m_ids.emplace(name, id);
    return true;
}

bool CIndexFile::RemoveProperty(const QString& name)
{
    IndexNodePtr old;
    std::lock_guard lock(m_mutex);
    const auto known = m_ids.find(name);
    if (known == m_ids.end())
        return false;
    old = std::move(m_properties[known->second].tree);
    m_properties.erase(known->second);
    m_ids.erase(known);
    m_modified = true;
    return true;
}

// The raw pointer does not keep the tree alive: replacing or removing the property can end it, so
// callers must not hold it across such a change.
CIndexNode* CIndexFile::GetProperty(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    const auto known = m_ids.find(name);
    return known == m_ids.end() ? nullptr : m_properties.at(known->second).tree.get();
}

CIndexNode* CIndexFile::ResolveNode(CIndexNode* node) const
{
    // Loading a reference changes it: readers on two threads take turns.
    std::lock_guard lock(m_mutex);
    return node ? node->Resolve(this) : nullptr;
}

// Tries a network path as its local equivalent first, then the name as given, and looks in the
// documents folder only when that does not exist.
bool CIndexFile::OpenExisting(const QString& path)
{
    QString found = path;
    if (QString local; PathHelpers::StartsWithTwoSeparators(path) && UncPathToLocalPath(path, local))
        found = local;
    if (!QFileInfo::exists(found))
        found = InDocumentsFolder(found);
    if (found.isEmpty())
        return false;
    QFile file(found);
    // A folder also passes the existence test above, so the name must prove to be a file.
    if (!QFileInfo(found).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    LoadBytes(found, file.readAll());
    return true;
}

void CIndexFile::LoadBytes(const QString& fileName, QByteArray bytes)
{
    std::lock_guard lock(m_mutex);
    m_fileName = fileName;
    m_bytes = std::move(bytes);
    ReadDirectory();
}

// Reads what the bytes hold up to the first damage; a repeated name keeps
// the last tree.
void CIndexFile::ReadDirectory()
{
    CIndexReader reader(m_bytes);
    const std::optional<std::uint32_t> header = reader.UInt32();
    if (!header)
        return;
    m_headerWord = *header;
    m_hasHeaderWord = true;
    lastHeaderWord.store(*header);
    // The stored path is read only to step past it; the name given to LoadBytes is the one used.
    // If it cannot be read, the count stays empty and the loop does not run.
    const std::optional<QString> ownPath = reader.StoredString();
    const std::optional<std::uint32_t> count = ownPath ? reader.UInt32() : std::nullopt;
    for (std::uint32_t i = 0; count && i < *count; ++i) {
        const std::optional<QString> name = reader.StoredString();
        bool damaged = false;
        IndexNodePtr tree = name ? ReadIndexNode(reader, 0, damaged) : nullptr;
        // After damage the position of the next entry is unknown, so reading ends here and the
        // properties already read are kept.
        if (!name || damaged)
            break;
        if (!tree)
            continue;
        if (const auto known = m_ids.find(*name); known != m_ids.end()) {
            m_properties[known->second].tree = std::move(tree);
        } else {
            m_properties.emplace(m_nextId, Property { *name, std::move(tree) });
            m_ids.emplace(*name, m_nextId++);
        }
    }
    // What was just loaded counts as unchanged, so Save does nothing until a property is written
    // or removed.
    m_modified = false;
}

// Makes an empty file on disk, which Save later needs to find there. The folder is created only
// for names placed in the documents folder.
bool CIndexFile::CreateNew(const QString& path)
{
    const QString full = IsFullPath(path) ? path : InDocumentsFolder(path);
    if (full.isEmpty())
        return false;
    if (!IsFullPath(path))
        CreateDirectoryPath(PathHelpers::Directory(full));
    {
        std::lock_guard lock(m_mutex);
        m_fileName = full;
    }
    QFile file(full);
    // NewOnly makes the open fail if the file already exists, so its content is not overwritten.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

QDateTime CIndexFile::GetFolderTime()
{
    std::lock_guard lock(m_mutex);
    // The time is taken once, from the first index file by name, and then kept. While none is
    // found it stays invalid and the next call looks again.
    if (!m_folderTime.isValid()) {
        const QFileInfoList files
            = QDir(GetDocumentsFolder()).entryInfoList({ u"*.index"_s }, QDir::Files, QDir::Name);
        if (!files.isEmpty())
            m_folderTime = files.front().lastModified();
    }
    return m_folderTime;
}

std::optional<QByteArray> CIndexFile::MakeBytes()
{
    std::lock_guard lock(m_mutex);
    return MakeBytesLocked(nullptr);
}

// The trees are written from memory: every value still in the old bytes is
// brought in first.
std::optional<QByteArray> CIndexFile::MakeBytesLocked(QString* unreadable)
{
    // All trees are loaded before the first byte is written, so an unreadable one stops the work
    // with no partial result.
    for (auto& [id, property] : m_properties) {
        if (!property.tree->LoadAll(*this, 0)) {
            if (unreadable)
                *unreadable = property.name;
            return std::nullopt;
        }
    }
    CIndexWriter writer;
    // The order from here on must match ReadDirectory: header word, path, count, then name and
    // tree of each property. An index that never read a header takes the last one read by any
    // index, or 0.
    writer.UInt32(m_hasHeaderWord ? m_headerWord : lastHeaderWord.load());
    writer.StoredString(m_fileName);
    writer.UInt32(std::uint32_t(m_properties.size()));
    for (auto& [id, property] : m_properties) {
        writer.StoredString(property.name);
        property.tree->Write(writer);
    }
    return writer.Bytes();
}

bool CIndexFile::Save()
{
    std::lock_guard lock(m_mutex);
    // Returns false also when there is nothing to save, so false alone does not mean an error.
    if (!m_modified || m_fileName.isEmpty() || !QFileInfo::exists(m_fileName))
        return false;
    WriteOutputText(u"Saving Index file: %1\r\n."_s.arg(m_fileName), OUTPUT_APPEND_TEXT);
    QString unreadable;
    const std::optional<QByteArray> bytes = MakeBytesLocked(&unreadable);
    if (!bytes) {
        WriteOutputText(
            u"\r\nError: The index file %1 was not saved: its property \"%2\" cannot be read\r\n"_s.arg(
                m_fileName, unreadable),
            OUTPUT_APPEND_TEXT);
        return false;
    }
    // Prints one dot per property, so three properties give "...".
    WriteOutputText(QString(qsizetype(m_properties.size()), u'.'), OUTPUT_APPEND_TEXT);
    if (const FileResult saved = SaveWholeFile(m_fileName, *bytes); !saved) {
        WriteOutputText(
            u"\r\nError: The index file %1 was not saved: %2\r\n"_s.arg(m_fileName, saved.message),
            OUTPUT_APPEND_TEXT);
        return false;
    }
    m_bytes = *bytes;
    // Cleared only after the file was written, so a failed save leaves the index modified and can
    // be tried again.
    m_modified = false;
    WriteOutputText(u"\r\nSave completed\r\n"_s, OUTPUT_APPEND_TEXT);
    return true;
}
