#include "WebEditTestSupport.h"
#include "base/ScriptArguments.h"
#include "browser/LumenView.h"
#include "browser/LumenViewFrameWindow.h"
#include "browser/WebEditFrameWnd.h"
#include "platform/automation/Dispatch.h"
#include "scripting/objects/host/Host.h"
#include "scripting/objects/web/WebEdit.h"
#include "support/WaitAssertions.h"

#include <QPointer>
#include <QTabWidget>
#include <QTest>

using namespace platform;
using namespace Qt::StringLiterals;

// Views, pop-ups and dialogs that close while a script still holds their
// objects, or while the program waits on their page: nothing the program is
// still using goes away under it (the suite also runs under AddressSanitizer).
class ClosingWhileBusyTest : public WebEditTest {
protected:
    // Every member a script may still call on the object of a window that has gone.
    static void UseEveryMember(CXWebEdit& edit, const QString& address)
    {
        EXPECT_FALSE(InvokeMember(edit, u"isVisible", DISPATCH_METHOD).value.BoolValue());
        InvokeMember(edit, u"windowRect", DISPATCH_PROPERTYGET);
        PutProperty(edit, u"windowRect", ScriptRect(10, 20, 310, 220));
        InvokeMember(edit, u"openUrl", DISPATCH_METHOD, { Variant(address) });
        InvokeMember(edit, u"showPopupTextEditors", DISPATCH_METHOD, { Variant(true) });
        InvokeMember(edit, u"closePopupTextEditors", DISPATCH_METHOD);
        InvokeMember(edit, u"getScripts", DISPATCH_METHOD);
        InvokeMember(edit, u"modified", DISPATCH_PROPERTYGET);
        PutProperty(edit, u"modified", Variant(true));
        InvokeMember(edit, u"close", DISPATCH_METHOD, { Variant(false) });
        InvokeMember(edit, u"close", DISPATCH_METHOD);
        QTest::qWait(50);
    }

    DispatchRef<CXHost> m_host { new CXHost };
};

namespace {

// An editor page whose File_Save closes the page's own window (at once or
// later, as the page chooses) before it answers that it saved.
constexpr char SelfClosingPage[] = R"(<html><body><script>
var host = null;
function Application_Init(h) { host = h; return true; }
function File_Save(path, autoSave) { host.close(!window.closeAtOnce); return true; }
</script></body></html>)";

} // namespace

TEST_F(ClosingWhileBusyTest, APageThatClosesItsDocumentWhileSavingClosesItAfterTheSave)
{
    CDocTypeDefinition definition;
    definition.kindName = u"Closing"_s;
    definition.filterExtension = u".closing"_s;
    definition.baseKind = ProgramPage(u"closing.html"_s, SelfClosingPage);
    CEditorMultiDocTemplate* kind = m_manager->DefineDocumentType(definition);
    ASSERT_NE(kind, nullptr);
    for (const bool atOnce : { true, false }) {
        SCOPED_TRACE(atOnce ? "closed at once" : "closed later");
        auto* document = dynamic_cast<CWebDoc*>(
            kind->OpenDocumentFileEx(Write(u"file.closing"_s, "old"), CShowOptions {}));
        ASSERT_NE(document, nullptr);
        auto* view = dynamic_cast<CWebEdit*>(document->FirstView());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitStarted(*view));
        Evaluate(*view, u"window.closeAtOnce = %1"_s.arg(atOnce ? u"true"_s : u"false"_s));
        document->SetModifiedFlag(true);
        EXPECT_TRUE(document->Save(SaveKind::User));
        EXPECT_FALSE(document->IsModified()) << "the save finished with its document there";
        ASSERT_TRUE_WITHIN(kind->DocumentList().empty(), 10000);
    }
}

TEST_F(ClosingWhileBusyTest, ADialogThatClosesItselfAsItStartsGoesQuietly)
{
    const QString dialog = ProgramPage(u"gone.dscript"_s,
        "<script>function Application_Init(h) { h.close(false); return true; }\n"
        "function File_Close() { window.closed = true; }</script>");
    QPointer<CWebEditFrameWnd> frame = CWebEditFrameWnd::CreateForFile(dialog);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE_WITHIN(frame.isNull(), 20000);
}

TEST_F(ClosingWhileBusyTest, AScriptKeepsTheObjectOfAWindowTheUserClosed)
{
    const QString address = QUrl::fromLocalFile(ProgramPage(u"panel.html"_s, "<p>a panel</p>")).toString();
    const QString looping = QUrl::fromLocalFile(ProgramPage(u"loop.html"_s,
                                                    "<p>looping</p><script>setTimeout(function () "
                                                    "{ for (;;) {} }, 100);</script>"))
                                .toString();
    for (const QString& page : { address, looping }) {
        SCOPED_TRACE(page.toStdString());
        InvokeOutcome opened = InvokeMember(*m_host, u"showHtmlPopup", DISPATCH_METHOD,
            { Variant(page), Variant(u"Panel"_s), ScriptRect(40, 50, 440, 350) });
        ASSERT_TRUE(opened.Succeeded());
        // The script's reference keeps the object whatever happens to the window.
        auto* edit = VariantToObjectOf<CXWebEdit>(opened.value, CXWebEdit::classCXWebEdit);
        ASSERT_NE(edit, nullptr);
        QPointer<CLumenViewFrameWindow> frame = ViewerFrameTitled(u"Panel"_s);
        ASSERT_NE(frame, nullptr);
        QTest::qWait(300);
        frame->close();
        ASSERT_TRUE_WITHIN(frame.isNull(), 5000);
        UseEveryMember(*edit, address);
    }

    // A dialog the user closes while its page is still starting.
    const QString dialog = ProgramPage(u"slow.dscript"_s,
        "<script>var host; function Application_Init(h) { host = h; var end = Date.now() + 1500;"
        " while (Date.now() < end) {} return true; }</script>");
    QPointer<CWebEditFrameWnd> frame = CWebEditFrameWnd::CreateForFile(dialog);
    ASSERT_NE(frame, nullptr);
    QTimer::singleShot(700, frame, [frame] { frame->close(); });
    ASSERT_TRUE_WITHIN(frame.isNull(), 20000);
}

TEST_F(ClosingWhileBusyTest, ADocumentWaitsForACallInAnyOfItsPages)
{
    CDocTypeDefinition definition;
    definition.kindName = u"Twice"_s;
    definition.filterExtension = u".twice"_s;
    definition.baseKind = ProgramPage(
        u"twice.html"_s, "<script>function Application_Init(h) { return true; }</script><p>page</p>");
    CEditorMultiDocTemplate* kind = m_manager->DefineDocumentType(definition);
    ASSERT_NE(kind, nullptr);
    // The document's page twice, one tab each, as a script may arrange it.
    ASSERT_TRUE(kind->AddTabView({ u"One"_s, u"source"_s, QString(), QString(), QString() }));
    ASSERT_TRUE(kind->AddTabView({ u"Two"_s, u"source"_s, QString(), QString(), QString() }));
    auto* document
        = dynamic_cast<CWebDoc*>(kind->OpenDocumentFileEx(Write(u"file.twice"_s, "text"), CShowOptions {}));
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->Views().size(), 2u);
    auto* second = dynamic_cast<CWebEdit*>(document->Views()[1]);
    ASSERT_NE(second, nullptr);
    // Shown, as the engine starts a page it does not show only much later.
    auto* tabs = qobject_cast<QTabWidget*>(second->parentWidget()->parentWidget());
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentWidget(second);
    ASSERT_TRUE(WaitStarted(*second));

    // The second page is inside a call to the program when the document is closed.
    CLingeringAlerts frame;
    bool closeAsked = false;
    bool openDuringCall = false;
    frame.whileOpen = [&] {
        document->OnCloseDocument();
        openDuringCall = !kind->DocumentList().empty();
        closeAsked = true;
    };
    second->Browser().page()->runJavaScript(u"window.external.Host.alert('busy')"_s);
    ASSERT_TRUE_WITHIN(closeAsked, 10000);
    EXPECT_TRUE(openDuringCall) << "the close waits until the call is over";
    ASSERT_TRUE_WITHIN(kind->DocumentList().empty(), 10000);
}
