#include "browser/ChangedTextRun.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct EditCase {
    const char16_t* before;
    const char16_t* after;
    // The text node's path, its elements and its run before and after; no path: loaded whole.
    QList<int> path;
    const char16_t* elements = u"";
    const char16_t* runBefore = u"";
    const char16_t* runAfter = u"";
};

} // namespace

TEST(ChangedTextRunTest, AnEditOfOneRunOfTextFindsItsNodeAndAnyOtherIsLoadedWhole)
{
    const EditCase cases[] = {
        // Typed into a paragraph: the page's implied html, head and body are counted.
        { u"<p>one</p><p>two</p>", u"<p>one</p><p>twxo</p>", { 0, 1, 1, 0 }, u"html body p", u"two",
            u"twxo" },
        { u"<!DOCTYPE html>\n<html><head><title>t</title></head>\n<body>\n<p>a <b>bold</b> "
          u"c</p></body></html>\n",
            u"<!DOCTYPE html>\n<html><head><title>t</title></head>\n<body>\n<p>a <b>bolder</b> "
            u"c</p></body></html>\n",
            { 1, 2, 1, 1, 0 }, u"html body p b", u"bold", u"bolder" },
        // Text before any tag makes the body; a deletion; character references stay as written.
        { u"ab<p>c</p>", u"abc<p>c</p>", { 0, 1, 0 }, u"html body", u"ab", u"abc" },
        { u"<p>x &amp; y</p>", u"<p>x &amp; </p>", { 0, 1, 0, 0 }, u"html body p", u"x &amp; y",
            u"x &amp; " },
        // A paragraph closed by the next block, list items closing each other, a pre's first line feed.
        { u"<p>a<div>b</div>", u"<p>a<div>bc</div>", { 0, 1, 1, 0 }, u"html body div", u"b", u"bc" },
        { u"<ul><li>a<li>b</ul>", u"<ul><li>a<li>xb</ul>", { 0, 1, 0, 1, 0 }, u"html body ul li", u"b",
            u"xb" },
        { u"<pre>\ncode</pre>", u"<pre>\ncodes</pre>", { 0, 1, 0, 0 }, u"html body pre", u"code", u"codes" },
        { u"<!-- note --><p>a</p>", u"<!-- note --><p>ab</p>", { 1, 1, 0, 0 }, u"html body p", u"a", u"ab" },
        // Loaded whole: markup typed, a run emptied or filled from nothing, a tag changed.
        { u"<p>a</p>", u"<p>a<</p>", {} },
        { u"<p>ab</p>", u"<p>a<b</p>", {} },
        { u"<p>a</p>", u"<p></p>", {} },
        { u"<p></p>", u"<p>a</p>", {} },
        { u"<p class=a>a</p>", u"<p class=ab>a</p>", {} },
        // ...the head, pages the walk does not follow, or that may change themselves.
        { u"<title>a</title><p>b</p>", u"<title>ab</title><p>b</p>", {} },
        { u"<table><tr><td>a</td></tr></table>", u"<table><tr><td>ab</td></tr></table>", {} },
        { u"<table></table><p>a</p>", u"<table></table><p>ab</p>", {} },
        { u"<b><p>a</p></b>", u"<b><p>ab</p></b>", {} },
        { u"<b>x<p>y</b>a</p>", u"<b>x<p>y</b>ab</p>", {} },
        { u"<p>a</p><script>1</script>", u"<p>ab</p><script>1</script>", {} },
        { u"<p onclick='f()'>a</p>", u"<p onclick='f()'>ab</p>", {} },
        { u"<p>a</p></x>b", u"<p>a</p></x>bc", {} },
        { u"<p>a</p></body>  ", u"<p>a</p></body> x ", {} },
    };
    for (const EditCase& edit : cases) {
        const QString before = QString::fromUtf16(edit.before);
        const std::optional<CChangedTextRun> run = FindChangedTextRun(before, QString::fromUtf16(edit.after));
        SCOPED_TRACE(QString::fromUtf16(edit.after).toStdString());
        if (edit.path.isEmpty()) {
            EXPECT_FALSE(run.has_value());
            continue;
        }
        ASSERT_TRUE(run.has_value());
        EXPECT_EQ(run->path, edit.path);
        EXPECT_EQ(run->elements.join(u' '), QString::fromUtf16(edit.elements));
        EXPECT_EQ(run->before, QString::fromUtf16(edit.runBefore));
        EXPECT_EQ(run->after, QString::fromUtf16(edit.runAfter));
    }
    // Loaded whole as well: a text longer than one node of the engine's holds, before the run or in it.
    const QString words = QString(u"word "_s).repeated(13108);
    const QString pages[][2] = {
        { words + u"<p>same</p><p>same</p>"_s, words + u"<p>same</p><p>samex</p>"_s },
        { u"<p>"_s + words + u"<b>b</b>c</p>"_s, u"<p>"_s + words + u"<b>b</b>cd</p>"_s },
        { u"<p>"_s + words + u"</p>"_s, u"<p>"_s + words + u"x</p>"_s },
    };
    for (const auto& [before, after] : pages)
        EXPECT_FALSE(FindChangedTextRun(before, after).has_value());
    // A text as long as one node holds is followed.
    const QString full = QString(65536, u'w');
    EXPECT_TRUE(FindChangedTextRun(full + u"<p>same</p>"_s, full + u"<p>samex</p>"_s).has_value());
}

namespace {

struct ElementCase {
    const char16_t* before;
    const char16_t* after;
    // The element's path, the elements above it, its name and child nodes
    // before the edit; no path: loaded whole. Its new source is the part of
    // `after` from the path's start tag that `source` gives.
    QList<int> path;
    const char16_t* elements = u"";
    const char16_t* name = u"";
    int children = 0;
    const char16_t* source = u"";
};

} // namespace

TEST(ChangedTextRunTest, AnEditOfMarkupFindsTheSmallestElementThatHoldsItAndAnyOtherIsLoadedWhole)
{
    const ElementCase cases[] = {
        // An attribute typed, a run emptied: the element itself.
        { u"<div><p>a</p></div>", u"<div><p class=x>a</p></div>", { 0, 1, 0, 0 }, u"html body div", u"p", 1,
            u"<p class=x>a</p>" },
        { u"<div><p>a</p></div>", u"<div><p></p></div>", { 0, 1, 0, 0 }, u"html body div", u"p", 1,
            u"<p></p>" },
        // A tag that an element takes in: a span its paragraph closes, a comment.
        { u"<div><p>ab</p></div>", u"<div><p>a<span>b</p></div>", { 0, 1, 0, 0 }, u"html body div", u"p", 1,
            u"<p>a<span>b</p>" },
        { u"<ul><li>a</li></ul>\n", u"<ul><li>a<!--c--></li></ul>\n", { 0, 1, 0, 0 }, u"html body ul", u"li",
            1, u"<li>a<!--c--></li>" },
        // A paragraph renamed: its end tag makes an empty paragraph and the
        // next one goes inside it, up to the block that holds them.
        { u"<div><p>a</p><p>b</p></div><p>c</p>", u"<div><px>a</p><p>b</p></div><p>c</p>", { 0, 1, 0 },
            u"html body", u"div", 2, u"<div><px>a</p><p>b</p></div>" },
        // An edit across two elements, a heading closed by another heading's end tag.
        { u"<section><p>a</p><p>b</p></section>", u"<section><p>b</p></section>", { 0, 1, 0 }, u"html body",
            u"section", 2, u"<section><p>b</p></section>" },
        { u"<div><h1>a</h1></div>", u"<div><h1>a</h2></div>", { 0, 1, 0 }, u"html body", u"div", 1,
            u"<div><h1>a</h2></div>" },
        // Loaded whole: no element of the body holds it, or the page is not followed.
        { u"<p>a</p><p>b</p>", u"<px>a</p><p>b</p>", {} },
        { u"<title>a</title><p>b</p>", u"<title>ab</title><p>b</p>", {} },
        { u"<div>a</div>", u"<div>a</body></div>", {} },
        { u"<div>a</div>", u"<div>a</div x", {} },
        { u"<div><p>a</p></div>", u"<div><p>a</px></div>", {} },
        { u"<div><p>ab</p></div>", u"<div><p>a<b>b</p></div>", {} },
        { u"<b><div>a</div></b>", u"<b><div class=x>a</div></b>", {} },
        { u"<table><tr><td>a</td></tr></table>", u"<table><tr><td class=x>a</td></tr></table>", {} },
        { u"<div><p>a</p></div><script></script>", u"<div><p class=x>a</p></div><script></script>", {} },
    };
    for (const ElementCase& edit : cases) {
        const QString after = QString::fromUtf16(edit.after);
        const std::optional<CChangedElement> element
            = FindChangedElement(QString::fromUtf16(edit.before), after);
        SCOPED_TRACE(after.toStdString());
        if (edit.path.isEmpty()) {
            EXPECT_FALSE(element.has_value());
            continue;
        }
        ASSERT_TRUE(element.has_value());
        EXPECT_EQ(element->path, edit.path);
        EXPECT_EQ(element->elements.join(u' '), QString::fromUtf16(edit.elements));
        EXPECT_EQ(element->name, QString::fromUtf16(edit.name));
        EXPECT_EQ(element->children, edit.children);
        EXPECT_EQ(element->source, QString::fromUtf16(edit.source));
    }
}
