#pragma once

#include "platform/automation/AutomationObject.h"
#include "platform/automation/Variant.h"

#include <QString>
#include <cstdint>

// The stateless object scripts use (as the named item `File`, or from the
// Host) for paths and file operations that belong to no one file: the
// program's folders, relative, full and named-folder paths, moving, renaming,
// copying, deleting and trashing, folder searches, drive kinds, opening
// files in editors, archives, documents and shortcuts (symbolic links).
// Path parameters take a text or a file object. An operation onto a target
// that exists is refused, never carried out under another name; a file open
// as a document is neither moved, renamed nor deleted. Any thread; editors
// are reached through the main window.
class CXFileUtilities final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXFileUtilities;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXFileUtilities; }
    const platform::MemberTable& DispatchMembers() const override;
    void Serialize(platform::Archive&) override { }

    // Script members.
    QString GetDataPath();
    QString GetToolsPath();
    QString GetRelativePath(QString path, QString base);
    bool SetDirectory(platform::Variant path);
    platform::Variant GetDirectory();
    QString GetApplicationPath();
    bool Move(platform::Variant source, platform::Variant target);
    bool Rename(platform::Variant source, QString newName);
    bool Copy(platform::Variant source, QString target);
    QString MapToDriveBasedPath(QString path);
    QString GetDocumentsPath();
    QString GetLibraryPath();
    bool DeleteFile(platform::Variant path, platform::Variant toTrash);
    QString AbbreviatePath(QString path, std::int32_t maximum);
    bool Exists(QString path);
    QString GetRelativeBackupPath(platform::Variant path);
    QString GetLayoutPath();
    bool IsReadOnly(platform::Variant path);
    platform::Variant Search(QString folder, QString pattern, platform::Variant depth);
    platform::Variant GetFolderSize(QString folder);
    QString GetDriveType(QString path);
    bool Accessible(QString path);
    platform::Variant Open(QString path, bool readOnly);
    platform::Variant OpenAs(QString path, QString fileType, bool readOnly, platform::Variant flag);
    platform::Variant NewZip(QString path);
    bool CreateShortcutFile(
        QString shortcut, QString target, QString arguments, QString workingFolder, QString description);
    platform::Variant NewDocument(QString path);
    QString GetFullPath(QString base, QString path);
    QString GetUNCPath(platform::Variant path);
    QString ExpandNamedDirectoryPath(QString path);
    QString CreateNamedDirectoryPath(QString path);
};
