// Output objects used by real .script files from both engines, and their
// lines followed as a user double-clicks them.

#include "ScriptUiTestSupport.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "documents/BuiltInTemplates.h"
#include "documents/DocManager.h"
#include "platform/MessageHub.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "scripting/ui/Output.h"
#include "support/TestSupport.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QTest>

using namespace Qt::StringLiterals;
using platform::Variant;

namespace {

// Runs scripts that write to output tabs, then checks the panel from the outside: the text in the
// tabs, the tab in front, and the files that open when a line is followed. The fixture first
// writes a small target file, hands its path to the scripts as a global and registers the document
// templates, so that a followed line can open a document. Most tests run a script, compare its log
// and only then look at the panel, since the log shows how far the script came.
class ScriptOutput : public ScriptUiFixture {
protected:
    ScriptOutput()
    {
        m_target = m_dir.filePath(u"target.txt"_s);
        testsupport::WriteFile(m_target, "one\ntwo\nthree\n");
        SetScriptGlobal(u"target"_s, Variant(m_target));
        CreateBuiltInTemplates(*m_manager);
    }
    // The body of this destructor runs before m_manager and the base fixture are destroyed, so the
    // documents close while the manager and the main frame still exist.
    ~ScriptOutput() override { m_manager->CloseDocuments(true); }
    // Pending messages are pumped first, so that an open still waiting in the queue counts. The
    // path travels as an address and has to stay alive during the call; a result of zero means
    // that no such document is open.
    bool IsOpen(const QString& path) const
    {
        platform::MessageHub::PumpPending();
        return SendMainFrameMessage(WM_IDE_FIND_DOCUMENT, 0, platform::LParam(&path)) != 0;
    }
    // One character in from the row's start and half a line down, so that the click lands within
    // the row and not on its edge.
    static QPoint PointOfLine(const COutputEdit& edit, int line)
    {
        return edit.RowOrigin(line) + QPoint(edit.Geometry().charWidth, edit.Geometry().lineHeight / 2);
    }

    QString m_target;
    std::unique_ptr<CLanternDocManager> m_manager = std::make_unique<CLanternDocManager>();
};

} // namespace

TEST(OutputLineEnds, EveryKindOfLineEndBecomesCrLf)
{
    EXPECT_EQ(CXOutput::NormalizeLineEnds(u"a\rb\nc\r\nd"_s), u"a\r\nb\r\nc\r\nd"_s);
    // Read from the left this is a lone CR, a CR LF pair, a lone LF and a lone CR, which makes
    // four line ends. Taking the pair as two would give five.
    EXPECT_EQ(CXOutput::NormalizeLineEnds(u"\r\r\n\n\r"_s), u"\r\n\r\n\r\n\r\n"_s);
    EXPECT_EQ(CXOutput::NormalizeLineEnds(QString()), QString());
}

TEST_F(ScriptOutput, AScriptWritesToATabOfItsOwnWhoseLinesLeadToTheirFiles)
{
    const QString editorFile = m_dir.filePath(u"notes.txt"_s);
    testsupport::WriteFile(editorFile, "notes\n");
    SetScriptGlobal(u"editorFile"_s, Variant(editorFile));
    auto site = Run(u"Output.script"_s);
    EXPECT_EQ(TakeLog(),
        u"Output false false false 1\n"
        "true true true 8\n"
        "true false\n"
        "Editor 8 [] true\n"
        "Editor false\n"_s)
        << MessageBoxes().join(u"|"_s).toStdString()
        << m_frame->OutputPanel()->Sink()->GetEdit()->Text().toStdString();
    // A missing tab would be created empty here, so it is the eight lines checked below that prove
    // the script wrote to this one.
    COutputEdit* build = m_frame->OutputPanel()->FindOrCreateTab(u"Build"_s);
    ASSERT_NE(build, nullptr);
    // The text ends with a line end, so the split gives seven written lines and an empty eighth
    // entry.
    const QStringList lines = build->Text().split(u'\n');
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.mid(0, 4), (QStringList { u"ab"_s, u"cd"_s, u"e"_s, u"f"_s }));
    EXPECT_EQ(lines[4], u"File \"%1\" Line 1: first"_s.arg(m_target));
    EXPECT_EQ(lines[5], u"File \"%1\" : whole"_s.arg(m_target));
    EXPECT_EQ(lines[6], u"jump here"_s);
    EXPECT_EQ(lines[7], QString());
    EXPECT_EQ(build->m_clickHandler, Fixture(u"Click.script"_s))
        << "the handler is found in the tools folder";
    EXPECT_TRUE(IsOpen(editorFile)) << "a path opens the file";
    EXPECT_TRUE(m_frame->OutputPanel()->Sink()->GetEdit()->Text().contains(u"from the editor's object"_s))
        << "an editor's object writes to the current output";

    // Double-clicking the line the click handler knows opens its file; a
    // line nobody knows opens nothing.
    DoubleClick(build->viewport(), PointOfLine(*build, 1));
    EXPECT_FALSE(IsOpen(m_target));
    DoubleClick(build->viewport(), PointOfLine(*build, 6));
    EXPECT_TRUE(IsOpen(m_target));
    EXPECT_EQ(build->SelectedText(), u"jump here\n"_s) << "the followed line stays marked";

    // What the user types behind a prompt is the line's client data.
    build->AppendText(u"prompt> "_s, -1);
    const int last = build->LineCount() - 1;
    // The caret goes to column 8, the length of "prompt> ", so that the typed keys land behind the
    // prompt and not in front of it.
    build->SetCaretLine(last, int(u"prompt> "_s.size()), CaretScroll::IntoView);
    build->setFocus();
    QTest::keyClicks(build, u"ls -l"_s);
    ASSERT_EQ(build->Text().split(u'\n').value(last), u"prompt> ls -l"_s);
    // A second object, bound to the existing tab by its name, reads the line, so the client data
    // is found through the tab and not through the object that wrote the text.
    CXOutput object;
    object.OpenOutputTab(false, u"Build"_s);
    EXPECT_EQ(object.GetClientData(last).ToText().ValueOr(QString()), u"ls -l"_s);
    // An object bound to nothing hands out the default output's editor.
    CXOutput unbound;
    EXPECT_NE(unbound.GetEditor().DispatchValue(), nullptr);
}

// getOutput brings the tab it binds to forward in the output panel unless
// its second argument says no; a script that only writes to a tab in the
// background leaves the tab the user looks at in front.
TEST_F(ScriptOutput, GetOutputBringsItsTabForwardUnlessToldNot)
{
    // Build is in front before each call, so an expected "Build" means that the call left the
    // panel as it was, and another title means that the call switched tabs.
    const struct {
        const char* call;
        QString current; // the panel's current tab afterwards
    } cases[] = {
        { "getOutput(\"Forward\");", u"Forward"_s },
        { "getOutput(\"Forward\", true);", u"Forward"_s },
        { "getOutput(\"forward\");", u"Forward"_s }, // the tab of that name, whatever the case
        { "getOutput();", u"Results"_s },
        { "getOutput(\"Behind\", false);", u"Build"_s },
        { "getOutput(\"\", false);", u"Build"_s },
    };
    COutputTabPanel* panel = m_frame->OutputPanel();
    const QString script = m_dir.filePath(u"Call.script"_s);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.call);
        // Activating Forward and then Build makes sure that both tabs exist and that Build ends up
        // in front, whatever the case before it left behind.
        panel->ActivateOutputWindow(false, panel->FindOrCreateTab(u"Forward"_s));
        panel->ActivateOutputWindow(false, panel->FindOrCreateTab(u"Build"_s));
        ASSERT_EQ(panel->GetActiveTabTitle(), u"Build"_s);
        testsupport::WriteFile(script, QByteArray("!!script\n") + test.call + "\n!!/script\n");
        // Call.script is overwritten for each case, so each one needs a new site that loads the
        // file again.
        platform::DispatchRef<CScriptSite> site(new CScriptSite);
        ASSERT_TRUE(site->LoadScriptFile(script));
        site->Run();
        EXPECT_EQ(panel->GetActiveTabTitle(), test.current) << MessageBoxes().join(u"|"_s).toStdString();
    }
}

TEST_F(ScriptOutput, VbScriptFollowsAnErrorOfTheResultsTabAndClearsIt)
{
    auto site = Run(u"OutputVb.script"_s);
    EXPECT_EQ(TakeLog(),
        u"Output False 2\n"
        "True True\n"
        "True\n"
        "True\n"
        "1\n"_s)
        << MessageBoxes().join(u"|"_s).toStdString();
    EXPECT_TRUE(IsOpen(m_target)) << "goToError opened the file the message names";
    COutputEdit* results = m_frame->OutputPanel()->FindOrCreateTab(u"Results"_s);
    ASSERT_NE(results, nullptr);
    // The script has cleared the tab by the time Run returns; the document it opened from there
    // stays open all the same.
    EXPECT_TRUE(results->Text().isEmpty());
}
