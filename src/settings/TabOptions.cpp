/*
 * Carries the tab settings between the shared CDocumentSettings object and the profile. Loading
 * and saving both walk TabKeys and go through StoredValue and SetStoredValue, a matched pair that
 * hides whether a member is a number or a switch and whether its key is inverted.
 * SetGlobalTabSettings fills the same shared object from a document kind's values and leaves the
 * profile alone.
 */
#include "settings/TabOptions.h"

#include "documents/DocumentSettings.h"
#include "documents/EditorMultiDocTemplate.h"
#include "platform/Profile.h"

#include <optional>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView Section = u"TabInfo";

// A value kept as a number, or a switch kept as 0 or 1 (inverted where the
// stored key counts the other way).
using Member = std::variant<int CDocumentSettings::*, bool CDocumentSettings::*>;
enum class Stored { AsIs, Inverted };

struct TabKey {
    QStringView key;
    Member member;
    std::optional<int> defaultValue; // the stored value; none keeps the value held before the load
    Stored stored = Stored::AsIs;
};

// The defaults are in stored form, before any inversion: "TabSpaceOption" 1 loads as spacesForTab
// false, while "IndentSpaceOption" 0 loads as spacesForIndent false directly.
const TabKey TabKeys[] = {
    { u"TabSize", &CDocumentSettings::tabSize, 4 },
    { u"IndentSize", &CDocumentSettings::indentSize, 4 },
    { u"IndentOpenBrace", &CDocumentSettings::indentOpenBrace, 0 },
    { u"IndentCloseBrace", &CDocumentSettings::indentCloseBrace, 0 },
    { u"AutoIndentOption", &CDocumentSettings::autoIndentOption, 2 },
    { u"TabSpaceOption", &CDocumentSettings::spacesForTab, 1, Stored::Inverted },
    { u"IndentSpaceOption", &CDocumentSettings::spacesForIndent, 0 },
    { u"IndentComment", &CDocumentSettings::indentComment, 1 },
    { u"ConvertEntireLine", &CDocumentSettings::convertEntireLine, 0 },
    { u"IndentCaseLabel", &CDocumentSettings::indentCaseLabel, std::nullopt },
};

int StoredValue(const CDocumentSettings& settings, const TabKey& key)
{
    if (const auto* number = std::get_if<int CDocumentSettings::*>(&key.member))
        return settings.**number;
    const bool on = settings.*std::get<bool CDocumentSettings::*>(key.member);
    // The comparison flips the switch only for an inverted key: spacesForTab true is written as 0
    // and false as 1.
    return (on != (key.stored == Stored::Inverted)) ? 1 : 0;
}

void SetStoredValue(CDocumentSettings& settings, const TabKey& key, int value)
{
    // Must stay the exact reverse of StoredValue. Numbers are taken without a range check; for a
    // switch every nonzero value counts as 1.
    if (const auto* number = std::get_if<int CDocumentSettings::*>(&key.member))
        settings.** number = value;
    else
        settings.*std::get<bool CDocumentSettings::*>(key.member)
            = (value != 0) != (key.stored == Stored::Inverted);
}

} // namespace

void LoadTabOptions(const platform::Profile& profile)
{
    CDocumentSettings& settings = DocumentSettings();
    for (const TabKey& key : TabKeys) {
        // A key without a default falls back to the member's present value, so this has to be read
        // before SetStoredValue overwrites it. It is converted to stored form because the result
        // goes through SetStoredValue like a value from the profile.
        const int fallback = key.defaultValue.value_or(StoredValue(settings, key));
        SetStoredValue(settings, key, profile.GetInt(Section, key.key, fallback));
    }
}

void SaveTabOptions(platform::Profile& profile)
{
    const CDocumentSettings& settings = DocumentSettings();
    for (const TabKey& key : TabKeys)
        profile.WriteInt(Section, key.key, StoredValue(settings, key));
}

void SetGlobalTabSettings(const CTemplateTabSettings& tabs)
{
    CDocumentSettings& settings = DocumentSettings();
    settings.tabSize = tabs.tabWidth;
    settings.indentSize = tabs.indentWidth;
    settings.spacesForTab = tabs.spacesForTab != 0;
    settings.spacesForIndent = tabs.spacesForIndent != 0;
    settings.autoIndentOption = tabs.autoIndentOption;
    settings.indentOpenBrace = tabs.indentOpenBrace;
    settings.indentCloseBrace = tabs.indentCloseBrace;
    settings.indentComment = tabs.indentComment;
    settings.indentCaseLabel = tabs.indentCaseLabels;
}
