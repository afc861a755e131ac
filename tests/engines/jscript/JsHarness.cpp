#include "JsHarness.h"

#include "TestHostObject.h"
#include "engines/jscript/JScriptEngine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

const QString Harness = u"var __printed = [];\n"
                        u"function print() {\n"
                        u"  var parts = [];\n"
                        u"  for (var i = 0; i < arguments.length; ++i) parts[i] = String(arguments[i]);\n"
                        u"  __printed[__printed.length] = parts.join(' ');\n"
                        u"}\n"
                        u"function __result() { return __printed.join('|'); }\n"
                        u"function failure(f) {\n"
                        u"  try { f(); return 'no error'; }\n"
                        u"  catch (e) { return (e.number & 0xFFFF) + ' ' + e.description + ' ' + e.name; }\n"
                        u"}\n"_s;

const char ChildVariable[] = "TAVELIN_JSCRIPT_CHILD_SNIPPET";
// A child hangs when it spent this much processor time: on a loaded machine
// its wall time stretches, the work it does does not. The wall limit only
// catches a child that blocks without running.
constexpr int ChildSeconds = 20;
constexpr int ChildWallSeconds = 180;

// The processor time the process used so far, in seconds (0 once it is gone).
double ProcessorSeconds(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The name in parentheses may hold spaces; user and system time are the
    // 12th and 13th fields after it.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble())
        / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Waits for the child; false when it ran past either limit.
bool WaitForChild(QProcess& child)
{
    const QDeadlineTimer wall(ChildWallSeconds * 1000);
    while (!child.waitForFinished(200)) {
        if (child.state() == QProcess::NotRunning)
            return true;
        if (ProcessorSeconds(child.processId()) > ChildSeconds || wall.hasExpired())
            return false;
    }
    return true;
}

} // namespace

QString RunSnippet(const QString& source)
{
    TestSite site;
    engines::JScriptEngine engine;
    engine.SetScriptSite(&site);
    engine.AddNamedItem(u"Host"_s, ScriptItemIsVisible | ScriptItemGlobalMembers);
    engine.ParseScriptText(Harness, 0, MakeScriptLineNumber(1, 1));
    engine.ParseScriptText(source, 0, MakeScriptLineNumber(2, 1));
    engine.SetScriptState(ScriptState::Connected);
    QString result;
    if (const std::optional<ScriptFunctionId> id = engine.GetFunctionId(u"__result"_s)) {
        Variant printed;
        engine.CallFunction(*id, {}, &printed);
        result = printed.ToText().ValueOr(QString());
    }
    for (const ScriptError& error : site.errors) {
        const std::int32_t number = error.number;
        const bool jscript = (static_cast<std::uint32_t>(number) & 0xFFFF0000u) == 0x800A0000u;
        result += (result.isEmpty() ? u""_s : u"|"_s) + u"error "_s
            + QString::number(jscript ? number & 0xFFFF : number);
    }
    return result;
}

QString RunSnippetInChild(const QString& source)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), source);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
        { u"--gtest_filter=JScriptWatchdogChild.RunsTheSnippetItIsGiven"_s });
    if (!WaitForChild(child)) {
        child.kill();
        child.waitForFinished();
        return u"hung after %1 s"_s.arg(ChildSeconds);
    }
    if (child.exitStatus() != QProcess::NormalExit)
        return u"crashed"_s;
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const qsizetype start = output.indexOf(u"RESULT<"_s);
    const qsizetype end = output.indexOf(u">RESULT"_s);
    return start >= 0 && end > start ? output.mid(start + 7, end - start - 7) : u"no result"_s;
}

void ExpectSnippets(std::initializer_list<SnippetCase> cases, QString (*run)(const QString&))
{
    for (const SnippetCase& c : cases) {
        const QString source = QString::fromUtf16(c.source);
        EXPECT_EQ(run(source), QString::fromUtf16(c.expected)) << qPrintable(source);
    }
}

namespace {

// The child side of RunSnippetInChild: a test that exists only in the child
// process, where the variable holds the snippet.
class ChildRun final : public testing::Test {
public:
    void TestBody() override
    {
        const QString result = RunSnippet(qEnvironmentVariable(ChildVariable));
        std::printf("RESULT<%s>RESULT\n", result.toUtf8().constData());
        std::fflush(stdout);
    }
};

const bool childRegistered = [] {
    if (!qEnvironmentVariableIsSet(ChildVariable))
        return false;
    testing::RegisterTest("JScriptWatchdogChild", "RunsTheSnippetItIsGiven", nullptr, nullptr, __FILE__,
        __LINE__, []() -> testing::Test* { return new ChildRun; });
    return true;
}();

} // namespace
