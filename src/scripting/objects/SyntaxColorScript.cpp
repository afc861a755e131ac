/*
 * Lets a script decide how a matched word is coloured. RegisterSyntaxColorScripts installs a maker
 * that gives a document its own hook; the hook looks up the script in the kind's event folder,
 * runs it with three arguments, and ReadAnswer turns the result into a CSyntaxColorAnswer.
 * Wherever a step cannot go on, a default-made answer is returned instead of an error.
 */
#include "scripting/objects/SyntaxColorScript.h"

#include "base/ScriptArguments.h"
#include "documents/EditorMultiDocTemplate.h"
#include "documents/SourceDoc.h"
#include "languages/SyntaxColorHook.h"
#include "languages/TemplateLanguage.h"
#include "platform/PathHelpers.h"
#include "scripting/host/EventScripts.h"
#include "scripting/host/ScriptCache.h"
#include "scripting/objects/Array.h"
#include "scripting/objects/Association.h"
#include "scripting/objects/Editor.h"
#include "scripting/objects/FindData.h"

using namespace Qt::StringLiterals;
using namespace platform;

namespace {

// One colour of an answer: an association's key names the class, its value
// the length.
std::optional<CColorAssociation> ColorOf(const Variant& value)
{
    const auto* association = VariantToObjectOf<CXAssociation>(value, CXAssociation::classCXAssociation);
    if (!association)
        return std::nullopt;
    // A value that does not convert to a number counts as length 0.
    return CColorAssociation { VariantToString(association->GetKey()), VariantToInt(association->GetValue(), 0) };
}

// The single association is tried first, then the array; a result of another type returns the
// answer as it was constructed.
CSyntaxColorAnswer ReadAnswer(const Variant& result)
{
    CSyntaxColorAnswer answer;
    if (const std::optional<CColorAssociation> color = ColorOf(result)) {
        answer.kind = CSyntaxColorAnswer::Kind::Association;
        answer.colors.push_back(*color);
    } else if (const auto* array = VariantToObjectOf<CXArray>(result, CXArray::classCXArray)) {
        answer.kind = CSyntaxColorAnswer::Kind::Array;
        // Each element adds exactly one entry, so entry i of the answer belongs to element i of
        // the script's array.
        for (std::int32_t i = 0; i < array->GetSize(); ++i) {
            // An element that is no association colours nothing.
            answer.colors.push_back(ColorOf(array->GetAt(i)).value_or(CColorAssociation {}));
        }
    }
    return answer;
}

// The hook of one document: finds the kind's script at every call, since it
// may be added or removed while the document is open.
class CScriptSyntaxColorHook final : public CSyntaxColorHook {
public:
    CScriptSyntaxColorHook(QString eventFolder, CSourceDoc& document)
        : m_eventFolder(std::move(eventFolder))
        , m_document(document)
    {
    }

    CSyntaxColorAnswer OnSyntaxColor(
        CScanSite*, QStringView word, int lineNumber, int startChar, QStringView lineText) override
    {
        // These cheap tests come before the file lookup, which is repeated for each matched word.
        if (m_eventFolder.isEmpty() || IsScriptingStopped())
            return {};
        const std::optional<QString> script
            = PathHelpers::FindProgramFile(PathHelpers::Join(m_eventFolder, u"onSyntaxColor.script"_s));
        if (!script)
            return {};
        // Carries the word and its start, as line and character, to the script in one object.
        DispatchRef<CXFindData> findData(new CXFindData);
        findData->key = word.toString();
        findData->next = CTextPos(lineNumber, startChar);
        findData->found = true;
        CDocumentView* view = m_document.FirstView();
        // A document may have no view at this moment; the script then gets an empty value as its
        // first argument, and the other two keep their places.
        const DispatchRef<CXEditor> editor = view ? EditorObjectOfView(view) : DispatchRef<CXEditor>();
        const Variant editorArgument = editor ? Variant(DispatchPtr(editor)) : Variant();
        const Variant findArgument { DispatchPtr(findData) };
        const Variant lineArgument { lineText.toString() };
        Variant result;
        if (!RunScriptOnEventArgs(*script, &result, &editorArgument, &findArgument, &lineArgument))
            return {};
        return ReadAnswer(result);
    }

private:
    QString m_eventFolder;
    CSourceDoc& m_document; // owns the root tag that owns this hook
};

} // namespace

void RegisterSyntaxColorScripts()
{
    // The event folder is read once, when the hook is made, whereas the script file inside it is
    // looked for at each call.
    SetSyntaxColorHookMaker([](const CEditorMultiDocTemplate& kind, CSourceDoc& document) {
        return std::make_shared<CScriptSyntaxColorHook>(kind.EventFolder(), document);
    });
}
