// Moving files to the trash the way the desktop's file managers keep it: a
// "files" folder with the trashed entries and an "info" folder with one
// ".trashinfo" record each (the original path and the deletion date), in the
// home trash for files on the home file system and in the trash at the top
// of the file's own file system otherwise. An entry is only ever renamed
// into the trash, never copied, so nothing is half-trashed.

#include "base/FileOperations.h"
#include "base/NativePaths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::FileResult;

namespace {

struct TrashFolder {
    QByteArray root; // holds "files" and "info"
    QByteArray topFolder; // the file system's top for a trash there; empty for the home trash
};

QByteArray HomeTrash()
{
    QByteArray data = qgetenv("XDG_DATA_HOME");
    if (data.isEmpty() || !data.startsWith('/'))
        data = QDir::homePath().toLocal8Bit() + "/.local/share";
    return data + "/Trash";
}

bool MakeOwnFolder(const QByteArray& path)
{
    if (mkdir(path.constData(), 0700) == 0)
        return true;
    struct stat status { };
    // An existing folder must be a real folder of this user, never a link.
    return errno == EEXIST && lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == getuid();
}

bool MakeFolderPath(const QByteArray& path)
{
    for (qsizetype slash = path.indexOf('/', 1); slash >= 0; slash = path.indexOf('/', slash + 1)) {
        const QByteArray part = path.left(slash);
        if (access(part.constData(), F_OK) != 0 && mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return MakeOwnFolder(path);
}

bool Prepare(const TrashFolder& trash)
{
    return MakeFolderPath(trash.root) && MakeOwnFolder(trash.root + "/files")
        && MakeOwnFolder(trash.root + "/info");
}

dev_t DeviceOf(const QByteArray& path)
{
    struct stat status { };
    return lstat(path.constData(), &status) == 0 ? status.st_dev : dev_t(-1);
}

// The top folder of the file system that holds the path.
QByteArray TopFolderOf(const QByteArray& path)
{
    const dev_t device = DeviceOf(path);
    QByteArray top = path;
    for (;;) {
        const qsizetype slash = top.lastIndexOf('/');
        const QByteArray parent = slash <= 0 ? QByteArray("/") : top.left(slash);
        if (parent == top || DeviceOf(parent) != device)
            return top;
        top = parent;
    }
}

std::optional<TrashFolder> TrashFor(const QByteArray& path)
{
    TrashFolder home { HomeTrash(), {} };
    QByteArray homeParent = home.root;
    while (access(homeParent.constData(), F_OK) != 0 && homeParent.contains('/'))
        homeParent = homeParent.left(std::max<qsizetype>(1, homeParent.lastIndexOf('/')));
    if (DeviceOf(homeParent) == DeviceOf(path))
        return home;
    const QByteArray top = TopFolderOf(path);
    const QByteArray uid = QByteArray::number(getuid());
    // An administrator's shared ".Trash" (sticky, not a link) takes a folder per user.
    struct stat shared { };
    const QByteArray sharedTrash = (top == "/" ? QByteArray() : top) + "/.Trash";
    if (lstat(sharedTrash.constData(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX))
        return TrashFolder { sharedTrash + '/' + uid, top };
    return TrashFolder { (top == "/" ? QByteArray() : top) + "/.Trash-" + uid, top };
}

QByteArray InfoRecord(const QByteArray& path, const QByteArray& topFolder)
{
    QByteArray stored = path;
    if (!topFolder.isEmpty() && topFolder != "/" && stored.startsWith(topFolder + '/'))
        stored = stored.mid(topFolder.size() + 1);
    return "[Trash Info]\nPath=" + stored.toPercentEncoding("/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(u"yyyy-MM-ddThh:mm:ss"_s).toLatin1() + '\n';
}

} // namespace

FileResult TrashPath(const QString& path)
{
    const QByteArray absolute = NativePath(QFileInfo(path).absoluteFilePath());
    struct stat status { };
    if (path.isEmpty() || lstat(absolute.constData(), &status) != 0)
        return FileResult::Failure(u"Cannot move \"%1\" to the trash: %2"_s.arg(
            path, QString::fromLocal8Bit(std::strerror(ENOENT))));
    const std::optional<TrashFolder> trash = TrashFor(absolute);
    if (!trash || !Prepare(*trash))
        return FileResult::Failure(
            u"Cannot move \"%1\" to the trash: there is no trash folder it may use"_s.arg(path));
    const QByteArray name = absolute.mid(absolute.lastIndexOf('/') + 1);
    const QByteArray record = InfoRecord(absolute, trash->topFolder);
    // The record claims the name first (made exclusively), so two programs
    // trashing files of one name never take the same one.
    for (int number = 1; number < 10000; ++number) {
        const QByteArray entry = number == 1 ? name : name + '.' + QByteArray::number(number);
        const QByteArray info = trash->root + "/info/" + entry + ".trashinfo";
        const int fd = open(info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        const bool written = write(fd, record.constData(), std::size_t(record.size())) == record.size();
        const bool closed = close(fd) == 0;
        const QByteArray target = trash->root + "/files/" + entry;
        if (written && closed
            && renameat2(AT_FDCWD, absolute.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return FileResult::Success();
        const int error = errno;
        unlink(info.constData());
        if (error == EEXIST)
            continue; // an entry without its record holds the name

        return FileResult::Failure(
            u"Cannot move \"%1\" to the trash: %2"_s.arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    return FileResult::Failure(u"Cannot move \"%1\" to the trash: no name is free in it"_s.arg(path));
}
