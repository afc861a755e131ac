// The Browser script object over a real workspace panel: the packages a
// script shows in the Package tab, each once, dropped again on removal and
// when the object goes.

#include "ObjectsTestSupport.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/web/Browser.h"
#include "support/TreeItems.h"
#include "workspace/panel/WorkspaceBar.h"
#include "workspace/project/Package.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Drives a Browser object by member name, as a script would, and compares its answers with what
// the workspace panel's Package tab lists. Calls go through Call, and PackageTabRoots reads the
// tree back, so both the returned flag and the visible effect are checked. The order matters: the
// object is first asked without a panel, then with one, and is released while the panel still
// exists.
QStringList PackageTabRoots(const CWorkspaceBar& bar)
{
    // A missing tab or a widget that is not a tree gives an empty list, the same as a tab without
    // packages.
    const int index = bar.FindTabIndexByName(u"Package"_s);
    auto* tree = index >= 0 ? qobject_cast<QTreeView*>(bar.Tab(index)->Widget()) : nullptr;
    return tree ? testsupport::ItemTexts(*tree) : QStringList();
}

InvokeOutcome Call(CXBrowser& browser, const char16_t* member, std::vector<Variant> arguments = {})
{
    return InvokeMember(browser, member, DISPATCH_METHOD, std::move(arguments));
}

} // namespace

TEST(BrowserObject, ShowsEachPackageOnceInThePackageTabUntilRemoved)
{
    ObjectsTestEnvironment environment;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"site"_s));
    DispatchRef<CXPackage> package(new CXPackage(
        { u"HTML"_s, u".html"_s, folder.filePath(u"site"_s), folder.filePath(u"out"_s), u"Site"_s, {} }));
    // This Variant and the reference above keep the package alive throughout, so its leaving the
    // tab later cannot come from its own destruction.
    const Variant argument(DispatchPtr(package.get()));
    DispatchRef<CXBrowser> browser(new CXBrowser);

    // No panel: nothing is held.
    EXPECT_EQ(Call(*browser, u"addPackage", { argument }).value.ToBool().value, false);

    CWorkspaceBar bar;
    bar.CreateStandardTabs({});
    EXPECT_EQ(Call(*browser, u"addPackage", { argument }).value.ToBool().value, true);
    // The same package again answers false, and the tab must still list "Site" once.
    EXPECT_EQ(Call(*browser, u"addPackage", { argument }).value.ToBool().value, false);
    EXPECT_EQ(PackageTabRoots(bar), QStringList { u"Site"_s });
    const Variant list = Call(*browser, u"getPackageList").value;
    // The raw pointer is valid only while the Variant "list" holds the object.
    auto* packages = dynamic_cast<CXList*>(list.Resolved().ToDispatch().value.get());
    ASSERT_NE(packages, nullptr);
    EXPECT_EQ(packages->GetCount(), 1);

    // A number is no package: the call raises an exception naming the method, unlike removing an
    // absent package, which just answers false.
    const InvokeOutcome wrong = Call(*browser, u"removePackage", { Variant(5) });
    EXPECT_EQ(wrong.code, DISP_E_EXCEPTION);
    EXPECT_TRUE(wrong.exception.description.contains(u"Browser.removePackage()"_s))
        << wrong.exception.description.toStdString();
    EXPECT_EQ(Call(*browser, u"removePackage", { argument }).value.ToBool().value, true);
    EXPECT_EQ(Call(*browser, u"removePackage", { argument }).value.ToBool().value, false);
    EXPECT_FALSE(PackageTabRoots(bar).contains(u"Site"_s));

    // The object that goes takes its packages out of the tab first.
    EXPECT_EQ(Call(*browser, u"addPackage", { argument }).value.ToBool().value, true);
    // Drops the test's reference to the browser while the panel is still there, so the tab can be
    // checked afterwards.
    browser = nullptr;
    EXPECT_FALSE(PackageTabRoots(bar).contains(u"Site"_s));
    bar.SaveStateAndStopBuilders();
}
