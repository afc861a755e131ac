/*
 * Checks an INI-style settings store that is edited in memory and reaches the disk only on Save.
 * Load or Parse fills a profile, the read calls match section and key names without case, and the
 * write and delete calls change single lines while the rest keeps its bytes. Serialize gives the
 * bytes that a save would store, in an encoding that can hold the text. Tests compare against
 * fixtures, exact bytes or a plain map, and those that save do so on files in a temporary folder
 * or on a small test disk.
 */
#include "platform/Profile.h"

#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <random>

using namespace platform;
using namespace Qt::StringLiterals;

namespace {

// The profile keeps the fixture's own path, so callers change it in memory and look at Serialize;
// a Save would go to the shared fixture.
Profile LoadFixture(const QString& name)
{
    Profile profile(testsupport::FixturePath(u"platform/"_s + name));
    // EXPECT and not ASSERT, because a fatal assertion can be used only in a function returning
    // void.
    EXPECT_TRUE(profile.Load().ok);
    return profile;
}

} // namespace

TEST(Profile, ReadsWithPrivateProfileRules)
{
    const Profile profile = LoadFixture(u"profile-crlf.ini"_s);
    struct Case {
        QString section, key;
        // No value means that the key is absent, which is not the same as a key with an empty
        // value.
        std::optional<QString> value;
    };
    const std::vector<Case> cases = {
        { u"Preferences"_s, u"ShowLineNumbers"_s, u"1"_s }, // first of a repeated key
        { u"preferences"_s, u"SHOWLINENUMBERS"_s, u"1"_s }, // case
        { u"Preferences"_s, u"CodeFolding"_s, u"0"_s }, // trimmed key and value
        { u" Preferences "_s, u" CodeFolding "_s, u"0"_s }, // trimmed lookup
        { u"Preferences"_s, u"EmptyValue"_s, u""_s }, // empty is a value
        { u"Preferences"_s, u"Quoted"_s, u"  spaced  "_s }, // one pair of quotes removed
        { u"Preferences"_s, u"Missing"_s, std::nullopt },
        { u"Preferences"_s, u"SmartKeys"_s, std::nullopt }, // only in the repeated section
        { u"Workspace"_s, u"UpdateInterval"_s, u"250"_s }, // spaces inside the brackets
        { u"Last"_s, u"Key"_s, u"value without final break"_s },
        { u"Nowhere"_s, u"Key"_s, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.section + u'/' + c.key).toStdString());
        EXPECT_EQ(profile.Value(c.section, c.key), c.value);
        EXPECT_EQ(profile.HasKey(c.section, c.key), c.value.has_value());
    }
    // The fallback is for absent keys only; a key that is present but empty gives the empty
    // string.
    EXPECT_EQ(profile.GetString(u"Preferences"_s, u"Missing"_s, u"fallback"_s), u"fallback"_s);
    EXPECT_EQ(profile.GetString(u"Preferences"_s, u"EmptyValue"_s, u"fallback"_s), u""_s);
    // A repeated section is listed once, under its first spelling, and names come trimmed, so "[
    // workspace ]" gives "workspace".
    EXPECT_EQ(profile.Sections(), (QStringList { u"Preferences"_s, u"workspace"_s, u"Last"_s }));
    // Lists the first matching section only, in file order, with a repeated key once and in the
    // spelling of the file.
    EXPECT_EQ(profile.Keys(u"PREFERENCES"_s),
        (QStringList { u"ShowLineNumbers"_s, u"codefolding"_s, u"EmptyValue"_s, u"Quoted"_s,
            u"MDITabOrientation"_s, u"Hex"_s, u"Trailing"_s, u"Text"_s }));
}

TEST(Profile, ReadsIntegersAsTheProfileFunctionsDo)
{
    const Profile profile = LoadFixture(u"profile-crlf.ini"_s);
    struct Case {
        const char16_t* key;
        int expected;
    };
    // Text that does not start with a number, such as abc, reads as 0, while an empty or absent
    // value gives the default of 77.
    const Case cases[] = {
        { u"ShowLineNumbers", 1 },
        { u"MDITabOrientation", -8 },
        { u"Hex", 31 },
        { u"Trailing", 12 },
        { u"Text", 0 },
        { u"EmptyValue", 77 },
        { u"Missing", 77 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(profile.GetInt(u"Preferences"_s, QStringView(c.key), 77), c.expected)
            << QStringView(c.key).toString().toStdString();
}

TEST(Profile, SavingUnchangedWritesTheSameBytes)
{
    struct Case {
        QString fixture, section, key, value;
    };
    // The first row asks in another case, so a rewrite of the line would change the key's
    // spelling. The second checks that Windows-1252 text is not converted on the way.
    const Case cases[] = {
        { u"profile-crlf.ini"_s, u"preferences"_s, u"CODEFOLDING"_s, u"0"_s },
        { u"profile-cp1252.ini"_s, u"Locale"_s, u"Value"_s, u"français"_s },
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(c.fixture);
        const QByteArray original
            = testsupport::ReadFile(testsupport::FixturePath(u"platform/"_s + c.fixture));
        // Works on a copy made from raw bytes, so the fixture itself is not touched by the save.
        testsupport::WriteFile(path, original);
        Profile profile(path);
        ASSERT_TRUE(profile.Load().ok);
        // Writing the value a key already has changes nothing.
        ASSERT_TRUE(profile.WriteString(c.section, c.key, c.value));
        EXPECT_FALSE(profile.IsModified());
        ASSERT_TRUE(profile.Save().ok);
        EXPECT_EQ(testsupport::ReadFile(path), original) << c.fixture.toStdString();
    }
}

TEST(Profile, WritesKeepCommentsOrderAndLineBreaks)
{
    Profile profile = LoadFixture(u"profile-crlf.ini"_s);
    // The name is found without case and the line keeps the spelling of the file, as the expected
    // ShowLineNumbers=0 below shows.
    ASSERT_TRUE(profile.WriteInt(u"preferences"_s, u"SHOWLINENUMBERS"_s, 0));
    ASSERT_TRUE(profile.WriteString(u"Preferences"_s, u"NewKey"_s, u" new value "_s));
    ASSERT_TRUE(profile.WriteString(u"Brand New"_s, u"Key"_s, u"x"_s));
    ASSERT_TRUE(profile.WriteString(u"Last"_s, u"Other"_s, u"y"_s));
    EXPECT_TRUE(profile.IsModified());
    const QByteArray bytes = profile.Serialize();
    EXPECT_TRUE(bytes.contains("; a comment inside a section\r\nline without equals sign\r\n"));
    EXPECT_TRUE(bytes.contains("[Preferences]\r\nShowLineNumbers=0\r\n"));
    // A new key goes behind the last line of its section but before the blank line that separates
    // it from the next. The repeated ShowLineNumbers=9 stays, as only the first one counts when
    // reading.
    EXPECT_TRUE(bytes.contains("Text=abc\r\nShowLineNumbers=9\r\nNewKey=new value\r\n\r\n[ workspace ]"));
    EXPECT_TRUE(bytes.contains("[PREFERENCES]\r\nSmartKeys=0\r\nShowLineNumbers=5\r\n"));
    // The file had no final line break, so one must be added before Other=y, or both keys would
    // share a line. A new section goes to the end, after a blank line.
    EXPECT_TRUE(
        bytes.endsWith("[Last]\r\nKey=value without final break\r\nOther=y\r\n\r\n[Brand New]\r\nKey=x\r\n"));

    Profile reread;
    reread.Parse(bytes);
    // The default differs from the written value, so 0 must have been read from the text.
    EXPECT_EQ(reread.GetInt(u"Preferences"_s, u"ShowLineNumbers"_s, 5), 0);
    EXPECT_EQ(reread.GetString(u"preferences"_s, u"newkey"_s), u"new value"_s);
    EXPECT_EQ(reread.Sections().last(), u"Brand New"_s);
}

TEST(Profile, DeletesKeysAndSections)
{
    Profile profile = LoadFixture(u"profile-crlf.ini"_s);
    // The key stands twice in this section, so both lines have to go; otherwise the second would
    // take over as the value.
    EXPECT_TRUE(profile.DeleteKey(u"PREFERENCES"_s, u"showlinenumbers"_s));
    EXPECT_FALSE(profile.HasKey(u"Preferences"_s, u"ShowLineNumbers"_s));
    EXPECT_FALSE(profile.DeleteKey(u"Preferences"_s, u"Missing"_s));
    EXPECT_TRUE(profile.DeleteSection(u"preferences"_s));
    EXPECT_FALSE(profile.HasSection(u"Preferences"_s)); // the repeated section went too
    EXPECT_EQ(profile.Sections(), (QStringList { u"workspace"_s, u"Last"_s }));
    const QByteArray bytes = profile.Serialize();
    // Lines before the first section header belong to no section and outlive the deletion of the
    // first one.
    EXPECT_TRUE(bytes.startsWith("; settings written by hand for the profile tests\r\nstray line before any "
                                 "section\r\n\r\n[ workspace ]"));
    EXPECT_FALSE(profile.DeleteSection(u"Preferences"_s));
}

TEST(Profile, RefusesTextThatWouldChangeTheFileStructure)
{
    Profile profile;
    // A line break inside a value would start a new line, and the rest could then read as a key or
    // a section.
    EXPECT_FALSE(profile.WriteString(u"S"_s, u"Key"_s, u"two\nlines"_s));
    EXPECT_FALSE(profile.WriteString(u"S"_s, u"Key"_s, u"cr\rvalue"_s));
    // A line is split at its equals sign, so this would come back as key "a" with the value "b=v".
    EXPECT_FALSE(profile.WriteString(u"S"_s, u"a=b"_s, u"v"_s));
    EXPECT_FALSE(profile.WriteString(u"S]x"_s, u"Key"_s, u"v"_s));
    EXPECT_FALSE(profile.WriteString(u""_s, u"Key"_s, u"v"_s));
    // Names are trimmed first, so a key of blanks counts as empty.
    EXPECT_FALSE(profile.WriteString(u"S"_s, u"  "_s, u"v"_s));
    EXPECT_FALSE(profile.IsModified());
    // A refused write must not leave its section header behind either.
    EXPECT_TRUE(profile.Serialize().isEmpty());
}

TEST(Profile, KeepsWindows1252UntilAValueNeedsMore)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"locale.ini"_s);
    testsupport::WriteFile(
        path, testsupport::ReadFile(testsupport::FixturePath(u"platform/profile-cp1252.ini"_s)));
    Profile profile(path);
    ASSERT_TRUE(profile.Load().ok);
    EXPECT_EQ(profile.Format().encoding, TextEncoding::Windows1252);
    EXPECT_EQ(profile.GetString(u"Locale"_s, u"Value"_s), u"français"_s);
    EXPECT_EQ(profile.GetString(u"Locale"_s, u"Currency"_s), u"€ euro"_s);

    ASSERT_TRUE(profile.WriteString(u"Locale"_s, u"Value"_s, u"déjà"_s));
    ASSERT_TRUE(profile.Save().ok);
    // Both accented letters exist in Windows-1252, so they stay at one byte each and the Currency
    // line is unchanged.
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("[Locale]\nValue=d\xE9j\xE0\nCurrency=\x80 euro\n"));

    ASSERT_TRUE(profile.WriteString(u"Locale"_s, u"Value"_s, u"日本語"_s));
    ASSERT_TRUE(profile.Save().ok);
    // The Japanese text does not fit, so the whole file becomes UTF-8 without a mark. The Currency
    // line has to be converted too: its euro sign goes from the single byte 80 to E2 82 AC.
    EXPECT_EQ(testsupport::ReadFile(path),
        QByteArray("[Locale]\nValue=\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\nCurrency=\xE2\x82\xAC euro\n"));
    Profile reread(path);
    ASSERT_TRUE(reread.Load().ok);
    EXPECT_EQ(reread.GetString(u"Locale"_s, u"Value"_s), u"日本語"_s);
    EXPECT_EQ(reread.GetString(u"Locale"_s, u"Currency"_s), u"€ euro"_s);
}

TEST(Profile, AWrittenValueNeverMakesTheFileLoadAsAnotherEncoding)
{
    // Windows-1252 text that starts with the bytes of a UTF-16 mark: with an
    // odd length it loads as Windows-1252; a write that made its length even
    // would make it load as UTF-16 and lose every setting.
    Profile profile;
    // These are 11 bytes; replacing "v" with "vw" in the same encoding would make 12, the even
    // length that reads as UTF-16.
    profile.Parse(QByteArray("\xFF\xFE\n[A]\nk=v\n"));
    ASSERT_EQ(profile.Format().encoding, TextEncoding::Windows1252);
    ASSERT_EQ(profile.GetString(u"A"_s, u"k"_s), u"v"_s);
    ASSERT_TRUE(profile.WriteString(u"A"_s, u"k"_s, u"vw"_s));
    Profile reread;
    // Serialize must therefore pick a form that reads back as the same text, which this second
    // parse confirms.
    reread.Parse(profile.Serialize());
    EXPECT_EQ(reread.GetString(u"A"_s, u"k"_s), u"vw"_s);
    EXPECT_EQ(reread.Sections(), QStringList { u"A"_s });
    // A lone surrogate, which no byte encoding holds, moves the file to UTF-16.
    ASSERT_TRUE(profile.WriteString(u"A"_s, u"s"_s, QString(QChar(0xD800))));
    reread.Parse(profile.Serialize());
    EXPECT_EQ(reread.Format().encoding, TextEncoding::Utf16LE);
    EXPECT_EQ(reread.GetString(u"A"_s, u"s"_s), QString(QChar(0xD800)));
    EXPECT_EQ(reread.GetString(u"A"_s, u"k"_s), u"vw"_s);
}

TEST(Profile, LoadAndSaveReportFileProblems)
{
    QTemporaryDir dir;
    Profile missing(dir.filePath(u"missing.ini"_s));
    // A file that does not exist counts as an empty profile and not as an error.
    EXPECT_TRUE(missing.Load().ok);
    EXPECT_TRUE(missing.Sections().isEmpty());
    EXPECT_FALSE(QFile::exists(missing.Path())); // loading never creates the file

    // A folder opens neither as a file to read nor as one to replace, so both calls must fail, and
    // the message has to name the path.
    Profile folder(dir.path());
    const FileResult loaded = folder.Load();
    EXPECT_FALSE(loaded.ok);
    EXPECT_TRUE(loaded.message.contains(dir.path()));
    EXPECT_FALSE(folder.Save().ok);

    Profile inMissingFolder(dir.filePath(u"no/such/folder/x.ini"_s));
    inMissingFolder.WriteInt(u"A"_s, u"B"_s, 1);
    // Save does not create missing folders, so it reports a failure.
    EXPECT_FALSE(inMissingFolder.Save().ok);
}

TEST(Profile, SaveReplacesTheFileAndKeepsItsMode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"private.ini"_s);
    testsupport::WriteFile(path, "[A]\nKey=1\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    Profile profile(path);
    ASSERT_TRUE(profile.Load().ok);
    profile.WriteInt(u"A"_s, u"Key"_s, 2);
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("[A]\nKey=1\n")); // nothing written before Save
    ASSERT_TRUE(profile.Save().ok);
    EXPECT_EQ(testsupport::ReadFile(path), QByteArray("[A]\nKey=2\n"));
    // Masks out the user bits, which Qt reports for whoever runs the test, and keeps those of
    // owner, group and others.
    const auto ownerGroupOther = QFileDevice::Permissions(0x7077);
    // The file is replaced on save, so its mode has to be carried over; otherwise private settings
    // could become readable to others.
    EXPECT_EQ(QFile::permissions(path) & ownerGroupOther, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { u"private.ini"_s }); // no temporary left
}

TEST(Profile, StoresBinaryValuesTwoLettersPerByte)
{
    Profile profile;
    // The explicit length keeps the final zero byte, which would otherwise end the string.
    ASSERT_TRUE(
        profile.WriteBinary(u"Dialog:NewFile"_s, u"WindowPlacement"_s, QByteArray("\x12\xAB\x00", 3)));
    // Each byte becomes two letters counted from A, low half first: 0x12 gives C (2) and B (1),
    // 0xAB gives L (11) and K (10), and 0 gives AA.
    EXPECT_EQ(profile.GetString(u"Dialog:NewFile"_s, u"WindowPlacement"_s), u"CBLKAA"_s);
    EXPECT_EQ(profile.GetBinary(u"Dialog:NewFile"_s, u"WindowPlacement"_s), QByteArray("\x12\xAB\x00", 3));
    // An odd length, a letter beyond P, which would be 15, and an empty text all give no value
    // instead of partial bytes.
    for (const QString& bad : { u"ABC"_s, u"AZ"_s, u""_s }) {
        profile.WriteString(u"Bad"_s, u"Value"_s, bad);
        EXPECT_FALSE(profile.GetBinary(u"Bad"_s, u"Value"_s).has_value()) << bad.toStdString();
    }
}

TEST(Profile, RandomEditsMatchAPlainModel)
{
    // Keys are compared without case, so the model keys are lower case and the
    // profile gets random spellings of them.
    std::mt19937 random(1103);
    std::map<QString, std::map<QString, QString>> model;
    Profile profile;
    // Raises about half of the letters, so a name reaches the profile in changing spellings while
    // the model keeps it in lower case.
    const auto spell = [&random](QString name) {
        for (QChar& c : name) {
            if (random() % 2)
                c = c.toUpper();
        }
        return name;
    };
    for (int step = 0; step < 2000; ++step) {
        // Five sections and seven keys make only 35 pairs, so edits often hit names that already
        // exist or were just deleted.
        const QString section = u"section"_s + QString::number(random() % 5);
        const QString key = u"key"_s + QString::number(random() % 7);
        // One step in ten deletes a section, two delete a key and seven write a value.
        switch (random() % 10) {
        case 0:
            profile.DeleteSection(spell(section));
            model.erase(section);
            break;
        case 1:
        case 2:
            profile.DeleteKey(spell(section), spell(key));
            // Without this check, operator[] would add an empty section to the model just because
            // a key was to be deleted from it.
            if (model.count(section))
                model[section].erase(key);
            break;
        default: {
            // A quarter of the values are empty, to show that an empty value is stored and not
            // taken for a missing key.
            const QString value = random() % 4 ? QString::number(random() % 1000) : QString();
            ASSERT_TRUE(profile.WriteString(spell(section), spell(key), value));
            model[section][key] = value;
        }
        }
        // Every hundredth step goes on with a profile parsed from its own output, so later edits
        // also run on text that was read back.
        if (step % 100 == 99) {
            Profile reread;
            reread.Parse(profile.Serialize());
            profile = reread;
        }
        for (const auto& [modelSection, keys] : model) {
            for (const auto& [modelKey, value] : keys)
                ASSERT_EQ(profile.Value(modelSection, modelKey), value) << step;
            // Comparing the count catches a key that should be gone, which the loop over the
            // model's values would not notice.
            ASSERT_EQ(profile.Keys(modelSection).size(), qsizetype(keys.size())) << step;
        }
        // Only an upper bound, because the model keeps a section whose last key was deleted. It
        // still catches a deleted section that lingers in the profile.
        ASSERT_LE(profile.Sections().size(), qsizetype(model.size())) << step;
    }
}

TEST(Profile, ASaveThatTheDiskCutsShortFailsAndKeepsTheOldFile)
{
    testsupport::SmallDisk disk;
    // Such a disk cannot be mounted everywhere, so the test is then skipped and not failed.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    const QString path = disk.FilePath(u"settings.ini"_s);
    testsupport::WriteFile(path, "[Old]\nKey=1\n");
    // Comes after the old file is written, so that file exists while a new one finds no room.
    disk.Fill();
    Profile profile(path);
    ASSERT_TRUE(profile.Load().ok);
    // Small enough to sit in the file's write buffer until the commit.
    profile.WriteString(u"New"_s, u"Text"_s, QString(200, u'n'));
    // With text this short, the lack of space may show only when the buffer is flushed, so Save
    // has to check the commit as well as the writes.
    const FileResult saved = profile.Save();
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.message.contains(path)) << saved.message.toStdString();
    // A new file that was cut short must not take the place of the old one.
    EXPECT_EQ(testsupport::ReadFile(path), "[Old]\nKey=1\n");
    // Once there is room again the same profile saves.
    disk.Empty();
    // The failed save must leave the edits in memory, or this second try would have nothing to
    // write.
    EXPECT_TRUE(profile.Save().ok);
    EXPECT_TRUE(testsupport::ReadFile(path).contains("[New]"));
}
