/*
 * Checks how edits made in a rendered page are written back into the HTML source without
 * respelling the rest. ComputeBodyStore gets the source, the body as the engine spelled it after
 * loading (the baseline) and the body as it is now. It answers with one range of the source and
 * its replacement, or with an outcome that says why nothing is to be replaced. Comparing with the
 * baseline keeps the engine's own spelling from passing as an edit. FindHtmlBody and
 * FindStoreRefusal are tested on source text alone.
 */
#include "browser/VisualSourceSync.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Carries out a store the way its fields are meant: `from` is included, `to` is not. The source
// passed in stays unchanged.
QString Applied(const QString& source, const CBodyStore& store)
{
    QString result = source;
    return result.replace(store.from, store.to - store.from, store.text);
}

// Differs from the baseline below in ways that are no edits: `<P class=intro>` against `<p
// class="intro">`, and upper-case end tags. The comment with a bracket and the scripts without
// semicolons would suffer from careless tag matching or line joining.
constexpr char16_t SourcePage[] = uR"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 4.01//EN">
<html><head><title>T</title>
<script>
// no semicolons
var a = 1
if (a<2) a = 3
</script>
<style>p > b { color: red }</style></head>
<BODY bgcolor=white>
<P class=intro>First   paragraph,&nbsp;spelled
 the source's way.</P>
<!-- a comment > with a bracket -->
<p>Second paragraph.</p>
<script>
// kept as written
document.write('x')
</script>
<p>Third.</p>
</BODY>
</html>
)";

// The page's body as the engine spells it after loading.
constexpr char16_t Baseline[] = uR"(
<p class="intro">First   paragraph,&nbsp;spelled
 the source's way.</p>
<!-- a comment > with a bracket -->
<p>Second paragraph.</p>
<script>
// kept as written
document.write('x')
</script>
<p>Third.</p>
)";

} // namespace

TEST(ComputeBodyStore, AnUnchangedPageChangesNothing)
{
    const CBodyStore store = ComputeBodyStore(SourcePage, Baseline, Baseline, TagCase::Upper);
    EXPECT_EQ(store.outcome, CBodyStore::Outcome::Unchanged);
}

TEST(ComputeBodyStore, OnlyTheEditedBlocksAreReplaced)
{
    const QString source = QString::fromUtf16(SourcePage);
    QString current = QString::fromUtf16(Baseline);
    current.replace(u"Second paragraph."_s, u"Second, <b>bold</b> paragraph."_s);
    const CBodyStore store = ComputeBodyStore(source, Baseline, current, TagCase::Upper);
    ASSERT_EQ(store.outcome, CBodyStore::Outcome::Replace);
    const QString stored = Applied(source, store);
    // The whole page is compared. The new `<b>` takes the upper case asked for, while the `<p>`
    // around it keeps the lower case of the source.
    EXPECT_EQ(stored, QString(source).replace(u"Second paragraph."_s, u"Second, <B>bold</B> paragraph."_s));
    // Everything around the edit is the source's own spelling.
    EXPECT_TRUE(stored.contains(u"<P class=intro>First   paragraph,&nbsp;spelled"_s));
    EXPECT_TRUE(stored.contains(u"var a = 1\nif (a<2) a = 3\n"_s));
}

TEST(ComputeBodyStore, TagNamesTakeTheChosenCaseInTheReplacedRangeOnly)
{
    const QString source = u"<html><body>\n<p>one</p>\n<p>two</p>\n</body></html>"_s;
    const QString baseline = u"\n<p>one</p>\n<p>two</p>\n"_s;
    // Changes the second paragraph to a heading. The first one lies outside the replaced range, so
    // its `<p>` stays lower case even when upper case is chosen.
    const QString current = u"\n<p>one</p>\n<h1 id=\"x\">two</h1>\n"_s;
    const QString lower = Applied(source, ComputeBodyStore(source, baseline, current, TagCase::Lower));
    EXPECT_EQ(lower, u"<html><body>\n<p>one</p>\n<h1 id=\"x\">two</h1>\n</body></html>"_s);
    const QString upper = Applied(source, ComputeBodyStore(source, baseline, current, TagCase::Upper));
    EXPECT_EQ(upper, u"<html><body>\n<p>one</p>\n<H1 id=\"x\">two</H1>\n</body></html>"_s);
}

TEST(ComputeBodyStore, AnEngineThatAddsTagsWidensTheRangeButKeepsTheRest)
{
    // The engine closes the first paragraph the source left open.
    const QString source = u"<html><body>\n<p>one\n<p>two</p>\n<p>three</p>\n</body></html>"_s;
    const QString baseline = u"\n<p>one\n</p><p>two</p>\n<p>three</p>\n"_s;
    // Source and baseline part right after "one" and its line break, where the engine has put
    // `</p>`. The stored range starts there, so the added end tag goes into the source along with
    // the edit, and the third paragraph is left as it was.
    const QString current = u"\n<p>one\n</p><p>two!</p>\n<p>three</p>\n"_s;
    const CBodyStore store = ComputeBodyStore(source, baseline, current, TagCase::Lower);
    ASSERT_EQ(store.outcome, CBodyStore::Outcome::Replace);
    EXPECT_EQ(
        Applied(source, store), u"<html><body>\n<p>one\n</p><p>two!</p>\n<p>three</p>\n</body></html>"_s);
    EXPECT_EQ(source.left(store.from), u"<html><body>\n<p>one\n"_s);
}

TEST(ComputeBodyStore, LongLinesBreakAfterWhiteSpaceButScriptsStayWhole)
{
    const QString source = u"<body>\n<p>x</p>\n</body>"_s;
    // Makes 150 characters without a line break, enough to need wrapping. The script has a long
    // line too, but a break added there could change what the code does.
    const QString words = u"word "_s.repeated(30);
    const QString script
        = u"<script>// a comment with no end\nvar a = 1 "_s + u"b "_s.repeated(40) + u"</script>"_s;
    const QString current = u"\n<p>"_s + words + u"</p>"_s + script + u"\n"_s;
    const CBodyStore store = ComputeBodyStore(source, u"\n<p>x</p>\n"_s, current, TagCase::Lower);
    ASSERT_EQ(store.outcome, CBodyStore::Outcome::Replace);
    EXPECT_TRUE(store.text.contains(script)) << "a script is written as it is";
    const QString paragraph = store.text.left(store.text.indexOf(u"<script>"_s));
    for (const QString& line : paragraph.split(u'\n')) {
        // Spaces are left out of the count, and 6 characters of slack are allowed. The next check
        // makes sure that no line ends inside "word".
        EXPECT_LE(QString(line).remove(u' ').size(), StoreLineWidth + 6) << line.toStdString();
        EXPECT_TRUE(line.isEmpty() || !line.endsWith(u"wor"_s));
    }
    // The expected text has no opening `<p>`: the source already has that tag, so the replacement
    // begins after it.
    EXPECT_EQ(QString(store.text).remove(u'\n'), QString(words + u"</p>"_s + script).remove(u'\n'))
        << "only line breaks were added";
}

TEST(ComputeBodyStore, APageWithoutBodyOrWithAChangedServerBlockIsNotStored)
{
    EXPECT_EQ(ComputeBodyStore(u"<p>no body</p>"_s, u"<p>no body</p>"_s, u"<p>changed</p>"_s, TagCase::Upper)
                  .outcome,
        CBodyStore::Outcome::NoBody);
    // The engine shows a server block as text; an edit over it would lose the code.
    const QString source = u"<body><p><% if x %>a<% end %></p></body>"_s;
    const QString baseline = u"<p>&lt;% if x %&gt;a&lt;% end %&gt;</p>"_s;
    // Just the letter between the two blocks changes, from a to b. The store is refused all the
    // same, because source and page spell the blocks around it differently.
    const QString current = u"<p>&lt;% if x %&gt;b&lt;% end %&gt;</p>"_s;
    EXPECT_EQ(ComputeBodyStore(source, baseline, current, TagCase::Upper).outcome,
        CBodyStore::Outcome::ServerBlock);
}

TEST(FindStoreRefusal, OnlyABodyFreeOfServerCodeCanTakeEditsBack)
{
    using Outcome = CBodyStore::Outcome;
    // An empty refusal means that edits can be stored. Server code counts only inside the body:
    // the same kind of block in the head or after `</body>` is accepted. A `<body>` inside a
    // script or comment is not a body, and a body without an end tag is still one.
    const struct {
        const char16_t* source;
        std::optional<Outcome> refusal;
    } rows[] = {
        { u"<p>one</p>\n<p>two</p>", Outcome::NoBody },
        { u"<head><script>s = '<body>'</script><!-- <body> --></head><p>x</p>", Outcome::NoBody },
        { u"<body><p>a</p>\n<?php echo 1; ?>\n<p>b</p></body>", Outcome::ServerBlock },
        { u"<BODY><p><% if x %>a<% end %></p></BODY>", Outcome::ServerBlock },
        { u"<body><jsp:include page=\"a.jsp\"/></jsp:include></body>", Outcome::ServerBlock },
        { u"<?xml version=\"1.0\"?><html><head><?php $a = 1; ?></head><body><p>x</p></body></html>",
            std::nullopt },
        { u"<body><p>x</p></body><?php footer(); ?>", std::nullopt },
        { u"<body bgcolor=white>\n<p>plain</p>", std::nullopt },
    };
    for (const auto& row : rows) {
        const QString source = QString::fromUtf16(row.source);
        EXPECT_EQ(FindStoreRefusal(source), row.refusal) << source.toStdString();
    }
}

TEST(FindHtmlBody, TheBodyIsFoundOutsideScriptsAndComments)
{
    const QString text = u"<head><script>s='<body>'</script><!-- <body> --></head><body a=1>in</body>"_s;
    const std::optional<CBodyRange> body = FindHtmlBody(text);
    ASSERT_TRUE(body);
    // The range covers what is between the tags, with the end not included, so the attribute in
    // `<body a=1>` stays out of it.
    EXPECT_EQ(text.mid(body->innerStart, body->innerEnd - body->innerStart), u"in"_s);
    EXPECT_FALSE(FindHtmlBody(u"<p>none</p>"_s));
}

TEST(ComputeBodyStore, EditsApartFromEachOtherKeepTheSourceBytesBetweenThem)
{
    const QString source = QString::fromUtf16(SourcePage);
    QString current = QString::fromUtf16(Baseline);
    // The edits are in the first and the last paragraph, yet the store is a single range. What
    // lies between must come back as the source has it: the second paragraph keeps its lower-case
    // tags although upper case is chosen.
    current.replace(u"First   paragraph"_s, u"First   section"_s).replace(u"Third."_s, u"Third, edited."_s);
    const CBodyStore store = ComputeBodyStore(source, Baseline, current, TagCase::Upper);
    ASSERT_EQ(store.outcome, CBodyStore::Outcome::Replace);
    EXPECT_EQ(Applied(source, store),
        QString(source)
            .replace(u"First   paragraph"_s, u"First   section"_s)
            .replace(u"Third."_s, u"Third, edited."_s));
}

// A block the engine added (the user's new paragraph) starts on a line of
// its own when the source line it joins holds something already; text and
// inline elements stay where they stand, since a line break before them
// would show in the page as a space.
TEST(ComputeBodyStore, AnAddedBlockStartsOnALineOfItsOwn)
{
    // Upper case marks the tags that were written, so each result shows what was replaced.
    // Splitting "one two" inserts `</p><p>` in the middle, which becomes `</P>`, a line break and
    // `<P>`, while the outer tags stay the source's own. A line that is already empty gets no
    // second break. In the list only `<UL>` starts a line, not the `<LI>` right inside it, and an
    // added script stays on the line it joins.
    const struct {
        const char16_t* what;
        const char16_t* source;
        const char16_t* baseline;
        const char16_t* current;
        const char16_t* stored;
    } rows[] = {
        { u"a paragraph after the last one", u"<body>\n<p>one</p>\n</body>", u"\n<p>one</p>\n",
            u"\n<p>one</p><p>two</p>\n", u"<body>\n<p>one</p>\n<P>two</P>\n</body>" },
        { u"a paragraph between two", u"<body>\n<p>one</p>\n<p>three</p>\n</body>",
            u"\n<p>one</p>\n<p>three</p>\n", u"\n<p>one</p><p>two</p>\n<p>three</p>\n",
            u"<body>\n<p>one</p>\n<P>two</P>\n<p>three</p>\n</body>" },
        { u"a list after indented text", u"<body>\n  <div>one</div>\n</body>", u"\n  <div>one</div>\n",
            u"\n  <div>one</div><ul><li>two</li></ul>\n",
            u"<body>\n  <div>one</div>\n<UL><LI>two</LI></UL>\n</body>" },
        { u"a paragraph where the line is empty", u"<body>\n<p>one</p>\n</body>", u"\n<p>one</p>\n",
            u"\n<p>one</p>\n<p>two</p>\n", u"<body>\n<p>one</p>\n<P>two</P>\n</body>" },
        { u"an inline element after text", u"<body>\n<p>one<i>two</i></p>\n</body>",
            u"\n<p>one<i>two</i></p>\n", u"\n<p>one<b><i>two</i></b></p>\n",
            u"<body>\n<p>one<B><I>two</I></B></p>\n</body>" },
        { u"text made bold", u"<body>\n<p>one two</p>\n</body>", u"\n<p>one two</p>\n",
            u"\n<p>one <b>two</b></p>\n", u"<body>\n<p>one <B>two</B></p>\n</body>" },
        { u"a paragraph split in two", u"<body>\n<p>one two</p>\n</body>", u"\n<p>one two</p>\n",
            u"\n<p>one </p><p>two</p>\n", u"<body>\n<p>one </P>\n<P>two</p>\n</body>" },
        { u"words typed at a paragraph's end, then a paragraph", u"<body>\n<p>one</p>\n</body>",
            u"\n<p>one</p>\n", u"\n<p>one more</p><p>two</p>\n",
            u"<body>\n<p>one more</P>\n<P>two</p>\n</body>" },
        { u"two paragraphs at once", u"<body>\n<p>one</p>\n</body>", u"\n<p>one</p>\n",
            u"\n<p>one</p><p>two</p><p>three</p>\n",
            u"<body>\n<p>one</p>\n<P>two</P>\n<P>three</P>\n</body>" },
        { u"an empty paragraph, then one with text", u"<body>\n<p>one</p>\n</body>", u"\n<p>one</p>\n",
            u"\n<p>one</p><p><br></p><p>two</p>\n", u"<body>\n<p>one</p>\n<P><BR></P>\n<P>two</P>\n</body>" },
        { u"a block changed in place keeps its line", u"<body>\n<b>one</b><div>two</div>\n</body>",
            u"\n<b>one</b><div>two</div>\n", u"\n<b>one</b><p>two</p>\n",
            u"<body>\n<b>one</b><P>two</P>\n</body>" },
        { u"a script and a paragraph added", u"<body>\n<p>one</p>\n</body>", u"\n<p>one</p>\n",
            u"\n<p>one</p><script>x</script><p>two</p>\n",
            u"<body>\n<p>one</p><script>x</script>\n<P>two</P>\n</body>" },
        { u"a paragraph after text on the body's line", u"<body>one\n</body>", u"one\n", u"one<p>two</p>\n",
            u"<body>one\n<P>two</P>\n</body>" },
    };
    for (const auto& row : rows) {
        // Names the row in every failure message below, including a failed ASSERT, which ends the
        // test at that row.
        SCOPED_TRACE(QString::fromUtf16(row.what).toStdString());
        const QString source = QString::fromUtf16(row.source);
        const CBodyStore store = ComputeBodyStore(source, row.baseline, row.current, TagCase::Upper);
        ASSERT_EQ(store.outcome, CBodyStore::Outcome::Replace);
        EXPECT_EQ(Applied(source, store).toStdString(), QString::fromUtf16(row.stored).toStdString());
    }
}
