#pragma once

#include "platform/FileResult.h"

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>
#include <optional>

namespace platform {

// Replaces the whole file at `path` by `bytes` so that afterwards it holds
// either its old content or all of the new one. The bytes go to a temporary
// file beside the target (a link's target gets them, the link stays; the old
// file's permissions are kept unless `permissions` gives others), are flushed
// and synced to the disk, and only then renamed over the target.
//
// Every short write is caught before the rename: QSaveFile::commit() alone
// can report success after a flush that a full disk cut short, and so put a
// truncated file in place of a whole one.
//
// On failure the message is the system's reason alone, for the caller to put
// into its own sentence. Any thread.
FileResult SaveWholeFile(const QString& path, QByteArrayView bytes,
    std::optional<QFileDevice::Permissions> permissions = std::nullopt);

} // namespace platform
