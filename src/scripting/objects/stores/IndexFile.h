#pragma once

#include "platform/automation/AutomationObject.h"
#include "scripting/objects/stores/IndexNode.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

// One `.index` property file: a directory of named properties, each one value
// of the value store (IndexNode.h). Scripts get it from Host.getIndexFile
// (shared per name); the help index makes its own objects to read.
//
// File: a header word, the file's own path (stored string), the count, then
// each property as a stored string and its node tree; properties in the order
// they were first stored. Opening keeps the file's bytes, so nested values
// load from the same bytes the directory came from. A damaged file keeps the
// properties read before the damage.
//
// Saved when the last reference goes and the directory was changed: every
// tree is loaded whole, then the file is replaced through a temporary file
// renamed over it, with its own header word (a new file gets the header word
// of the last index file read in this run, 0 when none was). A save that
// fails says why in the output panel and leaves the old file whole. Any
// thread: one lock guards the object.
class CXIndexFile final : public platform::AutomationObject, private CIndexSource {
public:
    static const platform::RuntimeClass classCXIndexFile;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXIndexFile; }
    const platform::MemberTable& DispatchMembers() const override;

    CXIndexFile() = default;

    // Script members.
    QString GetType() const { return QStringLiteral("IndexFile"); }
    QString GetFileName() const;
    std::int32_t GetCount() const;
    void RemoveAll();
    platform::Variant GetHeadPosition();
    bool WriteProperty(QString name, platform::Variant value);
    bool RemoveProperty(QString name);
    platform::Variant ReadNextProperty(platform::Variant position);
    platform::Variant ReadProperty(QString name, platform::Variant key);

    // Binds to an existing file (a relative name that is not found as it
    // stands is looked for in the documents folder) and reads its directory.
    bool OpenExisting(const QString& path);
    // Binds to a file name (relative: in the documents folder, whose missing
    // folders are made) and creates the file empty when it does not exist;
    // true only when it was created now.
    bool CreateNew(const QString& path);
    // The top node of a property (a reference is never a top node), or null.
    // Nested references resolve through ResolveNode.
    CIndexNode* GetProperty(const QString& name) const;
    CIndexNode* ResolveNode(CIndexNode* node) const;
    // The last change of the first `*.index` file of the documents folder,
    // found once; invalid while there is none.
    QDateTime GetFolderTime();
    // Reads a directory from bytes as though they were the file's.
    void LoadBytes(const QString& fileName, QByteArray bytes);
    // The file's bytes for the directory as it stands; none when a stored
    // value cannot be read from the old bytes.
    std::optional<QByteArray> MakeBytes();
    // Writes the file when the directory changed; false when that failed.
    bool Save();
    bool IsModified() const;

    // Texts the help index keeps with the object.
    QString title;
    QString address;

protected:
    void FinalRelease() noexcept override;

private:
    struct Property {
        QString name;
        IndexNodePtr tree;
    };
    using PropertyId = std::uint64_t; // positions hold the id of the next property; 0 is the end

    QByteArrayView SourceBytes() const noexcept override { return m_bytes; }
    void ReadDirectory();
    std::optional<QByteArray> MakeBytesLocked(QString* unreadable);
    PropertyId FirstId() const;

    mutable std::mutex m_mutex;
    QString m_fileName;
    QByteArray m_bytes; // the file as it was read; references load from it
    std::uint32_t m_headerWord = 0;
    bool m_hasHeaderWord = false;
    std::map<PropertyId, Property> m_properties; // in the order first stored
    std::unordered_map<QString, PropertyId> m_ids;
    PropertyId m_nextId = 1;
    bool m_modified = true;
    QDateTime m_folderTime;
};
