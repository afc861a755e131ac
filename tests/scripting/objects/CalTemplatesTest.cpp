// CAL templates compiled into generator programs: each fixture template's
// program is pinned by a golden file, must be valid JavaScript to a second
// engine (node --check), and, run on our own JScript engine with a real
// generator context, must write its golden output text. Set
// CAL_UPDATE_GOLDEN=1 to rewrite the golden files after a deliberate change.

#include "ObjectsTestSupport.h"
#include "scripthost/EventScripts.h"
#include "scripthost/cal/CalCompiler.h"
#include "scripting/objects/cal/CalContext.h"
#include "scripting/objects/values/List.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void WriteText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

void CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

// The JavaScript between the program's script tags.
QString ScriptBlock(const QString& program)
{
    const qsizetype start = program.indexOf(u"!!Script\r\n"_s);
    const qsizetype end = program.lastIndexOf(u"!!/Script"_s);
    return start < 0 || end < 0 ? program : program.mid(start + 10, end - start - 10);
}

// What node says about the text as a script; empty when it parses. Without
// node the check is left out, except under CI, whose install script brings it.
QString NodeSyntaxErrors(const QString& javascript, const QString& folder)
{
    const QString node = QStandardPaths::findExecutable(u"node"_s);
    if (node.isEmpty())
        return qEnvironmentVariableIsSet("CI") ? u"node is not installed"_s : QString();
    const QString path = folder + u"/check.js"_s;
    WriteText(path, javascript);
    QProcess process;
    process.start(node, { u"--check"_s, path });
    process.waitForFinished(60000);
    return process.exitCode() == 0 ? QString() : QString::fromUtf8(process.readAllStandardError());
}

class CalTemplateFolder : public ::testing::Test {
protected:
    CalTemplateFolder() { CopyTree(Fixtures(), m_dir.path()); }

    static QString Fixtures() { return ObjectsTestEnvironment::Fixture(u"cal"_s); }
    QString Template(const QString& name) const { return m_dir.path() + u'/' + name; }
    // Paths in programs and messages name the copy; golden files name "<dir>".
    QString Portable(QString text) const { return text.replace(m_dir.path(), u"<dir>"_s); }

    void ExpectGolden(const QString& actual, const QString& goldenName)
    {
        const QString golden = Fixtures() + u"/golden/"_s + goldenName;
        if (qEnvironmentVariableIsSet("CAL_UPDATE_GOLDEN"))
            WriteText(golden, actual);
        EXPECT_EQ(actual.toStdString(), ReadText(golden).toStdString()) << goldenName.toStdString();
    }

    // Runs the template's program with its output kept as text.
    QString Generate(const QString& name)
    {
        DispatchRef<CXCALContext> context(new CXCALContext(Template(name)));
        context->OpenOutput(Variant(), Variant(std::int32_t(8 | 32)));
        const std::optional<QString> program = context->EnsureCompiled(Template(name), true);
        EXPECT_TRUE(program.has_value());
        const Variant self(DispatchPtr(context.get()));
        Variant result;
        RunScriptFunction(u"Generate"_s, program.value_or(QString()), &result, &self);
        return context->CloseOutput().ToText().ValueOr(QString());
    }

    ObjectsTestEnvironment m_environment;
    QTemporaryDir m_dir;
};

class CalTemplates : public CalTemplateFolder, public ::testing::WithParamInterface<const char*> { };

TEST_P(CalTemplates, ProgramMatchesItsGoldenFileAndIsValidJavaScript)
{
    const QString name = QString::fromUtf8(GetParam());
    CCALCompiler compiler(0, nullptr);
    const QString program = compiler.CompileTemplateText(Template(name), QString());
    ExpectGolden(Portable(program), QFileInfo(name).fileName() + u".script"_s);
    EXPECT_EQ(NodeSyntaxErrors(ScriptBlock(program), m_dir.path()).toStdString(), "");
}

TEST_P(CalTemplates, GeneratedTextMatchesItsGoldenFile)
{
    const QString name = QString::fromUtf8(GetParam());
    const QString text = Generate(name);
    ExpectGolden(
        Portable(text) + u"\n--- output panel ---\n"_s + Portable(m_environment.OutputLines().join(u'\n')),
        QFileInfo(name).fileName() + u".out"_s);
}

INSTANTIATE_TEST_SUITE_P(EveryCommandAndReference, CalTemplates,
    ::testing::Values("text.html-template", "conditions.html-template", "loops.html-template",
        "functions.html-template", "scripts.html-template", "outputs.html-template", "includes.html-template",
        "parsers.html-template", "odd \"dir\" é/odd.html-template"));

void SetModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// A program is compiled again when its template is newer than it, and only then.
TEST_F(CalTemplateFolder, OnlyAChangedTemplateIsCompiledAgain)
{
    const QString path = Template(u"again.html-template"_s);
    WriteText(path, u"first\n"_s);
    DispatchRef<CXCALContext> context(new CXCALContext(path));
    const std::optional<QString> program = context->EnsureCompiled(path, false);
    ASSERT_TRUE(program.has_value());
    const QDateTime written = QDateTime::currentDateTime().addSecs(-3600);
    SetModified(path, written);
    SetModified(*program, written.addSecs(60));

    EXPECT_EQ(context->EnsureCompiled(path, false), program);
    EXPECT_EQ(QFileInfo(*program).lastModified(), written.addSecs(60)) << "an unchanged template";

    WriteText(path, u"second\n"_s);
    SetModified(path, written.addSecs(120));
    EXPECT_EQ(context->EnsureCompiled(path, false), program);
    EXPECT_TRUE(ReadText(*program).contains(u"second"_s)) << "a changed template";
    EXPECT_GT(QFileInfo(*program).lastModified(), written.addSecs(120));
}

// A generator that throws names the template line its failing code came
// from, whatever the thrown value; code copied unchanged from a script block
// has no template line of its own and names only the program's line.
TEST_F(CalTemplateFolder, UncaughtThrowNamesTheTemplateLine)
{
    const struct {
        const char* text;
        int templateLine; // 0: none
    } cases[] = {
        { "first\nsecond\nthen ${(function () { throw new Error(\"boom\"); })()}\n", 3 },
        { "first\n#if (true)\n#{ ${ throw 7; } }\n#end\n", 3 },
        { "#function fail($what)\nbefore\n#{ ${ throw what; } }\n#end\nfirst\n#fail(x)\n", 3 },
        { "first\n#script\nfunction fail() {\n  throw \"boom\";\n}\n#end\nthen ${fail()}\n", 0 },
        { "#function f()\nx\n#end\n#script\nthrow \"at load\";\n#end\n", 0 },
    };
    for (const auto& each : cases) {
        WriteText(Template(u"throws.html-template"_s), QString::fromUtf8(each.text));
        m_environment.ClearOutput();
        Generate(u"throws.html-template"_s);
        const QString output = Portable(m_environment.OutputLines().join(u'\n'));
        EXPECT_TRUE(output.contains(u"File \"<dir>/Scripts/throws.html-template.script\" Line "_s))
            << output.toStdString();
        const QString named = u"File \"<dir>/throws.html-template\" Line %1: Error in the template"_s;
        if (each.templateLine == 0)
            EXPECT_FALSE(output.contains(u"Error in the template"_s)) << each.text << "\n"
                                                                      << output.toStdString();
        else
            EXPECT_TRUE(output.contains(named.arg(each.templateLine))) << each.text << "\n"
                                                                       << output.toStdString();
    }
}

} // namespace

namespace {

// A "##" comment goes into the program as one JavaScript line comment,
// whatever it holds: a line or paragraph separator ends a line there, so
// copied as it stands it would end the comment early, and the rest of the
// comment would be code (a program that does not compile, or output lines
// that vanish into a block comment it opened).
TEST_F(CalTemplateFolder, LineCommentsHoldingLineSeparatorsStayComments)
{
    for (const char16_t separator : { u'\u2028', u'\u2029' }) {
        SCOPED_TRACE(int(separator));
        const QString text = u"## a"_s + QChar(separator) + u" /*\nline one\n## */ and"_s + QChar(separator)
            + u"\nline two */ stays\n"_s;
        WriteText(Template(u"separators.html-template"_s), text);
        CCALCompiler compiler(0, nullptr);
        const QString program
            = compiler.CompileTemplateText(Template(u"separators.html-template"_s), QString());
        EXPECT_EQ(NodeSyntaxErrors(ScriptBlock(program), m_dir.path()).toStdString(), "");
        EXPECT_EQ(Generate(u"separators.html-template"_s).toStdString(), "line one\r\nline two */ stays\r\n");
    }
}

} // namespace

namespace {

// The text of the page's <pre> blocks, entities read.
QStringList PreformattedBlocks(const QString& page)
{
    static const QRegularExpression pre(
        u"<pre>(.*?)</pre>"_s, QRegularExpression::DotMatchesEverythingOption);
    QStringList blocks;
    for (QRegularExpressionMatchIterator it = pre.globalMatch(page); it.hasNext();) {
        QString block = it.next().captured(1);
        block.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&amp;"_s, u"&"_s);
        blocks << block;
    }
    return blocks;
}

// The help page on templates shows an example and the text it makes: the
// example makes that text.
TEST_F(CalTemplateFolder, TheHelpPagesExampleMakesTheTextThePageShows)
{
    const QStringList blocks = PreformattedBlocks(
        ReadText(QStringLiteral(TAVELIN_SOURCE_DIR "/data/Documents/Ide/Help Topics/calTemplates.html")));
    ASSERT_EQ(blocks.size(), 2);
    WriteText(Template(u"example.html-template"_s), blocks[0]);
    EXPECT_EQ(Generate(u"example.html-template"_s).replace(u"\r\n"_s, u"\n"_s).toStdString(),
        blocks[1].toStdString());
    EXPECT_TRUE(m_environment.OutputLines().isEmpty())
        << m_environment.OutputLines().join(u'\n').toStdString();
}

// What the help page on templates says of #set values, each command as the
// page writes it: text as written, quotes included, references joined in,
// a number only for digits alone; ${ } gives a script value.
TEST_F(CalTemplateFolder, SetValuesAreWhatTheHelpPageSays)
{
    const QString page
        = ReadText(QStringLiteral(TAVELIN_SOURCE_DIR "/data/Documents/Ide/Help Topics/calTemplates.html"));
    const struct {
        const char* set; // as the page shows it
        const char* shown; // a line that shows the value
        const char* text;
    } cases[] = {
        { "#set ($name = \"Tea\")", "${name.length} $name", "5 \"Tea\"" },
        { "#set ($line = $a and $b)", "$line", "\"Tea\" and cake" },
        { "#set ($.rows = ${[1, 2]})", "${typeof $.rows} ${$.rows.length}", "object 2" },
        { "#set ($done = ${true})", "${typeof done}", "boolean" },
        { "#set ($n = 12)", "${typeof n} ${n + 1}", "number 13" },
        { "#set ($n = 12 rows)", "${typeof n}", "string" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.set);
        const QString set = QString::fromUtf8(each.set);
        EXPECT_TRUE(page.contains(u"<code>"_s + set.toHtmlEscaped().replace(u"&quot;"_s, u"\""_s)));
        WriteText(Template(u"set.html-template"_s),
            u"#set ($a = \"Tea\")\n#set ($b = cake)\n"_s + set + u'\n' + QString::fromUtf8(each.shown)
                + u'\n');
        EXPECT_EQ(Generate(u"set.html-template"_s).toStdString(), std::string(each.text) + "\r\n");
    }
}

} // namespace

namespace {

// A command that stops the compilation, or opens a block it cannot head,
// leaves a program whose braces still match: it compiles and writes the text
// before the mistake, and the mistake is the only report.
TEST_F(CalTemplateFolder, AMistakeLeavesAProgramThatCompiles)
{
    const struct {
        const char* text;
        const char* report;
    } cases[] = {
        { "before\n#foreach ($i $.rows)\n<p>$i</p>\n#end\n", "Missing 'in' keyword in foreach statement." },
        { "before\n#foreach (i in $.rows)\n<p>$i</p>\n#end\n", "Error: expression 'i' is not a variable." },
        { "before\n#if\nthen\n#end\n", "Syntax error in if" },
        { "before\n#parser empty()\nbody\n#end\n", nullptr },
        { "before\n#function (a)\nbody\n#end\n",
            "Expected #function functionname ( [arg1, arg2, ... argN ] " },
        { "before\n#function if(a)\nbody\n#end\n",
            "if is an illegal name. A function statement cannot have name that is the same a keyword" },
        { "before\n#parser (x)\nbody\n#end\n",
            "Missing name. Expected #parser name (<matchRegularExpression>, <endOfTextRegularExpression>)" },
        { "before\n#parser while(x)\nbody\n#end\n",
            "while is an illegal name. A parser statement cannot use a keyword as a name" },
        { "before\n#function f(a\nbody\n#end\n", "Missing close parenthesis in function statement." },
        { "before\n#function f($a, \")\"\nbody\n#end\n", "Missing close parenthesis in function statement." },
        { "before\n#parser p(x, -1\nbody\n#end\n", "Missing close parenthesis in parser statement." },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.text);
        WriteText(Template(u"mistake.html-template"_s), QString::fromUtf8(each.text));
        m_environment.ClearOutput();
        CCALCompiler compiler(0, nullptr);
        const QString program = compiler.CompileTemplateText(Template(u"mistake.html-template"_s), QString());
        EXPECT_EQ(NodeSyntaxErrors(ScriptBlock(program), m_dir.path()).toStdString(), "");
        m_environment.ClearOutput();
        EXPECT_TRUE(Generate(u"mistake.html-template"_s).startsWith(u"before\r\n"_s));
        const QStringList reports = m_environment.OutputLines();
        if (each.report) {
            ASSERT_EQ(reports.size(), 1) << reports.join(u'\n').toStdString();
            EXPECT_TRUE(reports.front().endsWith(QString::fromUtf8(each.report)))
                << reports.front().toStdString();
            EXPECT_TRUE(reports.front().contains(u"mistake.html-template\" Line 2: "_s))
                << reports.front().toStdString();
        } else {
            EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        }
    }
}

} // namespace

namespace {

// A file destination gets its text only when every template run into it
// succeeded: a template that stops with an error as it is compiled, whose
// program fails as it runs, or that cannot be found leaves the file as it
// was, and closing the destination answers false after saying so. A
// template with an error is compiled, and its error reported, every time
// it is used, not only when it changes.
TEST_F(CalTemplateFolder, AFailedTemplateLeavesItsFileAsItWas)
{
    const struct {
        const char* name;
        const char* text; // null: no template
        const char* written; // null: the file keeps its text
        const char* report;
    } cases[] = {
        { "fine", "one\ntwo\n", "one\ntwo\n", nullptr },
        { "stops", "before\n#foreach ($i $.rows)\n#end\n", nullptr, "Missing 'in' keyword" },
        { "throws", "before\n#{ ${ throw \"stop\"; } }\nafter\n", nullptr, "Exception thrown" },
        { "missing", nullptr, nullptr, "Cannot find the file" },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const QString path = Template(QString::fromUtf8(each.name) + u".html-template"_s);
        if (each.text)
            WriteText(path, QString::fromUtf8(each.text));
        const QString target = Template(QString::fromUtf8(each.name) + u".html"_s);
        for (int round = 0; round < 2; ++round) {
            WriteText(target, u"kept\n"_s);
            m_environment.ClearOutput();
            DispatchRef<CXCALContext> context(new CXCALContext(path));
            context->OpenOutput(Variant(target), Variant(std::int32_t(32)));
            DispatchRef<CXList> templates(new CXList);
            templates->AddTailString(path);
            context->Apply(Variant(DispatchPtr(templates)), Variant(), Variant());
            const Variant closed = context->CloseOutput();
            const QString output = m_environment.OutputLines().join(u'\n');
            EXPECT_EQ(ReadText(target).toStdString(), each.written ? each.written : "kept\n") << round;
            if (each.written) {
                EXPECT_TRUE(closed.IsEmpty()) << round;
                EXPECT_TRUE(output.isEmpty()) << output.toStdString();
                continue;
            }
            EXPECT_EQ(closed.BaseType(), VT_BOOL) << round;
            EXPECT_FALSE(closed.ToBool().ValueOr(true)) << round;
            EXPECT_TRUE(output.contains(QString::fromUtf8(each.report))) << round << output.toStdString();
            EXPECT_TRUE(
                output.contains(u"Error: File "_s + target + u" was not written: the template failed"_s))
                << round << output.toStdString();
        }
    }

    // A file that cannot be written answers false too.
    const QString path = Template(u"fine.html-template"_s);
    const QString locked = Template(u"locked.html"_s);
    WriteText(locked, u"kept\n"_s);
    QFile::setPermissions(locked, QFileDevice::ReadOwner);
    DispatchRef<CXCALContext> context(new CXCALContext(path));
    context->OpenOutput(Variant(locked), Variant(std::int32_t(32)));
    DispatchRef<CXList> templates(new CXList);
    templates->AddTailString(path);
    EXPECT_TRUE(context->Apply(Variant(DispatchPtr(templates)), Variant(), Variant()));
    const Variant closed = context->CloseOutput();
    EXPECT_EQ(closed.BaseType(), VT_BOOL);
    EXPECT_EQ(ReadText(locked).toStdString(), "kept\n");
}

// Setting a name through a member that holds a number is an error of the
// template's own line, from a template's program as from a property file's;
// the generation stops there and the program goes on.
TEST_F(CalTemplateFolder, SettingThroughANumberIsReportedAtItsTemplateLine)
{
    const QString message = u"Cannot set \".a.b\": \"a\" holds a value that cannot take members"_s;
    WriteText(Template(u"set.html-template"_s), u"#set($.a = 1)\n#set($.a.b = 2)\nafter\n"_s);
    EXPECT_EQ(Generate(u"set.html-template"_s).toStdString(), "");
    EXPECT_TRUE(
        Portable(m_environment.OutputText())
            .contains(u"File \"<dir>/set.html-template\" Line 2: Error in the template: "_s + message))
        << m_environment.OutputText().toStdString();

    m_environment.ClearOutput();
    WriteText(Template(u"set.properties"_s), u".a = 1\n.a.b = 2\n.c = 3\n"_s);
    DispatchRef<CXCALContext> context(new CXCALContext(Template(u"set.properties"_s)));
    const Variant properties = context->GetProperties(Variant(Template(u"set.properties"_s)), Variant());
    auto* object = dynamic_cast<CCALDataObject*>(properties.DispatchValue());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Value(u"a").ToText().value, u"1");
    EXPECT_TRUE(object->Value(u"c").IsEmpty());
    EXPECT_TRUE(Portable(m_environment.OutputText())
                    .contains(u"File \"<dir>/set.properties\" Line 2: Error in the template: "_s + message))
        << m_environment.OutputText().toStdString();
}

} // namespace

namespace {

// An indentation is a count of blanks before every line a call writes: one
// beyond what a generated line may have is an error of its #indent line, not
// a text of billions of blanks or a count that runs over.
TEST_F(CalTemplateFolder, AnIndentationBeyondTheLimitIsAnErrorOfItsLine)
{
    for (const char* indent : { "#indent(20000)", "#indent(+2000000000)\n#indent(+2000000000)" }) {
        SCOPED_TRACE(indent);
        m_environment.ClearOutput();
        WriteText(Template(u"indent.html-template"_s),
            u"#function f()\n%1\na\nb\n#end\nx #f()\nafter\n"_s.arg(QString::fromUtf8(indent)));
        const QString text = Generate(u"indent.html-template"_s);
        EXPECT_LT(text.size(), 100) << "no line of the text is indented that far";
        EXPECT_TRUE(Portable(m_environment.OutputText())
                        .contains(u"File \"<dir>/indent.html-template\" Line 2: Error in the template: "
                                  "An indentation of "_s))
            << m_environment.OutputText().toStdString();
    }
    m_environment.ClearOutput();
    WriteText(Template(u"indent.html-template"_s), u"#function f()\n#indent(+6)\na\nb\n#end\nx #f()\n"_s);
    EXPECT_TRUE(Generate(u"indent.html-template"_s).endsWith(u"\r\n        a\r\n        b\r\n"_s));
    EXPECT_EQ(m_environment.OutputText().toStdString(), "");
}

} // namespace
