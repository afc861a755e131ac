#pragma once

#include <QString>
#include <vector>

// One installed spelling dictionary: an affix file and a word list of the
// same name ("en_US.aff" and "en_US.dic").
struct CSpellDictionary {
    QString name; // "en_US"
    QString affixPath;
    QString wordsPath;
};

// The folder the system installs its dictionaries in (/usr/share/hunspell).
QString SystemDictionaryFolder();
// The dictionaries of the folder, by name; those missing either file are
// left out. Empty when the folder does not exist.
std::vector<CSpellDictionary> InstalledDictionaries(const QString& folder);
// The dictionary of that name, else "en_US", else the first; null when none.
const CSpellDictionary* ChooseDictionary(const std::vector<CSpellDictionary>& installed, const QString& name);
