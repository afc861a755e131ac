#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace platform::inet {

// One entry of a folder listing as the FTP clients see it.
struct FtpEntry {
    enum class Kind {
        File,
        Folder,
        // A symbolic link or an entry whose kind the server did not say:
        // only trying to enter it tells a folder from a file.
        Unknown,
    };
    QString name;
    Kind kind = Kind::File;
    qint64 size = -1; // -1 when the server gave none
    QDateTime lastWrite; // invalid when the server gave none; UTC
};

// Parses one line of a LIST answer in the Unix `ls -l` style (vsftpd,
// pyftpdlib, ProFTPD) or the DOS style (IIS). Lines of other forms, totals,
// and entries whose names could be mistaken for a path ("", ".", "..", a
// separator, a control character) give nothing. `now` decides the year of
// dates given without one (the last twelve months).
std::optional<FtpEntry> ParseFtpListLine(const QString& line, const QDateTime& now);

// Whether a name from a server may be used as one component of a local or
// remote path: not empty, not "." or "..", no '/' or '\', no control character.
bool IsSafeEntryName(const QString& name);

} // namespace platform::inet
