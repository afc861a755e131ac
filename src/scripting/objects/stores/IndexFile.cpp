#include "scripting/objects/stores/IndexFile.h"

#include "base/FileUtilities.h"
#include "base/FolderLayout.h"
#include "base/OutputWriter.h"
#include "base/PathResolution.h"
#include "base/ScriptArguments.h"
#include "base/Utilities.h"
#include "platform/PathHelpers.h"
#include "platform/SaveWholeFile.h"
#include "scripting/objects/values/Association.h"
#include "scripting/objects/values/List.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXIndexFile::classCXIndexFile { "CXIndexFile", 1, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXIndexFile> };
static const RegisterRuntimeClass registerIndexFile(CXIndexFile::classCXIndexFile);

namespace {

// The header word of the last index file read, which a new file is given.
std::atomic<std::uint32_t> lastHeaderWord { 0 };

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
    while (!relative.isEmpty() && PathHelpers::IsSeparator(relative.front()))
        relative.remove(0, 1);
    return PathHelpers::Join(documents, PathHelpers::NormalizeSeparators(relative));
}

} // namespace

const MemberTable& CXIndexFile::DispatchMembers() const
{
    static const MemberTable table {
        ReadOnlyProperty<&CXIndexFile::GetType>(u"type"),
        ReadOnlyProperty<&CXIndexFile::GetFileName>(u"fileName"),
        ReadOnlyProperty<&CXIndexFile::GetCount>(u"count"),
        Method<&CXIndexFile::RemoveAll>(u"removeAll"),
        Method<&CXIndexFile::GetHeadPosition>(u"getHeadPosition"),
        Method<&CXIndexFile::WriteProperty>(u"writeProperty"),
        Method<&CXIndexFile::RemoveProperty>(u"removeProperty"),
        Method<&CXIndexFile::ReadNextProperty>(u"readNextProperty"),
        Method<&CXIndexFile::ReadProperty>(u"readProperty"),
    };
    return table;
}

QString CXIndexFile::GetFileName() const
{
    std::lock_guard lock(m_mutex);
    return m_fileName;
}

std::int32_t CXIndexFile::GetCount() const
{
    std::lock_guard lock(m_mutex);
    return std::int32_t(m_properties.size());
}

bool CXIndexFile::IsModified() const
{
    std::lock_guard lock(m_mutex);
    return m_modified;
}

void CXIndexFile::RemoveAll()
{
    std::map<PropertyId, Property> dropped;
    std::lock_guard lock(m_mutex);
    dropped.swap(m_properties);
    m_ids.clear();
    m_modified = true;
}

CXIndexFile::PropertyId CXIndexFile::FirstId() const
{
    return m_properties.empty() ? 0 : m_properties.begin()->first;
}

Variant CXIndexFile::GetHeadPosition()
{
    std::lock_guard lock(m_mutex);
    return Variant(DispatchPtr(new CXPosition(this, FirstId())));
}

bool CXIndexFile::WriteProperty(QString name, Variant value)
{
    if (name.isEmpty())
        return false;
    IndexNodePtr tree = VariantToIndexNode(value);
    IndexNodePtr old;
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
        old = std::exchange(m_properties[known->second].tree, std::move(tree));
        return true;
    }
    const PropertyId id = m_nextId++;
    m_properties.emplace(id, Property { name, std::move(tree) });
    m_ids.emplace(name, id);
    return true;
}

bool CXIndexFile::RemoveProperty(QString name)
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

Variant CXIndexFile::ReadNextProperty(Variant position)
{
    auto* token = static_cast<CXPosition*>(RequireObjectParameter(
        u"1"_s, position, CXPosition::classCXPosition, u"IndexFile.readNextProperty"_s));
    std::lock_guard lock(m_mutex);
    if (token->Owner() != this || token->Node() == 0)
        return {};
    // The next property still there: one removed since is passed over.
    const auto entry = m_properties.lower_bound(token->Node());
    if (entry == m_properties.end()) {
        token->SetNode(0);
        return {};
    }
    const auto next = std::next(entry);
    token->SetNode(next == m_properties.end() ? 0 : next->first);
    return Variant(
        DispatchPtr(new CXAssociation(Variant(entry->second.name), entry->second.tree->ToVariant(this, 0))));
}

Variant CXIndexFile::ReadProperty(QString name, Variant key)
{
    std::lock_guard lock(m_mutex);
    const auto known = m_ids.find(name);
    if (known == m_ids.end())
        return {};
    CIndexNode* tree = m_properties[known->second].tree.get();
    if (tree->GetKind() != IndexKind::Map)
        return tree->ToVariant(this, 0);
    const QString keyText = key.Resolved().ToText().ValueOr(QString());
    if (keyText.isEmpty())
        return tree->ToVariant(this, 0);
    CIndexNode* child = static_cast<CIndexMapNode*>(tree)->Lookup(keyText);
    return child ? child->ToVariant(this, 1) : Variant();
}

CIndexNode* CXIndexFile::GetProperty(const QString& name) const
{
    std::lock_guard lock(m_mutex);
    const auto known = m_ids.find(name);
    return known == m_ids.end() ? nullptr : m_properties.at(known->second).tree.get();
}

CIndexNode* CXIndexFile::ResolveNode(CIndexNode* node) const
{
    // Loading a reference changes it: readers on two threads take turns.
    std::lock_guard lock(m_mutex);
    return node ? node->Resolve(this) : nullptr;
}

bool CXIndexFile::OpenExisting(const QString& path)
{
    QString found = path;
    if (QString local; PathHelpers::StartsWithTwoSeparators(path) && UncPathToLocalPath(path, local))
        found = local;
    if (!QFileInfo::exists(found))
        found = InDocumentsFolder(found);
    if (found.isEmpty())
        return false;
    QFile file(found);
    if (!QFileInfo(found).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    LoadBytes(found, file.readAll());
    return true;
}

void CXIndexFile::LoadBytes(const QString& fileName, QByteArray bytes)
{
    std::lock_guard lock(m_mutex);
    m_fileName = fileName;
    m_bytes = std::move(bytes);
    ReadDirectory();
}

// Reads what the bytes hold up to the first damage; a repeated name keeps
// the last tree.
void CXIndexFile::ReadDirectory()
{
    CIndexReader reader(m_bytes);
    const std::optional<std::uint32_t> header = reader.UInt32();
    if (!header)
        return;
    m_headerWord = *header;
    m_hasHeaderWord = true;
    lastHeaderWord.store(*header);
    const std::optional<QString> ownPath = reader.StoredString();
    const std::optional<std::uint32_t> count = ownPath ? reader.UInt32() : std::nullopt;
    for (std::uint32_t i = 0; count && i < *count; ++i) {
        const std::optional<QString> name = reader.StoredString();
        bool damaged = false;
        IndexNodePtr tree = name ? ReadIndexNode(reader, 0, damaged) : nullptr;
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
    m_modified = false;
}

bool CXIndexFile::CreateNew(const QString& path)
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
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
}

QDateTime CXIndexFile::GetFolderTime()
{
    std::lock_guard lock(m_mutex);
    if (!m_folderTime.isValid()) {
        const QFileInfoList files
            = QDir(GetDocumentsFolder()).entryInfoList({ u"*.index"_s }, QDir::Files, QDir::Name);
        if (!files.isEmpty())
            m_folderTime = files.front().lastModified();
    }
    return m_folderTime;
}

std::optional<QByteArray> CXIndexFile::MakeBytes()
{
    std::lock_guard lock(m_mutex);
    return MakeBytesLocked(nullptr);
}

// The trees are written from memory: every value still in the old bytes is
// brought in first.
std::optional<QByteArray> CXIndexFile::MakeBytesLocked(QString* unreadable)
{
    for (auto& [id, property] : m_properties) {
        if (!property.tree->LoadAll(*this, 0)) {
            if (unreadable)
                *unreadable = property.name;
            return std::nullopt;
        }
    }
    CIndexWriter writer;
    writer.UInt32(m_hasHeaderWord ? m_headerWord : lastHeaderWord.load());
    writer.StoredString(m_fileName);
    writer.UInt32(std::uint32_t(m_properties.size()));
    for (auto& [id, property] : m_properties) {
        writer.StoredString(property.name);
        property.tree->Write(writer);
    }
    return writer.Bytes();
}

bool CXIndexFile::Save()
{
    std::lock_guard lock(m_mutex);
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
    WriteOutputText(QString(qsizetype(m_properties.size()), u'.'), OUTPUT_APPEND_TEXT);
    if (const FileResult saved = SaveWholeFile(m_fileName, *bytes); !saved) {
        WriteOutputText(
            u"\r\nError: The index file %1 was not saved: %2\r\n"_s.arg(m_fileName, saved.message),
            OUTPUT_APPEND_TEXT);
        return false;
    }
    m_bytes = *bytes;
    m_modified = false;
    WriteOutputText(u"\r\nSave completed\r\n"_s, OUTPUT_APPEND_TEXT);
    return true;
}

void CXIndexFile::FinalRelease() noexcept
{
    try {
        Save();
    } catch (const std::exception& failure) {
        WriteLogText(u"Index file: "_s + QString::fromUtf8(failure.what()));
    }
    AutomationObject::FinalRelease();
}
