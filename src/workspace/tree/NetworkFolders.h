#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// Folders on network file systems (NFS, SMB/CIFS, FUSE mounts of remote
// stores such as sshfs or rclone). A change made there by another machine
// raises no change notification here, so a tree over such a folder is
// listed again on a timer instead of waiting for changes. A FUSE mount of a
// local disk notifies as any local folder does and is not one of them
// (base/MountTable.h). Any thread.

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

// Writes the warning that a tree over a network folder is refreshed on a
// timer, the first time in the run it is called.
void WarnOfNetworkFolderOnce();
// The next call warns again (a test's fresh start).
void ForgetNetworkFolderWarning();
