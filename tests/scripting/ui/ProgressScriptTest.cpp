// Progress windows made by real .script files: driven by the script, seen
// and cancelled as a user would.

#include "ScriptUiTestSupport.h"
#include "controls/ProgressDialog.h"
#include "platform/MessageHub.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "tools/OutputEdit.h"
#include "tools/OutputSink.h"
#include "tools/OutputTabPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using platform::MessageHub;
using platform::Variant;

namespace {

// Tests the progress dialog by itself and then as scripts in both engines drive it. The window is
// found as a child of the main frame, so the tests see what a user sees without holding the
// script's object. Its life follows that object: once the object is released and the messages are
// pumped, the lookup gives null. Cancelling needs a script on a worker thread, while the test's
// own thread keeps pumping messages.
class ScriptProgress : public ScriptUiFixture {
protected:
    CProgressDialog* Dialog() const { return m_frame->findChild<CProgressDialog*>(); }
};

} // namespace

TEST(ProgressDialog, PositionsStayInTheRangeAndStepsPastTheEndWrap)
{
    CProgressDialog dialog(nullptr);
    // The setters return the position from before the call: 0 here, although 150 is then cut to
    // 100. Below, 100 - 300 is cut to 0 and the call returns 100.
    EXPECT_EQ(dialog.SetPosition(150), 0);
    EXPECT_EQ(dialog.Position(), 100) << "a set position stays within the range";
    EXPECT_EQ(dialog.OffsetPosition(-300), 100);
    EXPECT_EQ(dialog.Position(), 0);
    dialog.SetPosition(95);
    // Unlike a set position, which stops at the bound, a step from 95 that passes 100 carries on
    // from the low end and comes out at 5.
    EXPECT_EQ(dialog.StepIt(), 95);
    EXPECT_EQ(dialog.Position(), 5) << "a step past the end starts over";
    dialog.SetRange(-5, 200000);
    EXPECT_EQ(dialog.Low(), -5);
    EXPECT_EQ(dialog.High(), 200000) << "bounds are kept whole";
    // The returned 5 shows that the change of range kept the old position, which still lies within
    // -5 to 200000.
    EXPECT_EQ(dialog.SetPosition(150000), 5);
    EXPECT_EQ(dialog.Position(), 150000);
    // Closing only hides; Cancel without a script only hides.
    dialog.show();
    // close() returns false because the dialog refuses the close and only hides, which is why the
    // same dialog can be shown again.
    EXPECT_FALSE(dialog.close());
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ScriptProgress, JScriptStepsAndMovesAHiddenBarThatGoesWithItsObject)
{
    auto site = Run(u"Progress.script"_s);
    EXPECT_EQ(TakeLog(),
        u"ProgressBar\n"
        "0 10 20 30 40 50 60 70 80 90 \n"
        "100 50 0 10 30\n"
        "Cannot comvert parameter 1 in call to ProgressBar.setPosition() to an integer\n"_s);
    CProgressDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible()) << "nothing shows until show";
    EXPECT_EQ(dialog->windowTitle(), u"Copying"_s);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"ProgressText"_s)->text(), u"Halfway"_s);
    EXPECT_EQ(dialog->Low(), 0);
    EXPECT_EQ(dialog->High(), 100) << "setRange(5, 5) changed nothing";
    EXPECT_EQ(dialog->Position(), 35);
    EXPECT_EQ(dialog->Step(), 5);
    EXPECT_FALSE(dialog->findChild<QPushButton*>()->isEnabled())
        << "a script that is no job cannot be cancelled";
    // The site and the global can both keep the bar alive, so both are let go, and the messages
    // pumped, before the window is expected to be gone.
    site.Reset();
    SetScriptGlobal(u"bar"_s, Variant());
    MessageHub::PumpPending();
    EXPECT_EQ(Dialog(), nullptr) << "the window goes with its object";
}

TEST_F(ScriptProgress, CancelStopsTheVbScriptWorkingOnAWorkerThread)
{
    platform::DispatchRef<CScriptSite> site(new CScriptSite);
    ASSERT_TRUE(site->LoadScriptFile(Fixture(u"ProgressVb.script"_s)));
    site->RunOnThread(u"DoCommand"_s, 0, nullptr);
    // The wait has to pump messages, since the worker's script needs this thread for its window.
    // The script sets the global "ready" when the window can be examined.
    ASSERT_TRUE(MessageHub::WaitPumping(
        [] { return GetScriptGlobal(u"ready"_s).has_value(); }, platform::WaitTime(10000)));
    CProgressDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), u"Working"_s);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"ProgressText"_s)->text(), u"Starting"_s);
    EXPECT_EQ(dialog->Position(), 100);
    // 70000 is above 65535; cut to 16 bits it would read 4464.
    EXPECT_EQ(dialog->High(), 70000) << "bounds past 16 bits are kept whole";
    QPushButton* cancel = dialog->findChild<QPushButton*>();
    ASSERT_TRUE(cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The window hides at the click itself, before the worker is known to have ended, so the end
    // of the script is waited for separately.
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(MessageHub::WaitPumping(site->WorkerFinished(), platform::WaitTime(10000)))
        << "Cancel did not stop the script";
    MessageHub::PumpPending();
    EXPECT_EQ(Dialog(), nullptr) << "the window went with the script's bar";
    EXPECT_TRUE(m_frame->OutputPanel()->Sink()->GetEdit()->Text().contains(u"Script terminated by user"_s));
}

TEST_F(ScriptProgress, APopupListMadeByItsClassNameAnswersItsOneMember)
{
    auto site = Run(u"PopupList.script"_s);
    // The message boxes are added to the failure text, so that an error the script reported in a
    // box can be read there.
    EXPECT_EQ(TakeLog(), u"object true"_s) << MessageBoxes().join(u"|"_s).toStdString();
}
