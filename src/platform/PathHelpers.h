#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace platform {

// Device and inode of a file: two paths name one file exactly when these match.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Low-level path pieces shared by every path function of the program. Paths
// from scripts, settings and stored files may use '\' as well as '/', so both
// count as separators wherever a path is split or joined; results use '/'.
// Stateless; safe on any thread.
class PathHelpers {
public:
    static bool IsSeparator(QChar c) noexcept { return c == u'/' || c == u'\\'; }
    static QString NormalizeSeparators(QString path);

    // Index of the last '/' or '\', or -1.
    static qsizetype FindLastSeparator(QStringView path) noexcept;
    // Where the component that starts at `from` ends: the next separator at
    // or after it, or the path's length.
    static qsizetype EndOfComponent(QStringView path, qsizetype from) noexcept;
    // A drive-letter form such as "C:\x", which scripts and stored files may carry.
    static bool StartsWithDrive(QStringView path) noexcept { return path.size() > 1 && path[1] == u':'; }
    // The network form "\\server\share" (of either separator).
    static bool StartsWithTwoSeparators(QStringView path) noexcept
    {
        return path.size() > 1 && IsSeparator(path[0]) && IsSeparator(path[1]);
    }
    // Everything after the last separator (the whole path when there is none).
    static QString FileName(QStringView path);
    // Everything before the last separator, without it; empty when there is none.
    // The root "/" stays "/".
    static QString Directory(QStringView path);
    // `base` and `relative` joined by exactly one '/'; an empty side gives the other.
    static QString Join(QStringView base, QStringView relative);
    static QString StripTrailingSeparators(QString path);

    // The program's own files (Tools tree, keyword folders, data files) are
    // spelled several ways. When `path` does not exist as written, each
    // component is matched without regard to case (an exact match wins; among
    // several case-variants the first in name order). Nothing when no match.
    static std::optional<QString> FindProgramFile(const QString& path);
    // As FindProgramFile, but resolves as many leading components as exist and
    // keeps the rest as written: the path at which to create a missing file.
    static QString MatchProgramPathCase(const QString& path);

    static std::optional<FileIdentity> Identity(const QString& path);
    // True when both paths exist and name one file (also through links).
    static bool IsSameFile(const QString& first, const QString& second);
};

} // namespace platform
