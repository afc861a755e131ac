#include "documents/DocManager.h"
#include "documents/DocumentTexts.h"
#include "documents/TemplateKinds.h"

#include <QFileInfo>
#include <array>

using namespace Qt::StringLiterals;

// Kinds that scripts define while the program runs. The base kind of the
// definition chooses the classes: a language names its editor, "browser"
// and "shell" the viewer and the outside program, a page (an address or an
// existing file) an editor that is a web page, anything else the plain
// source editor.

namespace {

constexpr int ScriptKindResource = 280;
constexpr int ViewerResource = 213;

// The document and view classes of the kinds that edit text, by the names
// (compared without regard to case) that choose them.
struct EditorClasses {
    enum class Quirk {
        None,
        Html, // colours neither strings nor escapes
        NoResources, // always the plain kinds' resources
    };
    std::array<QStringView, 4> names; // unused places are empty
    QStringView documentClass;
    QStringView viewClass;
    Quirk quirk = Quirk::None;
};

constexpr EditorClasses TextEditors[] = {
    { { u".html", u".htm", u"html", u"htm" }, u"CHtmlDoc", u"CHtmlEdit", EditorClasses::Quirk::Html },
    { { u".java", u"java" }, u"CSourceDoc", u"CJavaSourceEdit" },
    { { u".cs", u"cs", u"csharp" }, u"CCSharpDoc", u"CCSharpEdit" },
    { { u".tex", u"tex" }, u"CSourceDoc", u"CTexEdit", EditorClasses::Quirk::NoResources },
    { { u".js", u"javascript" }, u"CSourceDoc", u"CJScriptEdit" },
    { { u".txt", u"text" }, u"CSourceDoc", u"CTextEdit" },
    { { u".vb", u".vbs", u"vbscript" }, u"CSourceDoc", u"CVBScriptEdit" },
    { { u".wrl", u"wrl", u"vrml" }, u"CVrmlDoc", u"CVrmlEdit" },
};
constexpr EditorClasses GenericEditor { {}, u"CSourceDoc", u"CGenericEdit" };

bool Names(const EditorClasses& editor, const QString& baseKind)
{
    for (QStringView name : editor.names) {
        if (!name.isEmpty() && baseKind.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

const EditorClasses* EditorFor(const QString& baseKind)
{
    for (const EditorClasses& editor : TextEditors) {
        if (Names(editor, baseKind))
            return &editor;
    }
    return nullptr;
}

// A base kind that names the page of a web-page editor.
bool IsPage(const QString& baseKind)
{
    if (baseKind.startsWith(u"http:"_s, Qt::CaseInsensitive))
        return true;
    return !baseKind.isEmpty() && !baseKind.startsWith(u'.') && QFileInfo(baseKind).isFile();
}

std::unique_ptr<CEditorMultiDocTemplate> MakeTextKind(
    const CDocTypeDefinition& definition, const EditorClasses& editor, int resourceId)
{
    const int resource = editor.quirk == EditorClasses::Quirk::NoResources ? ScriptKindResource : resourceId;
    auto made = std::make_unique<CEditorMultiDocTemplate>(
        CEditorMultiDocTemplate::ExplicitForm { resource, editor.documentClass.toString(), u"CSlateFrame"_s,
            editor.viewClass.toString(), definition.documentName, definition.kindName, definition.filterName,
            definition.filterExtension, definition.offerInFileNew != 0, definition.folderName });
    if (editor.quirk == EditorClasses::Quirk::Html) {
        made->stringEscape = QChar();
        made->colorDoubleQuotes = false;
        made->colorSingleQuotes = false;
    }
    return made;
}

} // namespace

CEditorMultiDocTemplate* CLanternDocManager::DefineDocumentType(const CDocTypeDefinition& definition)
{
    const int resourceId = definition.resourceId == 0 ? ScriptKindResource : definition.resourceId;
    const QString& base = definition.baseKind;
    std::unique_ptr<CEditorMultiDocTemplate> made;
    bool keepBaseKind = true;
    bool keepDefinitionName = true;
    bool webEdit = false;
    if (base.compare(u"browser"_s, Qt::CaseInsensitive) == 0) {
        made = std::make_unique<CBrowserFileMultiDocTemplate>(CEditorMultiDocTemplate::ExplicitForm {
            ViewerResource, u"CLumenDoc"_s, u"CLayoutFrame"_s, u"CLumenView"_s, QString(),
            definition.kindName, definition.filterName, definition.filterExtension, false, QString() });
        keepBaseKind = false;
        keepDefinitionName = false;
    } else if (base.compare(u"shell"_s, Qt::CaseInsensitive) == 0) {
        auto shell = std::make_unique<CShellFileMultiDocTemplate>(ViewerResource, u"CLumenDoc"_s,
            u"CLayoutFrame"_s, u"CLumenView"_s, definition.kindName, definition.filterName,
            definition.filterExtension, false, definition.folderName);
        // The document name of a shell kind is its verb.
        shell->documentName = definition.documentName;
        made = std::move(shell);
        keepBaseKind = false;
    } else if (const EditorClasses* editor = EditorFor(base)) {
        made = MakeTextKind(definition, *editor, resourceId);
    } else if (IsPage(base)) {
        // The page itself is only shown: whether it may use the program's
        // objects is the web view's decision when it loads it.
        auto page = std::make_unique<CWebEditMultiDocTemplate>(resourceId, u"CWebDoc"_s, u"CLayoutFrame"_s,
            u"CWebEdit"_s, definition.kindName, definition.filterName, definition.filterExtension, base,
            definition.offerInFileNew != 0, definition.folderName);
        page->documentName
            = definition.documentName.isEmpty() ? doctext::Untitled.toString() : definition.documentName;
        made = std::move(page);
        webEdit = true;
    } else {
        made = MakeTextKind(definition, GenericEditor, resourceId);
    }
    if (keepBaseKind)
        made->baseKind = base;
    if (keepDefinitionName)
        made->definitionName = definition.definitionName;
    made->offerInFileNew = definition.offerInFileNew != 0;
    auto* added = static_cast<CEditorMultiDocTemplate*>(AddDocTemplate(std::move(made)));
    (webEdit ? m_webEditDefined : m_scriptDefined).push_back(added);
    return added;
}
