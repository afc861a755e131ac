/*
 * Mounts a tmpfs of a given size over a temporary folder, which a test can fill with one file and
 * free again by removing it. The constructor either mounts or leaves a skip reason.
 */
#include "support/SmallDisk.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

constexpr char FillerName[] = "filler";

} // namespace

SmallDisk::SmallDisk(int kilobytes)
{
    if (!m_folder.isValid()) {
        m_skipReason = u"no temporary folder for the small disk"_s;
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
            options.constData())
        != 0) {
        m_skipReason
            = u"a small tmpfs cannot be mounted here (%1); run the tests as root to check a full disk"_s.arg(
                QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // The unmount comes before the folder member removes its directory. Being lazy, it also works
    // while a file on the disk is still open, where a plain unmount would fail as busy.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
}

void SmallDisk::Fill()
{
    // Appending makes a second call go on after the filler's earlier bytes; writing from the start
    // would overwrite them and take no new room.
    const int fd = ::open(QFile::encodeName(FilePath(QString::fromLatin1(FillerName))).constData(),
        O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'x');
    // Whole blocks first, then single bytes for what a partly used page leaves.
    while (::write(fd, block.constData(), size_t(block.size())) > 0) { }
    while (::write(fd, "x", 1) > 0) { }
    ::close(fd);
}

void SmallDisk::Empty()
{
    QFile::remove(FilePath(QString::fromLatin1(FillerName)));
}

} // namespace testsupport
