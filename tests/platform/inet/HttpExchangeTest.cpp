/*
 * Sends HTTP requests to a scripted peer and checks the status and first line that come back. An
 * answer of any status counts as sent; a refused address or header, or a peer that is gone, does
 * not.
 */
#include "platform/inet/HttpExchange.h"

#include "support/ScriptedPeer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform::inet;
using namespace std::chrono_literals;

namespace {

TEST(HttpExchange, PostsAndGetsTheFirstLineOnlyForStatus200AndSendsNothingElsewhere)
{
    testsupport::CScriptedPeer peer(u"http_peer.py"_s, {});
    TAVELIN_REQUIRE_PEER(peer);
    const QString base = u"http://"_s + peer.HostAndPort();

    HttpAnswer post = SendHttpRequest("POST", base + u"/echo"_s, u"X-Test: yes\r\n"_s, "a=1&b=2", 10s);
    EXPECT_TRUE(post.sent);
    EXPECT_EQ(post.status, 200);
    // The peer echoes the method, the body and the X-Test value; the GET below sends no such
    // header and gets a dash in its place.
    EXPECT_EQ(post.firstLine, "POST a=1&b=2 yes");

    HttpAnswer get = SendHttpRequest("GET", base + u"/echo"_s, {}, "body", 10s);
    EXPECT_EQ(get.firstLine, "GET body -");

    HttpAnswer missing = SendHttpRequest("POST", base + u"/nothing"_s, {}, "x", 10s);
    EXPECT_TRUE(missing.sent);
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.firstLine.isEmpty());

    for (const QString& url : { u"ftp://127.0.0.1/"_s, u"file:///etc/passwd"_s, u"http://"_s }) {
        const HttpAnswer refused = SendHttpRequest("POST", url, {}, "x", 10s);
        EXPECT_FALSE(refused.sent) << url.toStdString();
    }
    // A header text that would smuggle a second header line in one line.
    EXPECT_FALSE(SendHttpRequest("POST", base + u"/echo"_s, u"X-Test: a\rInjected: b"_s, "x", 10s).sent);

    // Comes last, since no request can be answered after it.
    peer.Kill();
    const HttpAnswer down = SendHttpRequest("POST", base + u"/echo"_s, {}, "x", 10s);
    EXPECT_FALSE(down.sent);
    EXPECT_EQ(down.status, 0);
}

} // namespace
