#include "base/BrowserModule.h"

#include "platform/RuntimeClass.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

bool ProcessHasMapped(const QByteArray& libraryName)
{
    return testsupport::ReadFile(u"/proc/self/maps"_s).contains(libraryName);
}

} // namespace

// Whatever is wrong with the file, the answer is no module and a reason.
TEST(BrowserModule, AFileThatIsNoBrowserLibraryGivesTheReason)
{
    QTemporaryDir scratch;
    const QString text = scratch.filePath(u"libtext.so"_s);
    ASSERT_TRUE(testsupport::WriteFile(text, "not a library\n"));
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        { scratch.filePath(u"libmissing.so"_s), "No such file" },
        { text, "libtext.so" },
        // The program's own library is a library, but not one with the entry.
        { testsupport::BinaryDir() + u"/libtavelin.so"_s, "TavelinBrowserModule" },
    };
    for (const auto& given : cases) {
        const CBrowserModuleLoad load = LoadBrowserModuleFile(given.path);
        EXPECT_EQ(load.module, nullptr) << given.path.toStdString();
        EXPECT_TRUE(load.error.contains(QLatin1StringView(given.reason))) << load.error.toStdString();
    }
}

// This test binary does not link the browser library: asking for one of its
// view classes by name opens it, with the engine, from beside libtavelin.
TEST(BrowserModule, AViewClassAskedForByNameLoadsTheLibrary)
{
    EXPECT_FALSE(ProcessHasMapped("libQt6WebEngineCore"));
    EXPECT_EQ(LoadedBrowserModule(), nullptr);
    const platform::RuntimeClass* viewer = platform::RuntimeClassRegistry::Instance().Find(u"CLumenView");
    ASSERT_NE(viewer, nullptr);
    EXPECT_STREQ(viewer->className, "CLumenView");
    EXPECT_NE(LoadedBrowserModule(), nullptr);
    EXPECT_EQ(LoadedBrowserModule(), &BrowserModule());
    EXPECT_TRUE(ProcessHasMapped("libtavelin-browser.so"));
    EXPECT_TRUE(ProcessHasMapped("libQt6WebEngineCore"));
}
