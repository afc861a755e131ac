/*
 * Finds the file system type of the mount that holds a folder and decides from it whether the
 * files are remote. Only a FUSE folder leads to the mount table being read; other types are judged
 * by their number alone. If the table can't be read, the type comes out empty and the folder
 * counts as local.
 */
#include "base/MountTable.h"

#include "base/FileOperations.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <linux/magic.h>

using namespace Qt::StringLiterals;

namespace {

// A mount point as the mount table writes it: blanks, tabs, line breaks
// and backslashes as three octal digits after a backslash ("\040").
QString DecodeMountPoint(QByteArrayView field)
{
    // Decoding works on raw bytes and converts to text only at the end, so a multi-byte character
    // is never split.
    QByteArray bytes;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QByteArrayView digits = i + 3 < field.size() ? field.sliced(i + 1, 3) : QByteArrayView();
        const bool octal = field[i] == '\\' && digits.size() == 3
            && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; });
        if (octal) {
            bytes += char(digits.toByteArray().toInt(nullptr, 8));
            i += 3;
        } else {
            bytes += field[i];
        }
    }
    return QFile::decodeName(bytes);
}

bool MountPointContains(const QString& mountPoint, const QString& folder)
{
    // The root already ends in a slash, so the boundary test below would fail for it. That test
    // keeps "/mnt/a" from claiming "/mnt/ab".
    if (mountPoint == u"/")
        return folder.startsWith(u'/');
    return folder.startsWith(mountPoint)
        && (folder.size() == mountPoint.size() || folder[mountPoint.size()] == u'/');
}

QByteArray ReadMountTable()
{
    QFile table(u"/proc/self/mountinfo"_s);
    return table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
}

} // namespace

QString MountTypeOf(QByteArrayView mountInfo, const QString& folder)
{
    QString type;
    qsizetype longest = -1;
    for (const QByteArray& line : mountInfo.toByteArray().split('\n')) {
        // ID, parent, device, root, mount point, options, optional fields,
        // "-", type, source, super options.
        const QList<QByteArray> fields = line.split(' ');
        // Optional fields vary in number, so the type is found from the "-", at index 6 at the
        // earliest. Short lines, such as the empty one after the last line break, are skipped.
        qsizetype separator = 6;
        while (separator < fields.size() && fields[separator] != "-")
            ++separator;
        if (separator + 1 >= fields.size())
            continue;
        const QString mountPoint = DecodeMountPoint(fields[4]);
        // With >= a later mount on the same point replaces the earlier one, which it hides.
        if (mountPoint.size() >= longest && MountPointContains(mountPoint, folder)) {
            longest = mountPoint.size();
            type = QString::fromLatin1(fields[separator + 1]);
        }
    }
    return type;
}

bool IsNetworkFuseType(QStringView mountType)
{
    static const QStringList NetworkStores { u"sshfs"_s, u"rclone"_s, u"gvfsd-fuse"_s, u"s3fs"_s,
        u"curlftpfs"_s, u"davfs"_s, u"smbnetfs"_s, u"glusterfs"_s, u"ceph-fuse"_s, u"gcsfuse"_s, u"goofys"_s,
        u"blobfuse"_s, u"blobfuse2"_s, u"juicefs"_s, u"mfs"_s, u"lizardfs"_s, u"httpdirfs"_s, u"onedriver"_s,
        u"google-drive-ocamlfuse"_s };
    constexpr QStringView Prefix = u"fuse.";
    // The name after the prefix must match exactly; "fuseblk" lacks the dot and so counts as
    // local.
    return mountType.startsWith(Prefix) && NetworkStores.contains(mountType.sliced(Prefix.size()));
}

QString FolderMountType(const QString& folder)
{
    // The mount table names mount points without links.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The canonical path is empty when the folder doesn't exist; the path is then matched as
    // given.
    return MountTypeOf(ReadMountTable(), canonical.isEmpty() ? folder : canonical);
}

bool IsNetworkFileSystem(std::int64_t type, const QString& folder)
{
    if (type != FUSE_SUPER_MAGIC)
        return IsNetworkFileSystemType(type);
    return IsNetworkFuseType(FolderMountType(folder));
}
