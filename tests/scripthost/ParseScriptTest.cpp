/*
 * Feeds small script files to CXParseScript and checks what it makes of them: the language, the
 * script text and its first line, the params and data blocks, the order of includes, and the error
 * lines. Tests on inline text build a Parsed, which writes the text to a temporary folder, parses
 * it at once and keeps the result beside the captured output. Tests on includes parse prepared
 * files below the tools folder instead, because includes are looked up there.
 */
#include "scripthost/ParseScript.h"

#include "ScriptTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes `text` (bytes as given) to a .script file in a scratch folder and parses it.
struct Parsed {
    explicit Parsed(const QByteArray& text, const QString& name = QStringLiteral("Case.script"))
    {
        // Kept as a member because the folder's name differs on each run and error lines quote the
        // full path.
        path = folder.filePath(name);
        testsupport::WriteFile(path, text);
        ok = script.ParseFile(path, values);
        output = environment.OutputText();
    }

    // Declared before the parser, so it is built first and destroyed last: the reports of the
    // parse have somewhere to go for as long as the parser lives.
    ScriptTestEnvironment environment;
    QTemporaryDir folder;
    QString path;
    CXParseScript script;
    CScriptFileValues values;
    bool ok = false;
    QString output;
};

QString Report(const QString& path, int line, const QString& message)
{
    return QStringLiteral("File \"%1\" Line %2: %3").arg(path).arg(line).arg(message);
}

} // namespace

TEST(CXParseScript, LanguageTagsAndTheDefault)
{
    struct Case {
        const char* text;
        const char* language;
    };
    // The language may stand on a line of its own or in the script tag, with blanks around the
    // equals sign. Tags match in any case and may be indented, while the value keeps its spelling
    // and loses its quotes. No language gives an empty string, not a default name.
    const Case cases[] = {
        { "!!script\nx();\n!!/script\n", "" },
        { "!!language = VBScript\n!!script\n!!/script\n", "VBScript" },
        { "  !!SCRIPT language = vbscript\n!!/Script\n", "vbscript" },
        { "!!script language=vbscript\n!!/script\n", "" }, // the attribute word is "language=vbscript"
        { "!!script language = 'JScript'\n!!/script\n", "JScript" },
    };
    for (const Case& c : cases) {
        Parsed p(c.text);
        EXPECT_TRUE(p.ok) << c.text;
        EXPECT_EQ(p.script.Language(), QString::fromLatin1(c.language)) << c.text;
        EXPECT_TRUE(p.output.isEmpty()) << p.output.toStdString();
    }
}

TEST(CXParseScript, ScriptTextKeepsTheFilesLineEndsAndItsFirstLine)
{
    Parsed p("// before\r\n!!script\r\nvar a = 1;\rvar b = 2;\nvar c = 3;\r\n!!/script\nignored\n");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.script.ScriptText(), QStringLiteral("var a = 1;\rvar b = 2;\nvar c = 3;\r\n"));
    EXPECT_EQ(p.script.FirstScriptLine(), 3);
}

TEST(CXParseScript, ParamsAndDataGoToTheHostValues)
{
    // An unquoted value ends at the first blank, so plain becomes "a". Quotes keep the blanks, an
    // escaped quote keeps its backslash, and a quote that is never closed runs to the end of the
    // line.
    Parsed p("!!param title = \"a b\"\n!!param plain = a b\n!!param size=3\n!!param quoted = \"x\\\"y\"\n"
             "!!param empty = \"\"\n!!param single = 'it is'\n!!param open = \"to the end\n"
             "!!DATA help\nfirst\n  second\n!!/data\n!!Data other\n!!/DATA\n");
    ASSERT_TRUE(p.ok) << p.output.toStdString();
    EXPECT_EQ(p.values.params.value(QStringLiteral("title")), QStringLiteral("a b"));
    EXPECT_EQ(p.values.params.value(QStringLiteral("plain")), QStringLiteral("a"));
    // Without blanks the whole word is the name. value() also gives an empty string for an unknown
    // name, so contains() has to show that the entry exists.
    EXPECT_TRUE(p.values.params.contains(QStringLiteral("size=3")));
    EXPECT_EQ(p.values.params.value(QStringLiteral("size=3")), QString());
    EXPECT_EQ(p.values.params.value(QStringLiteral("quoted")), QStringLiteral("x\\\"y"));
    EXPECT_EQ(p.values.params.value(QStringLiteral("empty")), QString());
    EXPECT_EQ(p.values.params.value(QStringLiteral("single")), QStringLiteral("it is"));
    EXPECT_EQ(p.values.params.value(QStringLiteral("open")), QStringLiteral("to the end"));
    // Data lines are joined with CR LF although this file uses LF alone; leading blanks stay.
    EXPECT_EQ(p.values.data.value(QStringLiteral("help")), QStringLiteral("first\r\n  second\r\n"));
    EXPECT_EQ(p.values.data.value(QStringLiteral("other")), QString());
}

TEST(CXParseScript, TwoBlocksWhereTheFirstIsEmpty)
{
    Parsed p("!!script\n!!/script\n!!script\nrun();\n!!/script\n");
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.script.ScriptText(), QStringLiteral("run();\n"));
    EXPECT_EQ(p.script.FirstScriptLine(), 4);
}

TEST(CXParseScript, ErrorsNameTheFileAndLine)
{
    struct Case {
        QByteArray text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        { "!!script\nf();\n", 2, "Missing '/script' tag." },
        { "!!data d\ntext\n", 2, "Missing '/data' tag." },
        { "!!/script\n", 1, "Missing 'script' tag." },
        { "!!/data\n", 1, "Missing 'data' tag." },
        { "!!script\n!!script\n", 2, "Illegal 'script' tag." },
        { "!!data a\n!!script\n", 2, "Illegal 'script' tag." },
        { "!!script\n!!data a\n", 2, "Illegal 'data' tag." },
        { "!!data\n!!/data\n", 1, "Data tag requires a name." },
        { "!!script\nx\n!!/script\n!!script\n!!/script\n", 4,
            "Only one 'script' tag per script file is allowed." },
        { "!!language = klingon\n", 1, "Language \"klingon\" not recognized" },
        { "!!include lib.js\n", 1, "\"lib.js\" is not a valid script file" },
        { "\n" + QByteArray(4094, 'x') + "\n", 2, "Line too long.  Maximum length is 4095 characters." },
    };
    for (const Case& c : cases) {
        Parsed p(c.text);
        EXPECT_FALSE(p.ok) << c.message;
        EXPECT_EQ(p.output, Report(p.path, c.line, QString::fromLatin1(c.message))) << c.message;
    }
}

// Text and line end together may take 4094 bytes: 4093 plus LF passes, 4094 without a line end
// passes, 4095 fails.
TEST(CXParseScript, LineLengthLimitAcceptsTheLongestLegalLines)
{
    EXPECT_TRUE(Parsed(QByteArray(4093, 'x') + "\n").ok);
    EXPECT_TRUE(Parsed(QByteArray(4094, 'x')).ok) << "a last line without a line end may hold one more";
    EXPECT_FALSE(Parsed(QByteArray(4095, 'x')).ok);
}

TEST(CXParseScript, ReadingStopsAtTheFirstError)
{
    // Either line alone is an error, so a single report shows that the second was not reached.
    Parsed p("!!/script\n!!/data\n");
    EXPECT_EQ(p.output.count(QStringLiteral("File ")), 1);
}

TEST(CXParseScript, IncludesAreReadFromTheToolsFolderDepthFirst)
{
    CXParseScript script;
    CScriptFileValues values;
    ScriptTestEnvironment environment;
    const QString path
        = ScriptTestEnvironment::ToolsFolder() + QStringLiteral("/Commands/WithIncludes.script");
    ASSERT_TRUE(script.ParseFile(path, values)) << environment.OutputText().toStdString();
    // An included part comes before the file that includes it, so its functions exist when the
    // later text runs; the last part is the parsed object itself, not a copy.
    const auto parts = script.PartsInEngineOrder();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_TRUE(parts[0]->Path().endsWith(QStringLiteral("Lib/Common.script")));
    EXPECT_TRUE(parts[1]->Path().endsWith(QStringLiteral("Lib/Values.script")));
    EXPECT_EQ(parts[2], &script);
    EXPECT_EQ(parts[0]->FirstScriptLine(), 2);
    EXPECT_EQ(values.params.value(QStringLiteral("title")), QStringLiteral("a b"));
    EXPECT_EQ(values.data.value(QStringLiteral("help")), QStringLiteral("first line\r\nsecond line\r\n"));
}

TEST(CXParseScript, BadIncludesAreReportedAgainstTheIncludingLine)
{
    ScriptTestEnvironment environment;
    const QString tools = ScriptTestEnvironment::ToolsFolder();
    struct Case {
        const char* file;
        QString expected;
    };
    // In the cycle the error belongs to CycleB, the file whose include leads back to CycleA,
    // although parsing began with CycleA.
    const Case cases[] = {
        { "Errors/MissingInclude.script",
            Report(tools + QStringLiteral("/Errors/MissingInclude.script"), 1,
                QStringLiteral("\"%1/Lib/Missing.script\" is not a valid script file").arg(tools)) },
        { "Errors/CycleA.script",
            Report(tools + QStringLiteral("/Errors/CycleB.script"), 1,
                QStringLiteral("\"Errors\\CycleA.script\" includes itself")) },
    };
    for (const Case& c : cases) {
        // The environment is shared by both cases, so the first report would otherwise show up in
        // the second comparison.
        environment.ClearOutput();
        CXParseScript script;
        CScriptFileValues values;
        EXPECT_FALSE(script.ParseFile(tools + u'/' + QString::fromLatin1(c.file), values)) << c.file;
        EXPECT_EQ(environment.OutputText(), c.expected) << c.file;
    }
}

TEST(CXParseScript, FileThatCannotBeOpenedIsAnEmptyScript)
{
    ScriptTestEnvironment environment;
    CXParseScript script;
    CScriptFileValues values;
    // A true result therefore does not prove that the file exists. The warning about a bad path is
    // given by the calls that go through the cache.
    EXPECT_TRUE(script.ParseFile(QStringLiteral("/nonexistent/None.script"), values));
    EXPECT_TRUE(script.ScriptText().isEmpty());
    EXPECT_TRUE(environment.OutputText().isEmpty());
}
