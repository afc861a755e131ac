// The program's find settings as scripts and the saved file see them: files
// of each version made by hand from the format, the history rules, the
// compiled expression's life, the profile fallback, and a real script that
// reads and changes the settings through the global "FindParameters".

#include "scripting/objects/editor/FindParameters.h"

#include "ObjectsTestSupport.h"
#include "base/NamedFolders.h"
#include "base/ScriptArguments.h"
#include "platform/Archive.h"
#include "scripting/objects/ScriptObjects.h"
#include "scripting/objects/values/List.h"
#include "scripting/objects/values/ScriptGlobals.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

class FindParameters : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return environment.DataFolder() + u'/' + name; }
    static QStringList Strings(const CXList& list) { return list.GetStrings(); }

    ObjectsTestEnvironment environment;
};

void Text(Archive& archive, const QString& text)
{
    archive.WriteLong(qint32(text.size() * 2));
    for (QChar c : text)
        archive.WriteWord(c.unicode());
}

void StringList(Archive& archive, const QStringList& values)
{
    archive.WriteLong(qint32(values.size()));
    for (const QString& value : values)
        StoreVariant(archive, Variant(value));
}

// A file of the given version written field by field from the format.
QByteArray HandMadeFile(int version, const QString& existingFolder)
{
    QByteArray bytes;
    Archive archive(ArchiveMode::Store, &bytes);
    archive.WriteLong(version);
    for (int flag : { 1, 0, 1, 1, 0 }) // down, whole word, case, expression, sub-folders
        archive.WriteLong(flag);
    if (version > 1)
        archive.WriteLong(1); // in project
    if (version > 2)
        archive.WriteLong(1); // smart replace
    Text(archive, u"find me"_s);
    Text(archive, u"a\\tb"_s);
    Text(archive, QString()); // keeps the search path as it was
    Text(archive, u"*.cpp"_s);
    for (int limit : { 6, 7, 8, 9 })
        archive.WriteLong(limit);
    Text(archive, u"Find"_s);
    StringList(archive, { u"find me"_s, u"older"_s });
    StringList(archive, { u""_s });
    StringList(archive, { u"*.cpp"_s, u"*.h"_s });
    StringList(archive, { existingFolder, u"/no/such/folder/anywhere"_s, u"@Tools"_s });
    if (version > 3) {
        archive.WriteLong(1);
        archive.WriteString(u"@Handmade?"_s + existingFolder);
    }
    return bytes;
}

} // namespace

TEST_F(FindParameters, HandMadeFilesOfEveryVersionLoad)
{
    const QString folder = environment.DataFolder();
    for (int version : { 1, 3, 4 }) {
        ClearFolderAliases();
        DefineFolderAlias(u"Place"_s, folder, false);
        DispatchRef<CXFindParameters> settings(new CXFindParameters);
        ASSERT_TRUE(settings->LoadBytes(HandMadeFile(version, folder))) << version;
        EXPECT_EQ(settings->Version(), version);
        EXPECT_TRUE(settings->SearchDown());
        EXPECT_FALSE(settings->WholeWord());
        EXPECT_TRUE(settings->CaseSensitive());
        EXPECT_TRUE(settings->RegularExpression());
        EXPECT_EQ(settings->SearchInProject(), version > 1) << version;
        EXPECT_EQ(settings->SmartReplace(), version > 2) << version;
        EXPECT_EQ(settings->FindWhat(), u"find me"_s);
        EXPECT_EQ(settings->ReplaceValue(), u"a\tb"_s);
        EXPECT_EQ(settings->SearchPath(), QString());
        EXPECT_EQ(settings->FileTypes(), u"*.cpp"_s);
        EXPECT_EQ(settings->GetMaxFindHistoryCount(), 6);
        EXPECT_EQ(settings->GetMaxSearchPathHistoryCount(), 9);
        EXPECT_EQ(settings->Output(), u"Find"_s);
        EXPECT_EQ(Strings(settings->FindHistory()), (QStringList { u"find me"_s, u"older"_s }));
        EXPECT_EQ(settings->ReplaceHistory().GetCount(), 1);
        // The missing folder is dropped; older files get the named folders at the head.
        const QStringList places = Strings(settings->SearchPathHistory());
        EXPECT_FALSE(places.contains(u"/no/such/folder/anywhere"_s));
        EXPECT_TRUE(places.contains(u"@Tools"_s));
        if (version > 3) {
            EXPECT_EQ(places, (QStringList { folder, u"@Tools"_s }));
            EXPECT_EQ(ExpandFolderAlias(u"@Handmade"_s, false), folder);
            // The user's names stay his: only the standard ones are the program's.
            EXPECT_FALSE(ListRememberedFolderAliases().contains(u"@Handmade"_s));
            EXPECT_TRUE(ListRememberedFolderAliases().contains(u"@Tools"_s));
        } else {
            EXPECT_EQ(places, (QStringList { u"@Place"_s, u"@Tools"_s }));
        }
    }
    ClearFolderAliases();
}

TEST_F(FindParameters, ASaveOnAFullDiskFailsAndKeepsTheOldFileWhole)
{
    testsupport::SmallDisk disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    const QString path = disk.FilePath(u"FindParameters.bin"_s);
    DispatchRef<CXFindParameters> settings(new CXFindParameters);
    settings->AssignFindWhat(u"first"_s, false);
    ASSERT_TRUE(settings->Save(path));
    const QByteArray saved = testsupport::ReadFile(path);
    settings->AssignFindWhat(u"second, and longer than the first"_s, false);
    settings->UpdateHistory(true);
    disk.Fill();
    EXPECT_FALSE(settings->Save(path));
    EXPECT_EQ(testsupport::ReadFile(path), saved);
    disk.Empty();
    EXPECT_TRUE(settings->Save(path));
    EXPECT_NE(testsupport::ReadFile(path), saved);
}

TEST_F(FindParameters, SavedSettingsReadBackAndWriteTheSameBytes)
{
    DispatchRef<CXFindParameters> settings(new CXFindParameters);
    settings->AssignFindWhat(u"日本 \"quoted\""_s, false);
    settings->AssignReplaceWith(u"x\\ny"_s, false);
    settings->SetWholeWord(true);
    settings->SetSmartReplace(true);
    settings->AssignFileTypes(u"*.txt"_s);
    settings->UpdateHistory(true);
    settings->AssignFindWhat(u"second"_s, false);
    settings->UpdateHistory(false);
    settings->SearchPathHistory().AddTailString(environment.DataFolder());
    // Reading a file defines the standard named folders, which the file lists.
    DefineStandardFolderAliases();
    ASSERT_TRUE(settings->Save(PathOf(u"FindParameters.bin"_s)));
    const QByteArray first = testsupport::ReadFile(PathOf(u"FindParameters.bin"_s));

    DispatchRef<CXFindParameters> again(new CXFindParameters);
    again->Load(PathOf(u"FindParameters.bin"_s), PathOf(u"none.ini"_s));
    EXPECT_EQ(again->FindWhat(), u"second"_s);
    EXPECT_EQ(again->ReplaceValue(), u"x\ny"_s);
    EXPECT_TRUE(again->WholeWord());
    EXPECT_TRUE(again->SmartReplace());
    EXPECT_EQ(Strings(again->FindHistory()), (QStringList { u"second"_s, u"日本 \"quoted\""_s }));
    EXPECT_EQ(again->SaveBytes(), first);
}

TEST_F(FindParameters, DamagedFilesKeepWhatWasReadBeforeTheDamage)
{
    QByteArray bytes = HandMadeFile(4, environment.DataFolder());
    for (qsizetype cut : { qsizetype(2), qsizetype(40), bytes.size() - 3 }) {
        DispatchRef<CXFindParameters> settings(new CXFindParameters);
        EXPECT_FALSE(settings->LoadBytes(bytes.left(cut))) << cut;
    }
    // A text length that is odd or larger than the file is damage, not a huge allocation.
    QByteArray huge = bytes;
    const qsizetype findWhatLength = 8 * 4;
    huge[findWhatLength + 3] = char(0x7F);
    DispatchRef<CXFindParameters> settings(new CXFindParameters);
    EXPECT_FALSE(settings->LoadBytes(huge));
    EXPECT_TRUE(settings->SearchDown()); // read before the damage
    EXPECT_EQ(settings->FindWhat(), QString());
}

TEST_F(FindParameters, HistoriesMoveRepeatsToTheHeadAndStayWithinTheirLimits)
{
    DispatchRef<CXFindParameters> settings(new CXFindParameters);
    for (int i = 0; i < 6; ++i) {
        settings->AssignFindWhat(u"word%1"_s.arg(i), false);
        settings->UpdateHistory(false);
    }
    settings->AssignFindWhat(u"word2"_s, false);
    settings->UpdateHistory(true);
    EXPECT_TRUE(settings->Found());
    EXPECT_EQ(Strings(settings->FindHistory()).first(), u"word2"_s);
    EXPECT_EQ(settings->FindHistory().GetCount(), 6);
    settings->SetMaxFindHistoryCount(2);
    EXPECT_EQ(settings->GetMaxFindHistoryCount(), 4);
    EXPECT_EQ(
        Strings(settings->FindHistory()), (QStringList { u"word2"_s, u"word5"_s, u"word4"_s, u"word3"_s }));
    // An empty find text is not recorded; an empty replacement is.
    settings->AssignFindWhat(QString(), false);
    settings->AssignReplaceWith(QString(), false);
    settings->UpdateHistory(false);
    EXPECT_EQ(settings->FindHistory().GetCount(), 4);
    EXPECT_EQ(settings->ReplaceHistory().GetCount(), 1);
    // The search-place limit is only stored.
    settings->SetMaxSearchPathHistoryCount(1);
    EXPECT_EQ(settings->GetMaxSearchPathHistoryCount(), 1);
}

TEST_F(FindParameters, TheCompiledExpressionFollowsTheTextAndEveryOptionItWasMadeWith)
{
    DispatchRef<CXFindParameters> settings(new CXFindParameters);
    settings->AssignFindWhat(u"a+b"_s, false);
    EXPECT_EQ(settings->GetCompiledRegex(), nullptr); // expressions off
    settings->SetRegularExpression(true);
    const std::shared_ptr<CRegexSearch> first = settings->GetCompiledRegex();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(settings->GetCompiledRegex(), first);
    settings->SetSmartReplace(true);
    settings->SetSearchDown(true);
    EXPECT_EQ(settings->GetCompiledRegex(), first);
    // Whole word is compiled into the expression, so it is dropped like case.
    settings->SetWholeWord(true);
    EXPECT_FALSE(settings->HasCompiledRegex());
    const std::shared_ptr<CRegexSearch> second = settings->GetCompiledRegex();
    EXPECT_NE(second, first);
    settings->SetCaseSensitive(true);
    EXPECT_FALSE(settings->HasCompiledRegex());
    // A holder keeps its expression although the text changes under it.
    const std::shared_ptr<CRegexSearch> held = settings->GetCompiledRegex();
    settings->SetFindWhat(u"other"_s);
    EXPECT_FALSE(settings->HasCompiledRegex());
    EXPECT_EQ(held->Pattern(), u"a+b"_s);
    // A pattern that does not compile gives nothing and says why.
    settings->AssignFindWhat(u"(unclosed"_s, false);
    EXPECT_EQ(settings->GetCompiledRegex(), nullptr);
    EXPECT_TRUE(environment.OutputText().contains(u"(unclosed"_s)) << environment.OutputText().toStdString();
}

TEST_F(FindParameters, WithoutAFileTheProfileSectionsAreRead)
{
    const QString profile = PathOf(u"Profile.ini"_s);
    const QString folder = environment.DataFolder();
    ASSERT_TRUE(testsupport::WriteFile(profile,
        (u"[FindParameters]\nDown=0\nCase=0\nFindWhat=from profile\nReplaceWith=r\\tr\nSearchPath="_s + folder
            + u"\n[FindHistory]\nCount=3\n0=one\n1=\n2=three\n[SearchPathHistory]\nCount=2\n0=/gone/away\n1="_s
            + folder + u"\n"_s)
            .toUtf8()));
    DispatchRef<CXFindParameters> settings(new CXFindParameters);
    settings->Load(PathOf(u"missing.bin"_s), profile);
    EXPECT_FALSE(settings->SearchDown());
    EXPECT_FALSE(settings->CaseSensitive());
    EXPECT_TRUE(settings->SearchSubFolders());
    EXPECT_EQ(settings->FindWhat(), u"from profile"_s);
    EXPECT_EQ(settings->ReplaceValue(), u"r\tr"_s);
    EXPECT_EQ(settings->FileTypes(), u"*.*"_s);
    EXPECT_EQ(Strings(settings->FindHistory()), (QStringList { u"one"_s, u"three"_s }));
    EXPECT_FALSE(Strings(settings->SearchPathHistory()).contains(u"/gone/away"_s));

    // A profile whose find-history limit is 0 never held settings: the fixed defaults.
    ASSERT_TRUE(
        testsupport::WriteFile(profile, "[FindParameters]\nDown=0\nmaxFindHistoryCount=0\nWholeWord=1\n"));
    DispatchRef<CXFindParameters> fresh(new CXFindParameters);
    fresh->Load(PathOf(u"missing.bin"_s), profile);
    EXPECT_TRUE(fresh->SearchDown());
    EXPECT_FALSE(fresh->WholeWord());
    EXPECT_EQ(fresh->GetMaxFindHistoryCount(), 20);
}

TEST_F(FindParameters, ScriptsReadAndChangeTheProgramSettings)
{
    CreateFindParameters();
    CFindSettings* settings = CFindSettings::Instance();
    ASSERT_NE(settings, nullptr);
    settings->SetRegularExpression(true);
    settings->AssignFindWhat(u"x+"_s, false);
    ASSERT_NE(settings->GetCompiledRegex(), nullptr);
    settings->SetFound(true);
    settings->SetFoundRange({ 3, 4, 3, 6 });
    auto site = RunScript(ObjectsTestEnvironment::Fixture(u"FindParameters.script"_s));
    const QString log = TakeLog();
    // The find data copies the settings; it tells whether an expression
    // is compiled, which the text assigned by the script drops.
    EXPECT_EQ(log,
        u"FindParameters 20 false\n"
        u"FindData x+ true true 3:4-6\n"
        u"from script|a\tb|4\n"
        u"recorded from script\n"
        u"true\n"
        u"from script false a\tb\n"_s)
        << environment.OutputText().toStdString();
    EXPECT_EQ(settings->FindWhat(), u"from script"_s);
    EXPECT_FALSE(settings->HasCompiledRegex());
    // The update script saw the text a script assigned, not the one updateFindWhat set.
    EXPECT_EQ(VariantToString(GetScriptGlobal(u"updatedFindWhat"_s).value_or(Variant())), u"assigned"_s);
    // The clean-up saves the settings into the data folder.
    FreeScriptObjectTables();
    EXPECT_EQ(CFindSettings::Instance(), nullptr);
    EXPECT_TRUE(QFile::exists(PathOf(u"FindParameters.bin"_s)));
}
