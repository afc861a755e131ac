/*
 * Tests the search behind Find In Files at two levels: a matcher that finds hits in the bytes of
 * one file, and a run over many files that hands each file's hits to a callback. The one-file
 * tests mostly go through Hits and compare with written-out hits or with EditorHits, which reaches
 * the answer by the editor's own decoder and expression. The folder tests compare with a fixed
 * list or, through SearchTree and Grep, with what grep prints. Options are given as text, match
 * case, whole word and expression, in that order.
 */
#include "tools/FindInFilesSearch.h"

#include "platform/TextCodec.h"
#include "support/TestSupport.h"
#include "text/StoreMatcher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Create gives either a matcher or a QString with the reason for refusing the expression. gtest
// evaluates what follows << only when the check fails, so the reason is not read from a variant
// that holds a matcher. After a failure the std::get at the end throws, so callers must pass an
// expression that compiles.
CFileTextMatcher MakeMatcher(const CFindInFilesOptions& options)
{
    auto made = CFileTextMatcher::Create(options);
    EXPECT_TRUE(std::holds_alternative<CFileTextMatcher>(made)) << std::get<QString>(made).toStdString();
    return std::get<CFileTextMatcher>(std::move(made));
}

// Drops the error text that comes with the result, so a test about a search that gives up has to
// call Search itself.
std::vector<CFileHit> Hits(const CFindInFilesOptions& options, std::string_view bytes)
{
    const std::atomic<bool> stop { false };
    return MakeMatcher(options).Search(bytes, stop).hits;
}

using testsupport::OnlyIn;
using testsupport::WriteFile;

// "path\nline" of every hit, as a set, for comparison with grep.
std::set<QString> SearchTree(const CFindInFilesOptions& options, const QString& folder)
{
    std::atomic<bool> stop { false };
    const CFileTextMatcher matcher = MakeMatcher(options);
    CFindInFilesSearch search(matcher, stop);
    std::set<QString> found;
    search.Run(CollectSearchFiles({ folder, { u"*"_s }, true, false, {} }, stop),
        [&](const QString& path, const std::vector<CFileHit>& hits) {
            // Only the line a hit starts on goes in, so a match that spans lines counts once; the
            // set also makes the order of the files irrelevant.
            for (const CFileHit& hit : hits)
                found.insert(path + u'\n' + QString::number(hit.line));
        });
    return found;
}

// grep -RnI with the arguments, in the C locale, as "path\nline" strings.
std::set<QString> Grep(const QStringList& arguments, const QString& folder)
{
    QProcess grep;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C"_s);
    grep.setProcessEnvironment(environment);
    // With -Z grep writes a zero byte after the file name in place of the colon, so a name that
    // holds a colon can still be cut off correctly. The "--" ends the options, so the folder
    // cannot be taken for one.
    grep.start(u"grep"_s, QStringList { u"-RnIZ"_s } + arguments + QStringList { u"--"_s, folder });
    EXPECT_TRUE(grep.waitForFinished(120000));
    std::set<QString> found;
    for (const QByteArray& line : grep.readAllStandardOutput().split('\n')) {
        const qsizetype nul = line.indexOf('\0');
        // The piece after the last newline is empty and has no zero byte, so it ends up here.
        if (nul < 0)
            continue;
        // A record reads name, zero byte, line number, colon, text. Searching from the zero byte
        // finds the colon that ends the number, whatever the name or the text contains.
        const qsizetype colon = line.indexOf(':', nul);
        found.insert(QFile::decodeName(line.left(nul)) + u'\n'
            + QString::fromLatin1(line.mid(nul + 1, colon - nul - 1)));
    }
    return found;
}

std::string Repeated(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The editor's view of a file: its bytes decoded as the editor loads them
// (one encoding for the whole file), CR LF read as LF, searched by the
// editor's own Unicode expression; the first match that starts on a line is
// its hit.
std::vector<CFileHit> EditorHits(const QString& pattern, std::string_view bytes)
{
    QString text = platform::TextCodec::Decode(QByteArrayView(bytes.data(), qsizetype(bytes.size()))).text;
    text.replace(u"\r\n"_s, u"\n"_s);
    const QStringList lines = text.split(u'\n');
    const boost::u32regex expression = CompileSearchExpression(pattern, RegexCase::Sensitive);
    // The matches are pointers into this text, and place subtracts begin from them, so text must
    // not change from here on.
    const auto* begin = reinterpret_cast<const UChar*>(text.utf16());
    const auto* end = begin + text.size();
    const auto place = [&](const UChar* at) {
        qsizetype offset = at - begin;
        int line = 0;
        while (offset > lines[line].size()) {
            offset -= lines[line].size() + 1;
            ++line;
        }
        return std::pair { line, int(offset) };
    };
    std::vector<CFileHit> hits;
    boost::match_results<const UChar*> match;
    // Empty matches are refused, so each match ends beyond where its search began and the loop
    // moves on.
    auto flags = boost::regex_constants::match_not_null;
    // The next search starts at the end of the last match. match_prev_avail and the base pointer
    // let anchors and word boundaries look at the character before that point, which would
    // otherwise pass for the start of the text.
    for (const UChar* from = begin;
         from < end && boost::u32regex_search(from, end, match, expression, flags, begin);
         from = match[0].second, flags |= boost::regex_constants::match_prev_avail) {
        const auto [line, column] = place(match[0].first);
        const auto [endLine, endColumn] = place(match[0].second);
        // Matches come in text order, so comparing with the last hit is enough to keep one per
        // line. Hits count lines from 1, place from 0, hence the + 1.
        if (hits.empty() || hits.back().line != line + 1)
            hits.push_back({ line + 1, column, endLine + 1, endColumn, lines[line] });
    }
    return hits;
}

} // namespace

// Many rows ask one question twice, in ASCII and beyond it, with and without a literal in the
// expression, or on one line and across lines, since the answer must not depend on which way the
// matcher takes. When adding a rule, add its counterparts too.
TEST(CFileTextMatcher, HitsOfOneFile)
{
    struct Case {
        const char* name;
        CFindInFilesOptions options;
        std::string bytes;
        std::vector<CFileHit> expected;
    };
    const Case cases[] = {
        { "plain, one hit per line", { u"ab"_s, true, false, false }, "ab ab\nxx\nzab",
            { { 1, 0, 1, 2, u"ab ab"_s }, { 3, 1, 3, 3, u"zab"_s } } },
        { "case matters", { u"Ab"_s, true, false, false }, "ab\nAb\n", { { 2, 0, 2, 2, u"Ab"_s } } },
        { "case folded", { u"aB"_s, false, false, false }, "xAB\n", { { 1, 1, 1, 3, u"xAB"_s } } },
        { "the Kelvin sign folds onto k", { u"k"_s, false, false, false }, "\xE2\x84\xAA\n",
            { { 1, 0, 1, 1, u"\u212A"_s } } },
        { "the Kelvin sign past the first piece of a long file", { u"k"_s, false, false, false },
            "K\n" + Repeated("-\n", 700'000) + "\xE2\x84\xAA\n",
            { { 1, 0, 1, 1, u"K"_s }, { 700'002, 0, 700'002, 1, u"\u212A"_s } } },
        { "whole word passes over a longer word", { u"aa"_s, true, true, false }, "aaa aa\n",
            { { 1, 4, 1, 6, u"aaa aa"_s } } },
        { "an underscore is no letter", { u"foo"_s, true, true, false }, "foo_bar\n",
            { { 1, 0, 1, 3, u"foo_bar"_s } } },
        { "CR LF ends lines", { u"b"_s, true, false, false }, "a\r\nb\r\n", { { 2, 0, 2, 1, u"b"_s } } },
        { "a last line without a break", { u"end"_s, true, false, false }, "x\nthe end",
            { { 2, 4, 2, 7, u"the end"_s } } },
        { "nothing in an empty file", { u"a"_s, true, false, false }, "", {} },
        { "Windows-1252 lines", { u"caf\u00e9"_s, true, false, false }, "un caf\xE9\n",
            { { 1, 3, 1, 7, u"un caf\u00e9"_s } } },
        { "UTF-8 lines", { u"\u00e9t\u00e9"_s, false, false, false }, "l'\xC3\x89T\xC3\x89\n",
            { { 1, 2, 1, 5, u"l'\u00c9T\u00c9"_s } } },
        { "expression: first match of a line", { u"[0-9]+"_s, true, false, true }, "a 12 345\nnone\n",
            { { 1, 2, 1, 4, u"a 12 345"_s } } },
        { "expression without case", { u"x+y"_s, false, false, true }, "aXXY\n",
            { { 1, 1, 1, 4, u"aXXY"_s } } },
        { "expression: whole word has no effect", { u"ab"_s, true, true, true }, "xaby\n",
            { { 1, 1, 1, 3, u"xaby"_s } } },
        { "expression: anchors at line ends of CR LF", { u"^b$"_s, true, false, true }, "a\r\nb\r\n",
            { { 2, 0, 2, 1, u"b"_s } } },
        { "expression: Unicode classes", { u"\\p{Lu}\\p{Ll}+ \\d+"_s, true, false, true },
            "x \xC3\x89t\xC3\xA9 42\n", { { 1, 2, 1, 8, u"x \u00c9t\u00e9 42"_s } } },
        { "expression across lines", { u"a\\nb"_s, true, false, true }, "xa\r\nby\nz\n",
            { { 1, 1, 2, 1, u"xa"_s } } },
        { "expression across lines, literals without case", { u"AB\\s+CD"_s, false, false, true },
            "x ab\n  cD\n", { { 1, 2, 2, 4, u"x ab"_s } } },
        { "expression across lines, anchored, in ASCII", { u"^b\\s+c\\b"_s, true, false, true },
            "ab\nb\n c\nb cd\n", { { 2, 0, 3, 2, u"b"_s } } },
        { "the same beyond ASCII", { u"^b\\s+c\\b"_s, true, false, true },
            "\xC3\xA9"
            "b\nb\n c\nb cd\n",
            { { 2, 0, 3, 2, u"b"_s } } },
        { "expression: Unicode categories over ASCII", { u"\\p{Lu}+ \\p{Sm}"_s, true, false, true },
            "ab +\nAB +\n", { { 2, 0, 2, 4, u"AB +"_s } } },
        { "the same across lines", { u"\\p{Lu}+\\s\\p{Sm}"_s, true, false, true }, "AB\n+\n",
            { { 1, 0, 2, 1, u"AB"_s } } },
        { "expression across lines: a file without one of its literals", { u"ab\\s+cd"_s, true, false, true },
            "ab\n  c d\n", {} },
        { "expression: empty matches are no hits", { u"q*"_s, true, false, true }, "a\nq\n",
            { { 2, 0, 2, 1, u"q"_s } } },
        { "expression without a literal", { u"[A-Z][0-9]"_s, true, false, true }, "ab\nxA1y\nB\n",
            { { 2, 1, 2, 3, u"xA1y"_s } } },
        { "expression without a literal: anchors at line ends of CR LF", { u"^[a-z]$"_s, true, false, true },
            "ab\r\nb\r\n", { { 2, 0, 2, 1, u"b"_s } } },
        { "expression without a literal: empty matches are no hits", { u"[q]*"_s, false, false, true },
            "a\nQ\n", { { 2, 0, 2, 1, u"Q"_s } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hits(c.options, c.bytes), c.expected) << c.name;
}

// A file is decoded once, as the editor loads it: a line that is valid
// UTF-8 in a file that is not is read as Windows-1252 like the rest, and a
// UTF-8 mark the editor drops takes no column. Plain and expression searches
// alike report the text and the columns the editor shows.
TEST(CFileTextMatcher, HitsCarryTheTextAndColumnsTheEditorShows)
{
    // The same bytes give different columns. In "na\xC3\xAFve x" the x stands at 6 when the file
    // is read as UTF-8, but at 7 when a lone \xE9 elsewhere makes it Windows-1252, because
    // \xC3\xAF then counts as two characters.
    const std::string files[] = {
        "caf\xE9\nna\xC3\xAFve x\n",
        "caf\xE9\r\nna\xC3\xAFve x\r\n",
        "na\xC3\xAFve x\ncaf\xE9\n",
        "\xEF\xBB\xBFna\xC3\xAFve x\n",
        "\xEF\xBB\xBFna\xC3\xAFve x\ncaf\xE9\n",
        "na\xC3\xAFve x\n",
    };
    for (const std::string& bytes : files) {
        // The expected text comes from the editor's decoder and is not written out, so the test
        // holds the search to whatever the editor shows for these bytes.
        QString text
            = platform::TextCodec::Decode(QByteArrayView(bytes.data(), qsizetype(bytes.size()))).text;
        const QStringList lines = text.replace(u"\r\n"_s, u"\n"_s).split(u'\n');
        // indexOf with an expression wants the whole string to match, so this finds the line that
        // ends in " x" and passes over the café line, whichever comes first.
        const qsizetype lineIndex = lines.indexOf(QRegularExpression(u".* x"_s));
        ASSERT_GE(lineIndex, 0);
        const QString& line = lines[lineIndex];
        // found is the text as it stands in the line, which differs from the search text where
        // case is ignored (X finds x) or a class is used (e\s+x finds "e x").
        const struct {
            CFindInFilesOptions options;
            QString found;
        } searches[] = {
            { { u"x"_s, true, false, false }, u"x"_s },
            { { u"X"_s, false, true, false }, u"x"_s },
            { { u"x"_s, true, false, true }, u"x"_s },
            { { u"ve x"_s, true, false, true }, u"ve x"_s },
            { { u"e\\s+x"_s, true, false, true }, u"e x"_s },
        };
        for (const auto& search : searches) {
            SCOPED_TRACE(QByteArray::fromStdString(bytes).toHex().toStdString() + " for "
                + search.options.findText.toStdString());
            // Each found text occurs once in the line, so the first indexOf is the hit's column.
            // Read as UTF-8, "ve x" starts at 3 and ends at 3 + 4 = 7.
            const qsizetype column = line.indexOf(search.found);
            EXPECT_EQ(Hits(search.options, bytes),
                (std::vector<CFileHit> { { int(lineIndex + 1), int(column), int(lineIndex + 1),
                    int(column + search.found.size()), line } }));
        }
    }
}

// The engine that reads ASCII text and the one that reads the rest must
// agree on every character: the separators U+001C-U+001F, the vertical tab
// and named classes. A file gives the hits the editor finds, whether its
// lines end in LF or CR LF and whether it also holds a character beyond ASCII.
TEST(CFileTextMatcher, AsciiAndUnicodeTextGiveTheSameHits)
{
    // The first literal is split after \x1F because c and d are hex digits and would otherwise be
    // read as part of the escape.
    const std::string lines[] = { "ab\x1F"
                                  "cd",
        "x\x0By", "a+b<c $d", "\tq\fr", "p\x1C q", "k", "e" };
    std::string lf;
    std::string crLf;
    for (const std::string& line : lines) {
        lf += line + "\n";
        crLf += line + "\r\n";
    }
    // The é line comes last, so it takes the file out of pure ASCII without shifting the line
    // numbers of the others.
    const std::string files[] = { lf, crLf, lf + "\xC3\xA9\n", crLf + "\xC3\xA9\r\n" };
    const QString patterns[] = { u"\\S+"_s, u"\\s"_s, u"b\\s*c"_s, u"[[:punct:]]"_s, u"[[:print:]]+"_s,
        u"\\p{Punct}+"_s, u"\\h"_s, u"\\H+"_s, u"x\\vy"_s, u"[^\\S]"_s, u"\\S\\s+\\S"_s, u"[[:space:]]"_s,
        u"q.r"_s, u"d\\s+\\w"_s, u"c\\W"_s };
    for (const QString& pattern : patterns) {
        for (const std::string& bytes : files) {
            SCOPED_TRACE(
                pattern.toStdString() + " in " + QByteArray::fromStdString(bytes).toHex().toStdString());
            std::vector<CFileHit> expected = EditorHits(pattern, bytes);
            // Hits that start on the é line are removed from both lists, which leaves the lines
            // that all four files share.
            std::erase_if(expected, [](const CFileHit& hit) { return hit.lineText == u"\u00e9"_s; });
            std::vector<CFileHit> hits = Hits({ pattern, true, false, true }, bytes);
            std::erase_if(hits, [](const CFileHit& hit) { return hit.lineText == u"\u00e9"_s; });
            EXPECT_EQ(hits, expected);
        }
    }
}

TEST(CFileTextMatcher, RefusedExpressionAndBinaryFiles)
{
    EXPECT_TRUE(std::holds_alternative<QString>(CFileTextMatcher::Create({ u"a("_s, true, false, true })));
    // The length is given because a view made from the literal alone would end at the zero byte
    // and hold just "ab".
    EXPECT_TRUE(CFileTextMatcher::IsBinary(std::string_view("ab\0c", 4)));
    EXPECT_FALSE(CFileTextMatcher::IsBinary("abc\r\n"));
}

// Lines the expression engine must try (here not ASCII) make it give up with a
// reason; in ASCII text the automaton in front of it rules the lines out at once.
TEST(CFileTextMatcher, CatastrophicExpressionGivesUp)
{
    const std::atomic<bool> stop { false };
    const CFileTextMatcher matcher = MakeMatcher({ u"(x+x+)+[yz]"_s, true, false, true });
    // The nested repeats can share out 5,000 x's in a vast number of ways, and with no y or z
    // behind them each one fails. The expected outcome is an error text and no hits.
    const CFileSearchResult result = matcher.Search("start\n" + std::string(5000, 'x') + "\xc3\xa9\n", stop);
    EXPECT_TRUE(result.hits.empty());
    EXPECT_FALSE(result.error.isEmpty());
    const CFileSearchResult ascii = matcher.Search("start\n" + std::string(5000, 'x') + "\nxxy\n", stop);
    EXPECT_TRUE(ascii.error.isEmpty()) << ascii.error.toStdString();
    ASSERT_EQ(ascii.hits.size(), 1U);
    EXPECT_EQ(ascii.hits[0].line, 3);
}

TEST(CFindInFilesSearch, WalkSurvivesLinkLoopsAndKeepsItsOrder)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    WriteFile(root + u"/b/two.txt"_s, "needle\n");
    WriteFile(root + u"/a/one.txt"_s, "x\nneedle\n");
    // The length 7 takes in the zero byte after the six letters. It makes the file binary, so
    // skip.bin is collected, as its mask asks, but gives no hit.
    WriteFile(root + u"/a/skip.bin"_s, QByteArray("needle\0", 7));
    WriteFile(root + u"/c.txt"_s, "needle");
    // Expected to be missing from the list although the name fits the masks and the text would
    // match.
    WriteFile(root + u"/.hidden/h.txt"_s, "needle");
    // Points back at the root, so a walk that kept following it would list the same files again
    // under ever longer paths. The link d.txt leads to a file and is searched under its own name,
    // which gives the fourth hit.
    ASSERT_TRUE(QFile::link(root, root + u"/a/loop"_s));
    ASSERT_TRUE(QFile::link(root + u"/b/two.txt"_s, root + u"/d.txt"_s));
    std::atomic<bool> stop { false };
    const CFindInFilesPlace place { root, { u"*.txt"_s, u"*.TXT"_s, u"*.bin"_s }, true, true, {} };
    const std::vector<QString> files = CollectSearchFiles(place, stop);
    const std::vector<QString> expected { root + u"/a/one.txt"_s, root + u"/a/skip.bin"_s,
        root + u"/b/two.txt"_s, root + u"/c.txt"_s, root + u"/d.txt"_s };
    EXPECT_EQ(files, expected);

    const CFileTextMatcher matcher = MakeMatcher({ u"needle"_s, true, false, false });
    CFindInFilesSearch search(matcher, stop);
    // The same order from a list and from a walk searched as it goes, with any number of threads.
    for (const bool walking : { false, true }) {
        for (const int threads : { 1, 4 }) {
            QStringList seen;
            // Appends to seen without a lock, so this relies on Run calling the sink from one
            // thread at a time and in file order, even when four threads search.
            const auto sink = [&](const QString& path, const std::vector<CFileHit>& hits) {
                for (const CFileHit& hit : hits)
                    seen << path.mid(root.size()) + u':' + QString::number(hit.line);
            };
            const CFindInFilesSummary summary
                = walking ? search.Run(place, sink, threads) : search.Run(files, sink, threads);
            EXPECT_EQ(
                seen, (QStringList { u"/a/one.txt:2"_s, u"/b/two.txt:1"_s, u"/c.txt:1"_s, u"/d.txt:1"_s }))
                << walking << threads;
            EXPECT_EQ(summary.hitCount, 4);
        }
    }
    // The search refers to this flag and does not keep the value from its construction, so setting
    // it now makes the next Run end before any hits reach the sink.
    stop = true;
    int calls = 0;
    search.Run(files, [&](const QString&, const std::vector<CFileHit>&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

// The hit lines of real headers agree with grep's, plain, without case and
// as an expression.
TEST(CFindInFilesSearch, AgreesWithGrepOnSystemHeaders)
{
    // The headers come from the machine the test runs on, so no fixed hits can be written down;
    // grep supplies the expected ones.
    const QString folder = u"/usr/include/linux"_s;
    ASSERT_TRUE(QDir(folder).exists());
    struct Case {
        CFindInFilesOptions options;
        QStringList grepArguments;
    };
    // Plain texts go to grep with -F and expressions with -P, whose Perl syntax gives \s, \b and
    // {3} the same meaning; -i goes with the rows that ignore case. grep matches within single
    // lines, while \s+ here can run over a line break, so a new expression should not depend on
    // matches across lines.
    const Case cases[] = {
        { { u"struct"_s, true, false, false }, { u"-F"_s, u"struct"_s } },
        { { u"Define"_s, false, false, false }, { u"-F"_s, u"-i"_s, u"Define"_s } },
        { { u"#define\\s+[A-Z_]+\\s+0x[0-9a-f]+"_s, true, false, true },
            { u"-P"_s, u"#define\\s+[A-Z_]+\\s+0x[0-9a-f]+"_s } },
        { { u"^[ \\t]*(unsigned|signed)[ \\t]+(int|char)\\b"_s, true, false, true },
            { u"-P"_s, u"^[ \\t]*(unsigned|signed)[ \\t]+(int|char)\\b"_s } },
        { { u"ioctl"_s, false, false, true }, { u"-P"_s, u"-i"_s, u"ioctl"_s } },
        { { u"[A-Z]{3}[0-9]{2}"_s, true, false, true }, { u"-P"_s, u"[A-Z]{3}[0-9]{2}"_s } },
        { { u"#define\\s+[A-Z_]+_MAX\\b"_s, true, false, true },
            { u"-P"_s, u"#define\\s+[A-Z_]+_MAX\\b"_s } },
        { { u"\\b[a-z]{2}[0-9]{2}\\b"_s, false, false, true },
            { u"-P"_s, u"-i"_s, u"\\b[a-z]{2}[0-9]{2}\\b"_s } },
    };
    for (const Case& c : cases) {
        const std::set<QString> ours = SearchTree(c.options, folder);
        // Two empty sets would agree as well, so a row that finds nothing would prove nothing.
        EXPECT_FALSE(ours.empty()) << c.options.findText.toStdString();
        const std::set<QString> theirs = Grep(c.grepArguments, folder);
        // Both directions are checked, to tell a hit too many from a missed one, and the joined
        // differences put the paths and line numbers into the failure message.
        EXPECT_EQ(OnlyIn(ours, theirs).join(u' '), QString()) << c.options.findText.toStdString();
        EXPECT_EQ(OnlyIn(theirs, ours).join(u' '), QString()) << c.options.findText.toStdString();
    }
}
