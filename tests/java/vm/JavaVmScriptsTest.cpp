// Scripts driving the Java VM inside the program through the real main
// window: a script's `Java` object starts a static method, the Java code
// calls back into script functions, and the result reaches the script's
// result function. One VM a process, so these run in a binary of their own.

#include "../../mainframe/FrameTestSupport.h"
#include "../JavaTestSupport.h"
#include "java/vm/JavaVm.h"
#include "scripthost/ScriptCache.h"
#include "scripthost/ScriptSite.h"
#include "scripting/objects/java/JavaUtilities.h"
#include "support/TestSupport.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Starts a method of vmfixture.Calls with up to three arguments; its result
// goes to this script's Done, which writes it out. Twice answers callbacks.
const QByteArray DriverScript
    = "!!script\n"
      "function Start(script, method, first, second, third) {\n"
      "  var arguments = Host.newList();\n"
      "  arguments.addTail(first);\n"
      "  arguments.addTail(second);\n"
      "  arguments.addTail(third);\n"
      "  Java.runJDKStaticObjectMethod('vmfixture.Calls', method, arguments, script,\n"
      "    'Done');\n"
      "}\n"
      "function Twice(text) { return text + text; }\n"
      "function Done(value) { Host.output('done ' + (value == null ? 'nothing' : value)); }\n"
      "!!/script\n";

class JavaVmScripts : public MainFrameFixture {
protected:
    JavaVmScripts()
        : m_host(m_dir.filePath(u"Tools"_s))
    {
        CScriptSite::SetSharedObject(u"Java"_s, DispatchPtr(new CXJavaUtilities));
    }
    ~JavaVmScripts() override { CScriptSite::SetSharedObject(u"Java"_s, DispatchPtr()); }

    void SetUp() override
    {
        TAVELIN_REQUIRE_JDK(
            !FindJvmHome(QString()).isEmpty() && javatest::PrepareVmProgramFolder(m_program.path()),
            "no Java runtime or no compiled fixture");
        ConfigureJavaVm({ true, m_program.path(), QString() });
        m_script = m_dir.filePath(u"Tools/Driver.script"_s);
        ASSERT_TRUE(testsupport::WriteFile(m_script, DriverScript));
    }

    // Runs a driver script's Start as a command would, on the user-interface thread.
    void Start(const QString& script, const QString& method, const QStringList& arguments)
    {
        std::vector<Variant> inOrder { Variant(script), Variant(method) };
        for (const QString& argument : arguments)
            inOrder.push_back(Variant(argument));
        const std::vector<Variant> reversed(inOrder.rbegin(), inOrder.rend());
        Variant ignored;
        ASSERT_TRUE(
            InvokeScriptFunctionArgs(script, u"Start"_s, &ignored, reversed.data(), int(reversed.size())));
    }

    // The lines the scripts wrote, once there are `count` of them.
    QStringList Written(qsizetype count)
    {
        testsupport::PumpUntil([&] { return ScriptHostScope::Outputs().size() >= count; }, 20000);
        QStringList lines = ScriptHostScope::Outputs();
        lines.sort();
        return lines;
    }

    QString Output() const { return m_frame->OutputPanel()->Sink()->GetEdit()->Text(); }

    ScriptHostScope m_host;
    QTemporaryDir m_program;
    QString m_script;
};

} // namespace

TEST_F(JavaVmScripts, JavaCallsBackIntoTheScriptAndTheResultReachesIt)
{
    Start(m_script, u"callScript"_s, { m_script, u"Twice"_s, u"größe "_s });
    EXPECT_EQ(Written(1), QStringList { u"done größe größe "_s });
}

TEST_F(JavaVmScripts, ACallbackThatCannotRunIsReportedAndGivesNull)
{
    const struct {
        QString script;
        QString function;
    } cases[] = {
        { m_script, u"Missing"_s }, // the script has no such function
        { m_dir.filePath(u"Tools/Gone.script"_s), u"Twice"_s }, // no such script
    };
    for (const auto& each : cases)
        Start(m_script, u"callScript"_s, { each.script, each.function, u"x"_s });
    EXPECT_EQ(Written(2), (QStringList { u"done nothing"_s, u"done nothing"_s }));
    for (const auto& each : cases) {
        EXPECT_TRUE(testsupport::PumpUntil([&] {
            return Output().contains(u"Error in processing Script callback to "_s + each.function);
        })) << Output().toStdString();
    }
}

TEST_F(JavaVmScripts, TwoScriptsUseTheVmAtOnce)
{
    // Each call waits in Java until the other has come in, so both results
    // come only when the two ran side by side.
    const QString second = m_dir.filePath(u"Tools/Second.script"_s);
    ASSERT_TRUE(testsupport::WriteFile(second, DriverScript));
    Start(m_script, u"meet"_s, {});
    Start(second, u"meet"_s, {});
    EXPECT_EQ(Written(2), (QStringList { u"done true"_s, u"done true"_s }));
}
