/*
 * Checks how a header line and a body are picked out of raw message text, including multipart
 * messages and damaged ones.
 */
#include "tools/mail/MailText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(MailText, HeadersAndBodiesAreFoundAsTheMessageLaysThemOut)
{
    const QString simple = u"Subject: Hi\r\n\r\nbody\r\n"_s;
    EXPECT_EQ(MailHeader(simple, u"SUBJECT"_s), u"Subject: Hi"_s);
    // The whole header name must match, though case and a trailing colon do not matter.
    EXPECT_EQ(MailHeader(simple, u"Sub"_s), QString());
    EXPECT_EQ(MailHeader(simple, u"Sub"_s + u" "_s), QString());
    EXPECT_EQ(MailHeader(u"Subject: Hi\r\n"_s, u"subject:"_s), u"Subject: Hi"_s); // no body, still headers
    EXPECT_EQ(MailBody(simple, {}), u"body\r\n"_s);
    EXPECT_EQ(MailBody(u"Subject: no body\r\n"_s, {}), QString());
    EXPECT_EQ(MailBody(QString(), {}), QString());
    // An unquoted boundary at the end of its line; a part without an empty line ends the search.
    const QString unquoted = u"Content-Type: multipart/mixed; boundary=abc\r\n\r\n--abc\r\n"
                             "Content-Type: text/plain\r\n\r\nfirst\r\n--abc\r\nbroken part\r\n--abc--\r\n"_s;
    // The line break before the next boundary is not part of the body.
    EXPECT_EQ(MailBody(unquoted, u"text/plain"_s), u"first"_s);
    EXPECT_EQ(MailBody(unquoted, u"image/png"_s), QString());
    const QString tooLong
        = u"Content-Type: multipart/mixed; boundary="_s + QString(200, u'b') + u"\r\n\r\nx"_s;
    // A boundary of 200 characters is not used to split; the text after the headers comes back
    // whole.
    EXPECT_EQ(MailBody(tooLong, {}), u"x"_s);
}

} // namespace
