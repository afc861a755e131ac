/*
 * Builds on the current process environment and redirects the home and XDG folders under one root;
 * of these only the runtime folder is created here.
 */
#include "support/ScratchUser.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace testsupport {

QProcessEnvironment ScratchUserEnvironment(const QString& root)
{
    const QString runtime = root + u"/run"_s;
    QDir().mkpath(runtime);
    // An XDG runtime folder must be open to its owner alone (0700), while mkpath leaves the mode
    // to the umask.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"HOME"_s, root + u"/home"_s);
    environment.insert(u"XDG_DATA_HOME"_s, root + u"/home/.local/share"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, root + u"/home/.config"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    return environment;
}

} // namespace testsupport
