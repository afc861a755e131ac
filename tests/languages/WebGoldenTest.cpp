#include "WebTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The pages and scripts of tests/fixtures/languages/web/ as their editors
// colour and indent them, against "golden/web/<file>.expected": per line the
// indentation level the language gives a line there (-1: none), a tab, and
// the line's colours («class|text» for coloured pieces). Set
// TAVELIN_UPDATE_GOLDEN=1 to write the expected files from the present output.

namespace {

struct CLanguageOf {
    std::unique_ptr<CSyntaxTag> root;
    ColoringMaker coloring;
};

CLanguageOf LanguageFor(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix();
    if (suffix == u"js")
        return { webtest::JavaScriptRoot(), webtest::ScriptColoring() };
    if (suffix == u"vbs")
        return { webtest::VBScriptRoot(), webtest::ScriptColoring() };
    if (suffix == u"wrl")
        return { webtest::VrmlRoot(), webtest::VrmlColoring() };
    webtest::CPageOptions options;
    if (suffix == u"vm")
        options.directiveChars = u"#$"_s;
    if (suffix == u"jsp")
        options.serverScriptLanguage = 3;
    return { webtest::HtmlRoot(options), webtest::HtmlColoring(options) };
}

class WebGoldenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { webtest::LoadShippedKeywords(); }
};

} // namespace

TEST_F(WebGoldenTest, PagesAndScriptsColourAndIndentAsExpected)
{
    const QDir inputs(testsupport::FixturePath(u"languages/web"_s));
    const QDir expectations(testsupport::FixturePath(u"languages/golden/web"_s));
    const bool update = qEnvironmentVariableIsSet("TAVELIN_UPDATE_GOLDEN");
    const QStringList names = inputs.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        CLanguageOf language = LanguageFor(name);
        CColoredDocument document(webtest::SplitLines(testsupport::ReadFile(inputs.filePath(name))),
            std::move(language.root), language.coloring);
        document.Coloring().ScanAll();
        QStringList out;
        for (int n = 0; n < document.LineCount(); ++n)
            out << QString::number(webtest::IndentLevel(document, n)) + u'\t' + document.Render(n);
        const QString expectedPath = expectations.filePath(name + u".expected"_s);
        if (update) {
            testsupport::WriteFile(expectedPath, (out.join(u'\n') + u'\n').toUtf8());
            continue;
        }
        const QStringList expected = webtest::SplitLines(testsupport::ReadFile(expectedPath));
        ASSERT_EQ(out.size(), expected.size());
        for (int n = 0; n < out.size(); ++n)
            EXPECT_EQ(out[n], expected[n]) << "line " << n + 1;
    }
}
