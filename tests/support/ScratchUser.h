#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

// The environment for a started copy of the program: offscreen, with its home
// and XDG folders (data, config, runtime) under the root, so that it touches
// nothing of the user running the tests. Makes the runtime folder, owner-only.
QProcessEnvironment ScratchUserEnvironment(const QString& root);

} // namespace testsupport
