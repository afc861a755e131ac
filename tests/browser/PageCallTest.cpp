/*
 * Tests the calls between a page and the program in both directions. A page of the program's own
 * reaches the program synchronously through window.external, while pages from elsewhere and frames
 * find no objects there. The program runs script in a page through the view's site, either waiting
 * with a time limit or taking the answer later in a callback. Most of the later tests concern that
 * wait: it must be refused at once when the page cannot answer, and must end when the time is up
 * or the view is closed. Elapsed times are compared with bounds well apart from the limits, so
 * that a refusal or an early end can be told from a full wait.
 */
#include "BrowserTestSupport.h"
#include "support/HttpPeer.h"
#include "support/WaitAssertions.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// What a page learns when it tries every way to the program: the external
// object's members, a lower-case name, and a forged bridge call.
constexpr char Probe[] = R"(<html><body><script>
window.report = {};
function attempt(name, f) { try { report[name] = f(); } catch (e) { report[name] = 'error: ' + e.message; } }
attempt('host', function () { return typeof window.external.Host; });
attempt('dataPath', function () { return window.external.File.getDataPath(); });
attempt('exists', function () { return window.external.File.exists(decodeURIComponent(location.pathname)); });
attempt('xml', function () { return typeof window.external.XML; });
attempt('lowerCase', function () { return window.external.host; });
attempt('forged', function () {
  return prompt('\u0001tavelin-external\u0001guessed-key\u0001{"o":"get","h":0,"n":"Host"}');
});
</script></body></html>)";

} // namespace

class PageCallTest : public BrowserTest { };

TEST_F(PageCallTest, TheProgramsOwnPageCallsTheExternalObjectSynchronously)
{
    auto view = MakeView();
    ASSERT_TRUE(Load(*view, QUrl::fromLocalFile(ProgramPage(u"probe.html"_s, Probe))));
    EXPECT_EQ(Evaluate(*view, u"report.host"_s), u"object"_s);
    EXPECT_EQ(Evaluate(*view, u"report.dataPath"_s).toString(), m_layout.Layout().data);
    // The probe asks about its own path, taken from location and decoded, so true is the right
    // answer only if the program really looked at the file.
    EXPECT_EQ(Evaluate(*view, u"report.exists"_s), true);
    EXPECT_EQ(Evaluate(*view, u"report.xml"_s), u"object"_s);
    // An unknown member throws instead of reading as undefined, so attempt() stores the message
    // with its "error: " prefix.
    EXPECT_TRUE(Evaluate(*view, u"report.lowerCase"_s).toString().startsWith(u"error: "_s));
    EXPECT_EQ(Evaluate(*view, u"report.forged"_s), QVariant()) << "a wrong key gets null";
    // The page calls the program while the program waits for the page.
    EXPECT_EQ(Evaluate(*view, u"window.external.File.getDataPath()"_s).toString(), m_layout.Layout().data);
}

TEST_F(PageCallTest, PagesFromAnywhereElseGetNothing)
{
    testsupport::CHttpPeer peer(Elsewhere());
    ElsewherePage(u"probe.html"_s, Probe);
    ASSERT_TRUE(peer.IsRunning());
    // The same probe file is reached over HTTP and as a local file, so the two rounds differ only
    // in the address. Each round has its own view, and nothing carries over from the first.
    for (const QUrl& address :
        { QUrl(peer.Url(u"probe.html"_s)), QUrl::fromLocalFile(Elsewhere() + u"/probe.html"_s) }) {
        SCOPED_TRACE(address.toString().toStdString());
        auto view = MakeView(BrowserVariant::WebEdit);
        ASSERT_TRUE(Load(*view, address));
        EXPECT_EQ(Evaluate(*view, u"report.host"_s), u"undefined"_s);
        // Here window.external itself can be read but File in it is undefined, so calling
        // getDataPath on it throws, whereas typeof on the missing Host merely gives 'undefined'.
        EXPECT_TRUE(Evaluate(*view, u"report.dataPath"_s).toString().startsWith(u"error: "_s));
        EXPECT_EQ(Evaluate(*view, u"report.forged"_s), QVariant());
    }
}

TEST_F(PageCallTest, FramesOfATrustedPageGetNothing)
{
    // The frame looks for the objects in its own window and in its parent's, then posts both
    // findings as one JSON string, which the test compares as text.
    const QByteArray frame = R"(<script>
var found = {};
try { found.own = typeof window.external.Host; } catch (e) { found.own = 'error'; }
try { found.parent = typeof parent.external.Host; } catch (e) { found.parent = 'error'; }
parent.postMessage(JSON.stringify(found), '*');
</script>)";
    const QUrl untrusted = QUrl::fromLocalFile(ElsewherePage(u"frame.html"_s, frame));
    ProgramPage(u"frame.html"_s, frame);
    // The message listener is registered in a script ahead of both iframes, so no frame can post
    // before someone listens. The first iframe is the program's copy beside top.html, the second
    // the copy from elsewhere.
    const QString top = ProgramPage(u"top.html"_s,
        "<script>window.frames_said = []; window.addEventListener('message', function (e) { "
        "frames_said.push(e.data); });"
        "</script><iframe src='frame.html'></iframe><iframe src='"
            + untrusted.toEncoded() + "'></iframe>");
    auto view = MakeView();
    // The refusal comes while the page loads, so the spy has to exist before Load is called.
    QSignalSpy refused(view->Site(), &CBrowserControlSite::NavigationRefused);
    ASSERT_TRUE(Load(*view, QUrl::fromLocalFile(top)));
    ASSERT_TRUE(WaitFor(*view, u"frames_said.length == 1"_s));
    // The program's own frame shares its parent's objects, but has none itself;
    // a local page from elsewhere is not shown inside a trusted page at all.
    EXPECT_EQ(Evaluate(*view, u"frames_said[0]"_s), u"{\"own\":\"undefined\",\"parent\":\"object\"}"_s);
    // The wait above ends at the first message; this count and the address below account for the
    // frame that posted nothing.
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.first().first().toUrl(), untrusted);
    // Refusing a frame must not cost the top page its own access.
    EXPECT_EQ(Evaluate(*view, u"typeof window.external.Host"_s), u"object"_s);
}

TEST_F(PageCallTest, LeavingATrustedPageTakesTheKeyAlong)
{
    ElsewherePage(u"probe.html"_s, Probe);
    const QString trusted = ProgramPage(u"start.html"_s,
        "<a id='away' href='" + QUrl::fromLocalFile(Elsewhere() + u"/probe.html"_s).toEncoded()
            + "'>away</a>");
    auto view = MakeView();
    ASSERT_TRUE(Load(*view, QUrl::fromLocalFile(trusted)));
    // Shows that the access was there before leaving; otherwise its absence on the next page would
    // prove nothing.
    EXPECT_EQ(Evaluate(*view, u"typeof window.external.Host"_s), u"object"_s);
    Evaluate(*view, u"document.getElementById('away').click()"_s);
    // The program opens the linked local page itself; the refused link may
    // report a load of its own first.
    ASSERT_TRUE(WaitFor(*view, u"typeof report == 'object'"_s));
    EXPECT_TRUE(view->url().path().endsWith(u"Elsewhere/probe.html"_s));
    EXPECT_EQ(Evaluate(*view, u"report.host"_s), u"undefined"_s);
    EXPECT_EQ(Evaluate(*view, u"report.forged"_s), QVariant());
    // Going back loads the program's page again, and the objects must return with it: access
    // follows the page being shown, not what the view has shown before.
    view->back();
    ASSERT_TRUE(WaitFor(*view, u"document.getElementById('away') != null"_s));
    EXPECT_EQ(Evaluate(*view, u"typeof window.external.Host"_s), u"object"_s);
}

namespace {

// An external object whose "callPage" member calls back into the page while
// the page waits for it, and reports how that went.
class CReenteringObject final : public platform::Dispatch {
public:
    explicit CReenteringObject(CBrowserControlSite& site)
        : m_site(&site)
    {
    }
    // Only the exact name "callPage" has an id. Invoke can therefore ignore the id it is given.
    std::optional<platform::DispId> GetIdOfName(QStringView name) override
    {
        return name == u"callPage" ? std::optional<platform::DispId>(1) : std::nullopt;
    }
    platform::HResult Invoke(platform::DispId, platform::InvokeFlags flags, platform::DispParams&,
        platform::Variant* result, platform::ExcepInfo*) override
    {
        // A mere property read is answered as a missing member, so callPage works only when it is
        // called as a function.
        if (!(flags & platform::DISPATCH_METHOD))
            return platform::DISP_E_MEMBERNOTFOUND;
        QElapsedTimer clock;
        clock.start();
        // The page's script is still inside callPage and cannot run "1 + 1". A real wait would use
        // up the 5 s, so an answer counts as "refused at once" only if it is PageBusy and came in
        // under 500 ms; a timeout after 5000 ms reports "waited".
        const auto answer = m_site->RunScriptAndWait(u"1 + 1"_s, 5s);
        const bool busy = answer.failure == CBrowserControlSite::PageCallFailure::PageBusy;
        *result = platform::Variant(busy && clock.elapsed() < 500 ? u"refused at once"_s : u"waited"_s);
        return platform::S_OK;
    }

private:
    QPointer<CBrowserControlSite> m_site;
};

} // namespace

TEST_F(PageCallTest, TheProgramNeverWaitsOnAPageThatWaitsForIt)
{
    auto view = MakeView();
    // The maker is set before the load so that the page gets this object as its window.external.
    view->Site()->SetExternalMaker(
        [&] { return platform::DispatchPtr(new CReenteringObject(*view->Site())); });
    ASSERT_TRUE(Load(*view, QUrl::fromLocalFile(ProgramPage(u"plain.html"_s, "<p>plain</p>"))));
    EXPECT_EQ(Evaluate(*view, u"window.external.callPage()"_s), u"refused at once"_s);
    // The mark of being inside a call must be gone once the call has returned, or the ordinary
    // wait below would be refused too.
    EXPECT_FALSE(view->Site()->IsInsideExternalCall());
    EXPECT_EQ(Evaluate(*view, u"6 * 7"_s), 42);
}

TEST_F(PageCallTest, APageFunctionThatNeverReturnsTimesOutOnce)
{
    auto view = MakeView();
    ASSERT_TRUE(Load(*view,
        QUrl::fromLocalFile(
            ProgramPage(u"hang.html"_s, "<script>function hang() { for (;;) {} }</script>"))));
    QElapsedTimer clock;
    clock.start();
    // The loop never ends, so only the 300 ms limit can end this wait; the 5000 ms bound below
    // leaves room for a slow machine.
    const auto hung = view->Site()->RunScriptAndWait(u"hang()"_s, 300ms);
    EXPECT_EQ(hung.failure, CBrowserControlSite::PageCallFailure::TimedOut);
    EXPECT_LT(clock.elapsed(), 5000);
    clock.restart();
    // Even a script as short as "1" is refused while the first still runs. The 500 ms bound shows
    // that none of the 5 s were spent waiting.
    const auto next = view->Site()->RunScriptAndWait(u"1"_s, 5s);
    EXPECT_EQ(next.failure, CBrowserControlSite::PageCallFailure::PageBusy)
        << "no second wait on a hung page";
    EXPECT_LT(clock.elapsed(), 500);
    view.reset();
    // Another view works on.
    auto other = MakeView();
    ASSERT_TRUE(Load(*other, QUrl::fromLocalFile(ProgramPage(u"plain.html"_s, "<p>plain</p>"))));
    EXPECT_EQ(Evaluate(*other, u"2 + 3"_s), 5);
}

TEST_F(PageCallTest, APageFunctionCalledWithoutWaitingAnswersLater)
{
    using Outcome = CBrowserControlSite::PageFunctionResult::Outcome;
    constexpr char Page[] = "<script>function add(a, b) { return a + b; }</script>";
    auto view = MakeView();
    ASSERT_TRUE(Load(*view, QUrl::fromLocalFile(ProgramPage(u"later.html"_s, Page))));
    std::vector<CBrowserControlSite::PageFunctionResult> answers;
    // Answers are stored in the order in which they arrive, and the checks below rely on that
    // being the order of the calls.
    const auto keep
        = [&answers](const CBrowserControlSite::PageFunctionResult& answer) { answers.push_back(answer); };
    ASSERT_TRUE(view->Site()->CallPageFunctionLater(
        u"add"_s, { platform::Variant(std::int32_t(2)), platform::Variant(std::int32_t(3)) }, keep));
    // A function the page does not define is still accepted for calling; its absence is known only
    // when the answer comes. False is returned when the page is not called at all, as for the page
    // from elsewhere below.
    ASSERT_TRUE(view->Site()->CallPageFunctionLater(u"missing"_s, {}, keep));
    EXPECT_TRUE(answers.empty()) << "nothing waits for the page";
    ASSERT_TRUE_WITHIN(answers.size() == 2, 20000);
    EXPECT_EQ(answers[0].outcome, Outcome::Returned);
    // ValueOr(0) turns a failed conversion into 0, which cannot be mistaken for 2 + 3 = 5.
    EXPECT_EQ(answers[0].value.Resolved().ToInt32().ValueOr(0), 5);
    EXPECT_EQ(answers[1].outcome, Outcome::Absent);

    auto elsewhere = MakeView();
    ASSERT_TRUE(Load(*elsewhere, QUrl::fromLocalFile(ElsewherePage(u"later.html"_s, Page))));
    EXPECT_FALSE(elsewhere->Site()->CallPageFunctionLater(u"add"_s, {}, keep))
        << "an untrusted page is not called";
}

TEST_F(PageCallTest, AViewClosedDuringAWaitEndsTheWait)
{
    auto view = MakeView();
    ASSERT_TRUE(Load(*view,
        QUrl::fromLocalFile(ProgramPage(u"slow.html"_s,
            "<script>function slow() { var end = Date.now() + 3000; while (Date.now() < end) {} return 1; "
            "}</script>"))));
    // The view is deleted by deleteLater during the wait, so the smart pointer must give it up
    // first or it would be deleted twice.
    CBrowserView* raw = view.release();
    QTimer::singleShot(200, [raw] { raw->deleteLater(); });
    QElapsedTimer clock;
    clock.start();
    // The timer fires inside this wait, after 200 ms. The page is busy for 3000 ms and the limit
    // is 10 s, so an end before 2500 ms can only come from closing the view. The raw pointer must
    // not be used after this line.
    const auto answer = raw->Site()->RunScriptAndWait(u"slow()"_s, 10s);
    EXPECT_EQ(answer.failure, CBrowserControlSite::PageCallFailure::PageGone);
    EXPECT_LT(clock.elapsed(), 2500);
}

// A wait that begins in a call queued as a page finishes loading, while Qt
// still holds the engine's own work posted before it: the engine's work is
// done during the wait, so the page answers at once.
TEST_F(PageCallTest, AWaitBegunAsAPageFinishesLoadingIsAnswered)
{
    auto view = MakeView();
    view->hide();
    const QUrl page = QUrl::fromLocalFile(ProgramPage(u"plain.html"_s, "<p>plain</p>"));
    std::optional<CBrowserControlSite::PageCallResult> answer;
    QElapsedTimer clock;
    QObject::connect(view->page(), &QWebEnginePage::loadFinished, view.get(), [&] {
        // The zero timer lets the loadFinished handlers return first, so the wait begins from the
        // event loop and not inside the signal.
        QTimer::singleShot(0, view.get(), [&] {
            clock.start();
            answer = view->Site()->RunScriptAndWait(u"6 * 7"_s, 5s);
        });
    });
    // The order of the queued work can differ from load to load, hence several rounds. Clearing
    // the answer makes each round wait for its own.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        answer.reset();
        view->load(page);
        ASSERT_TRUE_WITHIN(answer.has_value(), 15000);
        EXPECT_TRUE(answer->Succeeded());
        EXPECT_EQ(answer->value, 42);
        // The bound lies below the 5 s limit, so an answer that came only as the time ran out
        // would fail here.
        EXPECT_LT(clock.elapsed(), 3000);
    }
}
