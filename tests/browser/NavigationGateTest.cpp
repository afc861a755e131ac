/*
 * Checks where a page shown in a browser view may lead, which windows it may open and which local
 * files its script may read. Each test writes its pages either to the program's own page directory
 * or to one elsewhere, loads one of them, then drives it with Evaluate and compares the view's
 * address or the script's answer. The directory a page comes from is what decides most of the
 * expected results.
 */
#include "BrowserTestSupport.h"
#include "support/HttpPeer.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class NavigationGateTest : public BrowserTest { };

TEST_F(NavigationGateTest, APageCannotLeadToLocalFilesOrTheProgramsOwnAddresses)
{
    testsupport::CHttpPeer peer(Elsewhere());
    ElsewherePage(u"links.html"_s,
        "<a id='passwd' href='file:///etc/passwd'>passwd</a>"
        "<a id='code' href='code://tmp/x.html?<b>injected</b>'>code</a>"
        "<a id='local' href='file:///tmp/'>tmp</a>");
    ASSERT_TRUE(peer.IsRunning());
    auto view = MakeView();
    const QUrl start(peer.Url(u"links.html"_s));
    ASSERT_TRUE(Load(*view, start));
    for (const QString& id : { u"passwd"_s, u"code"_s, u"local"_s }) {
        Evaluate(*view, u"document.getElementById('%1').click()"_s.arg(id));
        // A navigation begun by click() goes on after the script has returned, so without this
        // pause the address would still be the old one even if the link were followed.
        QTest::qWait(300);
        EXPECT_EQ(view->url(), start) << id.toStdString();
    }
    // A local page may still lead to local pages.
    const QString next = ElsewherePage(u"next.html"_s, "<p>next</p>");
    ASSERT_TRUE(Load(*view,
        QUrl::fromLocalFile(ElsewherePage(u"local.html"_s,
            "<a id='next' href='next.html'>next</a><a id='code' href='code://x?y'>code</a>"))));
    // The code link comes first because it must leave the page in place; the click on the other
    // link needs the same document.
    Evaluate(*view, u"document.getElementById('code').click()"_s);
    QTest::qWait(300);
    EXPECT_TRUE(view->url().path().endsWith(u"local.html"_s));
    Evaluate(*view, u"document.getElementById('next').click()"_s);
    ASSERT_TRUE(WaitFor(*view, u"document.body.innerText == 'next'"_s));
    EXPECT_EQ(view->url(), QUrl::fromLocalFile(next));
}

TEST_F(NavigationGateTest, PagesOpenNoWindows)
{
    auto view = MakeView();
    ASSERT_TRUE(Load(*view,
        QUrl::fromLocalFile(ElsewherePage(u"opener.html"_s,
            "<script>window.opened = 0; for (var i = 0; i < 200; i++) { if (window.open('about:blank')) "
            "opened++; }"
            "</script>"))));
    // The loop runs while the page loads, so the counter is final once Load has succeeded; 0 means
    // that window.open returned null all 200 times.
    EXPECT_EQ(Evaluate(*view, u"opened"_s), 0);
}

TEST_F(NavigationGateTest, OnlyTrustedPagesReadLocalFiles)
{
    const QByteArray reader = "<script>function readSibling() { try { var x = new XMLHttpRequest();"
                              " x.open('GET', 'secret.txt', false); x.send(); return x.responseText; }"
                              " catch (e) { return 'refused'; } }</script>";
    ElsewherePage(u"secret.txt"_s, "the secret");
    // Both directories hold a secret.txt, with different text, so the answer also shows which of
    // the two was read.
    ProgramPage(u"secret.txt"_s, "the program's own");
    auto view = MakeView();
    ASSERT_TRUE(Load(*view, QUrl::fromLocalFile(ElsewherePage(u"reader.html"_s, reader))));
    EXPECT_EQ(Evaluate(*view, u"readSibling()"_s), u"refused"_s);
    ASSERT_TRUE(Load(*view, QUrl::fromLocalFile(ProgramPage(u"reader.html"_s, reader))));
    EXPECT_EQ(Evaluate(*view, u"readSibling()"_s), u"the program's own"_s);
    ASSERT_TRUE(Load(*view, QUrl::fromLocalFile(ElsewherePage(u"reader.html"_s, reader))));
    EXPECT_EQ(Evaluate(*view, u"readSibling()"_s), u"refused"_s) << "the access goes with the trusted page";
}
