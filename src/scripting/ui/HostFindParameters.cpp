// The Host's find and replace questions: chooseFindParameters and
// chooseReplaceParameters show the Find and Replace dialogs filled from
// their arguments and answer a new find-data object with what the user
// entered; a regular expression is compiled at once, so a script learns
// of a bad one from the call. chooseReplaceInFilesParameters shows Replace
// In Files over the program's find settings.

#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "controls/FindParameterDialogs.h"
#include "documents/FindSettings.h"
#include "platform/ModalDialog.h"
#include "scripting/objects/editor/FindData.h"
#include "scripting/ui/FindInFilesSettings.h"
#include "scripting/ui/ScriptChoosers.h"
#include "scripting/ui/ScriptUiMembers.h"
#include "scripting/ui/UiThread.h"
#include "text/RegexSearch.h"

#include <optional>

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// Runs the dialog on the user-interface thread; its fields after OK.
template <class Dialog, class Fields> std::optional<Fields> Ask(const QString& title, const Fields& fields)
{
    std::optional<Fields> answer;
    OnUi([&] {
        ModalDialog<Dialog> dialog(ScriptDialogOwner(), title, fields);
        if (dialog.Accepted())
            answer = dialog->Result();
    });
    PumpUiMessages();
    return answer;
}

Variant NewFindData(const QString& key, const QString& replacement, bool searchDown, bool caseSensitive,
    bool wholeWord, bool regularExpression, const QString& member)
{
    const DispatchRef<CXFindData> data(new CXFindData);
    data->key = key;
    data->replaceWith = replacement;
    data->searchDown = searchDown;
    data->caseSensitive = caseSensitive;
    data->wholeWord = wholeWord;
    if (regularExpression) {
        std::shared_ptr<CRegexSearch> compiled
            = CreateRegexSearch(key, caseSensitive ? RegexCase::Sensitive : RegexCase::Insensitive,
                wholeWord ? WholeWord::Yes : WholeWord::No);
        if (!compiled)
            ThrowScriptError(u"Invalid regular expression in "_s + member + u"()"_s);
        data->SetCompiledRegex(std::move(compiled));
    }
    return Variant(DispatchPtr(data));
}

} // namespace

Variant CScriptUiMembers::ChooseFindParameters(const QString& title, const Variant& findText,
    const Variant& matchCase, const Variant& wholeWord, const Variant& regularExpression,
    const Variant& direction)
{
    CFindDialog::Fields fields;
    fields.findText = VariantToText(QString(), findText);
    fields.caseSensitive = VariantToBool(matchCase, true);
    fields.wholeWord = VariantToBool(wholeWord, false);
    fields.regularExpression = VariantToBool(regularExpression, false);
    fields.direction = std::max(VariantToInt(direction, 1), -1);
    const std::optional<CFindDialog::Fields> answer = Ask<CFindDialog>(title, fields);
    if (!answer)
        return {};
    return NewFindData(answer->findText, QString(), answer->direction != 0, answer->caseSensitive,
        answer->wholeWord, answer->regularExpression, u"chooseFindParameters"_s);
}

Variant CScriptUiMembers::ChooseReplaceParameters(const QString& title, const Variant& findText,
    const Variant& replaceText, const Variant& matchCase, const Variant& wholeWord,
    const Variant& regularExpression)
{
    CReplaceDialog::Fields fields;
    fields.findText = VariantToText(QString(), findText);
    fields.replacement = VariantToText(QString(), replaceText);
    fields.matchCase = VariantToBool(matchCase, true);
    fields.wholeWord = VariantToBool(wholeWord, false);
    fields.regularExpression = VariantToBool(regularExpression, false);
    const std::optional<CReplaceDialog::Fields> answer = Ask<CReplaceDialog>(title, fields);
    if (!answer)
        return {};
    return NewFindData(answer->findText, answer->replacement, true, answer->matchCase, answer->wholeWord,
        answer->regularExpression, u"chooseReplaceParameters"_s);
}

// Replace In Files over the program's find settings: "Replace" stores what
// the user chose there (the histories too) and answers true; nothing is
// replaced here, the script goes on with the settings.
Variant CScriptUiMembers::ChooseReplaceInFilesParameters(const QString& title)
{
    bool chosen = false;
    OnUi([&] {
        CFindSettings* settings = CFindSettings::Instance();
        if (!settings)
            return;
        CFindInFilesValues values = FindInFilesValuesFromSettings(*settings, true);
        values.caption = title;
        platform::ModalDialog<CReplaceInFilesDialog> dialog(values, ScriptDialogOwner());
        if (dialog.exec() != QDialog::Accepted)
            return;
        StoreFindInFilesValues(dialog->Values(), *settings, true);
        chosen = true;
    });
    PumpUiMessages();
    return chosen ? Variant(true) : Variant();
}
