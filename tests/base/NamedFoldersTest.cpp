/*
 * Exercises the table of named folders, in which "@Name" stands for a folder, from four sides:
 * expanding names, turning real paths back into names, defining and listing names, and file calls
 * that accept them. The table, the enabled switch and the links to the user interface belong to
 * the process, not to an object, so the fixture resets them around each test. Tests run against
 * real folders made by the fixture, because a definition whose folder is missing is refused. The
 * last test hammers the same table from several threads while it is being redefined.
 */
#include "base/NamedFolders.h"

#include "HelperTestFolders.h"
#include "base/AliasFileCalls.h"
#include "base/BaseLinks.h"
#include "base/HelperPreferences.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class NamedFoldersFixture : public ::testing::Test {
protected:
    // Order matters: the aliases are emptied and the feature is switched on first, since a test
    // may have left it off. The product folder has to exist on disk before a test defines an alias
    // for it.
    void SetUp() override
    {
        ClearFolderAliases();
        SetNamedDirectoriesEnabled(true);
        m_product = m_folders.Root() + u"/P"_s;
        QDir().mkpath(m_product + u"/Tools/EventHandlers"_s);
    }
    void TearDown() override
    {
        // Definitions would otherwise outlive the temporary folders they point to.
        ClearFolderAliases();
        // An installed link may hold references to locals of the finished test body, as the prompt
        // test's lambda does, so it must not stay callable.
        SetBaseLinks({});
    }

    // Built with the fixture, before SetUp runs, so Root() is usable there.
    CTestFolderLayout m_folders;
    QString m_product;
};

using CNamedFolders = NamedFoldersFixture;

} // namespace

TEST_F(CNamedFolders, ExpandsNamesWithoutRegardToCase)
{
    // The folder is taken from a real path, so a match also swaps '\\' for '/'. Paths that match
    // no name get the same separator change, as the "@Unknown" and "C:" rows show.
    DefineFolderAlias(u"Tools"_s, m_product + u"/Tools"_s, true);
    const struct {
        QString path;
        QString expanded;
    } cases[] = {
        { u"@Tools/EventHandlers/a.script"_s, m_product + u"/Tools/EventHandlers/a.script"_s },
        { u"@Tools\\EventHandlers\\a.script"_s, m_product + u"/Tools/EventHandlers/a.script"_s },
        { u"@tools\\x"_s, m_product + u"/Tools/x"_s },
        { u"  @Tools  "_s, m_product + u"/Tools"_s }, // blanks around are trimmed
        { u"@..\\Tools\\x"_s, m_product + u"/x"_s }, // a relative prefix climbs from the named folder
        { u"@/Tools/x"_s, m_product + u"/Tools/x"_s }, // a separator alone climbs nowhere
        { u"@\\Tools\\x"_s, m_product + u"/Tools/x"_s },
        { u"@ToolsExtra\\x"_s, u"@ToolsExtra/x"_s }, // names match whole components only
        { u"@Unknown\\f.txt"_s, u"@Unknown/f.txt"_s },
        { u"C:\\plain\\path"_s, u"C:/plain/path"_s },
        { QString(), QString() },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(ExpandFolderAlias(testCase.path, false), testCase.expanded) << testCase.path.toStdString();
}

TEST_F(CNamedFolders, DisplayFormUsesTheLongestMatchingFolder)
{
    // P is defined first but must be listed second. The list is ordered by folder length, longest
    // first, which lets a search stop at the first match and still prefer "@Tools/a.txt" to
    // "@P/Tools/a.txt".
    DefineFolderAlias(u"P"_s, m_product, false);
    DefineFolderAlias(u"Tools"_s, m_product + u"/Tools"_s, false);
    QStringList names;
    ListFolderAliases(names);
    EXPECT_EQ(names, QStringList({ u"@Tools"_s, u"@P"_s }));

    EXPECT_EQ(ToFolderAliasPath(m_product + u"/Tools/a.txt"_s), u"@Tools/a.txt"_s);
    EXPECT_EQ(ToFolderAliasPath(m_product + u"/b.txt"_s), u"@P/b.txt"_s);
    EXPECT_EQ(ToFolderAliasPath(m_product + u"\\Tools\\a.txt"_s), u"@Tools/a.txt"_s);
    // "/Px/c.txt" begins with the characters of "/P" but is another folder, so a match has to end
    // at a separator or at the end of the path.
    EXPECT_EQ(ToFolderAliasPath(m_product + u"x/c.txt"_s), m_product + u"x/c.txt"_s);
    // Text that already starts with '@' or '$' comes back untouched.
    EXPECT_EQ(ToFolderAliasPath(u"@Tools/a"_s), u"@Tools/a"_s);
    EXPECT_EQ(ToFolderAliasPath(u"$x/a"_s), u"$x/a"_s);
    // A folder defined with its trailing separator keeps the separator after the name.
    DefineFolderAlias(u"Slashed"_s, m_product + u"/Tools/EventHandlers/"_s, false);
    EXPECT_EQ(ToFolderAliasPath(m_product + u"/Tools/EventHandlers/a.script"_s), u"@Slashed/a.script"_s);
    EXPECT_EQ(ToFolderAliasPath(m_product + u"/Tools/EventHandlers"_s), u"@Slashed"_s);
    // Defining a name with an empty folder removes it.
    DefineFolderAlias(u"Slashed"_s, QString(), false);
    // The root is a folder that consists of its separator alone. The separator must survive the
    // replacement, or the result would read "@Topnowhere/x.txt".
    DefineFolderAlias(u"Top"_s, u"/"_s, false);
    EXPECT_EQ(ToFolderAliasPath(u"/nowhere/x.txt"_s), u"@Top/nowhere/x.txt"_s);
    DefineFolderAlias(u"Top"_s, QString(), false);
    // This path was already displayed as "@P/b.txt" above. With the feature off the plain path
    // must come back, even though an answer for it may be remembered.
    SetNamedDirectoriesEnabled(false);
    EXPECT_EQ(ToFolderAliasPath(m_product + u"/b.txt"_s), m_product + u"/b.txt"_s);
    SetNamedDirectoriesEnabled(true);
    // A new definition clears what the display cache remembered.
    DefineFolderAlias(u"P"_s, QString(), false);
    DefineFolderAlias(u"Product"_s, m_product, false);
    EXPECT_EQ(ToFolderAliasPath(m_product + u"/b.txt"_s), u"@Product/b.txt"_s);
}

TEST_F(CNamedFolders, DefiningReplacesNamesItPrefixesAndRefusesMissingFolders)
{
    // The '@' is optional in a definition: this one is listed as "@Documents", and "Doc" below as
    // "@Doc".
    DefineFolderAlias(u"@Documents"_s, m_folders.Layout().documents, true);
    DefineFolderAlias(u"Doc"_s, m_folders.Layout().documents, true);
    QStringList names;
    ListFolderAliases(names);
    EXPECT_EQ(names, QStringList({ u"@Doc"_s }));
    // The remembered list is separate from the active one: "@Documents" has been displaced by
    // "@Doc", yet stays remembered, in the order of definition.
    EXPECT_EQ(ListRememberedFolderAliases(), QStringList({ u"@Documents"_s, u"@Doc"_s }));

    DefineFolderAlias(u"Gone"_s, m_folders.Root() + u"/does-not-exist"_s, false);
    DefineFolderAlias(u"Var"_s, u"$SomeSetting"_s, false); // '$' folders are taken as they are
    names.clear();
    ListFolderAliases(names);
    EXPECT_FALSE(names.contains(u"@Gone"_s));
    EXPECT_TRUE(names.contains(u"@Var"_s));
}

TEST_F(CNamedFolders, PromptAsksForUndefinedOrMissingFolders)
{
    QStringList messages;
    QString answer = m_folders.Layout().library;
    CBaseLinks links;
    // Captures by reference, so changing `answer` later changes what the installed link replies
    // without installing it again. An empty answer counts as cancelling.
    links.chooseAliasFolder = [&](const QString& message) -> std::optional<QString> {
        messages.append(message);
        return answer;
    };
    SetBaseLinks(links);
    EXPECT_EQ(ExpandFolderAlias(u"@Lib\\a.h"_s, true), m_folders.Layout().library + u"/a.h"_s);
    // value(0) yields an empty string when no prompt was made, so the test reports a mismatch
    // instead of indexing an empty list.
    EXPECT_EQ(messages.value(0), u"The named link @Lib is not valid. Please choose a new directory."_s);
    // The prompt is not permitted here, so the name can expand only because the earlier choice was
    // stored.
    EXPECT_EQ(
        ExpandFolderAlias(u"@Lib\\b.h"_s, false), m_folders.Layout().library + u"/b.h"_s); // now defined

    // Choosing a folder for a name replaces that name only, not the names it prefixes.
    DefineFolderAlias(u"Docs"_s, m_folders.Layout().documents, false);
    answer = m_folders.Layout().tools;
    EXPECT_EQ(ExpandFolderAlias(u"@Doc\\x"_s, true), m_folders.Layout().tools + u"/x"_s);
    EXPECT_EQ(ExpandFolderAlias(u"@Docs\\y"_s, false), m_folders.Layout().documents + u"/y"_s);
    // Takes the prompt for "@Doc" off the list. One message for "@Lib" is left, and the prompt for
    // "@Gone" brings the final count to 2.
    messages.removeLast();

    // A defined folder that has gone: asked again; cancelling removes the name.
    const QString gone = m_folders.Root() + u"/Gone"_s;
    // The folder has to exist at the moment of definition, and is deleted afterwards to make the
    // stored alias stale.
    QDir().mkpath(gone);
    DefineFolderAlias(u"Gone"_s, gone, false);
    QDir(gone).removeRecursively();
    answer.clear();
    // Cancelling yields an empty path, not the unexpanded "@Gone\\x", so a caller can't mistake
    // the alias text for a file name.
    EXPECT_EQ(ExpandFolderAlias(u"@Gone\\x"_s, true), QString());
    QStringList names;
    ListFolderAliases(names);
    EXPECT_FALSE(names.contains(u"@Gone"_s));
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(CNamedFolders, FileCallsExpandAliases)
{
    DefineStandardFolderAliases();
    QStringList names;
    ListFolderAliases(names);
    EXPECT_TRUE(names.contains(u"@IDE Data"_s));
    EXPECT_EQ(names.size(), 6);

    QFile file;
    // An assertion, because the writes below need an open file.
    ASSERT_TRUE(AliasOpenFile(file, u"@IDE Data\\x.ini"_s, QIODevice::WriteOnly));
    file.write("[Section]\n");
    file.close();
    // Looks at the real path without any alias, which proves that the file landed in the data
    // folder and not in one literally named "@IDE Data".
    EXPECT_TRUE(QFile::exists(m_folders.Layout().data + u"/x.ini"_s));
    EXPECT_EQ(AliasGetFileAttributes(u"@IDE Data/x.ini"_s), FileAttributeNormal);
    EXPECT_TRUE(AliasCreateDirectory(u"@Tools\\New"_s));
    EXPECT_TRUE(IsExistingFolder(m_folders.Layout().tools + u"/New"_s));
    // The name is expanded before ".." is collapsed: "@Tools/New/../y" becomes the tools folder
    // plus "/y". The file y does not have to exist.
    EXPECT_EQ(AliasGetFullPathName(u"@Tools\\New\\..\\y"_s), m_folders.Layout().tools + u"/y"_s);
    EXPECT_EQ(AliasGetFileAttributes(u"@Nowhere\\x"_s), InvalidFileAttributes);
}

TEST_F(CNamedFolders, AbbreviatesKeepingRootAndName)
{
    // The first path is 19 characters long, so a limit of 19 leaves it alone. At 18 the form
    // "C:\\a\\...\\file.txt" fits with 17; at 16 it no longer does and the bare name remains.
    // Trailing folders are kept while they fit: with a limit of 21, keeping "dd" gives 20
    // characters. A network path counts "\\\\server\\share\\" as its root.
    const struct {
        QString path;
        int maxLength;
        bool keepName;
        QString expected;
    } cases[] = {
        { u"C:\\a\\b\\c\\d\\file.txt"_s, 18, true, u"C:\\a\\...\\file.txt"_s },
        { u"C:\\a\\b\\c\\d\\file.txt"_s, 16, true, u"file.txt"_s },
        { u"C:\\a\\b\\c\\d\\file.txt"_s, 19, true, u"C:\\a\\b\\c\\d\\file.txt"_s },
        { u"C:\\a\\b\\c\\d\\file.txt"_s, 5, true, u"file.txt"_s },
        { u"C:\\a\\b\\c\\d\\file.txt"_s, 5, false, QString() },
        { u"C:\\a\\bb\\cc\\dd\\file.txt"_s, 21, true, u"C:\\a\\...\\dd\\file.txt"_s },
        { u"/home/user/projects/site/index.html"_s, 27, true, u"/home/.../site/index.html"_s },
        { u"\\\\server\\share\\x\\y\\z.txt"_s, 20, true, u"z.txt"_s },
        { u"\\\\server\\share\\x\\yy\\zz\\z.txt"_s, 25, true, u"\\\\server\\share\\...\\z.txt"_s },
    };
    for (const auto& testCase : cases) {
        QString path = testCase.path;
        AbbreviatePath(path, testCase.maxLength, testCase.keepName);
        EXPECT_EQ(path, testCase.expected) << testCase.path.toStdString() << " " << testCase.maxLength;
        // With keepName set, the name is returned even when it exceeds the limit. "file.txt" has 8
        // characters against a limit of 5, hence the floor of 8.
        EXPECT_LE(path.size(), std::max<qsizetype>(testCase.maxLength, 8));
    }
    // A path that has an alias form takes that form and is not shortened further, so the result
    // may be longer than the limit, here 10.
    DefineFolderAlias(u"Tools"_s, m_product + u"/Tools"_s, false);
    QString aliased = m_product + u"/Tools/EventHandlers/very/long/name.script"_s;
    AbbreviatePath(aliased, 10, true);
    EXPECT_EQ(aliased, u"@Tools/EventHandlers/very/long/name.script"_s);
}

TEST_F(CNamedFolders, WorkersExpandWhileTheUserInterfaceRedefines)
{
    const QString first = m_folders.Layout().documents;
    const QString second = m_folders.Layout().library;
    DefineFolderAlias(u"Work"_s, first, false);
    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 };
    std::atomic<int> expansions { 0 };
    std::vector<std::thread> workers;
    // Each worker accepts either folder, but nothing between the two: an unexpanded "@Work/f.txt"
    // would mean that a redefinition is visible as a moment without the name.
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] {
            while (!stop) {
                const QString expanded = ExpandFolderAlias(u"@Work\\f.txt"_s, false);
                if (expanded != first + u"/f.txt"_s && expanded != second + u"/f.txt"_s) {
                    ++bad;
                    ADD_FAILURE() << expanded.toStdString();
                }
                // Names the second folder on purpose. It has an alias form while Work points there
                // and none while Work points to the first, so both answers are right, depending on
                // the timing.
                const QString display = ToFolderAliasPath(second + u"/g.txt"_s);
                if (display != u"@Work/g.txt"_s && display != second + u"/g.txt"_s) {
                    ++bad;
                    ADD_FAILURE() << display.toStdString();
                }
                ++expansions;
            }
        });
    }
    // Round 0 switches to the second folder, away from the initial first one, so every round
    // really changes the definition.
    for (int round = 0; round < 2000; ++round)
        DefineFolderAlias(u"Work"_s, round % 2 ? first : second, false);
    // The redefinitions may be over before the workers have got going. Waiting for 1000 passes
    // makes sure that the workers did run.
    while (expansions < 1000)
        std::this_thread::yield();
    // The workers use locals of this test by reference and must be joined before it returns.
    // Destroying a std::thread that is still joinable would end the program.
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(bad, 0);
}
