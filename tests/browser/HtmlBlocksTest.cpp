/*
 * Checks how HTML source is cut into blocks: runs of text, tags, and constructs such as comments,
 * scripts and server code that stay in one piece whatever they contain. SplitHtmlBlocks reports a
 * start and a length into the text, which BlockTexts turns into the pieces themselves for
 * comparison. The last test covers IsVerbatimHtmlBlock, which tells pieces to be kept as written
 * from the rest.
 */
#include "browser/HtmlBlocks.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList BlockTexts(const QString& text)
{
    QStringList texts;
    for (const CHtmlBlock& block : SplitHtmlBlocks(text))
        texts << text.mid(block.start, block.length);
    return texts;
}

} // namespace

TEST(SplitHtmlBlocks, EveryCharacterLandsInOneBlock)
{
    // The comment holds a '>' of its own, so ending a block at the first '>' would cut it in two.
    const QString text = u"a<b>c</b><!-- x > y -->d"_s;
    EXPECT_EQ(
        BlockTexts(text), (QStringList { u"a"_s, u"<b>"_s, u"c"_s, u"</b>"_s, u"<!-- x > y -->"_s, u"d"_s }));
    EXPECT_TRUE(SplitHtmlBlocks(QString()).empty());
    EXPECT_EQ(BlockTexts(u"plain"_s), QStringList { u"plain"_s });
}

TEST(FindHtmlBlockEnd, EachConstructEndsAtItsOwnMarker)
{
    struct Case {
        QString text;
        QString block; // the first block
    };
    // Where text follows the expected block, it shows that the block stops in time. The script's
    // end tag counts despite its blank and the style's despite its case, while "prefix" must not
    // be taken for "pre" and run on to the end of the text.
    const Case cases[] = {
        { u"<!-- a > b -->c"_s, u"<!-- a > b -->"_s },
        { u"<!DOCTYPE html>x"_s, u"<!DOCTYPE html>"_s },
        { u"<![CDATA[ a > b ]]>x"_s, u"<![CDATA[ a > b ]]>"_s },
        { u"<% if a > b %>x"_s, u"<% if a > b %>"_s },
        { u"<?php echo 1 > 0 ?>x"_s, u"<?php echo 1 > 0 ?>"_s },
        { u"<SCRIPT>if (a<b) x()</script >y"_s, u"<SCRIPT>if (a<b) x()</script >"_s },
        { u"<style>p > a {}</STYLE>y"_s, u"<style>p > a {}</STYLE>"_s },
        { u"<pre>a <b> c</pre>d"_s, u"<pre>a <b> c</pre>"_s },
        { u"<pre class=x>a</pre>d"_s, u"<pre class=x>a</pre>"_s },
        { u"<prefix>a"_s, u"<prefix>"_s },
        { u"<textarea><p></textarea>x"_s, u"<textarea><p></textarea>"_s },
        { u"<jsp:x>a</jsp:x>b"_s, u"<jsp:x>a</jsp:x>"_s },
        // A construct without its end runs to the end of the text.
        { u"<script>var a = 1;"_s, u"<script>var a = 1;"_s },
        { u"<p class='a"_s, u"<p class='a"_s },
        // A lower-case doctype is a plain tag, as in the table.
        { u"<!doctype html>x"_s, u"<!doctype html>"_s },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // front() needs a list that is not empty, so an empty result stops here.
        ASSERT_FALSE(BlockTexts(c.text).isEmpty());
        EXPECT_EQ(BlockTexts(c.text).front(), c.block);
    }
}

TEST(IsVerbatimHtmlBlock, ScriptsCommentsAndServerBlocksAreKeptAsWritten)
{
    for (const QString& block : { u"<script>a</script>"_s, u"<!-- a -->"_s, u"<% a %>"_s, u"<pre>a</pre>"_s,
             u"<STYLE>a</STYLE>"_s, u"<textarea>a</textarea>"_s })
        EXPECT_TRUE(IsVerbatimHtmlBlock(block)) << block.toStdString();
    // An end tag on its own is an ordinary tag, even that of "pre".
    for (const QString& block : { u"<p>"_s, u"</pre>"_s, u"text"_s, u"<prefix>"_s })
        EXPECT_FALSE(IsVerbatimHtmlBlock(block)) << block.toStdString();
}
