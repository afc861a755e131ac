#pragma once

#include "platform/automation/AutomationObject.h"
#include "workspace/project/ProjectRecords.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>

class QFileInfo;

// What a new package is made from (Host.newPackage, the Create Build Package dialog).
struct CPackageDefinition {
    QString packageType;
    QString fileTypes;
    QString sourcePath;
    QString destinationPath;
    QString name;
    QString extraViewFileTypes;
};

// A build package: one folder tree of sources, where their results go and how
// a source file becomes a destination file (".java" to ".class", ".htm"
// copied as ".htm"). Either it takes every source below its folder
// (auto-include) with a set of exceptions, or it holds an explicit set of
// included files. It is a record of the project file and the `Package` script
// object at once; its lifetime is its reference count (the open project holds
// one reference). Members that change it answer to the open project: with no
// project open, or one whose file is read-only, they do nothing. User-interface
// thread, or the thread of the script that holds it; nothing is locked.
//
// Paths are kept with '/' and compared without regard to case, as the stored
// files were written on a system that ignores case; '\' is accepted wherever
// a path comes in.
class CXPackage final : public platform::AutomationObject {
public:
    static const platform::RuntimeClass classCXPackage;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCXPackage; }
    const platform::MemberTable& DispatchMembers() const override;
    // Reads or writes the package record.
    void Serialize(platform::Archive& archive) override;

    static constexpr qint32 RecordVersion = 12;

    CXPackage();
    explicit CXPackage(const CPackageDefinition& definition);

    // Warns in the output panel about a missing source or destination folder;
    // true when the source folder exists.
    bool CheckPaths() const;
    // The project file whose folder is the base of the stored source and destination paths.
    void SetProjectPath(const QString& projectFile);
    const QString& ProjectFolder() const noexcept { return m_projectFolder; }

    // The path texts of the record: empty for an empty path, a line feed for
    // the base itself, else the path relative to the base ("\sub", "\..").
    static void WriteRelativePath(const QString& base, const QString& path, platform::Archive& archive);
    static QString ReadRelativePath(const QString& base, platform::Archive& archive);

    bool IsEqualTo(const CXPackage& other) const;
    // The title, or (stored as the title) a name made from the paths.
    QString GetDisplayName();
    const QString& GetTitle() const noexcept { return m_title; }
    const QString& GetName() const noexcept { return m_name; }
    const QString& GetSourcePath() const noexcept { return m_sourcePath; }
    const QString& GetClassPathRoot() const noexcept { return m_classPathRoot; }
    const QString& GetDestinationPath() const noexcept { return m_destinationPath; }
    const QString& GetSourcePattern() const noexcept { return m_sourcePattern; }
    const QString& GetFileTypes() const noexcept { return m_fileTypes; }
    const QString& GetPackageTypeText() const noexcept { return m_packageType; }
    const QString& GetExtraViewFileTypes() const noexcept { return m_extraViewFileTypes; }
    // The file types from their last '.' on (".class"), or empty.
    QString GetDestinationType() const;
    bool GetIncludeInBuild() const noexcept { return m_includeInBuild; }
    bool GetAutoInclude() const noexcept { return m_autoInclude; }
    bool GetIncludeSubdirectories() const noexcept { return m_includeSubdirectories; }
    bool GetDestinationDiffers() const noexcept { return m_destinationDiffers; }
    void SetIncludeInBuild(bool include) noexcept { m_includeInBuild = include; }
    // Sets the file types (lower-cased) and derives the source pattern.
    void SetFileTypes(const QString& fileTypes);
    void SetDestinationPathOnly(const QString& path);
    bool ProjectHasSourceControl() const;
    // As writing `title`: a changed title marks the project modified and redraws the package.
    void SetTitle(const QString& title);
    const CPathSet& ExcludedFiles() const noexcept { return m_excluded; }
    const CPathSet& IncludedFiles() const noexcept { return m_included; }
    const CPropertyMap& Properties() const noexcept { return m_properties; }

    // Whether a file is one of the package's sources.
    bool IsSourceType(const QString& path) const;
    bool IsInSourceFolder(const QString& path) const;
    bool ContainsFile(const QString& path) const;
    // Whether the project views show the file.
    bool IsShownFile(const QString& path) const;
    bool IsExcludedFolder(const QString& folder) const;
    bool IsInExcludedFolder(const QString& path) const;
    void ExcludeFileFromView(const QString& path);

    // File lists (the scans walk the source folder; see PackageFiles.cpp).
    QStringList CollectFileList() const;
    QStringList ScanSourceFolder(const QString& folder) const;
    QStringList FileList(bool excluded) const;
    QStringList BuildFileList(bool outOfDateOnly) const;
    QStringList DestinationFileList() const;
    // The destination file of a source file, or empty when it has none.
    QString DestinationFileOf(const QString& source) const;
    // The destination folder of a source file: empty unless the destination differs.
    QString DestinationFolderOf(const QString& source) const;

    // Script members.
    QString GetNameMember() const { return m_name; }
    void SetName(QString name) { m_name = std::move(name); }
    QString GetPackageType() const { return m_packageType; }
    QString GetTitleMember() const { return m_title; }
    void SetTitleMember(QString title) { SetTitle(title); }
    void SetDisplayName(QString title);
    QString GetSourcePathMember() const { return m_sourcePath; }
    void SetSourcePath(QString path);
    QString GetDestinationPathMember() const { return m_destinationPath; }
    void SetDestinationPath(QString path);
    bool GetDestinationNotSource() const { return m_destinationDiffers; }
    bool GetAutoIncludeMember() const { return m_autoInclude; }
    void SetAutoInclude(bool autoInclude);
    bool GetIncludeSubdirectoriesMember() const { return m_includeSubdirectories; }
    void SetIncludeSubdirectories(bool include);
    bool GetIncludeInBuildMember() const { return m_includeInBuild; }
    void SetIncludeInBuildMember(bool include) { m_includeInBuild = include; }
    QString GetExtraViewFileTypesMember() const { return m_extraViewFileTypes; }
    void SetExtraViewFileTypes(QString types);
    platform::Variant GetFileListMember(platform::Variant excluded);
    platform::Variant GetBuildFileList(platform::Variant outOfDateOnly);
    platform::Variant GetDestinationFileList();
    platform::Variant GetDestinationFile(platform::Variant file);
    QString GetDestinationPathOf(platform::Variant file);
    bool IncludeFile(platform::Variant file);
    bool ExcludeFile(platform::Variant file);
    bool IsEqualToMember(platform::Variant package);
    platform::Variant GetProperty(QString name, platform::Variant defaultValue);
    bool SetProperty(QString name, platform::Variant value);
    platform::Variant RemoveProperty(QString name);
    QString GetJavaClassPath() const { return m_destinationPath; }
    QString GetJavaSourceClassPath() const { return m_classPathRoot; }
    bool SourceHasPackageStatement(platform::Variant file);
    QString GetSourceFileType() const;
    QString GetDestinationFileType() const;
    void ForceUpdate();

private:
    enum class Scan { PackageFiles, ExcludedFiles, OutOfDateFiles, DestinationFiles };

    void LoadRecord(platform::Archive& archive);
    void StoreRecord(platform::Archive& archive) const;
    void LoadPathSet(platform::Archive& archive, qint32 version, CPathSet& set);
    void StorePathSet(platform::Archive& archive, const CPathSet& set) const;
    void ApplyOldFileTypes();
    void FixJavaName();
    void SetExtraViewList(const QString& types);
    bool IsJavaLike() const;
    bool IsShownExtension(const QString& path) const;
    QString PathInFileArgument(const platform::Variant& file) const;
    std::optional<QString> FileToMove(const platform::Variant& file, const QString& method);
    void RunScan(Scan scan, const QString& folder, QStringList& found) const;
    bool ScanAccepts(Scan scan, const QFileInfo& file) const;
    void RecomputeDestinationDiffers();

    QString m_name;
    QString m_title;
    QString m_packageType;
    QString m_sourcePath; // without a trailing separator
    QString m_destinationPath; // without a trailing separator
    QString m_classPathRoot; // the source path, less the Java package's own folders
    QString m_fileTypes; // lower case: source type then destination type (".java.class")
    QString m_sourcePattern; // m_fileTypes up to and including its last '.' (".java.")
    QString m_extraViewFileTypes;
    QStringList m_extraViewList; // m_extraViewFileTypes split at '.', each piece with its '.'
    QString m_projectFolder;
    QString m_projectFile;
    CPathSet m_excluded;
    CPathSet m_included;
    CPropertyMap m_properties;
    qint32 m_reserved = 0;
    bool m_autoInclude = true;
    bool m_includeSubdirectories = true;
    bool m_includeInBuild = true;
    bool m_destinationDiffers = false;
    mutable std::map<QString, bool> m_viewTypeCache; // extension -> a template opens it
};

// The first package of the open project that holds the file, or (with
// `prefix`, for packages that include subfolders) whose source folder
// contains it, or whose source folder it is. Null with no project open.
CXPackage* FindPackageForFile(const QString& path, bool prefix);

// The old classes of version-4 project files: a class tag names one of them
// before each package record. They have no data.
class CPackage : public platform::Object {
public:
    static const platform::RuntimeClass classCPackage;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCPackage; }
};
class CJavaApplicationPackage final : public CPackage {
public:
    static const platform::RuntimeClass classCJavaApplicationPackage;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCJavaApplicationPackage; }
};
class CJavaAppletPackage final : public CPackage {
public:
    static const platform::RuntimeClass classCJavaAppletPackage;
    const platform::RuntimeClass& GetRuntimeClass() const override { return classCJavaAppletPackage; }
};
