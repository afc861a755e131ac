/*
 * Holds one open archive for a script and writes single entries of it to files. Setting the path
 * opens the archive and swaps it in; extraction takes its own share of the archive under the lock
 * and then works without the lock, so a long extraction does not hold up other calls.
 */
#include "scripting/objects/files/Zip.h"

#include "base/FileNames.h"
#include "base/FileOperations.h"
#include "base/FileUtilities.h"
#include "base/OutputWriter.h"
#include "base/ZipArchive.h"

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXZip::classCXZip { "CXZip", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXZip> };
static const RegisterRuntimeClass registerZip(CXZip::classCXZip);

CXZip::CXZip() = default;

CXZip::CXZip(const QString& path)
{
    SetPath(path);
}

CXZip::~CXZip() = default;

const MemberTable& CXZip::DispatchMembers() const
{
    static const MemberTable table {
        Property<&CXZip::GetPath, &CXZip::SetPath>(u"path"), // 1
        ReadOnlyProperty<&CXZip::GetType>(u"type"), // 2
        Method<&CXZip::Extract>(u"extract"), // 3
    };
    return table;
}

QString CXZip::GetPath() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

void CXZip::SetPath(QString path)
{
    std::shared_ptr<CZipArchive> archive;
    // Opened before the lock is taken, so other threads do not wait for the disk. When opening
    // fails, the new path is stored all the same, with no archive.
    if (!path.isEmpty())
        archive = CZipArchive::Open(path);
    std::lock_guard lock(m_mutex);
    m_path = std::move(path);
    m_archive = std::move(archive);
}

bool CXZip::Extract(QString entry, QString destination)
{
    std::shared_ptr<CZipArchive> archive;
    {
        std::lock_guard lock(m_mutex);
        // This share keeps the archive alive even if another thread sets a new path during the
        // extraction.
        archive = m_archive;
    }
    if (!archive || destination.isEmpty())
        return false;
    // Asked before any folder is made, so a missing entry leaves no empty folder behind.
    if (!archive->HasEntry(entry))
        return false;
    QString folder;
    GetParentPath(folder, destination);
    if (!folder.isEmpty() && !IsFolderPath(folder) && !CreateDirectoryPath(folder)) {
        WriteOutputText(u"Cannot create directory %1\n"_s.arg(folder), OUTPUT_APPEND_TEXT);
        return false;
    }
    if (const FileResult extracted = archive->ExtractEntry(entry, destination); !extracted) {
        WriteOutputText(u"Error: "_s + extracted.message + u"\r\n"_s, OUTPUT_APPEND_TEXT);
        return false;
    }
    return true;
}
