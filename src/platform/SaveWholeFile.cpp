#include "platform/SaveWholeFile.h"

#include <QSaveFile>
#include <cerrno>
#include <unistd.h>

namespace platform {

FileResult SaveWholeFile(
    const QString& path, QByteArrayView bytes, std::optional<QFileDevice::Permissions> permissions)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileResult::Failure(file.errorString());
    const auto fail = [&file](const QString& reason) {
        file.cancelWriting();
        return FileResult::Failure(reason);
    };
    if (permissions && !file.setPermissions(*permissions))
        return fail(file.errorString());
    // The flush and the device's error state are checked here, because the
    // commit ignores a flush that fails inside it.
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush()
        || file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    // A disk that allocates late reports a lack of room only when the data
    // goes out; the commit would ignore that too. A file that cannot be
    // synced at all (EINVAL) is written as it is.
    if (::fsync(file.handle()) != 0 && errno != EINVAL)
        return fail(qt_error_string(errno));
    if (!file.commit())
        return FileResult::Failure(file.errorString());
    return FileResult::Success();
}

} // namespace platform
