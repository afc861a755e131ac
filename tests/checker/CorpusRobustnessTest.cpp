/*
 * Feeds the checker large amounts of input it was not written for and requires each run to reach
 * its closing line. Whole pages go through CheckPage, which sets up a fresh capture for each call,
 * while the two script parsers are also called directly on one shared page model. The inputs are
 * stored corpora, pages built in a temporary folder and the HTML files found on the machine. Apart
 * from the built pages, where one expected message is looked for, the findings themselves are not
 * compared.
 */
#include "CheckerTestSupport.h"
#include "checker/ScriptBlocks.h"
#include "checker/ScriptParsers.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString EndLine = u"## End Syntax Check\n"_s;

struct CorpusEntry {
    QString name;
    QString text;
};

// Content that is not a JSON array gives an empty list instead of an error, so callers check the
// size before they loop; otherwise a test could pass with nothing checked.
std::vector<CorpusEntry> ReadCorpus(const QString& file)
{
    std::vector<CorpusEntry> entries;
    const QJsonArray items = QJsonDocument::fromJson(
        testsupport::ReadFile(testsupport::FixturePath(u"checker/corpus/"_s + file)))
                                 .array();
    for (const QJsonValue& item : items)
        entries.push_back({ item[u"name"].toString(), item[u"text"].toString() });
    return entries;
}

QString ScriptPage(const QString& language, const QString& body)
{
    // The body is used twice, as a script block and as an event handler. Double quotes become
    // single ones in the handler so they don't end the attribute: f("a") turns into f('a').
    // Passing the three values in one arg call keeps a "%1" inside a program from being replaced.
    return u"<HTML><BODY>\n<SCRIPT LANGUAGE=\"%1\">\n%2\n</SCRIPT>\n<A onClick=\"%3\">x</A>\n</BODY></HTML>\n"_s
        .arg(language, body, QString(body).replace(u'"', u'\''));
}

} // namespace

// Inputs from public corpora, meant for real HTML and JavaScript, are far
// from the checker's dialects: every one is checked to its end.
TEST(CheckSyntaxRobustness, PublicCorporaAreCheckedToTheEnd)
{
    const std::vector<CorpusEntry> pages = ReadCorpus(u"html5lib-tokenizer-inputs.json"_s);
    ASSERT_GT(pages.size(), 1000u);
    for (const CorpusEntry& page : pages)
        EXPECT_TRUE(CheckPage(page.text).endsWith(EndLine)) << page.name.toStdString();

    const std::vector<CorpusEntry> programs = ReadCorpus(u"test262-parser.json"_s);
    ASSERT_GT(programs.size(), 3000u);
    PageModelFixture fixture;
    // All programs share the one page model, so each is parsed on top of whatever the earlier ones
    // left in it. Only the upper bound of the result is checked, and the output is dropped after
    // each program so it doesn't pile up.
    for (const CorpusEntry& program : programs) {
        const std::u16string text = DocumentText(program.text).toStdU16String();
        EXPECT_LE(ParseJavaScript(text.c_str(), 1, fixture.Page()), 1);
        EXPECT_LE(ParseVBScript(text.c_str(), 1, fixture.Page()), 1);
        fixture.ClearOutput();
    }
    // Full checks run on every seventh program, in both languages: 3001 programs would give 429
    // samples and 858 pages.
    for (std::size_t i = 0; i < programs.size(); i += 7) {
        for (const QString& language : { u"JavaScript"_s, u"VBScript"_s })
            EXPECT_TRUE(CheckPage(ScriptPage(language, programs[i].text)).endsWith(EndLine))
                << programs[i].name.toStdString();
    }
}

// Pages from the wild: each gives its findings or a clear line and ends.
TEST(CheckSyntaxRobustness, HostilePagesEndWithFindingsOrAClearLine)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(u"pipe.js"_s);
    // A plain open for reading blocks on a pipe that has no writer, so a check that tried it would
    // hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = folder.filePath(u"huge.js"_s);
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest size that must be refused; resizing sets it
        // without writing the content.
        ASSERT_TRUE(file.resize(MaxScriptSourceSize + 1));
    }
    const QString small = folder.filePath(u"small.js"_s);
    testsupport::WriteFile(small, "var fromFile = 1\nnotThere()\n");

    QString nested;
    for (int i = 0; i < 10000; ++i)
        nested += u"<DIV>"_s;
    QString longScript = u"<SCRIPT>\n"_s;
    // Both markers take the same number, so the eighth line reads "v7 = document.title + 7".
    for (int i = 0; i < 100000; ++i)
        longScript += u"v%1 = document.title + %1\n"_s.arg(i);
    longScript += u"</SCRIPT>\n"_s;

    const QString srcTag = u"<SCRIPT LANGUAGE=\"JavaScript\" SRC=\"%1\"></SCRIPT>\n"_s;
    const struct {
        const char* name;
        QString page;
        QString expected; // a line the check must write
    } cases[] = {
        { "SRC names a device", srcTag.arg(u"/dev/zero"_s),
            u"Cannot open source file: /dev/zero (not a regular file)"_s },
        { "SRC names a pipe", srcTag.arg(fifo),
            u"Cannot open source file: %1 (not a regular file)"_s.arg(fifo) },
        { "SRC names a folder", srcTag.arg(folder.path()), u"(not a regular file)"_s },
        { "SRC names a huge file", srcTag.arg(huge), u"(larger than 8388608 bytes)"_s },
        { "SRC names an address", srcTag.arg(u"http://127.0.0.1:9/x.js"_s),
            u"Cannot open source file: http"_s },
        { "SRC names a missing file", srcTag.arg(u"nowhere/x.js"_s),
            u"Cannot open source file: nowhere/x.js"_s },
        { "SRC names a script", srcTag.arg(small), u"Line 2: Cannot find the method \"notThere\""_s },
        { "a NUL in the text", u"<B>a\0b</B>\n<I>"_s, u"NUL character found"_s },
        { "lone surrogates", u"<B>\xD800\xDFFF\xDC00</U>"_s, u"Unmatched '</U>' tag found"_s },
        { "ten thousand nested elements", nested, u"End tag not found for div"_s },
        { "a script of a hundred thousand lines", longScript, u"Finished evaluating immediate statements"_s },
        { "nesting deeper than the parse stack", u"<SCRIPT>x = "_s + QString(2000, u'(') + u"</SCRIPT>"_s,
            u"Expression too complex"_s },
        { "everything left open",
            u"<HTML><HEAD><TITLE><BODY><TABLE><TR><TD><FORM><SELECT><OPTION>"
            u"<SCRIPT>\"<!-- /*"_s,
            u"End tag not found for"_s },
    };
    for (const auto& c : cases) {
        // The page itself is passed as text; no page.html is ever written to the folder.
        const QString output = CheckPage(c.page, folder.filePath(u"page.html"_s));
        EXPECT_TRUE(output.endsWith(EndLine)) << c.name;
        EXPECT_TRUE(output.contains(c.expected)) << c.name << "\n" << output.left(2000).toStdString();
    }
}

// Real pages of the machine's documentation, as many as there are up to a limit.
TEST(CheckSyntaxRobustness, RealPagesOfTheSystemDocumentationAreCheckedToTheEnd)
{
    int checked = 0;
    // Linked folders are not entered, as the iterator isn't told to follow them. Where the folder
    // is missing or holds no pages, the loop doesn't run and the test passes.
    QDirIterator pages(
        u"/usr/share/doc"_s, { u"*.html"_s, u"*.htm"_s }, QDir::Files, QDirIterator::Subdirectories);
    while (pages.hasNext() && checked < 300) {
        const QString path = pages.next();
        const QByteArray bytes = testsupport::ReadFile(path);
        // Bytes that aren't valid UTF-8 decode to replacement characters, so pages in other
        // encodings are checked too.
        EXPECT_TRUE(CheckPage(QString::fromUtf8(bytes), path).endsWith(EndLine)) << path.toStdString();
        ++checked;
    }
    // The number depends on the machine, so it is recorded in the test report rather than
    // asserted.
    RecordProperty("pages", checked);
}
