#include "languages/EditorLanguages.h"

#include "base/FolderLayout.h"
#include "languages/ScriptFileTag.h"
#include "languages/TexTag.h"
#include "languages/WebEditors.h"
#include "platform/PathHelpers.h"
#include "scripthost/ScriptCache.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<CSyntaxTag> MakeTexRoot()
{
    return std::make_unique<CTexTag>();
}

const std::array<CEditorLanguage, 10>& Languages()
{
    static const std::array<CEditorLanguage, 10> languages = [] {
        std::array<CEditorLanguage, 10> table {};
        // Plain text: no comment, bracket or quote syntax and no colouring.
        CEditorLanguage& text = table[0];
        text.editorClass = "CTextEdit";
        text.colours = false;
        text.blockCommentOpen = text.blockCommentClose = text.lineComment = QString();
        text.openDelimiters = text.closeDelimiters = QString();
        text.singleQuoteStrings = text.doubleQuoteStrings = false;
        // TeX: no brackets; the comment strings stay as the source editor has them.
        CEditorLanguage& tex = table[1];
        tex.editorClass = "CTexEdit";
        tex.openDelimiters = tex.closeDelimiters = QString();
        tex.createRootTag = &MakeTexRoot;
        tex.contextHelpScript = u"Help/TexContextHelp.script"_s;
        tex.helpKeyNeedsSelection = true;
        // CAL templates: the source editor as it is, coloured by its template.
        table[2].editorClass = "CCALEditor";
        // HTML-family pages: "<" pairs with ">" and "{" with "}" until the
        // template's sets replace them; no string escape.
        CEditorLanguage& html = table[3];
        html.editorClass = "CHtmlEdit";
        html.openDelimiters = u"<{"_s;
        html.closeDelimiters = u">}"_s;
        html.createRootTag = &MakeHtmlPageRoot;
        html.createTemplateRootTag = &MakeHtmlEditorRoot;
        html.contextHelpScript = u"Help/htmlContextHelp.script"_s;
        // JavaScript: three bracket pairs; the comment strings stay.
        CEditorLanguage& javaScript = table[4];
        javaScript.editorClass = "CJScriptEdit";
        javaScript.openDelimiters = u"{(["_s;
        javaScript.closeDelimiters = u"})]"_s;
        javaScript.createRootTag = &MakeJavaScriptEditorRoot;
        javaScript.contextHelpScript = u"Help/JavascriptContextHelp.script"_s;
        javaScript.helpKeyNeedsSelection = true;
        // VBScript: no bracket matching.
        CEditorLanguage& vbScript = table[5];
        vbScript.editorClass = "CVBScriptEdit";
        vbScript.openDelimiters = vbScript.closeDelimiters = QString();
        vbScript.createRootTag = &MakeVBScriptEditorRoot;
        vbScript.contextHelpScript = u"Help/VBScriptContextHelp.script"_s;
        vbScript.helpKeyNeedsSelection = true;
        // VRML: "#" line comments, no block comment, braces and brackets.
        CEditorLanguage& vrml = table[6];
        vrml.editorClass = "CVrmlEdit";
        vrml.blockCommentOpen = vrml.blockCommentClose = QString();
        vrml.lineComment = u"#"_s;
        vrml.openDelimiters = u"{["_s;
        vrml.closeDelimiters = u"}]"_s;
        vrml.createRootTag = &MakeVrmlEditorRoot;
        vrml.contextHelpScript = u"Help/vrmlContextHelp.script"_s;
        // The program's own script files: JavaScript inside their script regions.
        CEditorLanguage& script = table[7];
        script.editorClass = "CScriptEdit";
        script.openDelimiters = u"{(["_s;
        script.closeDelimiters = u"})]"_s;
        script.createRootTag = &MakeScriptFileRoot;
        script.contextHelpScript = u"Help/scriptContextHelp.script"_s;
        // C#: three bracket pairs; the editor makes its structure root itself.
        CEditorLanguage& csharp = table[8];
        csharp.editorClass = "CCSharpEdit";
        csharp.openDelimiters = u"{(["_s;
        csharp.closeDelimiters = u"})]"_s;
        csharp.contextHelpScript = u"Help/csContextHelp.script"_s;
        // Java: three bracket pairs; the editor makes its structure root
        // itself; F1 asks for help on the word at the caret.
        CEditorLanguage& java = table[9];
        java.editorClass = "CJavaSourceEdit";
        java.openDelimiters = u"{(["_s;
        java.closeDelimiters = u"})]"_s;
        java.contextHelpScript = u"Help/javaContextHelp.script"_s;
        return table;
    }();
    return languages;
}

} // namespace

const CEditorLanguage* FindEditorLanguage(QStringView editorClass)
{
    for (const CEditorLanguage& language : Languages()) {
        if (editorClass == QLatin1StringView(language.editorClass))
            return &language;
    }
    return nullptr;
}

std::optional<QString> ContextHelpScriptPath(const CEditorLanguage& language, const QString& toolsFolder)
{
    if (language.contextHelpScript.isEmpty())
        return std::nullopt;
    return platform::PathHelpers::FindProgramFile(
        platform::PathHelpers::Join(toolsFolder, language.contextHelpScript));
}

bool RunContextHelpScript(const CEditorLanguage& language)
{
    const std::optional<QString> script = ContextHelpScriptPath(language, GetToolsFolder());
    if (!script)
        return false;
    RunDoCommand(*script, 0);
    return true;
}
