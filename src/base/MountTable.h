#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>

// The kernel's table of mounts, read to tell a folder whose files live on
// another machine. FUSE serves network stores (sshfs, rclone, gvfs) and local
// disks alike (NTFS partitions, encrypted or merged folders): only the
// mount's type in the table tells them apart. Any thread.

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

// Whether a folder on a file system of that type (statfs's f_type) keeps
// its files on another machine; a FUSE mount is asked of the mount table.
bool IsNetworkFileSystem(std::int64_t type, const QString& folder);
