// Real `.script` files in JScript and VBScript run through the script site,
// each writing what it saw into the global "log", which is compared with the
// expected text beside the script.

#include "ObjectsTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/automation/Dispatch.h"
#include "scripthost/ScriptCache.h"
#include "scripting/objects/documents/Layout.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Runs fixture scripts through a script site and checks the Host object both with and without one.
// RunScript executes a fixture, the script appends to its log, and TakeLog hands that text over
// for comparison, while engine messages and trace lines gather in the environment's output text.
// The dispatch table test takes no fixture: it makes a bare CXHost and calls it by member name, as
// a script engine would. Script globals and the trace switch are set by free functions and outlive
// a single site, so a test that changes one puts it back itself.
class HostScripts : public ::testing::Test {
protected:
    ObjectsTestEnvironment environment;
};

QString Expected(const QString& script)
{
    return QString::fromUtf8(testsupport::ReadFile(ObjectsTestEnvironment::Fixture(script + u".expected"_s)));
}

} // namespace

TEST_F(HostScripts, ScriptsSeeWhatTheirExpectedFilesSay)
{
    // A layout handle as the program would hand one over: no layout window backs it.
    SetScriptGlobal(u"layout"_s, Variant(DispatchPtr(new CXLayout)));
    // One environment and one "layout" global serve all seven scripts, so a script that replaced
    // "layout" would change what the later ones see.
    for (const QString& name : { u"Values"_s, u"Globals"_s, u"MapFiles"_s, u"ValuesVb"_s, u"Ranges"_s,
             u"RangesVb"_s, u"Layouts"_s }) {
        // Without this, a failure message would also carry the output of the scripts that ran
        // before.
        environment.ClearOutput();
        auto site = RunScript(ObjectsTestEnvironment::Fixture(name + u".script"_s));
        const QString log = TakeLog();
        // With the variable set, the fresh log replaces the expected file before it is read below,
        // so the comparison then says nothing about correctness and the changed file has to be
        // read by a person.
        if (qEnvironmentVariableIsSet("TAVELIN_WRITE_EXPECTED"))
            testsupport::WriteFile(ObjectsTestEnvironment::Fixture(name + u".expected"_s), log.toUtf8());
        // Checked apart from the comparison, because a script that logged nothing would match an
        // empty expected file.
        EXPECT_FALSE(log.isEmpty()) << name.toStdString() << "\n" << environment.OutputText().toStdString();
        EXPECT_EQ(log, Expected(name)) << name.toStdString() << "\n"
                                       << environment.OutputText().toStdString();
    }
    RemoveScriptGlobal(u"layout"_s);
}

TEST(CXHost, MembersKeepTheirNumbersAndAnswerWithoutASite)
{
    DispatchRef<CXHost> host(new CXHost);
    const MemberTable& table = host->DispatchMembers();
    // Adding or removing a member changes this count; the sampled ids below then show whether
    // existing numbers moved.
    ASSERT_EQ(table.Entries().size(), 114u);
    struct Case {
        const char16_t* name;
        DispId id;
    };
    // "ALERT" stands in capitals here and as "alert" in the call further down, so the name lookup
    // has to ignore case.
    for (const Case c :
        { Case { u"appName", 1 }, Case { u"ALERT", 4 }, Case { u"newMap", 12 }, Case { u"setGlobal", 19 },
            Case { u"deleteMapFile", 29 }, Case { u"getGlobalMap", 45 }, Case { u"execute", 49 },
            Case { u"getMapFileValue", 58 }, Case { u"newArray", 85 }, Case { u"getMapFile", 86 },
            Case { u"HttpPost", 100 }, Case { u"wait", 108 }, Case { u"showPopupList", 114 } }) {
        const MemberEntry* entry = table.Find(QStringView(c.name));
        ASSERT_NE(entry, nullptr) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(entry->id, c.id) << QString::fromUtf16(c.name).toStdString();
    }
    // A Host made by class outside a site still makes values and keeps globals.
    EXPECT_EQ(InvokeMember(*host, u"type", DISPATCH_PROPERTYGET).value.StringValue(), u"Host"_s);
    const InvokeOutcome map = InvokeMember(*host, u"newMap", DISPATCH_METHOD);
    // Stops the test here if no object came back, since the next line dereferences it.
    ASSERT_EQ(map.value.Type(), VT_DISPATCH);
    EXPECT_EQ(InvokeMember(*map.value.DispatchValue(), u"type", DISPATCH_PROPERTYGET).value.StringValue(),
        u"Map"_s);
    EXPECT_TRUE(InvokeMember(*host, u"setGlobal", DISPATCH_METHOD, { Variant(u"siteless"_s), Variant(3) })
                    .Succeeded());
    EXPECT_EQ(
        InvokeMember(*host, u"getGlobal", DISPATCH_METHOD, { Variant(u"siteless"_s) }).value.IntValue(), 3);
    EXPECT_TRUE(
        InvokeMember(*host, u"removeGlobal", DISPATCH_METHOD, { Variant(u"siteless"_s) }).value.BoolValue());
    const InvokeOutcome range = InvokeMember(*host, u"newRange", DISPATCH_METHOD, { Variant(3), Variant(4) });
    EXPECT_TRUE(range.Succeeded());
    EXPECT_EQ(InvokeMember(*host, u"getScriptPath", DISPATCH_METHOD).value.StringValue(), QString());
    // Called with no arguments, alert is refused with an error code.
    EXPECT_EQ(InvokeMember(*host, u"alert", DISPATCH_METHOD).code, DISP_E_BADPARAMCOUNT);
}

TEST_F(HostScripts, TracingWritesWhatMapsAndParametersDo)
{
    // Tracing is switched on just around the run and off before the checks, so later tests run
    // without it.
    SetTraceScripts(true);
    auto site = RunScript(ObjectsTestEnvironment::Fixture(u"Trace.script"_s));
    SetTraceScripts(false);
    const QString output = environment.OutputText();
    EXPECT_TRUE(output.contains(u"Trace: Map setting k to null"_s)) << output.toStdString();
    EXPECT_TRUE(output.contains(
        u"Trace: MapFile setting k to null in "_s + environment.DataFolder() + u"/Traced.map"_s))
        << output.toStdString();
    EXPECT_TRUE(output.contains(u"Trace: Host::getParameter(\"none\") - Invalid parameter\r\n"_s))
        << output.toStdString();
    // The invalid parameter is traced but does not stop the script, which still logs its three
    // answers.
    EXPECT_EQ(TakeLog(), u"true|undefined|true\n"_s);
}
