/*
 * Lets scripts read and change the settings of one file type's document template: keyword and
 * comment syntax, tabs and indents, colouring rules and folders. The members ask Template() for
 * the template at each call and work on its own fields, so a change applies to the template itself
 * and not to a copy held here. When there is no template, getters answer a default and setters do
 * nothing. Tab settings take a separate path through GetTab and SetTab, which add the global
 * fallback and the range check.
 */
#include "scripting/objects/settings/DocumentTemplate.h"

#include "base/FolderLayout.h"
#include "base/IdeMessages.h"
#include "base/MainFrameLink.h"
#include "base/OutputWriter.h"
#include "base/ScriptArguments.h"
#include "documents/EditorMultiDocTemplate.h"
#include "languages/ColorClassTable.h"
#include "languages/ColorRegexRule.h"
#include "platform/PathHelpers.h"
#include "scripting/objects/links/HostWindowMessages.h"
#include "scripting/objects/settings/SmartKey.h"
#include "scripting/objects/values/List.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace platform;

const RuntimeClass CXDocumentTemplate::classCXDocumentTemplate { "CXDocumentTemplate",
    RuntimeClass::NotSerializable, &AutomationObject::classAutomationObject,
    &CreateRuntimeObject<CXDocumentTemplate> };
// Must stay below the class constant it registers, because initialisation within this source file
// follows the written order.
static const RegisterRuntimeClass registerDocumentTemplate(CXDocumentTemplate::classCXDocumentTemplate);

namespace {

// "#rrggbb" as a colour; any other text is black.
ColorRef ParseColor(const QString& text)
{
    // The length check comes first, so the three two-digit reads below cannot run past the end.
    // Short forms such as "#fff" are turned down here and give black.
    if (text.size() != 7 || !text.startsWith(u'#'))
        return 0;
    int parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // The pairs start at 1, 3 and 5: "#ff8000" gives "ff", "80" and "00", that is 255, 128 and
        // 0. One bad pair makes the whole colour black.
        parts[i] = text.mid(1 + 2 * i, 2).toInt(&ok, 16);
        if (!ok)
            return 0;
    }
    return MakeColorRef(parts[0], parts[1], parts[2]);
}

// A VARIANT as a flag: empty, null or unconvertible is false.
bool FlagOf(const Variant& value)
{
    return VariantToBool(value, false);
}

} // namespace

CXDocumentTemplate::CXDocumentTemplate(QString fileType, QString fileTypeName)
    : m_fileType(std::move(fileType))
    , m_fileTypeName(std::move(fileTypeName))
{
}

Variant CXDocumentTemplate::ObjectFor(const CEditorMultiDocTemplate& editorTemplate)
{
    QString fileType = editorTemplate.FilterExtension();
    // Scripts name a file type without its dot, so ".cpp" becomes "cpp". Only one dot is removed,
    // and an extension without one stays as it is.
    if (fileType.startsWith(u'.'))
        fileType.remove(0, 1);
    return Variant(DispatchPtr(new CXDocumentTemplate(fileType, editorTemplate.KindName())));
}

CEditorMultiDocTemplate* CXDocumentTemplate::FindTemplate(const QString& fileType)
{
    // Without a main window there is nobody to answer the message, and the callers treat null as
    // "no template".
    if (!HasMainFrame())
        return nullptr;
    // The message carries the address of the caller's string, and its result is the template
    // pointer itself. The text therefore has to stay alive until the call returns.
    return reinterpret_cast<CEditorMultiDocTemplate*>(
        SendMainFrameMessage(WM_IDE_FIND_DOC_TEMPLATE, 0, LParam(&fileType)));
}

const MemberTable& CXDocumentTemplate::DispatchMembers() const
{
    using T = CXDocumentTemplate;
    // Built once on first use. XMLTagRules and XMLRules are two names for the same pair of
    // functions, so setting one changes the other. The numbers mark every fifth position; keep
    // them right when adding an entry, best done at the end.
    static const MemberTable table {
        ReadOnlyProperty<&T::GetType>(u"type"), // 1
        Property<&T::GetSpecialKeywordCharacters, &T::SetSpecialKeywordCharacters>(
            u"specialKeywordCharacters"),
        Property<&T::GetSpecialKeywordExpression, &T::SetSpecialKeywordExpression>(
            u"specialKeywordExpression"),
        Property<&T::GetLispStyleSmartIndent, &T::SetLispStyleSmartIndent>(u"lispStyleSmartIndent"),
        Property<&T::GetSpecialKeywordProgramAnchored, &T::SetSpecialKeywordProgramAnchored>(
            u"specialKeywordProgramAnchored"), // 5
        Property<&T::GetSpecialKeywordExpression2, &T::SetSpecialKeywordExpression2>(
            u"specialKeywordExpression2"),
        Property<&T::GetSpecialKeywordProgramAnchored2, &T::SetSpecialKeywordProgramAnchored2>(
            u"specialKeywordProgramAnchored2"),
        Property<&T::GetXmlRules, &T::SetXmlRules>(u"XMLTagRules"),
        Property<&T::GetStringEscapeChar, &T::SetStringEscapeChar>(u"stringEscapeChar"),
        Property<&T::GetLockOpenFiles, &T::SetLockOpenFiles>(u"lockOpenFiles"), // 10
        Property<&T::GetSpellcheckAll, &T::SetSpellcheckAll>(u"spellcheckAll"),
        Property<&T::GetScriptFolder, &T::SetScriptFolder>(u"scriptFolder"),
        Property<&T::GetTabWidth, &T::SetTabWidth>(u"tabWidth"),
        Property<&T::GetAutoIndentOption, &T::SetAutoIndentOption>(u"autoIndentOption"),
        Property<&T::GetIndentOpenBrace, &T::SetIndentOpenBrace>(u"indentOpenBrace"), // 15
        Property<&T::GetIndentComment, &T::SetIndentComment>(u"indentComment"),
        Property<&T::GetIndentCaseLabels, &T::SetIndentCaseLabels>(u"indentCaseLabels"),
        Property<&T::GetIndentWidth, &T::SetIndentWidth>(u"indentWidth"),
        Property<&T::GetUseSpacesForIndent, &T::SetUseSpacesForIndent>(u"useSpacesForIndent"),
        Property<&T::GetUseSpacesForTab, &T::SetUseSpacesForTab>(u"useSpacesForTab"), // 20
        Property<&T::GetIndentCloseBrace, &T::SetIndentCloseBrace>(u"indentCloseBrace"),
        Property<&T::GetBackgroundColorFlag, &T::SetBackgroundColorFlag>(u"backgroundColorFlag"),
        Property<&T::GetVelocityTagRules, &T::SetVelocityTagRules>(u"VelocityTagRules"),
        Property<&T::GetXmlRules, &T::SetXmlRules>(u"XMLRules"),
        Method<&T::SetDelimiters>(u"setDelimiters"), // 25
        Method<&T::SetEolComment>(u"setEOLComment"),
        Method<&T::SetMultilineComment>(u"setMultilineComment"),
        Method<&T::GetSmartKeysList>(u"getSmartKeysList"),
        Method<&T::GetStartDelimiters>(u"getStartDelimiters"),
        Method<&T::GetEndDelimiters>(u"getEndDelimiters"), // 30
        Method<&T::GetEolComment>(u"getEOLComment"),
        Method<&T::GetMultilineStartComment>(u"getMultilineStartComment"),
        Method<&T::GetMultilineEndComment>(u"getMultilineEndComment"),
        Method<&T::GetFileType>(u"getFileType"),
        Method<&T::GetFileTypeName>(u"getFileTypeName"), // 35
        Method<&T::SyntaxColorQuotes>(u"syntaxColorQuotes"),
        Method<&T::GetCallbackFolder>(u"getCallbackFolder"),
        Method<&T::AddSyntaxColorExpression>(u"addSyntaxColorExpression"),
        Method<&T::GetUserCallbackFolder>(u"getUserCallbackFolder"),
        Method<&T::AddTabView>(u"addTabView"), // 40
        Method<&T::IsPublic>(u"isPublic"),
        Method<&T::GetProperty>(u"getProperty"),
    };
    return table;
}

// ---- texts and flags ----

QString CXDocumentTemplate::GetSpecialKeywordCharacters() const
{
    const CEditorMultiDocTemplate* t = Template();
    // With no template the answer is an empty text, which a script cannot tell from a setting that
    // is empty.
    return t ? t->specialKeywordChars : QString();
}

void CXDocumentTemplate::SetSpecialKeywordCharacters(QString text)
{
    if (CEditorMultiDocTemplate* t = Template())
        t->specialKeywordChars = std::move(text);
}

QString CXDocumentTemplate::GetSpecialKeywordExpression() const
{
    const CEditorMultiDocTemplate* t = Template();
    return t ? t->specialKeywordExpression : QString();
}

void CXDocumentTemplate::SetSpecialKeywordExpression(QString text)
{
    if (CEditorMultiDocTemplate* t = Template())
        t->specialKeywordExpression = std::move(text);
}

bool CXDocumentTemplate::GetLispStyleSmartIndent() const
{
    const CEditorMultiDocTemplate* t = Template();
    // The null test comes first and stops the evaluation, so a missing template reads as false.
    return t && t->lispSmartIndent;
}

void CXDocumentTemplate::SetLispStyleSmartIndent(bool value)
{
    if (CEditorMultiDocTemplate* t = Template())
        t->lispSmartIndent = value;
}

bool CXDocumentTemplate::GetSpecialKeywordProgramAnchored() const
{
    const CEditorMultiDocTemplate* t = Template();
    return t && t->specialKeywordAnchored;
}

void CXDocumentTemplate::SetSpecialKeywordProgramAnchored(bool value)
{
    if (CEditorMultiDocTemplate* t = Template())
        t->specialKeywordAnchored = value;
}

QString CXDocumentTemplate::GetSpecialKeywordExpression2() const
{
    const CEditorMultiDocTemplate* t = Template();
    return t ? t->secondKeywordExpression : QString();
}

void CXDocumentTemplate::SetSpecialKeywordExpression2(QString text)
{
    if (CEditorMultiDocTemplate* t = Template())
        t->secondKeywordExpression = std::move(text);
}

bool CXDocumentTemplate::GetSpecialKeywordProgramAnchored2() const
{
    const CEditorMultiDocTemplate* t = Template();
    return t && t->secondExpressionAnchored;
}

void CXDocumentTemplate::SetSpecialKeywordProgramAnchored2(bool value)
{
    if (CEditorMultiDocTemplate* t = Template())
        t->secondExpressionAnchored = value;
}

bool CXDocumentTemplate::GetXmlRules() const
{
    const CEditorMultiDocTemplate* t = Template();
    return t && t->xmlRules;
}

void CXDocumentTemplate::SetXmlRules(bool value)
{
    if (CEditorMultiDocTemplate* t = Template())
        t->xmlRules = value;
}

QString CXDocumentTemplate::GetStringEscapeChar() const
{
    const CEditorMultiDocTemplate* t = Template();
    // A null character stands for "no escape character". Without this test the script would get a
    // text of length one holding that null character, not an empty text.
    if (!t || t->stringEscape.isNull())
        return {};
    return QString(t->stringEscape);
}

void CXDocumentTemplate::SetStringEscapeChar(QString text)
{
    if (CEditorMultiDocTemplate* t = Template())
        t->stringEscape = text.isEmpty() ? QChar() : text.front();
}

bool CXDocumentTemplate::GetLockOpenFiles() const
{
    const CEditorMultiDocTemplate* t = Template();
    // Unlike the other flags here, this one reads as true when there is no template.
    return !t || t->lockOpenFiles;
}

void CXDocumentTemplate::SetLockOpenFiles(bool value)
{
    if (CEditorMultiDocTemplate* t = Template())
        t->lockOpenFiles = value;
}

bool CXDocumentTemplate::GetSpellcheckAll() const
{
    const CEditorMultiDocTemplate* t = Template();
    return t && t->spellCheckAll;
}

void CXDocumentTemplate::SetSpellcheckAll(bool value)
{
    if (CEditorMultiDocTemplate* t = Template())
        t->spellCheckAll = value;
}

QString CXDocumentTemplate::GetScriptFolder() const
{
    const CEditorMultiDocTemplate* t = Template();
    if (!t)
        return {};
    QString folder = t->EventFolder();
    // Trailing separators go first; otherwise the search below would stop at once and return an
    // empty name.
    while (!folder.isEmpty() && PathHelpers::IsSeparator(folder.back()))
        folder.chop(1);
    // Walks back to just after the last separator. For "D:\events\cpp\" the trimmed text has 13
    // characters, the walk stops at 10, and the result is "cpp". With no separator left, it
    // reaches 0 and returns the whole text.
    qsizetype at = folder.size();
    while (at > 0 && !PathHelpers::IsSeparator(folder.at(at - 1)))
        --at;
    return folder.mid(at);
}

void CXDocumentTemplate::SetScriptFolder(QString name)
{
    // Takes a folder name, not a full path, to match what GetScriptFolder answers.
    if (CEditorMultiDocTemplate* t = Template())
        t->SetEventFolderName(name);
}

std::int32_t CXDocumentTemplate::GetBackgroundColorFlag() const
{
    const CEditorMultiDocTemplate* t = Template();
    // -1 is the answer without a template. The setter stores whatever number it is given, with no
    // range check.
    return t ? t->backgroundColorFlag : -1;
}

void CXDocumentTemplate::SetBackgroundColorFlag(std::int32_t value)
{
    if (CEditorMultiDocTemplate* t = Template())
        t->backgroundColorFlag = value;
}

Variant CXDocumentTemplate::GetVelocityTagRules() const
{
    const CEditorMultiDocTemplate* t = Template();
    // The answer has two types: the stored text when the rules are on, and the boolean false when
    // the text is empty. Scripts can thus test the result directly as a condition.
    if (t && !t->templateLanguageRules.isEmpty())
        return Variant(t->templateLanguageRules);
    return Variant(false);
}

void CXDocumentTemplate::SetVelocityTagRules(Variant value)
{
    CEditorMultiDocTemplate* t = Template();
    if (!t)
        return;
    const Variant& resolved = value.Resolved();
    // A call with no value, or with an omitted argument, which Automation passes as VT_ERROR,
    // switches the rules on with the default "#".
    if (resolved.Type() == VT_EMPTY || resolved.Type() == VT_ERROR)
        t->templateLanguageRules = u"#"_s;
    else if (resolved.Type() == VT_BOOL)
        t->templateLanguageRules = VariantToBool(resolved, false) ? u"#"_s : QString();
    else if (VariantToBool(resolved, false)) // converts, and to true
        t->templateLanguageRules = u"#"_s;
    else
        t->templateLanguageRules = VariantToString(resolved);
}

// ---- tab settings ----

std::int32_t CXDocumentTemplate::GetTab(TabField field) const
{
    const CEditorMultiDocTemplate* t = Template();
    // The field is a pointer to a member of the settings struct, so this one function serves all
    // the tab getters. Without a template the global settings answer, not a fixed default.
    return t ? t->TabSettings().*field : GlobalTabSettings().*field;
}

void CXDocumentTemplate::SetTab(TabField field, std::int32_t value, int lowest, int highest)
{
    CEditorMultiDocTemplate* t = Template();
    // Values out of range are ignored, not clamped: with limits 2 and 31, setting 40 leaves the
    // old width. An unchanged value also stops here, which spares a needless SetTabSettings call.
    if (!t || value < lowest || value > highest || t->TabSettings().*field == value)
        return;
    // Changes one field in a copy and hands the whole struct back, so the other settings keep
    // their values and the template learns of the change through SetTabSettings.
    CTemplateTabSettings settings = t->TabSettings();
    settings.*field = value;
    t->SetTabSettings(settings);
}

void CXDocumentTemplate::SetTabFlag(TabField field, bool value)
{
    // Flags are kept as numbers in the same struct; 0 and 1 always pass the range check, so only a
    // missing template or an equal value stops the change.
    SetTab(field, value ? 1 : 0, 0, 1);
}

std::int32_t CXDocumentTemplate::GetTabWidth() const
{
    return GetTab(&CTemplateTabSettings::tabWidth);
}
void CXDocumentTemplate::SetTabWidth(std::int32_t value)
{
    // Widths from 2 to 31 are accepted; 1 or 32 leaves the setting alone without telling the
    // script. The indent width has the same limits.
    SetTab(&CTemplateTabSettings::tabWidth, value, 2, 31);
}
std::int32_t CXDocumentTemplate::GetIndentWidth() const
{
    return GetTab(&CTemplateTabSettings::indentWidth);
}
void CXDocumentTemplate::SetIndentWidth(std::int32_t value)
{
    SetTab(&CTemplateTabSettings::indentWidth, value, 2, 31);
}
std::int32_t CXDocumentTemplate::GetAutoIndentOption() const
{
    return GetTab(&CTemplateTabSettings::autoIndentOption);
}
void CXDocumentTemplate::SetAutoIndentOption(std::int32_t value)
{
    // Here -1 is a valid value, the lowest of the five accepted, -1 to 3.
    SetTab(&CTemplateTabSettings::autoIndentOption, value, -1, 3);
}
bool CXDocumentTemplate::GetIndentOpenBrace() const
{
    // Any number other than 0 counts as true, here and in the other flag getters below.
    return GetTab(&CTemplateTabSettings::indentOpenBrace) != 0;
}
void CXDocumentTemplate::SetIndentOpenBrace(bool value)
{
    SetTabFlag(&CTemplateTabSettings::indentOpenBrace, value);
}
bool CXDocumentTemplate::GetIndentCloseBrace() const
{
    return GetTab(&CTemplateTabSettings::indentCloseBrace) != 0;
}
void CXDocumentTemplate::SetIndentCloseBrace(bool value)
{
    SetTabFlag(&CTemplateTabSettings::indentCloseBrace, value);
}
bool CXDocumentTemplate::GetIndentComment() const
{
    return GetTab(&CTemplateTabSettings::indentComment) != 0;
}
void CXDocumentTemplate::SetIndentComment(bool value)
{
    SetTabFlag(&CTemplateTabSettings::indentComment, value);
}
bool CXDocumentTemplate::GetIndentCaseLabels() const
{
    return GetTab(&CTemplateTabSettings::indentCaseLabels) != 0;
}
void CXDocumentTemplate::SetIndentCaseLabels(bool value)
{
    SetTabFlag(&CTemplateTabSettings::indentCaseLabels, value);
}
bool CXDocumentTemplate::GetUseSpacesForIndent() const
{
    return GetTab(&CTemplateTabSettings::spacesForIndent) != 0;
}
void CXDocumentTemplate::SetUseSpacesForIndent(bool value)
{
    SetTabFlag(&CTemplateTabSettings::spacesForIndent, value);
}
bool CXDocumentTemplate::GetUseSpacesForTab() const
{
    return GetTab(&CTemplateTabSettings::spacesForTab) != 0;
}
void CXDocumentTemplate::SetUseSpacesForTab(bool value)
{
    SetTabFlag(&CTemplateTabSettings::spacesForTab, value);
}

// ---- methods ----

bool CXDocumentTemplate::SetDelimiters(QString open, QString close)
{
    CEditorMultiDocTemplate* t = Template();
    if (!t)
        return false;
    // Both texts are replaced together and without a check, so an empty one is stored as empty.
    // The result tells only whether a template was there.
    t->blockStart = std::move(open);
    t->blockEnd = std::move(close);
    return true;
}

// The second argument is accepted so that calls passing it still work, but its value is not used.
bool CXDocumentTemplate::SetEolComment(QString text, Variant)
{
    CEditorMultiDocTemplate* t = Template();
    if (!t)
        return false;
    t->endOfLineComment = std::move(text);
    return true;
}

bool CXDocumentTemplate::SetMultilineComment(QString open, QString close, Variant nest)
{
    CEditorMultiDocTemplate* t = Template();
    if (!t)
        return false;
    t->multiLineCommentStart = std::move(open);
    t->multiLineCommentEnd = std::move(close);
    // The flag is set on every call: leaving the argument out turns nesting off, even if an
    // earlier call had turned it on.
    t->multiLineCommentsNest = FlagOf(nest);
    return true;
}

Variant CXDocumentTemplate::GetSmartKeysList()
{
    QStringList events;
    // Tells "no template", which answers an empty value, from a template without key handlers,
    // which answers an empty list.
    bool found = false;
    // The template is looked up and its names are copied on the UI thread. The lambda writes to
    // locals by reference, so it has to finish before the lines after it read them.
    RunOnUiThread([&] {
        if (const CEditorMultiDocTemplate* t = Template()) {
            found = true;
            events = t->KeyHandlerNames();
        }
    });
    if (!found)
        return {};
    DispatchRef<CXList> list(new CXList);
    for (const QString& event : events)
        list->AddTailObject(DispatchPtr(new CXSmartKey(m_fileType, event)));
    return Variant(DispatchPtr(list));
}

QString CXDocumentTemplate::GetStartDelimiters() const
{
    const CEditorMultiDocTemplate* t = Template();
    return t ? t->blockStart : QString();
}

QString CXDocumentTemplate::GetEndDelimiters() const
{
    const CEditorMultiDocTemplate* t = Template();
    return t ? t->blockEnd : QString();
}

QString CXDocumentTemplate::GetEolComment() const
{
    const CEditorMultiDocTemplate* t = Template();
    return t ? t->endOfLineComment : QString();
}

QString CXDocumentTemplate::GetMultilineStartComment() const
{
    const CEditorMultiDocTemplate* t = Template();
    return t ? t->multiLineCommentStart : QString();
}

QString CXDocumentTemplate::GetMultilineEndComment() const
{
    const CEditorMultiDocTemplate* t = Template();
    return t ? t->multiLineCommentEnd : QString();
}

void CXDocumentTemplate::SyntaxColorQuotes(bool doubleQuotes, bool singleQuotes, Variant spanLines)
{
    CEditorMultiDocTemplate* t = Template();
    if (!t)
        return;
    // All three settings are written each time, so an omitted last argument turns strings over
    // several lines off again.
    t->colorDoubleQuotes = doubleQuotes;
    t->colorSingleQuotes = singleQuotes;
    t->stringsSpanLines = FlagOf(spanLines);
}

Variant CXDocumentTemplate::GetCallbackFolder() const
{
    const CEditorMultiDocTemplate* t = Template();
    // No template gives an empty value and not an empty text, so a script can tell the two apart.
    return t ? Variant(t->EventFolder()) : Variant();
}

bool CXDocumentTemplate::AddSyntaxColorExpression(QString name, QString expression, QString color,
    Variant anchored, Variant secondName, Variant secondColor)
{
    CEditorMultiDocTemplate* t = Template();
    if (!t)
        return false;
    const bool lineAnchored = VariantToInt(anchored, 0) > 0;
    const QString second = VariantToString(secondName);
    // Stays unset when there is no second name, so the rule can tell "no second colour" from
    // black, whose value is 0. With a second name but a colour text that is not "#rrggbb", the
    // second colour is black.
    std::optional<ColorRef> secondRgb;
    if (!second.isEmpty())
        secondRgb = ParseColor(VariantToString(secondColor));
    // The leading :: is needed: inside this member the plain name would find the member itself,
    // not the free function that builds the rule.
    std::unique_ptr<CColorRegexRule> rule = ::AddSyntaxColorExpression(
        name, expression, ParseColor(color), lineAnchored, second, ColorClassTable(), secondRgb);
    // A bad expression is reported in the output window with its text, and the script gets false.
    // The rule is freed on return and the template's rules stay unchanged.
    if (!rule->IsCompiled()) {
        WriteOutputText(u"Error: The expression \"%1\" is not valid in call to "
                        u"DocumentTemplate.addSyntaxColorExpression\r\n"_s.arg(expression),
            OUTPUT_APPEND_TEXT);
        return false;
    }
    // The template takes ownership. Rules are only appended here, with no search for an equal one,
    // so a script that runs twice adds its rule twice.
    t->colorRules.push_back(std::move(rule));
    return true;
}

Variant CXDocumentTemplate::GetUserCallbackFolder() const
{
    const CEditorMultiDocTemplate* t = Template();
    // Same convention as GetCallbackFolder: an empty value when there is no template.
    return t ? Variant(t->GetFileTemplatesFolder()) : Variant();
}

void CXDocumentTemplate::AddTabView(
    QString title, QString kind, Variant setting, Variant typeName, Variant configuration)
{
    if (CEditorMultiDocTemplate* t = Template())
        t->AddTabView({ title, kind, VariantToString(setting), VariantToString(typeName),
            VariantToString(configuration) });
}

bool CXDocumentTemplate::IsPublic() const
{
    const CEditorMultiDocTemplate* t = Template();
    // Read-only for scripts: the member table has no setter for this flag. A missing template
    // counts as not public.
    return t && t->isPublic;
}
