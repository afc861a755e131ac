// Application members whose answer depends on what the program folder
// holds, asked of a copy of the built program by its start-up script.

#include "app/ProgramFolder.h"
#include "base/BrowserModule.h"

namespace {

// The start-up script reports the answer by raising an error, which the
// output panel shows; the Results tab is saved at exit because its file exists.
QByteArray IEInstalledAnswer(ProgramFolder& folder)
{
    const QString results = folder.Data() + u"/Output/Results.output"_s;
    testsupport::WriteFile(results, "");
    testsupport::WriteFile(folder.Tools() + u"/EventHandlers/Startup/onStartup.script"_s,
        "!!script\nfunction OnNotify(text) {\n"
        "    throw new Error('IEInstalled ' + Application.IEInstalled() + '.');\n}\n!!/script\n");
    EXPECT_EQ(folder.RunToEnd(), 0);
    const QByteArray text = testsupport::ReadFile(results);
    const qsizetype start = text.indexOf("IEInstalled ");
    return start < 0 ? text : text.mid(start, text.indexOf('.', start) - start);
}

} // namespace

// IEInstalled answers whether browser views can be made: whether the browser
// library lies beside the program, as the toolbar decides on Back and Next.
TEST(ApplicationProgram, IEInstalledAnswersWhetherTheBrowserLibraryIsThere)
{
    ProgramFolder without;
    QFile::remove(without.Program() + u"/libtavelin-browser.so"_s);
    EXPECT_EQ(IEInstalledAnswer(without), "IEInstalled false");
    if (!BrowserModuleAvailable())
        GTEST_SKIP() << "no browser library beside the program to copy";
    ProgramFolder with;
    EXPECT_EQ(IEInstalledAnswer(with), "IEInstalled true");
}
