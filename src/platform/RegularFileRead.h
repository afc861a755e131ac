#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Why a file named by outside data was not read.
enum class FileReadRefusal {
    None,
    CannotOpen, // missing, unreadable, or no file at all
    NotARegularFile, // a device, a pipe, a socket or a folder: reading it could block or never end
    TooLarge, // more than the caller's limit
};

struct FileReadResult {
    QByteArray bytes; // the whole file when read
    FileReadRefusal refusal = FileReadRefusal::None;
};

// Reads a whole file that outside data names (a page's script source, a
// document's DTD): only a regular file, and only up to `maxBytes`. The file
// is opened without blocking and tested after opening, so a pipe or device
// swapped in for the file is refused, never read. Any thread.
FileReadResult ReadRegularFile(const QString& path, qint64 maxBytes);

} // namespace platform
