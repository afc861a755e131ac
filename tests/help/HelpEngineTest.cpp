// The help index as scripts reach it: the HelpEngine object and
// Application.showHelp before and after the index has loaded on its worker.

#include "help/HelpEngine.h"

#include "HelpIndexFixture.h"
#include "help/HelpIndexLoader.h"
#include "platform/automation/AutomationObject.h"
#include "platform/automation/Dispatch.h"
#include "scripting/objects/links/ObjectLinks.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Puts the showInHelpIndex link in place for the length of a test. The target-list script copies
// the keyword and the first target it is given to the global "shown", and that is how a test sees
// whether a keyword was shown.
class HelpEngine : public ::testing::Test, public HelpIndexFixture {
protected:
    HelpEngine()
        : m_previousLinks(ObjectLinks())
    {
        RegisterHelpObjects();
        // A copy of the former links with one member changed keeps the others working; the
        // destructor puts the whole former set back.
        CObjectLinks links = m_previousLinks;
        links.showInHelpIndex = ShowInHelpIndex;
        SetObjectLinks(std::move(links));
        // The keyword's list { 0 } is a place in "Items", and the item's "0" is a place in
        // "Files". With the URL in front, "open" leads to "/guide/open.html".
        WriteIndex(u"Guide.index"_s, u"Guide"_s, { u"open"_s },
            {
                { u"URL"_s, Variant(u"/guide"_s) },
                { u"Labels"_s, StringArray({}) },
                { u"Files"_s, StringArray({ u"/open.html"_s }) },
                { u"Items"_s, ArrayOf({ Pair(Variant(u"Open"_s), Variant(u"0"_s)) }) },
                { u"Keywords"_s, MapOf({ { u"open"_s, IntList({ 0 }) } }) },
            });
        WriteTargetListScript(u"!!script\n"
                              u"function OnEvent(list, text) {\n"
                              u"  setGlobal('shown', text + ':' + list.item(0).value);\n"
                              u"}\n"
                              u"!!/script\n"_s);
    }
    ~HelpEngine() override { SetObjectLinks(m_previousLinks); }

    // What the members answer: each of the HelpEngine's as "empty" or not,
    // then Application.showHelp from a script, joined by "|".
    QString Ask()
    {
        const DispatchRef<AutomationObject> engine = AutomationObject::CreateByName(u"CXHelpEngine");
        EXPECT_TRUE(engine);
        QStringList answers;
        const auto answer = [&](QStringView member, std::vector<Variant> arguments) {
            const InvokeOutcome outcome
                = InvokeMember(*engine, member, DISPATCH_METHOD, std::move(arguments));
            EXPECT_TRUE(outcome.Succeeded()) << member.toString().toStdString();
            // The three engine methods answer "empty" with and without a loaded index, so only
            // showHelp's result and the global "shown" tell the two states apart.
            answers.append(outcome.value.IsEmpty() ? u"empty"_s : u"value"_s);
        };
        answer(u"showKeyword", { Variant(u"open"_s) });
        answer(u"lookup", { Variant(u"a"_s), Variant(1), Variant(2) });
        answer(u"showContent", {});
        const QString path = m_scripts.filePath(u"Ask.script"_s);
        testsupport::WriteFile(path,
            "!!script\n"
            "setGlobal('log', '' + Application.showHelp('open', 'x', 'y'));\n"
            "!!/script\n");
        RunScript(path);
        answers.append(TakeLog());
        return answers.join(u'|');
    }

    QString TakeShown()
    {
        // A global that was never set gives an empty text. Removing it keeps one call's result
        // from being taken for that of a later one.
        const QString shown = GetScriptGlobal(u"shown"_s).value_or(Variant()).ToText().ValueOr(QString());
        RemoveScriptGlobal(u"shown"_s);
        return shown;
    }

    CObjectLinks m_previousLinks;
    QTemporaryDir m_scripts;
};

TEST_F(HelpEngine, NothingIsShownBeforeTheIndexHasLoaded)
{
    // No loader has been started here, so showHelp must answer false and the script must not run.
    EXPECT_EQ(Ask(), u"empty|empty|empty|false"_s) << OutputText().toStdString();
    EXPECT_EQ(TakeShown(), QString());
    EXPECT_FALSE(IsHelpIndexBuildRunning());
}

TEST_F(HelpEngine, AKeywordShowsThroughTheTargetListScriptOnceLoaded)
{
    CHelpIndexLoader loader;
    // The spy is connected before Start, so the signal can't be missed however soon the worker
    // ends.
    QSignalSpy loaded(&loader, &CHelpIndexLoader::Loaded);
    loader.Start(-2);
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_FALSE(IsHelpIndexBuildRunning());
    // The published index is this local loader itself, so it has to outlive the calls below.
    EXPECT_EQ(LoadedHelpIndex(), &loader);
    EXPECT_TRUE(OutputText().contains(u"LUMEN engine loaded.\r\n"_s));
    EXPECT_EQ(Ask(), u"empty|empty|empty|true"_s);
    // showHelp passes its topic as the keyword, as showKeyword passes its keyword.
    EXPECT_EQ(TakeShown(), u"open:/guide/open.html"_s);
    // A keyword that the index lacks gives 0.
    EXPECT_EQ(ShowInHelpIndex(u"missing"_s, {}, {}), 0);
}

} // namespace
