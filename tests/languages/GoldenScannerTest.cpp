/*
 * Colours whole files from their first line and compares every rendered line with a stored
 * rendering. CheckFolder makes one document per input file with a root tag from RootFor, scans all
 * of it, and only then renders it, since rendering reads the runs the scan leaves. The fixture
 * defines the built-in colour classes first, in the table that keyword loading and rendering both
 * use.
 */
#include "ColoringTestSupport.h"
#include "languages/TexTag.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Golden folders: each input file of tests/fixtures/languages/golden/<kind>/
// stands beside "<file>.expected", its lines as the scanner colours them
// («class|text» for coloured pieces). Set TAVELIN_UPDATE_GOLDEN=1 to write
// the expected files from the scanners' present output.

namespace {

// Every kind other than "tex" gets the C-like language with JavaScript keywords, the "c" folder
// included.
std::unique_ptr<CSyntaxTag> RootFor(const QString& kind)
{
    if (kind == u"tex")
        return std::make_unique<CTexTag>();
    return std::make_unique<CGenericLanguageTag>(CLikeConfig(ShippedKeywords(u"javascript"_s)));
}

QStringList SplitLines(const QByteArray& bytes)
{
    // Only one final newline is dropped: "a\nb\n" gives two lines, while "a\n\n" keeps its empty
    // second line.
    QString text = QString::fromUtf8(bytes);
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

void CheckFolder(const QString& kind)
{
    const QDir folder(testsupport::FixturePath(u"languages/golden/"_s + kind));
    const QStringList inputs
        = folder.entryList(QDir::Files, QDir::Name).filter(QRegularExpression(u"^(?!.*\\.expected$)"_s));
    // A folder without inputs fails here; otherwise the loop would pass with nothing compared.
    ASSERT_FALSE(inputs.isEmpty()) << kind.toStdString();
    const bool update = qEnvironmentVariableIsSet("TAVELIN_UPDATE_GOLDEN");
    for (const QString& input : inputs) {
        CColoredDocument document(SplitLines(testsupport::ReadFile(folder.filePath(input))), RootFor(kind));
        document.Coloring().ScanAll();
        const QStringList colored = document.RenderAll();
        const QString expectedPath = folder.filePath(input + u".expected"_s);
        // Updating compares nothing. The newline added at the end is the one SplitLines takes off
        // when the file is read back.
        if (update) {
            testsupport::WriteFile(expectedPath, (colored.join(u'\n') + u'\n').toUtf8());
            continue;
        }
        const QStringList expected = SplitLines(testsupport::ReadFile(expectedPath));
        // The loop below indexes both lists with n, so their sizes must agree first. A mismatch
        // returns from the function and leaves the folder's later files uncompared.
        ASSERT_EQ(colored.size(), expected.size()) << input.toStdString();
        for (int n = 0; n < colored.size(); ++n)
            EXPECT_EQ(colored[n], expected[n]) << input.toStdString() << " line " << n;
    }
}

class GoldenScannerTest : public ::testing::Test {
protected:
    void SetUp() override { ColorClassTable().DefineBuiltInClasses(); }
};

} // namespace

TEST_F(GoldenScannerTest, TexDocuments)
{
    CheckFolder(u"tex"_s);
}

TEST_F(GoldenScannerTest, GenericLanguageWithShippedKeywords)
{
    CheckFolder(u"c"_s);
}
