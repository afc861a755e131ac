/*
 * Makes the C# document and editor known by class name, holds the C# keyword map and sets up an
 * editor view from its document template. On its first update a view registers two member scripts
 * and, if its document has no root tag yet, loads the keywords and gives it one built from the
 * template's tab settings. Later views of that document share the root, and later calls on a
 * configured view only take over changed tab settings.
 */
#include "languages/csharp/CSharpEdit.h"

#include "base/FolderLayout.h"
#include "documents/EditorMultiDocTemplate.h"
#include "editor/TypedChars.h"
#include "languages/ColorClassTable.h"
#include "languages/KeywordFiles.h"
#include "languages/KeywordMap.h"
#include "languages/csharp/CSharpTags.h"
#include "platform/PathHelpers.h"

using namespace Qt::StringLiterals;

const platform::RuntimeClass CCSharpDoc::classCCSharpDoc { "CCSharpDoc",
    platform::RuntimeClass::NotSerializable, &CSourceDoc::classCSourceDoc,
    platform::CreateRuntimeObject<CCSharpDoc> };
// Stands after the class object it registers, because such statics of one source file are
// initialised in the order they are written.
static const platform::RegisterRuntimeClass registerCSharpDoc(CCSharpDoc::classCCSharpDoc);

const platform::RuntimeClass CCSharpEdit::classCCSharpEdit { "CCSharpEdit",
    platform::RuntimeClass::NotSerializable, &CSourceEdit::classCSourceEdit,
    platform::CreateRuntimeObject<CCSharpEdit> };
static const platform::RegisterRuntimeClass registerCSharpEdit(CCSharpEdit::classCCSharpEdit);

namespace {

// The script that lists the members of the type before a ".", under the Tools folder.
constexpr QStringView MemberCompletionScript = u"EventHandlers/CSharp file/onMemberCompletion.script";
// The script that lists them at the caret on Ctrl+Space.
constexpr QStringView MemberListScript = u"EventHandlers/CSharp file/onListMembers.script";

} // namespace

CKeywordMap& CSharpKeywordMap()
{
    static CKeywordMap map;
    return map;
}

void LoadCSharpKeywords()
{
    LoadCSharpKeywords(ColorClassTable(), GetToolsFolder());
}

void LoadCSharpKeywords(CColorClassTable& table, const QString& toolsFolder)
{
    if (!CSharpKeywordMap().IsEmpty())
        return;
    LoadKeywordClasses(u"csharp", CSharpKeywordMap(), KeywordCase::Sensitive, table, toolsFolder);
    // The pointer stays valid for as long as the editors run, since the map is a function-local
    // static.
    SetCSharpTagKeywords(&CSharpKeywordMap());
}

CCSharpEdit::CCSharpEdit()
{
    m_code.delimiters = { u"{(["_s, u"})]"_s };
}

CKeywordMap& CCSharpEdit::BoundKeywords() const
{
    return CSharpKeywordMap();
}

void CCSharpEdit::ConfigureFromTemplate()
{
    CEditorMultiDocTemplate* docTemplate = EditorTemplate();
    // Leaves the view unconfigured, so a later call can still do the full setup.
    if (!docTemplate)
        return;
    CSourceDoc* document = Document();
    if (IsConfigured()) {
        // The kind's tab settings changed while the file is open.
        if (document)
            RetakeTabSettings(document->TextModel().Coloring(), docTemplate->TabSettings());
        return;
    }
    RegisterMemberCompletion(MemberCompletionScript, u"C# member completion"_s);
    RegisterMemberCompletion(
        MemberListScript, u"C# member list"_s, TypedChar::ModifiedKeyText(u' ', false, true));
    // The keywords are loaded before the root tag is made, and a root left by another view is
    // kept.
    if (document && !document->TextModel().Coloring().FirstTag()) {
        LoadCSharpKeywords();
        const CTemplateTabSettings& tabs = docTemplate->TabSettings();
        document->TextModel().Coloring().SetRootTag(
            WithBraceOptions(MakeCSharpRootTag(IndentSettingsOf(tabs)), tabs));
    }
    SetConfigured();
}

void CCSharpEdit::OnInitialUpdate()
{
    // Runs before the base update so that the document's root tag is in place by then.
    ConfigureFromTemplate();
    CSourceEdit::OnInitialUpdate();
}
