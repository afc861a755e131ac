#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// Folders on network file systems (NFS, SMB/CIFS, FUSE mounts of remote
// stores such as sshfs or rclone). A change made there by another machine
// raises no change notification here, so a tree over such a folder is
// listed again on a timer instead of waiting for changes. FUSE also serves
// local disks (NTFS partitions, encrypted or merged folders), which notify
// as any local folder does: the mount's type in the mount table tells the
// two apart. Any thread.

// The time between two listings of a tree over a network folder when its
// tab chose none.
inline constexpr int NetworkFolderRefreshMs = 30000;

// The type of the file system that holds a folder (statfs's f_type), none
// when it cannot be told.
using FileSystemTypeQuery = std::function<std::optional<std::int64_t>(const QString& folder)>;
// Puts another query in statfs's place (a test pretends a folder lies on
// NFS); an empty one brings statfs back.
void SetFileSystemTypeQuery(FileSystemTypeQuery query);
std::optional<std::int64_t> FileSystemType(const QString& folder);
bool IsOnNetworkFileSystem(const QString& folder);

// The type of the mount that holds a folder (an absolute path without
// links), as a mount table in the form of /proc/self/mountinfo names it
// ("ext4", "fuse.sshfs", "fuseblk"): the mount with the longest mount point
// that contains the folder, the later of two on one point. Empty when none
// contains it.
QString MountTypeOf(QByteArrayView mountInfo, const QString& folder);
// The type of the mount that holds a folder, by this process's mount table;
// empty when it cannot be told.
QString FolderMountType(const QString& folder);
// Whether a FUSE mount of that type reaches its files over the network.
// Only known network stores count: an unknown type is taken for a local
// one, which notifies of its changes as a local folder does.
bool IsNetworkFuseType(QStringView mountType);

// Writes the warning that a tree over a network folder is refreshed on a
// timer, the first time in the run it is called.
void WarnOfNetworkFolderOnce();
// The next call warns again (a test's fresh start).
void ForgetNetworkFolderWarning();
