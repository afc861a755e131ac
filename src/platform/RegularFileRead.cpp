/*
 * Opens, tests and reads a file through one descriptor, so the path is looked up only once and the
 * tests hold for the very file whose bytes are returned.
 */
#include "platform/RegularFileRead.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileReadResult ReadRegularFile(const QString& path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return { {}, FileReadRefusal::CannotOpen };
    FileReadResult result;
    struct stat status { };
    if (::fstat(fd, &status) != 0) {
        result.refusal = FileReadRefusal::CannotOpen;
    } else if (!S_ISREG(status.st_mode)) {
        result.refusal = FileReadRefusal::NotARegularFile;
    } else if (status.st_size > maxBytes) {
        result.refusal = FileReadRefusal::TooLarge;
    } else {
        // The QFile only borrows the descriptor, which the close at the end releases. One byte
        // beyond the limit is requested: with maxBytes 10, a result of 11 bytes shows that the
        // file is too large, while 10 bytes pass.
        QFile file;
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            result.refusal = FileReadRefusal::CannotOpen;
        else
            result.bytes = file.read(maxBytes + 1);
        // A file that grew since it was tested is refused as well.
        if (result.bytes.size() > maxBytes) {
            result.bytes.clear();
            result.refusal = FileReadRefusal::TooLarge;
        }
    }
    ::close(fd);
    return result;
}

} // namespace platform
