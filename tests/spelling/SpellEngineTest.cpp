/*
 * Checks the spelling engine against hunspell's own tool, and its lexicons, switches and settings
 * against files in a temporary folder. MakeEngine builds and initialises an engine over the
 * system's dictionaries or over a folder the test names. All engines of one test share the same
 * data folder, so a second engine plays a restart and reads the user dictionaries and Spelling.ini
 * that the first one left. Splitting words into parts is tested on its own, without an engine.
 */
#include "spelling/SpellEngine.h"

#include "HunspellPeer.h"
#include "platform/Profile.h"
#include "spelling/SpellDictionaries.h"
#include "spelling/SpellWords.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The engine over the system's dictionaries and a data folder of its own.
class SpellEngineTest : public ::testing::Test {
protected:
    // The check sits in SetUp because a skip there also keeps the test body from running.
    void SetUp() override
    {
        if (!HasEnglishDictionary())
            GTEST_SKIP() << "hunspell-en-us is not installed";
    }
    std::unique_ptr<CSpellEngine> MakeEngine(const QString& dictionaries = SystemDictionaryFolder())
    {
        // The engine gets the test's own data folder, so added words and saved options stay out of
        // the real user's files. Initialising can fail to find a dictionary; the engine is
        // returned all the same, with SessionId at -1.
        auto engine = std::make_unique<CSpellEngine>(CSpellEngine::CPaths { m_data.path(), dictionaries });
        engine->InitSpellEngine();
        return engine;
    }
    QString UserLexicon() const { return m_data.filePath(u"User Dictionaries/User.tlx"_s); }

    QTemporaryDir m_data;
};

// Every word of the text in the checker's own sense, its unknown ones in order.
QStringList UnknownWordsOf(CSpellEngine& engine, const QString& text)
{
    QStringList unknown;
    // A word starts with a letter and goes on with letters, digits, underscores or dollar signs,
    // so "zorb42" is one word and "42" is none.
    static const QRegularExpression word(u"[[:alpha:]][[:alnum:]_$]*"_s);
    for (const QRegularExpressionMatch& match : word.globalMatch(text)) {
        // Single letters are passed over. The result is a set of flags, so Unknown is tested as a
        // bit; it can come together with HasDigits or MixedCase.
        if (match.capturedLength() > 1
            && (engine.CheckSpellingWord(match.capturedView()).result & spellresult::Unknown))
            unknown << match.captured();
    }
    return unknown;
}

TEST_F(SpellEngineTest, UnknownWordsAreThoseHunspellListsForTheSameText)
{
    const QByteArray text = testsupport::ReadFile(testsupport::FixturePath(u"spelling/prose.txt"_s));
    ASSERT_FALSE(text.isEmpty());
    auto engine = MakeEngine();
    ASSERT_EQ(engine->SessionId(), 1) << engine->Problem().toStdString();
    EXPECT_EQ(engine->DictionaryName(), u"en_US"_s);
    const QStringList expected = HunspellUnknownWords(text);
    // Without a minimum of expected words, two empty lists would agree and the comparison would
    // prove nothing.
    ASSERT_GE(expected.size(), 20);
    // Comparing the lists as a whole checks the order and the repetitions too, not just which
    // words are unknown.
    EXPECT_EQ(UnknownWordsOf(*engine, QString::fromUtf8(text)), expected);
}

TEST_F(SpellEngineTest, SuggestionsOfferTheWordMeantAndStayWithinFifteen)
{
    auto engine = MakeEngine();
    const struct {
        QString word;
        QString meant;
    } cases[]
        = { { u"recieve"_s, u"receive"_s }, { u"seperate"_s, u"separate"_s }, { u"untill"_s, u"until"_s } };
    for (const auto& entry : cases) {
        const QStringList suggestions = engine->SuggestSpelling(entry.word);
        EXPECT_TRUE(suggestions.contains(entry.meant)) << entry.word.toStdString();
        EXPECT_LE(suggestions.size(), CSpellEngine::MaxSuggestions);
    }
}

TEST_F(SpellEngineTest, OverlongWordsAreAcceptedUncheckedWithoutSuggestions)
{
    auto engine = MakeEngine();
    // Ten thousand letters are over the engine's limit, so the word gets 0, the result of an
    // accepted word, though no dictionary holds it. The same letter repeated to one below
    // MaxWordLength is reported as unknown.
    const QString huge(10000, u'q');
    EXPECT_EQ(engine->CheckSpellingWord(huge).result, 0);
    EXPECT_TRUE(engine->SuggestSpelling(huge).isEmpty());
    // Just under the limit the word is still looked up.
    EXPECT_TRUE(engine->CheckSpellingWord(QString(CSpellEngine::MaxWordLength - 1, u'q')).result
        & spellresult::Unknown);
}

TEST_F(SpellEngineTest, WithoutADictionaryEveryWordPassesAndTheProblemSaysWhatToInstall)
{
    QTemporaryDir empty;
    // The folder holds no dictionary, so the engine opens no session. Checking then accepts
    // everything, and reading an option gives -1.
    auto engine = MakeEngine(empty.path());
    EXPECT_EQ(engine->SessionId(), -1);
    EXPECT_TRUE(engine->Problem().contains(u"hunspell-en-us"_s)) << engine->Problem().toStdString();
    EXPECT_EQ(engine->CheckSpellingWord(u"recieve").result, 0);
    EXPECT_TRUE(engine->SuggestSpelling(u"recieve").isEmpty());
    EXPECT_EQ(engine->GetSpellOption(spellopt::CaseSensitive), -1);
    // Without a session an added word is dropped, and no user dictionary file is created.
    engine->AddToUserLexicon(u"Zorblat");
    EXPECT_FALSE(QFile::exists(UserLexicon()));
    // A dictionary whose word list is missing is not offered at all.
    ASSERT_TRUE(testsupport::WriteFile(empty.filePath(u"xx_XX.aff"_s), "SET UTF-8\n"));
    // The folder now has an .aff file but no word list beside it, so it must not appear among the
    // installed dictionaries.
    EXPECT_TRUE(InstalledDictionaries(empty.path()).empty());
}

TEST_F(SpellEngineTest, AddedWordsAreKnownNowAndAfterARestart)
{
    {
        auto engine = MakeEngine();
        // The word has to be unknown first, or its being accepted later would say nothing about
        // the lexicon.
        ASSERT_TRUE(engine->CheckSpellingWord(u"Zorblat").result & spellresult::Unknown);
        engine->AddToUserLexicon(u"Zorblat");
        EXPECT_EQ(engine->CheckSpellingWord(u"Zorblat").result, 0);
    }
    // The first engine is gone by now, so the word has to be on disk for the restarted one to know
    // it.
    EXPECT_EQ(testsupport::ReadFile(UserLexicon()), "Zorblat\n");
    auto restarted = MakeEngine();
    EXPECT_EQ(restarted->CheckSpellingWord(u"Zorblat").result, 0);
    // Every "*.tlx" of the folder counts.
    ASSERT_TRUE(
        testsupport::WriteFile(m_data.filePath(u"User Dictionaries/Team.tlx"_s), "Quuxle\r\nFrobnitz"));
    // The second dictionary has a Windows line end after one word and none after the other. Both
    // words have to be read whole, without a carriage return left on the first.
    auto withTeam = MakeEngine();
    EXPECT_EQ(withTeam->CheckSpellingWord(u"Quuxle").result, 0);
    EXPECT_EQ(withTeam->CheckSpellingWord(u"Frobnitz").result, 0);
}

TEST_F(SpellEngineTest, ADamagedUserDictionaryIsLeftAloneUntilAWordIsAddedThenKeptAside)
{
    // The zero byte and the bytes 0xff and 0xfe make the file unfit as a word list, although it
    // begins with readable letters.
    const QByteArray damaged = testsupport::Bytes({ 'Z', 'o', 'r', 'b', 0, 0xff, 0xfe, '\n', 'x' });
    ASSERT_TRUE(testsupport::WriteFile(UserLexicon(), damaged));
    {
        auto engine = MakeEngine();
        EXPECT_EQ(engine->SessionId(), 1);
        // The readable start of the damaged file is not taken as a word, and opening the engine
        // does not rewrite the file.
        EXPECT_TRUE(engine->CheckSpellingWord(u"Zorb").result & spellresult::Unknown);
        EXPECT_EQ(testsupport::ReadFile(UserLexicon()), damaged);
        // Adding a word is the moment the file has to be written. The old bytes are kept under the
        // added ending .damaged, and the new dictionary holds just the added word.
        engine->AddToUserLexicon(u"Quuxle");
        EXPECT_EQ(engine->CheckSpellingWord(u"Quuxle").result, 0);
    }
    EXPECT_EQ(testsupport::ReadFile(UserLexicon() + u".damaged"_s), damaged);
    EXPECT_EQ(testsupport::ReadFile(UserLexicon()), "Quuxle\n");
}

TEST_F(SpellEngineTest, SessionLexiconIgnoresAndChangesUntilClosed)
{
    auto engine = MakeEngine();
    // An empty first argument makes the engine ignore the word; a non-empty one is the replacement
    // to use for it.
    engine->AddToSessionLexicon(QString(), u"Zorblat");
    engine->AddToSessionLexicon(u"receive"_s, u"recieve");
    EXPECT_EQ(engine->CheckSpellingWord(u"Zorblat").result, 0);
    const CWordCheck change = engine->CheckSpellingWord(u"recieve");
    // The result is compared for equality, not as a bit: a word with a replacement is reported as
    // AutoChange alone, without Unknown.
    EXPECT_EQ(change.result, spellresult::AutoChange);
    EXPECT_EQ(change.replacement, u"receive"_s);
    // Closing drops the ignored word and the replacement together, while the engine itself goes on
    // checking.
    engine->CloseSessionLexicon();
    EXPECT_TRUE(engine->CheckSpellingWord(u"Zorblat").result & spellresult::Unknown);
    EXPECT_TRUE(engine->CheckSpellingWord(u"recieve").result & spellresult::Unknown);
}

TEST_F(SpellEngineTest, EngineSwitchesDecideWhichUnknownWordsAreReported)
{
    auto engine = MakeEngine();
    // Each row pairs a switch with a word it should silence. The results are compared exactly, so
    // "zorb42" has to carry HasDigits and "zorbBlat" MixedCase beside Unknown, while the two other
    // words carry Unknown alone.
    const struct {
        int option;
        QString word;
        int resultWithout; // the switch off
    } cases[] = {
        { spellopt::IgnoreCapitalized, u"Zorblat"_s, spellresult::Unknown },
        { spellopt::IgnoreAllCaps, u"ZRBLT"_s, spellresult::Unknown },
        { spellopt::IgnoreWithNumbers, u"zorb42"_s, spellresult::Unknown | spellresult::HasDigits },
        { spellopt::IgnoreMixedCase, u"zorbBlat"_s, spellresult::Unknown | spellresult::MixedCase },
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(engine->CheckSpellingWord(entry.word).result, entry.resultWithout)
            << entry.word.toStdString();
        // Setting an option answers 0 on success. The switch is turned off again at the end of the
        // round, so that the next word is tested with its own switch only.
        EXPECT_EQ(engine->SetSpellOption(entry.option, 1), 0);
        EXPECT_EQ(engine->CheckSpellingWord(entry.word).result, 0) << entry.word.toStdString();
        engine->SetSpellOption(entry.option, 0);
    }
    // Case: "paris" is the city's name written small.
    EXPECT_TRUE(engine->CheckSpellingWord(u"paris").result & spellresult::Unknown);
    // With case ignored, "paris" matches the capitalised entry and is accepted.
    engine->SetSpellOption(spellopt::CaseSensitive, 0);
    EXPECT_EQ(engine->CheckSpellingWord(u"paris").result, 0);
}

TEST_F(SpellEngineTest, OptionsAreSavedAndADamagedSettingsFileGivesTheDefaults)
{
    const QString ini = m_data.filePath(u"Spelling.ini"_s);
    // The bytes are no readable settings file, so each setting has to come from its default. The
    // comparison uses a fresh CSpellSettings, so it stays right if a default changes.
    ASSERT_TRUE(testsupport::WriteFile(ini, testsupport::Bytes({ 0xff, 0, '[', 0x80, '=', '\n', 0x01 })));
    {
        auto engine = MakeEngine();
        const CSpellSettings defaults;
        EXPECT_EQ(engine->Settings().checkCode, defaults.checkCode);
        EXPECT_EQ(engine->Settings().checkComments, defaults.checkComments);
        EXPECT_EQ(engine->Settings().checkStrings, defaults.checkStrings);
        EXPECT_EQ(engine->Settings().searchDepth, defaults.searchDepth);
        EXPECT_EQ(engine->Settings().checkSubWords, defaults.checkSubWords);
        engine->Settings().checkCode = 1;
        engine->Settings().searchDepth = 20;
        engine->SetSpellOption(spellopt::IgnoreAllCaps, 1);
        // The changes above live in the engine until this call writes them to Spelling.ini.
        engine->SaveSpellingOptions();
    }
    // The file is read through a separate profile, which shows what is on disk independently of
    // the engine's own loading.
    platform::Profile saved(ini);
    ASSERT_TRUE(saved.Load());
    EXPECT_EQ(saved.GetInt(u"SpellOptions", u"CheckCode", -1), 1);
    EXPECT_EQ(saved.GetInt(u"SpellOptions", u"SearchDepth", -1), 20);
    EXPECT_EQ(saved.GetString(u"SpellOptions", u"Language"), u"en_US"_s);
    auto restarted = MakeEngine();
    EXPECT_EQ(restarted->Settings().checkCode, 1);
    EXPECT_EQ(restarted->GetSpellOption(spellopt::IgnoreAllCaps), 1);
}

TEST(SpellWords, MixedWordsSplitIntoTheirParts)
{
    // A capital starts a new part, so in "HTMLParser" the letters H, T, M and L stand alone and P
    // begins "Parser". Digits, underscores and dollar signs separate parts and belong to none.
    // Accented letters stay inside their part, while the Chinese characters split the word and are
    // left out.
    const struct {
        QString word;
        QStringList parts;
    } cases[] = {
        { u"getElementById"_s, { u"get"_s, u"Element"_s, u"By"_s, u"Id"_s } },
        { u"HTMLParser"_s, { u"H"_s, u"T"_s, u"M"_s, u"L"_s, u"Parser"_s } },
        { u"read2_file$Name"_s, { u"read"_s, u"file"_s, u"Name"_s } },
        { u"caf\u00e9Cr\u00e8me"_s, { u"caf\u00e9"_s, u"Cr\u00e8me"_s } },
        { u"x\u4e2d\u6587y"_s, { u"x"_s, u"y"_s } },
    };
    for (const auto& entry : cases) {
        QStringList parts;
        // A part is only a start and a length within the word, so its text is cut out of the
        // original for the comparison.
        for (const CSubWord& part : SplitSubWords(entry.word))
            parts << entry.word.mid(part.start, part.length);
        EXPECT_EQ(parts, entry.parts) << entry.word.toStdString();
    }
}
