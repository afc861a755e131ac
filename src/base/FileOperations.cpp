/*
 * Copies, moves and deletes files and folder trees through Linux system calls, and reads or
 * changes their times, read-only state and hidden state. The public functions turn a path into
 * native bytes, check the target where that matters, and pass trees to two recursive helpers that
 * handle one folder level per call. Changes report a FileResult whose text carries the system's
 * error, while queries give an empty optional when the path cannot be read. Replaced files and the
 * hidden-names list are written beside the old one and renamed over it, so a failed write leaves
 * the old content in place.
 */
#include "base/FileOperations.h"

#include "base/MountTable.h"
#include "base/NativePaths.h"

#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;
using platform::FileResult;

namespace {

// One mebibyte, the buffer size of the copy that goes through user memory.
constexpr qsizetype CopyChunk = 1 << 20;

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The default argument reads errno at the moment of the call. Code that does other work after the
// failing system call must save the number first and pass it.
FileResult Failed(const QString& what, const QString& path, int error = errno)
{
    return FileResult::Failure(u"%1 \"%2\": %3"_s.arg(what, path, ErrorText(error)));
}

// Closes a descriptor when the scope ends.
class Descriptor {
public:
    // Takes over the descriptor. A negative number from a failed open is accepted, so the caller
    // tests Get() afterwards.
    explicit Descriptor(int fd) noexcept
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would close the same number twice, and by then the number could belong to another
    // open file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const noexcept { return m_fd; }
    // Reports a close error, which the destructor cannot do. The member is set to -1 first, so the
    // destructor does not close the number again. With nothing open the answer is true.
    bool Close() noexcept
    {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || close(fd) == 0;
    }

private:
    int m_fd;
};

// Copies the bytes from one open file to another: in the kernel where the
// file systems allow it, else through a buffer.
bool CopyBytes(int from, int to)
{
    for (;;) {
        // Null offsets make the kernel advance both file positions, so the buffered loop below can
        // carry on from wherever this one stops.
        const ssize_t copied = copy_file_range(from, nullptr, to, nullptr, std::size_t(1) << 30, 0);
        if (copied == 0)
            return true;
        if (copied > 0)
            continue;
        if (errno == EINTR)
            continue;
        // These codes mean that the kernel cannot copy between these two files, which the buffer
        // can still do. Others, such as a full disk, would fail there too and end the copy.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            return false;
        break; // the rest goes through the buffer
    }
    QByteArray buffer(CopyChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = read(from, buffer.data(), std::size_t(buffer.size()));
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write may take less than it was given. If 4096 of 1048576 bytes are taken, the next
        // turn starts at offset 4096 with 1044480 left.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer.constData() + done, std::size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += put;
        }
    }
}

// Writes a copy of an open file at `target`: created new (refusing one that
// exists), or written beside it and renamed over it.
FileResult CopyFileData(int from, const struct stat& status, const QByteArray& target,
    const QString& targetText, ExistingTarget existing)
{
    // Both names start as the target itself and change only when an existing entry is replaced.
    // Otherwise the copy is created directly under its final name.
    QByteArray replaced = target;
    QByteArray writeTo = target;
    if (existing == ExistingTarget::Replace && access(target.constData(), F_OK) == 0) {
        struct stat old { };
        if (stat(target.constData(), &old) == 0 && S_ISDIR(old.st_mode))
            return Failed(u"Cannot replace the folder"_s, targetText, EISDIR);
        // Renaming over a file needs write permission on its folder, not on the file, so without
        // this test a read-only file would be replaced.
        if (stat(target.constData(), &old) == 0 && (old.st_mode & S_IWUSR) == 0)
            return Failed(u"Cannot replace the read-only file"_s, targetText, EACCES);
        // A link keeps pointing where it did: the file it names gets the copy.
        if (char* real = realpath(target.constData(), nullptr)) {
            replaced = real;
            free(real);
        }
        // The temporary name lies in the folder of the real file, which keeps the later rename
        // within one folder. The process id keeps two running programs from choosing the same
        // name.
        writeTo = replaced + ".tavelin-copy-" + QByteArray::number(getpid());
    }
    // O_EXCL makes the open fail when the name is taken, even by a dangling link. Mode 0600 keeps
    // other users out until the source's permissions are set after the copy.
    Descriptor out(open(writeTo.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (out.Get() < 0)
        return Failed(u"Cannot create"_s, targetText);
    const timespec times[2] = { status.st_atim, status.st_mtim };
    // The times come last because writing the bytes would move the modification time again. The
    // mask 07777 drops the file type bits from the mode, and fchmod, unlike open, is not reduced
    // by the umask.
    const bool written = CopyBytes(from, out.Get()) && fchmod(out.Get(), status.st_mode & 07777) == 0
        && futimens(out.Get(), times) == 0;
    // Saved at once, because closing the file may overwrite errno.
    const int error = errno;
    // Close comes first in the condition so that it runs in either case. Some file systems report
    // a failed write only on close, so that counts as a failure too and the partial file is
    // removed.
    if (!out.Close() || !written) {
        unlink(writeTo.constData());
        return Failed(u"Cannot write"_s, targetText, written ? errno : error);
    }
    // The names differ only when an existing file is replaced. The rename swaps the files in one
    // step, so a reader sees the old content or the new, not a mixture.
    if (writeTo != target && rename(writeTo.constData(), replaced.constData()) != 0) {
        const int renameError = errno;
        unlink(writeTo.constData());
        return Failed(u"Cannot replace"_s, targetText, renameError);
    }
    return FileResult::Success();
}

// Copies one entry and calls itself for the contents of a folder. CopyPath sets followLink, so a
// link named as the source is copied as what it points to; entries below it are passed false and
// stay links. On failure the entries copied so far remain, and it is for the caller to remove
// them.
FileResult CopyTree(const QByteArray& source, const QString& sourceText, const QByteArray& target,
    const QString& targetText, ExistingTarget existing, bool followLink)
{
    struct stat status { };
    if ((followLink ? stat(source.constData(), &status) : lstat(source.constData(), &status)) != 0)
        return Failed(u"Cannot read"_s, sourceText);
    if (S_ISLNK(status.st_mode)) {
        QByteArray points(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = readlink(source.constData(), points.data(), std::size_t(points.size()));
        if (length < 0)
            return Failed(u"Cannot read"_s, sourceText);
        // readlink writes no terminating zero, so its returned length marks the end of the text.
        // The text is kept as it is, and a relative link is then resolved from its new folder.
        points.truncate(length);
        if (symlink(points.constData(), target.constData()) != 0)
            return Failed(u"Cannot create"_s, targetText);
        return FileResult::Success();
    }
    if (S_ISDIR(status.st_mode)) {
        // mkdir fails on an existing name, so a folder is not merged into another even with
        // Replace. The owner's bits are added so that the copy can be filled: a source mode of
        // 0555 starts as 0755.
        if (mkdir(target.constData(), (status.st_mode & 07777) | S_IRWXU) != 0)
            return Failed(u"Cannot create"_s, targetText);
        FileResult result;
        WalkFolder(sourceText, 1, [&](const CFolderEntry& entry) {
            const QString childTarget = targetText + u'/' + entry.name;
            result = CopyTree(NativePath(entry.path), entry.path, NativePath(childTarget), childTarget,
                ExistingTarget::Refuse, false);
            // The first failure ends the walk and stays in result for the return below.
            return result ? FolderVisit::Continue : FolderVisit::Stop;
        });
        // Gives back the source's exact mode after filling, including bits that the umask took
        // away in mkdir. It runs after a failed entry as well.
        chmod(target.constData(), status.st_mode & 07777);
        return result;
    }
    // Pipes, sockets and devices are refused before the open, which could wait forever on a pipe
    // without a writer.
    if (!S_ISREG(status.st_mode))
        return Failed(u"Cannot copy"_s, sourceText, EINVAL);
    Descriptor in(open(source.constData(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        return Failed(u"Cannot read"_s, sourceText);
    return CopyFileData(in.Get(), status, target, targetText, existing);
}

// Removes the contents before the folder, since rmdir accepts only an empty one. lstat does not
// follow links, so a link to a folder is unlinked and the folder it names keeps its files.
FileResult DeleteTree(const QByteArray& path, const QString& text)
{
    struct stat status { };
    if (lstat(path.constData(), &status) != 0)
        return Failed(u"Cannot delete"_s, text);
    if (S_ISDIR(status.st_mode)) {
        FileResult result;
        WalkFolder(text, 1, [&](const CFolderEntry& entry) {
            result = DeleteTree(NativePath(entry.path), entry.path);
            return result ? FolderVisit::Continue : FolderVisit::Stop;
        });
        // The failure names the entry that could not be deleted. Entries removed before it are
        // gone.
        if (!result)
            return result;
        return rmdir(path.constData()) == 0 ? FileResult::Success() : Failed(u"Cannot delete"_s, text);
    }
    return unlink(path.constData()) == 0 ? FileResult::Success() : Failed(u"Cannot delete"_s, text);
}

// "a" gives ".", "/a" gives "/" and "/b/a" gives "/b". Both "." and "/" are their own parents,
// which ends the climb in DriveKind.
QByteArray ParentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The ".hidden" file of a path's folder: one name a line.
QByteArray HiddenListPath(const QByteArray& path)
{
    return ParentOf(path) + "/.hidden";
}

// A list that cannot be opened counts as having no names.
QList<QByteArray> HiddenNames(const QByteArray& path)
{
    FILE* stream = fopen(HiddenListPath(path).constData(), "rb");
    if (!stream)
        return {};
    QByteArray content;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, stream)) > 0 && content.size() < (1 << 20))
        content.append(buffer, qsizetype(got));
    fclose(stream);
    QList<QByteArray> names = content.split('\n');
    // A list that ends with a line break splits into an empty last part, which is no name.
    names.removeAll(QByteArray());
    return names;
}

// True when `target` would lie inside the folder `source` (through links
// too): copying a folder there would copy its own copy without end.
bool IsInsideFolder(const QByteArray& source, const QByteArray& target)
{
    char* folder = realpath(source.constData(), nullptr);
    // The target usually does not exist yet and could not be resolved, so its parent is resolved
    // instead.
    char* parent = realpath(ParentOf(target).constData(), nullptr);
    bool inside = false;
    if (folder && parent) {
        const QByteArray from(folder);
        const QByteArray into(parent);
        // The added slash keeps siblings apart: "/a/bc" begins with "/a/b" but not with "/a/b/".
        // The root already ends in a slash and gets no second one.
        inside = into == from || into.startsWith(from.endsWith('/') ? from : from + '/');
    }
    free(folder);
    free(parent);
    return inside;
}

} // namespace

// Refuse is tested without following links, so a dangling link at the target also counts as taken.
// The test against copying into itself has to come before CopyTree creates the target folder.
FileResult CopyPath(const QString& source, const QString& target, ExistingTarget existing)
{
    const QByteArray from = NativePath(source);
    const QByteArray to = NativePath(target);
    if (existing == ExistingTarget::Refuse && PathEntryExists(target))
        return Failed(u"Cannot copy onto"_s, target, EEXIST);
    if (IsFolderPath(source) && IsInsideFolder(from, to))
        return Failed(u"Cannot copy a folder into itself"_s, target, EINVAL);
    return CopyTree(from, source, to, target, existing, true);
}

// Tries the cheapest way first: a rename that refuses an existing target, then a check and a plain
// rename where the file system lacks that, and last a copy followed by deleting the source.
FileResult MovePath(const QString& source, const QString& target)
{
    const QByteArray from = NativePath(source);
    const QByteArray to = NativePath(target);
    if (!PathEntryExists(source))
        return Failed(u"Cannot move"_s, source, ENOENT);
    // The kernel tests the target and renames in one step, so no other process can create the
    // target in between.
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return FileResult::Success();
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: check, then rename.
        if (PathEntryExists(target))
            return Failed(u"Cannot move onto"_s, target, EEXIST);
        if (rename(from.constData(), to.constData()) == 0)
            return FileResult::Success();
        error = errno;
    }
    if (error == EEXIST)
        return Failed(u"Cannot move onto"_s, target, EEXIST);
    if (error != EXDEV)
        return Failed(u"Cannot move"_s, source, error);
    // Another file system: the source goes only once its copy is whole. The
    // kernel tells of the other file system before of a target that exists,
    // and a failed copy is removed, so a target that exists is refused first.
    if (PathEntryExists(target))
        return Failed(u"Cannot move onto"_s, target, EEXIST);
    // Links are not followed here, so moving a link moves the link itself.
    if (FileResult copied = CopyTree(from, source, to, target, ExistingTarget::Refuse, false); !copied) {
        // Removes what was copied so far. The caller gets the copy's error, whatever comes of this
        // clean-up.
        if (PathEntryExists(target))
            DeleteTree(to, target);
        return copied;
    }
    // When the source cannot be deleted completely, the failure is reported and the full copy
    // stays at the target.
    return DeleteTree(from, source);
}

FileResult DeletePath(const QString& path)
{
    return DeleteTree(NativePath(path), path);
}

// lstat looks at the entry itself, so a link whose target is gone still exists here. IsFolderPath
// follows links and accepts a link to a folder.
bool PathEntryExists(const QString& path)
{
    struct stat status { };
    return !path.isEmpty() && lstat(NativePath(path).constData(), &status) == 0;
}

bool IsFolderPath(const QString& path)
{
    struct stat status { };
    return !path.isEmpty() && stat(NativePath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Looks at the owner's write bit alone, which is not the same as whether this process may write.
// An empty path or one that cannot be read gives no answer.
std::optional<bool> IsReadOnlyPath(const QString& path)
{
    struct stat status { };
    if (path.isEmpty() || stat(NativePath(path).constData(), &status) != 0)
        return std::nullopt;
    return (status.st_mode & S_IWUSR) == 0;
}

FileResult SetReadOnlyPath(const QString& path, bool readOnly)
{
    const QByteArray native = NativePath(path);
    struct stat status { };
    if (stat(native.constData(), &status) != 0)
        return Failed(u"Cannot change"_s, path);
    // Setting takes the write bit from everyone, clearing gives it back to the owner only: 0664
    // becomes 0444 and then 0644.
    const mode_t mode
        = readOnly ? (status.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (status.st_mode | S_IWUSR);
    return chmod(native.constData(), mode & 07777) == 0 ? FileResult::Success()
                                                        : Failed(u"Cannot change"_s, path);
}

// A name is hidden by a leading dot or by an entry in its folder's list. A path that does not
// exist gives no answer.
std::optional<bool> IsHiddenPath(const QString& path)
{
    if (!PathEntryExists(path))
        return std::nullopt;
    const QByteArray native = NativePath(path);
    const QByteArray name = NameOf(native);
    return name.startsWith('.') || HiddenNames(native).contains(name);
}

FileResult SetHiddenPath(const QString& path, bool hidden)
{
    const QByteArray native = NativePath(path);
    const QByteArray name = NameOf(native);
    QList<QByteArray> names = HiddenNames(native);
    // Nothing is written when the list already agrees. A leading dot hides a name whatever the
    // list says, so such a path is left alone in both directions.
    if (hidden == names.contains(name) || name.startsWith('.'))
        return FileResult::Success();
    if (hidden)
        names.append(name);
    else
        names.removeAll(name);
    // The list is written beside itself and renamed over it.
    const QByteArray list = HiddenListPath(native);
    const QByteArray temporary = list + ".tavelin-" + QByteArray::number(getpid());
    // O_TRUNC lets a temporary file left under the same name be reused.
    Descriptor out(open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (out.Get() < 0)
        return Failed(u"Cannot change"_s, path);
    // Each name gets its own line break, the last one too. When no names remain, the list becomes
    // an empty file and is not deleted.
    const QByteArray content = names.isEmpty() ? QByteArray() : names.join('\n') + '\n';
    const bool written = write(out.Get(), content.constData(), std::size_t(content.size())) == content.size();
    // The rename runs only after a full write and a good close, so on failure the old list is
    // still whole.
    if (!out.Close() || !written || rename(temporary.constData(), list.constData()) != 0) {
        unlink(temporary.constData());
        return Failed(u"Cannot change"_s, path);
    }
    return FileResult::Success();
}

std::optional<std::int64_t> LastWriteTime(const QString& path)
{
    struct stat status { };
    if (path.isEmpty() || stat(NativePath(path).constData(), &status) != 0)
        return std::nullopt;
    // Milliseconds since 1970, with the rest cut off: 12 s and 345678901 ns give 12345. The
    // nanoseconds count forward from the second even before 1970, so -1 s and 500000000 ns give
    // -500.
    return std::int64_t(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
}

std::optional<std::int64_t> CreationTime(const QString& path)
{
    struct statx status { };
    if (path.isEmpty()
        || statx(AT_FDCWD, NativePath(path).constData(), 0, STATX_BTIME | STATX_MTIME, &status) != 0)
        return std::nullopt;
    // Not every file system records a creation time. The returned mask tells whether it was filled
    // in, and the modification time stands in when it was not.
    const statx_timestamp& time = (status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_mtime;
    return std::int64_t(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

FileResult SetLastWriteTime(const QString& path, std::int64_t milliseconds)
{
    std::int64_t seconds = milliseconds / 1000;
    // Division rounds toward zero, so a negative time needs one step down: -1500 gives -1 and then
    // -2, as 1500 gives 1.
    if (milliseconds < 0 && milliseconds % 1000 != 0)
        --seconds; // whole seconds at or before the time
    // UTIME_OMIT leaves the access time as it is. The fraction of the second is dropped.
    const timespec times[2] = { { 0, UTIME_OMIT }, { time_t(seconds), 0 } };
    return utimensat(AT_FDCWD, NativePath(path).constData(), times, 0) == 0
        ? FileResult::Success()
        : Failed(u"Cannot change"_s, path);
}

// Adds up file lengths over the whole tree. Links are neither followed nor counted, and a file
// that has vanished since it was listed adds nothing. With skipHiddenFolders, folders with a
// leading dot are left out with their contents, but hidden files elsewhere still count.
std::int64_t FolderTreeSize(const QString& folder, bool skipHiddenFolders)
{
    std::int64_t total = 0;
    WalkFolder(folder, std::numeric_limits<int>::max(), [&](const CFolderEntry& entry) {
        if (entry.isLink)
            return FolderVisit::Continue;
        if (entry.isFolder)
            return skipHiddenFolders && entry.name.startsWith(u'.') ? FolderVisit::Skip
                                                                    : FolderVisit::Continue;
        struct stat status { };
        if (lstat(NativePath(entry.path).constData(), &status) == 0)
            total += std::int64_t(status.st_size);
        return FolderVisit::Continue;
    });
    return total;
}

// The 64-bit parameter holds numbers such as 0xFF534D42, which would turn negative in a signed
// 32-bit one.
bool IsNetworkFileSystemType(std::int64_t type) noexcept
{
    switch (type) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case CODA_SUPER_MAGIC:
    case AFS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

QString DriveKind(const QString& path)
{
    struct statfs status { };
    QByteArray native = NativePath(path);
    // A path that does not exist yet is asked about by its nearest existing folder.
    while (statfs(native.constData(), &status) != 0) {
        const QByteArray parent = ParentOf(native);
        // The top of the path has been reached without an answer; another turn would ask the same
        // question forever.
        if (parent == native)
            return u"unknown"_s;
        native = parent;
    }
    if (IsNetworkFileSystem(std::int64_t(status.f_type), PathText(native)))
        return u"network"_s;
    switch (status.f_type) {
    case ISOFS_SUPER_MAGIC:
    case 0x15013346: // UDF
        return u"cdrom"_s;
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
        return u"ramdisk"_s;
    default:
        break;
    }
    // Removable media are mounted under the desktop's media folders.
    const QString text = PathText(native);
    // The text is that of the nearest existing folder found above. A disc or network mount under
    // these folders has already been answered by its file system type.
    if (text.startsWith(u"/media/"_s) || text.startsWith(u"/run/media/"_s))
        return u"removable"_s;
    return u"fixed"_s;
}

FileResult CreateEmptyFile(const QString& path)
{
    // Without O_TRUNC or O_EXCL, an existing file keeps its content and the call still succeeds.
    const int fd = open(NativePath(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        return Failed(u"Cannot create"_s, path);
    return close(fd) == 0 ? FileResult::Success() : Failed(u"Cannot create"_s, path);
}

FileResult CreateSymbolicLink(const QString& link, const QString& target)
{
    // The system call takes the target first and the link second, the reverse of this function.
    // The target need not exist, but an entry already at the link's path makes the call fail.
    return symlink(NativePath(target).constData(), NativePath(link).constData()) == 0
        ? FileResult::Success()
        : Failed(u"Cannot create"_s, link);
}
