/*
 * Finds the dictionaries in a folder by pairing affix files with word lists, and picks one by name
 * with fallbacks.
 */
#include "spelling/SpellDictionaries.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString SystemDictionaryFolder()
{
    return u"/usr/share/hunspell"_s;
}

std::vector<CSpellDictionary> InstalledDictionaries(const QString& folder)
{
    std::vector<CSpellDictionary> found;
    const QDir dir(folder);
    const QFileInfoList affixes = dir.entryInfoList({ u"*.aff"_s }, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& affix : affixes) {
        // Only the last suffix is removed, so "a.b.aff" looks for "a.b.dic".
        const QString words = dir.filePath(affix.completeBaseName() + u".dic"_s);
        if (QFileInfo(words).isFile())
            found.push_back({ affix.completeBaseName(), affix.filePath(), words });
    }
    return found;
}

// The result points into `installed`, so it is valid only while that vector lives unchanged.
const CSpellDictionary* ChooseDictionary(const std::vector<CSpellDictionary>& installed, const QString& name)
{
    // The whole list is searched for the wanted name before "en_US" gets its turn, so the order of
    // the list does not matter here.
    for (const QString& wanted : { name, u"en_US"_s }) {
        for (const CSpellDictionary& dictionary : installed) {
            if (dictionary.name == wanted)
                return &dictionary;
        }
    }
    return installed.empty() ? nullptr : &installed.front();
}
