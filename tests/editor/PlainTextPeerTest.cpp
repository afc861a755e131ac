// Copy and paste with a plain-text program over a real X server: the test
// starts its own Xvfb, runs the editor's side in a second run of this binary
// on that display (the suite's offscreen platform has no system clipboard),
// and xclip plays the other program.

#include "EditorTestSupport.h"
#include "documents/SourceDoc.h"
#include "editor/EditorClipboardCommands.h"
#include "editor/EditorCommandIds.h"
#include "support/OwnXServer.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Set in the second run: the editor's side of the round trip.
constexpr const char* PeerSideVariable = "TAVELIN_PLAIN_TEXT_PEER_SIDE";
constexpr int WaitMs = 20000;

bool HaveTools()
{
    return !QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty()
        && !QStandardPaths::findExecutable(u"xclip"_s).isEmpty();
}

// Runs xclip to its end while this process keeps answering the X server:
// when the editor owns the clipboard, xclip waits for this process's reply.
QByteArray XclipOut(const QStringList& arguments)
{
    QProcess xclip;
    xclip.start(u"xclip"_s, arguments);
    if (!xclip.waitForStarted(WaitMs))
        return "(xclip did not start)";
    xclip.closeWriteChannel();
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, WaitMs)) {
        testsupport::StopProcess(xclip);
        return "(xclip did not end)";
    }
    return xclip.readAllStandardOutput();
}

// Makes xclip own the clipboard with the data under the target, and keeps it
// running (in the foreground) to serve it; ready once it says it waits.
bool XclipIn(QProcess& xclip, const QByteArray& data, const QString& target)
{
    xclip.setProcessChannelMode(QProcess::MergedChannels);
    xclip.start(u"xclip"_s, { u"-i"_s, u"-quiet"_s, u"-selection"_s, u"clipboard"_s, u"-t"_s, target });
    if (!xclip.waitForStarted(WaitMs))
        return false;
    xclip.write(data);
    xclip.closeWriteChannel();
    QByteArray said;
    return QTest::qWaitFor(
               [&] {
                   said += xclip.readAll();
                   return said.contains("Waiting for selection requests")
                       || xclip.state() == QProcess::NotRunning;
               },
               WaitMs)
        && xclip.state() == QProcess::Running;
}

class PlainTextPeerSide : public EditorTest {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(PeerSideVariable))
            GTEST_SKIP() << "runs inside PlainTextPeer's own X server";
        EditorTest::SetUp();
    }
};

} // namespace

TEST(PlainTextPeer, CopyAndPasteRoundTripWithXclipOnItsOwnXServer)
{
    if (!HaveTools())
        GTEST_SKIP() << "Xvfb or xclip is not installed";
    testsupport::ExpectPassOnOwnXServer(u"PlainTextPeerSide.*"_s, PeerSideVariable);
}

TEST_F(PlainTextPeerSide, CopiedTextReachesXclipAndXclipTextPastesUnchanged)
{
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);

    // Copy: the other program reads the selection as UTF-8 with line feeds.
    CSourceDoc* from
        = OpenText("one\r\ntw\xc3\xa9 \xe2\x82\xac\r\nthree \xf0\x9f\x98\x80\r\n", u"from.txt"_s);
    ASSERT_NE(from, nullptr);
    CSourceEdit* source = MakeView(from);
    source->SelectRange(CTextPos(0, 1), CTextPos(2, 8));
    CEditorClipboardCommands(*source).Copy();
    const QStringList out { u"-o"_s, u"-selection"_s, u"clipboard"_s };
    EXPECT_EQ(XclipOut(out), QByteArray("ne\ntw\xc3\xa9 \xe2\x82\xac\nthree \xf0\x9f\x98\x80"));
    const QByteArray targets = XclipOut(out + QStringList { u"-t"_s, u"TARGETS"_s });
    EXPECT_TRUE(targets.contains("UTF8_STRING")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("text/plain")) << targets.toStdString();

    // Paste: what the other program offers arrives character for character,
    // its line ends (CR LF or LF) becoming the document's line breaks.
    struct Case {
        QByteArray offered;
        QString lines;
    };
    const Case cases[] = {
        { "a\r\nb \xc3\xa9\r\n\xe2\x82\xac \xf0\x9f\x98\x80", u"[a\nb \u00e9\n\u20ac \U0001F600]"_s },
        { "x\ny\n", u"[x\ny\n]"_s },
        { "tab\there \"q\" \\", u"[tab\there \"q\" \\]"_s },
    };
    for (const Case& c : cases) {
        CSourceDoc* to = OpenText("[]\n", u"to%1.txt"_s.arg(&c - cases));
        ASSERT_NE(to, nullptr);
        CSourceEdit* target = MakeView(to);
        QProcess xclip;
        ASSERT_TRUE(XclipIn(xclip, c.offered, u"UTF8_STRING"_s)) << c.offered.toStdString();
        target->SetCaretLine(0, 1, CaretScroll::Keep);
        CEditorClipboardCommands(*target).Paste();
        EXPECT_EQ(DocumentLines(to), c.lines) << c.offered.toStdString();
        ExpectIndexConsistent(to);
        testsupport::StopProcess(xclip);
    }

    // HTML from the other program: the editor's HTML paste takes it as it
    // stands, its no-break spaces written as entities.
    CSourceDoc* page = OpenText("\n", u"page.html"_s);
    ASSERT_NE(page, nullptr);
    CSourceEdit* view = MakeView(page);
    QProcess xclip;
    ASSERT_TRUE(XclipIn(xclip, "<p>caf\xc3\xa9\xc2\xa0<b>\xe2\x82\xac</b></p>", u"text/html"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->UpdateCommand(editorcmd::PasteHtml)->enabled; }, WaitMs));
    view->OnCommand(editorcmd::PasteHtmlDocument);
    EXPECT_EQ(DocumentLines(page), u"<p>caf\u00e9&nbsp;<b>\u20ac</b></p>"_s);
    testsupport::StopProcess(xclip);
}
