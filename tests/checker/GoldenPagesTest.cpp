#include "CheckerTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Every page of the golden folder is checked under the name "page.html" and
// must write exactly its ".out" file (line breaks as LF); a ".options" file
// beside it sets the switches, else the defaults hold. With the environment
// variable TAVELIN_WRITE_GOLDEN set, the test writes what the pages give
// into the ".out" files instead, for a reviewer to read line by line.
TEST(CheckSyntaxGolden, EveryPageWritesItsExpectedLines)
{
    const QString folder = testsupport::FixturePath(u"checker/golden"_s);
    const QStringList pages = QDir(folder).entryList({ u"*.html"_s }, QDir::Files, QDir::Name);
    ASSERT_FALSE(pages.isEmpty());
    for (const QString& page : pages) {
        const QString base = folder + u'/' + page.chopped(5);
        const QString text = QString::fromUtf8(testsupport::ReadFile(folder + u'/' + page));
        const CSyntaxCheckOptions options = QFile::exists(base + u".options"_s)
            ? ReadOptionsFile(base + u".options"_s)
            : CSyntaxCheckOptions {};
        const QString expected = QString::fromUtf8(testsupport::ReadFile(base + u".out"_s));
        const QString written = CheckPage(text, u"page.html"_s, options);
        if (qEnvironmentVariableIsSet("TAVELIN_WRITE_GOLDEN")) {
            testsupport::WriteFile(base + u".out"_s, written.toUtf8());
            continue;
        }
        EXPECT_EQ(written.toStdString(), expected.toStdString()) << page.toStdString();
    }
}
