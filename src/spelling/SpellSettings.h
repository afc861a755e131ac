#pragma once

#include "languages/HtmlEditWords.h"

#include <QString>

namespace platform {
class Profile;
}

// The user's spelling options, kept in "Spelling.ini" of the data folder,
// section "SpellOptions". "Language" names the dictionary in use (one of
// those installed); the others are the classic five switches and depth.
struct CSpellSettings {
    int checkCode = 0;
    int checkComments = 1;
    int checkStrings = 1;
    int searchDepth = 100;
    int checkSubWords = 1;
    QString language;

    // Which colours of words the walk offers.
    CSpellingOptions WordOptions() const { return { checkCode != 0, checkComments != 0, checkStrings != 0 }; }

    void Load(const platform::Profile& profile);
    void Save(platform::Profile& profile) const;
};

// The engine's own switches: the numbers the Spelling Options dialog and the
// engine's callers use, each stored in the settings file's "SSCE User" section.
namespace spellopt {
inline constexpr int IgnoreCapitalized = 1;
inline constexpr int IgnoreMixedCase = 2;
inline constexpr int IgnoreWithNumbers = 4;
inline constexpr int IgnoreAllCaps = 8;
inline constexpr int CheckRange = 32; // set as a range check starts; changes nothing here
inline constexpr int CaseSensitive = 512;
inline constexpr int Phonetic = 0x4000;
inline constexpr int Typographical = 0x8000;
} // namespace spellopt

// The bits of a word's check.
namespace spellresult {
inline constexpr int Unknown = 0x1;
inline constexpr int AutoChange = 0x2; // a replacement comes with it
inline constexpr int MixedCase = 0x10;
inline constexpr int HasDigits = 0x20;
} // namespace spellresult
