#pragma once

#include <QHash>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <memory>
#include <variant>

class Hunspell;
struct CSpellDictionary;

// One open Hunspell dictionary, spoken to in UTF-16: words are converted to
// the dictionary's own encoding on the way in and suggestions back. The
// answers of Spell are remembered per word (a text repeats its words), until
// a word is added. Not thread-safe: one owner, one thread.
class CHunspellChecker {
public:
    // The dictionary opened, or the message that says why it cannot be.
    static std::variant<std::unique_ptr<CHunspellChecker>, QString> Open(const CSpellDictionary& dictionary);
    ~CHunspellChecker();
    CHunspellChecker(const CHunspellChecker&) = delete;
    CHunspellChecker& operator=(const CHunspellChecker&) = delete;

    bool Spell(QStringView word);
    // At most `limit` suggestions, best first.
    QStringList Suggest(QStringView word, int limit);
    // The word counts as known from now on (a user's word).
    void Add(QStringView word);
    // Whether the dictionary's encoding can hold the word.
    bool CanEncode(QStringView word);

private:
    CHunspellChecker(std::unique_ptr<Hunspell> hunspell, QByteArray encoding);
    bool Encode(QStringView word, std::string& bytes);

    std::unique_ptr<Hunspell> m_hunspell;
    QStringEncoder m_encoder;
    QStringDecoder m_decoder;
    QHash<QString, bool> m_known; // answers of Spell, bounded by MaxRemembered
    static constexpr qsizetype MaxRemembered = 1 << 20;
};
