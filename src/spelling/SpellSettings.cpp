/*
 * Loads and saves the user's spelling options through one table that pairs each integer's key with
 * its member and its default, so both directions cover the same integers. The language is text and
 * is handled apart from the table.
 */
#include "spelling/SpellSettings.h"

#include "platform/Profile.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView Section = u"SpellOptions";

struct CIntKey {
    QStringView key;
    int CSpellSettings::*member;
    int defaultValue;
};

constexpr CIntKey IntKeys[] = {
    { u"CheckCode", &CSpellSettings::checkCode, 0 },
    { u"CheckComments", &CSpellSettings::checkComments, 1 },
    { u"CheckStrings", &CSpellSettings::checkStrings, 1 },
    { u"SearchDepth", &CSpellSettings::searchDepth, 100 },
    { u"CheckSubWords", &CSpellSettings::checkSubWords, 1 },
};

} // namespace

void CSpellSettings::Load(const platform::Profile& profile)
{
    for (const CIntKey& entry : IntKeys)
        this->*entry.member = profile.GetInt(Section, entry.key, entry.defaultValue);
    language = profile.GetString(Section, u"Language");
}

void CSpellSettings::Save(platform::Profile& profile) const
{
    for (const CIntKey& entry : IntKeys)
        profile.WriteInt(Section, entry.key, this->*entry.member);
    // An empty language is not written, so a name already stored under the key stays there.
    if (!language.isEmpty())
        profile.WriteString(Section, u"Language", language);
}
