// Real .script files run through the program's script site: includes, Host
// members as global names, program objects created by class name, collections and host errors.

#include "VbsHarness.h"
#include "base/FolderLayout.h"
#include "platform/automation/AutomationObject.h"
#include "scripthost/ScriptHostLinks.h"
#include "scripthost/ScriptSite.h"
#include "scripthost/ScriptingStartup.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <mutex>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// The Host object is created inside the site, so the tests read its output from this shared list
// instead. Clearing, appending and reading all take g_lock.
std::mutex g_lock;
QStringList g_outputs;

} // namespace

// The Host of the fixture scripts: records what they output.
class CXVbsTestHost final : public AutomationObject {
public:
    static const RuntimeClass classCXVbsTestHost;
    const RuntimeClass& GetRuntimeClass() const override { return classCXVbsTestHost; }
    const MemberTable& DispatchMembers() const override
    {
        // Built on first use and shared by all instances; it maps the name scripts use to the C++
        // member.
        static const MemberTable table { Method<&CXVbsTestHost::Output>(u"output") };
        return table;
    }
    void Output(QString text)
    {
        std::lock_guard guard(g_lock);
        g_outputs.append(std::move(text));
    }
};

// A program object scripts create by class name: a running total with a
// collection of the numbers added.
class CXVbsCounter final : public AutomationObject {
public:
    static const RuntimeClass classCXVbsCounter;
    const RuntimeClass& GetRuntimeClass() const override { return classCXVbsCounter; }
    const MemberTable& DispatchMembers() const override
    {
        // For Each finds a collection by the reserved id DISPID_NEWENUM and not by name, so the id
        // has to be set explicitly on that entry.
        static const MemberTable table {
            Method<&CXVbsCounter::Add>(u"add"),
            ReadOnlyProperty<&CXVbsCounter::Total>(u"total"),
            Method<&CXVbsCounter::Fail>(u"fail"),
            Method<&CXVbsCounter::NewEnum>(u"_NewEnum").Id(DISPID_NEWENUM),
        };
        return table;
    }
    void Add(std::int32_t n) { m_items.push_back(n); }
    std::int32_t Total() const
    {
        // Summed afresh on each read, so no stored total can drift from the list: 1, 2, 3 and 4
        // give 10.
        std::int32_t sum = 0;
        for (std::int32_t n : m_items)
            sum += n;
        return sum;
    }
    // Leaves by a C++ exception, which scripts see as error 1000 with this text. They can catch it
    // with On Error Resume Next; otherwise it ends the call.
    void Fail() { ThrowScriptError(u"counter failed"_s); }
    DispatchPtr NewEnum();

private:
    std::vector<std::int32_t> m_items;
};

// The enumerator gets its own copy of the numbers, so an Add during a For Each doesn't disturb the
// loop that is running.
DispatchPtr CXVbsCounter::NewEnum()
{
    return DispatchPtr(new VariantListEnum(std::vector<Variant>(m_items.begin(), m_items.end())));
}

const RuntimeClass CXVbsTestHost::classCXVbsTestHost { "CXVbsTestHost", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXVbsTestHost> };
const RuntimeClass CXVbsCounter::classCXVbsCounter { "CXVbsCounter", RuntimeClass::NotSerializable,
    &AutomationObject::classAutomationObject, &CreateRuntimeObject<CXVbsCounter> };
// Registration is what lets a script create the counter by its class name. The Host class isn't
// registered here, as sites get it through makeHost.
static const RegisterRuntimeClass registerCounter(CXVbsCounter::classCXVbsCounter);

namespace {

class VbsScriptFile : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The engines and the link that makes the Host
    // must be in place before a script is loaded. Each call of makeHost returns a new Host, but
    // they all write to the one shared list.
    static void SetUpTestSuite()
    {
        RegisterScriptEngines();
        CScriptHostLinks links;
        links.makeHost = [](CScriptSite&) { return DispatchPtr(new CXVbsTestHost()); };
        SetScriptHostLinks(links);
    }
    // Includes are found in the Tools folder: the fixtures' one here.
    void SetUp() override
    {
        {
            std::lock_guard guard(g_lock);
            g_outputs.clear();
        }
        // Only the Tools folder is replaced in a copy of the current layout, which is then
        // published. TearDown puts that one field back in the same way, so later tests find the
        // old folder.
        CFolderLayout layout = CFolderLayout::Current();
        m_previousTools = layout.tools;
        layout.tools = testsupport::FixturePath(u"vbscript/Tools"_s);
        CFolderLayout::Publish(layout);
    }
    void TearDown() override
    {
        CFolderLayout layout = CFolderLayout::Current();
        layout.tools = m_previousTools;
        CFolderLayout::Publish(layout);
    }
    QString m_previousTools;
    // Returns a copy, so the lock is already released when a test compares the lines.
    static QStringList Outputs()
    {
        std::lock_guard guard(g_lock);
        return g_outputs;
    }
    // Runs the script only when loading worked, but returns the site either way. A test that needs
    // a running engine finds out through ConnectedEngine or through the status of its first call.
    static DispatchRef<CScriptSite> Load(const QString& relative)
    {
        DispatchRef<CScriptSite> site(new CScriptSite);
        if (site->LoadScriptFile(testsupport::FixturePath(u"vbscript/Tools/"_s + relative)))
            site->Run();
        return site;
    }
    // A missing engine or name comes back as a status and not as a test failure, which lets a test
    // check for UnknownName directly.
    static ScriptCallStatus Call(
        CScriptSite& site, const QString& name, std::vector<Variant> args, Variant* result = nullptr)
    {
        ScriptEngine* engine = site.ConnectedEngine();
        if (!engine)
            return ScriptCallStatus::NotConnected;
        const auto id = engine->GetFunctionId(name);
        if (!id)
            return ScriptCallStatus::UnknownName;
        return engine->CallFunction(*id, args, result);
    }
};

} // namespace

TEST_F(VbsScriptFile, DoCommandAndOnEventReachTheScriptWithItsInclude)
{
    auto site = Load(u"Commands/Command.script"_s);
    ASSERT_NE(site->ConnectedEngine(), nullptr);
    EXPECT_EQ(site->ConnectedEngine()->Language(), u"VBScript"_s);
    EXPECT_EQ(Call(*site, u"DoCommand"_s, { Variant(3), Variant(u"data"_s) }), ScriptCallStatus::Ok);
    Variant result;
    // Asks for the name in small letters, since lookup ignores case. The returned text speaks of 2
    // calls, which matches the two made on this site so far.
    EXPECT_EQ(Call(*site, u"onevent"_s, { Variant(u"Saved"_s), Variant() }, &result), ScriptCallStatus::Ok);
    EXPECT_EQ(result.StringValue(), u"SAVED after 2 calls"_s);
    EXPECT_EQ(Outputs(), (QStringList { u"command 3 data 6 Long(3)"_s, u"event Saved True"_s }));
    EXPECT_EQ(site->HostValues().params.value(u"title"_s), u"vb"_s);
    EXPECT_EQ(Call(*site, u"NoSuchFunction"_s, {}), ScriptCallStatus::UnknownName);
}

TEST_F(VbsScriptFile, ProgramObjectsByClassNameWithReferencesCollectionsAndErrors)
{
    auto site = Load(u"Commands/Objects.script"_s);
    // The total of 10 comes from Total and the list 1,2,3,4 from NewEnum, so the first line checks
    // both ways into the same object. The second shows Fail's error caught inside the script, with
    // its number and text intact.
    EXPECT_EQ(Call(*site, u"DoCommand"_s, { Variant(4), Variant() }), ScriptCallStatus::Ok);
    EXPECT_EQ(Outputs(),
        (QStringList { u"total 10 items 1,2,3,4,"_s, u"caught 1000 counter failed"_s, u"with 110"_s }));
    // An uncaught host error fails the call.
    EXPECT_EQ(Call(*site, u"OnEvent"_s, { Variant(u"x"_s), Variant() }), ScriptCallStatus::Exception);
}
