#pragma once

#include "platform/FileResult.h"

#include <QString>
#include <cstdint>
#include <optional>

// The file operations of the file objects and the file utilities of
// scripts: copy, move and rename files and folder trees, delete them or move
// them to the trash, and read and set what Linux keeps of a file's attributes
// and times. An operation never replaces or renames around a target that
// exists unless the caller asks for replacing: it is refused. Paths go through
// NativePath, so names of any bytes work. Any thread; no windows.

enum class ExistingTarget {
    Refuse, // a target that exists is an error
    Replace, // a file that exists is replaced whole (never half-written)
};

// Copies a file (its mode and last-write time with it) or a folder tree
// (symbolic links inside it stay links). The target's folder must exist.
platform::FileResult CopyPath(const QString& source, const QString& target, ExistingTarget existing);
// Moves or renames a file or folder; across file systems it is copied and
// the source removed once the copy is whole. A target that exists is refused.
platform::FileResult MovePath(const QString& source, const QString& target);
// Removes a file, a symbolic link (not what it points to) or a folder tree.
platform::FileResult DeletePath(const QString& path);
// Moves a file or folder to the user's trash as the freedesktop trash does
// (the home trash, or the trash at the top of the file's own file system), so
// that the desktop's trash can list and restore it.
platform::FileResult TrashPath(const QString& path);

// True when something (a dangling link too) stands at the path.
bool PathEntryExists(const QString& path);
bool IsFolderPath(const QString& path);

// Read-only: the file's owner may not write it. Nothing for a missing path.
std::optional<bool> IsReadOnlyPath(const QString& path);
platform::FileResult SetReadOnlyPath(const QString& path, bool readOnly);
// Hidden: a name that begins with '.', or one listed in its folder's
// ".hidden" file (which the desktop's file managers read). Setting adds the
// name to that file or takes it out; a dot-name stays hidden.
std::optional<bool> IsHiddenPath(const QString& path);
platform::FileResult SetHiddenPath(const QString& path, bool hidden);

// Times in milliseconds since 1970 (UTC). The creation time is the birth time
// where the file system keeps one, else the last-write time.
std::optional<std::int64_t> LastWriteTime(const QString& path);
std::optional<std::int64_t> CreationTime(const QString& path);
// Sets the last-write time to whole seconds; the access time stays.
platform::FileResult SetLastWriteTime(const QString& path, std::int64_t milliseconds);

// The sum of the sizes of the files in a folder tree (64 bits; symbolic links
// are not followed; hidden folders left out when asked).
std::int64_t FolderTreeSize(const QString& folder, bool skipHiddenFolders);

// What kind of storage holds the path: "fixed", "network", "removable",
// "cdrom", "ramdisk", or "unknown" when it cannot be told.
QString DriveKind(const QString& path);
// Whether a file system type (statfs's f_type) is one whose files live on
// another machine: NFS, SMB/CIFS, Coda, AFS. FUSE is not among them, since it
// serves local disks too: IsNetworkFileSystem of base/MountTable.h tells a
// FUSE folder by its mount.
bool IsNetworkFileSystemType(std::int64_t type) noexcept;

// Creates the file empty when it does not exist (an existing one is kept).
platform::FileResult CreateEmptyFile(const QString& path);
// A symbolic link at `link` that points to `target`.
platform::FileResult CreateSymbolicLink(const QString& link, const QString& target);
