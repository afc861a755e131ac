/*
 * Sets up the editor view for Java documents: its completion triggers, its root tag for colouring
 * and indentation, and its help command. ConfigureFromTemplate works in two modes: the first call
 * that finds a template registers the completions and may give the document a root tag, while
 * later calls just pass changed tab settings on to the coloring. Help keys and the help command
 * are handled first, and other input goes on to CLanguageEdit.
 */
#include "java/editor/JavaSourceEdit.h"

#include "base/FolderLayout.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "editor/TypedChars.h"
#include "java/editor/JavaTags.h"
#include "languages/WebKeywords.h"
#include "platform/PathHelpers.h"
#include "scripthost/ScriptCache.h"

using namespace Qt::StringLiterals;

const platform::RuntimeClass CJavaSourceEdit::classCJavaSourceEdit { "CJavaSourceEdit",
    platform::RuntimeClass::NotSerializable, &CSourceEdit::classCSourceEdit,
    platform::CreateRuntimeObject<CJavaSourceEdit> };
static const platform::RegisterRuntimeClass registerJavaSourceEdit(CJavaSourceEdit::classCJavaSourceEdit);

namespace {

// The script that lists the members of the expression before a "." and the
// names after "new " and "import ", under the Tools folder.
constexpr QStringView MemberCompletionScript = u"EventHandlers/Java file/onMemberCompletion.script";
// The script that lists them at the caret on Ctrl+Space.
constexpr QStringView MemberListScript = u"EventHandlers/Java file/onListMembers.script";

} // namespace

std::optional<QString> JavaHelpScript()
{
    return platform::PathHelpers::FindProgramFile(
        platform::PathHelpers::Join(GetToolsFolder(), u"Help/javaHelp.script"_s));
}

void RunJavaHelp()
{
    // The script is looked up at the time of the call, and without one the command does nothing.
    if (const std::optional<QString> script = JavaHelpScript())
        RunDoCommand(*script, 0);
}

CJavaSourceEdit::CJavaSourceEdit()
{
    // The two strings pair by position: the first opener "{" closes with the first closer "}", and
    // so on.
    m_code.delimiters = { u"{(["_s, u"})]"_s };
}

CKeywordMap& CJavaSourceEdit::BoundKeywords() const
{
    return JavaKeywordMap();
}

void CJavaSourceEdit::ConfigureFromTemplate()
{
    const CEditorMultiDocTemplate* docTemplate = EditorTemplate();
    // Returning before SetConfigured leaves the view unconfigured, so a later call with a template
    // still does the full set-up.
    if (!docTemplate)
        return;
    CSourceDoc* document = Document();
    if (IsConfigured()) {
        // The kind's tab settings changed while the file is open.
        if (document)
            RetakeTabSettings(document->TextModel().Coloring(), docTemplate->TabSettings());
        return;
    }
    RegisterMemberCompletion(MemberCompletionScript, u"Java member completion"_s);
    RegisterMemberCompletion(MemberCompletionScript, u"Java class name completion"_s, u"new "_s);
    RegisterMemberCompletion(MemberCompletionScript, u"Java package completion"_s, u"import "_s);
    RegisterMemberCompletion(
        MemberListScript, u"Java member list"_s, TypedChar::ModifiedKeyText(u' ', false, true));
    // A document that already has a tag keeps its tree; replacing the root here would drop what is
    // there.
    if (document && !document->TextModel().Coloring().FirstTag())
        document->TextModel().Coloring().SetRootTag(MakeJavaRootTag(docTemplate->TabSettings()));
    // Set last, so the next call takes the tab settings branch and does not register the
    // completions again.
    SetConfigured();
}

void CJavaSourceEdit::keyPressEvent(QKeyEvent* event)
{
    if (!TakeHelpKey(event))
        CLanguageEdit::keyPressEvent(event);
}

bool CJavaSourceEdit::OnCommand(int id)
{
    if (id != JavaHelpCommand)
        return CLanguageEdit::OnCommand(id);
    RunJavaHelp();
    return true;
}

std::optional<CCommandState> CJavaSourceEdit::UpdateCommand(int id)
{
    if (id != JavaHelpCommand)
        return CLanguageEdit::UpdateCommand(id);
    CCommandState state;
    // The same lookup as in RunJavaHelp, so the command is enabled just when running it would do
    // something.
    state.enabled = JavaHelpScript().has_value();
    return state;
}
