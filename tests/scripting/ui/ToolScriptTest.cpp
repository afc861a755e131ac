// Tools and processes run by real .script files: a real compiler's errors
// lead to the file, exit codes come back, sessions take their lines.

#include "ScriptUiTestSupport.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/TrackedJob.h"
#include "documents/BuiltInTemplates.h"
#include "documents/DocManager.h"
#include "platform/MessageHub.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "support/TestSupport.h"
#include "tools/OutputEdit.h"
#include "tools/OutputTabPanel.h"
#include "tools/ProcessRunner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

using namespace Qt::StringLiterals;
using platform::Variant;
using testsupport::PumpUntil;

namespace {

// Runs real child processes, from scripts or directly through RunProcess, and checks the text they
// leave in the output tabs and where their error lines lead. The class adds a document manager to
// the main window, because going to an error opens the file as a document. Work in the background
// finishes only while messages are handled, so the tests pump until the expected text or global
// appears. The destructor closes the documents before the base class takes the main window down.
class ScriptTool : public ScriptUiFixture {
protected:
    ScriptTool() { CreateBuiltInTemplates(*m_manager); }
    ~ScriptTool() override { m_manager->CloseDocuments(true); }
    bool IsOpen(const QString& path) const
    {
        platform::MessageHub::PumpPending();
        // The message carries the address of the path, which stays valid because the answer comes
        // back before this function returns. A result other than zero means that the document is
        // open.
        return SendMainFrameMessage(WM_IDE_FIND_DOCUMENT, 0, platform::LParam(&path)) != 0;
    }
    // Asking for a tab creates it when it is not there, so it is the text that shows whether a
    // process wrote to it.
    COutputEdit* Tab(const QString& name) const { return m_frame->OutputPanel()->FindOrCreateTab(name); }

    std::unique_ptr<CLanternDocManager> m_manager = std::make_unique<CLanternDocManager>();
};

} // namespace

TEST_F(ScriptTool, BuildsWithARealCompilerAndWalksItsErrors)
{
    const QString source = m_dir.filePath(u"broken file.c"_s);
    testsupport::WriteFile(source, "int main(void)\n{\n    return undeclared;\n}\n");
    SetScriptGlobal(u"source"_s, Variant(source));
    SetScriptGlobal(u"object"_s, Variant(m_dir.filePath(u"broken.o"_s)));
    const QString capture = m_dir.filePath(u"capture.txt"_s);
    SetScriptGlobal(u"capture"_s, Variant(capture));
    auto site = Run(u"Tool.script"_s);
    EXPECT_EQ(TakeLog(),
        u"Tool false false\n"
        "0\n"
        "1 0 0\n"
        "1\n"
        "true passed on\n"
        "true true\n"
        "true\n"
        "1\n"_s)
        << MessageBoxes().join(u"|"_s).toStdString();
    EXPECT_EQ(testsupport::ReadFile(capture), "captured");

    COutputEdit* build = Tab(u"Build"_s);
    ASSERT_NE(build, nullptr);
    // The script has returned by now, but its background command may still be running, so the end
    // of its output has to be waited for.
    ASSERT_TRUE(PumpUntil([&] { return build->Text().contains(u"in the background\n"_s); }))
        << build->Text().toStdString();
    EXPECT_TRUE(PumpUntil([] { return GetScriptGlobal(u"finished"_s).has_value(); }));
    // The blank in the file name is deliberate: the name has to survive the command line whole.
    EXPECT_TRUE(build->Text().contains(u"broken file.c:3:12: error: "_s)) << build->Text().toStdString();
    EXPECT_TRUE(build->Text().contains(u"Cannot run \"no-such-program-here\""_s));
    EXPECT_TRUE(build->Text().contains(u"\nagain\n"_s)) << "the child inherits the environment";

    // Next error goes from the top to gcc's line and opens the file there.
    build->SetCaretLine(0, 0, CaretScroll::Keep);
    EXPECT_TRUE(build->GoToError(true));
    EXPECT_TRUE(IsOpen(source));
    EXPECT_TRUE(build->SelectedText().contains(u":3:12: error:"_s));
}

// A compiler names files relative to the folder it ran in: its error lines
// lead there even after the program's current folder moved on, and not to a
// file of the same name in the new one.
TEST_F(ScriptTool, ErrorLinesLeadIntoTheFolderTheCommandRanIn)
{
    QTemporaryDir project;
    QTemporaryDir elsewhere;
    const QString broken = project.filePath(u"broken.c"_s);
    testsupport::WriteFile(broken, "int main(void)\n{\n    return undeclared;\n}\n");
    // A file of the same name that compiles cleanly; if the error line were resolved against the
    // current folder, this one would open.
    testsupport::WriteFile(elsewhere.filePath(u"broken.c"_s), "int fine;\n");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(project.path()));
    COutputEdit* build = Tab(u"Build"_s);
    CRunProcessRequest request;
    // The file is named without a folder, so gcc's messages name it that way too. The object goes
    // to /dev/null, leaving the project folder as it was.
    request.commandLine = u"gcc -c -o /dev/null broken.c"_s;
    request.edit = build;
    // The result is gcc's exit code, 1 for a failed compilation, and the output is in the tab by
    // the time the call returns.
    EXPECT_EQ(RunProcess(request), 1);
    // The move has to come after the run and before GoToError, or the two folders could not be
    // told apart.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    EXPECT_TRUE(build->Text().contains(u"\nbroken.c:3:12: error: "_s)) << build->Text().toStdString();

    build->SetCaretLine(0, 0, CaretScroll::Keep);
    EXPECT_TRUE(build->GoToError(true));
    EXPECT_TRUE(IsOpen(broken));
    EXPECT_FALSE(IsOpen(elsewhere.filePath(u"broken.c"_s)));
    // The current folder belongs to the whole process; it is put back before the temporary folders
    // are removed at the end of the test.
    QDir::setCurrent(previous);
}

TEST_F(ScriptTool, AProcessRunsAnInteractiveSessionInATab)
{
    auto site = Run(u"Process.script"_s);
    EXPECT_EQ(TakeLog(), u"Process 1\n0\n"_s) << MessageBoxes().join(u"|"_s).toStdString();
    COutputEdit* session = Tab(u"Session"_s);
    ASSERT_NE(session, nullptr);
    // The closing line is the last sign of the session, so the checks on its text wait for it.
    ASSERT_TRUE(PumpUntil([&] { return session->Text().contains(u"Interactive Session Ended"_s); }))
        << session->Text().toStdString();
    EXPECT_TRUE(session->Text().contains(u"from-the-session\n"_s));
    EXPECT_FALSE(session->Text().contains(u"ignored"_s));
    // A program that cannot be started is reported as text in its tab.
    EXPECT_TRUE(Tab(u"Results"_s)->Text().contains(u"Cannot execute the command \"/no/such/program\""_s));
}
