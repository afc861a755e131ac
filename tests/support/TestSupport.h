#pragma once

#include <QString>
#include <QTemporaryDir>

// Helpers shared by every test binary: where the fixtures and the built
// program live, and a scratch folder that is removed when the test ends.
namespace testsupport {

QString SourceDir();
QString FixturesDir();
QString FixturePath(const QString& relative);
QString BinaryDir();

} // namespace testsupport
