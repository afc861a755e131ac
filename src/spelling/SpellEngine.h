#pragma once

#include "platform/Profile.h"
#include "spelling/SpellSettings.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

class CHunspellChecker;

// What one word's check answers: the bits of spellresult, and with
// AutoChange the text to put in its place.
struct CWordCheck {
    int result = 0;
    QString replacement;
};

// The spelling engine of the program: a Hunspell dictionary of those
// installed, the user dictionaries of the data folder's "User Dictionaries"
// (every "*.tlx" file; "User.tlx" takes the added words), a session
// lexicon of the words a Spelling dialog ignores or changes throughout, the
// engine's switches and the user's options from "Spelling.ini". Nothing
// happens before InitSpellEngine; when no dictionary can be opened there is
// no session (SessionId() is -1), every word is accepted, nothing is
// suggested and Problem() says why. UI thread only.
class CSpellEngine {
public:
    struct CPaths {
        QString dataFolder;
        QString dictionaryFolder;
    };
    explicit CSpellEngine(CPaths paths);
    ~CSpellEngine();
    CSpellEngine(const CSpellEngine&) = delete;
    CSpellEngine& operator=(const CSpellEngine&) = delete;

    // Reads the options and opens the dictionaries; only the first call does anything.
    void InitSpellEngine();
    bool IsInitialised() const noexcept { return m_initialised; }
    int SessionId() const noexcept { return m_checker ? 1 : -1; }
    const QString& Problem() const noexcept { return m_problem; }

    CSpellSettings& Settings() noexcept { return m_settings; }
    // The names of the dictionaries installed, and the one in use (empty without a session).
    QStringList DictionaryNames() const;
    const QString& DictionaryName() const noexcept { return m_dictionaryName; }
    // Opens the named dictionary in place of the one in use; false (and
    // Problem() says why) when it cannot be opened, the old one staying.
    bool UseDictionary(const QString& name);

    // The engine's switches (spellopt); -1 without a session. Setting
    // answers the value it had.
    int SetSpellOption(int option, int value);
    int GetSpellOption(int option) const;
    void SetSpellAutoCorrect(bool on) noexcept { m_autoCorrect = on; }
    bool GetSpellAutoCorrect() const noexcept { return m_autoCorrect; }

    // Words of MaxWordLength units or more are accepted unchecked.
    CWordCheck CheckSpellingWord(QStringView word);
    // At most MaxSuggestions, best first; nothing for over-long words.
    QStringList SuggestSpelling(QStringView word);
    // Adds the word to "User.tlx" and to the words the engine knows.
    void AddToUserLexicon(QStringView word);
    // The session lexicon: with an empty replacement the word is ignored
    // from now on, else it is changed to the replacement (AutoChange).
    void AddToSessionLexicon(const QString& replacement, QStringView word);
    void CloseSessionLexicon();
    // Writes the options to "Spelling.ini" once the engine was initialised with a session.
    void SaveSpellingOptions();

    QString UserLexiconFolder() const;
    QString UserLexiconPath() const;

    static constexpr int MaxWordLength = 81;
    static constexpr int MaxSuggestions = 15;

private:
    bool OpenDictionary(const QString& name);
    void LoadUserLexicons();
    bool IsIgnoredByOption(QStringView word) const;
    bool IsKnownInAnyCase(QStringView word);

    CPaths m_paths;
    bool m_initialised = false;
    platform::Profile m_profile; // Spelling.ini
    CSpellSettings m_settings;
    std::map<int, int> m_options; // spellopt number -> value
    bool m_autoCorrect = false;
    std::unique_ptr<CHunspellChecker> m_checker;
    QString m_dictionaryName;
    QString m_problem;
    QStringList m_userWords; // added to every dictionary opened
    bool m_userLexiconDamaged = false;
    QSet<QString> m_sessionIgnored;
    QHash<QString, QString> m_sessionChanges; // word -> replacement
};

// The program's engine over the data folder and the system's dictionaries.
CSpellEngine& ProgramSpellEngine();
// The program's engine, initialised (the Spell Check and Options commands' first step).
CSpellEngine& InitSpellEngine();
// At the program's end: the options reach "Spelling.ini".
void SaveSpellingOptions();
