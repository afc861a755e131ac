/*
 * Opens pop-ups, windows and tool windows the way a script does, by invoking members of the Host
 * object by name, and checks the real frame windows that result. For pop-ups and windows the call
 * returns a web edit object, through which the tests move, navigate and close the window; the
 * frame itself is found by its title to compare both sides. Pages load and frames are destroyed
 * after the calls return, so those checks wait while events run.
 */
#include "BrowserTestSupport.h"
#include "base/ScriptArguments.h"
#include "browser/LumenView.h"
#include "browser/LumenViewFrameWindow.h"
#include "platform/automation/Dispatch.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/values/PointRect.h"
#include "scripting/objects/web/WebEdit.h"
#include "support/WaitAssertions.h"

#include <QPointer>
#include <QTest>

using namespace platform;
using namespace Qt::StringLiterals;

// The pop-ups and windows scripts open through the Host object, and the web
// edit object they hold for each.
class ScriptPageWindowsTest : public BrowserTest {
protected:
    DispatchRef<CXHost> m_host { new CXHost };
};

TEST_F(ScriptPageWindowsTest, APopupIsPlacedMovedAndClosedThroughItsObject)
{
    const QString address = QUrl::fromLocalFile(ProgramPage(u"panel.html"_s, "<p>a panel</p>")).toString();
    // The rectangle is given as left, top, right and bottom: 40, 50, 440, 350 is a window at (40,
    // 50) of 400 by 300, as checked below.
    InvokeOutcome opened = InvokeMember(*m_host, u"showHtmlPopup", DISPATCH_METHOD,
        { Variant(address), Variant(u"Panel"_s), ScriptRect(40, 50, 440, 350) });
    ASSERT_TRUE(opened.Succeeded());
    // This is a plain pointer taken out of opened.value, which stays in scope until the test ends.
    auto* edit = VariantToObjectOf<CXWebEdit>(opened.value, CXWebEdit::classCXWebEdit);
    ASSERT_NE(edit, nullptr);
    // The frame is destroyed once it has closed; the QPointer then turns null, which is how the
    // test sees it.
    QPointer<CLumenViewFrameWindow> frame = ViewerFrameTitled(u"Panel"_s);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(BrowserTest::WaitFor(frame->Viewer()->Browser(), u"document.body.innerText == 'a panel'"_s));

    EXPECT_EQ(InvokeMember(*edit, u"type", DISPATCH_PROPERTYGET).value.ToText().value, u"WebEdit"_s);
    EXPECT_TRUE(InvokeMember(*edit, u"isVisible", DISPATCH_METHOD).value.BoolValue());
    const Variant rect = InvokeMember(*edit, u"windowRect", DISPATCH_PROPERTYGET).value;
    const auto* shown = VariantToObjectOf<CXRect>(rect, CXRect::classCXRect);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(
        QRect(shown->GetLeft(), shown->GetTop(), shown->Width(), shown->Height()), QRect(40, 50, 400, 300));
    // Here 310 - 10 and 220 - 20 give a size of 300 by 200.
    ASSERT_TRUE(PutProperty(*edit, u"windowRect", ScriptRect(10, 20, 310, 220)).Succeeded());
    EXPECT_EQ(frame->geometry(), QRect(10, 20, 300, 200));
    EXPECT_FALSE(PutProperty(*edit, u"windowRect", Variant(3)).Succeeded()) << "a rectangle is required";

    // Closing with FALSE closes before returning; the object then has no window.
    ASSERT_TRUE(InvokeMember(*edit, u"close", DISPATCH_METHOD, { Variant(false) }).Succeeded());
    // Right after the call the frame may still await its deletion, but it must already have lost
    // its viewer.
    EXPECT_TRUE(frame.isNull() || !frame->Viewer());
    ASSERT_TRUE_WITHIN(frame.isNull(), 5000);
    // The object outlives its window and still answers, with false instead of an error.
    EXPECT_FALSE(InvokeMember(*edit, u"isVisible", DISPATCH_METHOD).value.BoolValue());
}

TEST_F(ScriptPageWindowsTest, AWindowWithoutCaptionIsAHiddenScriptDialog)
{
    const QString address = QUrl::fromLocalFile(ProgramPage(u"quiet.html"_s, "<p>quiet</p>")).toString();
    InvokeOutcome opened
        = InvokeMember(*m_host, u"showHtmlWindow", DISPATCH_METHOD, { Variant(address), Variant(QString()) });
    ASSERT_TRUE(opened.Succeeded());
    auto* edit = VariantToObjectOf<CXWebEdit>(opened.value, CXWebEdit::classCXWebEdit);
    ASSERT_NE(edit, nullptr);
    // An empty caption is replaced by this title, and the frame can be found by it although it is
    // not visible.
    QPointer<CLumenViewFrameWindow> frame = ViewerFrameTitled(u"Script Dialog"_s);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(InvokeMember(*edit, u"isVisible", DISPATCH_METHOD).value.BoolValue());

    // The page's address changes through the object.
    const QString next = QUrl::fromLocalFile(ProgramPage(u"next.html"_s, "<p>next page</p>")).toString();
    // The window is still hidden here, and its page must change all the same.
    ASSERT_TRUE(InvokeMember(*edit, u"openUrl", DISPATCH_METHOD, { Variant(next) }).Succeeded());
    EXPECT_TRUE(
        BrowserTest::WaitFor(frame->Viewer()->Browser(), u"document.body.innerText == 'next page'"_s));

    // Closing later (no argument) leaves the window until the events run.
    ASSERT_TRUE(InvokeMember(*edit, u"close", DISPATCH_METHOD).Succeeded());
    // No events have run since the call, so the frame must still exist; the wait below runs them.
    EXPECT_FALSE(frame.isNull());
    ASSERT_TRUE_WITHIN(frame.isNull(), 5000);

    // A popup needs its rectangle.
    EXPECT_FALSE(InvokeMember(*m_host, u"showHtmlPopup", DISPATCH_METHOD,
        { Variant(next), Variant(u"No place"_s), Variant(QString()) })
                     .Succeeded());
}

TEST_F(ScriptPageWindowsTest, AToolWindowShowsItsPageWhereAsked)
{
    // The fragment is added to the finished address, because a # within a file path would be
    // encoded as part of the name.
    const QString address
        = QUrl::fromLocalFile(ProgramPage(u"tool.html"_s, "<p id='part'>a tool</p>")).toString() + u"#part"_s;
    ASSERT_TRUE(InvokeMember(*m_host, u"showHtmlToolWindow", DISPATCH_METHOD,
        { Variant(address), Variant(u"Tool"_s), ScriptRect(30, 40, 330, 240) })
                    .Succeeded());
    QPointer<CLumenViewFrameWindow> frame = ViewerFrameTitled(u"Tool"_s);
    ASSERT_NE(frame, nullptr);
    // Qt::Tool consists of several bits and testFlag requires all of them, so an ordinary window
    // does not pass.
    EXPECT_TRUE(frame->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(frame->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(frame->geometry(), QRect(30, 40, 300, 200));
    EXPECT_TRUE(BrowserTest::WaitFor(frame->Viewer()->Browser(), u"document.body.innerText == 'a tool'"_s));
    // Closing the frame directly, without a script object, must destroy it as well.
    frame->close();
    ASSERT_TRUE_WITHIN(frame.isNull(), 5000);

    EXPECT_FALSE(InvokeMember(*m_host, u"showHtmlToolWindow", DISPATCH_METHOD,
        { Variant(address), Variant(u"No place"_s), Variant(3) })
                     .Succeeded())
        << "a rectangle is required";
}
