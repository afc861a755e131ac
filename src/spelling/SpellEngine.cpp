/*
 * Judges words by combining session lists, option filters, the user's own words and one open
 * Hunspell dictionary. InitSpellEngine has to run first: it loads the options and user words and
 * opens the dictionary, and while SessionId is negative the checks and changes do nothing. Options
 * and session lists change in memory; SaveSpellingOptions writes the options to "Spelling.ini",
 * while a word added to the user lexicon goes to its file at once. The functions at the end share
 * one engine for the whole program.
 */
#include "spelling/SpellEngine.h"

#include "base/FolderLayout.h"
#include "base/OutputWriter.h"
#include "spelling/HunspellChecker.h"
#include "spelling/SpellDictionaries.h"
#include "spelling/UserLexicon.h"

#include <QDir>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView EngineSection = u"SSCE User";

struct COptionKey {
    int option;
    QStringView key;
    int defaultValue;
};

// Case-sensitive checking and both kinds of suggestions are on by default,
// so that a word is judged as the dictionary itself judges it.
constexpr COptionKey OptionKeys[] = {
    { spellopt::IgnoreCapitalized, u"IgnoreCapitalizedWords", 0 },
    { spellopt::IgnoreMixedCase, u"IgnoreMixedCaseWords", 0 },
    { spellopt::IgnoreWithNumbers, u"IgnoreWordsWithNumbers", 0 },
    { spellopt::IgnoreAllCaps, u"IgnoreAllCapsWords", 0 },
    { spellopt::CaseSensitive, u"CaseSensitive", 1 },
    { spellopt::Phonetic, u"PhoneticSuggestions", 1 },
    { spellopt::Typographical, u"TypographicalSuggestions", 1 },
};

bool HasDigit(QStringView word)
{
    return std::any_of(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
}

// Characters without case are neutral, but at least one capital is needed: "HTML5" is all
// capitals, "123" is not.
bool IsAllCaps(QStringView word)
{
    bool upper = false;
    for (const QChar c : word) {
        if (c.isLower())
            return false;
        upper = upper || c.isUpper();
    }
    return upper;
}

// A capital after the first letter beside small letters: "getElement", "McDonald".
bool IsMixedCase(QStringView word)
{
    const bool lower = std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLower(); });
    // The test for a small letter comes first and also guards the next step: begin() + 1 is
    // reached only when the word is not empty. "Word" gives false, since its only capital is the
    // first letter.
    return lower && std::any_of(word.begin() + 1, word.end(), [](QChar c) { return c.isUpper(); });
}

} // namespace

CSpellEngine::CSpellEngine(CPaths paths)
    : m_paths(std::move(paths))
    , m_profile(QDir(m_paths.dataFolder).filePath(u"Spelling.ini"_s))
{
    for (const COptionKey& entry : OptionKeys)
        m_options[entry.option] = entry.defaultValue;
}

CSpellEngine::~CSpellEngine() = default;

QString CSpellEngine::UserLexiconFolder() const
{
    return QDir(m_paths.dataFolder).filePath(u"User Dictionaries"_s);
}

QString CSpellEngine::UserLexiconPath() const
{
    return QDir(UserLexiconFolder()).filePath(u"User.tlx"_s);
}

void CSpellEngine::InitSpellEngine()
{
    if (m_initialised)
        return;
    // Set before the work, so a later call returns at once even if no dictionary could be opened.
    m_initialised = true;
    // An unreadable settings file leaves the defaults.
    m_profile.Load();
    m_settings.Load(m_profile);
    for (const COptionKey& entry : OptionKeys)
        m_options[entry.option] = m_profile.GetInt(EngineSection, entry.key, entry.defaultValue);
    m_autoCorrect = m_profile.GetInt(EngineSection, u"AutoCorrect", 0) != 0;
    QDir().mkpath(UserLexiconFolder());
    // Comes before OpenDictionary, which hands the collected user words to the new checker; the
    // language it opens comes from the settings loaded above.
    LoadUserLexicons();
    OpenDictionary(m_settings.language);
}

void CSpellEngine::LoadUserLexicons()
{
    const QDir folder(UserLexiconFolder());
    for (const QString& name : folder.entryList({ u"*.tlx"_s }, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(name);
        const CUserLexicon lexicon = ReadUserLexicon(path);
        m_userWords += lexicon.words;
        if (lexicon.damaged) {
            // Only "User.tlx" is ever written by AddToUserLexicon, so only its damage has to be
            // remembered; the other lexicons are just read.
            if (path == UserLexiconPath())
                m_userLexiconDamaged = true;
            ReportFileLineMessage(
                u"User dictionary not used: %1; the file is kept as it is"_s.arg(lexicon.problem), 0, path);
        }
    }
}

QStringList CSpellEngine::DictionaryNames() const
{
    QStringList names;
    for (const CSpellDictionary& dictionary : InstalledDictionaries(m_paths.dictionaryFolder))
        names.append(dictionary.name);
    return names;
}

// Replaces the checker only after the new dictionary has opened. On failure an earlier checker
// stays in use and m_problem says what went wrong.
bool CSpellEngine::OpenDictionary(const QString& name)
{
    const std::vector<CSpellDictionary> installed = InstalledDictionaries(m_paths.dictionaryFolder);
    const CSpellDictionary* dictionary = ChooseDictionary(installed, name);
    if (!dictionary) {
        m_problem = u"No spelling dictionary is installed in \"%1\". Install one (for English, the "
                    u"package hunspell-en-us) and start the program again."_s.arg(m_paths.dictionaryFolder);
        return false;
    }
    auto opened = CHunspellChecker::Open(*dictionary);
    if (auto* message = std::get_if<QString>(&opened)) {
        m_problem = *message;
        return false;
    }
    m_checker = std::move(std::get<std::unique_ptr<CHunspellChecker>>(opened));
    m_dictionaryName = dictionary->name;
    // Takes the name really opened, which may not be the one asked for: "fr_FR" with only "en_US"
    // installed leaves "en_US" here, and that is what gets saved.
    m_settings.language = m_dictionaryName;
    m_problem.clear();
    // A fresh checker knows only its dictionary, so every user word is added again after each
    // change of dictionary.
    for (const QString& word : std::as_const(m_userWords))
        m_checker->Add(word);
    return true;
}

// True means that a dictionary was opened, not that it is the named one, since ChooseDictionary
// may fall back.
bool CSpellEngine::UseDictionary(const QString& name)
{
    return OpenDictionary(name);
}

// Takes effect with the next word checked, but reaches the profile only through
// SaveSpellingOptions. Returns the previous value.
int CSpellEngine::SetSpellOption(int option, int value)
{
    if (SessionId() < 0)
        return -1;
    const int previous = GetSpellOption(option);
    m_options[option] = value;
    return previous;
}

int CSpellEngine::GetSpellOption(int option) const
{
    // The -1 would count as "on" in a condition, so the methods that test options check SessionId
    // before they get here. An option never set gives 0.
    if (SessionId() < 0)
        return -1;
    const auto found = m_options.find(option);
    return found == m_options.end() ? 0 : found->second;
}

// The word must not be empty, as its first character is read; CheckSpellingWord sees to that.
bool CSpellEngine::IsIgnoredByOption(QStringView word) const
{
    if (GetSpellOption(spellopt::IgnoreAllCaps) && IsAllCaps(word))
        return true;
    if (GetSpellOption(spellopt::IgnoreCapitalized) && word.front().isUpper())
        return true;
    if (GetSpellOption(spellopt::IgnoreWithNumbers) && HasDigit(word))
        return true;
    return GetSpellOption(spellopt::IgnoreMixedCase) && IsMixedCase(word);
}

// The dictionary already accepts a capital first letter and all capitals
// for its small words; without case these are the forms left to try.
bool CSpellEngine::IsKnownInAnyCase(QStringView word)
{
    // For "pARIS" this tries "paris", "Paris" and "PARIS"; a dictionary that holds "Paris" accepts
    // the second.
    const QString lower = word.toString().toLower();
    const QString capitalised = lower.left(1).toUpper() + lower.mid(1);
    return m_checker->Spell(lower) || m_checker->Spell(capitalised) || m_checker->Spell(lower.toUpper());
}

// The order of the tests decides the answer: a session replacement wins even over a word that is
// ignored or correct, and the slower tries in other cases come last. Empty words and those of
// MaxWordLength or more characters are passed over without a report.
CWordCheck CSpellEngine::CheckSpellingWord(QStringView word)
{
    if (SessionId() < 0 || word.isEmpty() || word.size() >= MaxWordLength)
        return {};
    const QString key = word.toString();
    if (const auto change = m_sessionChanges.constFind(key); change != m_sessionChanges.cend())
        return { spellresult::AutoChange, *change };
    if (m_sessionIgnored.contains(key) || IsIgnoredByOption(word) || m_checker->Spell(word))
        return {};
    if (!GetSpellOption(spellopt::CaseSensitive) && IsKnownInAnyCase(word))
        return {};
    // The flags add up: an unknown "getElement2" is reported as Unknown, MixedCase and HasDigits
    // together.
    int result = spellresult::Unknown;
    if (IsMixedCase(word))
        result |= spellresult::MixedCase;
    if (HasDigit(word))
        result |= spellresult::HasDigits;
    return { result, {} };
}

QStringList CSpellEngine::SuggestSpelling(QStringView word)
{
    if (SessionId() < 0 || word.isEmpty() || word.size() >= MaxWordLength)
        return {};
    return m_checker->Suggest(word, MaxSuggestions);
}

void CSpellEngine::AddToUserLexicon(QStringView word)
{
    if (SessionId() < 0 || word.isEmpty())
        return;
    // The word counts from here on, and m_userWords carries it over to another dictionary. If
    // writing the file fails below, it is lost only for later runs.
    m_checker->Add(word);
    m_userWords.append(word.toString());
    const QString path = UserLexiconPath();
    // A damaged file is moved aside before the first write, so nothing is appended to it. If the
    // move fails the flag stays set, and the next added word tries again.
    if (m_userLexiconDamaged) {
        QString keptAs;
        if (const platform::FileResult moved = MoveDamagedLexiconAside(path, keptAs); !moved) {
            ReportFileLineMessage(u"User dictionary not changed: %1"_s.arg(moved.message), 0, path);
            return;
        }
        ReportFileLineMessage(u"The damaged user dictionary is kept as \"%1\""_s.arg(keptAs), 0, path);
        m_userLexiconDamaged = false;
    }
    if (const platform::FileResult written = AppendToUserLexicon(path, word); !written)
        ReportFileLineMessage(u"User dictionary not changed: %1"_s.arg(written.message), 0, path);
}

void CSpellEngine::AddToSessionLexicon(const QString& replacement, QStringView word)
{
    if (SessionId() < 0 || word.isEmpty())
        return;
    // No replacement means "ignore this word"; otherwise CheckSpellingWord offers the replacement
    // each time the word turns up.
    if (replacement.isEmpty())
        m_sessionIgnored.insert(word.toString());
    else
        m_sessionChanges.insert(word.toString(), replacement);
}

void CSpellEngine::CloseSessionLexicon()
{
    m_sessionIgnored.clear();
    m_sessionChanges.clear();
}

void CSpellEngine::SaveSpellingOptions()
{
    // The free SaveSpellingOptions may be the first to create the engine; without this test its
    // defaults would then overwrite the options stored in the profile.
    if (!m_initialised || SessionId() < 0)
        return;
    m_settings.Save(m_profile);
    for (const COptionKey& entry : OptionKeys)
        m_profile.WriteInt(EngineSection, entry.key, GetSpellOption(entry.option));
    // The file is written only when a value has changed.
    if (m_profile.IsModified()) {
        if (const platform::FileResult saved = m_profile.Save(); !saved)
            ReportFileLineMessage(
                u"Spelling options not saved: %1"_s.arg(saved.message), 0, m_profile.Path());
    }
}

// Created at the first call, with the folders known at that moment. The engine may still be
// uninitialised; InitSpellEngine below returns it ready for use.
CSpellEngine& ProgramSpellEngine()
{
    static CSpellEngine engine({ GetDataFolder(), SystemDictionaryFolder() });
    return engine;
}

CSpellEngine& InitSpellEngine()
{
    CSpellEngine& engine = ProgramSpellEngine();
    // Does its work only once, so callers may ask for the engine this way as often as they like.
    engine.InitSpellEngine();
    return engine;
}

void SaveSpellingOptions()
{
    ProgramSpellEngine().SaveSpellingOptions();
}
