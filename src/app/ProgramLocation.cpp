#include "app/ProgramLocation.h"

#include "platform/PathHelpers.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The install rules put the program folder's contents here, under the prefix.
constexpr QStringView InstalledProgramFolder = u"share/tavelin-prime";

} // namespace

CProgramLocation CProgramLocation::ForExecutableFolder(const QString& executableFolder)
{
    const QString folder = platform::PathHelpers::StripTrailingSeparators(QDir::cleanPath(executableFolder));
    const QFileInfo executable(folder);
    if (executable.fileName() == u"bin"_s) {
        const QString prefix = executable.path();
        const QString installed = QDir::cleanPath(prefix + u'/' + InstalledProgramFolder.toString());
        if (QFileInfo(installed + u"/Tools"_s).isDir())
            return { installed, prefix };
    }
    // Not installed: the usual prefix, which a program folder elsewhere is outside of.
    return { folder, u"/usr"_s };
}
