/*
 * Checks the registry that creates script engines by language name, and the number that packs a
 * script part and a line together. The registry is reached through static functions and outlives a
 * single test, so the tests register names of their own and remove them at the end. A small engine
 * that only remembers its language shows which factory was used.
 */
#include "platform/script/ScriptEngine.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The smallest engine that can tell which factory made it.
class NamedEngine final : public ScriptEngine {
public:
    explicit NamedEngine(QString language)
        : m_language(std::move(language))
    {
    }
    QString Language() const override { return m_language; }
    void SetScriptSite(ScriptSiteCallbacks*) override { }
    bool AddNamedItem(const QString&, unsigned) override { return false; }
    bool ParseScriptText(const QString&, std::uintptr_t, std::uint32_t) override { return false; }
    void SetScriptState(ScriptState) override { }
    ScriptState GetScriptState() const override { return ScriptState::Uninitialized; }
    bool IsRunningOnCurrentThread() const override { return false; }
    void Interrupt() override { }
    std::optional<ScriptFunctionId> GetFunctionId(const QString&) override { return std::nullopt; }
    ScriptCallStatus CallFunction(ScriptFunctionId, const std::vector<Variant>&, Variant*) override
    {
        return ScriptCallStatus::NotConnected;
    }
    void Close() override { }

private:
    QString m_language;
};

} // namespace

TEST(ScriptEngineRegistry, CreatesByAnyRegisteredNameWithoutRegardToCase)
{
    // Both names lead to the same factory, so an engine created by the alias still reports
    // TestLangA.
    const QStringList names { QStringLiteral("TestLangA"), QStringLiteral("TestLangAlias") };
    ScriptEngineRegistry::Register(
        names, [] { return std::make_unique<NamedEngine>(QStringLiteral("TestLangA")); });

    // Upper and lower case and blanks around the name make no difference, as the last entry shows.
    for (const char* name : { "TestLangA", "testlanga", "TESTLANGALIAS", " testLangAlias " }) {
        auto engine = ScriptEngineRegistry::Create(QString::fromLatin1(name));
        ASSERT_NE(engine, nullptr) << name;
        EXPECT_EQ(engine->Language(), QStringLiteral("TestLangA"));
    }
    EXPECT_TRUE(ScriptEngineRegistry::IsRegistered(QStringLiteral("testlangalias")));

    // Removes both names; from then on Create gives null, as for a language that was never
    // registered.
    ScriptEngineRegistry::Unregister(names);
    EXPECT_FALSE(ScriptEngineRegistry::IsRegistered(QStringLiteral("TestLangA")));
    EXPECT_EQ(ScriptEngineRegistry::Create(QStringLiteral("TestLangA")), nullptr);
}

TEST(ScriptEngineRegistry, UnknownLanguageGivesNoEngine)
{
    EXPECT_EQ(ScriptEngineRegistry::Create(QStringLiteral("perl")), nullptr);
    EXPECT_EQ(ScriptEngineRegistry::Create(QString()), nullptr);
}

TEST(ScriptEngineRegistry, LaterRegistrationReplacesEarlier)
{
    const QStringList names { QStringLiteral("TestLangB") };
    ScriptEngineRegistry::Register(
        names, [] { return std::make_unique<NamedEngine>(QStringLiteral("first")); });
    // The same name again without Unregister in between: the new factory takes the place of the
    // old one.
    ScriptEngineRegistry::Register(
        names, [] { return std::make_unique<NamedEngine>(QStringLiteral("second")); });
    EXPECT_EQ(
        ScriptEngineRegistry::Create(QStringLiteral("TestLangB"))->Language(), QStringLiteral("second"));
    ScriptEngineRegistry::Unregister(names);
}

TEST(ScriptLineNumber, PartInHighWordLineInSignedLowWord)
{
    struct Case {
        int part;
        int line;
        std::uint32_t encoded;
    };
    const Case cases[] = { { 1, 1, 0x10001 }, { 3, 7, 0x30007 }, { 0, 1, 1 }, { 2, 0xFFFF, 0x2FFFF } };
    for (const Case& c : cases) {
        const std::uint32_t encoded = MakeScriptLineNumber(c.part, c.line);
        EXPECT_EQ(encoded, c.encoded);
        EXPECT_EQ(ScriptLinePart(encoded), c.part);
    }
    EXPECT_EQ(ScriptLineInPart(MakeScriptLineNumber(2, 12) + 5), 17);
    EXPECT_EQ(ScriptLineInPart(0x2FFFF), -1);
}
