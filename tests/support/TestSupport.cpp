#include "support/TestSupport.h"

namespace testsupport {

QString SourceDir()
{
    return QStringLiteral(TAVELIN_SOURCE_DIR);
}

QString FixturesDir()
{
    return QStringLiteral(TAVELIN_FIXTURES_DIR);
}

QString FixturePath(const QString& relative)
{
    return FixturesDir() + u'/' + relative;
}

QString BinaryDir()
{
    return QStringLiteral(TAVELIN_BINARY_DIR);
}

} // namespace testsupport
