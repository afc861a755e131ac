/*
 * Runs CLumenView in a real editor window and compares what its page shows with the source text.
 * Tests of the preview write a file and open it with OpenPreview; those that edit go through
 * m_document's text model and wait for PreviewRendered before they evaluate script in the page. A
 * few others make a CLumenView of their own and lead it to addresses. A spy has to exist before
 * the action it watches, since signals sent earlier are lost to it. The find tests install their
 * own find settings, and the last two tests are about edits shown in place, without a reload.
 */
#include "browser/LumenView.h"

#include "BrowserTestSupport.h"
#include "documents/DocManager.h"
#include "documents/DocumentLinks.h"
#include "documents/DocumentTestSupport.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/FindSettings.h"
#include "documents/SourceDoc.h"
#include "platform/MessageBox.h"
#include "support/HttpPeer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <random>

using namespace Qt::StringLiterals;

// HTML documents whose editor frame has a browser page beside the source, in
// a main window's document area, as a user has them.
class LumenViewTest : public HtmlTabAreaTest {
protected:
    LumenViewTest()
        : HtmlTabAreaTest(u"Preview"_s, u"iebrowser"_s)
    {
    }

    // Opens the file and shows its preview page; null when there is none.
    CLumenView* OpenPreview(const QString& path)
    {
        // m_document follows the file opened last, so later edits in a test go to that one.
        m_document = Open(path);
        if (!m_document)
            return nullptr;
        CLumenView* preview = nullptr;
        // The loop keeps the last CLumenView it meets: with several browser tabs, that is the one
        // furthest along in Views().
        for (CDocumentView* view : m_document->Views()) {
            if (auto* lumen = dynamic_cast<CLumenView*>(view))
                preview = lumen;
        }
        if (!preview)
            return nullptr;
        // Made before the tab is shown, as showing it is what sets off the first rendering.
        QSignalSpy rendered(preview, &CLumenView::PreviewRendered);
        // QTabWidget keeps its pages in an inner stack, so the tab widget is the page's
        // grandparent.
        auto* tabs = qobject_cast<QTabWidget*>(preview->parentWidget()->parentWidget());
        if (!tabs)
            return nullptr;
        tabs->setCurrentWidget(preview);
        // wait counts signals that arrive while it runs, so the rendering has to finish after
        // setCurrentWidget returns. After 60 seconds without one the caller gets null.
        return rendered.wait(60000) ? preview : nullptr;
    }
    static QString PageText(CLumenView& preview)
    {
        return BrowserTest::Evaluate(preview.Browser(), u"document.body.innerText"_s).toString();
    }

    CSourceDoc* m_document = nullptr;
};

TEST_F(LumenViewTest, ThePreviewFollowsTheSourceAsItChanges)
{
    const QString path
        = Write(u"page.html"_s, "<html><body><p id='p'>first text</p>\n<img src='dot.svg'></body></html>\n");
    Write(u"dot.svg"_s, "<svg xmlns='http://www.w3.org/2000/svg' width='7' height='5'></svg>");
    CLumenView* preview = OpenPreview(path);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(PageText(*preview), u"first text"_s);
    // Relative images resolve beside the file.
    EXPECT_TRUE(BrowserTest::WaitFor(preview->Browser(), u"document.images[0].naturalWidth == 7"_s));

    QSignalSpy rendered(preview, &CLumenView::PreviewRendered);
    // Column 22 is where the text begins: 6 for the html tag, 6 for the body tag and 10 for the p
    // tag with its id.
    m_document->TextModel().InsertText(u"<b>added</b> "_s, CTextPos { 0, 22 });
    ASSERT_TRUE(rendered.wait(10000));
    EXPECT_EQ(PageText(*preview), u"added first text"_s);
    EXPECT_TRUE(m_document->IsModified()) << "nothing was saved for the preview";

    // Half-typed markup is shown as the engine reads it.
    m_document->TextModel().InsertText(u"<table><tr><td"_s, CTextPos { 0, 22 });
    // This went in at column 22 too, ahead of the bold "added", so the open td tag runs straight
    // into the b tag.
    ASSERT_TRUE(rendered.wait(10000));
    EXPECT_TRUE(PageText(*preview).contains(u"first text"_s));
}

TEST_F(LumenViewTest, ThePreviewComesBackWhenAScriptThatLoopsIsTypedAway)
{
    CLumenView* preview = OpenPreview(Write(u"looping.html"_s, "<p>before</p>\n"));
    ASSERT_NE(preview, nullptr);
    QSignalSpy rendered(preview, &CLumenView::PreviewRendered);
    // Half typed, the script already runs: the page hangs in it.
    const CTextPos end
        = m_document->TextModel().InsertText(u"<script>for (;;) {}</script>"_s, CTextPos { 0, 0 });
    // Time for the edit to be rendered and the page to get stuck before the script is removed.
    QTest::qWait(1500);
    // InsertText returned the position behind the script, so this removes the script and nothing
    // else.
    m_document->TextModel().DeleteRange(CTextPos { 0, 0 }, end);
    m_document->TextModel().InsertText(u"<p>after</p>"_s, CTextPos { 0, 0 });
    // The page is asked repeatedly, since the stuck one gives way at no fixed moment. innerText
    // sets paragraphs apart with an empty line, hence the two newlines.
    ASSERT_TRUE(QTest::qWaitFor([&] { return PageText(*preview) == u"after\n\nbefore"_s; }, 20000))
        << PageText(*preview).toStdString();
    // It goes on following the source.
    m_document->TextModel().InsertText(u"<p>again</p>"_s, CTextPos { 0, 0 });
    EXPECT_TRUE(QTest::qWaitFor([&] { return PageText(*preview).startsWith(u"again"_s); }, 10000));
}

TEST_F(LumenViewTest, APageWaitingOnTheProgramIsNotTakenForStuck)
{
    // The file lies in the documents folder because a preview from elsewhere has no
    // window.external.Host to call.
    const QString own = m_layout.Layout().documents + u"/asking.html"_s;
    testsupport::WriteFile(own, "<p>before</p>\n");
    CLumenView* preview = OpenPreview(own);
    ASSERT_NE(preview, nullptr);
    QWebEnginePage* page = preview->Browser().page();
    CLingeringAlerts frame;
    bool closed = false;
    // Runs while the alert is open. closed is set last, so the wait below ends when the typing and
    // the long pause are both over.
    frame.whileOpen = [&] {
        // Typed while the page's alert is open, which outlasts a stuck page's grace.
        m_document->TextModel().InsertText(u"<p>typed</p>"_s, CTextPos { 0, 0 });
        QTest::qWait(4500);
        closed = true;
    };
    page->runJavaScript(u"window.external.Host.alert('read me')"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return PageText(*preview) == u"typed\n\nbefore"_s; }, 10000));
    EXPECT_EQ(preview->Browser().page(), page) << "the page was not replaced under its call";
}

TEST_F(LumenViewTest, AnUnchangedTextRendersOnlyOnce)
{
    CLumenView* preview = OpenPreview(Write(u"same.html"_s, "<p>same</p>\n"));
    ASSERT_NE(preview, nullptr);
    QSignalSpy rendered(preview, &CLumenView::PreviewRendered);
    // The text is the one just rendered, so this must do nothing.
    preview->RenderPreview();
    // An edit and its undo leave the text as it was.
    const CTextPos end = m_document->TextModel().InsertText(u"x"_s, CTextPos { 0, 0 });
    m_document->TextModel().DeleteRange(CTextPos { 0, 0 }, end);
    // There is no signal to wait for when nothing should happen; half a second leaves time for an
    // unwanted rendering to show up.
    QTest::qWait(500);
    EXPECT_EQ(rendered.count(), 0);
    // With the remembered text gone, the same text counts as new and is rendered again.
    preview->ForgetRenderedText();
    preview->RenderPreview();
    EXPECT_TRUE(rendered.wait(10000));
}

TEST_F(LumenViewTest, TheScrollPositionOutlivesARender)
{
    QByteArray tall = "<html><body>";
    for (int i = 0; i < 400; ++i)
        tall += "<p>line " + QByteArray::number(i) + "</p>\n";
    tall += "</body></html>\n";
    CLumenView* preview = OpenPreview(Write(u"tall.html"_s, tall));
    ASSERT_NE(preview, nullptr);
    // 400 paragraphs make the page far taller than 1500 pixels, so the position can be reached.
    BrowserTest::Evaluate(preview->Browser(), u"window.scrollTo(0, 1500)"_s);
    QSignalSpy rendered(preview, &CLumenView::PreviewRendered);
    m_document->TextModel().InsertText(u"<h1>top</h1>"_s, CTextPos { 0, 12 });
    ASSERT_TRUE(rendered.wait(10000));
    // Polled for up to three seconds, because the position may be put back after the rendering is
    // reported.
    EXPECT_TRUE(BrowserTest::WaitFor(preview->Browser(), u"window.scrollY == 1500"_s, 3000));

    // Text typed above the place shown, shown in place: the place stays.
    QSignalSpy loads(preview->Browser().page(), &QWebEnginePage::loadStarted);
    // Column 19 is the end of "top": 12 for the html and body tags, 4 for the h1 tag and 3 for the
    // word.
    m_document->TextModel().InsertText(
        u" and a much longer heading that takes more than one line"_s, CTextPos { 0, 19 });
    ASSERT_TRUE(rendered.wait(10000));
    EXPECT_EQ(loads.count(), 0);
    EXPECT_EQ(BrowserTest::Evaluate(preview->Browser(), u"document.querySelector('h1').textContent"_s),
        u"top and a much longer heading that takes more than one line"_s);
    // Read at once, with no polling: an edit shown in place has no position to restore after a
    // load.
    EXPECT_EQ(BrowserTest::Evaluate(preview->Browser(), u"window.scrollY"_s), 1500);
}

TEST_F(LumenViewTest, ALargeOrWindows1252PageShowsWhole)
{
    // Beyond the engine's 2 MB limit for pages given as text.
    QByteArray large = "<html><body><pre>";
    // 30000 rows of 99 letters and a newline make 3,000,000 bytes.
    const QByteArray row(99, 'a');
    for (int i = 0; i < 30000; ++i)
        large += row + '\n';
    large += "</pre><p id='end'>the end</p></body></html>\n";
    CLumenView* preview = OpenPreview(Write(u"large.html"_s, large));
    ASSERT_NE(preview, nullptr);
    // The marked paragraph comes last, so finding it shows that nothing was cut off.
    EXPECT_EQ(BrowserTest::Evaluate(preview->Browser(), u"document.getElementById('end').textContent"_s),
        u"the end"_s);

    // Windows-1252 bytes without a charset: the text as the editor reads it.
    CLumenView* legacy = OpenPreview(Write(u"legacy.html"_s, "<p>caf\xe9 \x80 5</p>\n"));
    ASSERT_NE(legacy, nullptr);
    // Byte E9 is the accented e and byte 80 the euro sign. Latin-1 has a control character at 80,
    // so the euro sign tells the two readings apart.
    EXPECT_EQ(PageText(*legacy), u"caf\u00e9 \u20ac 5"_s);
}

TEST_F(LumenViewTest, OnlyAPreviewOfTheProgramsOwnFoldersReachesTheProgram)
{
    // typeof gives 'undefined' for a missing Host, but window.external itself must exist, or the
    // script would throw and leave kind unset.
    const QByteArray probe = "<script>var kind = typeof window.external.Host;</script>\n";
    CLumenView* foreign = OpenPreview(Write(u"foreign.html"_s, probe));
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(BrowserTest::Evaluate(foreign->Browser(), u"kind"_s), u"undefined"_s);
    const QString own = m_layout.Layout().documents + u"/own.html"_s;
    testsupport::WriteFile(own, probe);
    CLumenView* trusted = OpenPreview(own);
    ASSERT_NE(trusted, nullptr);
    EXPECT_EQ(BrowserTest::Evaluate(trusted->Browser(), u"kind"_s), u"object"_s);
}

TEST_F(LumenViewTest, OtherPagesCannotReachAPreviewOrTheFilesBesideIt)
{
    Write(u"dot.svg"_s, "<svg xmlns='http://www.w3.org/2000/svg' width='7' height='5'></svg>");
    CLumenView* preview = OpenPreview(Write(u"shown.html"_s, "<img src='dot.svg'>\n"));
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(BrowserTest::WaitFor(preview->Browser(), u"document.images[0].naturalWidth == 7"_s));
    // Resolved against the preview's own address, so the remote page asks for the very image that
    // loaded above.
    const QUrl image = preview->Browser().url().resolved(QUrl(u"dot.svg"_s));
    const QString remoteFolder = m_layout.Root() + u"/remote"_s;
    testsupport::WriteFile(remoteFolder + u"/steal.html"_s, "<img src='" + image.toEncoded() + "'>");
    testsupport::CHttpPeer peer(remoteFolder);
    ASSERT_TRUE(peer.IsRunning());
    CBrowserView other(BrowserVariant::Viewer);
    other.resize(400, 300);
    other.show();
    ASSERT_TRUE(BrowserTest::Load(other, QUrl(peer.Url(u"steal.html"_s))));
    // complete turns true for a failed image as well, so the width decides: 7 if it loaded, 0 if
    // not.
    ASSERT_TRUE(BrowserTest::WaitFor(other, u"document.images[0].complete"_s));
    EXPECT_EQ(BrowserTest::Evaluate(other, u"document.images[0].naturalWidth"_s), 0);
    // Nor does the remote page lead to the preview.
    BrowserTest::Evaluate(other, u"location.href = '%1'"_s.arg(preview->Browser().url().toString()));
    // A navigation that does not happen gives nothing to wait for, so the address is checked after
    // a short pause.
    QTest::qWait(300);
    EXPECT_EQ(other.url(), QUrl(peer.Url(u"steal.html"_s)));
}

TEST_F(LumenViewTest, APrintedPreviewHoldsThePagesText)
{
    CLumenView* preview = OpenPreview(
        Write(u"printed.html"_s, "<h1>Quarterly figures</h1><p>caf\xc3\xa9 revenue rose</p>\n"));
    ASSERT_NE(preview, nullptr);
    const QString pdf = m_layout.Root() + u"/printed.pdf"_s;
    QSignalSpy printed(preview, &CLumenView::PdfPrinted);
    preview->PrintToPdf(pdf);
    ASSERT_TRUE(printed.wait(20000));
    EXPECT_TRUE(printed.first().at(1).toBool());
    // "-" makes pdftotext write to standard output, which is what RunTool hands back.
    const std::optional<QByteArray> text = testsupport::RunTool(u"pdftotext"_s, { pdf, u"-"_s });
    ASSERT_TRUE(text.has_value()) << "pdftotext (poppler-utils) runs";
    const QString words = QString::fromUtf8(*text);
    EXPECT_TRUE(words.contains(u"Quarterly figures"_s)) << words.toStdString();
    EXPECT_TRUE(words.contains(u"caf\u00e9 revenue rose"_s)) << words.toStdString();
}

TEST_F(LumenViewTest, BackFromALinkedPageRendersThePreviewAgain)
{
    Write(u"other.html"_s, "<p>the other page</p>\n");
    CLumenView* preview = OpenPreview(Write(u"linking.html"_s, "<a id='go' href='other.html'>go</a>\n"));
    ASSERT_NE(preview, nullptr);
    // The first rendering leaves no earlier entry to go back to.
    EXPECT_FALSE(preview->History().Back());
    // The linked page is an ordinary load, so the page's loadFinished is awaited here, and
    // PreviewRendered again after GoBack.
    QSignalSpy loaded(preview->Browser().page(), &QWebEnginePage::loadFinished);
    BrowserTest::Evaluate(preview->Browser(), u"document.getElementById('go').click()"_s);
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(PageText(*preview), u"the other page"_s);
    ASSERT_TRUE(preview->History().Back());
    QSignalSpy rendered(preview, &CLumenView::PreviewRendered);
    preview->GoBack();
    ASSERT_TRUE(rendered.wait(10000));
    EXPECT_EQ(PageText(*preview), u"go"_s);
}

TEST_F(LumenViewTest, APreviewFromElsewhereShowsTheFilesBesideItButCannotReadThem)
{
    // readDot asks synchronously, so it can return its outcome directly: the status if the answer
    // may be read, 'refused' if the engine throws.
    const QByteArray page
        = "<img src='dot.svg'><script>function readDot() { try { var x = new XMLHttpRequest();"
          " x.open('GET', 'dot.svg', false); x.send(); return x.status; } catch (e) { return 'refused'; } }"
          "</script>\n";
    const QByteArray dot = "<svg xmlns='http://www.w3.org/2000/svg' width='7' height='5'></svg>";
    Write(u"dot.svg"_s, dot);
    CLumenView* foreign = OpenPreview(Write(u"reading.html"_s, "\n<!DOCTYPE html>\n" + page));
    ASSERT_NE(foreign, nullptr);
    // CSS1Compat is standards mode; without a doctype the page would report BackCompat. The
    // newline ahead of the doctype must not change that.
    EXPECT_EQ(BrowserTest::Evaluate(foreign->Browser(), u"document.compatMode"_s), u"CSS1Compat"_s)
        << "the page keeps its doctype";
    EXPECT_TRUE(BrowserTest::WaitFor(foreign->Browser(), u"document.images[0].naturalWidth == 7"_s));
    // The image has just loaded, and the read still fails: showing a file and reading its bytes
    // are granted separately.
    EXPECT_EQ(BrowserTest::Evaluate(foreign->Browser(), u"readDot()"_s), u"refused"_s);

    const QString folder = m_layout.Layout().documents;
    testsupport::WriteFile(folder + u"/dot.svg"_s, dot);
    testsupport::WriteFile(folder + u"/reading.html"_s, page);
    CLumenView* own = OpenPreview(folder + u"/reading.html"_s);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(BrowserTest::Evaluate(own->Browser(), u"readDot()"_s), 200);
}

// Find in the page: the program's find settings, the find dialog and the view's commands.
class LumenFindTest : public LumenViewTest {
protected:
    void SetUp() override
    {
        LumenViewTest::SetUp();
        // The settings live in the fixture, so each test starts with fresh ones, and TearDown
        // withdraws them before the fixture goes.
        CFindSettings::SetInstance(&m_settings);
    }
    void TearDown() override
    {
        // The dialog goes first, while the settings it was reached through are still installed.
        // Deleting a null pointer does nothing.
        delete m_settings.Dialog();
        CFindSettings::SetInstance(nullptr);
        LumenViewTest::TearDown();
    }
    // Where the page's selection starts in the body's text and what it holds.
    static QString Selection(CLumenView& preview)
    {
        // A range from the body's start to the selection's start is turned into text, and its
        // length is the offset. In the first find test, the "alpha" at the start of "alphabet"
        // gives "11:alpha".
        return BrowserTest::Evaluate(preview.Browser(),
            u"(function () { const s = getSelection(); if (!s.rangeCount) return 'none';"
            " const r = s.getRangeAt(0); const p = document.createRange(); p.setStart(document.body, 0);"
            " p.setEnd(r.startContainer, r.startOffset); return p.toString().length + ':' + s; })()"_s)
            .toString();
    }
    static bool Found(CLumenView& preview, const std::function<void()>& search)
    {
        QSignalSpy finished(&preview, &CLumenView::FindFinished);
        search();
        // False stands alike for "not found" and for no report within ten seconds.
        return finished.wait(10000) && finished.first().at(0).toBool();
    }

    CFindSettings m_settings;
};

TEST_F(LumenFindTest, FindNextAndPreviousWalkThePageWithTheFindSettings)
{
    // Body text: "Alpha beta alphabet. Beta alpha." with one word in bold.
    CLumenView* preview = OpenPreview(Write(u"find.html"_s,
        "<body>Alpha beta <b>alpha</b>bet. Beta alpha.<p style='height:3000px'></p></body>\n"));
    ASSERT_NE(preview, nullptr);
    struct Step {
        const char16_t* text;
        bool matchCase;
        bool wholeWord;
        int command;
        const char16_t* expected; // offset:text, or "" when nothing is found
    };
    // Offsets in the body text: Alpha 0, beta 6, alphabet 11, Beta 21, alpha 26. A step goes on
    // from the selection the earlier ones left. With whole words "alphabet" does not count, so the
    // third step goes from 11 to 26. With matching case the search from 0 passes the small beta at
    // 6 and stops at 21, and backwards from there nothing is left.
    const Step steps[] = {
        { u"alpha", false, false, CLumenView::FindNextCommand, u"0:Alpha" },
        { u"alpha", false, false, CLumenView::FindNextCommand, u"11:alpha" },
        { u"alpha", false, true, CLumenView::FindNextCommand, u"26:alpha" },
        { u"alpha", false, true, CLumenView::FindNextCommand, u"" }, // no wrapping
        { u"alpha", false, true, CLumenView::FindPreviousCommand, u"0:Alpha" },
        { u"Beta", true, false, CLumenView::FindNextCommand, u"21:Beta" },
        { u"Beta", true, false, CLumenView::FindPreviousCommand, u"" },
        { u"absent", false, false, CLumenView::FindNextCommand, u"" },
    };
    // Carried from step to step, so a search without a result is compared with the earlier
    // selection.
    QString selection = u"none"_s;
    for (const Step& step : steps) {
        const QString text = QString::fromUtf16(step.text);
        m_settings.AssignFindWhat(text, false);
        m_settings.SetCaseSensitive(step.matchCase);
        m_settings.SetWholeWord(step.wholeWord);
        ASSERT_TRUE(preview->UpdateCommand(step.command)->enabled);
        const QString expected = QString::fromUtf16(step.expected);
        EXPECT_EQ(Found(*preview, [&] { preview->OnCommand(step.command); }), !expected.isEmpty())
            << text.toStdString();
        // Nothing found leaves the selection as it was.
        if (!expected.isEmpty())
            selection = expected;
        EXPECT_EQ(Selection(*preview), selection) << text.toStdString();
    }
    // After a failed search the last match is still selected, so there is something to copy.
    EXPECT_TRUE(preview->UpdateCommand(CLumenView::CopyCommand)->enabled);
    m_settings.AssignFindWhat(QString(), false);
    EXPECT_FALSE(preview->UpdateCommand(CLumenView::FindNextCommand)->enabled);
}

TEST_F(LumenFindTest, TheFindDialogSearchesThePageFromTheTop)
{
    CLumenView* preview = OpenPreview(Write(u"dialog.html"_s, "<p>one two</p><p>two three</p>\n"));
    ASSERT_NE(preview, nullptr);
    m_settings.SetSearchDown(true);
    ASSERT_TRUE(Found(*preview, [&] {
        m_settings.AssignFindWhat(u"two"_s, false);
        preview->OnCommand(CLumenView::FindNextCommand);
    }));
    ASSERT_TRUE(Found(*preview, [&] { preview->OnCommand(CLumenView::FindNextCommand); }));
    // "two" stands at 4 and at 7, so two searches reach the second one.
    EXPECT_EQ(Selection(*preview), u"7:two"_s); // the paragraphs meet in the text: "one twotwo three"

    // Opening the dialog forgets the last match: its first Find Next starts at the top.
    ASSERT_TRUE(preview->OnCommand(CLumenView::FindCommand));
    CEditorsFindReplaceDialog* dialog = m_settings.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->FindOnly());
    // The dialog's controls are found by object name: "1152" is the search field and "1" the Find
    // Next button.
    auto* findText = dialog->findChild<QLineEdit*>(u"1152"_s);
    ASSERT_NE(findText, nullptr);
    EXPECT_EQ(findText->text(), u"two"_s);
    auto* findNext = dialog->findChild<QPushButton*>(u"1"_s);
    ASSERT_NE(findNext, nullptr);
    ASSERT_TRUE(Found(*preview, [&] { findNext->click(); }));
    // Going on from the match at 7 would have found nothing further; offset 4 shows the fresh
    // start.
    EXPECT_EQ(Selection(*preview), u"4:two"_s);

    // A second Find brings the same dialog back.
    preview->OnCommand(CLumenView::FindCommand);
    EXPECT_EQ(m_settings.Dialog(), dialog);
}

namespace {

// Answers the next input dialog with the text, as a user would.
void AnswerPrompt(const QString& answer)
{
    // Call this before the command that opens the dialog: the timer also fires inside a modal
    // dialog's event loop, so it can answer a command that blocks there.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            dialog->setTextValue(answer);
            dialog->accept();
            // Deleted later rather than now, since the timer's own timeout is still being handled.
            poll->deleteLater();
        }
    });
    poll->start();
}

} // namespace

// A script waits while the viewer is busy and then goes back: by then the
// page it waited for must be in the history. The engine stops loading a turn
// of the event loop before it says so; the view is watched after every turn.
TEST_F(LumenViewTest, BusyHoldsUntilTheShownPageIsInTheHistory)
{
    const QString first
        = QUrl::fromLocalFile(Write(u"first.html"_s, "<title>First</title><p>one</p>")).toString();
    const QString second
        = QUrl::fromLocalFile(Write(u"second.html"_s, "<title>Second</title><p>two</p>")).toString();
    CLumenView viewer;
    viewer.resize(600, 400);
    viewer.show();
    for (int visit = 0; visit < 6; ++visit) {
        const QString address = visit % 2 ? second : first;
        viewer.ShowAddress(address);
        const QDeadlineTimer deadline(20000);
        // The address is checked too, because the viewer may not count as busy yet just after
        // ShowAddress. One processEvents per round keeps the check close behind each turn.
        while (viewer.IsBusy() || viewer.Browser().url().toString() != address) {
            ASSERT_FALSE(deadline.hasExpired()) << address.toStdString();
            QCoreApplication::processEvents();
        }
        // No further turn of the event loop runs between the end of the loop and this line, so the
        // entry must already be there.
        ASSERT_EQ(viewer.History().Current(), address) << "visit " << visit;
    }
}

TEST_F(LumenViewTest, AFragmentJumpsToItsAnchorAndAnUnknownOneIsReported)
{
    const QByteArray page = "<html><body><a name='top'>top</a><p style='height:3000px'>tall</p>"
                            "<a name='far'>far</a><p style='height:3000px'></p></body></html>\n";
    const QString address = QUrl::fromLocalFile(Write(u"anchors.html"_s, page)).toString();
    CLumenView viewer;
    viewer.resize(600, 400);
    viewer.show();
    QStringList messages;
    // Takes the place of the message box, which would otherwise wait for a user; the texts are
    // kept for the check at the end.
    platform::ScopedMessageBoxAnswerer answerer([&messages](const QString& text, unsigned, const QString&) {
        messages << text;
        return platform::IDOK;
    });
    QSignalSpy anchors(&viewer, &CLumenView::AnchorShown);
    viewer.NavigateTo(address, address + u"#far"_s);
    ASSERT_TRUE(anchors.wait(20000));
    // The second argument says whether the anchor was found. Taking the entry out leaves the spy
    // empty for the jumps that follow.
    EXPECT_TRUE(anchors.takeFirst().at(1).toBool());
    // "far" lies below a paragraph 3000 pixels high and the window is 400 high, so a position past
    // 2000 shows that the jump was made.
    EXPECT_TRUE(BrowserTest::WaitFor(viewer.Browser(), u"window.scrollY > 2000"_s));

    // Within the page shown, a fragment is a jump: nothing loads.
    QSignalSpy loads(viewer.Browser().page(), &QWebEnginePage::loadStarted);
    viewer.NavigateTo(address, address + u"#top"_s);
    ASSERT_TRUE(anchors.wait(10000));
    EXPECT_TRUE(BrowserTest::WaitFor(viewer.Browser(), u"window.scrollY < 100"_s));
    viewer.NavigateTo(address, address + u"#nowhere"_s);
    ASSERT_TRUE(anchors.wait(10000));
    EXPECT_FALSE(anchors.last().at(1).toBool());
    EXPECT_EQ(loads.count(), 0);
    EXPECT_EQ(messages, QStringList { u"The element \"nowhere\" was not found in this page."_s });
    // The unknown fragment was entered in the history too: going back from it leads to #top.
    EXPECT_EQ(viewer.History().Back(), address + u"#top"_s);
}

TEST_F(LumenViewTest, ACodeAddressShowsItsHtmlAsThoughItStoodAtItsPath)
{
    const QString dot
        = Write(u"dot.svg"_s, "<svg xmlns='http://www.w3.org/2000/svg' width='7' height='5'></svg>");
    const QString folder = QFileInfo(dot).absolutePath();
    CLumenView viewer;
    viewer.resize(600, 400);
    viewer.show();
    QSignalSpy loaded(viewer.Browser().page(), &QWebEnginePage::loadFinished);
    // What follows the '?' is the page itself; the part before it is the path beside which dot.svg
    // is looked up. No made.html was written to the disk.
    viewer.ShowAddress(u"code://"_s + folder + u"/made.html?<p>made here</p><img src='dot.svg'>"_s);
    ASSERT_TRUE(loaded.wait(20000));
    EXPECT_EQ(BrowserTest::Evaluate(viewer.Browser(), u"document.body.innerText"_s), u"made here"_s);
    EXPECT_TRUE(BrowserTest::WaitFor(viewer.Browser(), u"document.images[0].naturalWidth == 7"_s));
    // Without a '?' there is no page to show.
    viewer.ShowAddress(u"code://"_s + folder + u"/made.html"_s);
    EXPECT_FALSE(loaded.wait(300));
}

TEST_F(LumenViewTest, SetUrlShowsTheAddressGivenAndKeepsItWithTheDocument)
{
    // The added tab is a second browser view beside "Preview". OpenPreview settles on the last one
    // it meets, and the property checked below carries the title "Scripted".
    auto* html = dynamic_cast<CEditorMultiDocTemplate*>(m_manager->FindDocTemplate(u".html"_s));
    ASSERT_TRUE(
        html->AddTabView({ u"Scripted"_s, u"iebrowser"_s, u"preview.script"_s, QString(), QString() }));
    const QString chosen
        = QUrl::fromLocalFile(Write(u"chosen.html"_s, "<p>the chosen page</p>\n")).toString();
    // The preview script does not exist: the preview shows the text.
    CLumenView* preview = OpenPreview(Write(u"source.html"_s, "<p>the source</p>\n"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(PageText(*preview), u"the source"_s);
    ASSERT_TRUE(preview->UpdateCommand(CLumenView::SetUrlCommand)->enabled);

    QSignalSpy loaded(preview->Browser().page(), &QWebEnginePage::loadFinished);
    AnswerPrompt(chosen);
    ASSERT_TRUE(preview->OnCommand(CLumenView::SetUrlCommand));
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(PageText(*preview), u"the chosen page"_s);
    // The property's name is "View:" followed by the tab's title.
    const std::optional<platform::Variant> kept = m_document->GetProperty(u"View:Scripted"_s);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->ToText().value, chosen);

    // An empty address goes back to the computed page, even with the text unchanged.
    QSignalSpy rendered(preview, &CLumenView::PreviewRendered);
    AnswerPrompt(QString());
    preview->OnCommand(CLumenView::SetUrlCommand);
    ASSERT_TRUE(rendered.wait(10000));
    EXPECT_EQ(PageText(*preview), u"the source"_s);
}

namespace {

// The page's tree as a text: every node, its name, attributes and text, and the rendering mode.
QString TreeOf(CLumenView& preview)
{
    // Nodes are written depth first: a p element holding the text a becomes Pnull(#text"a"()). The
    // same text divided into other nodes gives another string, so the comparison covers the
    // structure and not just the look.
    return BrowserTest::Evaluate(preview.Browser(),
        u"(function walk(node) {"
        "  const attributes = node.attributes ? Array.from(node.attributes, (a) => a.name + '=' + a.value) : "
        "[];"
        "  return node.nodeName + JSON.stringify(node.nodeValue) + attributes.join(' ')"
        "    + '(' + Array.from(node.childNodes, walk).join(',') + ')';"
        "})(document) + document.compatMode"_s)
        .toString();
}

} // namespace

TEST_F(LumenViewTest, EditsShownInPlaceMakeThePageAReloadMakes)
{
    const QByteArray page = "<!DOCTYPE html>\n<html><head><title>Mixed</title>\n"
                            "<style>p { margin: 2px }</style></head>\n<body>\n<h1>Heading one</h1>\n"
                            "<p>First <b>bold</b> and <i>italic <em>nested</em></i> text &amp; more.</p>\n"
                            "<p>Second paragraph<div>a block that closes it</div>\n"
                            "<ul><li>one<li>two <span>with span</span></li><li>three</ul>\n"
                            "<dl><dt>term<dd>definition</dl>\n<pre>\npreformatted\n  lines</pre>\n"
                            "<!-- a comment -->\n<p>Entities: &lt;tag&gt; &copy caf&eacute; &#x41;</p>\n"
                            "<blockquote>quoted <a href='x.html'>link</a> end</blockquote>\n"
                            "<h2>Two</h2><h3>Three</h3>\n<p>Before the table</p>\n"
                            "<table><tr><td>cell</td></tr></table>\n<p>After the table</p>\n</body></html>\n";
    CLumenView* preview = OpenPreview(Write(u"mixed.html"_s, page));
    ASSERT_NE(preview, nullptr);
    // Tells the two ways apart: an edit shown in place leaves this count alone, a reload raises
    // it.
    QSignalSpy loads(preview->Browser().page(), &QWebEnginePage::loadStarted);
    QSignalSpy rendered(preview, &CLumenView::PreviewRendered);
    // Mostly typing, some markup, some deletions, anywhere in the text.
    const QStringList typed = { u"x"_s, u" "_s, u"ab"_s, u"\u00e9"_s, u"&amp;"_s, u"&lt"_s, u"&#65;"_s,
        u"\n"_s, u"x"_s, u"word "_s };
    const QStringList markup = { u"<b>"_s, u"</b>"_s, u"<p>"_s, u"</p>"_s, u"<li>"_s, u"<div>"_s, u"</div>"_s,
        u"<"_s, u"</"_s, u"<!--"_s, u"-->"_s, u">"_s, u"<br>"_s, u"<h2>"_s, u"<pre>\n"_s, u"<i>z</i>"_s };
    // A fixed seed repeats the same edits from run to run, so a failure can be reproduced.
    std::mt19937 random(34);
    // Gives a number from 0 to count - 1, so count has to be at least 1. The column below adds 1
    // to the line's length for that reason, which also allows the end of the line.
    const auto below = [&random](qsizetype count) {
        return static_cast<int>(std::uniform_int_distribution<qsizetype>(0, count - 1)(random));
    };
    int inPlace = 0;
    int markupInPlace = 0;
    for (int edit = 1; edit <= 180; ++edit) {
        const QStringList lines = m_document->Text().split(u'\n');
        // Now and then the page starts again as it was, before its markup is all undone.
        if (edit % 7 == 0) {
            const int last = m_document->TextModel().LineCount() - 1;
            m_document->TextModel().DeleteRange(
                CTextPos { 0, 0 }, CTextPos { last, static_cast<int>(lines[last].size()) });
            // The page's last newline is left out, and the check below shows that the document's
            // text ends with it all the same.
            m_document->TextModel().InsertText(QString::fromUtf8(page.chopped(1)), CTextPos { 0, 0 });
            ASSERT_EQ(m_document->Text(), QString::fromUtf8(page));
            ASSERT_TRUE(rendered.wait(10000));
            continue;
        }
        // Anywhere in the body.
        const int line = 4 + below(lines.size() - 6);
        // The page as written splits into 21 lines, the last one empty, so the line chosen is 4 to
        // 18: from the heading to the paragraph after the table. The head, the line that opens the
        // body and the one that closes it are left alone.
        const int column = below(lines[line].size() + 1);
        // 0 and 1 delete, 2 to 7 type text, 8 and 9 type markup, 10 adds a class and 11 renames a
        // tag. A deletion drawn at the end of a line turns into typed text, and 10 or 11 on a line
        // without a complete start tag into markup.
        const int kind = below(12);
        // Taken anew for each edit, since the reloads made for comparison may raise the count too.
        const qsizetype loadsBefore = loads.count();
        rendered.clear();
        // An attribute typed into the first start tag of the line, or a tag renamed.
        const int tag = static_cast<int>(lines[line].indexOf(QRegularExpression(u"<[a-z][a-z0-9]*[ >]"_s)));
        const int tagEnd = tag >= 0 ? static_cast<int>(lines[line].indexOf(u'>', tag)) : -1;
        if (kind >= 10 && tagEnd >= 0) {
            // In a line that starts with a plain p tag both go in at column 2: the class just
            // before the '>', the x right after the p, which makes the tag "px".
            m_document->TextModel().InsertText(
                kind == 10 ? u" class=\"c\""_s : u"x"_s, CTextPos { line, kind == 10 ? tagEnd : tag + 2 });
        } else if (kind < 2 && column < lines[line].size()) {
            // One to three characters, cut to what is left of the line, so a deletion stays within
            // it.
            const int length = 1 + below(std::min<qsizetype>(3, lines[line].size() - column));
            m_document->TextModel().DeleteRange(
                CTextPos { line, column }, CTextPos { line, column + length });
        } else {
            m_document->TextModel().InsertText(
                kind < 8 ? typed[below(typed.size())] : markup[below(markup.size())],
                CTextPos { line, column });
        }
        ASSERT_TRUE(rendered.wait(10000)) << edit;
        // Each edit shown in place, against the same text loaded.
        if (loads.count() != loadsBefore)
            continue;
        ++inPlace;
        markupInPlace += kind >= 8 ? 1 : 0;
        const QString shown = TreeOf(*preview);
        // Without this RenderPreview would see the same text and do nothing; forgetting it forces
        // the load to compare with.
        preview->ForgetRenderedText();
        preview->RenderPreview();
        ASSERT_TRUE(rendered.wait(10000));
        ASSERT_EQ(shown, TreeOf(*preview)) << edit << "\n" << m_document->Text().toStdString();
    }
    // If edits were no longer shown in place, the comparison above would be skipped throughout and
    // nothing else here would fail; these lower limits catch that.
    EXPECT_GE(inPlace, 30) << "typing in the text is shown in place";
    EXPECT_GE(markupInPlace, 5) << "typing markup in the body is shown in place";
}

TEST_F(LumenViewTest, AnEditBesideATextTheEngineSplitsIsShownWhereItWasMade)
{
    // The engine keeps a text of more than 65536 characters in several nodes:
    // the nodes after it are further along than the parser's rules count.
    QByteArray page = "<body>";
    // 20000 times 5 characters make 100000, enough for at least two text nodes.
    for (int i = 0; i < 20000; ++i)
        page += "word ";
    page += "\n<p>same</p><p>same</p>\n";
    CLumenView* preview = OpenPreview(Write(u"split.html"_s, page));
    ASSERT_NE(preview, nullptr);
    QSignalSpy rendered(preview, &CLumenView::PreviewRendered);
    // Column 18 of the second line: 11 for the first paragraph with its tags, 3 for the next p tag
    // and 4 for "same", so the x goes to the end of the second paragraph.
    m_document->TextModel().InsertText(u"x"_s, CTextPos { 1, 18 });
    ASSERT_TRUE(rendered.wait(10000));
    // Both paragraphs read the same before the edit, so an x in the wrong one would show as
    // "samex,same".
    EXPECT_EQ(BrowserTest::Evaluate(preview->Browser(),
                  u"Array.from(document.querySelectorAll('p'), (p) => p.textContent).join()"_s)
                  .toString()
                  .toStdString(),
        "same,samex");
}
