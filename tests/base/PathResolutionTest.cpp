/*
 * Checks the path helpers: making paths relative, resolving them against a base or the program's
 * folders, mapping network paths, splitting into components and a few system queries. Relative
 * paths are compared with the answers of Python's own path modules, which serve as an independent
 * reference for Windows and Linux rules; the other tests use fixed tables. Many helpers return a
 * success flag or file attributes and write the path through a reference, so the tests check both,
 * including what the path holds after a failure.
 */
#include "base/PathResolution.h"

#include "HelperTestFolders.h"
#include "ToolOracle.h"
#include "base/HelperPreferences.h"
#include "base/NamedFolders.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Cases of "base|target" in, Python's relative path (or the target itself on
// another drive, empty for equal paths) out.
QStringList PythonRelativePaths(const QString& module, const QStringList& cases)
{
    // The script maps the two special outcomes to forms a list of strings can carry: "." for equal
    // paths becomes an empty string, and the ValueError raised for different drives becomes '='
    // plus the target.
    const auto answers = RunPythonCases(u"import "_s + module
            + u"\n"
              "answers = []\n"
              "for c in cases:\n"
              "    base, target = c.split('|')\n"
              "    try:\n"
              "        r = "_s
            + module
            + u".relpath(target, base)\n"
              "        answers.append('' if r == '.' else r)\n"
              "    except ValueError:\n"
              "        answers.append('=' + target)"_s,
        cases);
    // When Python can't answer, this records a failure and an empty list goes back. The size
    // assertions in the callers then stop before any index is used.
    EXPECT_TRUE(answers.has_value());
    return answers.value_or(QStringList());
}

// Takes "base|target", the same form the Python side splits, so one case list feeds both. The flag
// tells whether MakeRelativePath succeeded.
QString OurRelativePath(const QString& testCase, bool& converted)
{
    const QStringList sides = testCase.split(u'|');
    QString result;
    converted = MakeRelativePath(sides[0], sides[1], result);
    return result;
}

} // namespace

TEST(PathResolution, RelativePathsOfWindowsFormsAgreeWithNtpath)
{
    const QStringList cases = {
        u"C:\\a\\b|C:\\a\\c\\f.txt"_s,
        u"C:\\a\\b\\|C:\\a\\b\\c\\d.txt"_s,
        u"C:\\a\\b\\c|C:\\a\\x.txt"_s,
        u"C:\\A\\B|c:\\a\\b\\f.txt"_s, // drive paths compare without regard to case
        u"C:/a/b|C:\\a\\c"_s,
        u"C:\\a|D:\\b\\f.txt"_s, // another drive: the target itself
        u"C:\\a\\b|C:\\a\\b"_s,
    };
    const QStringList expected = PythonRelativePaths(u"ntpath"_s, cases);
    ASSERT_EQ(expected.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        bool converted = false;
        QString ours = OurRelativePath(cases[i], converted);
        // A target on another drive counts as converted although it stays absolute, and it comes
        // without the extra leading separator.
        if (expected[i].startsWith(u'=')) {
            EXPECT_TRUE(converted);
            EXPECT_EQ(ours, expected[i].mid(1));
            continue;
        }
        // Equal paths are the one outcome here that reports false, with an empty result.
        EXPECT_EQ(converted, !expected[i].isEmpty()) << cases[i].toStdString();
        // Our results use '/' with one in front. For "C:\\a\\b|C:\\a\\c\\f.txt" we return
        // "/../c/f.txt"; dropping the first character and turning the separators gives Python's
        // "..\\c\\f.txt".
        if (!ours.isEmpty()) {
            EXPECT_EQ(ours.front(), u'/'); // callers remove the leading separator
            ours = ours.mid(1).replace(u'/', u'\\');
        }
        EXPECT_EQ(ours, expected[i]) << cases[i].toStdString();
    }
}

TEST(PathResolution, RelativePathsOfLinuxFormsAgreeWithPosixpath)
{
    const QStringList cases = {
        u"/a/b|/a/c/f.txt"_s,
        u"/srv/www/site/|/srv/www/site/img/x.png"_s,
        u"/srv/www/site|/srv/lib/y.js"_s,
        u"/home/u/B|/home/u/b/f"_s, // Linux components compare exactly
        u"/x/y|/z"_s,
    };
    const QStringList expected = PythonRelativePaths(u"posixpath"_s, cases);
    ASSERT_EQ(expected.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        bool converted = false;
        const QString ours = OurRelativePath(cases[i], converted);
        // No case has equal paths or separate roots, so each must convert, and mid(1) below can
        // drop the leading separator without a check.
        EXPECT_TRUE(converted);
        EXPECT_EQ(ours.mid(1), expected[i]) << cases[i].toStdString();
    }
    // A relative path against an absolute one has another root; empty paths give nothing.
    QString result;
    EXPECT_TRUE(MakeRelativePath(u"/a/b"_s, u"c/d"_s, result));
    EXPECT_EQ(result, u"c/d"_s);
    // `result` still holds "c/d" from the call above, so the check that follows also proves that a
    // failing call clears it.
    EXPECT_FALSE(MakeRelativePath(QString(), u"/a"_s, result));
    EXPECT_TRUE(result.isEmpty());
}

TEST(PathResolution, ResolvesRelativePathsAndKeepsUrls)
{
    // The base counts as a folder with or without a trailing separator: "..\\..\\x.js" from
    // "/srv/www/site/" climbs over site and www to "/srv/x.js". Climbing past the root stops
    // there, as "/a" with four ".." gives "/x". URLs, drive paths and network paths pass through
    // with their separators unchanged, and "FTP:x" shows that a scheme needs neither lower case
    // nor slashes.
    const struct {
        QString path;
        QString base;
        QString expected;
    } cases[] = {
        { u"..\\..\\x.js"_s, u"/srv/www/site/"_s, u"/srv/x.js"_s },
        { u"../img/a.png"_s, u"/srv/www/site"_s, u"/srv/www/img/a.png"_s },
        { u"\\sub\\b.htm"_s, u"/srv/www"_s, u"/srv/www/sub/b.htm"_s }, // one '\' is relative
        { u"/etc/hosts"_s, u"/srv/www"_s, u"/etc/hosts"_s }, // '/' is absolute here
        { u"http://host/a.js"_s, u"/srv"_s, u"http://host/a.js"_s },
        { u"FTP:x"_s, u"/srv"_s, u"FTP:x"_s },
        { u"file:///tmp/x"_s, u"/srv"_s, u"file:///tmp/x"_s },
        { u"C:\\x\\y"_s, u"/srv"_s, u"C:\\x\\y"_s },
        { u"\\\\server\\share\\z"_s, u"/srv"_s, u"\\\\server\\share\\z"_s },
        { u"..\\..\\..\\..\\x"_s, u"/a"_s, u"/x"_s },
    };
    for (const auto& testCase : cases) {
        QString result;
        EXPECT_TRUE(ResolvePathOrUrl(testCase.path, result, testCase.base));
        EXPECT_EQ(result, testCase.expected) << testCase.path.toStdString();
    }
    QString result;
    // With no folder to climb from, the ".." is dropped and "x" is left.
    EXPECT_TRUE(ResolvePathOrUrl(u"..\\x"_s, result, QString())); // an empty base stays relative
    EXPECT_EQ(result, u"x"_s);
    EXPECT_TRUE(ResolvePathOrUrl(u"..\\..\\x"_s, result, u"/"_s));
    EXPECT_EQ(result, u"/x"_s);
    // Here dropping ".." leaves nothing at all, which is reported as failure.
    EXPECT_FALSE(ResolvePathOrUrl(u".."_s, result, QString()));
}

TEST(PathResolution, ScriptAndApplicationPaths)
{
    // These tests have no fixture, so the folder layout is made here and its folders are in use
    // until the test ends.
    CTestFolderLayout folders;
    const QString tools = folders.Layout().tools;
    ASSERT_TRUE(testsupport::WriteFile(tools + u"/Menus/Build.script"_s, {}));

    // The name is looked up below the tools folder and gets ".script" added. It is found as
    // spelled, so the caller's '\\' stays in the result.
    QString path = u"Menus\\Build"_s;
    EXPECT_EQ(ResolveScriptPath(path), FileAttributeNormal);
    EXPECT_EQ(path, tools + u"/Menus\\Build.script"_s);
    // The result mixes '/' and '\\', so it goes through AliasExpandedPath before QFile sees it.
    EXPECT_TRUE(QFile::exists(AliasExpandedPath(path)));

    // Stored scripts spell the program's folders several ways.
    path = u"menus\\BUILD"_s;
    EXPECT_EQ(ResolveScriptPath(path), FileAttributeNormal);
    // Found only by ignoring case, so the path is rewritten to the spelling on disk, with '/'
    // throughout. Where nothing is found, as with Missing below, the typed spelling is kept behind
    // the tools folder.
    EXPECT_EQ(path, tools + u"/Menus/Build.script"_s);
    path = u"menus\\Missing"_s;
    EXPECT_EQ(ResolveScriptPath(path), InvalidFileAttributes);
    EXPECT_EQ(path, tools + u"/menus\\Missing.script"_s);

    DefineFolderAlias(u"Tools"_s, tools, false);
    path = u"@Tools\\Menus\\Build.script"_s;
    EXPECT_EQ(ResolveScriptPath(path), FileAttributeNormal);
    EXPECT_EQ(path, tools + u"/Menus/Build.script"_s);
    // No TearDown does this here, and the alias would point to a folder that goes away with
    // `folders`.
    ClearFolderAliases();

    // A URL answers 0 instead of the failure value, as there is no local file to ask about. The
    // drive path fails although Menus/Build exists below tools: an absolute path is not searched
    // for there.
    const struct {
        QString path;
        FileAttributes expected;
    } cases[] = {
        { u"-Menus\\Build"_s, InvalidFileAttributes },
        { QString(), InvalidFileAttributes },
        { u"http://host/x.script"_s, 0 },
        { u"Menus\\Missing"_s, InvalidFileAttributes },
        { u"C:\\Menus\\Build"_s, InvalidFileAttributes },
    };
    for (const auto& testCase : cases) {
        QString resolved = testCase.path;
        EXPECT_EQ(ResolveScriptPath(resolved), testCase.expected) << testCase.path.toStdString();
    }

    // Relative names are resolved below the program folder, again correcting the case to that on
    // disk. Unlike ResolveScriptPath, a miss leaves the caller's path exactly as it was.
    path = u"Ide/Data"_s;
    EXPECT_EQ(ResolveApplicationPath(path), FileAttributeDirectory);
    EXPECT_EQ(path, folders.Layout().programFolder + u"/Ide/Data"_s);
    path = u"ide/DATA"_s;
    EXPECT_EQ(ResolveApplicationPath(path), FileAttributeDirectory);
    EXPECT_EQ(path, folders.Layout().programFolder + u"/Ide/Data"_s);
    path = u"Ide/Missing"_s;
    EXPECT_EQ(ResolveApplicationPath(path), InvalidFileAttributes);
    EXPECT_EQ(path, u"Ide/Missing"_s);
    // An absolute path to an existing folder is accepted too.
    path = folders.Layout().tools;
    EXPECT_EQ(ResolveApplicationPath(path), FileAttributeDirectory);
}

TEST(PathResolution, NetworkPathsStayAsTheyAre)
{
    QString result;
    // With mapping off, keeping the network path counts as success. With it on, the same unchanged
    // path is returned together with false, because no local path was found for it. The output is
    // filled in either case.
    SetMapUncPaths(false);
    EXPECT_TRUE(UncPathToLocalPath(u"\\\\host\\share\\a"_s, result));
    EXPECT_EQ(result, u"\\\\host\\share\\a"_s);
    SetMapUncPaths(true);
    EXPECT_FALSE(UncPathToLocalPath(u"\\\\host\\share\\a"_s, result));
    EXPECT_EQ(result, u"\\\\host\\share\\a"_s);
    EXPECT_FALSE(UncPathToLocalPath(u"/local/a"_s, result));
    EXPECT_EQ(result, u"/local/a"_s);
}

TEST(PathResolution, NextPathComponent)
{
    // The leading separator yields no empty component, but the doubled one yields an empty entry
    // between "bc" and "d". The loop relies on each call returning a position further on.
    const QString text = u"\\a/bc\\\\d"_s;
    QStringList components;
    QString component;
    qsizetype position = 0;
    while (position < text.size()) {
        position = NextPathComponent(component, text, position);
        components.append(component);
    }
    EXPECT_EQ(components, QStringList({ u"a"_s, u"bc"_s, QString(), u"d"_s }));
    // At the end the position stays put and the component, which still held "d", is emptied.
    EXPECT_EQ(NextPathComponent(component, text, text.size()), text.size());
    EXPECT_TRUE(component.isEmpty());
}

TEST(PathResolution, SystemQueries)
{
    // Long enough to show that the value isn't cut to a short buffer.
    const QString longValue(1000, u'v');
    qputenv("TAVELIN_HELPERS_TEST", longValue.toUtf8());
    qputenv("TAVELIN_HELPERS_EMPTY", QByteArray());
    QString value = u"kept"_s;
    EXPECT_TRUE(GetEnvironmentText(value, u"TAVELIN_HELPERS_TEST"_s));
    EXPECT_EQ(value, longValue);
    // A variable that is set but empty is treated like one that isn't set.
    EXPECT_FALSE(GetEnvironmentText(value, u"TAVELIN_HELPERS_EMPTY"_s));
    EXPECT_FALSE(GetEnvironmentText(value, u"TAVELIN_HELPERS_NOT_SET"_s));
    EXPECT_FALSE(GetEnvironmentText(value, QString()));

    const struct {
        int codePage;
        QString name;
    } pages[] = { { 1252, u"1252 - Latin 1 (US, Western Europe)"_s }, { 932, u"932 - Japan"_s },
        { 1257, u"1257 - Baltic"_s }, { 437, u"437"_s }, { 65001, u"65001"_s } };
    // Pages without a known description, such as 437, are named by their number alone.
    for (const auto& page : pages) {
        QString name;
        GetCodePageName(page.codePage, name);
        EXPECT_EQ(name, page.name);
    }

    // Each part is added after multiplying the total so far by 1000: "1.2.3" goes 1, 1002,
    // 1002003. An empty part counts as 0, and text after the digits of a part is ignored. Parts
    // are not limited to 999, so "1.1000" gives 1000 + 1000 = 2000, the same as "2.0"; comparing
    // versions this way holds only for parts below 1000. Four parts need more than 32 bits.
    const struct {
        QString text;
        quint64 number;
    } numbers[] = { { u"1.2.3"_s, 1002003u }, { u"192.168.1.20"_s, 192168001020u }, { u"7"_s, 7u },
        { QString(), 0u }, { u"1..2"_s, 1000002u }, { u" 12abc.3"_s, 12003u }, { u"1.1000"_s, 2000u } };
    for (const auto& entry : numbers)
        EXPECT_EQ(DottedToNumber(entry.text), entry.number) << entry.text.toStdString();
}
