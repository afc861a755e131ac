// Match positions of the store search checked against standard tools run on
// the same real text files: `grep -b -o` for matches inside lines and `perl`
// for patterns that span lines.

#include "SearchTestSupport.h"
#include "support/TestSupport.h"
#include "text/RegexSearch.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Offsets = std::vector<std::pair<qsizetype, qsizetype>>;

QStringList SampleFiles()
{
    QStringList files { testsupport::FixturePath(u"text/search-sample.txt"_s) };
    // A longer real text where the system has it.
    if (QFile::exists(u"/usr/share/common-licenses/GPL-3"_s))
        files << u"/usr/share/common-licenses/GPL-3"_s;
    return files;
}

QByteArray Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return {};
    return process.readAllStandardOutput();
}

// Every match of the store search, as offsets into the joined lines.
Offsets StoreMatches(
    const QString& pattern, const QStringList& lines, RegexCase matchCase = RegexCase::Sensitive)
{
    CTestSearchSite site(lines);
    auto search = CreateRegexSearch(pattern, matchCase, WholeWord::No);
    Offsets found;
    if (!search)
        return found;
    CTextPos from { 0, 0 };
    while (const CSearchResult result = search->FindNextInLinesToEnd(site, from)) {
        found.emplace_back(JoinedOffset(lines, result.range.start), JoinedOffset(lines, result.range.end));
        from = result.range.end;
    }
    return found;
}

// grep prints "byte offset:match" for each match; offsets become UTF-16
// offsets into the file's text.
Offsets GrepMatches(const QString& pattern, const QString& path, RegexCase matchCase = RegexCase::Sensitive)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    Offsets found;
    QStringList arguments { u"-b"_s, u"-o"_s, u"-E"_s, pattern, path };
    if (matchCase == RegexCase::Insensitive)
        arguments.prepend(u"-i"_s);
    for (const QByteArray& line : Run(u"grep"_s, arguments).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const qsizetype byteOffset = line.left(colon).toLongLong();
        const qsizetype start = QString::fromUtf8(bytes.left(byteOffset)).size();
        found.emplace_back(start, start + QString::fromUtf8(line.mid(colon + 1)).size());
    }
    return found;
}

// perl reads the whole file as characters and prints each match's code-point
// offsets; they become UTF-16 offsets.
Offsets PerlMatches(const QString& pattern, const QString& path, const QString& text)
{
    const QString script = u"while (/"_s + pattern + u"/g) { print \"$-[0] $+[0]\\n\" }"_s;
    const QList<uint> codePoints = text.toUcs4();
    std::vector<qsizetype> units(size_t(codePoints.size()) + 1, 0);
    for (qsizetype i = 0; i < codePoints.size(); ++i)
        units[size_t(i) + 1] = units[size_t(i)] + (codePoints[i] > 0xFFFF ? 2 : 1);
    Offsets found;
    for (const QByteArray& line :
        Run(u"perl"_s, { u"-CSD"_s, u"-0777"_s, u"-ne"_s, script, path }).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2)
            found.emplace_back(units[size_t(fields[0].toLongLong())], units[size_t(fields[1].toLongLong())]);
    }
    return found;
}

} // namespace

TEST(CRegexSearch, MatchesInLinesEqualGrep)
{
    const QString patterns[] = { u"[A-Z][a-z]+"_s, u"[0-9]+"_s, u"foo_[a-z]+"_s, u"ch[a-z]*"_s,
        u"\\bthe\\b"_s, u"[a-z]+@[a-z]+\\.[a-z]+"_s, u"caf\u00E9"_s,
        u"[\u03B1\u03B2\u03B3\u03B4]+|\u03BB\u03C4"_s, u"\U0001F680"_s, u"(ab|cd)[a-z]{2,4}"_s };
    for (const QString& path : SampleFiles()) {
        const QStringList lines = ReadLines(path);
        ASSERT_FALSE(lines.isEmpty()) << path.toStdString();
        for (const QString& pattern : patterns) {
            SCOPED_TRACE((path + u": "_s + pattern).toStdString());
            const Offsets expected = GrepMatches(pattern, path);
            EXPECT_EQ(StoreMatches(pattern, lines), expected);
        }
    }
    // Ignoring case, on ASCII patterns.
    for (const QString& path : SampleFiles()) {
        const QStringList lines = ReadLines(path);
        for (const QString& pattern : { u"the"_s, u"You[a-z]*"_s, u"[a-z]+ions?"_s, u"EMOJI"_s }) {
            SCOPED_TRACE((path + u": "_s + pattern + u" ignoring case"_s).toStdString());
            EXPECT_EQ(StoreMatches(pattern, lines, RegexCase::Insensitive),
                GrepMatches(pattern, path, RegexCase::Insensitive));
        }
    }
    // The sample holds matches of each kind, so the comparison is not vacuous.
    EXPECT_EQ(GrepMatches(u"\U0001F680"_s, SampleFiles().front()).size(), 1u);
}

TEST(CRegexSearch, MatchesAcrossLinesEqualPerl)
{
    const QString patterns[] = { u"end of\\s+line"_s, u"\\w+,\\n\\s*\\w+"_s, u"[a-z]+;\\s*\\n[A-Z]"_s,
        u"\\.\\n\\S+"_s, u"a's;\\n\\s+the"_s, u"\\w+\\s\\w+"_s };
    for (const QString& path : SampleFiles()) {
        const QStringList lines = ReadLines(path);
        const QString text = lines.join(u'\n') + u'\n';
        for (const QString& pattern : patterns) {
            SCOPED_TRACE((path + u": "_s + pattern).toStdString());
            EXPECT_EQ(StoreMatches(pattern, lines), PerlMatches(pattern, path, text));
        }
    }
    EXPECT_FALSE(PerlMatches(
        u"end of\\s+line"_s, SampleFiles().front(), ReadLines(SampleFiles().front()).join(u'\n') + u'\n')
                     .empty());
}
